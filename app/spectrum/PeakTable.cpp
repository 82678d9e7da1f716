/*
 * Lists the plot's marks that lie in the m/z range in view, one row each, for a table view and as
 * text. Refresh gathers the indices of those marks from the plot; everything else goes through
 * these indices back to the plot's marks and copies no peak. So Refresh has to follow a change of
 * the plot's marks before a row is read again. The table's cells and the exported text share one
 * formatter and one set of headings.
 */
#include "PeakTable.h"

#include <algorithm>

namespace quorvel {

TPeakTable::TPeakTable(const TPeakPlot& plot, QObject* parent)
    : QAbstractTableModel(parent), plot_(plot) {}

void TPeakTable::Refresh() {
  beginResetModel();
  rows_.clear();
  const auto [low, high] = plot_.Range();
  const auto& marks = plot_.Marks();
  // Asked of all marks, not only those in view, so zooming to an empty range does not turn a
  // profile into a list of sticks.
  profile_ = std::any_of(marks.begin(), marks.end(),
                         [](const TPeakPlot::Mark& mark) { return mark.width > 0; });
  for (std::size_t i = 0; i < marks.size(); ++i) {
    if (marks[i].mz >= low && marks[i].mz <= high) {
      rows_.push_back(static_cast<int>(i));
    }
  }
  endResetModel();
}

// The binary search relies on Refresh adding the indices in ascending order. With rows_ {4, 5, 7},
// mark 5 gives row 1 and mark 6, out of view, gives -1.
int TPeakTable::RowOf(int mark) const {
  const auto at = std::lower_bound(rows_.begin(), rows_.end(), mark);
  return at != rows_.end() && *at == mark ? static_cast<int>(at - rows_.begin()) : -1;
}

int TPeakTable::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int TPeakTable::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumns;
}

QString TPeakTable::Field(const TPeakPlot::Mark& mark, int column) const {
  switch (column) {
    case kMz:
      return QString::number(mark.mz, 'g', 15);
    case kIntensity:
      return QString::number(mark.intensity, 'g', 15);
    case kPercent:
      return QString::number(mark.percent, 'f', 2);
    case kWidth:
      return profile_ ? QString::number(mark.width, 'g', 4) : QString();
    case kBroad:
      return profile_ ? (mark.broad ? QStringLiteral("yes") : QStringLiteral("no")) : QString();
    default:
      return {};
  }
}

QVariant TPeakTable::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) {
    return {};
  }
  // The row check above matters here, since neither MarkAt nor the indexing checks bounds.
  const TPeakPlot::Mark& mark = plot_.Marks()[static_cast<std::size_t>(MarkAt(index.row()))];
  switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
      return Field(mark, index.column());
    // Numbers rather than text, so that 9 sorts before 100.
    case Qt::UserRole:
      // What a column sorts by.
      switch (index.column()) {
        case kMz:
          return mark.mz;
        case kIntensity:
          return mark.intensity;
        case kPercent:
          return mark.percent;
        case kWidth:
          return mark.width;
        default:
          return mark.broad ? 1 : 0;
      }
    case Qt::TextAlignmentRole:
      return index.column() == kBroad ? QVariant() : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    default:
      return {};
  }
}

QVariant TPeakTable::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
    return QAbstractTableModel::headerData(section, orientation, role);
  }
  switch (section) {
    case kMz:
      return profile_ ? QStringLiteral("Apex m/z") : QStringLiteral("m/z");
    case kIntensity:
      return QStringLiteral("Intensity");
    case kPercent:
      return QStringLiteral("% of base");
    case kWidth:
      return QStringLiteral("Width");
    case kBroad:
      return QStringLiteral("Broad");
    default:
      return {};
  }
}

QString TPeakTable::Text(const std::vector<int>& order, QChar separator) const {
  // kWidth serves as a count here: it is 3, the number of columns before it, so a list of sticks
  // is exported without the two columns that Field would leave blank.
  const int columns = profile_ ? kColumns : kWidth;
  QStringList head;
  for (int column = 0; column < columns; ++column) {
    head << headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
  }
  QString text = head.join(separator) + QLatin1Char('\n');
  for (const int row : order) {
    const TPeakPlot::Mark& mark = plot_.Marks()[static_cast<std::size_t>(MarkAt(row))];
    QStringList fields;
    for (int column = 0; column < columns; ++column) {
      fields << Field(mark, column);
    }
    text += fields.join(separator) + QLatin1Char('\n');
  }
  return text;
}

}  // namespace quorvel
