/*
 * Rebuilds a Windows-style executable path from argv0 and finds the folder of the program's own
 * file. A test can replace that folder through a function-local static text.
 */
#include "platform/exe_name.h"

#include <QDir>
#include <QFileInfo>

namespace platform {

namespace {

QString& programDirOverride() {
    static QString dir;
    return dir;
}

// Where the shell found a command given without a slash.
QString findOnPath(const QString& name) {
    const QStringList dirs = qEnvironmentVariable("PATH").split(':', Qt::SkipEmptyParts);
    for (const QString& d : dirs) {
        const QFileInfo fi(QDir(d).absoluteFilePath(name));
        if (fi.isFile() && fi.isExecutable()) return fi.absoluteFilePath();
    }
    return {};
}

}  // namespace

QString exeNameFromArgv0(const QString& argv0) {
    QString path;
    if (!argv0.contains('/')) path = findOnPath(argv0);
    // This is reached for a name with a slash, and for a bare name that PATH does not hold.
    if (path.isEmpty()) path = QDir::current().absoluteFilePath(argv0);
    path = QDir::cleanPath(path);
    const QString file = path.mid(path.lastIndexOf('/') + 1);
    // A leading dot marks a hidden file, not an extension.
    if (file.lastIndexOf('.') <= 0) path += QStringLiteral(".EXE");
    // For example, "/usr/bin/tavix" becomes "/USR/BIN/TAVIX.EXE".
    return path.toUpper();
}

QString programDir() {
    if (!programDirOverride().isEmpty()) return programDirOverride();
    const QFileInfo self(QStringLiteral("/proc/self/exe"));
    // The canonical path of /proc/self/exe resolves links.
    return QFileInfo(self.canonicalFilePath()).absolutePath();
}

void setProgramDirOverride(const QString& dir) { programDirOverride() = dir; }

}  // namespace platform
