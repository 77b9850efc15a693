#include "form/err_log.h"

#include "platform/drive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tables {

QString errLogPath() { return platform::mapPath(QStringLiteral("c:\\tavix\\db\\ErrLog.txt")); }

void appendErrLog(const QString& line) {
    const QString path = errLogPath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    const bool fresh = !file.exists();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) return;
    // It names the site's tables: for its owner's eyes only.
    if (fresh) file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write((line + QStringLiteral("\r\n")).toUtf8());
}

}  // namespace tables
