#include "HomePage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace quorvel {

std::string HomePageAddress() {
  const QFileInfo installed(QDir(QCoreApplication::applicationDirPath())
                                .filePath(QStringLiteral(QUORVEL_GUIDE_FROM_BINDIR)));
  if (installed.isFile()) {
    return QUrl::fromLocalFile(installed.canonicalFilePath()).toString().toStdString();
  }
  const QString configured = QStringLiteral(QUORVEL_HOME_PAGE);
  if (QDir::isAbsolutePath(configured)) {
    return QUrl::fromLocalFile(configured).toString().toStdString();
  }
  return configured.toStdString();  // a URL
}

}  // namespace quorvel
