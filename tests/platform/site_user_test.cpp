#include "platform/site_user.h"
#include "platform/safe_walk.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using testing_support::putFile;
using testing_support::TempDrive;

namespace {

constexpr uid_t kClinic = 4321, kOther = 4325;
constexpr gid_t kStaff = 4322;

QByteArray local(const QString& path) { return QFile::encodeName(path); }

void own(const QString& path, uid_t uid, gid_t gid, mode_t mode) {
    ASSERT_EQ(::lchown(local(path).constData(), uid, gid), 0) << path.toStdString();
    if (!QFileInfo(path).isSymLink()) {
        ASSERT_EQ(::chmod(local(path).constData(), mode), 0) << path.toStdString();
    }
}

// Who this process is: "uid/gid/groups" of the real, effective and saved ids.
QString who() {
    uid_t r = 0, e = 0, s = 0;
    gid_t rg = 0, eg = 0, sg = 0;
    ::getresuid(&r, &e, &s);
    ::getresgid(&rg, &eg, &sg);
    std::vector<gid_t> groups(64);
    const int n = ::getgroups(int(groups.size()), groups.data());
    QStringList g;
    for (int i = 0; i < n; ++i) g << QString::number(groups[size_t(i)]);
    g.sort();
    return QStringLiteral("%1,%2,%3/%4,%5,%6/%7").arg(r).arg(e).arg(s).arg(rg).arg(eg).arg(sg).arg(g.join(','));
}

// Decides whose `reference` is and becomes that user, in a child: what it refused, who it is
// then and whether it can go back to root.
QString decideAndBecome(const QString& reference, bool database, const QList<platform::SiteFolder>& folders = {}) {
    return testing_support::inChildProcess([&] {
        const platform::SiteOwner owner = platform::decideSiteOwner(reference, database);
        const QString refused = platform::becomeSiteUser(owner, folders);
        const bool back = ::setuid(0) == 0 || ::seteuid(0) == 0 || ::setgid(0) == 0;
        return refused.section('\r', -1) + '|' + who() + '|' + (back ? "back" : "") + '|' +
               (platform::workingAsSiteUser() ? "site user" : "");
    });
}

// A site of the clinic's user under a root folder: c/Tavix/Db/Tavix.db.
struct Site {
    TempDrive drive;
    QString db() const { return drive.root() + "/c/Tavix/Db/Tavix.db"; }
    QString folder() const { return drive.root() + "/c/Tavix/Db"; }
    Site() {
        QDir().mkpath(folder());
        putFile(db(), "db");
        for (const QString& d : {drive.root() + "/c", drive.root() + "/c/Tavix", folder()}) own(d, kClinic, kStaff, 0770);
        own(db(), kClinic, kStaff, 0660);
    }
    // The database a link of the site's user to a file `name` of `owner` beside the site.
    QString databaseLinkedTo(const QString& name, uid_t owner) const {
        const QString target = drive.root() + "/" + name;
        putFile(target, "elsewhere");
        own(target, owner, owner, 0600);
        QFile::remove(db());
        QFile::link(target, db());
        own(db(), kClinic, kStaff, 0);
        return db();
    }
};

}  // namespace

// A run started as root becomes the owner of the database file it walked to, with the file's
// group, for good, before it opens anything of the site; a database of root's in folders no one
// else may write, or none, leaves it root. A site folder that user may not write refuses the
// run, naming the folder and its owner.
TEST(SiteUser, ARunStartedAsRootBecomesTheOwnerOfTheFileItWalkedTo) {
    if (::geteuid() != 0) GTEST_SKIP() << "gives root up";
    Site site;
    EXPECT_EQ(decideAndBecome(site.db(), true, {{site.folder()}}), QStringLiteral("|4321,4321,4321/4322,4322,4322/4322||site user"));

    const QString rootDb = site.drive.root() + "/root.db";
    putFile(rootDb, "db");
    ::chmod(local(site.drive.root()).constData(), 0755);
    for (const QString& reference : {rootDb, site.drive.root() + "/missing.db"}) {
        const QString stays = decideAndBecome(reference, true);
        EXPECT_TRUE(stays.startsWith("|0,0,0/0,0,0/") && stays.endsWith("|back|")) << stays.toStdString();
    }

    const QString bin = site.drive.root() + "/c/Tavix/Bin";
    ASSERT_TRUE(QDir().mkpath(bin));
    own(bin, 0, 0, 0755);
    EXPECT_TRUE(decideAndBecome(site.db(), true, {{site.folder()}, {bin}})
                    .startsWith(QStringLiteral("a run started as root works as the database file's owner (uid 4321), who "
                                               "may not write in the folder %1 (owned by root, uid 0, mode 0755): nothing "
                                               "was changed")
                                    .arg(bin)));
    // The data folder is only read: one the user may read passes, one it may not is named.
    own(bin, kClinic, kStaff, 0500);
    EXPECT_TRUE(decideAndBecome(site.db(), true, {platform::SiteFolder{bin, true}}).startsWith("|4321"));
    own(bin, 0, 0, 0700);
    EXPECT_TRUE(decideAndBecome(site.db(), true, {platform::SiteFolder{bin, true}})
                    .contains(QStringLiteral("who may not read the folder %1 (owned by root, uid 0, mode 0700)").arg(bin)));
}

