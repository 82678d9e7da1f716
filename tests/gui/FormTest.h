#pragma once

#include <QFile>
#include <QObject>
#include <QTest>
#include <memory>

#include "CSeparators.h"
#include "Unit1.h"

namespace quorvel::testing {

// The calculator's window opened afresh for each test function, as the program starts,
// under C's separators; test classes that work through it derive from this.
class FormTest : public QObject {
  Q_OBJECT

 protected:
  std::unique_ptr<TForm1> form_;

  // Protected, so that they run as the test framework's set-up (found by name) and a
  // test may open the window afresh, yet are no test functions of their own.
 protected Q_SLOTS:
  void initTestCase() { UseCSeparators(); }

  void init() {
    form_ = std::make_unique<TForm1>();
    form_->show();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
  }

  void cleanup() { form_.reset(); }
};

// A file's bytes written whole, and read back ("" where it cannot be read).
inline void Write(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(bytes);
}

inline QByteArray Read(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace quorvel::testing
