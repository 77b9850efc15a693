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

}  // namespace server
