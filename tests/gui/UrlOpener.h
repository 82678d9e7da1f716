#pragma once

#include <QDesktopServices>
#include <QObject>
#include <QStringList>
#include <QUrl>

namespace quorvel::testing {

// Stands in for the desktop's "open" service: while it lives, every address handed to
// QDesktopServices::openUrl for the web and file schemes is noted here instead of opened.
class UrlOpener : public QObject {
  Q_OBJECT

 public:
  UrlOpener() {
    for (const char* scheme : {"http", "https", "file"}) {
      QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "Open");
    }
  }
  ~UrlOpener() override {
    for (const char* scheme : {"http", "https", "file"}) {
      QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
  }
  UrlOpener(const UrlOpener&) = delete;
  UrlOpener& operator=(const UrlOpener&) = delete;

  // The addresses opened so far, in full-encoded form.
  QStringList opened;

 public Q_SLOTS:
  void Open(const QUrl& url) { opened << url.toString(QUrl::FullyEncoded); }
};

}  // namespace quorvel::testing
