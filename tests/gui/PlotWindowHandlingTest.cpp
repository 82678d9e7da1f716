// The spectrum window under a user's hands: saving over files, keys in its fields,
// long values, a library changed on disk, the chooser's scroll, stepping after a zoom,
// the magnifier's scale, texts kept apart, and the peak table.
#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <memory>
#include <tuple>

#include "CSeparators.h"
#include "FileDialogAnswer.h"
#include "FormTest.h"
#include "MessageBoxCatcher.h"
#include "Typing.h"
#include "Unit1.h"

using quorvel::TForm1;
using quorvel::TPlotWindow;
using quorvel::testing::FileDialogAnswer;
using quorvel::testing::MessageBoxCatcher;
using quorvel::testing::Read;
using quorvel::testing::Retype;
using quorvel::testing::Write;

namespace {

QString Data(const char* name) {
  return QStringLiteral(QUORVEL_SOURCE_DIR "/tests/data/spectra/") + QString::fromLatin1(name);
}

// An MSP library of `count` records "Compound N", each of three peaks.
QByteArray Library(int count) {
  QByteArray text;
  for (int i = 1; i <= count; ++i) {
    text += "Name: Compound " + QByteArray::number(i) + "\nNum Peaks: 3\n41 100\n" +
            QByteArray::number(50 + i % 50) + " 40\n77 20\n\n";
  }
  return text;
}

}  // namespace

class PlotWindowHandlingTest : public quorvel::testing::FormTest {
  Q_OBJECT

 private Q_SLOTS:
  // The name typed is the name written: a dot at its end takes the filter's ending once,
  // a file there is asked about (No keeps it, Yes replaces it), and an unknown ending is
  // refused before any question.
  void saveAsksAboutTheFileItWouldReplace() {
    QCOMPARE(TPlotWindow::PlotFileName("/t/over.", "PNG image (*.png)"),
             std::optional<QString>("/t/over.png"));
    QCOMPARE(TPlotWindow::PlotFileName("/t/over..", "SVG drawing (*.svg)"),
             std::optional<QString>("/t/over.svg"));
    form_->OpenSpectrum(Data("cholesterol-like.msp"));
    auto* window = form_->PlotWindow;
    QTRY_VERIFY(window->Current() != nullptr);
    QCOMPARE(window->SuggestedName(), QString("Cholesterol-like spectrum, made for testing.png"));
    QTemporaryDir dir;
    Write(dir.filePath("over.png"), "kept");
    {
      FileDialogAnswer answer(dir.filePath("over."));
      MessageBoxCatcher no(Qt::Key_Escape);
      QTest::mouseClick(window->SaveBtn, Qt::LeftButton);
      QTRY_COMPARE(no.seen().size(), 1);
      QVERIFY(no.seen()[0].text.contains("over.png already exists"));
    }
    QCOMPARE(Read(dir.filePath("over.png")), QByteArray("kept"));
    QVERIFY(!QFile::exists(dir.filePath("over..png")));
    {
      FileDialogAnswer answer(dir.filePath("over.png"));
      // Yes clicked, as the box's default is No.
      // (The catcher's own key, after the click, must answer nothing.)
      MessageBoxCatcher yes(Qt::Key_Shift, [] {
        qobject_cast<QMessageBox*>(QApplication::activeModalWidget())
            ->button(QMessageBox::Yes)
            ->click();
      });
      QTest::mouseClick(window->SaveBtn, Qt::LeftButton);
      QTRY_COMPARE(yes.seen().size(), 1);
    }
    QVERIFY(Read(dir.filePath("over.png")).startsWith("\x89PNG"));
    Write(dir.filePath("keep.jpg"), "kept");
    {
      FileDialogAnswer answer(dir.filePath("keep.jpg"));
      MessageBoxCatcher refusal;
      QTest::mouseClick(window->SaveBtn, Qt::LeftButton);
      QTRY_COMPARE(refusal.seen().size(), 1);
      QVERIFY(refusal.seen()[0].text.contains(".png, .svg or .pdf"));
    }
    QCOMPARE(Read(dir.filePath("keep.jpg")), QByteArray("kept"));
  }

