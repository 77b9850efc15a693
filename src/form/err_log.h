// The error log of the year-table builders: a text file that their error handlers append to.
#pragma once

#include <QString>

namespace tables {

// The log file: "c:\tavix\db\ErrLog.txt" on the drive folder.
QString errLogPath();

// Appends `line` and a carriage return and line feed, creating the file (and its folder) when
// missing. A log that cannot be written is given up quietly: the handler that writes it must
// not fail in turn.
void appendErrLog(const QString& line);

}  // namespace tables
