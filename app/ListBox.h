#pragma once

#include <QListView>
#include <string>

#include "CandidateTable.h"
#include "ListBoxModel.h"

namespace quorvel {

// The result list: single selection, a vertical scroll bar as needed, TAB stops every
// 50 dialog units, sorted or unsorted mode, and the operations its handlers use.
class TListBox : public QListView {
  Q_OBJECT

 public:
  explicit TListBox(QWidget* parent = nullptr);

  void Clear() { model_->Clear(); }
  void SetSorted(bool sorted) { model_->SetSorted(sorted); }
  bool Sorted() const { return model_->Sorted(); }
  void AddLine(std::string line) { model_->AddLine(std::move(line)); }
  void SetRows(CandidateTable rows) { model_->SetRows(std::move(rows)); }
  std::size_t Count() const { return model_->Count(); }
  std::string Line(std::size_t index) const { return model_->Line(index); }
  const TListBoxModel& Lines() const { return *model_; }

 private:
  TListBoxModel* model_;  // owned as a child object
};

}  // namespace quorvel
