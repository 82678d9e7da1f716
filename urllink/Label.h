#pragma once

#include <QLabel>

#include "Font.h"

namespace quorvel {

// A static text label with the behaviour the hyperlink label builds on: it paints its
// caption in its font, fits its size to the caption (AutoSize, on by default) whenever
// the caption or an attribute of its font changes, and raises OnClick when the left
// button is pressed and released over it. A double click raises OnClick once, for its
// first press.
class TLabel : public QLabel {
  Q_OBJECT

 public:
  explicit TLabel(QWidget* owner);

  void SetCaption(const QString& caption);

  // The label's font and text colour; writing copies every attribute of `font` into
  // the label, which repaints and, with AutoSize, fits its size to it.
  TFont Font() const;
  void SetFont(const TFont& font);

  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool on);

  // Called with the label as sender on every click; errors it raises go to the error
  // display.
  TNotifyEvent OnClick;
  // What a click does, for the keyboard (Enter or Space while the label has the focus)
  // and a screen reader's press.
  void Click();

 protected:
  void changeEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void FitSize();

  bool autoSize_ = true;
  bool pressed_ = false;  // the left button went down over the label and is still down
};

}  // namespace quorvel
