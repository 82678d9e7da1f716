#pragma once

#include <QString>

namespace quorvel {

class TListBoxModel;

// The export file's fixed name, resolved against the current working directory.
inline constexpr char ExportFileName[] = "Quorvel.TAB";

// Writes every line of `lines` to the file `fileName`, each line's bytes followed by
// CR LF, with no header and nothing after the last record; an empty list gives an empty
// file. The text goes into a temporary file beside the target, which takes the
// target's place only once it is stored whole and flushed to disk: on any failure the
// previous file keeps its content and no temporary file is left. The one exception is a
// writable file in a directory the user may not write, where no temporary file can be
// made: that file is emptied and written in place, and a failed write leaves in it what
// was stored. A replaced file keeps
// its permission bits; a symbolic link is written through and stays a link. Throws
// Error "Cannot create file <name>" when the file cannot be created or opened for
// writing (a read-only file of that name, a directory without write access, a
// directory of that name) and "Stream write error" when the text cannot be stored
// whole (a full disk).
void ExportLines(const TListBoxModel& lines, const QString& fileName);

}  // namespace quorvel
