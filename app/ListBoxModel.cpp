#include "ListBoxModel.h"

#include <algorithm>
#include <cstdint>

#include "TabStopDelegate.h"
#include "chemistry/LossFormulas.h"
#include "chemistry/NeutralLosses.h"
#include "spectrum/MeasuredLoss.h"

namespace quorvel {

static_assert(TListBoxModel::SupportedRole == TabStopDelegate::kSupportedRole);

void TListBoxModel::Clear() {
  beginResetModel();
  lines_.clear();
  lines_.shrink_to_fit();
  rows_ = CandidateTable();
  endResetModel();
}

void TListBoxModel::SetSorted(bool sorted) {
  if (sorted == sorted_) {
    return;
  }
  sorted_ = sorted;
  if (sorted_ && !std::is_sorted(lines_.begin(), lines_.end())) {
    beginResetModel();
    std::stable_sort(lines_.begin(), lines_.end());
    endResetModel();
  }
}

void TListBoxModel::AddLine(std::string line) {
  MakeRowsLines();
  const auto place = sorted_ ? std::upper_bound(lines_.begin(), lines_.end(), line) : lines_.end();
  const int row = static_cast<int>(place - lines_.begin());
  beginInsertRows(QModelIndex(), row, row);
  lines_.insert(place, std::move(line));
  endInsertRows();
}

void TListBoxModel::SetRows(CandidateTable rows) {
  beginResetModel();
  lines_.clear();
  rows_ = std::move(rows);
  sorted_ = true;
  endResetModel();
}

void TListBoxModel::MakeRowsLines() {
  if (rows_.empty()) {
    return;
  }
  beginResetModel();
  lines_.reserve(lines_.size() + rows_.size());
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    lines_.push_back(rows_.Row(i));
  }
  rows_ = CandidateTable();
  std::sort(lines_.begin(), lines_.end());
  endResetModel();
}

std::size_t TListBoxModel::Count() const {
  return lines_.size() + rows_.size();
}

std::string TListBoxModel::Line(std::size_t index) const {
  return rows_.empty() ? lines_.at(index) : rows_.Row(index);
}

void TListBoxModel::WriteRecords(RecordWriter& writer) const {
  for (const std::string& line : lines_) {
    writer.Add(line);
  }
  rows_.WriteRecords(writer);
}

int TListBoxModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(Count());
}

QString TListBoxModel::RowHint(std::size_t index) const {
  if (rows_.empty() || index >= rows_.size()) {
    return {};
  }
  const Candidate row = rows_.CandidateAt(index);
  const auto m1 = static_cast<std::int64_t>(row.m1);
  const auto m2 = static_cast<std::int64_t>(row.m2);
  QString hint = QString::fromStdString(RowLossHint(m1, m2, rows_.mion()));
  if (masses_) {
    const auto strength = [&](std::int64_t mass) {
      const auto percent = masses_->Percent(mass);
      return percent ? QStringLiteral("%1 at %2 %").arg(mass).arg(*percent, 0, 'f', 1)
                     : QStringLiteral("no peak at %1").arg(mass);
    };
    hint += (hint.isEmpty() ? QStringLiteral("%1 → %2: in the spectrum ").arg(m1).arg(m2)
                            : QStringLiteral("; in the spectrum ")) +
            strength(m1) + QStringLiteral(", ") + strength(m2);
    if (const auto exact = spectrum::MeasuredLossField(*masses_, m1, m2, {5, false},
                                                       molecule_ ? &*molecule_ : nullptr)) {
      hint += QStringLiteral("; from the exact masses ") + QString::fromStdString(*exact);
    }
  }
  return hint;
}

QString TListBoxModel::AccessibleText(std::size_t index) const {
  const QString line = QString::fromStdString(Line(index));
  if (rows_.empty()) {
    return line.trimmed();
  }
  // A row's fields with their headings; whole masses without their ".000".
  static const char* const kHeadings[] = {"error", "M1", "M2", "loss", "m*"};
  const QStringList fields = line.split(QLatin1Char('\t'));
  QStringList read;
  for (qsizetype i = 0; i < fields.size() && i < 5; ++i) {
    QString field = fields[i].trimmed();
    if (i >= 1 && i <= 3 && field.size() > 4 && field.endsWith(QStringLiteral("000")) &&
        !field[field.size() - 4].isDigit()) {
      field.chop(4);
    }
    read << QStringLiteral("%1 %2").arg(QLatin1String(kHeadings[i]), field);
  }
  return read.join(QStringLiteral(", "));
}

void TListBoxModel::SetSpectrum(std::optional<spectrum::WholeMasses> masses,
                                std::optional<spectrum::Composition> molecule) {
  masses_ = std::move(masses);
  molecule_ = molecule;
  if (Count() != 0) {
    Q_EMIT dataChanged(index(0), index(static_cast<int>(Count()) - 1));
  }
}

std::optional<std::pair<double, double>> TListBoxModel::RowMasses(std::size_t index) const {
  if (rows_.empty() || index >= rows_.size()) {
    return std::nullopt;
  }
  const Candidate row = rows_.CandidateAt(index);
  return std::make_pair(row.m1, row.m2);
}

QVariant TListBoxModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || static_cast<std::size_t>(index.row()) >= Count()) {
    return {};
  }
  const auto row = static_cast<std::size_t>(index.row());
  if (role == SupportedRole) {
    if (!masses_ || rows_.empty()) {
      return {};
    }
    const Candidate candidate = rows_.CandidateAt(row);
    return masses_->Percent(static_cast<std::int64_t>(candidate.m1)).has_value() &&
           masses_->Percent(static_cast<std::int64_t>(candidate.m2)).has_value();
  }
  if (role == Qt::ToolTipRole || role == Qt::AccessibleDescriptionRole) {
    // Made for the one row asked about, never for the list.
    const QString hint = RowHint(row);
    return hint.isEmpty() ? QVariant() : QVariant(hint);
  }
  if (role == Qt::AccessibleTextRole) {
    return AccessibleText(row);
  }
  if (role != Qt::DisplayRole) {
    return {};
  }
  if (!rows_.empty()) {
    char text[kCandidateRowCapacity];
    const std::size_t length = rows_.PutRow(row, text);
    return QString::fromLatin1(text, static_cast<qsizetype>(length));
  }
  const std::string& line = lines_[row];
  return QString::fromLatin1(line.data(), static_cast<qsizetype>(line.size()));
}

}  // namespace quorvel
