#include "server/file_guard.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace server {

namespace {

using OpenCall = int (*)(const char*, int, int);
OpenCall systemOpen = nullptr;

QString& refused() {
    thread_local QString r;
    return r;
}

int openOneName(const char* path, int flags, int mode) {
    const int fd = systemOpen(path, flags, mode);
    if (fd < 0) {
        // SQLite opens every file without following a link at its end.
        const int e = errno;
        refused() = e == ELOOP && (flags & O_NOFOLLOW)
                        ? QStringLiteral("%1 is a symbolic link: the server never opens a file through a link")
                              .arg(QFile::decodeName(path))
                        : QFile::decodeName(path) + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(e));
        errno = e;
        return fd;
    }
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink > 1) {
        ::close(fd);
        refused() = QStringLiteral("%1 is a file of %2 names (a hard link): the server never opens a file through a "
                                   "second name, which may have been put there for a file elsewhere")
                        .arg(QFile::decodeName(path))
                        .arg(qulonglong(st.st_nlink));
        errno = EMLINK;
        return -1;
    }
    if (!refused().isEmpty()) refused().clear();   // what an earlier try refused is not the cause
    return fd;
}

}  // namespace

void guardDatabaseFileOpens() {
    // The unix VFSes share one table of system calls.
    sqlite3_vfs* vfs = sqlite3_vfs_find("unix");
    if (!vfs || vfs->iVersion < 3 || systemOpen) return;
    systemOpen = reinterpret_cast<OpenCall>(vfs->xGetSystemCall(vfs, "open"));
    if (systemOpen) vfs->xSetSystemCall(vfs, "open", reinterpret_cast<sqlite3_syscall_ptr>(openOneName));
}

QString takeRefusedOpen() {
    QString r;
    r.swap(refused());
    return r;
}

}  // namespace server
