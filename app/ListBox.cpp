#include "ListBox.h"

#include <QPainter>
#include <QScrollBar>
#include <algorithm>

#include "TabStopDelegate.h"

namespace quorvel {

TListBox::TListBox(QWidget* parent) : QListView(parent), model_(new TListBoxModel(this)) {
  setModel(model_);
  setItemDelegate(new TabStopDelegate(this));
  setUniformItemSizes(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
}

int TListBox::LineHeight() const {
  // The delegate gives every line one size: one line of the font.
  QStyleOptionViewItem option;
  option.font = font();
  return std::max(1, itemDelegate()->sizeHint(option, QModelIndex()).height());
}

int TListBox::LineCount() const {
  return model_->rowCount();
}

int TListBox::FirstInSight() const {
  return verticalScrollBar()->value();
}

int TListBox::LinesInSight() const {
  return std::max(1, viewport()->height() / LineHeight());
}

QRect TListBox::visualRect(const QModelIndex& index) const {
  if (!index.isValid() || index.model() != model_) {
    return {};
  }
  const int height = LineHeight();
  // Lines far out of sight lie beyond what a 32-bit coordinate holds; clamp them there.
  const qint64 top = static_cast<qint64>(index.row() - FirstInSight()) * height;
  const auto clamped = static_cast<int>(std::clamp<qint64>(top, -(1 << 30), 1 << 30));
  return {0, clamped, viewport()->width(), height};
}

QModelIndex TListBox::indexAt(const QPoint& point) const {
  if (point.y() < 0 || point.x() < 0 || point.x() >= viewport()->width()) {
    return {};
  }
  const qint64 row = FirstInSight() + static_cast<qint64>(point.y() / LineHeight());
  return row < LineCount() ? model_->index(static_cast<int>(row)) : QModelIndex();
}

void TListBox::scrollTo(const QModelIndex& index, ScrollHint hint) {
  if (!index.isValid()) {
    return;
  }
  updateGeometries();  // the lines may have changed since the scroll bar last followed
  const int row = index.row();
  const int first = FirstInSight();
  const int inSight = LinesInSight();
  int top = first;
  switch (hint) {
    case PositionAtTop:
      top = row;
      break;
    case PositionAtBottom:
      top = row - inSight + 1;
      break;
    case PositionAtCenter:
      top = row - inSight / 2;
      break;
    case EnsureVisible:
      if (row < first) {
        top = row;
      } else if (row >= first + inSight) {
        top = row - inSight + 1;
      }
      break;
  }
  verticalScrollBar()->setValue(top);
}

void TListBox::doItemsLayout() {
  // Nothing to lay out: only the scroll bar follows the count of lines. QListView's own
  // layout is the one to pass over.
  QAbstractItemView::doItemsLayout();  // NOLINT(bugprone-parent-virtual-call)
}

QModelIndex TListBox::moveCursor(CursorAction action, Qt::KeyboardModifiers /*modifiers*/) {
  const int lines = LineCount();
  if (lines == 0) {
    return {};
  }
  const QModelIndex current = currentIndex();
  if (!current.isValid()) {
    return model_->index(action == MoveEnd ? lines - 1 : 0);
  }
  int row = current.row();
  switch (action) {
    case MoveUp:
    case MovePrevious:
      --row;
      break;
    case MoveDown:
    case MoveNext:
      ++row;
      break;
    case MovePageUp:
      row -= LinesInSight();
      break;
    case MovePageDown:
      row += LinesInSight();
      break;
    case MoveHome:
      row = 0;
      break;
    case MoveEnd:
      row = lines - 1;
      break;
    case MoveLeft:
    case MoveRight:
      break;
  }
  return model_->index(std::clamp(row, 0, lines - 1));
}

int TListBox::horizontalOffset() const {
  return 0;
}

int TListBox::verticalOffset() const {
  return FirstInSight() * LineHeight();
}

void TListBox::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) {
  const QRect lines = rect.normalized();
  const QModelIndex top = indexAt(QPoint(0, std::max(0, lines.top())));
  if (!top.isValid()) {
    selectionModel()->select(QItemSelection(), command);
    return;
  }
  QModelIndex bottom = indexAt(QPoint(0, lines.bottom()));
  if (!bottom.isValid()) {
    bottom = model_->index(LineCount() - 1);
  }
  selectionModel()->select(QItemSelection(top, bottom), command);
}

QRegion TListBox::visualRegionForSelection(const QItemSelection& selection) const {
  QRegion region;
  const int first = FirstInSight();
  const int last = first + LinesInSight();
  for (const QItemSelectionRange& range : selection) {
    const int top = std::max(range.top(), first);
    const int bottom = std::min(range.bottom(), last);
    if (top <= bottom) {
      region += visualRect(model_->index(top)).united(visualRect(model_->index(bottom)));
    }
  }
  return region;
}

void TListBox::updateGeometries() {
  QScrollBar* bar = verticalScrollBar();
  const int inSight = LinesInSight();
  bar->setSingleStep(1);
  bar->setPageStep(inSight);
  bar->setRange(0, std::max(0, LineCount() - inSight));
  horizontalScrollBar()->setRange(0, 0);
  QAbstractItemView::updateGeometries();  // NOLINT(bugprone-parent-virtual-call): as above
}

void TListBox::scrollContentsBy(int /*dx*/, int /*dy*/) {
  viewport()->update();  // a few lines in sight: painting them anew costs nothing
}

void TListBox::resizeEvent(QResizeEvent* event) {
  QAbstractItemView::resizeEvent(event);  // NOLINT(bugprone-parent-virtual-call): as above
}

void TListBox::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(viewport());
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  const int first = FirstInSight();
  const int last = std::min(LineCount() - 1, first + viewport()->height() / LineHeight());
  const QModelIndex current = currentIndex();
  const bool focus = hasFocus() && current.isValid();
  for (int row = first; row <= last; ++row) {
    const QModelIndex index = model_->index(row);
    QStyleOptionViewItem line = option;
    line.rect = visualRect(index);
    if (selectionModel()->isSelected(index)) {
      line.state |= QStyle::State_Selected;
    }
    if (focus && index == current) {
      line.state |= QStyle::State_HasFocus;
    }
    itemDelegate()->paint(&painter, line, index);
  }
}

}  // namespace quorvel
