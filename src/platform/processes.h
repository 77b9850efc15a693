// The process snapshot of the server-PC test.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace platform {

// The file names of the running processes in process-id order, from /proc: the executable's
// file name where it can be read, else the process's command name. ".EXE" is appended to a
// name without an extension; the case is kept (callers compare ignoring case). Names given to
// setInProcessNames() follow, for servers that run inside this program.
QStringList runningProcessNames();

// Names that count as running processes because this program serves them itself.
void setInProcessNames(const QStringList& names);

// Replaces the snapshot for tests; an empty function restores the real one.
void setProcessListOverride(std::function<QStringList()> fn);

}  // namespace platform
