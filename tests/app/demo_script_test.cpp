// scripts/make-demo-site.sh from the outside: it makes its site in the folder it is given and
// nowhere else, whatever settings an administrator exported for a real site.
#include "support/test_support.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using testing_support::binaryDir;
using testing_support::sourceDir;

namespace {

// Every file and folder under `dir` with its content (folders map to an empty text).
QMap<QString, QByteArray> filesUnder(const QString& dir) {
    QMap<QString, QByteArray> out;
    QDirIterator it(dir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString p = it.next();
        QFile f(p);
        out[p] = QFileInfo(p).isDir() || !f.open(QIODevice::ReadOnly) ? QByteArray() : f.readAll();
    }
    return out;
}

void writeFile(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

struct Made {
    int exitCode = -1;
    QString err;
};

Made makeDemoSite(const QString& dir, const QProcessEnvironment& site, const QStringList& options = {}) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& k : site.keys()) env.insert(k, site.value(k));
    env.insert("VIX_BUILD_DIR", binaryDir());
    p.setProcessEnvironment(env);
    p.start(sourceDir() + "/scripts/make-demo-site.sh", QStringList(options) << dir);
    p.waitForFinished(120000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardError())};
}

// A site as an administrator has it: its drive folder with the database, the INI files and the
// release data, a password file, and the settings exported for it.
class RealSite {
public:
    RealSite() {
        writeFile(drive() + "/Tavix/Db/Tavix.db", "the site's database, not a demo\n");
        writeFile(drive() + "/windows/BRAND.INI", "[Brand]\r\nPg=VALM\r\n");
        writeFile(drive() + "/windows/PatchList.ini", "[PatchFile]\r\n20111001_patch.exe=keep me\r\n");
        writeFile(drive() + "/Tavix/Db/Data/kcd2011.dat", "the site's own release data\n");
        writeFile(dir_.path() + "/password", "the-site's-password\n");
        QFile::setPermissions(dir_.path() + "/password", QFile::ReadOwner | QFile::WriteOwner);
    }
    QString path() const { return dir_.path(); }
    QString drive() const { return dir_.path() + "/c"; }
    QProcessEnvironment exported() const {
        QProcessEnvironment env;
        env.insert("TAVIX_DRIVE_C", drive());
        env.insert("TAVIX_DB_PASSWORD_FILE", dir_.path() + "/password");
        env.insert("TAVIX_DB_FILE", drive() + "/Tavix/Db/Tavix.db");
        env.insert("TAVIX_STATEMENT_LOG", dir_.path() + "/statements.log");
        return env;
    }

private:
    QTemporaryDir dir_;
};

}  // namespace

TEST(DemoScript, ExportedSettingsOfARealSiteLeaveItsFilesAsTheyWere) {
    RealSite real;
    const QMap<QString, QByteArray> before = filesUnder(real.path());
    QTemporaryDir demo;
    const Made made = makeDemoSite(demo.path(), real.exported());
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    EXPECT_EQ(filesUnder(real.path()), before);
    EXPECT_TRUE(QFileInfo::exists(demo.path() + "/c/Tavix/Db/Tavix.db"));
    EXPECT_TRUE(QFileInfo::exists(demo.path() + "/password"));
    // Made by the script, the demo site is its own to make again.
    EXPECT_EQ(makeDemoSite(demo.path(), real.exported()).exitCode, 0);
    EXPECT_EQ(filesUnder(real.path()), before);
}

