#include "Export.h"

#include <QFileInfo>
#include <QSaveFile>
#include <string>

#include <unistd.h>

#include "Errors.h"
#include "ListBoxModel.h"
#include "io/RecordWriter.h"

namespace quorvel {
namespace {

// A file without any write permission bit is read-only, also for a user whom the
// system would let write it anyway (root).
bool IsReadOnlyFile(const QString& fileName) {
  const QFileInfo info(fileName);
  constexpr QFile::Permissions kWriteBits =
      QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
  return info.exists() && info.isFile() && (info.permissions() & kWriteBits) == 0;
}

}  // namespace

void ExportLines(const TListBoxModel& lines, const QString& fileName) {
  const std::string cannotCreate = "Cannot create file " + fileName.toStdString();
  QSaveFile file(fileName);
  // The text goes into the old file itself only where no temporary file can be made
  // beside it (a directory the user may not write, holding a file the user may): then
  // the file is emptied and written in place, as it has always been.
  file.setDirectWriteFallback(true);
  if (IsReadOnlyFile(fileName) || !file.open(QIODevice::WriteOnly)) {
    throw Error(cannotCreate);
  }
  RecordWriter writer([&file](std::string_view block) {
    if (file.write(block.data(), static_cast<qint64>(block.size())) !=
        static_cast<qint64>(block.size())) {
      throw Error("Stream write error");
    }
  });
  lines.WriteRecords(writer);  // an exception here drops the temporary file
  writer.Flush();
  // QSaveFile::commit() goes on to replace the target even when its own final flush
  // stored only part of the text, and ignores a failing fsync (Qt 6.4): check both
  // here, so that only a file stored whole on disk replaces the old one.
  if (!file.flush() || ::fsync(file.handle()) != 0) {
    throw Error("Stream write error");
  }
  if (!file.commit()) {
    throw Error(file.error() == QFileDevice::RenameError ? cannotCreate : "Stream write error");
  }
}

}  // namespace quorvel
