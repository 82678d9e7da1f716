#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace quorvel::testing {

// Watches for the next modal message box, notes what it shows and closes it with the
// Enter key, as a user would. Start it before the action that opens the box.
class MessageBoxCatcher : public QObject {
 public:
  struct Seen {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0;
    bool ownedByApplication = false;
  };

  MessageBoxCatcher() {
    connect(&timer_, &QTimer::timeout, this, [this] { Check(); });
    timer_.start(5);
  }

  const QList<Seen>& seen() const { return seen_; }

 private:
  void Check() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible()) {
      return;
    }
    seen_.append({box->windowTitle(), box->text(), box->icon(),
                  static_cast<int>(box->buttons().size()), box->parentWidget() == nullptr});
    QTest::keyClick(box, Qt::Key_Enter);
  }

  QTimer timer_;
  QList<Seen> seen_;
};

}  // namespace quorvel::testing