// Given the real site's own folder, the script finds a database (or INI files) it did not
// make: it refuses with 2 and a line on stderr, and changes nothing.
TEST(DemoScript, ADatabaseItDidNotMakeIsRefused) {
    RealSite real;
    const QMap<QString, QByteArray> before = filesUnder(real.path());
    const Made made = makeDemoSite(real.path(), real.exported());
    EXPECT_EQ(made.exitCode, 2);
    EXPECT_TRUE(made.err.contains("Tavix.db was not made by this script")) << made.err.toStdString();
    EXPECT_EQ(filesUnder(real.path()), before);

    // The database in folders of other letters is the same database to the program.
    ASSERT_TRUE(QDir(real.drive()).rename("Tavix", "TAVIX"));
    ASSERT_TRUE(QDir(real.drive() + "/TAVIX").rename("Db", "DB"));
    const QMap<QString, QByteArray> upper = filesUnder(real.path());
    const Made caseApart = makeDemoSite(real.path(), {});
    EXPECT_EQ(caseApart.exitCode, 2);
    EXPECT_TRUE(caseApart.err.contains("c/TAVIX/DB/Tavix.db was not made by this script")) << caseApart.err.toStdString();
    EXPECT_EQ(filesUnder(real.path()), upper);

    QFile::remove(real.drive() + "/TAVIX/DB/Tavix.db");   // a client PC's drive: INI files only
    const QMap<QString, QByteArray> client = filesUnder(real.path());
    const Made onClient = makeDemoSite(real.path(), {});
    EXPECT_EQ(onClient.exitCode, 2);
    EXPECT_TRUE(onClient.err.contains("BRAND.INI was not made by this script")) << onClient.err.toStdString();
    EXPECT_EQ(filesUnder(real.path()), client);
}

// A demo site whose folders came in other letters (copied from a Windows drive) is made again in
// them: one database, where the program looks for it.
TEST(DemoScript, ADemoSiteInFoldersOfOtherLettersKeepsThem) {
    QTemporaryDir demo;
    writeFile(demo.path() + "/.demo-site", "release=200801\nready\n");
    QDir().mkpath(demo.path() + "/c/TAVIX/DB/DATA");
    QDir().mkpath(demo.path() + "/c/WINDOWS");
    const Made made = makeDemoSite(demo.path(), {});
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(demo.path() + "/c/TAVIX/DB/Tavix.db"));
    EXPECT_TRUE(QFileInfo::exists(demo.path() + "/c/TAVIX/DB/DATA/deljaeryo2011.dat"));
    EXPECT_TRUE(QFileInfo::exists(demo.path() + "/c/WINDOWS/BRAND.INI"));
    EXPECT_EQ(QDir(demo.path() + "/c").entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList({"TAVIX", "WINDOWS"}));
    EXPECT_EQ(QDir(demo.path() + "/c/TAVIX").entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList({"Bin", "DB"}));
}

