#pragma once

#include <QAbstractListModel>
#include <optional>
#include <string>
#include <vector>

#include "chemistry/Formula.h"
#include "io/RecordWriter.h"
#include "search/CandidateTable.h"
#include "spectrum/Peaks.h"

namespace quorvel {

// The lines of the result list. It holds either plain lines (the help text) or the rows
// of one calculation, which it keeps as a CandidateTable and turns into text only when
// a line is asked for: ten million rows take 80 MB, not the 560 MB of their text.
// Sorted mode keeps lines in ascending byte order of their whole text, which for rows
// is the table's display order; unsorted mode keeps the order in which they came.
class TListBoxModel : public QAbstractListModel {
  Q_OBJECT

 public:
  using QAbstractListModel::QAbstractListModel;

  void Clear();
  void SetSorted(bool sorted);
  bool Sorted() const { return sorted_; }
  // Adds one line, in its sorted place in sorted mode.
  void AddLine(std::string line);
  // Replaces everything with the rows of a calculation, in one step (sorted mode).
  void SetRows(CandidateTable rows);
  std::size_t Count() const;
  // The line's text exactly as it was added or as the row reads; index 0 is the top.
  std::string Line(std::size_t index) const;

  // What the loss of result row `index` may be (RowLossHint) and, with a spectrum open,
  // how strong its M1 and M2 are there; empty for a help line or a row with neither. The
  // list shows it as the row's tooltip and gives it as the row's accessible description.
  QString RowHint(std::size_t index) const;

  // What a screen reader reads for line `index`: a row's fields with their headings,
  // "error 0.002, M1 386, M2 371, loss 15, m* 356.583"; a help line's text.
  QString AccessibleText(std::size_t index) const;

  // The whole-mass intensities of the open spectrum, or nothing: rows whose M1 and M2
  // both have a peak there are marked (SupportedRole), without a change to their text.
  // Where both peaks carry a measured m/z, the row's hint adds the formulas of the loss
  // that fit it within 5 mDa a peak (of those `molecule` holds, where it is known).
  void SetSpectrum(std::optional<spectrum::WholeMasses> masses,
                   std::optional<spectrum::Composition> molecule = std::nullopt);
  static constexpr int SupportedRole = Qt::UserRole + 1;
  // M1 and M2 of result row `index`, or nothing for a help line.
  std::optional<std::pair<double, double>> RowMasses(std::size_t index) const;

  // Hands every line to `writer`, top to bottom, making rows on the fly.
  void WriteRecords(RecordWriter& writer) const;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  // Turns table rows into plain lines, for adding a line to them (never needed by the
  // program, which always empties the list first).
  void MakeRowsLines();

  std::optional<spectrum::WholeMasses> masses_;
  std::optional<spectrum::Composition> molecule_;
  bool sorted_ = true;
  std::vector<std::string> lines_;
  CandidateTable rows_;
};

}  // namespace quorvel
