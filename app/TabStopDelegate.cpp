#include "TabStopDelegate.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextOption>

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
  painter->restore();
}

QSize TabStopDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
  // One line of the font; every line of the list has this size.
  const QFontMetrics metrics(option.font);
  return {option.rect.width(), metrics.height() + 1};
}

}  // namespace quorvel
