#include "platform/private_files.h"

#include "platform/site_owner.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

QString notRegular() { return QStringLiteral("일반 파일이 아닙니다."); }

QString systemCause(int e) { return QString::fromLocal8Bit(std::strerror(e)); }

}  // namespace

QString walkRefusal(const Walked& walked) {
    if (walked.unsafe.empty()) return systemCause(walked.error);
    return QStringLiteral("안전하지 않은 링크라 따라가지 않습니다: ") + QString::fromStdString(walked.unsafe);
}

bool folderOf(const QString& path, InFolder* out, QString* why) {
    const QString abs = QFileInfo(path).absoluteFilePath();
    const QString name = QFileInfo(abs).fileName();
    Walked w = walkPath(QFile::encodeName(QFileInfo(abs).absolutePath()).toStdString());
    if (w.ok() && !S_ISDIR(w.st.st_mode)) w.error = ENOTDIR;
    if (!w.ok() || name.isEmpty()) {
        if (why) *why = walkRefusal(w);
        errno = w.ok() ? EISDIR : w.error;
        return false;
    }
    out->folder = std::move(w.thing);
    out->name = QFile::encodeName(name);
    return true;
}

int reopen(int pathFd, int flags) {
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(pathFd);
    return ::open(self.constData(), flags | O_CLOEXEC);
}

bool makePrivateDir(const QString& path) {
    InFolder at;
    if (!folderOf(path, &at)) return false;
    if (::mkdirat(at.folder.get(), at.name.constData(), 0700) != 0) return false;
    // Given to the site through the folder itself: its name may be another's link by now.
    const int fd = ::openat(at.folder.get(), at.name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid()) {
        ::close(fd);
        errno = EEXIST;   // not the folder made here: another took its name
        return false;
    }
    giveToSite(fd, path);
    ::close(fd);
    return true;
}

namespace {
bool isFolder(const QString& path) {
    const Walked w = walkPath(QFile::encodeName(path).toStdString());
    return w.ok() && S_ISDIR(w.st.st_mode);
}
}  // namespace

bool makePrivateDirs(const QString& path) {
    if (path.isEmpty()) return false;
    const QString abs = QFileInfo(path).absoluteFilePath();
    if (isFolder(abs)) return true;
    const QString parent = QFileInfo(abs).absolutePath();
    if (parent != abs && !makePrivateDirs(parent)) return false;
    if (makePrivateDir(abs)) return true;
    return errno == EEXIST && isFolder(abs);   // made meanwhile by another run
}

bool openPrivateAppend(QFile& file, QString* error) {
    return openNoFollow(file, file.fileName(), WriteMode::Append, error);
}

QString linkRefused() { return QStringLiteral("링크입니다. 링크를 따라 쓰지 않습니다."); }

QString hardLinkRefused(nlink_t names) {
    return QStringLiteral("하드 링크입니다(이름 %1개). 다른 파일일 수 있어 쓰지 않습니다.").arg(qulonglong(names));
}

namespace {

// Why a file could not be written: a file whose mode lets no one write it (0444), which the
// system's own files keep even for root, is the cause, whatever the call that failed says
// (Qt: "Unknown error").
QString writeCause(const struct stat& st, int e, const QString& otherwise = {}) {
    if ((st.st_mode & 0222) == 0)
        return QStringLiteral("아무도 쓸 수 없는 파일입니다(권한 %1).").arg(st.st_mode & 07777, 4, 8, QChar('0'));
    if (e != 0 || otherwise.isEmpty()) return systemCause(e);
    return otherwise;
}

// Gives an opened descriptor to `file` when it is a regular file, blocking again; else closes it.
bool adoptRegular(QFile& file, int fd, QIODevice::OpenMode mode, QString* error) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        if (error) *error = notRegular();
        return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    errno = 0;
    if (!file.open(fd, mode, QFileDevice::AutoCloseHandle)) {
        const int e = errno;
        ::close(fd);
        if (error) *error = writeCause(st, e, file.errorString());
        return false;
    }
    return true;
}

}  // namespace

QString notRegularFile(const QString& path) {
    const Walked w = walkPath(QFile::encodeName(path).toStdString());
    if (!w.ok()) return {};
    return S_ISREG(w.st.st_mode) ? QString() : notRegular();
}

bool openRegularRead(QFile& file, const QString& path, QString* error, bool* missing) {
    if (missing) *missing = false;
    const Walked w = walkPath(QFile::encodeName(path).toStdString());
    if (!w.ok()) {
        if (missing) *missing = w.error == ENOENT || w.error == ENOTDIR;
        if (error) *error = walkRefusal(w);
        errno = w.error;
        return false;
    }
    // A FIFO or a device is told by what the walk reached, never opened: its open could wait.
    if (!S_ISREG(w.st.st_mode)) {
        if (error) *error = notRegular();
        return false;
    }
    const int fd = reopen(w.thing.get(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        if (error) *error = systemCause(errno);
        return false;
    }
    return adoptRegular(file, fd, QIODevice::ReadOnly, error);
}

bool openNoFollow(QFile& file, const QString& path, WriteMode mode, QString* error) {
    const auto fail = [&](const QString& why) {
        if (error) *error = why;
        return false;
    };
    InFolder at;
    QString refused;
    if (!folderOf(path, &at, &refused)) return fail(refused);
    const bool reads = mode == WriteMode::AppendRead;
    const int flags = O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK |
                      (reads ? (O_RDWR | O_APPEND) : (O_WRONLY | O_APPEND));
    // A file made here is told apart from one that was there, so that only the new one is
    // given to the site's owner.
    int fd = -1;
    bool made = false;
    for (int tries = 0; fd < 0 && tries < 100; ++tries) {
        fd = ::openat(at.folder.get(), at.name.constData(), flags);
        if (fd >= 0 || errno != ENOENT) break;
        fd = ::openat(at.folder.get(), at.name.constData(), flags | O_CREAT | O_EXCL, 0600);
        made = fd >= 0;
        if (fd < 0 && errno != EEXIST) break;   // EEXIST: made meanwhile, or a link: opened again
    }
    if (fd < 0) {
        const int e = errno;
        if (e == ELOOP) return fail(linkRefused());
        if (e == ENXIO) return fail(notRegular());
        return fail(systemCause(e));
    }
    if (made) giveToSite(fd, path);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(notRegular());
    }
    // A second name of a file may have been put here by whoever may write the folder: what is
    // written would go to a file elsewhere.
    if (st.st_nlink > 1) {
        ::close(fd);
        return fail(hardLinkRefused(st.st_nlink));
    }
    const QIODevice::OpenMode m = reads ? (QIODevice::ReadWrite | QIODevice::Append)
                                        : (QIODevice::WriteOnly | QIODevice::Append);
    return adoptRegular(file, fd, m, error);
}

void restrictNewFiles() { ::umask(077); }

}  // namespace platform
