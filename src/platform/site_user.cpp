#include "platform/site_user.h"

#include "platform/safe_walk.h"

#include <QFile>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <grp.h>
#include <pwd.h>
#include <fcntl.h>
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

QString userName(uid_t uid) { return QString::fromLocal8Bit(userText(uid).c_str()); }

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

namespace {

QString said(const std::string& text) { return QString::fromLocal8Bit(text.c_str()); }

// Whose a folder is and its mode, in the words of a box and of stderr.
QString folderText(const struct stat& st) {
    return QStringLiteral("%1의 폴더, 권한 %2").arg(userName(st.st_uid), modeText(st.st_mode));
}
QString folderTextEn(const struct stat& st) {
    return QStringLiteral("%1, mode %2").arg(userName(st.st_uid), modeText(st.st_mode));
}

// The user's groups and the group it works as: its own and its supplementary groups, as the
// system lists them, working as the reference's group where the user belongs to it, else as
// its own; a user the system does not know by name has only the reference's group.
std::vector<gid_t> groupsFor(uid_t uid, gid_t reference, gid_t* working) {
    struct passwd pw {};
    struct passwd* found = nullptr;
    char buf[4096];
    *working = reference;
    if (::getpwuid_r(uid, &pw, buf, sizeof buf, &found) != 0 || !found) return {reference};
    std::vector<gid_t> groups = groupsOf(uid, pw.pw_gid);
    if (std::find(groups.begin(), groups.end(), reference) == groups.end()) *working = pw.pw_gid;
    return groups;
}

}  // namespace

SiteOwner decideSiteOwner(const QString& reference, bool database) {
    SiteOwner o;
    const bool root = ::geteuid() == 0;
    WalkOptions options;
    if (root) {
        options.ownerTransitions = true;
        options.trusted = 0;
    }
    const Walked w = walkPath(QFile::encodeName(reference).toStdString(), options);
    if (!w.ok()) {
        // A site that is not there, or that this user may not reach, is named by the connection,
        // which reaches no further.
        if (w.unsafe.empty()) return o;
        const QString why = said(w.why());
        o.refused = root ? QStringLiteral("root로 시작한 작업이 사이트가 누구의 것인지 정하지 못해 아무것도 하지 않고 "
                                          "멈췄습니다: %1\ra run started as root could not tell whose the site is and "
                                          "changed nothing: %1").arg(why)
                         : QStringLiteral("데이터베이스 파일로 가는 길에 따라갈 수 없는 링크가 있어 아무것도 하지 않고 "
                                          "멈췄습니다: %1\rthe way to the database file cannot be taken, nothing was "
                                          "changed: %1").arg(why);
        return o;
    }
    o.uid = w.st.st_uid;
    o.gid = w.st.st_gid;
    o.reached = true;
    const QString path = said(w.path);
    if (database && S_ISREG(w.st.st_mode) && w.st.st_nlink > 1) {
        o.refused = QStringLiteral("데이터베이스 파일 %1은(는) 이름이 %2개인 파일(하드 링크)이라 다른 곳의 파일일 수 있어 "
                                   "아무것도 하지 않고 멈췄습니다. 데이터베이스를 이름이 하나인 파일로 복사하거나 다른 이름을 "
                                   "지운 뒤에 다시 실행하십시오.\rthe database file %1 has %2 names (a hard link), which "
                                   "may stand for a file elsewhere: nothing was changed; copy the database to a file of "
                                   "one name, or remove its other name, then start the run again")
                         .arg(path)
                         .arg(qulonglong(w.st.st_nlink));
        return o;
    }
    if (root && o.uid == 0) {
        // Root works as root only where no other user may replace a name on the way.
        QString exposed = said(w.exposed);
        struct stat st = w.exposedSt;
        if (exposed.isEmpty() && S_ISDIR(w.st.st_mode) && othersMayReplace(w.st, nullptr, 0)) {
            exposed = path;
            st = w.st;
        }
        if (!exposed.isEmpty()) {
            o.refused = QStringLiteral("root로 시작한 작업은 root의 %1에서 root로 실행되는데, 그 길의 폴더 %2(%3)에는 다른 "
                                       "사용자가 이름을 바꿔 놓을 수 있어 아무것도 바꾸지 않고 멈췄습니다. 그 폴더를 root만 쓸 "
                                       "수 있게 하거나 사이트를 그 사용자의 것으로 하십시오.\ra run started as root works as "
                                       "root on %1, which is root's, but another user may replace names in the folder %2 "
                                       "on its way (owned by %4): nothing was changed; let root alone write in that "
                                       "folder, or give the site to its user")
                             .arg(path, exposed, folderText(st), folderTextEn(st));
            return o;
        }
    }
    if (database) pinFile(QFile::encodeName(reference).toStdString(), w);
    return o;
}

