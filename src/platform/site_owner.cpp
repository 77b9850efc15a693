#include "platform/site_owner.h"

#include "platform/drive.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

struct Site {
    bool known = false;
    uid_t uid = 0;
    gid_t gid = 0;
    mode_t mode = 0600;    // of a new file
    QStringList folders;   // canonical
};

std::mutex& siteMutex() {
    static std::mutex m;
    return m;
}

Site& currentSite() {
    static Site s;
    return s;
}

Site site() {
    std::lock_guard lock(siteMutex());
    return currentSite();
}

// The path with its folder's links resolved, the last part as it is (a file just made, which
// a link never is here).
QString canonicalPlace(const QString& path) {
    const QFileInfo info(path);
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? QString() : folder + '/' + info.fileName();
}

bool inSite(const Site& s, const QString& path) {
    if (!s.known) return false;
    const QString place = canonicalPlace(path);
    if (place.isEmpty()) return false;
    for (const QString& f : s.folders)
        if (place.startsWith(f.endsWith('/') ? f : f + '/')) return true;
    return false;
}

// Read and write for each class the reference lets write; read alone for one it lets read.
mode_t fileModeOf(mode_t reference) {
    mode_t m = 0600;
    if (reference & 020) m |= 060;
    else if (reference & 040) m |= 040;
    if (reference & 02) m |= 06;
    else if (reference & 04) m |= 04;
    return m;
}

// A folder's mode for files of `mode`: search wherever reading is allowed.
mode_t folderModeOf(mode_t mode) { return mode | ((mode & 0444) >> 2); }

}  // namespace

void setSiteOwner(const QString& reference) {
    Site s;
    struct stat st {};
    if (!reference.isEmpty() && ::stat(QFile::encodeName(reference).constData(), &st) == 0) {
        s.known = true;
        s.uid = st.st_uid;
        s.gid = st.st_gid;
        s.mode = fileModeOf(st.st_mode);
        const QString own = S_ISDIR(st.st_mode) ? reference : QFileInfo(reference).absolutePath();
        for (const QString& folder : {driveRoot(), own}) {
            const QString canonical = QFileInfo(folder).canonicalFilePath();
            if (!canonical.isEmpty() && !s.folders.contains(canonical)) s.folders << canonical;
        }
    }
    std::lock_guard lock(siteMutex());
    currentSite() = s;
}

mode_t newFileMode(const QString& path, gid_t group) {
    const Site s = site();
    if (!inSite(s, path)) return 0600;
    return group == s.gid ? s.mode : s.mode & ~mode_t(070);
}

bool giveToSite(int fd, const QString& path) {
    const Site s = site();
    if (!inSite(s, path)) return true;
    const QByteArray local = QFile::encodeName(path);
    struct stat st {};
    if ((fd >= 0 ? ::fstat(fd, &st) : ::lstat(local.constData(), &st)) != 0) return false;
    if (S_ISLNK(st.st_mode)) return true;   // never through a link
    bool ok = true;
    // Root gives the owner and the group; any other user only the group, and only one it
    // belongs to.
    const bool root = ::geteuid() == 0;
    if ((root && st.st_uid != s.uid) || st.st_gid != s.gid) {
        const uid_t uid = root ? s.uid : uid_t(-1);
        ok = (fd >= 0 ? ::fchown(fd, uid, s.gid) : ::lchown(local.constData(), uid, s.gid)) == 0;
    }
    // The site's access only with the site's owner and group: a file left of another group
    // opens to no one more than its maker.
    if (!ok) return false;
    const mode_t mode = S_ISDIR(st.st_mode) ? folderModeOf(s.mode) : s.mode;
    if ((st.st_mode & 07777) != mode && (fd >= 0 ? ::fchmod(fd, mode) : ::chmod(local.constData(), mode)) != 0)
        return false;
    return true;
}

}  // namespace platform
