#pragma once

#include <QColor>
#include <QFont>
#include <functional>

class QObject;

namespace quorvel {

// A font as a control holds it: the face, height, style and pitch that QFont describes,
// and the colour the text is drawn in, which Qt keeps apart in the palette. A TFont is a
// value: assigning one copies every attribute, and no two owners ever share one, so a
// later change to a font that was assigned does not reach the control it went to.
struct TFont {
  QFont Font;
  QColor Color;
};

// An event: a handler bound to the object it belongs to (a lambda capturing it), called
// with the sender as its only argument, and only when it is set.
using TNotifyEvent = std::function<void(QObject* sender)>;

}  // namespace quorvel
