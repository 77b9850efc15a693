// What a scheduler reads: every failure of a run, named on stderr, one line each.
#pragma once

#include <QString>

namespace platform {

// The text of a box on one line: its lines (broken by "\r" or "\n") trimmed, empty ones left
// out, joined by " / ".
QString oneLine(const QString& boxText);

// The name the program was started under (its file name, links not resolved).
QString programName();

// Writes "<program>: <text>" and a line break to stderr at once; the program is the name the
// program was started under. The one place where a run writes what went wrong to stderr.
void reportToStderr(const QString& text);

// Qt's own messages (a display it cannot reach, ...) go to stderr the same way, each line headed
// by the program's name.
void nameQtMessages();

}  // namespace platform
