// Reaching a file by its path one component at a time, as systemd's chase() does: each
// component is opened with O_PATH|O_NOFOLLOW from the folder before it, and a symbolic link is
// followed only where it is root's or this process's user's, or it and what it leads to are one
// user's; any other link is an unsafe transition, refused by name. What the walk reaches stays open, so the run works
// on that and not on whatever the names stand for later. Free of Qt: the password provider
// takes its file by the same rule.
#pragma once

#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <utility>

namespace platform {

// An open descriptor, closed with its holder.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    Fd(Fd&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
    Fd& operator=(Fd&& o) noexcept;
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd();
    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_ = -1;
};

struct WalkOptions {
    // The last component may be missing: the walk then ends in its folder (Walked::missing).
    bool lastMayBeMissing = false;
    // A link at the last component is not followed: the walk refuses it (ELOOP).
    bool lastNoFollow = false;
    // Whose the site is is decided from what the walk reaches: below a folder of a user other
    // than root, a thing of another user but root is an unsafe transition too.
    bool ownerTransitions = false;
    // For a run that works as root: note the first folder passed in which a user other than
    // root and `trusted` may replace the name looked up (Walked::exposed). uid_t(-1): not noted.
    uid_t trusted = uid_t(-1);
};

struct Walked {
    Fd thing;              // O_PATH of what the path names (none when missing)
    Fd folder;             // O_PATH of the folder that holds it
    std::string name;      // its name in that folder
    std::string path;      // the path as walked: absolute, links resolved
    struct stat st {};     // of the thing
    bool missing = false;  // the last component is not there (lastMayBeMissing)

    int error = 0;         // the system's errno; EPERM for an unsafe transition
    std::string at;        // where the walk stopped, when refused
    std::string unsafe;    // an unsafe transition in words (English)
    bool linkAtEnd = false;   // refused for a link at the last component (lastNoFollow)

    std::string exposed;   // the first folder passed that another user may write (`trusted`)
    struct stat exposedSt {};

    bool ok() const { return error == 0; }
    // Why the walk was refused, in English: "<path>: <cause>".
    std::string why() const;
};

// Walks `path` (absolute, or relative to the working folder). A path that starts at a pinned
// folder (below) starts at its descriptor, as does "/proc/self/fd/<n>/...".
Walked walkPath(const std::string& path, const WalkOptions& options = {});

// Whether a user other than root and `trusted` may replace the name `entry` stands at in
// `folder`: the folder is another user's, or its group (not root's) or anyone may write it,
// unless it is sticky and the entry is root's or `trusted`'s. `entry` null: a name not there.
bool othersMayReplace(const struct stat& folder, const struct stat* entry, uid_t trusted);

// "clinic, uid 4321", or "uid 4321" for a user the system does not know by name.
std::string userText(uid_t uid);

// Pinned places: a folder or file the run walked to and works in through its descriptor,
// whatever its path's names stand for later. Paths are compared as walked (absolute, clean).

// Holds `folder` open under `path` until unpinned; a later pin of the same path replaces it.
void pinFolder(const std::string& path, Fd folder);
void unpinFolder(const std::string& path);
// Holds the file a walk reached under `path` (as named) and under the path walked: the server
// opens it in its folder's descriptor and only as long as it is still that file.
void pinFile(const std::string& path, const Walked& walked);

// The path through the descriptor of the pin that holds `path` ("/proc/self/fd/<n>/<rest>"),
// else `path` as it is.
std::string pinnedOpenPath(const std::string& path);
// Back: a path through a pin's descriptor as the pin's own path, for messages.
std::string shownPath(const std::string& path);
// Whether `openPath` is a pinned file's path through its folder's descriptor: the file's
// device, inode and own path.
bool pinnedFile(const std::string& openPath, dev_t* dev, ino_t* ino, std::string* shown);

}  // namespace platform
