#include <QAccessible>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>
#include <cstdlib>
#include <memory>

#include "CSeparators.h"
#include "HelpText.h"
#include "MessageBoxCatcher.h"
#include "Typing.h"
#include "Unit1.h"
#include "UrlOpener.h"

using quorvel::TForm1;
using quorvel::testing::MessageBoxCatcher;
using quorvel::testing::Retype;
using quorvel::testing::UrlOpener;

namespace {

const QStringList kWorkedRows = {
    "     0.002\t   386.000\t   371.000\t    15.000\t   356.583",
    "     0.036\t   384.000\t   370.000\t    14.000\t   356.510",
    "     0.042\t   388.000\t   372.000\t    16.000\t   356.660",
};

QStringList Lines(const TForm1& form) {
  QStringList lines;
  for (std::size_t i = 0; i < form.ListBox->Count(); ++i) {
    lines << QString::fromStdString(form.ListBox->Line(i));
  }
  return lines;
}

QStringList HelpText() {
  QStringList lines;
  for (const auto line : quorvel::HelpLines) {
    lines << QString::fromLatin1(line.data(), static_cast<qsizetype>(line.size()));
  }
  return lines;
}

// Replaces a field's text by pasting, which the field takes unfiltered.
void Paste(QWidget* field, const QString& text) {
  QGuiApplication::clipboard()->setText(text);
  field->setFocus(Qt::OtherFocusReason);
  QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
}

}  // namespace

class MainWindowTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void initTestCase() {
    quorvel::testing::UseCSeparators();
    quorvel::TPosFloatEdit::SetBeep([this] { ++beeps_; });
  }

  void init() {
    beeps_ = 0;
    form_ = std::make_unique<TForm1>();
    form_->show();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
  }

  void cleanup() { form_.reset(); }

  void startsWithInitialValuesAndHelpText() {
    QCOMPARE(form_->windowTitle(), QString("Quorvel  V1.0"));
    QCOMPARE(form_->MSEdit->text(), QString("356.58"));
    QCOMPARE(form_->M_ionEdit->text(), QString("386.00"));
    QCOMPARE(Lines(*form_), HelpText());
    QVERIFY(!form_->ListBox->Sorted());
    QCOMPARE(form_->MSEdit->toolTip(), QString("Input mass of\nMetastable ion."));
    QCOMPARE(form_->M_ionEdit->toolTip(), QString("Input M+ exact \nor estimate."));
    QCOMPARE(form_->Image1->pixmap().size(), QSize(32, 32));
    QCOMPARE(QApplication::focusWidget(), form_->MSEdit);  // the first tab stop
  }

  void calculateListsTheWorkedExample() {
    QTest::mouseClick(form_->CalcBtn, Qt::LeftButton);
    QCOMPARE(Lines(*form_), kWorkedRows);
    QVERIFY(form_->ListBox->Sorted());
    QTest::mouseClick(form_->CalcBtn, Qt::LeftButton);  // twice: the same rows, once
    QCOMPARE(Lines(*form_), kWorkedRows);
  }

  // Pointing at a row shows what its loss may be; the help lines have no tooltip.
  void pointingAtARowShowsWhatItsLossMayBe() {
    QWidget* lines = form_->ListBox->viewport();
    const int height = form_->ListBox->visualRect(form_->ListBox->model()->index(0, 0)).height();
    const auto tooltipAt = [&](int line) {
      QToolTip::hideText();
      if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); })) {
        return QString("(the last tooltip stays)");
      }
      QTest::mouseMove(lines, QPoint(100, line * height + height / 2));
      QTest::mouseMove(lines, QPoint(101, line * height + height / 2));
      return QTest::qWaitFor([] { return QToolTip::isVisible(); }, 3000) ? QToolTip::text()
                                                                         : QString();
    };
    QCOMPARE(tooltipAt(0), QString());  // a help line
    QTest::mouseClick(form_->CalcBtn, Qt::LeftButton);
    QCOMPARE(tooltipAt(0), QString("386 → 371: loss of 15, CH3• (methyl radical)"));
    QCOMPARE(tooltipAt(1), QString("384 → 370: loss of 14, rarely seen from a molecular ion"));
    QCOMPARE(tooltipAt(2), QString());  // a loss of 16 has no EI source
    QCOMPARE(Lines(*form_), kWorkedRows);

    // The row with the keyboard's focus gives its hint as its description.
    form_->ListBox->setFocus(Qt::TabFocusReason);
    QTest::keyClick(form_->ListBox, Qt::Key_Home);
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(form_->ListBox);
    QVERIFY(list != nullptr);
    QAccessibleInterface* row = list->child(0);
    QVERIFY(row != nullptr);
    QCOMPARE(row->text(QAccessible::Description),
             QString("386 → 371: loss of 15, CH3• (methyl radical)"));
  }

  // With M+ at M1 a loss from the implausible range casts doubt on M+ itself.
  void anImplausibleLossFromMplusDoubtsTheMolecularIon() {
    Retype(form_->M_ionEdit, "384");
    QTest::mouseClick(form_->CalcBtn, Qt::LeftButton);
    QCOMPARE(form_->ListBox->Lines().RowHint(1),
             QString("384 → 370: loss of 14, rarely seen from a molecular ion: 384 may not be "
                     "the molecular ion"));
  }

  void helpReplacesTheRows() {
    QTest::mouseClick(form_->CalcBtn, Qt::LeftButton);
    QTest::mouseClick(form_->HlpBtn, Qt::LeftButton);
    QCOMPARE(Lines(*form_), HelpText());
    QVERIFY(!form_->ListBox->Sorted());
  }

  void tabOrderRunsFromMstarToCalculateAndFromExportToMion() {
    form_->MSEdit->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(form_->MSEdit, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form_->CalcBtn);
    form_->ExportBtn->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(form_->ExportBtn, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form_->M_ionEdit);
  }

  void accessKeysPressTheButtons() {
    form_->MSEdit->setFocus(Qt::OtherFocusReason);
    // An access key presses its button visibly, releasing it a moment later.
    QTest::keyClick(form_->MSEdit, Qt::Key_C, Qt::AltModifier);
    QTRY_COMPARE(Lines(*form_), kWorkedRows);
    QTest::keyClick(form_->MSEdit, Qt::Key_H, Qt::AltModifier);
    QTRY_COMPARE(Lines(*form_), HelpText());
    QVERIFY(form_->ExportBtn->shortcut().isEmpty());
  }

  void minusAndLettersAreRefusedWithABeep() {
    form_->MSEdit->setFocus(Qt::OtherFocusReason);
    form_->MSEdit->end(false);
    QTest::keyClicks(form_->MSEdit, "-a ");
    QCOMPARE(form_->MSEdit->text(), QString("356.58"));
    QCOMPARE(beeps_, 3);
    QTest::keyClicks(form_->MSEdit, ".");  // a second decimal separator
    QCOMPARE(form_->MSEdit->text(), QString("356.58"));
    QCOMPARE(beeps_, 4);
  }

  // Before "4.5", with the caret at its start: whatever the modifiers, a character
  // reaches the text only if the filter takes it, and a combination with Alt or Super
  // that no button takes changes nothing.
  void modifiersNeverLetARefusedCharacterIn_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("expected");
    const int alt = Qt::AltModifier;
    const int meta = Qt::MetaModifier;
    const int altGr = Qt::ControlModifier | Qt::AltModifier;
    const int keypad = Qt::KeypadModifier;
    QTest::newRow("Alt+minus") << int(Qt::Key_Minus) << "-" << alt << "4.5";
    QTest::newRow("Super+minus") << int(Qt::Key_Minus) << "-" << meta << "4.5";
    QTest::newRow("Ctrl+Alt+minus") << int(Qt::Key_Minus) << "-" << altGr << "4.5";
    QTest::newRow("keypad minus") << int(Qt::Key_Minus) << "-" << keypad << "4.5";
    QTest::newRow("Alt+E, no access key") << int(Qt::Key_E) << "e" << alt << "4.5";
    QTest::newRow("Alt+Shift+E") << int(Qt::Key_E) << "E" << int(alt | Qt::ShiftModifier) << "4.5";
    QTest::newRow("Alt+comma") << int(Qt::Key_Comma) << "," << alt << "4.5";
    QTest::newRow("Alt+period, a second separator") << int(Qt::Key_Period) << "." << alt << "4.5";
    QTest::newRow("AltGr+period, a second separator")
        << int(Qt::Key_Period) << "." << altGr << "4.5";
    QTest::newRow("Alt+digit types nothing") << int(Qt::Key_7) << "7" << alt << "4.5";
    QTest::newRow("AltGr+digit types it") << int(Qt::Key_7) << "7" << altGr << "74.5";
    QTest::newRow("keypad digit") << int(Qt::Key_7) << "7" << keypad << "74.5";
    QTest::newRow("AltGr+letter") << int(Qt::Key_Q) << "@" << altGr << "4.5";
  }

  void modifiersNeverLetARefusedCharacterIn() {
    QFETCH(int, key);
    QFETCH(QString, text);
    QFETCH(int, modifiers);
    QFETCH(QString, expected);
    Retype(form_->MSEdit, "4.5");
    QTest::keyClick(form_->MSEdit, Qt::Key_Home);
    const auto mods = Qt::KeyboardModifiers(modifiers);
    QTest::sendKeyEvent(QTest::Press, form_->MSEdit, Qt::Key(key), text, mods);
    QTest::sendKeyEvent(QTest::Release, form_->MSEdit, Qt::Key(key), text, mods);
    QCOMPARE(form_->MSEdit->text(), expected);
    QCOMPARE(form_->ListBox->Count(), HelpText().size());  // Calculate was not pressed
  }

  void inputMethodTextObeysTheFilter() {
    Retype(form_->MSEdit, "4.5");
    QTest::keyClick(form_->MSEdit, Qt::Key_Home);
    const auto commit = [this](const QString& text) {
      QInputMethodEvent event;
      event.setCommitString(text);
      QApplication::sendEvent(form_->MSEdit, &event);
    };
    for (const QString refused : {"-", "e", "1.2", "1-"}) {
      commit(refused);
      QCOMPARE(form_->MSEdit->text(), QString("4.5"));
    }
    QCOMPARE(beeps_, 4);
    commit("12");
    QCOMPARE(form_->MSEdit->text(), QString("124.5"));
    commit("+");
    QCOMPARE(form_->MSEdit->text(), QString("+124.5"));
  }

  void plusKeyTogglesALeadingPlus() {
    form_->MSEdit->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(form_->MSEdit, Qt::Key_Plus);
    QCOMPARE(form_->MSEdit->text(), QString("+356.58"));
    QTest::keyClick(form_->MSEdit, Qt::Key_Plus);
    QCOMPARE(form_->MSEdit->text(), QString("356.58"));
    QCOMPARE(beeps_, 0);
  }

  void mouseClickReadsTheLeftFieldRounded() {
    Retype(form_->MSEdit, "356.583");
    QTest::mouseClick(form_->CalcBtn, Qt::LeftButton);
    QCOMPARE(form_->MSEdit->text(), QString("356.58"));
    QCOMPARE(Lines(*form_), kWorkedRows);
  }

  void altCReadsTheFieldAsTyped() {
    Retype(form_->MSEdit, "356.583");
    QTest::keyClick(form_->MSEdit, Qt::Key_C, Qt::AltModifier);
    QTRY_COMPARE(form_->ListBox->Count(), std::size_t{3});
    QCOMPARE(form_->MSEdit->text(), QString("356.583"));
    QCOMPARE(Lines(*form_).value(0),
             QString("     0.000\t   386.000\t   371.000\t    15.000\t   356.583"));
  }

  void blankMstarListsEveryParentMass() {
    Retype(form_->MSEdit, "");
    QTest::mouseClick(form_->CalcBtn, Qt::LeftButton);
    QCOMPARE(form_->MSEdit->text(), QString("0.00"));
    QCOMPARE(form_->ListBox->Count(), std::size_t{388});
    QCOMPARE(Lines(*form_).value(387),
             QString("     0.000\t   388.000\t     0.000\t   388.000\t     0.000"));
  }

  // The list is browsed as a person does: a click picks a row, the keys move it, and
  // the row moved to is always in sight, also at the end of a long list.
  void theListIsBrowsedWithMouseAndKeys() {
    quorvel::TListBox* list = form_->ListBox;
    QTest::mouseClick(form_->CalcBtn, Qt::LeftButton);  // the worked example: three rows
    const QPoint second = list->visualRect(list->model()->index(1, 0)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second);
    QCOMPARE(list->currentIndex().row(), 1);
    QVERIFY(list->selectionModel()->isSelected(list->currentIndex()));
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(list->currentIndex().row(), 2);
    QTest::keyClick(list, Qt::Key_Down);  // the last row stays
    QCOMPARE(list->currentIndex().row(), 2);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      QPoint(5, list->viewport()->height() - 2));
    QCOMPARE(list->currentIndex().row(), 2);  // below the rows: nothing new is picked

    Retype(form_->MSEdit, "");
    Retype(form_->M_ionEdit, "99998");
    QTest::mouseClick(form_->CalcBtn, Qt::LeftButton);
    QCOMPARE(list->Count(), std::size_t{100000});
    const auto inSight = [list](int row) {
      return list->viewport()->rect().contains(list->visualRect(list->model()->index(row, 0)));
    };
    list->setFocus();
    QTest::keyClick(list, Qt::Key_End);
    QCOMPARE(list->currentIndex().row(), 99999);
    QVERIFY(inSight(99999));
    QCOMPARE(list->indexAt(list->visualRect(list->currentIndex()).center()), list->currentIndex());
    QTest::keyClick(list, Qt::Key_Home);
    QCOMPARE(list->currentIndex().row(), 0);
    QVERIFY(inSight(0));
    QTest::keyClick(list, Qt::Key_PageDown);
    const int page = list->currentIndex().row();
    QVERIFY(page > 1);
    QVERIFY(inSight(page));
    QTest::keyClick(list, Qt::Key_Up);
    QCOMPARE(list->currentIndex().row(), page - 1);
    QCOMPARE(QString::fromStdString(list->Line(99999)),
             QString("     0.000\t100000.000\t     0.000\t100000.000\t     0.000"));
  }

  void pastedNonNumberShowsTheConversionError_data() {
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("message");
    QTest::newRow("letters") << "abc"
                             << "'abc' is not a valid floating point value.";
    QTest::newRow("exponent past its type") << "10e9223372036854775807"
                                            << "Floating point overflow.";
  }

  void pastedNonNumberShowsTheConversionError() {
    QFETCH(QString, pasted);
    QFETCH(QString, message);
    MessageBoxCatcher catcher;
    Paste(form_->MSEdit, pasted);
    QTRY_COMPARE(catcher.seen().size(), 1);
    const auto& box = catcher.seen().front();
    QCOMPARE(box.text, message);
    QCOMPARE(box.title, QString("Quorvel"));
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.buttons, 1);
    QVERIFY(box.ownedByApplication);
    QCOMPARE(form_->MSEdit->text(), pasted);  // the text stays as pasted
  }

  // Leaving a field rewrites it with two decimals; a number that shows as zero has no
  // sign, at once.
  void leavingAFieldShowsNoSignOnZero() {
    Paste(form_->MSEdit, "-0.001");
    QTest::keyClick(form_->MSEdit, Qt::Key_Tab);
    QCOMPARE(form_->MSEdit->text(), QString("0.00"));
  }

  // A pasted megabyte of junk: the message is shortened in the middle, and the box
  // stays on the screen with its button.
  void errorBoxForHugeJunkFitsTheScreen_data() {
    QTest::addColumn<QString>("junk");
    QString word(1'000'000, Qt::Uninitialized);
    QString lines(word.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < word.size(); ++i) {
      word[i] = QChar(static_cast<char16_t>(u'a' + (i * 7919) % 26));
      lines[i] = i % 40 == 39 ? QChar(u'\n') : word[i];
    }
    QTest::newRow("one word") << word;
    QTest::newRow("many lines") << lines;
    QTest::newRow("NUL inside") << QString("12") + QChar(0) + "ab";
  }

  void errorBoxForHugeJunkFitsTheScreen() {
    QFETCH(QString, junk);
    MessageBoxCatcher catcher;
    Paste(form_->MSEdit, junk);
    QTRY_COMPARE(catcher.seen().size(), 1);
    const auto& box = catcher.seen().front();
    QVERIFY2(box.screen.contains(box.frame), qPrintable(QString("box %1x%2 at %3,%4")
                                                            .arg(box.frame.width())
                                                            .arg(box.frame.height())
                                                            .arg(box.frame.x())
                                                            .arg(box.frame.y())));
    QVERIFY(box.frame.contains(box.firstButton));
    QString shown = box.text;
    shown.remove(QChar(u'\u200b'));  // the places to wrap
    // The field keeps what fits it (QLineEdit's 32767 characters, line breaks as blanks).
    const QString whole = "'" + form_->MSEdit->text() + "' is not a valid floating point value.";
    if (junk.size() < 100) {
      QCOMPARE(shown, QString(whole).replace(QChar(0), QChar(u'\u2400')));
    } else {
      const qsizetype ellipsis = shown.indexOf(QChar(u'\u2026'));
      QVERIFY(ellipsis > 0);
      QVERIFY(whole.startsWith(shown.left(ellipsis)));
      QVERIFY(whole.endsWith(shown.mid(ellipsis + 1)));
      QVERIFY(shown.size() < 400);
    }
  }

  void negativeMstarEndsInTheErrorDisplayKeepingEarlierRows() {
    MessageBoxCatcher catcher;
    Paste(form_->MSEdit, "-4");
    Retype(form_->M_ionEdit, "10");
    QTest::mouseClick(form_->CalcBtn, Qt::LeftButton);
    QTRY_COMPARE(catcher.seen().size(), 1);
    QCOMPARE(catcher.seen().front().text, QString("Invalid floating point operation."));
    QCOMPARE(Lines(*form_),
             QStringList{"     0.000\t    -1.000\t     2.000\t    -3.000\t    -4.000"});
  }

  void eachLinkTurnsRedUnderThePointerAndOpensItsAddress_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QPoint>("place");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("address");
    QTest::newRow("URLLink1") << 0 << QPoint(232, 224) << "Introduction to Mass Spectroscopy"
                              << "https://doi.org/10.1351/PAC-REC-06-04-06";
    QTest::newRow("URLLink2") << 1 << QPoint(232, 208) << "Fragmentation in Mass Spectrometry"
                              << "https://doi.org/10.1351/goldbook.F02507";
    QTest::newRow("URLLink3") << 2 << QPoint(64, 208) << "Homepage Pravix"
                              << QUrl::fromLocalFile(
                                     QStringLiteral(QUORVEL_SOURCE_DIR "/docs/guide.html"))
                                     .toString(QUrl::FullyEncoded);
    QTest::newRow("URLLink4") << 3 << QPoint(64, 224) << "Wikipedia Mass Spectrometry"
                              << "https://en.wikipedia.org/wiki/Mass_spectrometry";
  }

  void eachLinkTurnsRedUnderThePointerAndOpensItsAddress() {
    QFETCH(int, index);
    QFETCH(QPoint, place);
    QFETCH(QString, caption);
    QFETCH(QString, address);
    quorvel::TURLLink* link = form_->URLLinks.at(static_cast<std::size_t>(index));
    QCOMPARE(link->objectName(), QString::fromLatin1(QTest::currentDataTag()));
    QCOMPARE(link->text(), caption);
    QCOMPARE(link->pos(), place);
    // Fitted to its caption, inside the window and clear of the status bar.
    QCOMPARE(link->size(), link->sizeHint());
    QVERIFY(link->geometry().right() < 416 && link->geometry().bottom() < 242);

    const auto shows = [link](const QColor& colour, bool underlined) {
      return link->Font().Color == colour && link->Font().Font.underline() == underlined &&
             link->Font().Font.pixelSize() == 11;
    };
    QVERIFY(shows(QColor(0, 0, 128), true));
    QTest::mouseMove(link, link->rect().center());
    QVERIFY(shows(QColor(255, 0, 0), false));
    QCOMPARE(link->cursor().shape(), Qt::ArrowCursor);

    UrlOpener opener;
    QTest::mouseClick(link, Qt::LeftButton);
    QCOMPARE(opener.opened, QStringList{address});
    QTest::mouseMove(form_.get(), QPoint(400, 100));
    QVERIFY(shows(QColor(0, 0, 128), true));
  }

  // Each plain label stands at its design place and is wide and high enough for its
  // caption in the font it has.
  void labelsFitTheirCaptions() {
    const QPoint places[] = {{8, 8},    {24, 56},  {240, 56}, {104, 56},
                             {184, 56}, {136, 56}, {312, 56}, {8, 32}};
    for (std::size_t i = 0; i < form_->Labels.size(); ++i) {
      const QLabel* label = form_->Labels[i];
      const QFontMetrics metrics(label->font());
      QCOMPARE(label->objectName(), QString("Label%1").arg(i + 1));
      QCOMPARE(label->pos(), places[i]);
      QVERIFY2(label->width() >= metrics.horizontalAdvance(label->text()),
               qPrintable(label->text()));
      QVERIFY(label->height() >= metrics.height());
    }
  }

  // Made lower than its design, the window puts the status bar over the list; the bar
  // paints its own background there, not the rows beneath it.
  void statusBarCoversTheListWhenTheWindowIsLow() {
    form_->CalcBtn->click();  // rows all down the list
    form_->resize(416, 150);
    QTRY_COMPARE(form_->StatusBar->geometry(), QRect(0, 131, 416, 19));
    const QImage shot = form_->grab().toImage();
    const QColor background = form_->StatusBar->palette().color(QPalette::Window);
    QVERIFY(background != form_->ListBox->palette().color(QPalette::Base));
    // Right of the bar's text and left of its size grip.
    for (int x = 320; x < 390; ++x) {
      QCOMPARE(shot.pixelColor(x, 131 + 9), background);
    }
  }

  // The window has no maximise button; a window manager that maximises it anyway finds
  // the state undone.
  void maximisingIsUndone() {
    QVERIFY(!(form_->windowFlags() & Qt::WindowMaximizeButtonHint));
    form_->setWindowState(Qt::WindowMaximized);
    QTRY_VERIFY(!(form_->windowState() & Qt::WindowMaximized));
    QTRY_COMPARE(form_->size(), QSize(416, 261));
  }

  void resizingMovesOnlyTheStatusBar() {
    const QRect list = form_->ListBox->geometry();
    const QRect calc = form_->CalcBtn->geometry();
    const QRect bar = form_->StatusBar->geometry();
    QCOMPARE(bar, QRect(0, 242, 416, 19));
    form_->resize(600, 400);
    QTRY_COMPARE(form_->StatusBar->geometry(), QRect(0, 381, 600, 19));
    QCOMPARE(form_->ListBox->geometry(), list);
    QCOMPARE(form_->CalcBtn->geometry(), calc);
  }

  void localeChangeSwitchesToTheComma() {
    qputenv("LC_ALL", "de_DE.UTF-8");
    QEvent change(QEvent::LocaleChange);
    QCoreApplication::sendEvent(qApp, &change);
    QCOMPARE(form_->MSEdit->text(), QString("356,58"));
    QCOMPARE(form_->M_ionEdit->text(), QString("386,00"));
    QTest::mouseClick(form_->CalcBtn, Qt::LeftButton);
    QCOMPARE(Lines(*form_).value(0),
             QString("     0,002\t   386,000\t   371,000\t    15,000\t   356,583"));
    qputenv("LC_ALL", "C");
    QCoreApplication::sendEvent(qApp, &change);
    QCOMPARE(form_->MSEdit->text(), QString("356.58"));
  }

  void quitEndsTheEventLoop() {
    QTimer::singleShot(0, form_.get(),
                       [this] { QTest::keyClick(form_->MSEdit, Qt::Key_Q, Qt::AltModifier); });
    QTimer failsafe;
    failsafe.callOnTimeout([] { QCoreApplication::exit(1); });
    failsafe.start(5000);
    QCOMPARE(QApplication::exec(), 0);
  }

  void closingTheWindowEndsTheEventLoop() {
    QTimer::singleShot(0, form_.get(), [this] { form_->close(); });
    QTimer failsafe;
    failsafe.callOnTimeout([] { QCoreApplication::exit(1); });
    failsafe.start(5000);
    QCOMPARE(QApplication::exec(), 0);
  }

 private:
  std::unique_ptr<TForm1> form_;
  int beeps_ = 0;
};

QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
