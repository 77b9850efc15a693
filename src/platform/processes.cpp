#include "platform/processes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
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

QString processName(const QString& pidDir) {
    QString exe = QFileInfo(pidDir + "/exe").symLinkTarget();
    if (exe.endsWith(QStringLiteral(" (deleted)"))) exe.chop(10);
    if (!exe.isEmpty()) return exe.mid(exe.lastIndexOf('/') + 1);
    QFile comm(pidDir + "/comm");
    if (comm.open(QIODevice::ReadOnly)) return QString::fromUtf8(comm.readAll()).trimmed();
    return {};
}

}  // namespace

QStringList runningProcessNames() {
    if (listOverride()) return listOverride()();
    std::vector<qint64> pids;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& e : entries) {
        bool ok = false;
        const qint64 pid = e.toLongLong(&ok);
        if (ok) pids.push_back(pid);
    }
    std::sort(pids.begin(), pids.end());
    QStringList names;
    for (qint64 pid : pids) {
        const QString name = processName(QStringLiteral("/proc/%1").arg(pid));
        if (!name.isEmpty()) names << withExtension(name);
    }
    for (const QString& n : inProcess()) names << withExtension(n);
    return names;
}

void setInProcessNames(const QStringList& names) { inProcess() = names; }

void setProcessListOverride(std::function<QStringList()> fn) { listOverride() = std::move(fn); }

}  // namespace platform
