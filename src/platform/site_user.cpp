#include "platform/site_user.h"

#include <QFile>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

std::atomic<bool>& dropped() {
    static std::atomic<bool> d{false};
    return d;
}

QString systemCause(int e) { return QString::fromLocal8Bit(std::strerror(e)); }

// The user's groups with `gid` among them: its own and its supplementary groups as the system
// lists them; only `gid` for a user the system does not know by name.
std::vector<gid_t> groupsOf(uid_t uid, gid_t gid) {
    struct passwd pw {};
    struct passwd* found = nullptr;
    char buf[4096];
    if (::getpwuid_r(uid, &pw, buf, sizeof buf, &found) != 0 || !found) return {gid};
    int n = 64;
    std::vector<gid_t> groups(static_cast<size_t>(n));
    while (::getgrouplist(pw.pw_name, gid, groups.data(), &n) < 0) {
        if (size_t(n) <= groups.size()) return {gid};
        groups.resize(size_t(n));
    }
    groups.resize(size_t(n));
    return groups;
}

QString modeText(mode_t m) { return QStringLiteral("%1").arg(m & 07777, 4, 8, QChar('0')); }

}  // namespace

QString userName(uid_t uid) {
    struct passwd pw {};
    struct passwd* found = nullptr;
    char buf[4096];
    if (::getpwuid_r(uid, &pw, buf, sizeof buf, &found) == 0 && found)
        return QString::fromLocal8Bit(pw.pw_name) + QStringLiteral(", uid ") + QString::number(uid);
    return QStringLiteral("uid ") + QString::number(uid);
}

bool inGroup(gid_t gid) {
    if (gid == ::getegid()) return true;
    const int n = ::getgroups(0, nullptr);
    std::vector<gid_t> groups(static_cast<size_t>(n > 0 ? n : 0));
    const int got = n > 0 ? ::getgroups(n, groups.data()) : 0;
    for (int i = 0; i < got; ++i)
        if (groups[size_t(i)] == gid) return true;
    return false;
}

bool userInGroup(uid_t uid, gid_t gid) {
    struct passwd pw {};
    struct passwd* found = nullptr;
    char buf[4096];
    if (::getpwuid_r(uid, &pw, buf, sizeof buf, &found) != 0 || !found) return false;
    if (pw.pw_gid == gid) return true;
    for (gid_t g : groupsOf(uid, pw.pw_gid))
        if (g == gid) return true;
    return false;
}

bool workingAsSiteUser() { return dropped(); }

QString becomeSiteUser(const QString& reference, const QStringList& folders) {
    if (::geteuid() != 0 || reference.isEmpty()) return {};
    struct stat ref {};
    if (::stat(QFile::encodeName(reference).constData(), &ref) != 0 || ref.st_uid == 0) return {};
    const uid_t uid = ref.st_uid;
    const gid_t gid = ref.st_gid;
    const QString who = userName(uid);
    const auto refused = [&](const char* call, int e) {
        return QStringLiteral("root로 시작한 작업이 데이터베이스 파일의 주인(%1)으로 바꾸지 못해 아무것도 하지 않고 "
                              "멈췄습니다: %2: %3\ra run started as root could not become the database file's owner "
                              "(%1) and changed nothing: %2: %3")
            .arg(who, QLatin1String(call), systemCause(e));
    };
    // Groups first, then the group, then the user: once the user is given up, none of the
    // others could be changed any more.
    const std::vector<gid_t> groups = groupsOf(uid, gid);
    if (::setgroups(groups.size(), groups.data()) != 0) return refused("setgroups", errno);
    if (::setresgid(gid, gid, gid) != 0) return refused("setresgid", errno);
    if (::setresuid(uid, uid, uid) != 0) return refused("setresuid", errno);
    uid_t r = 0, e = 0, s = 0;
    gid_t rg = 0, eg = 0, sg = 0;
    if (::getresuid(&r, &e, &s) != 0 || ::getresgid(&rg, &eg, &sg) != 0 || r != uid || e != uid || s != uid ||
        rg != gid || eg != gid || sg != gid)
        return refused("getresuid", EPERM);
    if (::setuid(0) == 0 || ::seteuid(0) == 0) return refused("setuid(0)", EPERM);   // no way back
    dropped() = true;

    // Whatever the run makes, it makes as this user: a site folder it may not write would fail
    // the run half way, so it is named now.
    for (const QString& folder : folders) {
        if (folder.isEmpty()) continue;
        const QByteArray local = QFile::encodeName(folder);
        struct stat st {};
        const bool seen = ::stat(local.constData(), &st) == 0;
        if (!seen && errno == ENOENT) continue;
        if (seen && ::access(local.constData(), W_OK | X_OK) == 0) continue;
        const QString why = systemCause(errno);
        const QString owner = seen ? QStringLiteral("%1의 폴더, 권한 %2").arg(userName(st.st_uid), modeText(st.st_mode)) : why;
        const QString ownerEn = seen ? QStringLiteral("owned by %1, mode %2").arg(userName(st.st_uid), modeText(st.st_mode)) : why;
        return QStringLiteral("root로 시작한 작업은 데이터베이스 파일의 주인(%1)으로 실행되는데, 이 사용자는 %2 폴더(%3)에 "
                              "쓸 수 없어 아무것도 바꾸지 않고 멈췄습니다. 그 폴더를 데이터베이스 주인이 쓸 수 있게 하거나 "
                              "그 폴더의 주인으로 실행하십시오.\ra run started as root works as the database file's "
                              "owner (%1), who may not write in the folder %2 (%4): nothing was changed; let the "
                              "database's owner write in it, or start the run as the folder's owner")
            .arg(who, folder, owner, ownerEn);
    }
    return {};
}

}  // namespace platform