// A site made from an earlier one: only from a finished demo site of an earlier release, and only
// into a new or empty folder; refused with 2 otherwise, changing nothing.
TEST(DemoScript, ASiteFromAnEarlierOneTakesOnlyAFinishedDemoSiteAndAnEmptyFolder) {
    RealSite real;
    const QMap<QString, QByteArray> before = filesUnder(real.path());
    QTemporaryDir earlier;
    writeFile(earlier.path() + "/.demo-site", "release=201001\nready\n");
    QTemporaryDir unfinished;
    writeFile(unfinished.path() + "/.demo-site", "release=200801\n");
    struct Case {
        const char* name;
        QStringList options;
        bool intoReal;   // into the real site's folder, else into an empty one
        const char* err;
    } cases[] = {
        {"a real site", {"--release", "201004", "--from", real.path()}, false, "--from takes a finished demo site"},
        {"unfinished", {"--release", "201004", "--from", unfinished.path()}, false, "--from takes a finished demo site"},
        {"a later release", {"--release", "200801", "--from", earlier.path()}, false, "--from takes a finished demo site"},
        {"into a site", {"--release", "201004", "--from", earlier.path()}, true, "must be new or empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir empty;
        const Made made = makeDemoSite(c.intoReal ? real.path() : empty.path(), {}, c.options);
        EXPECT_EQ(made.exitCode, 2);
        EXPECT_TRUE(made.err.contains(c.err)) << made.err.toStdString();
        EXPECT_TRUE(filesUnder(empty.path()).isEmpty());
        EXPECT_EQ(filesUnder(real.path()), before);
    }
}

// ./run.sh as a user starts it with a real site's settings exported (a lock timeout it cannot
// read, a statement log, a UI script, a patch key, the site's drive and password): the demo's
// one-click takes none of them and ends well on the demo site; the real site's files and the
// statement log stay as they were. The install and the build are stood in for (a cmake that does
// nothing, the test's build folder); the demo folder holds a site ready for the one-click.
TEST(DemoScript, RunShTakesNoneOfTheSettingsExportedForARealSite) {
    RealSite real;
    QTemporaryDir tree;
    const QString root = tree.path();
    ASSERT_TRUE(QFile::copy(sourceDir() + "/run.sh", root + "/run.sh"));
    for (const char* dir : {"scripts", "tests"}) ASSERT_TRUE(QFile::link(sourceDir() + "/" + dir, root + "/" + dir));
    ASSERT_TRUE(QFile::link(binaryDir(), root + "/build"));
    writeFile(root + "/stub/cmake", "#!/bin/sh\nexit 0\n");
    QFile::setPermissions(root + "/stub/cmake", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // A demo site as the one-click needs it: the 2011-07 one-click's row and its column.
    const QString demo = root + "/demo";
    ASSERT_EQ(makeDemoSite(demo, {}).exitCode, 0);
    QProcess sql;
    QProcessEnvironment withPassword = QProcessEnvironment::systemEnvironment();
    withPassword.insert("TAVIX_DB_PASSWORD_FILE", demo + "/password");
    sql.setProcessEnvironment(withPassword);
    sql.start(binaryDir() + "/tavixdb", {"sql", demo + "/c/Tavix/Db/Tavix.db"});
    sql.write("ALTER TABLE durch_reason ADD odr_gubun varchar(1) NULL\ngo\nUPDATE durch_reason SET odr_gubun = '0'\ngo\n"
              "INSERT INTO utilmngr VALUES ('20110701', '20', 1, '20110701 09:00:00', '20110701 09:00:00', "
              "'20110701 09:40:00', '1', '1', '1', '20110701', '20110701', '20110701', '')\n");
    sql.closeWriteChannel();
    ASSERT_TRUE(sql.waitForFinished(60000));
    ASSERT_EQ(sql.exitCode(), 0) << sql.readAllStandardError().toStdString();
    writeFile(demo + "/.demo-site", "release=201110\nready\n");

    const QMap<QString, QByteArray> before = filesUnder(real.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& k : env.keys())
        if (k.startsWith("TAVIX_")) env.remove(k);
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    const QProcessEnvironment exported = real.exported();
    for (const QString& k : exported.keys()) env.insert(k, exported.value(k));
    env.insert("TAVIX_LOCK_TIMEOUT", "abc");
    env.insert("TAVIX_UI_SCRIPT", real.path() + "/no.script");
    env.insert("TAVIX_PATCHKEY_20111001", "real_site_patch.exe");
    env.insert("TAVIX_DB_PASSWORD", "the-site's-password");
    env.insert("PATH", root + "/stub:" + env.value("PATH"));
    QProcess run;
    run.setProcessEnvironment(env);
    run.start("/bin/bash", {root + "/run.sh"});
    ASSERT_TRUE(run.waitForFinished(300000));
    const QString err = QString::fromUtf8(run.readAllStandardError());
    EXPECT_EQ(run.exitCode(), 0) << err.toStdString();
    EXPECT_EQ(filesUnder(real.path()), before);
    EXPECT_FALSE(QFileInfo::exists(real.path() + "/statements.log"));
    QFile log(demo + "/unattended.script.log");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains(QStringLiteral("\"원클릭 작업이 끝났습니다.\" -> ok")));

    // A display that cannot be reached ends the program with 6, whose advice to set
    // TAVIX_UI_SCRIPT does not hold for run.sh, which drops it: run.sh says what runs it unattended.
    env.insert("DISPLAY", ":97");
    QProcess shown;
    shown.setProcessEnvironment(env);
    shown.start("/bin/bash", {root + "/run.sh"});
    ASSERT_TRUE(shown.waitForFinished(300000));
    EXPECT_EQ(shown.exitCode(), 6) << shown.readAllStandardError().toStdString();
    EXPECT_TRUE(QString::fromUtf8(shown.readAllStandardOutput())
                    .contains("start run.sh without a display: env -u DISPLAY -u WAYLAND_DISPLAY ./run.sh"));
    EXPECT_EQ(filesUnder(real.path()), before);
}
