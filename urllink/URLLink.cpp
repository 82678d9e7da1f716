#include "URLLink.h"

#include <QDesktopServices>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QPalette>
#include <QUrl>

#include "ErrorDisplay.h"
#include "Errors.h"
#include "URLLinkAccessible.h"

namespace quorvel {

TURLLink::TURLLink(QWidget* owner)
    : TLabel(owner),
      // A new focus font has the application's default font in the window-text colour.
      FocusFont{QGuiApplication::font(), QGuiApplication::palette().color(QPalette::WindowText)},
      SavedFont(Font()) {
  TURLLinkAccessible::Install();
  OnClick = [this](QObject* sender) { LinkClick(sender); };
}

void TURLLink::enterEvent(QEnterEvent* event) {
  TLabel::enterEvent(event);
  // Qt may announce the pointer twice, for instance once for a window that opens under
  // it and again when it moves; a second enter must not save the focus font as the
  // label's own.
  if (pointedAt_) {
    return;
  }
  pointedAt_ = true;
  SavedFont = Font();
  SetFont(FocusFont);
  if (OnMouseEnter) {
    RunHandler([this] { OnMouseEnter(this); });
  }
}

void TURLLink::leaveEvent(QEvent* event) {
  TLabel::leaveEvent(event);
  if (!pointedAt_) {
    return;
  }
  pointedAt_ = false;
  SetFont(SavedFont);
  if (OnMouseLeave) {
    RunHandler([this] { OnMouseLeave(this); });
  }
}

void TURLLink::LinkClick(QObject* /*sender*/) {
  if (Link.empty()) {
    return;
  }
  if (Link.size() > kMaxLinkLength) {
    throw Error("The link address is " + std::to_string(Link.size()) +
                " characters long; at most " + std::to_string(kMaxLinkLength) + " can be opened");
  }
  // Like the shell's "open": a URL goes to the application for its scheme, an absolute
  // path to the one for the file's type.
  QDesktopServices::openUrl(QUrl::fromUserInput(QString::fromLocal8Bit(Link)));
}

}  // namespace quorvel
