// The task log ErrLog: a text file that the clinical-support task and the year-table builders
// append one line to for each table they report.
#pragma once

#include <QString>

namespace form {

// The log file: "c:\tavix\db\ErrLog.txt" on the drive folder.
QString errLogPath();

// Appends `line` and a carriage return and line feed, creating the file (and its folder) when
// missing, readable by its owner only; the file is opened and closed for each line. A log that cannot be written is given up quietly: the handler that writes it must
// not fail in turn.
void appendErrLog(const QString& line);

}  // namespace form
