#include "platform/site_user.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using testing_support::putFile;
using testing_support::TempDrive;

namespace {

constexpr uid_t kClinic = 4321;
constexpr gid_t kStaff = 4322;

QByteArray local(const QString& path) { return QFile::encodeName(path); }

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
    return QStringLiteral("%1,%2,%3/%4,%5,%6/%7").arg(r).arg(e).arg(s).arg(rg).arg(eg).arg(sg).arg(g.join(','));
}

}  // namespace

// A run started as root becomes the database file's owner, with the file's group, for good
// before it opens anything of the site; a database of root's, or none, leaves it root. A site
// folder that user may not write refuses the run, naming the folder and its owner.
TEST(SiteUser, ARunStartedAsRootBecomesTheDatabaseFilesOwnerForGood) {
    if (::geteuid() != 0) GTEST_SKIP() << "gives root up";
    TempDrive drive;
    const QString folder = drive.root() + "/Tavix/Db", db = folder + "/Tavix.db";
    ASSERT_TRUE(QDir().mkpath(folder));
    putFile(db, "db");
    for (const QString& d : {drive.root(), drive.root() + "/Tavix", folder})
        ASSERT_EQ(::chown(local(d).constData(), kClinic, kStaff), 0);
    ASSERT_EQ(::chown(local(db).constData(), kClinic, kStaff), 0);

    EXPECT_EQ(testing_support::inChildProcess([&] {
                  const QString refused = platform::becomeSiteUser(db, {folder, drive.root()});
                  // No way back to root: neither the user nor the group.
                  const bool back = ::setuid(0) == 0 || ::seteuid(0) == 0 || ::setgid(0) == 0;
                  return refused + '|' + who() + '|' + (back ? "back" : "") + '|' +
                         (platform::workingAsSiteUser() ? "site user" : "");
              }),
              QStringLiteral("|4321,4321,4321/4322,4322,4322/4322||site user"));

    // Root's site, and no database, stay root's.
    const QString rootDb = drive.root() + "/root.db";
    putFile(rootDb, "db");
    for (const QString& reference : {rootDb, drive.root() + "/missing.db"}) {
        EXPECT_EQ(testing_support::inChildProcess([&] {
                      return platform::becomeSiteUser(reference, {folder}) + '|' + QString::number(::geteuid()) + '|' +
                             (platform::workingAsSiteUser() ? "site user" : "");
                  }),
                  "|0|")
            << reference.toStdString();
    }

    // A folder of the site the user may not write: refused before anything, naming it.
    const QString bin = drive.root() + "/Tavix/Bin";
    ASSERT_TRUE(QDir().mkpath(bin));
    ASSERT_EQ(::chmod(local(bin).constData(), 0755), 0);
    const QString refused = testing_support::inChildProcess([&] { return platform::becomeSiteUser(db, {folder, bin}); });
    EXPECT_TRUE(refused.contains(QStringLiteral("a run started as root works as the database file's owner (uid 4321), "
                                                "who may not write in the folder %1 (owned by root, uid 0, mode 0755)")
                                     .arg(bin)))
        << refused.toStdString();
}
