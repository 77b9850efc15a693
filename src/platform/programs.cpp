#include "platform/programs.h"

#include "platform/drive.h"
#include "platform/exe_name.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStorageInfo>
#include <QThread>
#include <QUrl>

namespace platform {

namespace {

ProgramHooks& hooks() {
    static ProgramHooks h;
    return h;
}

// The entry of dir named like name ignoring case, as an absolute path; empty when none.
QString findIgnoringCase(const QString& dir, const QString& name) {
    if (QFileInfo(dir + "/" + name).isFile()) return dir + "/" + name;
    const QStringList entries = QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& e : entries) {
        if (e.compare(name, Qt::CaseInsensitive) == 0) return dir + "/" + e;
    }
    return {};
}

}  // namespace

QString resolveProgram(const QString& program) {
    if (program.isEmpty()) return {};
    QString dir, name;
    if (program.contains('\\') || program.contains('/') || program.contains(':')) {
        const QString mapped = localPath(program);
        const QFileInfo fi(mapped);
        if (!fi.isAbsolute()) return {};
        dir = fi.absolutePath();
        name = fi.fileName();
    } else {
        dir = programDir();
        name = program;
    }
    QString found = findIgnoringCase(dir, name);
    if (found.isEmpty() && name.endsWith(QStringLiteral(".exe"), Qt::CaseInsensitive))
        found = findIgnoringCase(dir, name.chopped(4));
    return found;
}

bool startDetached(const QString& program, const QStringList& args) {
    const QString path = resolveProgram(program);
    if (path.isEmpty()) return false;
    if (hooks().startDetached) return hooks().startDetached(path, args);
    return QProcess::startDetached(path, args, QFileInfo(path).absolutePath());
}

bool openDocument(const QString& path) {
    const QString local = QFileInfo(localPath(path)).absoluteFilePath();
    if (hooks().openDocument) return hooks().openDocument(local);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(local));
}

qint64 freeSpace(const QString& path) {
    QString local = QFileInfo(localPath(path)).absoluteFilePath();
    if (hooks().freeSpace) return hooks().freeSpace(local);
    while (!QFileInfo::exists(local) && local != "/") local = QFileInfo(local).absolutePath();
    const QStorageInfo info(local);
    return info.isValid() ? info.bytesAvailable() : -1;
}

qint64 fileSize(const QString& path) {
    const QString local = localPath(path);
    if (hooks().fileSize) return hooks().fileSize(local);
    const QFileInfo fi(local);
    return fi.isFile() ? fi.size() : -1;
}

void sleepMs(int ms) {
    if (hooks().sleepMs) return hooks().sleepMs(ms);
    if (ms > 0) QThread::msleep(static_cast<unsigned long>(ms));
}

void setProgramHooks(const ProgramHooks& h) { hooks() = h; }
ProgramHooks programHooks() { return hooks(); }

}  // namespace platform
