#include "platform/private_files.h"
#include "platform/replace_file.h"
#include "platform/run_lock.h"
#include "platform/site_owner.h"
#include "support/test_support.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QFile>
#include <QStringList>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using platform::RunLock;
using testing_support::fileBytes;
using testing_support::putFile;
using testing_support::TempDrive;

namespace {

// The site's user, a second user of its group and that group: numbers no account here has.
constexpr uid_t kClinic = 4321, kNurse = 4323;
constexpr gid_t kStaff = 4322;
// An account every system has, whose own group is its only one.
constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;

QByteArray local(const QString& path) { return QFile::encodeName(path); }

// "owner:group mode" of a path.
QString ownerOf(const QString& path) {
    struct stat st {};
    if (::lstat(local(path).constData(), &st) != 0) return QStringLiteral("<missing>");
    return QStringLiteral("%1:%2 %3").arg(st.st_uid).arg(st.st_gid).arg(st.st_mode & 07777, 0, 8);
}

void own(const QString& path, uid_t uid, gid_t gid, mode_t mode) {
    ASSERT_EQ(::chown(local(path).constData(), uid, gid), 0) << path.toStdString();
    ASSERT_EQ(::chmod(local(path).constData(), mode), 0) << path.toStdString();
}

// Runs `work` in a child process as the user `uid` of group `gid` and the further `groups`.
QString asUser(uid_t uid, gid_t gid, const std::vector<gid_t>& groups, const std::function<QString()>& work) {
    return testing_support::inChildProcess([&] {
        if (::setgroups(groups.size(), groups.data()) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
            return QStringLiteral("setuid failed");
        return work();
    });
}

// What replacing the file answers: "replaced" or the cause it was refused for.
QString replaced(const QString& path, platform::OldMode mode = platform::OldMode::Keep) {
    try {
        platform::replaceFile(path, "new", mode);
        return QStringLiteral("replaced");
    } catch (const platform::FileWriteError& e) {
        return e.cause;
    }
}

QString outcome(RunLock::Outcome o) {
    switch (o) {
    case RunLock::Outcome::Taken: return QStringLiteral("taken");
    case RunLock::Outcome::HeldElsewhere: return QStringLiteral("held elsewhere");
    case RunLock::Outcome::Unavailable: return QStringLiteral("unavailable");
    case RunLock::Outcome::Link: return QStringLiteral("link");
    }
    return {};
}

// The site of the clinic's user: its database file, of the staff group, which both may write.
struct ClinicSite {
    TempDrive drive;
    QString db;
    ClinicSite() {
        QDir().mkpath(drive.root() + "/Tavix/Db");
        db = drive.root() + "/Tavix/Db/Tavix.db";
        putFile(db, "db");
        // Every user may reach the folders; what is in them is the site's.
        for (const QString& d : {drive.root(), drive.root() + "/Tavix", drive.root() + "/Tavix/Db"}) own(d, kClinic, kStaff, 0775);
        own(db, kClinic, kStaff, 0660);
        platform::setSiteOwner(db);
    }
    ~ClinicSite() { platform::setSiteOwner({}); }
};

}  // namespace

// What a member of the site's group makes in the site's folders takes the database file's
// group and access, set through the file or folder itself, and nothing outside the site is
// given away. (A run as root works as the database's
// owner: site_user_test.)
TEST(SiteOwner, WhatAMemberOfTheSitesGroupMakesInTheSiteIsTheSites) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs a second user";
    ClinicSite site;
    const QString root = site.drive.root();
    const QString nurse = QStringLiteral("%1:%2").arg(kNurse).arg(kStaff);
    QTemporaryDir elsewhere;
    own(elsewhere.path(), kNurse, kNurse, 0700);
    ASSERT_TRUE(QDir().mkpath(root + "/windows"));
    own(root + "/windows", kClinic, kStaff, 0770);

    const QString done = asUser(kNurse, kNurse, {kStaff}, [&] {
        QStringList failed;
        if (!platform::makePrivateDirs(root + "/Tavix/Db/Backup/20111001")) failed << "backup folder";
        try {
            platform::replaceFile(root + "/windows/PatchList.saved.ini", "[PatchFile]\r\n");
            platform::replaceFile(elsewhere.filePath("statements.log"), "x");
        } catch (const platform::FileWriteError& e) {
            failed << e.path + ": " + e.cause;
        }
        QFile log;
        if (!platform::openNoFollow(log, root + "/Tavix/Db/ErrLog.txt", platform::WriteMode::AppendRead)) failed << "log";
        if (RunLock().tryAcquire(site.db + ".upgrade.lock") != RunLock::Outcome::Taken) failed << "lock";
        return failed.join('\n');
    });
    EXPECT_EQ(done, "");
    // The database's group may read and write it: so it may what is made beside it.
    EXPECT_EQ(ownerOf(root + "/windows/PatchList.saved.ini"), nurse + " 660");
    EXPECT_EQ(ownerOf(root + "/Tavix/Db/Backup"), nurse + " 770");
    EXPECT_EQ(ownerOf(root + "/Tavix/Db/Backup/20111001"), nurse + " 770");
    EXPECT_EQ(ownerOf(root + "/Tavix/Db/ErrLog.txt"), nurse + " 660");
    EXPECT_EQ(ownerOf(site.db + ".upgrade.lock"), nurse + " 660");
    // Outside the site's folders nothing is given away.
    EXPECT_EQ(ownerOf(elsewhere.filePath("statements.log")), QStringLiteral("%1:%1 600").arg(kNurse));
    // Whoever of the group runs next finds a lock it can take.
    EXPECT_EQ(asUser(kClinic, kClinic, {kStaff}, [&] { return outcome(RunLock().tryAcquire(site.db + ".upgrade.lock")); }),
              "taken");

