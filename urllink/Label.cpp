#include "Label.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QStyleOptionFocusRect>

#include "ErrorDisplay.h"

namespace quorvel {

TLabel::TLabel(QWidget* owner) : QLabel(owner) {}

void TLabel::SetCaption(const QString& caption) {
  setText(caption);
  FitSize();
}

TFont TLabel::Font() const {
  return {font(), palette().color(foregroundRole())};
}

void TLabel::SetFont(const TFont& font) {
  setFont(font.Font);  // a font change fits the size, see changeEvent
  QPalette colours = palette();
  colours.setColor(foregroundRole(), font.Color);
  setPalette(colours);
}

void TLabel::SetAutoSize(bool on) {
  autoSize_ = on;
  FitSize();
}

void TLabel::FitSize() {
  if (autoSize_) {
    adjustSize();
  }
}

void TLabel::changeEvent(QEvent* event) {
  QLabel::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    FitSize();
  }
}

void TLabel::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QLabel::mousePressEvent(event);
    return;
  }
  pressed_ = true;
  event->accept();
}

void TLabel::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QLabel::mouseReleaseEvent(event);
    return;
  }
  event->accept();
  const bool clicked = pressed_ && rect().contains(event->position().toPoint());
  pressed_ = false;
  if (clicked) {
    Click();
  }
}

void TLabel::Click() {
  if (OnClick) {
    RunHandler([this] { OnClick(this); });
  }
}

void TLabel::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) &&
      event->modifiers() == Qt::NoModifier) {
    event->accept();
    Click();
    return;
  }
  QLabel::keyPressEvent(event);
}

void TLabel::paintEvent(QPaintEvent* event) {
  QLabel::paintEvent(event);
  // A label that takes the focus (its owner's choice) shows it with the style's frame.
  if (hasFocus()) {
    QPainter painter(this);
    QStyleOptionFocusRect option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
  }
}

void TLabel::mouseDoubleClickEvent(QMouseEvent* event) {
  // The second press of a double click stands in for its own press event; it does not
  // arm another click, so a double click opens a link once, not twice.
  if (event->button() != Qt::LeftButton) {
    QLabel::mouseDoubleClickEvent(event);
    return;
  }
  pressed_ = false;
  event->accept();
}

}  // namespace quorvel
