#include "platform/replace_file.h"

#include "platform/private_files.h"
#include "platform/site_owner.h"
#include "platform/site_user.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <csignal>
#include <dirent.h>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

FileWriteError::FileWriteError(const QString& p, const QString& c, bool r)
    : std::runtime_error((p + QStringLiteral(": ") + c).toStdString()), path(p), cause(c), replaced(r) {}

namespace {

QString systemCause(int e) { return QString::fromLocal8Bit(std::strerror(e)); }

// Temporary files of `name` are ".<name>.<pid>.tmp": one per process, so two processes never
// write into one, and one whose process is gone is known as left over.
QString tempPrefix(const QString& name) { return '.' + name + '.'; }

// Removes what a killed run left of its own replacement of the file, so it never piles up.
void removeLeftovers(int folder, const QString& name) {
    const QString prefix = tempPrefix(name);
    const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) return;
    DIR* dir = ::fdopendir(listing);
    if (!dir) {
        ::close(listing);
        return;
    }
    while (const struct dirent* e = ::readdir(dir)) {
        const QString entry = QFile::decodeName(e->d_name);
        if (!entry.startsWith(prefix) || !entry.endsWith(QLatin1String(".tmp"))) continue;
        bool ok = false;
        const pid_t pid = entry.mid(prefix.size()).chopped(4).toInt(&ok);
        if (!ok || pid <= 0 || pid == ::getpid()) continue;
        if (::kill(pid, 0) == 0 || errno != ESRCH) continue;   // its writer may still be at work
        ::unlinkat(folder, e->d_name, 0);
    }
    ::closedir(dir);
}

// Every byte written, a short write carried on, an interrupted one repeated.
bool writeAll(int fd, const QByteArray& bytes) {
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) {
            errno = EIO;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

bool syncFolder(int folder) {
    const int fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    const int e = errno;
    ::close(fd);
    errno = e;
    return ok;
}

// A file of another user is replaced by a new file of this one. Root gives it back its owner;
// any other user only its group (where this user belongs to it) and mode, so the file is
// replaced only where its owner can still write it afterwards, through that group or as any
// user may. Empty when it can be.
QString ownerWouldLoseIt(const QString& path, const struct stat& old, OldMode mode) {
    if (::geteuid() == 0 || old.st_uid == ::geteuid()) return {};
    const gid_t group = inGroup(old.st_gid) ? old.st_gid : ::getegid();
    const mode_t kept = mode == OldMode::Keep ? old.st_mode & 07777 : newFileMode(path, group);
    if ((kept & 002) || ((kept & 020) && userInGroup(old.st_uid, group))) return {};
    return QStringLiteral("다른 사용자(%1)의 파일입니다. 이 사용자가 바꿔 쓰면 그 사용자가 이 파일을 쓸 수 없게 되므로 "
                          "바꾸지 않았습니다. 그 사용자나 root로 실행하십시오.")
        .arg(userName(old.st_uid));
}

// What stands in the way of replacing the file `at.name` in its folder, before anything is
// written: empty when nothing.
QString refusal(const InFolder& at, const QString& path, OldMode mode, struct stat* old, bool* existed) {
    *existed = ::fstatat(at.folder.get(), at.name.constData(), old, AT_SYMLINK_NOFOLLOW) == 0;
    if (!*existed) return errno == ENOENT ? QString() : systemCause(errno);
    if (S_ISLNK(old->st_mode)) return linkRefused();
    if (!S_ISREG(old->st_mode)) return QStringLiteral("일반 파일이 아닙니다.");
    if (::faccessat(at.folder.get(), at.name.constData(), W_OK, 0) != 0) {
        const QString cause = systemCause(errno);
        if (errno != EACCES || old->st_uid == ::geteuid()) return cause;
        // Left by a run as root of an earlier build, which made what it wrote root's only.
        return QStringLiteral("%1: 이 사용자(%2)가 쓸 수 없는 %3의 파일입니다(권한 %4). 이전 버전이 root로 실행하며 "
                              "남긴 파일일 수 있습니다. root로 chown %5 '%6' 하여 이 사용자에게 돌려준 뒤에 다시 "
                              "실행하십시오.\ra file of %3 (mode %4) this user (%2) may not write, which a run as "
                              "root of an earlier build may have left: give it to this user as root (chown %5 '%6'), "
                              "then start the run again")
            .arg(cause, userName(::geteuid()), userName(old->st_uid),
                 QStringLiteral("%1").arg(old->st_mode & 07777, 4, 8, QChar('0')), QString::number(::geteuid()), path);
    }
    return ownerWouldLoseIt(path, *old, mode);
}

}  // namespace