    // A client PC: its database on the server's share, its drive folder its own user's. What is
    // made beside the database is the database's group's, what is made in the drive folder that
    // folder's.
    QTemporaryDir share;
    const QString remote = share.filePath("Tavix.db");
    putFile(remote, "db");
    own(share.path(), kClinic, kStaff, 0770);
    own(remote, kClinic, kStaff, 0660);
    own(root, kNurse, kNurse, 0755);
    platform::setSiteOwner(remote);
    EXPECT_EQ(asUser(kNurse, kNurse, {kStaff}, [&] {
                  try {
                      platform::replaceFile(root + "/windows/Vorim2006.ini.new", "x");
                      platform::replaceFile(share.filePath("BackupHistory.csv"), "x");
                  } catch (const platform::FileWriteError& e) {
                      return e.path + ": " + e.cause;
                  }
                  return QString();
              }),
              "");
    EXPECT_EQ(ownerOf(root + "/windows/Vorim2006.ini.new"), QStringLiteral("%1:%1 600").arg(kNurse));
    EXPECT_EQ(ownerOf(share.filePath("BackupHistory.csv")), nurse + " 660");
}

// A user but root cannot give a file away: a file of another user it may write is replaced only
// where that user can still write the new one, through the file's group (kept where the user
// replacing it belongs to it) or as anyone may; otherwise it is left as it was and the cause
// names its owner. A lock file of another user is taken where this user may read it.
TEST(SiteOwner, AnotherUsersFileIsReplacedOnlyWhereItsOwnerCanStillWriteIt) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs a second user";
    ClinicSite site;
    const QString root = site.drive.root();
    ASSERT_TRUE(QDir().mkpath(root + "/windows"));
    own(root + "/windows", kClinic, kStaff, 0777);
    const QString refusedCause = QStringLiteral("다른 사용자(nobody, uid 65534)의 파일입니다. 이 사용자가 바꿔 쓰면 그 사용자가 이 "
                                                "파일을 쓸 수 없게 되므로 바꾸지 않았습니다. 그 사용자나 root로 실행하십시오.");
    struct Case {
        const char* name;
        gid_t group;
        mode_t mode;
        platform::OldMode how;
        QString answer;
        QString after;   // owner of the file afterwards
    } cases[] = {
        // nobody belongs to its own group: it writes the new file through it.
        {"own-group.ini", kNogroup, 0660, platform::OldMode::Keep, "replaced", QStringLiteral("%1:%2 660").arg(kNurse).arg(kNogroup)},
        // nobody does not belong to the staff group: it could no longer write the file.
        {"staff.ini", kStaff, 0660, platform::OldMode::Keep, refusedCause, QStringLiteral("%1:%2 660").arg(kNobody).arg(kStaff)},
        // A report becomes its writer's only: its owner would lose it.
        {"Doublecd.txt", kNogroup, 0666, platform::OldMode::OwnerOnly, refusedCause,
         QStringLiteral("%1:%2 666").arg(kNobody).arg(kNogroup)},
        // Anyone may write it, and anyone still may.
        {"everyone.ini", kStaff, 0666, platform::OldMode::Keep, "replaced", QStringLiteral("%1:%2 666").arg(kNurse).arg(kStaff)},
    };
    for (const Case& c : cases) {
        const QString path = root + "/windows/" + QLatin1String(c.name);
        putFile(path, "old");
        own(path, kNobody, c.group, c.mode);
    }
    const QString answers = asUser(kNurse, kNurse, {kStaff, kNogroup}, [&] {
        QStringList out;
        for (const Case& c : cases) out << replaced(root + "/windows/" + QLatin1String(c.name), c.how);
        return out.join('\n');
    });
    const QStringList got = answers.split('\n');
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const QString path = root + "/windows/" + QLatin1String(c.name);
        EXPECT_EQ(got.value(i), c.answer);
        EXPECT_EQ(ownerOf(path), c.after);
        EXPECT_EQ(fileBytes(path), c.answer == "replaced" ? "new" : "old");
    }

    // A lock file of another user that this one may only read is locked all the same, and is
    // seen held while another holds it.
    const QString lock = site.db + ".upgrade.lock";
    putFile(lock, "");
    own(lock, kNobody, kNogroup, 0644);
    const auto take = [&] { return outcome(RunLock().tryAcquire(lock)); };
    EXPECT_EQ(asUser(kNurse, kNurse, {}, take), "taken");
    {
        RunLock held;
        ASSERT_EQ(held.tryAcquire(lock), RunLock::Outcome::Taken);
        EXPECT_EQ(asUser(kNurse, kNurse, {}, take), "held elsewhere");
    }
    // One a member of the database's group makes is that group's to lock.
    ASSERT_TRUE(QFile::remove(lock));
    EXPECT_EQ(asUser(kNurse, kNurse, {kStaff}, take), "taken");
    EXPECT_EQ(ownerOf(lock), QStringLiteral("%1:%2 660").arg(kNurse).arg(kStaff));
    EXPECT_EQ(asUser(kClinic, kClinic, {kStaff}, take), "taken");
}
