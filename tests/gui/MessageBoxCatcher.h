#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <functional>
#include <utility>

namespace quorvel::testing {

// Watches for modal message boxes, notes what each shows, runs `onShown` while it is
// up and closes it with a key (Enter unless told otherwise), as a user would. Start it
// before the action that opens the box.
class MessageBoxCatcher : public QObject {
 public:
  struct Seen {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0;
    bool ownedByApplication = false;
    QRect frame;        // the box with its frame, in screen coordinates
    QRect firstButton;  // its first button, in screen coordinates
    QRect screen;       // the available geometry of the box's screen
  };

  explicit MessageBoxCatcher(Qt::Key closeKey = Qt::Key_Enter,
                             std::function<void()> onShown = nullptr)
      : closeKey_(closeKey), onShown_(std::move(onShown)) {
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
    QRect button;
    if (const QAbstractButton* first = box->buttons().value(0)) {
      button = QRect(first->mapToGlobal(QPoint(0, 0)), first->size());
    }
    seen_.append({box->windowTitle(), box->text(), box->icon(),
                  static_cast<int>(box->buttons().size()), box->parentWidget() == nullptr,
                  box->frameGeometry(), button, box->screen()->availableGeometry()});
    if (onShown_) {
      onShown_();
    }
    QTest::keyClick(box, closeKey_);
  }

  Qt::Key closeKey_;
  std::function<void()> onShown_;
  QTimer timer_;
  QList<Seen> seen_;
};

}  // namespace quorvel::testing
