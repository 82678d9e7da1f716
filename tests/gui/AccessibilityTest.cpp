/*
 * Reads the main window the way a screen reader does, through Qt's accessibility interfaces, and
 * compares roles, names, descriptions and actions with fixed texts. Before each test init shows a
 * new TForm1 and turns accessibility on; cleanup destroys the form, so text typed in one test does
 * not reach the next. The tests drive the form with clicks and keys, then look at the interface
 * that Of gives for a widget. The controls test runs once for each row that controls_data adds.
 */
#include <QAccessible>
#include <QClipboard>
#include <QTest>
#include <memory>

#include "CSeparators.h"
#include "MessageBoxCatcher.h"
#include "Unit1.h"
#include "UrlOpener.h"

using quorvel::TForm1;
using quorvel::testing::MessageBoxCatcher;
using quorvel::testing::UrlOpener;

namespace {

// Qt keeps ownership of the interface, so callers must not delete it. The result is null for an
// object without one.
QAccessibleInterface* Of(QObject* object) {
  return QAccessible::queryAccessibleInterface(object);
}

}  // namespace

// What a screen reader gets of the window through Qt's accessibility interfaces.
class AccessibilityTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // Runs before any form is made, because the expected rows write their numbers with a point, as
  // in "356.583".
  void initTestCase() { quorvel::testing::UseCSeparators(); }

  void init() {
    form_ = std::make_unique<TForm1>();
    form_->show();
    // Key clicks and focus checks need the active window. If it does not become active, the check
    // fails here and the test itself is not run.
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    // As with a screen reader listening: Qt then keeps what it tells up to date.
    (void)Of(form_.get());
    QAccessible::setActive(true);
  }

  void cleanup() { form_.reset(); }

  // The column names must equal the strings used in QFETCH and QTEST, and "name" is the widget's
  // object name. Roles travel as int to fit the column's type. An empty description is an
  // expectation too: the control must give none.
  void controls_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("accessibleName");
    QTest::addColumn<QString>("description");
    QTest::newRow("m* field") << "MSEdit" << int(QAccessible::EditableText) << "Metastable"
                              << "Input mass of Metastable ion.";
    QTest::newRow("M+ field") << "M_ionEdit" << int(QAccessible::EditableText) << "Molecular Ion"
                              << "Input M+ exact or estimate.";
    QTest::newRow("Calculate") << "CalcBtn" << int(QAccessible::Button) << "Calculate"
                               << "Produce a list of possible combinations.";
    QTest::newRow("Export") << "ExportBtn" << int(QAccessible::Button) << "Export (TAB)"
                            << "TAB - delimited file for import in Excel: Quorvel.TAB";
    QTest::newRow("Help") << "HlpBtn" << int(QAccessible::Button) << "Help"
                          << "";
    QTest::newRow("Quit") << "QuitBtn" << int(QAccessible::Button) << "Quit"
                          << "";
    QTest::newRow("list") << "ListBox" << int(QAccessible::List) << "Results"
                          << "Columns: Error, M1, M2, M1 - M2, Metastable";
    QTest::newRow("picture") << "Image1" << int(QAccessible::Graphic) << "Quorvel"
                             << "";
    QTest::newRow("status bar") << "StatusBar" << int(QAccessible::StatusBar) << "Status"
                                << "";
  }

  void controls() {
    QFETCH(QString, name);

    auto* widget = form_->findChild<QWidget*>(name);
    QVERIFY(widget != nullptr);
    QAccessibleInterface* accessible = Of(widget);
    QVERIFY(accessible != nullptr);
    // QTEST fetches the expected value from the current row itself, so only the name had to be
    // fetched above.
    QTEST(int(accessible->role()), "role");
    QTEST(accessible->text(QAccessible::Name), "accessibleName");
    QTEST(accessible->text(QAccessible::Description), "description");
  }

  // Each link: its role, caption and address, and a press that opens it once.
  void linksAreLinksThatCanBeFollowed() {
    for (auto* link : form_->URLLinks) {
      QAccessibleInterface* accessible = Of(link);
      QCOMPARE(accessible->role(), QAccessible::Link);
      QCOMPARE(accessible->text(QAccessible::Name), link->text());
      QCOMPARE(accessible->text(QAccessible::Description), QString::fromLocal8Bit(link->Link));
      QAccessibleActionInterface* actions = accessible->actionInterface();
      QVERIFY(actions != nullptr);
      QCOMPARE(actions->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
      // A new opener for each link, standing before the press, so that the count of 1 belongs to
      // this press alone.
      UrlOpener opener;
      actions->doAction(QAccessibleActionInterface::pressAction());
      QCOMPARE(opener.opened.size(), 1);
    }
  }

  // The list's lines: a row as its fields with their headings and its hint, a help line
  // as its text.
  void rowsReadWithTheirHeadings() {
    // Until something is calculated the list holds the help text, whose lines read as they are.
    QCOMPARE(form_->ListBox->Lines().AccessibleText(0),
             QString("For an overview in high resolution Mass Spectrometry see the links below."));
    QTest::mouseClick(form_->CalcBtn, Qt::LeftButton);
    QAccessibleInterface* list = Of(form_->ListBox);
    QCOMPARE(list->childCount(), 3);
    // The last field is M2 squared over M1: 371 * 371 / 386 = 356.583, and the loss is 386 - 371 =
    // 15.
    QCOMPARE(list->child(0)->text(QAccessible::Name),
             QString("error 0.002, M1 386, M2 371, loss 15, m* 356.583"));
    QCOMPARE(list->child(0)->text(QAccessible::Description),
             QString("386 \u2192 371: loss of 15, CH3\u2022 (methyl radical)"));
    QCOMPARE(list->child(2)->text(QAccessible::Name),
             QString("error 0.042, M1 388, M2 372, loss 16, m* 356.660"));
  }

  // The keyboard reaches the links after the Parts' own stops, and Enter opens one.
  void theLinksAreStopsAfterTheMolecularIonField() {
    form_->M_ionEdit->setFocus(Qt::TabFocusReason);
    QTest::keyClick(form_->M_ionEdit, Qt::Key_Tab);
    // The first stop after the field is the link at index 2, so the tab order does not start at
    // the front of the array.
    QCOMPARE(QApplication::focusWidget(), form_->URLLinks[2]);
    UrlOpener opener;
    QTest::keyClick(form_->URLLinks[2], Qt::Key_Return);
    QCOMPARE(opener.opened.size(), 1);
  }

  // The error box and the confirmation are alerts that carry their whole message.
  void messageBoxesAreAlertsWithTheirMessage() {
    QString description;
    QAccessible::Role role = QAccessible::NoRole;
    // The callback reads the box while it is the active modal widget and copies what it finds into
    // the locals, which outlive the box.
    MessageBoxCatcher catcher(Qt::Key_Enter, [&] {
      QAccessibleInterface* box = Of(QApplication::activeModalWidget());
      role = box->role();
      description = box->text(QAccessible::Description);
    });
    form_->MSEdit->setFocus();
    // Selecting everything first makes the paste replace the field's old text, so the message
    // quotes 'abc' alone.
    QTest::keyClick(form_->MSEdit, Qt::Key_A, Qt::ControlModifier);
    QApplication::clipboard()->setText("abc");
    QTest::keyClick(form_->MSEdit, Qt::Key_V, Qt::ControlModifier);
    // The box need not have been seen when the key click returns, so this keeps events running
    // until it has; role and description hold nothing useful before that.
    QTRY_VERIFY(!catcher.seen().isEmpty());
    QCOMPARE(role, QAccessible::AlertMessage);
    QCOMPARE(description, QString("'abc' is not a valid floating point value."));
  }

 private:
  std::unique_ptr<TForm1> form_;
};

QTEST_MAIN(AccessibilityTest)
#include "AccessibilityTest.moc"
