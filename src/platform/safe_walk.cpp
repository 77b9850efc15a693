#include "platform/safe_walk.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace platform {

Fd& Fd::operator=(Fd&& o) noexcept {
    if (this != &o) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(o.fd_, -1);
    }
    return *this;
}

Fd::~Fd() {
    if (fd_ >= 0) ::close(fd_);
}

std::string userText(uid_t uid) {
    struct passwd pw {};
    struct passwd* found = nullptr;
    char buf[4096];
    const std::string id = "uid " + std::to_string(uid);
    if (::getpwuid_r(uid, &pw, buf, sizeof buf, &found) == 0 && found) return std::string(pw.pw_name) + ", " + id;
    return id;
}

std::string Walked::why() const {
    if (!unsafe.empty()) return unsafe;
    return at + ": " + std::strerror(error);
}

bool othersMayReplace(const struct stat& folder, const struct stat* entry, uid_t trusted) {
    if (folder.st_uid != 0 && folder.st_uid != trusted) return true;
    // In a sticky folder only a name's owner, the folder's and root may replace it.
    const bool guarded = (folder.st_mode & S_ISVTX) && entry && (entry->st_uid == 0 || entry->st_uid == trusted);
    if (guarded) return false;
    return (folder.st_mode & S_IWOTH) || ((folder.st_mode & S_IWGRP) && folder.st_gid != 0);
}

