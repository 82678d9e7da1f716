#pragma once

#include <cstddef>
#include <string>

#include "Font.h"
#include "Label.h"

namespace quorvel {

// A label that works as a hyperlink. It shows its caption in its own font and, while the
// pointer is over it, in FocusFont; a click hands Link to the desktop, which opens it
// with the application the user's system associates with it. The label sets no cursor,
// colour or style of its own: every look comes from its owner.
class TURLLink : public TLabel {
  Q_OBJECT

 public:
  // Addresses of at most this many bytes are opened; a longer one is refused.
  static constexpr std::size_t kMaxLinkLength = 255;

  explicit TURLLink(QWidget* owner);

  // The font shown while the pointer is over the label. Writing it changes nothing on
  // screen until the pointer next enters.
  TFont FocusFont;
  // The address to open: a URL, or an absolute path of a local file; 8-bit text in the
  // locale's encoding. Empty by default: then a click opens nothing.
  std::string Link;
  // Called with the label as sender after the pointer came in and the focus font is
  // shown, and after it left and the label's own font is back.
  TNotifyEvent OnMouseEnter;
  TNotifyEvent OnMouseLeave;

  // The label's click response, which OnClick holds from construction until a handler
  // is assigned in its place. Opens Link through QDesktopServices and looks at nothing
  // it returns; an empty Link opens nothing. Throws Error for a Link longer than
  // kMaxLinkLength bytes.
  void LinkClick(QObject* sender);

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  // The label's own font while the focus font is shown.
  TFont SavedFont;
  bool pointedAt_ = false;  // the pointer is over the label and FocusFont is shown
};

}  // namespace quorvel
