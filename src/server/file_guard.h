// The files of a database (the database, its write-ahead log and shared memory, a rollback
// journal, a backup copy) lie in folders that the site's other users may write: a hard link to
// a file elsewhere put in place of one of them would have the server write into that file.
// SQLite refuses a symbolic link there itself; this refuses a file of more than one name, and
// keeps the name of what was refused for the error.
#pragma once

#include <QString>

namespace server {

// Installs the check on every file SQLite opens in this process; done once, before any open.
void guardDatabaseFileOpens();

// Why the last open this thread's SQLite made failed (the file and the cause: a link, a second
// name, the system's reason), for the error it caused; empty when it succeeded. Taken once.
QString takeRefusedOpen();

}  // namespace server
