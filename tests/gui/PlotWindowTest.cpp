#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <array>
#include <cmath>
#include <exception>
#include <memory>

#include "CSeparators.h"
#include "FormTest.h"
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

class PlotWindowTest : public quorvel::testing::FormTest {
  Q_OBJECT

 private Q_SLOTS:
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
    QTRY_COMPARE(form_->PlotWindow->File().Count(), std::size_t{2});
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
    // The picture is the plot under a caption of the spectrum's title and file.
    const QImage png(dir.filePath("plot.png"));
    QCOMPARE(png.width(), form_->PlotWindow->Plot->width());
    QVERIFY(png.height() > form_->PlotWindow->Plot->height());
    QFile svg(dir.filePath("plot.svg"));
    QVERIFY(svg.open(QIODevice::ReadOnly));
    QVERIFY(svg.readAll().contains("<svg"));
  }

  // A library is kept as the places of its records and read again spectrum by spectrum;
  // a file changed on disk since is reported, not misread.
  void aLibraryChangedOnDiskIsReported() {
    QTemporaryDir dir;
    const QString path = dir.filePath("library.msp");
    QVERIFY(QFile::copy(Data("nist-crlf-no-last-end.msp"), path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    form_->OpenSpectrum(path);
    auto* window = form_->PlotWindow;
    QTRY_VERIFY(window->File().Finished());
    QVERIFY(window->File().Indexed());
    window->Chooser->setFocus();
    QTest::keyClick(window->Chooser, Qt::Key_Down);
    QCOMPARE(QString::fromStdString(window->Current()->title), QString("Second compound"));
    QCOMPARE(window->Current()->points.size(), std::size_t{2});
    QTest::keyClick(window->Chooser, Qt::Key_Up);
    QCOMPARE(QString::fromStdString(window->Current()->title), QString("First compound"));
    {
      QFile file(path);
      QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
      file.write("Name: Something else\nNum Peaks: 1\n41 100\n");
    }
    MessageBoxCatcher catcher;
    QTest::keyClick(window->Chooser, Qt::Key_Down);
    QTRY_COMPARE(catcher.seen().size(), 1);
    QVERIFY(QString(catcher.seen()[0].text)
                .remove(QChar(0x200b))
                .contains("has changed since it was opened"));
    QCOMPARE(QString::fromStdString(window->Current()->title), QString("First compound"));
  }

  // With a high-resolution spectrum open a row's hint adds the loss's exact formula.
  void theRowHintNamesTheExactFormula() {
    form_->OpenSpectrum(Data("hr.msp"));
    QTRY_VERIFY(form_->PlotWindow->Current() != nullptr);
    Retype(form_->MSEdit, "56.5");
    Retype(form_->M_ionEdit, "120");
    QTest::mouseClick(form_->CalcBtn, Qt::LeftButton);
    const TListBoxModel& lines = form_->ListBox->Lines();
    for (int i = 0; i < lines.rowCount(); ++i) {
      if (lines.RowMasses(static_cast<std::size_t>(i)) == std::make_pair(105.0, 77.0)) {
        const QString hint = lines.RowHint(static_cast<std::size_t>(i));
        QVERIFY2(hint.endsWith("; from the exact masses CO (-0.4 mDa)"), qPrintable(hint));
        return;
      }
    }
    QFAIL("no row 105 -> 77");
  }

  // The molecular ion keeps its label however the plot is zoomed and sized, and no two
  // labels meet, each standing over its own stick.
  void theMolecularIonIsLabelledAtEveryZoom() {
    struct Case {
      const char* file;
      QString mion;
      std::vector<std::pair<double, double>> ranges;
    };
    const Case cases[] = {
        {"peak-table-pairs-a-line.jdx", "386", {{0, 1e9}, {300, 390}, {380, 390}, {40, 60}}},
        {"profile-sqz-dif-dup.jdx", "92", {{0, 1e9}, {40, 50}, {85, 95}, {90, 93}, {30, 70}}},
        {"cholesterol-like.msp",
         "386",
         {{0, 1e9},
          {30, 400},
          {100, 390},
          {300, 390},
          {370, 390},
          {385, 388},
          {200, 300},
          {40, 120}}},
    };
    for (const Case& c : cases) {
      form_->OpenSpectrum(Data(c.file));
      auto* window = form_->PlotWindow;
      QTRY_VERIFY(window->Current() != nullptr);
      auto* plot = window->Plot;
      for (const QSize size : {QSize(900, 620), QSize(640, 420), QSize(420, 300)}) {
        window->resize(size);
        QApplication::processEvents();
        for (const auto& [low, high] : c.ranges) {
          plot->SetRange(low, high);
          const auto [from, to] = plot->Range();
          const auto labels = plot->Labels();
          const QString where = QStringLiteral("%1: %2 .. %3 at %4x%5")
                                    .arg(c.file)
                                    .arg(from)
                                    .arg(to)
                                    .arg(plot->width())
                                    .arg(plot->height());
          const double mion = c.mion.toDouble();
          // A profile's apex carries the decimals its width supports.
          const bool labelled = std::any_of(labels.begin(), labels.end(), [&](const auto& label) {
            return std::fabs(label.text.toDouble() - mion) < 0.05;
          });
          QVERIFY2(labelled == (from <= mion && to >= mion), qPrintable(where));
          for (std::size_t i = 0; i < labels.size(); ++i) {
            // Over its stick (a broad peak's over its apex), centred but at the plot's
            // ends; the M+'s and the base peak's may stand beside the top of their stick.
            double mz = labels[i].text.toDouble();
            for (const auto& peak : plot->Candidates()) {
              if (labels[i].broad && std::fabs(peak.apex - mz) < 0.06) {
                mz = peak.apex;
              }
            }
            const double x = plot->PlaceOf(mz).x();
            const QRectF& box = labels[i].box;
            QVERIFY2(box.left() - 3 <= x && x <= box.right() + 3,
                     qPrintable(where + " " + labels[i].text));
            for (std::size_t j = 0; j < i; ++j) {
              QVERIFY2(!labels[i].box.intersects(labels[j].box),
                       qPrintable(where + " " + labels[i].text + " " + labels[j].text));
            }
          }
        }
      }
    }
    auto* plot = form_->PlotWindow->Plot;
    // Zoomed in, the peaks that stand out there get labels the whole view gave none.
    plot->SetRange(60, 110);
    const auto labels = plot->Labels();
    QVERIFY(std::any_of(labels.begin(), labels.end(),
                        [](const auto& label) { return label.text == "95"; }));
  }

  // Zooming out stops at the whole range; Backspace goes back through the zooms.
  void zoomStopsAtTheWholeRangeAndGoesBack() {
    form_->OpenSpectrum(Data("cholesterol-like.msp"));
    QTRY_VERIFY(form_->PlotWindow->Current() != nullptr);
    auto* plot = form_->PlotWindow->Plot;
    plot->setFocus();
    const auto whole = plot->Range();
    for (int i = 0; i < 40; ++i) {
      QTest::keyClick(plot, Qt::Key_Minus);
    }
    QCOMPARE(plot->Range(), whole);
    // A drag zooms into what it spans, + halves it, Backspace undoes each in turn.
    QTest::mousePress(plot, Qt::LeftButton, Qt::NoModifier, plot->PlaceOf(376));
    QTest::mouseMove(plot, plot->PlaceOf(380));
    QTest::mouseRelease(plot, Qt::LeftButton, Qt::NoModifier, plot->PlaceOf(390));
    const auto dragged = plot->Range();
    QVERIFY(std::fabs(dragged.first - 376) < 1 && std::fabs(dragged.second - 390) < 1);
    // The highest peak in view stands at the top: 386 at 40 % of the base peak.
    QVERIFY(std::fabs(plot->TopPercent() - 400.0 / 999 * 100) < 1e-9);
    QTest::keyClick(plot, Qt::Key_Plus);
    QTest::keyClick(plot, Qt::Key_Backspace);
    QCOMPARE(plot->Range(), dragged);
    QTest::keyClick(plot, Qt::Key_Backspace);
    QCOMPARE(plot->Range(), whole);
  }

  // A click on 91 and a Shift-click on 65 span the ruler: the m* 65^2/91 = 46.429 the
  // pair would give, which M puts into the Metastable field.
  void theRulerGivesThePairsMstar() {
    form_->OpenSpectrum(Data("cholesterol-like.msp"));
    QTRY_VERIFY(form_->PlotWindow->Current() != nullptr);
    auto* plot = form_->PlotWindow->Plot;
    plot->SetRange(40, 120);
    QTest::mouseClick(plot, Qt::LeftButton, Qt::NoModifier, plot->PlaceOf(91));
    QCOMPARE(plot->CurrentPeak(), std::optional(91.0));
    QTest::mouseClick(plot, Qt::LeftButton, Qt::ShiftModifier, plot->PlaceOf(65));
    const auto ruler = plot->Ruler();
    QVERIFY(ruler.has_value());
    // The peaks are singly charged ions: no 91++ is read into them.
    QCOMPARE(ruler->text, QString("91 \u2192 65: \u0394m/z 26.000, loss 26 (C2H2), m* 46.429"));
    QTest::keyClick(plot, Qt::Key_M);
    QCOMPARE(form_->MSEdit->text(), QString("46.43"));
    // By keys: Space fixes the ruler at the current peak, Left moves its other end.
    QTest::keyClick(plot, Qt::Key_Space);
    QTest::keyClick(plot, Qt::Key_Left);
    QCOMPARE(plot->Ruler()->heavier, 65.0);
    QCOMPARE(plot->Ruler()->lighter, 64.0);
  }

  void theMagnifierDrawsARangeHigher() {
    form_->OpenSpectrum(Data("cholesterol-like.msp"));
    auto* window = form_->PlotWindow;
    QTRY_VERIFY(window->Current() != nullptr);
    auto* plot = window->Plot;
    QTest::mouseClick(plot, Qt::LeftButton, Qt::NoModifier, plot->PlaceOf(301));
    QTest::keyClick(plot, Qt::Key_X);
    QVERIFY(plot->Magnifier().has_value());
    QCOMPARE(plot->Magnifier()->first, 301.0);
    const QImage magnified = window->PlotImage();
    QTest::keyClick(plot, Qt::Key_X);
    QVERIFY(!plot->Magnifier().has_value());
    QVERIFY(window->PlotImage() != magnified);
    // Shift and a drag magnify what it spans, by the factor of the spin box.
    QTest::mousePress(plot, Qt::LeftButton, Qt::ShiftModifier, plot->PlaceOf(200));
    QTest::mouseMove(plot, plot->PlaceOf(250));
    QTest::mouseRelease(plot, Qt::LeftButton, Qt::ShiftModifier, plot->PlaceOf(300));
    QVERIFY(std::fabs(plot->Magnifier()->first - 200) < 2);
    Retype(window->Magnify, "50");
    QCOMPARE(plot->Magnification(), 50);
  }

  // The broad peak clicked is explained by the pair that makes it, with its energy
  // release once the voltage is typed.
  void whatExplainsTheBroadPeak() {
    form_->OpenSpectrum(Data("profile-sqz-dif-dup.jdx"));
    auto* window = form_->PlotWindow;
    auto* plot = window->Plot;
    QTRY_COMPARE(plot->Candidates().size(), std::size_t{1});
    QTest::mouseClick(plot, Qt::LeftButton, Qt::NoModifier,
                      plot->PlaceOf(plot->Candidates().front().apex));
    QCOMPARE(form_->MSEdit->text(), QString("46.45"));
    QVERIFY(window->Explains->rowCount() >= 1);
    QCOMPARE(window->Explains->item(0, 0)->text(), QString("91"));
    QCOMPARE(window->Explains->item(0, 1)->text(), QString("65"));
    QCOMPARE(window->Explains->item(0, 2)->text(), QString("1+ \u2192 1+"));
    QCOMPARE(window->Explains->item(0, 8)->text(), QString());
    QTest::keyClicks(window->Voltage, "8000");
    QVERIFY(window->Explains->item(0, 8)->text().toDouble() > 0);
    // Choosing the pair highlights its peaks; Ctrl+C in the table copies its rows.
    window->Explains->setFocus();
    QTest::mouseClick(window->Explains->viewport(), Qt::LeftButton, Qt::NoModifier,
                      window->Explains->visualItemRect(window->Explains->item(0, 0)).center());
    QCOMPARE(plot->Highlight(), std::optional(std::make_pair(91.0, 65.0)));
    QTest::keySequence(window->Explains, QKeySequence::Copy);
    QVERIFY(QApplication::clipboard()->text().startsWith(
        "M1\tM2\tz1 \u2192 z2\tLoss\tMay be\tm*\tM1 %\tM2 %\tT0.5 meV\n91\t65\t1+ \u2192 "
        "1+\t26\t"));
  }

  // The panel for the Metastable field's m*: cholesterol's loss of CH3 at 356.58, and in
  // a profile with a benzene-like dication the charge separation 78 -> 63 behind the
  // broad peak at 2 * 63^2 / 78 = 101.77, above M+.
  void thePanelListsThePairsOfEveryCharge() {
    form_->OpenSpectrum(Data("cholesterol-like.msp"));
    auto* window = form_->PlotWindow;
    QTRY_VERIFY(window->Current() != nullptr);
    QVERIFY(window->Explains->rowCount() >= 1);
    QCOMPARE(window->PairsText(false).section('\n', 1, 1),
             QString("386\t371\t1+ \u2192 1+\t15\tCH3\t356.583\t40.0\t35.0\t"));
    form_.reset();
    init();

    QTemporaryDir dir;
    const QString path = dir.filePath("dication.jdx");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QByteArray text =
        "##TITLE= benzene-like profile, made for testing\n##JCAMP-DX= 4.24\n"
        "##DATA TYPE= CONTINUOUS MASS SPECTRUM\n##MOLFORM= C6 H6\n##XUNITS= M/Z\n"
        "##YUNITS= COUNTS\n##XYPOINTS= (XY..XY)\n";
    // Ordinary peaks m/1000 wide at half height, the broad one 0.8 wide.
    const std::vector<std::array<double, 3>> peaks = {{39, 0.039, 30000},  {51, 0.051, 20000},
                                                      {52, 0.052, 25000},  {63, 0.063, 8000},
                                                      {78, 0.078, 100000}, {101.769, 0.8, 900}};
    for (int i = 0; i <= 4000; ++i) {
      const double x = 30 + i * 0.02;
      double y = 0;
      for (const auto& [apex, width, height] : peaks) {
        const double sigma = width / 2.3548;
        y += height * std::exp(-0.5 * (x - apex) * (x - apex) / (sigma * sigma));
      }
      text += QByteArray::number(x, 'f', 2) + ", " + QByteArray::number(std::llround(y)) + "\n";
    }
    text += "##END=\n";
    file.write(text);
    file.close();
    form_->OpenSpectrum(path);
    window = form_->PlotWindow;
    auto* plot = window->Plot;
    QTRY_COMPARE(plot->Candidates().size(), std::size_t{1});
    QTest::mouseClick(plot, Qt::LeftButton, Qt::NoModifier,
                      plot->PlaceOf(plot->Candidates().front().apex));
    QVERIFY(window->Explains->rowCount() >= 1);
    QCOMPARE(window->Explains->item(0, 0)->text(), QString("78"));
    QCOMPARE(window->Explains->item(0, 1)->text(), QString("63"));
    QCOMPARE(window->Explains->item(0, 2)->text(), QString("2+ \u2192 1+"));
    QCOMPARE(window->Explains->item(0, 5)->text(), QString("101.769"));
  }

  void copyPutsThePlotAndItsPeaksOnTheClipboard() {
    form_->OpenSpectrum(Data("peak-table-pairs-a-line.jdx"));
    auto* window = form_->PlotWindow;
    QTRY_VERIFY(window->Current() != nullptr);
    window->Plot->SetRange(40, 110);
    window->Plot->setFocus();
    QTest::keySequence(window->Plot, QKeySequence::Copy);
    const QMimeData* data = QApplication::clipboard()->mimeData();
    QVERIFY(data->hasImage());
    QCOMPARE(data->text(), QString("43\t999\t100.00\n55\t640\t64.06\n105\t300\t30.03\n"));
  }

  // The ending of the name decides the format; an unknown one is refused.
  void thePlotIsSavedInTheFormatItsNameSays() {
    using quorvel::TPlotWindow;
    const QString png = "PNG image (*.png)";
    const QString svg = "SVG drawing (*.svg)";
    QCOMPARE(TPlotWindow::PlotFileName("/t/plot.pdf", png), std::optional<QString>("/t/plot.pdf"));
    QCOMPARE(TPlotWindow::PlotFileName("/t/plot", svg), std::optional<QString>("/t/plot.svg"));
    QCOMPARE(TPlotWindow::PlotFileName("/t/x.png", svg), std::optional<QString>("/t/x.png"));
    QCOMPARE(TPlotWindow::PlotFileName("/t/plot.jpg", png), std::nullopt);
    QCOMPARE(TPlotWindow::PlotFileName("/t/plot.txt", svg), std::nullopt);
    form_->OpenSpectrum(Data("cholesterol-like.msp"));
    QTRY_VERIFY(form_->PlotWindow->Current() != nullptr);
    QTemporaryDir dir;
    bool refused = false;
    try {
      form_->PlotWindow->SavePlot(dir.filePath("p.jpg"));
    } catch (const std::exception& error) {
      refused = QString::fromUtf8(error.what()).contains(".png, .svg or .pdf");
    }
    QVERIFY(refused);
    QVERIFY(!QFile::exists(dir.filePath("p.jpg")));
    // A PDF read back holds the labels as text and draws the plot.
    form_->PlotWindow->SavePlot(dir.filePath("plot.pdf"));
    QProcess text;
    text.start("pdftotext", {dir.filePath("plot.pdf"), "-"});
    QVERIFY(text.waitForFinished(20000));
    const QString words = QString::fromUtf8(text.readAllStandardOutput());
    QVERIFY2(words.contains("386") && words.contains("m/z"), qPrintable(words));
    QProcess render;
    render.start("pdftoppm", {"-png", "-r", "72", "-singlefile", dir.filePath("plot.pdf"),
                              dir.filePath("page")});
    QVERIFY(render.waitForFinished(20000));
    const QImage page(dir.filePath("page.png"));
    QCOMPARE(page.width(), form_->PlotWindow->Plot->width());
    QVERIFY(words.contains("cholesterol-like.msp"));
    int drawn = 0;
    for (int y = 0; y < page.height(); ++y) {
      for (int x = 0; x < page.width(); ++x) {
        drawn += page.pixel(x, y) != page.pixel(0, 0) ? 1 : 0;
      }
    }
    QVERIFY2(drawn > 2000, qPrintable(QString::number(drawn)));
  }
};

QTEST_MAIN(PlotWindowTest)
#include "PlotWindowTest.moc"
