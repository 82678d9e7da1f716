// Times the spectrum window against a minimal Qt window that draws the same number of
// lines with QPainter: opening a library to its first drawn spectrum, changing the
// spectrum, and redrawing a profile trace of a million points. Run under an X server
// (bench/run_gui.sh starts Xvfb).
//   spectrum_gui_bench LIBRARY.msp

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "RegionalSettings.h"
#include "Unit1.h"

namespace {

// The peer: a window that draws `lines` vertical lines, nothing else.
class Lines : public QWidget {
 public:
  explicit Lines(int lines) : lines_(lines) { resize(640, 360); }

 protected:
  void paintEvent(QPaintEvent* /*event*/) override {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    for (int i = 0; i < lines_; ++i) {
      const double x = 40 + 580.0 * i / lines_;
      painter.drawLine(QPointF(x, 330), QPointF(x, 330 - (i * 7919 % 300)));
    }
  }

 private:
  int lines_;
};

double Milliseconds(QElapsedTimer& timer) {
  return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// The median of `rounds` repaints of `widget`, in milliseconds.
double Repaint(QWidget* widget, int rounds) {
  std::vector<double> times;
  for (int i = 0; i < rounds; ++i) {
    QElapsedTimer timer;
    timer.start();
    widget->repaint();
    times.push_back(Milliseconds(timer));
  }
  std::nth_element(times.begin(), times.begin() + rounds / 2, times.end());
  return times[static_cast<std::size_t>(rounds / 2)];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: spectrum_gui_bench LIBRARY.msp\n");
    return 2;
  }
  QApplication app(argc, argv);
  quorvel::SetCurrentSeparators(quorvel::ReadUserSeparators());
  quorvel::TForm1 form;
  form.show();
  if (!QTest::qWaitForWindowExposed(&form)) {
    return 1;
  }

  // Opening the library to its first drawn spectrum, then to the whole list of titles.
  QElapsedTimer timer;
  timer.start();
  form.OpenSpectrum(QString::fromLocal8Bit(argv[1]));
  auto* window = form.PlotWindow;
  while (window->Current() == nullptr) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
  }
  window->Plot->repaint();
  const double first = Milliseconds(timer);
  while (!window->File().Finished()) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  }
  const double all = Milliseconds(timer);
  const std::size_t count = window->File().Spectra().size();
  std::printf("open %zu spectra: first drawn after %.1f ms, all read after %.0f ms\n", count, first,
              all);

  // Changing the spectrum: choose and draw, against the peer drawing its hundred lines.
  std::vector<double> changes;
  for (std::size_t i = 1; i <= 200; ++i) {
    QElapsedTimer change;
    change.start();
    window->Choose(i * 997 % count);
    window->Plot->repaint();
    changes.push_back(Milliseconds(change));
  }
  std::nth_element(changes.begin(), changes.begin() + 100, changes.end());
  Lines sticks(100);
  sticks.show();
  (void)QTest::qWaitForWindowExposed(&sticks);
  const double peerSticks = Repaint(&sticks, 200);
  std::printf("change spectrum: %.2f ms, a window drawing 100 lines %.2f ms: %.1fx its time\n",
              changes[100], peerSticks, changes[100] / peerSticks);

  // A profile trace of a million points.
  quorvel::spectrum::Spectrum trace;
  trace.continuous = true;
  trace.points.reserve(1000000);
  for (int i = 0; i < 1000000; ++i) {
    const double mz = 30 + i * 0.0005;
    trace.points.push_back({mz, 1000 * std::exp(-std::pow(std::fmod(mz, 7) - 3.5, 2) * 20)});
  }
  window->Plot->SetSpectrum(&trace);
  const double redraw = Repaint(window->Plot, 21);
  Lines million(1000000);
  million.show();
  (void)QTest::qWaitForWindowExposed(&million);
  const double peerMillion = Repaint(&million, 5);
  std::printf(
      "redraw 10^6-point trace: %.1f ms, a window drawing 10^6 lines %.1f ms: "
      "%.1fx faster\n",
      redraw, peerMillion, peerMillion / redraw);
  window->Plot->SetSpectrum(nullptr);
  return 0;
}
