// Replacing a file beside the database whole or not at all, as SQLite commits a page: the new
// text goes to a temporary file in the same folder, every write and the sync are checked, and
// only then is it renamed over the old file and the folder synced. Whatever fails, or wherever
// the process is killed, the file holds its old text or its new one, never neither.
#pragma once

#include <QByteArray>
#include <QString>
#include <stdexcept>

namespace platform {

// A file that could not be replaced or appended to: the file and the cause (Korean, for a box).
// `replaced`: the file holds its new text after all, and only its folder could not be synced;
// the cause then says so whole.
class FileWriteError : public std::runtime_error {
public:
    FileWriteError(const QString& path, const QString& cause, bool replaced = false);
    QString path;
    QString cause;
    bool replaced = false;
};

// How a file that exists is replaced: keeping its mode and owner, or made no wider than a new
// file (newFileMode: its owner's only, or the site database's access) keeping its owner.
enum class OldMode { Keep, OwnerOnly };

// Whether the file at `path` may be replaced: throws FileWriteError for a link, a FIFO, a
// device or a folder there, a file this user may not write, or a file of another user that
// would become this user's and that its owner could no longer write (a user but root cannot
// give a file away), so that a run can refuse before it changes anything.
void checkReplaceable(const QString& path, OldMode mode = OldMode::Keep);

// Replaces the file at `path` (in a folder that exists) by `bytes`; a new file is its owner's
// only, in the site's folders the site's (site_owner.h). Refuses what checkReplaceable refuses before
// anything is written. Throws FileWriteError; the old file is then as it was, and no temporary
// file is left behind (one left by a killed run is removed by the next write of the file),
// except where only the sync of the folder after the rename failed (`replaced`).
void replaceFile(const QString& path, const QByteArray& bytes, OldMode mode = OldMode::Keep);

}  // namespace platform