// What another user could have put on the way decides nothing: a link of the site's user to a
// thing of root's or of a third user, a thing of another user than its folder's, a file of two
// names, a database of root's where another user may replace a name. Each is refused by name
// before anything is made, and the site stays as it was; a link and what it leads to of one
// user (a client PC's link to the server's database), a link of root's, and a sticky folder
// above a name of root's are taken.
TEST(SiteUser, WhatAnotherUserCouldHavePutOnTheWayIsRefusedByName) {
    if (::geteuid() != 0) GTEST_SKIP() << "decides as root";
    struct Case {
        const char* name;
        std::function<QString(const Site&)> arrange;   // the reference to decide on
        const char* expected;   // the refusal's English words ("%1": the drive folder), or "uid N" taken
    };
    const Case cases[] = {
        {"the database a link of the user's to root's",
         [](const Site& s) { return s.databaseLinkedTo("root.db", 0); },
         "%1/c/Tavix/Db/Tavix.db is a link of uid 4321 to %1/root.db of root, uid 0: a link is followed only where "
         "it is root's or this user's, or it and what it leads to are one user's (an unsafe transition)"},
        {"the database a link of the user's to a third user's",
         [](const Site& s) { return s.databaseLinkedTo("other.db", kOther); },
         "is a link of uid 4321 to %1/other.db of uid 4325"},
        {"the database folder a link of the user's to a folder of root's",
         [](const Site& s) {
             const QString rootDir = s.drive.root() + "/rootdb";
             QDir().mkpath(rootDir);
             putFile(rootDir + "/Tavix.db", "root's");
             own(rootDir, 0, 0, 0700);
             QDir(s.folder()).removeRecursively();
             QFile::link(rootDir, s.folder());
             own(s.folder(), kClinic, kStaff, 0);
             return s.db();
         },
         "%1/c/Tavix/Db is a link of uid 4321 to %1/rootdb of root, uid 0"},
        {"a database of the user's reached through its own link",
         [](const Site& s) {
             const QString client = s.drive.root() + "/client.db";
             QFile::link(s.db(), client);
             own(client, kClinic, kStaff, 0);
             return client;
         },
         "uid 4321"},
        {"a link of root's to a third user's database",
         [](const Site& s) {
             own(s.db(), kOther, kOther, 0600);
             const QString link = s.drive.root() + "/root-link.db";
             QFile::link(s.db(), link);
             own(s.folder(), kOther, kOther, 0700);
             own(s.drive.root() + "/c/Tavix", kOther, kOther, 0700);
             own(s.drive.root() + "/c", kOther, kOther, 0700);
             return link;
         },
         "uid 4325"},
        {"a third user's database in the user's folder",
         [](const Site& s) {
             own(s.db(), kOther, kOther, 0600);
             return s.db();
         },
         "%1/c/Tavix/Db/Tavix.db, a thing of uid 4325, lies below %1/c/Tavix/Db, a folder of uid 4321: whose the "
         "site is is not taken from a thing of another user than the one whose folder holds it (an unsafe "
         "transition)"},
        {"a third user's database in root's folder in the user's",
         [](const Site& s) {
             own(s.folder(), 0, 0, 0755);
             own(s.db(), kOther, kOther, 0600);
             return s.db();
         },
         "%1/c/Tavix/Db/Tavix.db, a thing of uid 4325, lies below %1/c/Tavix, a folder of uid 4321"},
        {"root's database in the user's folder",
         [](const Site& s) {
             own(s.db(), 0, 0, 0600);
             return s.db();
         },
         "another user may replace names in the folder %1/c on its way (owned by uid 4321, mode 0770)"},
        {"a database of two names",
         [](const Site& s) {
             ::link(local(s.db()).constData(), local(s.folder() + "/second.db").constData());
             return s.db();
         },
         "the database file %1/c/Tavix/Db/Tavix.db has 2 names (a hard link), which may stand for a file elsewhere: "
         "nothing was changed; copy the database to a file of one name, or remove its other name, then start the run "
         "again"},
        {"root's database in root's folder that the site's group may write",
         [](const Site& s) {
             for (const QString& d : {s.drive.root() + "/c", s.drive.root() + "/c/Tavix"}) own(d, 0, 0, 0755);
             own(s.folder(), 0, kStaff, 0775);
             own(s.db(), 0, 0, 0600);
             return s.db();
         },
         "a run started as root works as root on %1/c/Tavix/Db/Tavix.db, which is root's, but another user may "
         "replace names in the folder %1/c/Tavix/Db on its way (owned by root, uid 0, mode 0775): nothing was changed"},
        {"root's database in a sticky folder anyone may write",
         [](const Site& s) {
             for (const QString& d : {s.drive.root() + "/c", s.drive.root() + "/c/Tavix"}) own(d, 0, 0, 0755);
             own(s.folder(), 0, 0, 01777);
             own(s.db(), 0, 0, 0600);
             return s.db();
         },
         "uid 0"},
        {"root's folder (over ODBC) in which anyone may make names",
         [](const Site& s) {
             own(s.drive.root() + "/c", 0, 0, 0755);
             own(s.drive.root() + "/c/Tavix", 0, 0, 0777);
             return s.drive.root() + "/c/Tavix";
         },
         "another user may replace names in the folder %1/c/Tavix on its way (owned by root, uid 0, mode 0777)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Site site;
        ::chmod(local(site.drive.root()).constData(), 0755);
        const QString reference = c.arrange(site);
        const bool database = !QFileInfo(reference).isDir();
        const QStringList before = QDir(site.folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System);
        QString expected = QString::fromUtf8(c.expected);
        if (expected.contains("%1")) expected = expected.arg(site.drive.root());
        const QString got = testing_support::inChildProcess([&] {
            const platform::SiteOwner owner = platform::decideSiteOwner(reference, database);
            return owner.refused.isEmpty() ? QStringLiteral("uid %1").arg(owner.uid) : owner.refused.section('\r', -1);
        });
        EXPECT_TRUE(got.contains(expected)) << got.toStdString() << "\n  expected: " << expected.toStdString();
        EXPECT_EQ(QDir(site.folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System), before);
    }
}

// The run works with its user's own group and supplementary groups, as the database file's group
// where the user belongs to it, else as its own group.
TEST(SiteUser, TheRunTakesTheUsersGroupsAndTheFilesGroupWhereItBelongsToIt) {
    if (::geteuid() != 0) GTEST_SKIP() << "gives root up";
    constexpr uid_t kUser = 4401;
    constexpr gid_t kShared = 4402;
    ASSERT_TRUE(testing_support::ensureUser("vixclinic", kUser, {"vixstaff:4402"}));
    Site site;
    for (const QString& d : {site.drive.root() + "/c", site.drive.root() + "/c/Tavix", site.folder()}) own(d, kUser, kUser, 0770);
    const struct {
        gid_t fileGroup;
        const char* expected;
    } cases[] = {
        {kShared, "|4401,4401,4401/4402,4402,4402/4401,4402||site user"},
        {kUser, "|4401,4401,4401/4401,4401,4401/4401,4402||site user"},
        {kStaff, "|4401,4401,4401/4401,4401,4401/4401,4402||site user"},   // not the user's
    };
    for (const auto& c : cases) {
        own(site.db(), kUser, c.fileGroup, 0660);
        EXPECT_EQ(decideAndBecome(site.db(), true), QString::fromLatin1(c.expected)) << c.fileGroup;
    }
}
