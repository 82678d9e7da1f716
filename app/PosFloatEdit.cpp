#include "PosFloatEdit.h"

#include <QApplication>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <algorithm>

#include "ErrorDisplay.h"
#include "search/FieldNumber.h"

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

void TPosFloatEdit::inputMethodEvent(QInputMethodEvent* event) {
  RunHandler([&] { HandleInputMethod(event); });
}

namespace {

// The editing keys the field keeps from QLineEdit: moving, selecting, deleting, undo,
// copy, cut and paste. None of them types the text it carries.
bool IsEditingKey(QKeyEvent* event) {
  using Key = QKeySequence::StandardKey;
  static constexpr Key kEditing[] = {Key::Undo,
                                     Key::Redo,
                                     Key::Cut,
                                     Key::Copy,
                                     Key::Paste,
                                     Key::SelectAll,
                                     Key::Deselect,
                                     Key::Delete,
                                     Key::Backspace,
                                     Key::DeleteStartOfWord,
                                     Key::DeleteEndOfWord,
                                     Key::DeleteEndOfLine,
                                     Key::DeleteCompleteLine,
                                     Key::MoveToNextChar,
                                     Key::MoveToPreviousChar,
                                     Key::MoveToNextWord,
                                     Key::MoveToPreviousWord,
                                     Key::MoveToStartOfLine,
                                     Key::MoveToEndOfLine,
                                     Key::MoveToStartOfDocument,
                                     Key::MoveToEndOfDocument,
                                     Key::SelectNextChar,
                                     Key::SelectPreviousChar,
                                     Key::SelectNextWord,
                                     Key::SelectPreviousWord,
                                     Key::SelectStartOfLine,
                                     Key::SelectEndOfLine,
                                     Key::SelectStartOfDocument,
                                     Key::SelectEndOfDocument};
  for (const Key key : kEditing) {
    if (event->matches(key)) {
      return true;
    }
  }
  return false;
}

bool HasPrintable(const QString& text) {
  return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isPrint(); });
}

}  // namespace

void TPosFloatEdit::HandleKey(QKeyEvent* event) {
  const QString typed = event->text();
  if (IsEditingKey(event) || !HasPrintable(typed)) {
    QLineEdit::keyPressEvent(event);  // editing keys, Enter, Esc, shortcuts
    return;
  }
  // Alt or Super without Ctrl makes a shortcut, not a character: one that nothing took
  // (no button has its access key) types nothing. Ctrl+Alt is how some keyboards reach
  // their third level (AltGr) and types like a plain key.
  const Qt::KeyboardModifiers modifiers = event->modifiers();
  const bool altGr = (modifiers & Qt::ControlModifier) != 0 && (modifiers & Qt::AltModifier) != 0;
  const bool shortcut =
      (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != 0;
  if (shortcut && !altGr) {
    Beep()();
    return;
  }
  if (typed == QStringLiteral("+")) {
    TogglePlusSign();
    return;
  }
  if (!AcceptsTyped(typed)) {
    Beep()();
    return;
  }
  // Typed as a plain key, whatever the modifiers were, so that QLineEdit inserts it.
  QKeyEvent plain(QEvent::KeyPress, event->key(), Qt::NoModifier, typed, event->isAutoRepeat(),
                  static_cast<quint16>(event->count()));
  QLineEdit::keyPressEvent(&plain);
}

void TPosFloatEdit::HandleInputMethod(QInputMethodEvent* event) {
  const QString committed = event->commitString();
  if (committed.isEmpty()) {
    QLineEdit::inputMethodEvent(event);  // composing only
    return;
  }
  if (committed == QStringLiteral("+")) {
    QInputMethodEvent composingOnly(event->preeditString(), event->attributes());
    QLineEdit::inputMethodEvent(&composingOnly);
    TogglePlusSign();
    return;
  }
  if (!AcceptsTyped(committed)) {
    Beep()();
    // Ends the composition without committing anything.
    QInputMethodEvent nothing;
    QLineEdit::inputMethodEvent(&nothing);
    return;
  }
  QLineEdit::inputMethodEvent(event);
}

bool TPosFloatEdit::AcceptsTyped(const QString& typed) const {
  const NumberSeparators separators = CurrentSeparators();
  // At most one decimal separator; one in the text that the typing replaces may go.
  QString kept = text();
  if (hasSelectedText()) {
    kept.remove(selectionStart(), selectedText().size());
  }
  const QChar decimal = Latin1(separators.decimal);
  if (kept.count(decimal) + typed.count(decimal) > 1) {
    return false;
  }
  return std::all_of(typed.begin(), typed.end(), [&](QChar c) {
    const bool digit = c >= Latin1('0') && c <= Latin1('9');
    const bool thousands = separators.thousands != '\0' && c == Latin1(separators.thousands);
    return digit || thousands || c == decimal;
  });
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
