#include "platform/programs.h"

#include "platform/drive.h"
#include "platform/exe_name.h"
#include "platform/password.h"
#include "platform/private_files.h"
#include "platform/safe_walk.h"
#include "platform/site_user.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStorageInfo>
#include <QThread>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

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

namespace {

// An open file holding the password, for the started program's provider; -1 when none.
int passwordHandle(const QByteArray& password) {
    const int fd = ::memfd_create("tavix-password", MFD_CLOEXEC);
    if (fd < 0) return -1;
    if (::fchmod(fd, 0600) != 0 || ::write(fd, password.constData(), size_t(password.size())) != password.size()) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

QString settingUnusableByStartedProgram() {
    const QString script = qEnvironmentVariable("TAVIX_UI_SCRIPT");
    if (script.isEmpty()) return {};
    QFile file;
    QString why;
    if (!openRegularRead(file, script, &why)) return QStringLiteral("TAVIX_UI_SCRIPT %1: %2").arg(script, why);
    const QString log = script + QStringLiteral(".log");
    InFolder at;
    if (!folderOf(log, &at, &why)) return QStringLiteral("%1: %2").arg(log, why);
    struct stat st {};
    const bool there = ::fstatat(at.folder.get(), at.name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    if (there ? ::faccessat(at.folder.get(), at.name.constData(), W_OK, AT_EACCESS) == 0
              : ::faccessat(at.folder.get(), ".", W_OK | X_OK, AT_EACCESS) == 0)
        return {};
    return QStringLiteral("%1: %2").arg(there ? log : QFileInfo(log).absolutePath(),
                                        QString::fromLocal8Bit(std::strerror(errno)));
}

bool isThisProgram(const QString& path) {
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    if (self.isEmpty()) return false;
    const QString mine = QFileInfo(programDir() + '/' + QFileInfo(self).fileName()).canonicalFilePath();
    return !mine.isEmpty() && QFileInfo(path).canonicalFilePath() == mine;
}

QProcessEnvironment childEnvironment(int* handOver, bool handPassword) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    *handOver = -1;
    // The password never travels in a child's environment: a password given in the setting
    // is handed over as an open file the child's provider reads (TAVIX_DB_PASSWORD_FD); a
    // password file is read by the child itself; a handed-over file is handed on. Only this
    // program under another name gets a handle; any other program none.
    const bool inSetting = env.contains(QStringLiteral("TAVIX_DB_PASSWORD"));
    const QByteArray secret = qgetenv("TAVIX_DB_PASSWORD");
    env.remove(QStringLiteral("TAVIX_DB_PASSWORD"));
    if (!handPassword) {
        env.remove(QStringLiteral("TAVIX_DB_PASSWORD_FD"));
    } else if (inSetting) {
        *handOver = passwordHandle(secret);
        if (*handOver >= 0) env.insert(QStringLiteral("TAVIX_DB_PASSWORD_FD"), QString::number(*handOver));
        else env.remove(QStringLiteral("TAVIX_DB_PASSWORD_FD"));
    } else if (const QString* held = heldPassword(); held && workingAsSiteUser()) {
        // The provider's file was root's, read before this run became the site's user: the
        // child, started as that user, could not read it.
        *handOver = passwordHandle(held->toUtf8());
        if (*handOver >= 0) env.insert(QStringLiteral("TAVIX_DB_PASSWORD_FD"), QString::number(*handOver));
        else env.remove(QStringLiteral("TAVIX_DB_PASSWORD_FD"));
    } else if (env.contains(QStringLiteral("TAVIX_DB_PASSWORD_FD"))) {
        bool ok = false;
        const int fd = env.value(QStringLiteral("TAVIX_DB_PASSWORD_FD")).toInt(&ok);
        if (ok && fd > 2 && ::fcntl(fd, F_GETFD) >= 0) *handOver = ::dup(fd);
        if (*handOver >= 0) env.insert(QStringLiteral("TAVIX_DB_PASSWORD_FD"), QString::number(*handOver));
        else env.remove(QStringLiteral("TAVIX_DB_PASSWORD_FD"));
    }
    return env;
}

bool startDetached(const QString& program, const QStringList& args) {
    const QString path = resolveProgram(program);
    if (path.isEmpty()) return false;
    if (hooks().startDetached) return hooks().startDetached(path, args);
    int handOver = -1;
    QProcess p;
    p.setProgram(path);
    p.setArguments(args);
    p.setWorkingDirectory(QFileInfo(path).absolutePath());
    p.setProcessEnvironment(childEnvironment(&handOver, isThisProgram(path)));
    // Only the started program inherits the handle: it is open across exec for this start.
    if (handOver >= 0) ::fcntl(handOver, F_SETFD, 0);
    const bool started = p.startDetached();
    if (handOver >= 0) ::close(handOver);
    return started;
}

bool openDocument(const QString& path, const std::function<bool(const QString& localPath)>& opener) {
    const QString local = QFileInfo(localPath(path)).absoluteFilePath();
    if (hooks().openDocument) return hooks().openDocument(local);
    return opener && opener(local);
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
    // A file of a folder the run holds open (the backup's) is looked up in that folder.
    const QFileInfo fi(QFile::decodeName(pinnedOpenPath(QFile::encodeName(local).toStdString()).c_str()));
    return fi.isFile() ? fi.size() : -1;
}

void sleepMs(int ms) {
    if (hooks().sleepMs) return hooks().sleepMs(ms);
    if (ms > 0) QThread::msleep(static_cast<unsigned long>(ms));
}

void setProgramHooks(const ProgramHooks& h) { hooks() = h; }
ProgramHooks programHooks() { return hooks(); }

}  // namespace platform
