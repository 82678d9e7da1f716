#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <vector>

#include "PeakPlot.h"

namespace quorvel {

// The peaks of the plot's spectrum in its m/z range, for a table beside the plot: m/z,
// intensity as the file gives it, per cent of the base peak and, for a profile, the
// peak's width at half height and whether it is broad (may be metastable). Each column
// sorts by its numbers (Qt::UserRole); the rows follow the plot's zoom.
class TPeakTable : public QAbstractTableModel {
 public:
  enum Column { kMz, kIntensity, kPercent, kWidth, kBroad, kColumns };

  TPeakTable(const TPeakPlot& plot, QObject* parent);

  // The plot's spectrum or its range changed: the rows are made again.
  void Refresh();
  // The plot's mark shown in `row`, and the row showing mark `mark` (or -1).
  int MarkAt(int row) const { return rows_[static_cast<std::size_t>(row)]; }
  int RowOf(int mark) const;
  // Whether the spectrum is a profile, whose peaks have a width.
  bool Profile() const { return profile_; }
  // The rows in the order `order` gives them (rows of this model), as text: a header,
  // then a line a peak, the fields joined by `separator`.
  QString Text(const std::vector<int>& order, QChar separator) const;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  // A field's text, as the table shows it and as it is exported.
  QString Field(const TPeakPlot::Mark& mark, int column) const;

  const TPeakPlot& plot_;
  std::vector<int> rows_;  // marks in view
  bool profile_ = false;
};

}  // namespace quorvel
