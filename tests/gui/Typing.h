#pragma once

#include <QString>
#include <QTest>
#include <QWidget>

namespace quorvel::testing {

// Replaces a field's text by typing, as a user would: select all, erase, type.
inline void Retype(QWidget* field, const QString& text) {
  field->setFocus(Qt::TabFocusReason);
  QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(field, Qt::Key_Backspace);
  QTest::keyClicks(field, text);
}

}  // namespace quorvel::testing
