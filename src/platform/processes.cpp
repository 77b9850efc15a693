#include "platform/processes.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

std::function<QStringList()>& listOverride() {
    static std::function<QStringList()> fn;
    return fn;
}

QStringList& inProcess() {
    static QStringList names;
    return names;
}

QString withExtension(const QString& name) {
    return name.lastIndexOf('.') > 0 ? name : name + QStringLiteral(".EXE");
}

// Read with the system's own calls: a site runs a few hundred processes, and this list is
// taken at every start. A kernel thread, or a process that has ended, has no program file and
// is not a program a user runs: it is left out. Another user's process hides its program file
// and shows its name.
QString processName(const QByteArray& pidDir) {
    char target[4096];
    const ssize_t n = ::readlink((pidDir + "/exe").constData(), target, sizeof target);
    if (n > 0) {
        QString exe = QFile::decodeName(QByteArray(target, int(n)));
        if (exe.endsWith(QStringLiteral(" (deleted)"))) exe.chop(10);
        if (!exe.isEmpty()) return exe.mid(exe.lastIndexOf('/') + 1);
    }
    if (n < 0 && errno == ENOENT) return {};
    const int fd = ::open((pidDir + "/comm").constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    char comm[64];
    const ssize_t got = ::read(fd, comm, sizeof comm);
    ::close(fd);
    return got > 0 ? QString::fromUtf8(comm, int(got)).trimmed() : QString();
}

}  // namespace

QStringList runningProcessNames() {
    if (listOverride()) return listOverride()();
    std::vector<qint64> pids;
    if (DIR* proc = ::opendir("/proc")) {
        while (const dirent* e = ::readdir(proc)) {
            char* end = nullptr;
            const long long pid = std::strtoll(e->d_name, &end, 10);
            if (e->d_name[0] >= '0' && e->d_name[0] <= '9' && *end == '\0') pids.push_back(pid);
        }
        ::closedir(proc);
    }
    std::sort(pids.begin(), pids.end());
    QStringList names;
    for (qint64 pid : pids) {
        const QString name = processName("/proc/" + QByteArray::number(pid));
        if (!name.isEmpty()) names << withExtension(name);
    }
    for (const QString& n : inProcess()) names << withExtension(n);
    return names;
}

void setInProcessNames(const QStringList& names) { inProcess() = names; }

void setProcessListOverride(std::function<QStringList()> fn) { listOverride() = std::move(fn); }

}  // namespace platform
