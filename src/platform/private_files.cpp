#include "platform/private_files.h"

#include <QDir>
#include <QFileInfo>
#include <sys/stat.h>

namespace platform {

bool makePrivateDirs(const QString& path) {
    if (path.isEmpty()) return false;
    const QString abs = QFileInfo(path).absoluteFilePath();
    if (QFileInfo(abs).isDir()) return true;
    const QString parent = QFileInfo(abs).absolutePath();
    if (parent != abs && !makePrivateDirs(parent)) return false;
    return QDir().mkdir(abs, kOwnerOnlyDir) || QFileInfo(abs).isDir();
}

bool openPrivateAppend(QFile& file) {
    return file.open(QIODevice::WriteOnly | QIODevice::Append, kOwnerOnlyFile);
}

void keepPrivate(const QString& path, bool existed) {
    if (!existed) QFile::setPermissions(path, kOwnerOnlyFile);
}

void restrictNewFiles() { ::umask(077); }

}  // namespace platform
