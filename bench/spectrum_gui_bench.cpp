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
#include <string>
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

// The resident memory of this process, in MB (VmRSS).
double ResidentMb() {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) {
    return 0;
  }
  char line[256];
  double kb = 0;
  while (std::fgets(line, sizeof line, status) != nullptr) {
    if (std::sscanf(line, "VmRSS: %lf kB", &kb) == 1) {
      break;
    }
  }
  std::fclose(status);
  return kb / 1024;
}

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
  QCoreApplication::processEvents();
  const double empty = ResidentMb();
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
  const std::size_t count = window->File().Count();
  std::printf("open %zu spectra: first drawn after %.1f ms, all read after %.0f ms\n", count, first,
              all);
  QCoreApplication::processEvents();
  const double open = ResidentMb();
  std::printf(
      "memory: %.0f MB with the library open, %.0f MB more than the empty window "
      "(goal at most 80 MB more)\n",
      open, open - empty);

  // Searching the library for the spectrum shown: the first search, then more of them,
  // each from the button to the hits listed (the index searched, the best scored again
  // from the file).
  const double index = static_cast<double>(window->File().Index().Bytes()) / 1e6;
  window->ShowCompare(true);
  quorvel::TCompareWindow* compare = window->CompareWindow();
  std::vector<double> searches;
  for (int round = 0; round < 8; ++round) {
    QElapsedTimer search;
    search.start();
    if (round > 0) {
      compare->Search();
    }
    while (compare->Searching()) {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 1);
    }
    searches.push_back(Milliseconds(search));
  }
  const double firstSearch = searches.front();
  std::nth_element(searches.begin() + 1, searches.begin() + 4, searches.end());
  std::printf(
      "search %zu records: the first %.1f ms, the next ones %.1f ms (median of 7; goal at most "
      "100 ms), best hit '%s'; the peak index %.1f MB (goal at most 40 MB)\n",
      count, firstSearch, searches[4],
      compare->HitList().empty()
          ? ""
          : std::string(window->File().Title(compare->HitList()[0].record)).c_str(),
      index);
  // The hits as numbers in the file, to set beside quorvel-calc --search's.
  std::printf("hits (number in the file, match factor):");
  for (const auto& hit : compare->HitList()) {
    std::printf(" %zu %.1f", window->File().Number(hit.record), hit.scores.matchFactor);
  }
  std::printf("\n");
  compare->close();
  QCoreApplication::processEvents();

  // Typing into the chooser's filter: each key's time to be answered, the longest.
  window->Filter->setFocus();
  double slowest = 0;
  for (const char c : std::string("compound 1 ")) {
    QElapsedTimer key;
    key.start();
    QTest::keyClick(window->Filter, c);
    QCoreApplication::processEvents();
    slowest = std::max(slowest, Milliseconds(key));
  }
  QTest::keySequence(window->Filter, QKeySequence::SelectAll);
  QElapsedTimer cleared;
  cleared.start();
  QTest::keyClick(window->Filter, Qt::Key_Backspace);
  QCoreApplication::processEvents();
  slowest = std::max(slowest, Milliseconds(cleared));
  std::printf("filter of %zu titles: the slowest key answered in %.1f ms (goal at most 30 ms)\n",
              count, slowest);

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
  std::vector<quorvel::spectrum::Point>().swap(trace.points);
  sticks.close();
  million.close();

  // Closing the window gives its memory back; opening it again takes what it took.
  window->close();
  for (int i = 0; i < 20 && form.PlotWindow != nullptr; ++i) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  const double closed = ResidentMb();
  form.OpenSpectrum(QString::fromLocal8Bit(argv[1]));
  while (!form.PlotWindow->File().Finished()) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  }
  QCoreApplication::processEvents();
  std::printf(
      "memory after closing the window %.0f MB (empty window %.0f MB), after opening the "
      "library again %.0f MB\n",
      closed, empty, ResidentMb());
  return 0;
}