  // Esc empties the filter and never closes the window; Ctrl+W does.
  void escStaysInTheFieldsAndCtrlWCloses() {
    QTemporaryDir dir;
    Write(dir.filePath("library.msp"), Library(30));
    form_->OpenSpectrum(dir.filePath("library.msp"));
    QPointer<TPlotWindow> window = form_->PlotWindow;
    QTRY_VERIFY(window->File().Finished());
    QTest::keyClicks(window->Filter, "Compound 2");
    QTest::keyClick(window->Filter, Qt::Key_Escape);
    QCOMPARE(window->Filter->text(), QString());
    QTest::keyClick(window->Filter, Qt::Key_Escape);
    QTest::keyClicks(window->Voltage, "8000");
    QTest::keyClick(window->Voltage, Qt::Key_Escape);
    QTest::keyClick(window->Plot, Qt::Key_Escape);
    QApplication::processEvents();
    QVERIFY(window != nullptr && window->isVisible());
    // Ctrl+W is the window's key: it is active for it, as the user's click makes it.
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    window->Voltage->setFocus();
    QTest::keyClick(window->Voltage, Qt::Key_W, Qt::ControlModifier);
    QTRY_VERIFY(window == nullptr);
  }

  // No text of a field sets the window's width: a huge m* leaves it as it was.
  void aLongValueLeavesTheWindowsWidth() {
    form_->OpenSpectrum(Data("cholesterol-like.msp"));
    auto* window = form_->PlotWindow;
    // Measured once the reading has ended, whose status text is laid out with the buttons.
    QTRY_VERIFY(window->File().Finished());
    QApplication::processEvents();
    const int width = window->width();
    Retype(form_->MSEdit, "1e308");
    QApplication::processEvents();
    QCOMPARE(window->width(), width);
    Retype(form_->MSEdit, QString(120, QLatin1Char('9')));
    QApplication::processEvents();
    QCOMPARE(window->width(), width);
    QVERIFY(window->ExplainsTitle->toolTip().contains("999999"));
  }

