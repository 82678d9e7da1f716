// A spectrum set head to tail against library records and a library searched, through
// the spectrum window's buttons, with real clicks and keys: the hit list, the mirror with
// its shared peaks in colour, the tolerance, a cancelled search, pictures and a library
// changed on disk.
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMimeData>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "CSeparators.h"
#include "FileDialogAnswer.h"
#include "FormTest.h"
#include "MessageBoxCatcher.h"
#include "PlotDrawing.h"
#include "Typing.h"
#include "Unit1.h"

using quorvel::TCompareWindow;
using quorvel::TForm1;
using quorvel::TPeakPlot;
using quorvel::TPlotWindow;
using quorvel::testing::FileDialogAnswer;
using quorvel::testing::MessageBoxCatcher;
using quorvel::testing::Retype;
using quorvel::testing::Write;

namespace {

QByteArray Record(const char* name, std::initializer_list<std::pair<double, int>> peaks) {
  QByteArray text = QByteArray("Name: ") + name +
                    "\nNum Peaks: " + QByteArray::number(static_cast<int>(peaks.size())) + "\n";
  for (const auto& [mz, intensity] : peaks) {
    text += QByteArray::number(mz, 'g', 10) + " " + QByteArray::number(intensity) + "\n";
  }
  return text + "\n";
}

// Five made-up aromatics, then `filler` records of a few peaks above 200 that share
// nothing with them.
QByteArray Aromatics(int filler) {
  QByteArray text =
      Record("Made-up toluene", {{39, 20}, {51, 10}, {63, 12}, {65, 15}, {91, 999}, {92, 620}}) +
      Record("Made-up ethylbenzene",
             {{39, 10}, {51, 15}, {65, 10}, {77, 80}, {91, 999}, {105, 30}, {106, 310}}) +
      Record("Made-up anisole",
             {{39, 30}, {65, 250}, {77, 200}, {78, 300}, {93, 150}, {108, 999}}) +
      Record("Made-up benzaldehyde", {{50, 200}, {51, 420}, {77, 999}, {105, 950}, {106, 900}}) +
      Record("Made-up xylene", {{39, 10}, {51, 12}, {65, 9}, {77, 60}, {91, 999}, {105, 250}});
  for (int i = 0; i < filler; ++i) {
    text += "Name: Filler " + QByteArray::number(i) + "\nNum Peaks: 2\n" +
            QByteArray::number(200 + i % 300) + " 100\n" + QByteArray::number(520 + i % 7) +
            " 30\n\n";
  }
  return text;
}

// Whether the plot's picture has a pixel of `colour` in column `x` between `top` and
// `bottom`.
bool ColumnHas(const QImage& image, int x, int top, int bottom, const QColor& colour) {
  for (int y = top; y < bottom; ++y) {
    for (int dx = -1; dx <= 1; ++dx) {
      if (image.pixelColor(x + dx, y) == colour) {
        return true;
      }
    }
  }
  return false;
}

}  // namespace

class CompareWindowTest : public quorvel::testing::FormTest {
  Q_OBJECT

