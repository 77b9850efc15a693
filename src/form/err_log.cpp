#include "form/err_log.h"

#include "platform/drive.h"
#include "platform/private_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tables {

QString errLogPath() { return platform::mapPath(QStringLiteral("c:\\tavix\\db\\ErrLog.txt")); }

void appendErrLog(const QString& line) {
    const QString path = errLogPath();
    platform::makePrivateDirs(QFileInfo(path).absolutePath());
    QFile file(path);
    // It names the site's tables: for its owner's eyes only.
    if (!platform::openPrivateAppend(file)) return;
    file.write((line + QStringLiteral("\r\n")).toUtf8());
}

}  // namespace tables
