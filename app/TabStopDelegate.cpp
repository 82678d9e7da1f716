#include "TabStopDelegate.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextOption>
#include <algorithm>

namespace quorvel {
namespace {

constexpr int kTextMargin = 2;  // pixels left of the first character

}  // namespace

void TabStopDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
  QStyleOptionViewItem item = option;
  initStyleOption(&item, index);
  const QString text = item.text;
  item.text.clear();  // the style paints background, selection and focus; the text is ours
  const QWidget* widget = option.widget;
  QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
  style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);

  QTextOption layout(Qt::AlignLeft | Qt::AlignVCenter);
  layout.setWrapMode(QTextOption::NoWrap);
  layout.setTabStopDistance(QFontMetricsF(item.font).averageCharWidth() * kAverageCharsPerStop);
  const bool selected = (option.state & QStyle::State_Selected) != 0;
  painter->save();
  painter->setFont(item.font);
  painter->setPen(
      item.palette.color(QPalette::Normal, selected ? QPalette::HighlightedText : QPalette::Text));
  painter->drawText(QRectF(item.rect).adjusted(kTextMargin, 0, 0, 0), text, layout);
  // A row the open spectrum supports (its M1 and M2 both peaks there) carries a mark at
  // its right end, drawn beside the text, never in it.
  if (index.data(kSupportedRole).toBool()) {
    const int size = std::max(4, item.rect.height() / 2);
    const QRect mark(item.rect.right() - size - 3, item.rect.center().y() - size / 2, size, size);
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(Qt::NoPen);
    painter->setBrush(selected ? item.palette.color(QPalette::HighlightedText) : QColor(0, 140, 0));
    painter->drawEllipse(mark);
  }
  painter->restore();
}

QSize TabStopDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
  // One line of the font; every line of the list has this size.
  const QFontMetrics metrics(option.font);
  return {option.rect.width(), metrics.height() + 1};
}

}  // namespace quorvel
