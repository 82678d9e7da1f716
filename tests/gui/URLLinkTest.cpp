#include <QTest>
#include <memory>
#include <string>

#include "MessageBoxCatcher.h"
#include "URLLink.h"
#include "UrlOpener.h"

using quorvel::TFont;
using quorvel::TURLLink;
using quorvel::testing::MessageBoxCatcher;
using quorvel::testing::UrlOpener;

namespace {

const QColor kNavy(0, 0, 128);
const QColor kRed(255, 0, 0);

QFont PlainFont() {
  QFont font(QStringLiteral("Liberation Sans"));
  font.setPixelSize(11);
  return font;
}

QFont UnderlinedFont() {
  QFont font = PlainFont();
  font.setUnderline(true);
  return font;
}

// "https://example.org/" and then letters up to `length` bytes.
std::string AddressOfLength(std::size_t length) {
  std::string address = "https://example.org/";
  address.resize(length, 'a');
  return address;
}

}  // namespace

// One label on a small window, set up as the main window sets its links: navy and
// underlined, red and plain under the pointer.
class URLLinkTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void init() { OpenWindow(); }

  // The next test's window must not open under the pointer.
  void cleanup() {
    PointAway();
    host_.reset();
  }

  void hoverShowsTheFocusFontAndLeavingRestoresTheLabelsFont() {
    PointAtLink();
    QCOMPARE(link_->Font().Color, kRed);
    QCOMPARE(link_->Font().Font.underline(), false);
    QCOMPARE(link_->Font().Font.pixelSize(), 11);
    PointAway();
    QCOMPARE(link_->Font().Color, kNavy);
    QCOMPARE(link_->Font().Font.underline(), true);
    // The label leaves the pointer's shape alone.
    QVERIFY(!link_->testAttribute(Qt::WA_SetCursor));
  }

  void fontChangedWhileHoveringIsUndoneOnLeaving() {
    PointAtLink();
    QFont bold = PlainFont();
    bold.setBold(true);
    link_->SetFont({bold, Qt::darkGreen});
    PointAway();
    QCOMPARE(link_->Font().Color, kNavy);
    QCOMPARE(link_->Font().Font.bold(), false);
    QCOMPARE(link_->Font().Font.underline(), true);
  }

  void focusFontWrittenWhileHoveringShowsAtTheNextEnter() {
    PointAtLink();
    TFont green{PlainFont(), Qt::darkGreen};
    link_->FocusFont = green;
    green.Color = Qt::blue;  // a later change to the font that was written stays out
    QCOMPARE(link_->Font().Color, kRed);
    PointAway();
    QCOMPARE(link_->Font().Color, kNavy);
    PointAtLink();
    QCOMPARE(link_->Font().Color, QColor(Qt::darkGreen));
  }

  void windowOpeningUnderThePointerEndsInTheLabelsOwnFont() {
    PointAtLink();
    host_.reset();
    OpenWindow();  // under the pointer: Qt announces it once on opening, again on moving
    PointAway();
    PointAtLink();
    PointAway();
    QCOMPARE(link_->Font().Color, kNavy);
  }

  void enterAndLeaveHandlersRunAfterTheFontChange() {
    QStringList calls;
    const auto note = [&](const char* what) {
      return [&calls, what](QObject* sender) {
        const auto* link = qobject_cast<TURLLink*>(sender);
        calls << QString::fromLatin1(what) + QLatin1Char(' ') +
                     (link != nullptr ? link->Font().Color.name() : QStringLiteral("?"));
      };
    };
    link_->OnMouseEnter = note("enter");
    link_->OnMouseLeave = note("leave");
    PointAtLink();
    PointAway();
    QCOMPARE(calls, (QStringList{"enter #ff0000", "leave #000080"}));
  }

  void clickOpensExactlyTheLink_data() {
    QTest::addColumn<QByteArray>("link");
    QTest::addColumn<QStringList>("opened");
    QTest::newRow("web address") << QByteArray("https://en.wikipedia.org/wiki/Mass_spectrometry")
                                 << QStringList{"https://en.wikipedia.org/wiki/Mass_spectrometry"};
    QTest::newRow("empty link opens nothing") << QByteArray() << QStringList{};
    const QByteArray longest = QByteArray::fromStdString(AddressOfLength(255));
    QTest::newRow("255 bytes reach the desktop whole")
        << longest << QStringList{QString::fromLatin1(longest)};
    QTest::newRow("absolute path opens the file")
        << QByteArray("/usr/share/doc/quorvel/README.md")
        << QStringList{"file:///usr/share/doc/quorvel/README.md"};
  }

  void clickOpensExactlyTheLink() {
    QFETCH(QByteArray, link);
    QFETCH(QStringList, opened);
    UrlOpener opener;
    MessageBoxCatcher boxes;
    link_->Link = link.toStdString();
    QTest::mouseClick(link_, Qt::LeftButton);
    QCOMPARE(opener.opened, opened);
    QCOMPARE(boxes.seen().size(), 0);
    QCOMPARE(link_->Font().Color, kNavy);  // a click changes no font
  }

  void doubleClickOpensOnce() {
    UrlOpener opener;
    link_->Link = "https://example.org/";
    // What a widget receives of a double click: press, release, double click, release.
    QTest::mouseClick(link_, Qt::LeftButton);
    QTest::mouseDClick(link_, Qt::LeftButton);
    QTest::mouseRelease(link_, Qt::LeftButton);
    QCOMPARE(opener.opened, QStringList{"https://example.org/"});
  }

  void releaseOutsideTheLabelOpensNothing() {
    UrlOpener opener;
    link_->Link = "https://example.org/";
    QTest::mousePress(link_, Qt::LeftButton);
    QTest::mouseRelease(link_, Qt::LeftButton, {}, QPoint(-5, -5));
    QCOMPARE(opener.opened, QStringList{});
  }

  void longerLinkIsRefusedWithAnError() {
    UrlOpener opener;
    MessageBoxCatcher boxes;
    link_->Link = AddressOfLength(256);
    QTest::mouseClick(link_, Qt::LeftButton);
    QCOMPARE(opener.opened, QStringList{});
    QCOMPARE(boxes.seen().size(), 1);
    QCOMPARE(boxes.seen()[0].text,
             QString("The link address is 256 characters long; at most 255 can be opened."));
  }

  void onClickAssignedLaterReplacesTheOpening() {
    UrlOpener opener;
    link_->Link = "https://example.org/";
    QList<QObject*> senders;
    link_->OnClick = [&senders](QObject* sender) { senders << sender; };
    QTest::mouseClick(link_, Qt::LeftButton);
    QCOMPARE(senders, QList<QObject*>{link_});
    QCOMPARE(opener.opened, QStringList{});
  }

 private:
  void OpenWindow() {
    host_ = std::make_unique<QWidget>();
    host_->resize(300, 100);
    link_ = new TURLLink(host_.get());
    link_->move(10, 10);
    link_->SetFont({UnderlinedFont(), kNavy});
    link_->FocusFont = {PlainFont(), kRed};
    link_->SetCaption(QStringLiteral("Wikipedia Mass Spectrometry"));
    host_->show();
    QVERIFY(QTest::qWaitForWindowExposed(host_.get()));
  }

  void PointAtLink() { QTest::mouseMove(link_, link_->rect().center()); }
  void PointAway() { QTest::mouseMove(host_.get(), QPoint(280, 90)); }

  std::unique_ptr<QWidget> host_;
  TURLLink* link_ = nullptr;
};

QTEST_MAIN(URLLinkTest)
#include "URLLinkTest.moc"
