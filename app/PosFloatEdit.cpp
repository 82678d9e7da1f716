#include "PosFloatEdit.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>

#include "ErrorDisplay.h"
#include "FieldNumber.h"

namespace quorvel {
namespace {

std::function<void()>& Beep() {
  static std::function<void()> beep = [] { QApplication::beep(); };
  return beep;
}

QChar Latin1(char c) {
  return QChar::fromLatin1(c);
}

}  // namespace

TPosFloatEdit::TPosFloatEdit(QWidget* parent) : QLineEdit(parent) {
  setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  connect(this, &QLineEdit::textChanged, this,
          Guarded([this](const QString&) { (void)AsFloat(); }));
}

void TPosFloatEdit::SetBeep(std::function<void()> beep) {
  Beep() = std::move(beep);
}

double TPosFloatEdit::AsFloat() const {
  return FloatFromFieldText(text().toStdString(), CurrentSeparators());
}

void TPosFloatEdit::SetAsFloat(double value) {
  setText(QString::fromStdString(TwoDecimalText(value, CurrentSeparators())));
}

void TPosFloatEdit::TranslateSeparators(NumberSeparators from, NumberSeparators to) {
  QString translated = text();
  for (QChar& c : translated) {
    if (c == Latin1(from.decimal)) {
      c = Latin1(to.decimal);
    } else if (from.thousands != '\0' && c == Latin1(from.thousands)) {
      // A locale without grouping gets no grouping character: drop it below.
      c = to.thousands != '\0' ? Latin1(to.thousands) : QChar(0);
    }
  }
  translated.remove(QChar(0));
  if (translated != text()) {
    setText(translated);
  }
}

void TPosFloatEdit::keyPressEvent(QKeyEvent* event) {
  RunHandler([&] { HandleKey(event); });
}

void TPosFloatEdit::HandleKey(QKeyEvent* event) {
  const QString typed = event->text();
  const bool command =
      (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != 0;
  if (command || typed.size() != 1 || !typed[0].isPrint()) {
    QLineEdit::keyPressEvent(event);  // editing keys, shortcuts, paste
    return;
  }
  const QChar c = typed[0];
  const NumberSeparators separators = CurrentSeparators();
  if (c == Latin1('+')) {
    TogglePlusSign();
    return;
  }
  bool accepted = c.isDigit() && c.unicode() < 128;
  if (separators.thousands != '\0' && c == Latin1(separators.thousands)) {
    accepted = true;
  }
  if (c == Latin1(separators.decimal)) {
    // At most one decimal separator; one in the text that the key replaces may go.
    QString kept = text();
    if (hasSelectedText()) {
      kept.remove(selectionStart(), selectedText().size());
    }
    accepted = !kept.contains(c);
  }
  if (accepted) {
    QLineEdit::keyPressEvent(event);
  } else {
    Beep()();
  }
}

void TPosFloatEdit::TogglePlusSign() {
  const QString current = text();
  const int caret = cursorPosition();
  if (current.startsWith(Latin1('+'))) {
    setText(current.mid(1));
    setCursorPosition(std::max(0, caret - 1));
  } else if (current.startsWith(Latin1('-'))) {
    Beep()();  // a pasted negative number stays as it is
  } else {
    setText(Latin1('+') + current);
    setCursorPosition(caret + 1);
  }
}

void TPosFloatEdit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  // Only leaving the field for another control of the window counts, not the window
  // losing activation (to a message box, for instance).
  if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason) {
    return;
  }
  RunHandler([this] { SetAsFloat(AsFloat()); });
}

}  // namespace quorvel
