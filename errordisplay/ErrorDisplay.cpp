#include "ErrorDisplay.h"

#include <QMessageBox>
#include <QString>

#include "io/ErrorMessage.h"

namespace quorvel {
namespace {

// A message longer than this, or of more lines, is shortened in the middle for the box.
constexpr qsizetype kShownCharacters = 300;
constexpr int kShownLineBreaks = 10;
// An unbroken run of characters may be wrapped after this many.
constexpr qsizetype kLongestRun = 40;

// The first `count` characters of `text`, stopping before the line break that would
// make more than `lineBreaks` of them; never splits a surrogate pair.
QString Head(const QString& text, qsizetype count, int lineBreaks) {
  qsizetype end = 0;
  for (; end < text.size() && end < count; ++end) {
    if (text[end] == QLatin1Char('\n') && lineBreaks-- == 0) {
      break;
    }
  }
  if (end > 0 && end < text.size() && text[end - 1].isHighSurrogate()) {
    --end;
  }
  return text.left(end);
}

// The last `count` characters of `text`, by the same rules.
QString Tail(const QString& text, qsizetype count, int lineBreaks) {
  qsizetype begin = text.size();
  for (; begin > 0 && text.size() - begin < count; --begin) {
    if (text[begin - 1] == QLatin1Char('\n') && lineBreaks-- == 0) {
      break;
    }
  }
  if (begin < text.size() && begin > 0 && text[begin].isLowSurrogate()) {
    ++begin;
  }
  return text.mid(begin);
}

// The message as the box shows it: control characters other than TAB and line feed
// as their visible pictures (a NUL as U+2400), a long message shortened in the middle
// with "…", and a place to wrap in every long unbroken run, so that the box never
// grows beyond the screen.
QString ShownText(const QString& message) {
  QString text;
  text.reserve(message.size());
  for (const QChar c : message) {
    const char16_t code = c.unicode();
    if (code < 0x20 && code != u'\n' && code != u'\t') {
      text.append(QChar(static_cast<char16_t>(0x2400 + code)));
    } else if (code == 0x7f) {
      text.append(QChar(u'\u2421'));
    } else {
      text.append(c);
    }
  }
  if (text.size() > kShownCharacters || text.count(QLatin1Char('\n')) > kShownLineBreaks) {
    text = Head(text, kShownCharacters / 2, kShownLineBreaks / 2) + QChar(u'\u2026') +
           Tail(text, kShownCharacters / 2, kShownLineBreaks / 2);
  }
  QString wrappable;
  qsizetype run = 0;
  for (const QChar c : text) {
    run = c.isSpace() ? 0 : run + 1;
    if (run > kLongestRun && !c.isLowSurrogate()) {
      wrappable.append(QChar(u'\u200b'));  // zero-width space: a place to wrap
      run = 1;
    }
    wrappable.append(c);
  }
  return wrappable;
}

}  // namespace

void ShowErrorMessage(std::string_view message) noexcept {
  const std::string text = DisplayMessage(message);
  QMessageBox box(QMessageBox::Critical, QStringLiteral("Quorvel"),
                  ShownText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))),
                  QMessageBox::Ok);
  // Read by a screen reader as an alert with its whole message, not the shortened one.
  box.setAccessibleDescription(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
  box.exec();
}

}  // namespace quorvel
