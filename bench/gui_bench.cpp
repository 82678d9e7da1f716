// Times the window: click to painted rows for the worked example and for ten million
// rows, peak memory, and scrolling through the long list. Run under an X server
// (bench/run_gui.sh starts Xvfb).

#include <sys/resource.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "RegionalSettings.h"
#include "Unit1.h"

namespace {

// Counts the paint events of one widget.
class PaintWatch : public QObject {
 public:
  explicit PaintWatch(QWidget* widget) { widget->installEventFilter(this); }
  int paints = 0;

 protected:
  bool eventFilter(QObject* /*watched*/, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      ++paints;
    }
    return false;
  }
};

// Milliseconds from `action` to the list's first repaint after it.
template <typename Action>
double ToRepaint(PaintWatch& watch, Action action) {
  const int before = watch.paints;
  QElapsedTimer timer;
  timer.start();
  action();
  while (watch.paints == before) {
    QApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// Milliseconds from a click on Calculate to the list's first repaint after it.
double ClickToPaint(quorvel::TForm1& form, PaintWatch& watch) {
  QApplication::processEvents();
  return ToRepaint(watch, [&form] { QTest::mouseClick(form.CalcBtn, Qt::LeftButton); });
}

// Milliseconds for a key press in the list and its repaint.
double KeyToPaint(quorvel::TForm1& form, PaintWatch& watch, Qt::Key key) {
  return ToRepaint(watch, [&form, key] { QTest::keyClick(form.ListBox, key); });
}

double PeakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

}  // namespace

int main(int argc, char** argv) {
  quorvel::SetCurrentSeparators(quorvel::ReadUserSeparators());
  QApplication app(argc, argv);
  quorvel::TForm1 form;
  form.show();
  if (!QTest::qWaitForWindowExposed(&form)) {
    std::fprintf(stderr, "the window did not appear\n");
    return 1;
  }
  PaintWatch watch(form.ListBox->viewport());
  std::printf("idle window: peak %.0f MB\n", PeakMegabytes());

  std::vector<double> small;
  small.reserve(25);
  for (int i = 0; i < 25; ++i) {
    small.push_back(ClickToPaint(form, watch));
  }
  std::sort(small.begin(), small.end());
  std::printf(
      "worked example (356.58, 386): click to painted rows median %.2f ms, worst %.2f ms "
      "over %zu clicks (one frame: 16 ms)\n",
      small[small.size() / 2], small.back(), small.size());

  form.MSEdit->setText(QString());
  form.M_ionEdit->setText(QStringLiteral("9999998"));
  const double big = ClickToPaint(form, watch);
  const double peak = PeakMegabytes();
  std::printf(
      "blank m*, M+ 9999998: %zu rows, click to first painted rows %.0f ms (goal at most 700 ms: "
      "%s), peak %.0f MB (goal at most 221 MB: %s)\n",
      form.ListBox->Count(), big, big <= 700 ? "met" : "NOT MET", peak,
      peak <= 221 ? "met" : "NOT MET");
  form.ListBox->setFocus();
  const double toEnd = KeyToPaint(form, watch, Qt::Key_End);
  const double toTop = KeyToPaint(form, watch, Qt::Key_Home);
  const double pageDown = KeyToPaint(form, watch, Qt::Key_PageDown);
  std::printf("scrolling: End %.1f ms, Home %.1f ms, Page Down %.1f ms (last row: %s)\n", toEnd,
              toTop, pageDown, form.ListBox->Line(form.ListBox->Count() - 1).c_str());
  return 0;
}
