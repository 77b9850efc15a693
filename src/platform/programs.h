// Starting companion programs, opening documents, disk space, file sizes and waits.
#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>

namespace platform {

// The file a companion program name stands for: a Windows path ("c:\tavix\bin\x.exe") is
// mapped onto the drive folder, a bare name is looked for in programDir(); the file name is
// matched ignoring case, and "x.exe" is also found as "x". Empty when no such file exists.
// Never searched along PATH.
QString resolveProgram(const QString& program);

// Starts the program resolved as above, detached, without waiting. False when it is missing
// or cannot be started. The program gets this one's environment without the password, and
// only this program under another name an open file with it (see childEnvironment).
bool startDetached(const QString& program, const QStringList& args);

// What a program started from this one (as this process's user) reads of this one's settings
// and this user may not use: the UI script (read) and its log (written). Empty when it may use
// them all, else what and why.
QString settingUnusableByStartedProgram();

// Whether `path` is this program's own file under any name (a role link to it): the one
// program that is handed the password.
bool isThisProgram(const QString& path);

// The environment a started program gets: TAVIX_DB_PASSWORD never; when `handPassword` (this
// program under another name), a password given in that setting or handed to this one is
// handed over as an open file named by TAVIX_DB_PASSWORD_FD (`handOver`, to be closed after
// the start; -1 when none); any other program gets no handle and no TAVIX_DB_PASSWORD_FD.
QProcessEnvironment childEnvironment(int* handOver, bool handPassword);

// Opens a document (Windows or local path) with `opener`, the desktop's opener, which gets
// the local absolute path. False on failure. The window gives the opener: the desktop's lives
// in the GUI libraries, which a run without a window never loads.
bool openDocument(const QString& path, const std::function<bool(const QString& localPath)>& opener);

// Free bytes for this user on the disk of path (its nearest existing folder); -1 when unknown.
qint64 freeSpace(const QString& path);

// The size of a file in bytes; -1 when it does not exist.
qint64 fileSize(const QString& path);

void sleepMs(int ms);

// Test seams: each set function replaces one service; an empty function restores it.
struct ProgramHooks {
    std::function<bool(const QString& resolvedPath, const QStringList& args)> startDetached;
    std::function<bool(const QString& localPath)> openDocument;
    std::function<qint64(const QString& localPath)> freeSpace;
    std::function<qint64(const QString& localPath)> fileSize;
    std::function<void(int ms)> sleepMs;
};
void setProgramHooks(const ProgramHooks& hooks);
ProgramHooks programHooks();

}  // namespace platform
