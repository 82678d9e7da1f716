#pragma once

#include <QLineEdit>
#include <functional>

#include "RegionalSettings.h"

namespace quorvel {

// A numeric field for non-negative masses. It shows its number with two decimals,
// right-aligned; typing accepts digits, thousands separators and one decimal separator,
// the plus key switches a leading plus sign on and off, and every other printable key
// is refused with a beep. The filter holds for every character typed, whatever the
// modifiers, and for text an input method commits; Alt or Super combinations that no
// access key takes type nothing. Pasted text goes in unfiltered. Every change of the text
// re-reads the number, so text that is not a number brings up the conversion error at
// once; leaving the field rewrites it in two-decimal form.
class TPosFloatEdit : public QLineEdit {
  Q_OBJECT

 public:
  explicit TPosFloatEdit(QWidget* parent = nullptr);

  // The number the text reads as now (see FloatFromFieldText); throws ConversionError
  // or FloatingPointError.
  double AsFloat() const;
  // Shows `value` rounded to two decimals.
  void SetAsFloat(double value);
  // Rewrites the text from one pair of separators into another, for a change of the
  // user's locale: the field keeps meaning the same number.
  void TranslateSeparators(NumberSeparators from, NumberSeparators to);

  // The refusal sound; tests replace it to hear it.
  static void SetBeep(std::function<void()> beep);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void HandleKey(QKeyEvent* event);
  void HandleInputMethod(QInputMethodEvent* event);
  // Whether typing `typed` over the selection keeps the text to digits, thousands
  // separators and one decimal separator.
  bool AcceptsTyped(const QString& typed) const;
  void TogglePlusSign();
};

}  // namespace quorvel
