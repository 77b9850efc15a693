/*
 * Maps Windows-style paths onto one local folder that stands for drive C:. driveRoot takes that
 * folder from TAVIX_DRIVE_C, or else from the user's data folder. mapPath removes any drive letter
 * and walks the components below that root, matching each one ignoring case against what already
 * exists. localPath sends only paths that look like Windows paths through mapPath.
 */
#include "platform/drive.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace platform {

QString driveRoot() {
    const QString env = qEnvironmentVariable("TAVIX_DRIVE_C");
    if (!env.isEmpty()) return QDir::cleanPath(QDir(env).absolutePath());
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty()) base = QDir::homePath() + "/.local/share";
    return QDir::cleanPath(base + "/tavix/c");
}

namespace {

bool hasDriveLetter(const QString& p) {
    return p.size() >= 2 && p[1] == ':' && p[0].isLetter();
}

// The entry of dir whose name equals part ignoring case; part itself when none does.
QString matchEntry(const QString& dir, const QString& part) {
    // The exact name is tried first, so the folder is listed only when the case differs or the
    // entry is missing.
    if (QFileInfo::exists(dir + "/" + part)) return part;
    const QStringList entries =
        QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& e : entries) {
        if (e.compare(part, Qt::CaseInsensitive) == 0) return e;
    }
    return part;
}

}  // namespace

QString mapPath(const QString& windowsPath) {
    const QString root = driveRoot();
    const QString clean = QDir::cleanPath(windowsPath);
    // Without this check, mapping an already mapped path would nest the root inside itself.
    if (clean == root || clean.startsWith(root + "/")) return windowsPath;
    QString p = windowsPath;
    p.replace('\\', '/');
    // Any letter is dropped, so "D:\x" and "C:\x" both map to root/x.
    if (hasDriveLetter(p)) p = p.mid(2);
    QStringList resolved;          // components below the root, as found or as written
    for (const QString& part : p.split('/', Qt::SkipEmptyParts)) {
        if (part == ".") continue;
        if (part == "..") {
            // A ".." at the root is dropped: "\..\x" maps to root/x.
            if (!resolved.isEmpty()) resolved.removeLast();
            continue;
        }
        // Each component is looked up below the names already matched, so "C:\TAVIX\Db" searches
        // root/tavix once "tavix" exists.
        const QString dir = resolved.isEmpty() ? root : root + "/" + resolved.join('/');
        resolved << matchEntry(dir, part);
    }
    QString out = resolved.isEmpty() ? root : root + "/" + resolved.join('/');
    if (p.endsWith('/')) out += "/";
    return out;
}

QString localPath(const QString& path) {
    if (path.contains('\\') || hasDriveLetter(path)) return mapPath(path);
    return path;
}

QString windowsDir() { return mapPath(QStringLiteral("C:\\Windows")); }

}  // namespace platform
