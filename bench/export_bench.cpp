// Exports the ten-million-row list (blank m*, M+ 9999998) and compares it with cat
// copying a file of the same size into the same directory; reports the export's peak
// memory above the list's own. Runs in the directory it is started in.

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "Export.h"
#include "RegionalSettings.h"
#include "Unit1.h"

namespace {

// The process's resident set now, or at its peak since ResetPeak(), in megabytes.
double StatusMegabytes(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) == 0) {
      return std::stod(line.substr(std::string(field).size())) / 1024.0;
    }
  }
  return -1;
}

void ResetPeak() {
  std::ofstream("/proc/self/clear_refs") << "5";
}

double Seconds(const char* command) {
  QElapsedTimer timer;
  timer.start();
  if (std::system(command) != 0) {
    std::fprintf(stderr, "failed: %s\n", command);
  }
  return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  quorvel::SetCurrentSeparators(quorvel::ReadUserSeparators());
  QApplication app(argc, argv);
  quorvel::TForm1 form;
  form.MSEdit->setText(QString());
  form.M_ionEdit->setText(QStringLiteral("9999998"));
  form.CalcBtnClick();

  const double listOwn = StatusMegabytes("VmRSS:");
  ResetPeak();
  // Three of each, side by side; the medians count.
  std::vector<double> exports;
  std::vector<double> cats;
  std::vector<double> catSyncs;
  for (int run = 0; run < 3; ++run) {
    QElapsedTimer timer;
    timer.start();
    quorvel::ExportLines(form.ListBox->Lines(), QString::fromLatin1(quorvel::ExportFileName));
    exports.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e9);
    cats.push_back(Seconds("cat Quorvel.TAB > bench-copy.TAB"));
    std::remove("bench-copy.TAB");
    catSyncs.push_back(Seconds("cat Quorvel.TAB > bench-copy.TAB && sync bench-copy.TAB"));
    std::remove("bench-copy.TAB");
  }
  const double peak = StatusMegabytes("VmHWM:");
  const double megabytes = static_cast<double>(QFileInfo("Quorvel.TAB").size()) / 1e6;
  std::remove("Quorvel.TAB");
  const double exportSeconds = Median(exports);
  const double cat = Median(cats);
  const double catSync = Median(catSyncs);
  std::printf(
      "export of %zu rows (%.0f MB), median of 3: %.2f s, %.0f MB/s; peak %.0f MB above the list's "
      "own %.0f MB (goal 100 MB)\n",
      form.ListBox->Count(), megabytes, exportSeconds, megabytes / exportSeconds, peak - listOwn,
      listOwn);
  std::printf(
      "cat of the same file into the same directory, median of 3: %.2f s (export at %.2f of its "
      "speed); cat then fsync: %.2f s (export at %.2f of its speed, goal at least 0.5: %s)\n",
      cat, cat / exportSeconds, catSync, catSync / exportSeconds,
      catSync / exportSeconds >= 0.5 ? "met" : "NOT MET");
  return 0;
}
