#include "platform/site_owner.h"

#include "platform/drive.h"
#include "platform/site_user.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

// A folder of the site and whose what is made in it is.
struct Place {
    QString folder;   // canonical
    gid_t gid = 0;
    mode_t mode = 0600;   // of a new file
};

std::mutex& siteMutex() {
    static std::mutex m;
    return m;
}

std::vector<Place>& currentPlaces() {
    static std::vector<Place> places;
    return places;
}

// The path with its folder's links resolved, the last part as it is (a file just made, which
// a link never is here).
QString canonicalPlace(const QString& path) {
    const QFileInfo info(path);
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? QString() : folder + '/' + info.fileName();
}

bool under(const QString& place, const QString& folder) {
    return place.startsWith(folder.endsWith('/') ? folder : folder + '/');
}

// The site's place that holds `path`, the database's folder before the drive folder.
std::optional<Place> placeOf(const QString& path) {
    std::vector<Place> places;
    {
        std::lock_guard lock(siteMutex());
        places = currentPlaces();
    }
    if (places.empty()) return std::nullopt;
    const QString place = canonicalPlace(path);
    if (place.isEmpty()) return std::nullopt;
    for (const Place& p : places)
        if (under(place, p.folder)) return p;
    return std::nullopt;
}

// The mode of a new file for a reference: what a database file grants, read and write, for
// each class; for a folder, read and write for each class that may write in it.
mode_t fileModeOf(const struct stat& reference) {
    const mode_t r = reference.st_mode;
    const bool folder = S_ISDIR(r);
    mode_t m = 0600;
    if (r & 020) m |= 060;
    else if (!folder && (r & 040)) m |= 040;
    if (r & 02) m |= 06;
    else if (!folder && (r & 04)) m |= 04;
    return m;
}

// A folder's mode for files of `mode`: search wherever reading is allowed.
mode_t folderModeOf(mode_t mode) { return mode | ((mode & 0444) >> 2); }

std::optional<Place> placeFor(const QString& folder, const QString& reference) {
    struct stat st {};
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    if (canonical.isEmpty() || ::stat(QFile::encodeName(reference).constData(), &st) != 0) return std::nullopt;
    return Place{canonical, st.st_gid, fileModeOf(st)};
}

}  // namespace

void setSiteOwner(const QString& reference) {
    std::vector<Place> places;
    struct stat st {};
    if (!reference.isEmpty() && ::stat(QFile::encodeName(reference).constData(), &st) == 0) {
        const QString own = S_ISDIR(st.st_mode) ? reference : QFileInfo(reference).absolutePath();
        if (auto p = placeFor(own, reference)) places.push_back(*p);
        // The drive folder is the database's when it holds it (the server PC); a client PC's,
        // whose database lies on another machine's share, is that folder's own.
        const QString drive = driveRoot();
        if (!places.empty() && under(places.front().folder + '/', QFileInfo(drive).canonicalFilePath())) {
            if (auto p = placeFor(drive, reference)) places.push_back(*p);
        } else if (auto p = placeFor(drive, drive)) {
            places.push_back(*p);
        }
    }
    std::lock_guard lock(siteMutex());
    currentPlaces() = places;
}

mode_t newFileMode(const QString& path, gid_t group) {
    const std::optional<Place> p = placeOf(path);
    if (!p) return 0600;
    return group == p->gid ? p->mode : p->mode & ~mode_t(070);
}

bool giveToSite(int fd, const QString& path) {
    if (fd < 0) {
        errno = EBADF;
        return false;
    }
    const std::optional<Place> p = placeOf(path);
    if (!p) return true;
    struct stat st {};
    if (::fstat(fd, &st) != 0) return false;
    if (st.st_uid != ::geteuid()) return true;   // not made by this process
    // The site's access only with the site's group: a file left of another group opens to no
    // one more than its maker.
    bool ok = true;
    if (st.st_gid != p->gid && (::geteuid() == 0 || inGroup(p->gid))) {
        if (::fchown(fd, uid_t(-1), p->gid) == 0) st.st_gid = p->gid;
        else ok = false;
    }
    mode_t mode = st.st_gid == p->gid ? p->mode : p->mode & ~mode_t(070);
    if (S_ISDIR(st.st_mode)) mode = folderModeOf(mode);
    if ((st.st_mode & 07777) != mode && ::fchmod(fd, mode) != 0) ok = false;
    return ok;
}

}  // namespace platform
