// The program's name as the role choice reads it, and the folder it was installed in.
#pragma once

#include <QString>

namespace platform {

// The executable path as Windows would give it: argv0 made absolute (relative to the current
// folder, or found along PATH when it has no slash; links are not resolved, since the link's
// name chooses the role), upper-cased, with ".EXE" appended when the file name has no
// extension.
QString exeNameFromArgv0(const QString& argv0);

// The folder of the program's own file (links resolved): where libPwdCall.so and the
// companion programs are found.
QString programDir();

// Replaces programDir() for tests; an empty text restores the real folder.
void setProgramDirOverride(const QString& dir);

}  // namespace platform