QString becomeSiteUser(const SiteOwner& owner, const QList<SiteFolder>& folders) {
    if (::geteuid() != 0) return {};
    if (!owner.refused.isEmpty()) return owner.refused;
    const bool asRoot = owner.uid == 0;
    const uid_t uid = owner.uid;
    const QString who = userName(uid);
    if (!asRoot) {
        const auto refused = [&](const char* call, int e) {
            return QStringLiteral("root로 시작한 작업이 데이터베이스 파일의 주인(%1)으로 바꾸지 못해 아무것도 하지 않고 "
                                  "멈췄습니다: %2: %3\ra run started as root could not become the database file's owner "
                                  "(%1) and changed nothing: %2: %3")
                .arg(who, QLatin1String(call), systemCause(e));
        };
        // Groups first, then the group, then the user: once the user is given up, none of the
        // others could be changed any more.
        gid_t gid = owner.gid;
        const std::vector<gid_t> groups = groupsFor(uid, owner.gid, &gid);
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
    }

    // Whatever the run makes, it makes as this user: a site folder it may not write would fail
    // the run half way, so it is named now.
    for (const SiteFolder& folder : folders) {
        if (folder.path.isEmpty()) continue;
        WalkOptions options;
        if (asRoot) options.trusted = 0;
        const Walked w = walkPath(QFile::encodeName(folder.path).toStdString(), options);
        if (!w.ok() && w.error == ENOENT) continue;
        if (w.ok() && !S_ISDIR(w.st.st_mode)) continue;
        if (asRoot && w.ok()) {
            QString exposed = said(w.exposed);
            struct stat st = w.exposedSt;
            if (othersMayReplace(w.st, nullptr, 0)) {
                exposed = folder.path;
                st = w.st;
            }
            if (exposed.isEmpty()) continue;
            return QStringLiteral("root로 시작한 작업은 데이터베이스 파일이 root의 것이라 root로 실행되는데, 다른 사용자가 %1 "
                                  "폴더(%2)에 쓸 수 있어 아무것도 바꾸지 않고 멈췄습니다. 그 폴더를 root만 쓸 수 있게 하거나 "
                                  "사이트를 그 사용자의 것으로 하십시오.\ra run started as root works as root (the "
                                  "database file is root's), but another user may write in the folder %1 (owned by "
                                  "%3): nothing was changed; let root alone write in it, or give the site to its user")
                .arg(exposed, folderText(st), folderTextEn(st));
        }
        if (asRoot) continue;
        const int mode = folder.read ? (R_OK | X_OK) : (W_OK | X_OK);
        if (w.ok() && ::faccessat(w.thing.get(), ".", mode, AT_EACCESS) == 0) continue;
        const QString why = w.ok() ? systemCause(errno) : said(w.why());
        const QString owned = w.ok() ? folderText(w.st) : why;
        const QString ownedEn = w.ok() ? QStringLiteral("owned by ") + folderTextEn(w.st) : why;
        const QString verb = folder.read ? QStringLiteral("를 읽을") : QStringLiteral("에 쓸");
        const QString verbEn = folder.read ? QStringLiteral("read") : QStringLiteral("write in");
        return QStringLiteral("root로 시작한 작업은 데이터베이스 파일의 주인(%1)으로 실행되는데, 이 사용자는 %2 폴더(%3)%5 "
                              "수 없어 아무것도 바꾸지 않고 멈췄습니다. 그 폴더를 데이터베이스 주인이 %7 수 있게 하거나 "
                              "그 폴더의 주인으로 실행하십시오.\ra run started as root works as the database file's "
                              "owner (%1), who may not %6 the folder %2 (%4): nothing was changed; let the "
                              "database's owner %6 it, or start the run as the folder's owner")
            .arg(who, folder.path, owned, ownedEn, verb, verbEn, verb.mid(2));
    }
    return {};
}

}  // namespace platform
