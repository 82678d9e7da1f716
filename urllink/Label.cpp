#include "Label.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPalette>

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
  if (clicked && OnClick) {
    RunHandler([this] { OnClick(this); });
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
