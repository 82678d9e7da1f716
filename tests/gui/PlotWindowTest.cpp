#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <memory>

#include "CSeparators.h"
#include "MessageBoxCatcher.h"
#include "Typing.h"
#include "Unit1.h"

using quorvel::TForm1;
using quorvel::TListBoxModel;
using quorvel::testing::MessageBoxCatcher;
using quorvel::testing::Retype;

namespace {

QString Data(const char* name) {
  return QStringLiteral(QUORVEL_SOURCE_DIR "/tests/data/spectra/") + QString::fromLatin1(name);
}

}  // namespace

class PlotWindowTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void initTestCase() { quorvel::testing::UseCSeparators(); }

  void init() {
    form_ = std::make_unique<TForm1>();
    form_->show();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
  }

  void cleanup() { form_.reset(); }

  // What the command line's FILE does: the spectrum beside the calculator.
  void openingAFileShowsItsSpectrum() {
    form_->OpenSpectrum(Data("peak-table-pairs-a-line.jdx"));
    QVERIFY(form_->PlotWindow != nullptr);
    QTRY_VERIFY(form_->PlotWindow->Current() != nullptr);
    QCOMPARE(form_->PlotWindow->windowTitle(),
             QString("Cholesterol, made for testing \u2014 peak-table-pairs-a-line.jdx"));
    QVERIFY(form_->PlotWindow->isVisible());
    QVERIFY(!form_->PlotWindow->Chooser->isVisible());  // one spectrum: no chooser
    QTRY_COMPARE(form_->PlotWindow->Status->text(), QString("1 spectrum"));
  }

  void droppingAFileOpensIt() {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(Data("ntuples-pages.jdx"))});
    QDragEnterEvent enter(QPoint(200, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form_.get(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(200, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form_.get(), &drop);
    QVERIFY(form_->PlotWindow != nullptr);
    QTRY_COMPARE(form_->PlotWindow->File().Spectra().size(), std::size_t{2});
  }

  // Rows whose M1 and M2 are both peaks carry a drawn mark; their text stays the same,
  // and the tooltip adds the two intensities.
  void supportedRowsAreMarkedAndTellTheirIntensities() {
    form_->OpenSpectrum(Data("peak-table-pairs-a-line.jdx"));
    QTRY_VERIFY(form_->PlotWindow->Current() != nullptr);
    QTest::mouseClick(form_->CalcBtn, Qt::LeftButton);
    const TListBoxModel& lines = form_->ListBox->Lines();
    QCOMPARE(QString::fromStdString(lines.Line(0)),
             QString("     0.002\t   386.000\t   371.000\t    15.000\t   356.583"));
    QCOMPARE(lines.index(0).data(TListBoxModel::SupportedRole).toBool(), true);
    QCOMPARE(lines.index(1).data(TListBoxModel::SupportedRole).toBool(), false);
    const QString expected =
        "386 \u2192 371: loss of 15, CH3\u2022 (methyl radical); in the spectrum 386 at 42.0 %, "
        "371 at 26.0 %";
    QCOMPARE(lines.RowHint(0), expected);
    QCOMPARE(lines.RowHint(2), QString("388 \u2192 372: in the spectrum no peak at 388, no peak "
                                       "at 372"));
    QWidget* viewport = form_->ListBox->viewport();
    const int height = form_->ListBox->visualRect(lines.index(0)).height();
    form_->activateWindow();
    QTest::mouseMove(viewport, QPoint(100, height / 2));
    QTest::mouseMove(viewport, QPoint(101, height / 2));
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), expected);
    // Pointing at a row highlights its peaks.
    QTRY_VERIFY(form_->PlotWindow->Plot->Highlight().has_value());
    QCOMPARE(*form_->PlotWindow->Plot->Highlight(), std::make_pair(386.0, 371.0));
  }

  void theMetastableFieldIsDrawnAsAMarker() {
    form_->OpenSpectrum(Data("peak-table-pairs-a-line.jdx"));
    QTRY_VERIFY(form_->PlotWindow->Current() != nullptr);
    QCOMPARE(form_->PlotWindow->Plot->Marker(), std::optional(356.58));
    Retype(form_->MSEdit, "105");
    QCOMPARE(form_->PlotWindow->Plot->Marker(), std::optional(105.0));
  }

  void useMplusFillsTheMolecularIonField() {
    Retype(form_->M_ionEdit, "100");
    form_->OpenSpectrum(Data("peak-table-pairs-a-line.jdx"));
    QTRY_VERIFY(form_->PlotWindow->UseMionBtn->isEnabled());
    QTest::mouseClick(form_->PlotWindow->UseMionBtn, Qt::LeftButton);
    QCOMPARE(form_->M_ionEdit->text(), QString("386.00"));
  }

  // A file of several spectra gets a chooser, filtered as one types.
  void theChooserFiltersTitles() {
    form_->OpenSpectrum(Data("nist-crlf-no-last-end.msp"));
    auto* window = form_->PlotWindow;
    QTRY_COMPARE(window->Chooser->model()->rowCount(), 2);
    QVERIFY(window->Chooser->isVisible());
    QTest::keyClicks(window->Filter, "second");
    QCOMPARE(window->Chooser->model()->rowCount(), 1);
    window->Chooser->setFocus();
    QTest::keyClick(window->Chooser, Qt::Key_Down);
    QTRY_COMPARE(QString::fromStdString(window->Current()->title), QString("Second compound"));
    QCOMPARE(window->windowTitle(), QString("Second compound \u2014 nist-crlf-no-last-end.msp"));
  }

  void theKeyboardStepsAndZooms() {
    form_->OpenSpectrum(Data("peak-table-pairs-a-line.jdx"));
    auto* plot = form_->PlotWindow->Plot;
    QTRY_VERIFY(form_->PlotWindow->Current() != nullptr);
    plot->setFocus();
    QTest::keyClick(plot, Qt::Key_Right);
    QCOMPARE(plot->CurrentPeak(), std::optional(43.0));
    QTest::keyClick(plot, Qt::Key_Right);
    QCOMPARE(plot->CurrentPeak(), std::optional(55.0));
    const auto [low, high] = plot->Range();
    QTest::keyClick(plot, Qt::Key_Plus);
    QCOMPARE(plot->Range().second - plot->Range().first, (high - low) / 2);
    QTest::keyClick(plot, Qt::Key_Home);
    QCOMPARE(plot->Range(), std::make_pair(low, high));
  }

  // A click on the broad peak of profile data puts its m/z into the Metastable field.
  void clickingABroadPeakMakesItTheMstar() {
    form_->OpenSpectrum(Data("profile-sqz-dif-dup.jdx"));
    auto* plot = form_->PlotWindow->Plot;
    QTRY_COMPARE(plot->Candidates().size(), std::size_t{1});
    QTest::mouseClick(plot, Qt::LeftButton, Qt::NoModifier,
                      plot->PlaceOf(plot->Candidates().front().apex));
    QCOMPARE(form_->MSEdit->text(), QString("46.45"));
  }

  void aRefusedFileShowsTheReadersMessage() {
    MessageBoxCatcher catcher;
    form_->OpenSpectrum(Data("prose.txt"));
    QTRY_COMPARE(catcher.seen().size(), 1);
    // The box may break the long path with zero-width spaces.
    QVERIFY(QString(catcher.seen()[0].text)
                .remove(QChar(0x200b))
                .contains("prose.txt:1: not a spectrum file: expected JCAMP-DX"));
    QCOMPARE(catcher.seen()[0].icon, QMessageBox::Critical);
    QTRY_VERIFY(form_->PlotWindow == nullptr);
  }

  void aPartlyBadFileSaysHowManyWereSkipped() {
    form_->OpenSpectrum(Data("bad-lines.msp"));
    QTRY_COMPARE(form_->PlotWindow->Status->text(), QString("1 spectrum, 3 skipped"));
    QVERIFY(form_->PlotWindow->Status->toolTip().contains("bad-lines.msp:3:"));
  }

  void thePlotIsSavedAsPngAndSvg() {
    form_->OpenSpectrum(Data("peak-table-pairs-a-line.jdx"));
    QTRY_VERIFY(form_->PlotWindow->Current() != nullptr);
    QTemporaryDir dir;
    form_->PlotWindow->SavePlot(dir.filePath("plot.png"));
    form_->PlotWindow->SavePlot(dir.filePath("plot.svg"));
    const QImage png(dir.filePath("plot.png"));
    QCOMPARE(png.size(), form_->PlotWindow->Plot->size());
    QFile svg(dir.filePath("plot.svg"));
    QVERIFY(svg.open(QIODevice::ReadOnly));
    QVERIFY(svg.readAll().contains("<svg"));
  }

 private:
  std::unique_ptr<TForm1> form_;
};

QTEST_MAIN(PlotWindowTest)
#include "PlotWindowTest.moc"
