#include "platform/drive.h"

#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QStandardPaths>

namespace platform {

QString driveRoot() {
    const QString env = QProcessEnvironment::systemEnvironment().value("TAVIX_DRIVE_C");
    if (!env.isEmpty()) return QDir::cleanPath(QDir(env).absolutePath());
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty()) base = QDir::homePath() + "/.local/share";
    return QDir::cleanPath(base + "/tavix/c");
}

QString mapPath(const QString& windowsPath) {
    const QString root = driveRoot();
    QString p = windowsPath;
    if (p.startsWith(root + "/") || p == root) return p;
    p.replace('\\', '/');
    if (p.size() >= 2 && p[1] == ':') p = p.mid(2);
    const bool trailingSlash = p.endsWith('/');
    QString cur = root;
    const QStringList parts = p.split('/', Qt::SkipEmptyParts);
    bool exists = true;
    for (const QString& part : parts) {
        if (part == ".") continue;
        QString next = part;
        if (exists) {
            QDir dir(cur);
            if (!QFileInfo::exists(cur + "/" + part)) {
                const QStringList entries = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
                bool found = false;
                for (const QString& e : entries) {
                    if (e.compare(part, Qt::CaseInsensitive) == 0) { next = e; found = true; break; }
                }
                if (!found) exists = false;
            }
        }
        cur += "/" + next;
    }
    if (trailingSlash) cur += "/";
    return cur;
}

QString windowsDir() { return mapPath(QStringLiteral("C:\\Windows")); }

}  // namespace platform
