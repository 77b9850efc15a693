#include "platform/run_lock.h"

#include "platform/private_files.h"
#include "platform/site_owner.h"
#include "platform/site_user.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

RunLock::~RunLock() { release(); }

namespace {

// Opens the lock file, made when missing for the site (its owner and group, and the mode that
// lets every user who may write the database open it). A file this user may read but not write
// is locked all the same: a lock needs no write access.
int openLockFile(const InFolder& at, const QString& path) {
    // Close-on-exec: a program started later must not inherit the lock and outlive us with it.
    const int flags = O_CLOEXEC | O_NOFOLLOW | O_NOCTTY;
    const int dir = at.folder.get();
    const char* name = at.name.constData();
    for (int tries = 0; tries < 100; ++tries) {
        int fd = ::openat(dir, name, flags | O_RDWR);
        if (fd < 0 && errno == EACCES) {
            const int e = errno;
            fd = ::openat(dir, name, flags | O_RDONLY | O_NONBLOCK);   // a FIFO never waited on
            if (fd < 0) errno = e;
        }
        if (fd >= 0) {
            // A second name of another file, put here by whoever may write the folder, is not
            // the site's lock.
            struct stat st {};
            if (::fstat(fd, &st) == 0 && st.st_nlink > 1) {
                ::close(fd);
                errno = EMLINK;
                return -1;
            }
            return fd;
        }
        if (errno == EACCES) return -1;
        if (errno != ENOENT) return -1;
        fd = ::openat(dir, name, flags | O_RDWR | O_CREAT | O_EXCL, 0600);
        if (fd >= 0) {
            giveToSite(fd, path);
            return fd;
        }
        if (errno != EEXIST) return -1;   // EEXIST: made meanwhile, or a link: opened again
    }
    return -1;
}

}  // namespace

RunLock::Outcome RunLock::tryAcquire(const QString& path, QString* error) {
    release();
    InFolder at;
    QString refused;
    if (!folderOf(path, &at, &refused)) {
        if (error) *error = QStringLiteral("%1: %2").arg(path, refused);
        return Outcome::Unavailable;
    }
    const int fd = openLockFile(at, path);
    if (fd < 0) {
        const int e = errno;
        if (e == ELOOP) return Outcome::Link;
        if (error) {
            struct stat st {};
            const bool there = ::fstatat(at.folder.get(), at.name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0;
            QString cause = QString::fromLocal8Bit(std::strerror(e));
            if (e == EMLINK && there) cause = hardLinkRefused(st.st_nlink);
            // A file another user left (a run as root of an earlier build) is named with its owner.
            else if (e == EACCES && there && st.st_uid != ::geteuid())
                cause += QStringLiteral(" (%1, %2)").arg(userName(st.st_uid), QStringLiteral("%1").arg(st.st_mode & 07777, 4, 8, QChar('0')));
            *error = QStringLiteral("%1: %2").arg(path, cause);
        }
        return Outcome::Unavailable;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int e = errno;
        ::close(fd);
        if (e == EWOULDBLOCK) return Outcome::HeldElsewhere;
        if (error) *error = QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(e)));
        return Outcome::Unavailable;
    }
    fd_ = fd;
    return Outcome::Taken;
}

void RunLock::release() {
    if (fd_ < 0) return;
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
}

}  // namespace platform