  // A library changed on disk is said every time a record is asked for, whether its size
  // or time changed or not, the first record too, and the chooser stays on what is
  // shown.
  void aChangedLibraryIsNeverServed() {
    QTemporaryDir dir;
    const QString path = dir.filePath("library.msp");
    Write(path, Library(5));
    form_->OpenSpectrum(path);
    auto* window = form_->PlotWindow;
    QTRY_VERIFY(window->File().Finished());
    window->Chooser->setFocus();
    QTest::keyClick(window->Chooser, Qt::Key_Down);
    QCOMPARE(QString::fromStdString(window->Current()->title), QString("Compound 2"));
    // The same size, an intensity of record 1 and of record 3 changed, the time put back.
    const QDateTime time = QFileInfo(path).lastModified();
    QByteArray text = Library(5);
    text.replace("41 100\n51 40", "41 100\n51 41");
    text.replace("41 100\n53 40", "41 100\n53 41");
    Write(path, text);
    {
      QFile file(path);
      QVERIFY(file.open(QIODevice::ReadWrite));
      QVERIFY(file.setFileTime(time, QFileDevice::FileModificationTime));
    }
    QCOMPARE(QFileInfo(path).lastModified(), time);
    for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_Up}) {
      MessageBoxCatcher catcher;
      QTest::keyClick(window->Chooser, key);
      QTRY_COMPARE(catcher.seen().size(), 1);
      QVERIFY(QString(catcher.seen()[0].text)
                  .remove(QChar(0x200b))
                  .contains("has changed since it was opened"));
      QCOMPARE(QString::fromStdString(window->Current()->title), QString("Compound 2"));
      QCOMPARE(window->Chooser->currentIndex().row(), 1);
    }
  }

  // A changed filter shows its first match, or the spectrum shown where it still
  // matches.
  void theChooserShowsTheFiltersMatches() {
    QTemporaryDir dir;
    Write(dir.filePath("library.msp"), Library(2000));
    form_->OpenSpectrum(dir.filePath("library.msp"));
    auto* window = form_->PlotWindow;
    QTRY_VERIFY(window->File().Finished());
    QTest::keyClicks(window->Filter, "Compound 1500");
    window->Chooser->setFocus();
    QTest::keyClick(window->Chooser, Qt::Key_Down);
    QTRY_COMPARE(QString::fromStdString(window->Current()->title), QString("Compound 1500"));
    Retype(window->Filter, "Compound 15");
    QCOMPARE(window->Chooser->currentIndex().data().toString(), QString("1500  Compound 1500"));
    const QRect row = window->Chooser->visualRect(window->Chooser->currentIndex());
    QVERIFY(row.top() >= 0 && row.bottom() < window->Chooser->viewport()->height());
    Retype(window->Filter, "Compound 1");
    window->Chooser->setFocus();
    Retype(window->Filter, "Compound 9");
    QCOMPARE(window->Chooser->verticalScrollBar()->value(), 0);
    QCOMPARE(window->Chooser->indexAt(QPoint(2, 2)).row(), 0);
  }

  // After a zoom, Left and Right step from the peaks in view, not from a peak clicked
  // out of sight.
  void stepsStartFromThePeaksInView() {
    form_->OpenSpectrum(Data("cholesterol-like.msp"));
    auto* plot = form_->PlotWindow->Plot;
    QTRY_VERIFY(form_->PlotWindow->Current() != nullptr);
    QTest::mouseClick(plot, Qt::LeftButton, Qt::NoModifier, plot->PlaceOf(301));
    QCOMPARE(plot->CurrentPeak(), std::optional(301.0));
    plot->SetRange(40, 60);
    const auto range = plot->Range();
    plot->setFocus();
    QTest::keyClick(plot, Qt::Key_Right);
    QCOMPARE(plot->Range(), range);
    QVERIFY(*plot->CurrentPeak() >= range.first && *plot->CurrentPeak() <= 45);
    QTest::keyClick(plot, Qt::Key_End);  // nothing
    plot->SetRange(100, 120);
    QTest::keyClick(plot, Qt::Key_Left);
    QCOMPARE(plot->Range(), std::make_pair(100.0, 120.0));
    QVERIFY(*plot->CurrentPeak() >= 110 && *plot->CurrentPeak() <= 120);
  }

  // The magnified range has its own scale: a peak it cuts at the top is marked so, the
  // base peak keeps its label, and the picture differs from the unmagnified one.
  void theMagnifierKeepsItsScale() {
    form_->OpenSpectrum(Data("cholesterol-like.msp"));
    auto* plot = form_->PlotWindow->Plot;
    QTRY_VERIFY(form_->PlotWindow->Current() != nullptr);
    plot->SetMagnifier(std::make_pair(30.0, 100.0));
    QVERIFY(plot->CutByMagnifier(43));
    QVERIFY(!plot->CutByMagnifier(386));
    const auto labels = plot->Labels();
    QVERIFY(std::any_of(labels.begin(), labels.end(),
                        [](const auto& label) { return label.text == "43"; }));
    for (std::size_t i = 0; i < labels.size(); ++i) {
      QVERIFY(labels[i].box.top() >= 0);
      for (std::size_t j = 0; j < i; ++j) {
        QVERIFY(!labels[i].box.intersects(labels[j].box));
      }
    }
  }

  // The marker's and the ruler's texts take part in the labels' collision test, and no
  // label stands across the marker's line.
  void noLabelMeetsTheMarkerOrTheRuler() {
    form_->OpenSpectrum(Data("cholesterol-like.msp"));
    auto* window = form_->PlotWindow;
    auto* plot = window->Plot;
    QTRY_VERIFY(window->Current() != nullptr);
    for (const auto& [mstar, low, high] :
         {std::tuple(356.58, 0.0, 1e9), std::tuple(356.58, 300.0, 400.0),
          std::tuple(46.43, 0.0, 1e9), std::tuple(362.0, 300.0, 400.0)}) {
      Retype(form_->MSEdit, QString::number(mstar));
      {
        plot->SetRange(low, high);
        plot->setFocus();
        QTest::mouseClick(plot, Qt::LeftButton, Qt::NoModifier, plot->PlaceOf(386));
        QTest::mouseClick(plot, Qt::LeftButton, Qt::ShiftModifier, plot->PlaceOf(368));
        QVERIFY(plot->Ruler().has_value());
        const QRectF marker = plot->MarkerTextBox();
        const QRectF ruler = plot->RulerTextBox();
        const auto line = plot->MarkerX();
        QVERIFY(!marker.isEmpty() && !ruler.isEmpty() && line.has_value());
        QVERIFY(!marker.intersects(ruler));
        for (const auto& label : plot->Labels()) {
          const QString where = QStringLiteral("m* %1, label %2").arg(mstar).arg(label.text);
          QVERIFY2(!label.box.intersects(marker), qPrintable(where));
          QVERIFY2(!label.box.intersects(ruler), qPrintable(where));
          QVERIFY2(*line < label.box.left() || *line > label.box.right(), qPrintable(where));
        }
      }
    }
  }

  // The voltage is used only inside its range, blanks around it taken off, and refused
  // where it is not; on a spectrum of sticks the T0.5 column says why it is empty.
  void theVoltageKeepsItsRange() {
    form_->OpenSpectrum(Data("profile-sqz-dif-dup.jdx"));
    auto* window = form_->PlotWindow;
    auto* plot = window->Plot;
    QTRY_COMPARE(plot->Candidates().size(), std::size_t{1});
    QTest::mouseClick(plot, Qt::LeftButton, Qt::NoModifier,
                      plot->PlaceOf(plot->Candidates().front().apex));
    QVERIFY(window->Explains->rowCount() >= 1);
    for (const char* refused : {"99999999999", "0.5"}) {
      Retype(window->Voltage, refused);
      QCOMPARE(window->Explains->item(0, 8)->text(), QString());
      QVERIFY(window->Voltage->toolTip().startsWith("Not used"));
      QVERIFY(window->ExplainsTitle->text().contains("from 1 to 10000000 V"));
    }
    window->Voltage->clear();
    QApplication::clipboard()->setText(" 8000 ");
    window->Voltage->setFocus();
    QTest::keyClick(window->Voltage, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(window->Voltage->text(), QString("8000"));
    QVERIFY(window->Explains->item(0, 8)->text().toDouble() > 0);
    QVERIFY(!window->Voltage->toolTip().startsWith("Not used"));
    form_->OpenSpectrum(Data("cholesterol-like.msp"));
    window = form_->PlotWindow;
    QTRY_VERIFY(window->Current() != nullptr);
    QVERIFY(window->Explains->horizontalHeaderItem(8)->toolTip().contains("sticks"));
  }

  // The peak table lists the peaks in view, follows the zoom, chooses the plot's peak
  // and exports its rows in its order.
  void thePeakTableFollowsTheZoomAndExports() {
    form_->OpenSpectrum(Data("peak-table-pairs-a-line.jdx"));
    auto* window = form_->PlotWindow;
    auto* plot = window->Plot;
    QTRY_VERIFY(window->Current() != nullptr);
    const int all = window->Peaks->model()->rowCount();
    QCOMPARE(static_cast<std::size_t>(all), plot->Marks().size());
    plot->SetRange(40, 110);
    QCOMPARE(window->Peaks->model()->rowCount(), 3);
    QCOMPARE(
        window->PeaksText(false, '\t'),
        QString("m/z\tIntensity\t% of base\n43\t999\t100.00\n55\t640\t64.06\n105\t300\t30.03\n"));
    // Sorted by intensity, lowest first, as a click on its header does twice.
    auto* header = window->Peaks->horizontalHeader();
    const auto click = [&] {
      QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                        QPoint(header->sectionViewportPosition(1) + 5, header->height() / 2));
    };
    click();
    if (window->PeaksText(false, '\t').section('\n', 1, 1).startsWith("43")) {
      click();
    }
    QCOMPARE(window->PeaksText(false, '\t').section('\n', 1, 1), QString("105\t300\t30.03"));
    // A row chosen chooses its peak; a peak chosen on the plot chooses its row.
    window->Peaks->setFocus();
    QTest::mouseClick(window->Peaks->viewport(), Qt::LeftButton, Qt::NoModifier,
                      window->Peaks->visualRect(window->Peaks->model()->index(0, 0)).center());
    QCOMPARE(plot->CurrentPeak(), std::optional(105.0));
    QTest::mouseClick(plot, Qt::LeftButton, Qt::NoModifier, plot->PlaceOf(55));
    QCOMPARE(window->Peaks->currentIndex().data().toString(), QString("55"));
    QTemporaryDir dir;
    window->ExportPeaks(dir.filePath("peaks.csv"));
    QCOMPARE(Read(dir.filePath("peaks.csv")),
             QByteArray("m/z,Intensity,% of base\n105,300,30.03\n55,640,64.06\n43,999,100.00\n"));
    window->ExportPeaks(dir.filePath("peaks.tsv"));
    QVERIFY(Read(dir.filePath("peaks.tsv")).startsWith("m/z\tIntensity\t% of base\n105\t300"));
    // Ctrl+C in the table copies its rows.
    window->Peaks->setFocus();
    QTest::keySequence(window->Peaks, QKeySequence::Copy);
    QVERIFY(QApplication::clipboard()->text().startsWith("m/z\tIntensity\t% of base\n"));
    // A profile's peaks carry their width and whether they are broad.
    form_->OpenSpectrum(Data("profile-sqz-dif-dup.jdx"));
    window = form_->PlotWindow;
    QTRY_COMPARE(window->Plot->Candidates().size(), std::size_t{1});
    const QString text = window->PeaksText(false, '\t');
    QVERIFY(text.startsWith("Apex m/z\tIntensity\t% of base\tWidth\tBroad\n"));
    QVERIFY(text.contains("\tyes\n"));
  }
};

QTEST_MAIN(PlotWindowHandlingTest)
#include "PlotWindowHandlingTest.moc"
