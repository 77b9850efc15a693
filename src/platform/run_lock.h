// One upgrade at a time: an exclusive lock on a file beside the database, held by this process
// until it ends. The kernel drops the lock with the process, a crash included, so nothing is
// ever left to clean up; the file itself stays and means nothing while unlocked.
#pragma once

#include <QString>

namespace platform {

class RunLock {
public:
    // Link: the lock file is a symbolic link, which is never followed (a lock on whatever it
    // points to would not keep a second run out).
    enum class Outcome { Taken, HeldElsewhere, Unavailable, Link };
    RunLock() = default;
    ~RunLock();
    RunLock(const RunLock&) = delete;
    RunLock& operator=(const RunLock&) = delete;

    // Tries to take the lock on `path` (when missing, made for whoever may write the site's
    // database: its owner and group, and the mode that lets them open it; see site_owner.h);
    // never waits. Unavailable (with `error`) when the file cannot be made or opened.
    Outcome tryAcquire(const QString& path, QString* error = nullptr);
    bool held() const { return fd_ >= 0; }
    void release();

private:
    int fd_ = -1;
};

}  // namespace platform
