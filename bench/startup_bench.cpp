// Prints the CLOCK_MONOTONIC time, in nanoseconds, at which the first window finished
// its first paint, then ends. "quorvel" shows the program's main window, "minimal" a
// bare Qt Widgets window, "minimal-text" the same with one line of text (so that it
// loads fonts, as any window with a caption must); bench/startup.py compares them.

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>

#include "RegionalSettings.h"
#include "Unit1.h"

namespace {

class FirstPaint : public QObject {
 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !done_) {
      done_ = true;
      // Noted once the paint has been handled.
      QTimer::singleShot(0, this, [] {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        std::printf("%lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
        std::fflush(stdout);
        QCoreApplication::exit(0);
      });
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  bool done_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  const bool text = argc > 1 && std::strcmp(argv[1], "minimal-text") == 0;
  const bool minimal = text || (argc > 1 && std::strcmp(argv[1], "minimal") == 0);
  int qtArgc = 1;
  char* qtArgv[] = {argv[0], nullptr};
  if (!minimal) {
    quorvel::SetCurrentSeparators(quorvel::ReadUserSeparators());
  }
  QApplication app(qtArgc, qtArgv);
  FirstPaint watch;
  std::unique_ptr<QWidget> window;
  if (minimal) {
    window = std::make_unique<QWidget>();
    window->setWindowTitle(QStringLiteral("Minimal"));
    window->resize(416, 261);
    if (text) {
      new QLabel(QStringLiteral("Metastable:"), window.get());
    }
  } else {
    window = std::make_unique<quorvel::TForm1>();
  }
  window->installEventFilter(&watch);
  window->show();
  return QApplication::exec();
}