namespace {
// The folder of `path`, walked to: what follows is done through its descriptor.
InFolder folderOrThrow(const QString& path) {
    InFolder at;
    QString why;
    if (!folderOf(path, &at, &why)) throw FileWriteError(path, why);
    return at;
}
}  // namespace

void checkReplaceable(const QString& path, OldMode mode) {
    InFolder at;
    QString why;
    if (!folderOf(path, &at, &why)) {
        if (errno == ENOENT) return;   // its folder is made with it
        throw FileWriteError(path, why);
    }
    struct stat old {};
    bool existed = false;
    if (const QString why = refusal(at, path, mode, &old, &existed); !why.isEmpty()) throw FileWriteError(path, why);
}

void replaceFile(const QString& path, const QByteArray& bytes, OldMode mode) {
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    const InFolder at = folderOrThrow(path);
    const int dir = at.folder.get();
    struct stat old {};
    bool existed = false;
    if (const QString why = refusal(at, path, mode, &old, &existed); !why.isEmpty()) throw FileWriteError(path, why);
    removeLeftovers(dir, info.fileName());

    const QString tempName = tempPrefix(info.fileName()) + QString::number(::getpid()) + ".tmp";
    const QString temp = folder + '/' + tempName;
    const QByteArray tempLocal = QFile::encodeName(tempName);
    ::unlinkat(dir, tempLocal.constData(), 0);   // this process's own, from a write that failed half way
    const int fd = ::openat(dir, tempLocal.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        // Something put at the temporary name meanwhile is named: a link is never written through.
        const int e = errno;
        throw FileWriteError(path, e == EEXIST ? temp + QStringLiteral(": ") + systemCause(e) : systemCause(e));
    }
    const auto fail = [&](int e, bool opened) {
        if (opened) ::close(fd);
        ::unlinkat(dir, tempLocal.constData(), 0);
        throw FileWriteError(path, systemCause(e));
    };
    if (existed) {
        // The file keeps its owner where this user may give it (root), else its group where
        // this user belongs to it; its mode unless it is to be no wider than a new one.
        if ((old.st_uid != ::geteuid() || old.st_gid != ::getegid()) &&
            ::fchown(fd, old.st_uid, old.st_gid) != 0 &&
            (errno != EPERM || (inGroup(old.st_gid) && ::fchown(fd, uid_t(-1), old.st_gid) != 0 && errno != EPERM)))
            fail(errno, true);
        struct stat made {};
        if (::fstat(fd, &made) != 0) fail(errno, true);
        if (::fchmod(fd, mode == OldMode::Keep ? old.st_mode & 07777 : newFileMode(path, made.st_gid)) != 0)
            fail(errno, true);
    } else {
        giveToSite(fd, path);
    }
    if (!writeAll(fd, bytes) || ::fsync(fd) != 0) fail(errno, true);
    if (::close(fd) != 0) fail(errno, false);
    if (::renameat(dir, tempLocal.constData(), dir, at.name.constData()) != 0) fail(errno, false);
    // The new name is lasting only once the folder that holds it is on disk too.
    if (!syncFolder(dir))
        throw FileWriteError(path,
                             QStringLiteral("새 내용으로 바뀌었으나 그 폴더를 디스크에 기록하지 못했습니다(%1). 정전되면 "
                                            "바뀐 내용이 남지 않을 수 있습니다.\rthe file holds its new text, but its "
                                            "folder could not be synced (%1): the change may not survive a power loss")
                                 .arg(systemCause(errno)),
                             true);
}

}  // namespace platform