namespace {

constexpr int kMaxLinks = 40;
const std::string kSelfFd = "/proc/self/fd/";

// --- pins --------------------------------------------------------------------------------

struct Pin {
    Fd fd;                 // the folder (O_PATH)
    std::string path;      // as walked
    // A pinned file in that folder:
    std::string name;
    dev_t dev = 0;
    ino_t ino = 0;
    bool file = false;
};

std::mutex& pinMutex() {
    static std::mutex m;
    return m;
}

// Folders by their path; a file by its path as named and as walked.
std::map<std::string, std::shared_ptr<Pin>>& folderPins() {
    static std::map<std::string, std::shared_ptr<Pin>> p;
    return p;
}
std::map<std::string, std::shared_ptr<Pin>>& filePins() {
    static std::map<std::string, std::shared_ptr<Pin>> p;
    return p;
}

bool under(const std::string& path, const std::string& folder) {
    if (path.compare(0, folder.size(), folder) != 0) return false;
    return path.size() == folder.size() || path[folder.size()] == '/' || folder == "/";
}

// The pin whose folder holds `path` (the longest), with the rest of the path after it.
std::shared_ptr<Pin> folderPinOf(const std::string& path, std::string* rest) {
    std::lock_guard lock(pinMutex());
    std::shared_ptr<Pin> best;
    for (const auto& [folder, pin] : folderPins())
        if (under(path, folder) && (!best || folder.size() > best->path.size())) best = pin;
    if (best && rest) *rest = path.substr(best->path.size());
    return best;
}

// The pin of descriptor `fd` ("/proc/self/fd/<fd>"), when it is one.
std::shared_ptr<Pin> pinOfFd(int fd) {
    std::lock_guard lock(pinMutex());
    for (const auto& entry : folderPins())
        if (entry.second->fd.get() == fd) return entry.second;
    return nullptr;
}

// "/proc/self/fd/<n>" at the start of `path`: n, and the rest after it; -1 when not.
int selfFdOf(const std::string& path, std::string* rest) {
    if (path.compare(0, kSelfFd.size(), kSelfFd) != 0) return -1;
    size_t i = kSelfFd.size();
    int n = 0;
    const size_t digits = i;
    while (i < path.size() && path[i] >= '0' && path[i] <= '9' && n < 1000000) n = n * 10 + (path[i++] - '0');
    if (i == digits || (i < path.size() && path[i] != '/')) return -1;
    if (rest) *rest = path.substr(i);
    return n;
}

// --- the walk ----------------------------------------------------------------------------

// The path made absolute and clean: no empty, "." or ".." component (".." taken lexically).
std::vector<std::string> components(const std::string& path) {
    std::string abs = path;
    if (abs.empty() || abs[0] != '/') {
        char cwd[PATH_MAX];
        abs = std::string(::getcwd(cwd, sizeof cwd) ? cwd : "/") + "/" + abs;
    }
    std::vector<std::string> out;
    size_t i = 0;
    while (i < abs.size()) {
        size_t j = abs.find('/', i);
        if (j == std::string::npos) j = abs.size();
        const std::string part = abs.substr(i, j - i);
        if (part == "..") {
            if (!out.empty()) out.pop_back();
        } else if (!part.empty() && part != ".") {
            out.push_back(part);
        }
        i = j + 1;
    }
    return out;
}

std::string joined(const std::vector<std::string>& parts, size_t from = 0, size_t to = std::string::npos) {
    std::string out;
    for (size_t i = from; i < parts.size() && i < to; ++i) out += "/" + parts[i];
    return out.empty() ? "/" : out;
}

std::string child(const std::string& folder, const std::string& name) {
    return folder == "/" ? "/" + name : folder + "/" + name;
}

struct Level {
    Fd fd;
    struct stat st {};
    std::string path;
};

Walked refused(int error, const std::string& at, const std::string& unsafe = {}) {
    Walked w;
    w.error = error;
    w.at = at;
    w.unsafe = unsafe;
    return w;
}

Fd dupFd(int fd) { return Fd(::fcntl(fd, F_DUPFD_CLOEXEC, 3)); }

// Where the walk of `parts` starts: a pinned folder that holds the path, else "/". `first` is
// the index of the first component below it.
bool start(const std::string& path, std::vector<std::string>* parts, Level* level, size_t* first) {
    std::string rest;
    std::shared_ptr<Pin> pin;
    if (const int n = selfFdOf(path, &rest); n >= 0) pin = pinOfFd(n);
    else pin = folderPinOf(joined(*parts), &rest);
    if (pin) {
        level->fd = dupFd(pin->fd.get());
        level->path = pin->path;
        *parts = components(pin->path + rest);
        *first = components(pin->path).size();
    } else {
        level->fd = Fd(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
        level->path = "/";
        *first = 0;
    }
    return level->fd && ::fstat(level->fd.get(), &level->st) == 0;
}

// Whose part of the path a walk is in: the last owner but root of a folder on its way.
struct Owner {
    uid_t uid = uid_t(-1);
    std::string path;
};

Walked walkFrom(const std::string& path, const WalkOptions& options, int* links, Owner* owner);

// The link at `levels.back()`/`name`, open as `link`: what it leads to, when it may be followed.
// The walk below it goes on in the part of the path the link leads to (`owner`).
Walked followLink(const Level& folder, const std::string& name, int link, const struct stat& linkSt,
                  const WalkOptions& options, int* links, Owner* owner) {
    const std::string at = child(folder.path, name);
    if (++*links > kMaxLinks) return refused(ELOOP, at);
    char target[PATH_MAX + 1];
    const ssize_t n = ::readlinkat(link, "", target, PATH_MAX);
    if (n < 0) return refused(errno, at);
    target[n] = '\0';
    WalkOptions sub = options;
    sub.lastMayBeMissing = false;   // a link to nothing is refused, never made good
    sub.lastNoFollow = false;
    Owner reached;
    const std::string targetPath = target[0] == '/' ? std::string(target) : child(folder.path, target);
    Walked to = walkFrom(targetPath, sub, links, &reached);
    // A link of root's, or of this user's own, is what they chose; another user's only where it
    // leads to a thing of that user's, which must be seen to be told.
    const bool chosen = linkSt.st_uid == 0 || linkSt.st_uid == ::geteuid();
    if (!to.ok() && !chosen && to.error == EACCES && to.unsafe.empty())
        return refused(EPERM, at,
                       at + " is a link of " + userText(linkSt.st_uid) + " to " + joined(components(targetPath)) +
                           ", where this user may not look: a link is followed only where it is root's or this "
                           "user's, or it and what it leads to are one user's (an unsafe transition)");
    if (!to.ok()) return to;
    if (!chosen && linkSt.st_uid != to.st.st_uid)
        return refused(EPERM, at,
                       at + " is a link of " + userText(linkSt.st_uid) + " to " + to.path + " of " +
                           userText(to.st.st_uid) +
                           ": a link is followed only where it is root's or this user's, or it and what it leads "
                           "to are one user's (an unsafe transition)");
    *owner = reached;
    return to;
}

Walked walkFrom(const std::string& path, const WalkOptions& options, int* links, Owner* owner) {
    std::vector<std::string> parts = components(path);
    std::vector<Level> levels(1);
    size_t first = 0;
    if (!start(path, &parts, &levels.back(), &first)) return refused(errno, path);
    if (levels.back().st.st_uid != 0) *owner = Owner{levels.back().st.st_uid, levels.back().path};
    std::string exposed;
    struct stat exposedSt {};
    const auto note = [&](const Level& folder, const struct stat* entry) {
        if (options.trusted == uid_t(-1) || !exposed.empty() || !othersMayReplace(folder.st, entry, options.trusted))
            return;
        exposed = folder.path;
        exposedSt = folder.st;
    };
    const auto done = [&](Walked w) {
        if (w.exposed.empty() && !exposed.empty()) {
            w.exposed = exposed;
            w.exposedSt = exposedSt;
        }
        return w;
    };

    if (first == parts.size()) {
        // The path is the starting folder itself.
        Walked w;
        w.thing = dupFd(levels.back().fd.get());
        w.folder = Fd(::openat(levels.back().fd.get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
        w.name = parts.empty() ? "/" : parts.back();
        w.path = levels.back().path;
        w.st = levels.back().st;
        return w;
    }
    for (size_t i = first; i < parts.size(); ++i) {
        const bool last = i + 1 == parts.size();
        const std::string& name = parts[i];
        const Level& folder = levels.back();
        const std::string at = child(folder.path, name);
        Fd entry(::openat(folder.fd.get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        if (!entry) {
            const int e = errno;
            if (e == ENOENT && last && options.lastMayBeMissing) {
                note(folder, nullptr);
                Walked w;
                w.folder = std::move(levels.back().fd);
                w.name = name;
                w.path = at;
                w.missing = true;
                return done(std::move(w));
            }
            return refused(e, at);
        }
        struct stat st {};
        if (::fstat(entry.get(), &st) != 0) return refused(errno, at);
        note(folder, &st);
        if (S_ISLNK(st.st_mode)) {
            if (last && options.lastNoFollow) {
                Walked w = refused(ELOOP, at);
                w.linkAtEnd = true;
                return w;
            }
            Walked to = followLink(folder, name, entry.get(), st, options, links, owner);
            if (!to.ok() || last) return done(std::move(to));
            if (!S_ISDIR(to.st.st_mode)) return refused(ENOTDIR, to.path);
            if (exposed.empty() && !to.exposed.empty()) {
                exposed = to.exposed;
                exposedSt = to.exposedSt;
            }
            Level next;
            next.fd = std::move(to.thing);
            next.st = to.st;
            next.path = to.path;
            levels.push_back(std::move(next));
            continue;
        }
        // Below a folder of a user, only that user's things and root's: another's could have
        // been put there by that user.
        if (st.st_uid != 0) {
            if (options.ownerTransitions && owner->uid != uid_t(-1) && st.st_uid != owner->uid)
                return refused(EPERM, at,
                               at + ", a thing of " + userText(st.st_uid) + ", lies below " + owner->path +
                                   ", a folder of " + userText(owner->uid) +
                                   ": whose the site is is not taken from a thing of another user than the one whose "
                                   "folder holds it (an unsafe transition)");
            *owner = Owner{st.st_uid, at};
        }
        if (last) {
            Walked w;
            w.thing = std::move(entry);
            w.folder = std::move(levels.back().fd);
            w.name = name;
            w.path = at;
            w.st = st;
            return done(std::move(w));
        }
        if (!S_ISDIR(st.st_mode)) return refused(ENOTDIR, at);
        Level next;
        next.fd = std::move(entry);
        next.st = st;
        next.path = at;
        levels.push_back(std::move(next));
    }
    return refused(ENOENT, path);   // not reached
}

}  // namespace

Walked walkPath(const std::string& path, const WalkOptions& options) {
    int links = 0;
    Owner owner;
    return walkFrom(path, options, &links, &owner);
}

void pinFolder(const std::string& path, Fd folder) {
    auto pin = std::make_shared<Pin>();
    pin->fd = std::move(folder);
    pin->path = joined(components(path));
    std::lock_guard lock(pinMutex());
    folderPins()[pin->path] = pin;
}

void unpinFolder(const std::string& path) {
    std::lock_guard lock(pinMutex());
    folderPins().erase(joined(components(path)));
}

void pinFile(const std::string& path, const Walked& walked) {
    if (!walked.ok() || walked.missing || !walked.folder) return;
    auto pin = std::make_shared<Pin>();
    pin->fd = dupFd(walked.folder.get());
    if (!pin->fd) return;
    const std::vector<std::string> parts = components(walked.path);
    pin->path = joined(parts, 0, parts.empty() ? 0 : parts.size() - 1);
    pin->name = walked.name;
    pin->dev = walked.st.st_dev;
    pin->ino = walked.st.st_ino;
    pin->file = true;
    std::lock_guard lock(pinMutex());
    filePins()[joined(components(path))] = pin;
    filePins()[walked.path] = pin;
    folderPins()[pin->path] = pin;
}

std::string pinnedOpenPath(const std::string& path) {
    if (path.empty()) return path;
    const std::string clean = joined(components(path));
    {
        std::lock_guard lock(pinMutex());
        const auto it = filePins().find(clean);
        if (it != filePins().end()) return kSelfFd + std::to_string(it->second->fd.get()) + "/" + it->second->name;
    }
    std::string rest;
    if (const std::shared_ptr<Pin> pin = folderPinOf(clean, &rest)) return kSelfFd + std::to_string(pin->fd.get()) + rest;
    return path;
}

std::string shownPath(const std::string& path) {
    std::string rest;
    const int n = selfFdOf(path, &rest);
    if (n < 0) return path;
    const std::shared_ptr<Pin> pin = pinOfFd(n);
    return pin ? pin->path + rest : path;
}

bool pinnedFile(const std::string& openPath, dev_t* dev, ino_t* ino, std::string* shown) {
    std::string rest;
    const int n = selfFdOf(openPath, &rest);
    if (n < 0) return false;
    std::lock_guard lock(pinMutex());
    for (const auto& [named, pin] : filePins()) {
        if (pin->fd.get() != n || rest != "/" + pin->name) continue;
        *dev = pin->dev;
        *ino = pin->ino;
        *shown = child(pin->path, pin->name);
        return true;
    }
    return false;
}

}  // namespace platform
