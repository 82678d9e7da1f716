// The spectrum window's fragmentation scheme, with real clicks: a methyl benzoate profile
// made here (narrow peaks m/1000 wide, broad ones at the m* of 136 -> 105, 105 -> 77 and
// 77 -> 51, and the 13C partner of 105 -> 77 at 78^2/106 = 57.396).
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <memory>
#include <tuple>
#include <vector>

#include "CSeparators.h"
#include "Unit1.h"

using quorvel::TForm1;
using quorvel::TSchemeWindow;

namespace {

void WriteMethylBenzoate(const QString& path) {
  const std::vector<std::tuple<double, double, double>> peaks = {
      {50, 0.05, 15000},   {51, 0.051, 30000}, {74, 0.074, 5000},    {76, 0.076, 4000},
      {77, 0.077, 70000},  {78, 0.078, 4500},  {105, 0.105, 100000}, {106, 0.106, 8000},
      {136, 0.136, 25000}, {137, 0.137, 2300}, {81.066, 0.45, 1200}, {56.467, 0.43, 2000},
      {33.779, 0.27, 600}, {57.396, 0.44, 130}};
  QByteArray text =
      "##TITLE= methyl benzoate-like profile, made for testing\n##JCAMP-DX= 4.24\n"
      "##DATA TYPE= CONTINUOUS MASS SPECTRUM\n##MOLFORM= C8 H8 O2\n##XUNITS= M/Z\n"
      "##YUNITS= COUNTS\n##XYPOINTS= (XY..XY)\n";
  const double sigma = 1 / (2 * std::sqrt(2 * std::log(2.0)));
  for (int i = 0; i <= 60000; ++i) {
    const double x = 30 + i * 0.002;
    double y = 0;
    for (const auto& [apex, width, height] : peaks) {
      if (std::fabs(x - apex) < 8 * width) {
        const double d = (x - apex) / (width * sigma);
        y += height * std::exp(-0.5 * d * d);
      }
    }
    text += QByteArray::number(x, 'f', 3) + ", " + QByteArray::number(std::llround(y)) + "\n";
  }
  text += "##END=\n";
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(text);
}

}  // namespace

class SchemeWindowTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void initTestCase() { quorvel::testing::UseCSeparators(); }

  // The scheme window draws and lists the chosen steps; a click on a step marks its
  // peaks and makes its m* the Metastable field's; a click on a broad peak in the plot
  // chooses its group's step; it copies, saves as DOT, and reads out as a list.
  void theSchemeIsDrawnChosenAndReadOut() {
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QTemporaryDir dir;
    WriteMethylBenzoate(dir.filePath("methyl-benzoate.jdx"));
    form.OpenSpectrum(dir.filePath("methyl-benzoate.jdx"));
    auto* window = form.PlotWindow;
    QTRY_VERIFY(window->Current() != nullptr);
    QCOMPARE(window->Plot->Candidates().size(), std::size_t{4});
    QTest::mouseClick(window->SchemeBtn, Qt::LeftButton);
    TSchemeWindow* scheme = window->SchemeWindow();
    QVERIFY(scheme != nullptr);
    QVERIFY(scheme->isVisible());
    QStringList lines;
    for (int row = 0; row < scheme->Steps->count(); ++row) {
      lines << scheme->Steps->item(row)->text();
    }
    for (const QString& step : {QString("136 \u2192 105, loss 31 OCH3, m* 81.07, confirmed"),
                                QString("105 \u2192 77, loss 28 C2H4 or CO, m* 56.47, confirmed"),
                                QString("77 \u2192 51, loss 26 C2H2, m* 33.78, confirmed")}) {
      QVERIFY2(lines.contains(step), qPrintable(lines.join('\n')));
    }
    // What a screen reader reads: the list's items by their names.
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(scheme->Steps);
    QVERIFY(list != nullptr);
    QCOMPARE(list->text(QAccessible::Name), QString("Steps"));
    QStringList read;
    for (int i = 0; i < list->childCount(); ++i) {
      read << list->child(i)->text(QAccessible::Name);
    }
    QVERIFY2(read.contains("77 \u2192 51, loss 26 C2H2, m* 33.78, confirmed"),
             qPrintable(read.join('\n')));
    // A click on the drawn step 105 -> 77.
    std::size_t benzoyl = scheme->Scheme().steps.size();
    for (std::size_t s = 0; s < scheme->Scheme().steps.size(); ++s) {
      const auto& step = scheme->Scheme().steps[s];
      if (step.pair.m1 == 105 && step.pair.m2 == 77) {
        benzoyl = s;
      }
    }
    QVERIFY(benzoyl < scheme->Scheme().steps.size());
    QTest::mouseClick(scheme->View, Qt::LeftButton, Qt::NoModifier,
                      scheme->View->LabelBox(benzoyl).center().toPoint());
    QCOMPARE(scheme->View->Chosen(), std::optional(benzoyl));
    QCOMPARE(form.MSEdit->text(), QString("56.47"));
    QCOMPARE(window->Plot->Highlight(), std::optional(std::make_pair(105.0, 77.0)));
    QVERIFY(window->Explains->rowCount() >= 1);
    // A click on the broad peak at 33.78 in the plot chooses 77 -> 51.
    window->Plot->ShowWholeRange();
    QTest::mouseClick(window->Plot, Qt::LeftButton, Qt::NoModifier, window->Plot->PlaceOf(33.779));
    QVERIFY(scheme->View->Chosen().has_value());
    const auto& chosen = scheme->Scheme().steps[*scheme->View->Chosen()];
    QCOMPARE(std::make_pair(chosen.pair.m1, chosen.pair.m2), std::make_pair(77.0, 51.0));
    // Ctrl+C copies the drawing and the steps; a name ending in .dot saves the digraph.
    scheme->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(scheme));
    scheme->View->setFocus();
    QTest::keySequence(scheme->View, QKeySequence::Copy);
    QVERIFY(QApplication::clipboard()->mimeData()->hasImage());
    QVERIFY(QApplication::clipboard()->mimeData()->text().startsWith("M1\tM2\tz1 \u2192 z2\tLoss"));
    scheme->Save(dir.filePath("scheme.dot"));
    QFile dot(dir.filePath("scheme.dot"));
    QVERIFY(dot.open(QIODevice::ReadOnly));
    const QByteArray digraph = dot.readAll();
    QVERIFY(digraph.startsWith("digraph scheme {"));
    QVERIFY(digraph.contains("\"136\" -> \"105\" [label=\"* \xe2\x88\x92OCH3 (31)"));
    scheme->Save(dir.filePath("scheme.svg"));
    QVERIFY(QFile::exists(dir.filePath("scheme.svg")));
  }

  // A scheme of 20 ions and 40 steps stays readable: no two labels meet.
  void aLargeSchemeKeepsItsLabelsApart() {
    quorvel::spectrum::Scheme scheme;
    for (int i = 0; i < 20; ++i) {
      quorvel::spectrum::SchemeIon ion;
      ion.mass = 400 - 15 * i;
      ion.mz = static_cast<double>(ion.mass);
      ion.percent = 10 + i;
      scheme.ions.push_back(ion);
    }
    for (int i = 0; i < 40; ++i) {
      const int from = i % 19;
      const int to = std::min(19, from + 1 + (i * 7) % 5);
      quorvel::spectrum::SchemeStep step;
      step.pair.m1 = static_cast<double>(scheme.ions[static_cast<std::size_t>(from)].mass);
      step.pair.m2 = static_cast<double>(scheme.ions[static_cast<std::size_t>(to)].mass);
      step.pair.mstar = step.pair.m2 * step.pair.m2 / step.pair.m1;
      step.observed = step.pair.mstar;
      step.loss = static_cast<std::int64_t>(step.pair.m1 - step.pair.m2);
      step.group = static_cast<std::size_t>(i);
      step.chosen = i % 3 != 0;
      quorvel::spectrum::SchemeGroup group;
      group.open = !step.chosen;
      scheme.groups.push_back(group);
      scheme.steps.push_back(step);
    }
    quorvel::TSchemeView view;
    view.SetScheme(&scheme);
    std::vector<QRectF> labels;
    for (std::size_t s = 0; s < scheme.steps.size(); ++s) {
      labels.push_back(view.LabelBox(s));
      QVERIFY(!labels.back().isEmpty());
    }
    for (std::size_t a = 0; a < labels.size(); ++a) {
      for (std::size_t b = 0; b < a; ++b) {
        QVERIFY2(!labels[a].intersects(labels[b]), qPrintable(QString("%1 %2").arg(a).arg(b)));
      }
    }
    QVERIFY(view.sizeHint().width() > 0 && view.sizeHint().height() >= 20 * 40);
  }
};

QTEST_MAIN(SchemeWindowTest)
#include "SchemeWindowTest.moc"
