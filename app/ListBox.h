#pragma once

#include <QListView>
#include <string>

#include "ListBoxModel.h"
#include "search/CandidateTable.h"

namespace quorvel {

// The result list: single selection, a vertical scroll bar as needed, TAB stops every
// 50 dialog units, sorted or unsorted mode, and the operations its handlers use.
//
// Every line has the same height, so the list lays out nothing: a line's place is its
// number times that height, and only the lines in sight are asked for. (QListView's own
// layout keeps two positions for every line, made one by one: ten million lines took
// 80 MB and most of a second before the first was painted.) The list scrolls a line at a
// time.
class TListBox : public QListView {
  Q_OBJECT

 public:
  explicit TListBox(QWidget* parent = nullptr);

  void Clear() { model_->Clear(); }
  void SetSorted(bool sorted) { model_->SetSorted(sorted); }
  bool Sorted() const { return model_->Sorted(); }
  void AddLine(std::string line) { model_->AddLine(std::move(line)); }
  void SetRows(CandidateTable rows) { model_->SetRows(std::move(rows)); }
  void SetSpectrum(std::optional<spectrum::WholeMasses> masses,
                   std::optional<spectrum::Composition> molecule = std::nullopt) {
    model_->SetSpectrum(std::move(masses), molecule);
  }
  std::size_t Count() const { return model_->Count(); }
  std::string Line(std::size_t index) const { return model_->Line(index); }
  const TListBoxModel& Lines() const { return *model_; }

  QRect visualRect(const QModelIndex& index) const override;
  QModelIndex indexAt(const QPoint& point) const override;
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
  void doItemsLayout() override;

 protected:
  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
  int horizontalOffset() const override;
  int verticalOffset() const override;
  void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
  QRegion visualRegionForSelection(const QItemSelection& selection) const override;
  void updateGeometries() override;
  void scrollContentsBy(int dx, int dy) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  int LineHeight() const;
  int LineCount() const;     // the model's lines
  int FirstInSight() const;  // the line at the top
  int LinesInSight() const;  // lines that fit wholly, at least one

  TListBoxModel* model_;  // owned as a child object
};

}  // namespace quorvel