 private Q_SLOTS:
  // A jittered toluene (intensities off by up to a quarter, its small peaks dropped, a
  // noise peak added) searched in a library opened from the compare window: toluene
  // comes first, the hits fall by match factor, and choosing one draws the mirror with
  // the shared peaks in colour and the others grey.
  void aSearchFindsTheRecordAQueryCameFrom() {
    QTemporaryDir dir;
    Write(dir.filePath("library.msp"), Aromatics(2000));
    Write(dir.filePath("query.msp"),
          Record("Unknown", {{39, 24}, {65, 12}, {80, 9}, {91, 870}, {92, 700}}));
    form_->OpenSpectrum(dir.filePath("query.msp"));
    TPlotWindow* window = form_->PlotWindow;
    QTRY_VERIFY(window->Current() != nullptr);
    QTest::mouseClick(window->SearchBtn, Qt::LeftButton);
    QPointer<TCompareWindow> compare = window->CompareWindow();
    QVERIFY(compare != nullptr);
    QSignalSpy done(compare.data(), &TCompareWindow::SearchDone);
    // The query's own file searched first: one hit, itself.
    QTRY_COMPARE(done.count(), 1);
    QCOMPARE(compare->HitList().size(), std::size_t{1});
    {
      FileDialogAnswer answer(dir.filePath("library.msp"));
      QTest::mouseClick(compare->OtherFileBtn, Qt::LeftButton);
    }
    QTRY_COMPARE(compare->LibraryName->text(), QString("library.msp"));
    QTest::mouseClick(compare->SearchBtn, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(done.count(), 2, 10000);
    const auto& hits = compare->HitList();
    QCOMPARE(hits.size(), TCompareWindow::kHits);
    QCOMPARE(hits[0].record, std::size_t{0});
    QCOMPARE(compare->Hits->item(0, 1)->text(), QString("Made-up toluene"));
    for (std::size_t i = 1; i < hits.size(); ++i) {
      QVERIFY(hits[i - 1].scores.matchFactor >= hits[i].scores.matchFactor);
    }
    // Ethylbenzene (record 2) chosen with a click on its row.
    int row = -1;
    for (int r = 0; r < compare->Hits->rowCount(); ++r) {
      if (compare->Hits->item(r, 1)->text() == QString("Made-up ethylbenzene")) {
        row = r;
      }
    }
    QVERIFY(row > 0);
    QTest::mouseClick(compare->Hits->viewport(), Qt::LeftButton, {},
                      compare->Hits->visualItemRect(compare->Hits->item(row, 1)).center());
    QTRY_COMPARE(compare->Reference(), std::optional<std::size_t>(1));
    QVERIFY(compare->Plot->Mirrored());
    QVERIFY(compare->Scores->text().contains("Match factor"));
    // 39, 65 and 91 shared; the query's 80 and 92 and the reference's 51, 77, 105 and 106
    // not.
    QCOMPARE(compare->Result()->shared.size(), std::size_t{3});
    QCOMPARE(compare->SharedPeaks->rowCount(), 3);
    QCOMPARE(compare->SharedPeaks->item(2, 0)->text(), QString("91"));
    QVERIFY(compare->Plot->Shared(91));
    QVERIFY(!compare->Plot->Shared(92));
    const QImage image = compare->Plot->grab().toImage();
    // (The mirror's base line lies a little above the middle.)
    const int middle = compare->Plot->height() / 2 - 10;
    // (Above the reference's title, at the foot.)
    const int foot = image.height() - 60;
    for (const auto& peak : compare->Plot->MirrorPeaks()) {
      const int x = compare->Plot->PlaceOf(peak.mz).x();
      QCOMPARE(ColumnHas(image, x, middle, foot, quorvel::kReferenceColour), peak.shared);
    }
    QVERIFY(ColumnHas(image, compare->Plot->PlaceOf(91).x(), 0, middle, quorvel::kTraceColour));
    QVERIFY(ColumnHas(image, compare->Plot->PlaceOf(92).x(), 0, middle, quorvel::kUnsharedColour));
    // Zoom works on the mirror as on the plot: Home after a + shows the whole range.
    const auto range = compare->Plot->Range();
    compare->Plot->setFocus();
    QTest::keyClick(compare->Plot, Qt::Key_Plus);
    QVERIFY(compare->Plot->Range() != range);
    QTest::keyClick(compare->Plot, Qt::Key_Home);
    QCOMPARE(compare->Plot->Range(), range);
  }

  // A record chosen from the open library's list; accurate masses matched within the
  // tolerance typed.
  void aRecordOfTheOpenLibraryWithinTheTolerance() {
    QTemporaryDir dir;
    Write(dir.filePath("accurate.msp"),
          Record("Accurate A", {{91.0542, 999}, {65.0386, 120}, {77.0391, 80}}) +
              Record("Accurate B", {{91.0550, 900}, {65.0700, 100}, {77.0391, 60}}));
    form_->OpenSpectrum(dir.filePath("accurate.msp"));
    TPlotWindow* window = form_->PlotWindow;
    QTRY_VERIFY(window->File().Finished());
    QTest::mouseClick(window->CompareBtn, Qt::LeftButton);
    TCompareWindow* compare = window->CompareWindow();
    QVERIFY(compare != nullptr);
    QVERIFY(!compare->Plot->Mirrored());
    QTest::mouseClick(
        compare->Records->viewport(), Qt::LeftButton, {},
        compare->Records->visualRect(compare->Records->model()->index(1, 0)).center());
    QTRY_VERIFY(compare->Result().has_value());
    QVERIFY(compare->Result()->accurate);
    QCOMPARE(compare->Result()->shared.size(), std::size_t{3});
    Retype(compare->Tolerance, "0.005");
    QTest::keyClick(compare->Tolerance, Qt::Key_Enter);
    QTRY_COMPARE(compare->Result()->shared.size(), std::size_t{2});
    QCOMPARE(compare->SharedPeaks->item(1, 2)->text(), QString("-0.0008"));
    // The picture and the shared peaks go to the clipboard; the picture saves as SVG,
    // never under another ending.
    compare->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), compare);
    compare->Plot->setFocus();
    QTest::keyClick(compare->Plot, Qt::Key_C, Qt::ControlModifier);
    const QMimeData* data = QApplication::clipboard()->mimeData();
    QVERIFY(data->hasImage());
    QVERIFY2(data->text().contains("Reference m/z"), qPrintable(data->text()));
    compare->SavePicture(dir.filePath("mirror.svg"));
    QFile svg(dir.filePath("mirror.svg"));
    QVERIFY(svg.open(QIODevice::ReadOnly));
    QVERIFY(svg.readAll().contains("Accurate B"));
    QVERIFY_THROWS_EXCEPTION(std::exception, compare->SavePicture(dir.filePath("mirror.jpg")));
  }

  // Cancel stops a search that waits for the library's reading; the window answers and
  // searches again after.
  void aSearchIsCancelled() {
    QTemporaryDir dir;
    // Long enough that its reading is still on when the search is asked for.
    Write(dir.filePath("library.msp"), Aromatics(100000));
    Write(dir.filePath("query.msp"), Record("Unknown", {{91, 999}, {92, 600}}));
    form_->OpenSpectrum(dir.filePath("query.msp"));
    TPlotWindow* window = form_->PlotWindow;
    QTRY_VERIFY(window->Current() != nullptr);
    QTest::mouseClick(window->CompareBtn, Qt::LeftButton);
    TCompareWindow* compare = window->CompareWindow();
    QSignalSpy done(compare, &TCompareWindow::SearchDone);
    compare->OpenLibrary(dir.filePath("library.msp"));
    QTest::mouseClick(compare->SearchBtn, Qt::LeftButton);
    QVERIFY(compare->Searching());
    QVERIFY(compare->CancelBtn->isVisible());
    QTest::mouseClick(compare->CancelBtn, Qt::LeftButton);
    QTRY_COMPARE(done.count(), 1);
    QVERIFY(!compare->Searching());
    QVERIFY(compare->HitList().empty());
    QCOMPARE(compare->Scores->text(), QString("Search cancelled"));
    QVERIFY(compare->SearchBtn->isEnabled());
    QTest::mouseClick(compare->SearchBtn, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(done.count(), 2, 10000);
    QVERIFY2(!compare->HitList().empty(), qPrintable(compare->Scores->text()));
    QCOMPARE(compare->HitList().front().record, std::size_t{0});
  }

  // A library changed on disk after it was read is said when a hit is scored again.
  void aChangedLibraryIsSaid() {
    QTemporaryDir dir;
    const QString path = dir.filePath("library.msp");
    Write(path, Aromatics(10));
    form_->OpenSpectrum(path);
    TPlotWindow* window = form_->PlotWindow;
    QTRY_VERIFY(window->File().Finished());
    QTest::mouseClick(window->CompareBtn, Qt::LeftButton);
    TCompareWindow* compare = window->CompareWindow();
    Write(path, Aromatics(11));
    MessageBoxCatcher error;
    QSignalSpy done(compare, &TCompareWindow::SearchDone);
    QTest::mouseClick(compare->SearchBtn, Qt::LeftButton);
    QTRY_COMPARE(done.count(), 1);
    QTRY_COMPARE(error.seen().size(), 1);
    QVERIFY(error.seen()[0].text.contains("has changed since it was opened"));
    QVERIFY(compare->SearchBtn->isEnabled());
  }
};

QTEST_MAIN(CompareWindowTest)
#include "CompareWindowTest.moc"
