#include "server/file_guard.h"

#include "platform/safe_walk.h"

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
    // A file in a pinned folder is named by the folder's own path, not its descriptor's.
    const QString shown = QFile::decodeName(platform::shownPath(path).c_str());
    if (fd < 0) {
        // SQLite opens every file without following a link at its end.
        const int e = errno;
        refused() = e == ELOOP && (flags & O_NOFOLLOW)
                        ? QStringLiteral("%1 is a symbolic link: the server never opens a file through a link").arg(shown)
                        : shown + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(e));
        errno = e;
        return fd;
    }
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink > 1) {
        ::close(fd);
        refused() = QStringLiteral("%1 is a file of %2 names (a hard link): the server never opens a file through a "
                                   "second name, which may have been put there for a file elsewhere; copy it to a file "
                                   "of one name, or remove its other name, then start again")
                        .arg(shown)
                        .arg(qulonglong(st.st_nlink));
        errno = EMLINK;
        return -1;
    }
    // The database a run walked to at its start is opened only as long as its name still
    // stands for it.
    dev_t dev = 0;
    ino_t ino = 0;
    std::string pinned;
    if (platform::pinnedFile(path, &dev, &ino, &pinned) && (st.st_dev != dev || st.st_ino != ino)) {
        ::close(fd);
        refused() = QStringLiteral("%1 is no longer the file this run opened at its start (another file was put at its "
                                   "name): the server opens only that file")
                        .arg(QFile::decodeName(pinned.c_str()));
        errno = ESTALE;
        return -1;
    }
    if (!refused().isEmpty()) refused().clear();   // what an earlier try refused is not the cause
    return fd;
}

}  // namespace

namespace {

sqlite3_vfs unixVfs;
sqlite3_vfs pinnedVfs;

// SQLite makes a file's full path by following every link in it, which would take a path
// through a pinned folder's descriptor back to the folder's name: such a path is taken as it is.
int fullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
    if (std::strncmp(name, "/proc/self/fd/", 14) == 0) {
        const size_t n = std::strlen(name);
        if (n + 1 > size_t(size)) return SQLITE_CANTOPEN;
        std::memcpy(out, name, n + 1);
        return SQLITE_OK;
    }
    return unixVfs.xFullPathname(&unixVfs, name, size, out);
}

}  // namespace

void guardDatabaseFileOpens() {
    // The unix VFSes share one table of system calls.
    sqlite3_vfs* vfs = sqlite3_vfs_find("unix");
    if (!vfs || vfs->iVersion < 3 || systemOpen) return;
    systemOpen = reinterpret_cast<OpenCall>(vfs->xGetSystemCall(vfs, "open"));
    if (systemOpen) vfs->xSetSystemCall(vfs, "open", reinterpret_cast<sqlite3_syscall_ptr>(openOneName));
    unixVfs = *vfs;
    pinnedVfs = *vfs;
    pinnedVfs.zName = "unix-pinned";
    pinnedVfs.xFullPathname = fullPathname;
    sqlite3_vfs_register(&pinnedVfs, 1);
}

QString takeRefusedOpen() {
    QString r;
    r.swap(refused());
    return r;
}

}  // namespace server
