// BACKUP DATABASE DIRECTORY: an online copy of the database file into a folder.
#pragma once

#include <QString>

struct sqlite3;

namespace server {

// Copies the main database of `db` into `folder` (a local path; created when missing) under
// the database file's own name, replacing an earlier copy there. The copy is one consistent
// snapshot: other connections may go on writing while it is made. Afterwards the live
// write-ahead log is emptied where no reader holds it, as the server truncates its log.
// Returns the path of the copy; throws server::Error.
QString backupDatabase(sqlite3* db, const QString& folder);

// Why `folder` (a local path) takes no files of this user, in the system's words with the
// folder that refuses them: the folder itself, or the nearest one on its way that is there when
// it cannot be made. Empty when it takes them, or when nothing tells.
QString whyNoBackupFolder(const QString& folder);

// Why the backup folder `folder` could not be made: "Cannot create the backup directory
// '<folder>'", the system's reason and the folder on its way that refused it.
QString backupFolderRefusal(const QString& folder);

// Removes what a backup stopped during its copy (killed) left in the folders under `root`, one
// level down and no link followed: its unfinished copy and that copy's journal. Backups of a
// database run one at a time, so none of them is being written. A file that cannot be removed
// is named on stderr.
void removeUnfinishedCopies(const QString& root);

}  // namespace server
