#pragma once

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <utility>

namespace quorvel::testing {

// Answers the next file dialog as a user would: types `name` into its name field and
// presses Enter. Start it before the action that opens the dialog.
class FileDialogAnswer : public QObject {
 public:
  explicit FileDialogAnswer(QString name) : name_(std::move(name)) {
    connect(&timer_, &QTimer::timeout, this, [this] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr || !dialog->isVisible()) {
        return;
      }
      timer_.stop();
      // The name typed whole, as a paste puts it: no completion offered on the way.
      auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      field->setFocus();
      field->selectAll();
      field->insert(name_);
      auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
      QTest::mouseClick(buttons->buttons().value(0), Qt::LeftButton);
    });
    timer_.start(5);
  }

 private:
  QString name_;
  QTimer timer_;
};

}  // namespace quorvel::testing
