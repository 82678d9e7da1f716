#include "ListBox.h"

#include "TabStopDelegate.h"

namespace quorvel {

TListBox::TListBox(QWidget* parent) : QListView(parent), model_(new TListBoxModel(this)) {
  setModel(model_);
  setItemDelegate(new TabStopDelegate(this));
  setUniformItemSizes(true);  // ten million rows lay out without asking each one
  setSelectionMode(QAbstractItemView::SingleSelection);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
}

}  // namespace quorvel
