#include "ListBoxModel.h"

#include <algorithm>
#include <cstdint>

#include "NeutralLosses.h"

namespace quorvel {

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
  return QString::fromStdString(RowLossHint(static_cast<std::int64_t>(row.m1),
                                            static_cast<std::int64_t>(row.m2), rows_.mion()));
}

QVariant TListBoxModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || static_cast<std::size_t>(index.row()) >= Count()) {
    return {};
  }
  const auto row = static_cast<std::size_t>(index.row());
  if (role == Qt::ToolTipRole || role == Qt::AccessibleDescriptionRole) {
    // Made for the one row asked about, never for the list.
    const QString hint = RowHint(row);
    return hint.isEmpty() ? QVariant() : QVariant(hint);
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
