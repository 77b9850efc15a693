/*
 * Runs the tavixdb command-line tool as a child process against a temporary drive and checks its
 * exit code, its CSV output on stdout and its messages on stderr. TavixdbTest::tavixdb builds each
 * run's environment from scratch for the password settings and points TAVIX_DRIVE_C at the test's
 * TempDrive. It feeds the given input to stdin and collects the results into a Run. Most tests
 * first run "init" to make a database and then run "sql" statements against it. As checked here,
 * exit code 0 means success, 1 a failed command and 2 wrong use. The last test runs only as root
 * and checks which user owns the files made.
 */
#include "server/server.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class TavixdbTest : public ::testing::Test {
protected:
    // Holds one finished run: the exit code and the whole of stdout and stderr, decoded as UTF-8.
    struct Run {
        int exitCode;
        QString out, err;
    };
    // `via`: a program that starts tavixdb itself (strace) with `args`.
    // `passwordFile`: TAVIX_DB_PASSWORD_FILE, set when not null.
    Run tavixdb(const QStringList& args, const QByteArray& input = {}, const QString& password = "tool-pw",
                const QString& via = {}, const QString& passwordFile = {}) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Removes any password settings inherited from the caller's environment. Each case then
        // sees only what the test itself sets.
        env.remove("TAVIX_DB_PASSWORD_FILE");
        env.remove("TAVIX_DB_PASSWORD_FD");
        if (!passwordFile.isNull()) env.insert("TAVIX_DB_PASSWORD_FILE", passwordFile);
        // A null password removes TAVIX_DB_PASSWORD entirely, while an empty string sets it to "".
        // The cases table below expects different messages for these two.
        if (password.isNull()) env.remove("TAVIX_DB_PASSWORD");
        else env.insert("TAVIX_DB_PASSWORD", password);
        env.insert("TAVIX_DRIVE_C", drive.root());
        p.setProcessEnvironment(env);
        // When via is given it is started instead, so args must then carry the tavixdb path
        // itself.
        p.start(via.isEmpty() ? testing_support::binaryDir() + "/tavixdb" : via, args);
        p.write(input);
        // Closing stdin gives the tool end-of-input after the last statement. Otherwise a run
        // reading stdin would wait out the 60-second limit.
        p.closeWriteChannel();
        p.waitForFinished(60000);
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
    }
    testing_support::TempDrive drive;
};

TEST_F(TavixdbTest, BuildsADatabaseFromAScriptAndPrintsCsv) {
    ASSERT_EQ(tavixdb({"init", "C:\\Tavix\\Db\\Tavix.db"}).exitCode, 0);
    const QString file = drive.root() + "/Tavix/Db/Tavix.db";
    ASSERT_TRUE(QFile::exists(file));
    const Run r = tavixdb({"sql", file},
                          "create table \"DBA\".\"hosinfo\" (bhi_hosnum varchar(10) not null,\n"
                          "  bhi_name varchar(40) null default '', primary key (bhi_hosnum))\n"
                          "go\n"
                          "insert into hosinfo values ('H1', '서울, \"중앙\" 의원')\n"
                          "GO\n"
                          "select * from hosinfo\n"
                          "go\n"
                          "select count(*) as n from hosinfo where bhi_name is null\n");
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Shows how a result is printed: one header line, then one line per row. A value holding a
    // comma and quotes is quoted, with its inner quotes doubled. Both "go" and "GO" end a batch,
    // and the last statement runs without a trailing "go". The count is 0 because the inserted
    // name is not null.
    EXPECT_EQ(r.out, "bhi_hosnum,bhi_name\nH1,\"서울, \"\"중앙\"\" 의원\"\nn\n0\n");
    // The program's connection opens with the same password, and a wrong one is refused.
    EXPECT_NO_THROW(server::Connection::connect(file, "dba", "tool-pw"));
    EXPECT_THROW(server::Connection::connect(file, "dba", "other"), server::Error);
}

TEST_F(TavixdbTest, AnErrorShowsTheStatementAndStops) {
    ASSERT_EQ(tavixdb({"init", drive.root() + "/x.db"}).exitCode, 0);
    const Run r = tavixdb({"sql", drive.root() + "/x.db"},
                          "create table t (a integer)\ngo\nselect * from nosuch\ngo\ncreate table u (a integer)\ngo\n");
    EXPECT_NE(r.exitCode, 0);
    // The failing statement is echoed and the run stops, so the later "create table u" is never
    // executed.
    EXPECT_TRUE(r.err.contains("select * from nosuch"));
    EXPECT_TRUE(r.err.contains("Table 'nosuch' not found"));
    // Only t is listed. This shows the batch before the error was kept and the one after it never
    // ran.
    EXPECT_EQ(tavixdb({"sql", drive.root() + "/x.db"}, "select table_name from systable where creator = 1\n").out,
              "table_name\nt\n");
    // A statement that carries a password is shown with it masked.
    const Run grant = tavixdb({"sql", drive.root() + "/x.db"}, "GRANT CONNECT TO bob IDENTIFIED BY sekrit99\n");
    EXPECT_NE(grant.exitCode, 0);
    EXPECT_TRUE(grant.err.contains("GRANT CONNECT TO bob IDENTIFIED BY ****")) << grant.err.toStdString();
    EXPECT_FALSE(grant.err.contains("sekrit99"));
}

TEST_F(TavixdbTest, NeedsThePasswordSettingAndTheRightPassword) {
    // With no password setting, init fails and makes no file.
    EXPECT_NE(tavixdb({"init", drive.root() + "/y.db"}, {}, QString()).exitCode, 0);
    EXPECT_FALSE(QFile::exists(drive.root() + "/y.db"));
    ASSERT_EQ(tavixdb({"init", drive.root() + "/y.db"}).exitCode, 0);
    const Run wrong = tavixdb({"sql", drive.root() + "/y.db"}, "select 1\n", "not-it");
    EXPECT_NE(wrong.exitCode, 0);
    // A wrong password is refused without being echoed.
    EXPECT_FALSE(wrong.err.contains("not-it"));
    EXPECT_NE(tavixdb({"init", drive.root() + "/y.db"}).exitCode, 0);  // exists already
}

// The advice to set a password follows only where no setting is there: a setting that gave
// none was named by the provider with its cause.
TEST_F(TavixdbTest, TheAdviceToSetAPasswordOnlyWhereNoSettingIsThere) {
    const QString open = drive.writeFile("open-pw", "sekrit\n");
    // Mode 0604 lets others read the file. The second case expects the password provider to reject
    // it for that reason.
    ASSERT_TRUE(QFile::setPermissions(open, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
    const QString advice = "no dba password: set TAVIX_DB_PASSWORD or TAVIX_DB_PASSWORD_FILE";
    // Each case gives the password, the password file, a text stderr must hold, and whether the
    // advice to set a password must appear. The advice comes only in the first case, where neither
    // setting exists. An empty TAVIX_DB_PASSWORD or a named file counts as a setting, so only its
    // own cause is told.
    const struct {
        QString password, file;
        QString said;
        bool advised;
    } cases[] = {
        {QString(), QString(), "no password setting was found", true},
        {QString(), open, "others may read or write it (mode 0604)", false},
        {QString(), drive.root() + "/no-such-pw", drive.root() + "/no-such-pw", false},
        {"", QString(), "no dba password: TAVIX_DB_PASSWORD is empty", false},
    };
    for (const auto& c : cases) {
        const Run r = tavixdb({"init", drive.root() + "/p.db"}, {}, c.password, {}, c.file);
        EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.said)) << r.err.toStdString();
        EXPECT_EQ(r.err.contains(advice), c.advised) << r.err.toStdString();
        // The password text never appears, including the contents of the file that others may
        // read.
        EXPECT_FALSE(r.err.contains("sekrit"));
    }
    // No case made the database.
    EXPECT_FALSE(QFile::exists(drive.root() + "/p.db"));
}

TEST_F(TavixdbTest, HelpGoesToStdoutWithoutAPassword) {
    // Help needs no password: it goes to stdout with exit 0 and nothing on stderr. It names both
    // commands, the "go" separator and the drive and password settings.
    for (const char* flag : {"--help", "-h"}) {
        const Run r = tavixdb({flag}, {}, QString());
        EXPECT_EQ(r.exitCode, 0) << flag;
        EXPECT_TRUE(r.err.isEmpty()) << flag;
        for (const char* word : {"init FILE", "sql FILE [SCRIPT]", "\"go\"", "TAVIX_DB_PASSWORD_FILE", "TAVIX_DRIVE_C"})
            EXPECT_TRUE(r.out.contains(word)) << flag << " " << word;
    }
    // With no arguments the usage goes to stderr with exit 2, which is the wrong-use code.
    const Run none = tavixdb({}, {}, QString());
    EXPECT_EQ(none.exitCode, 2);
    EXPECT_TRUE(none.out.isEmpty());
    EXPECT_TRUE(none.err.contains("usage:"));
}

// Wrong use is told as such, also where no password is set.
TEST_F(TavixdbTest, WrongUseIsToldBeforeThePasswordIsLookedFor) {
    // Each case must exit with 2 and never mention the password. This shows the arguments are
    // checked before the password is looked for.
    const struct { QStringList args; const char* told; } cases[] = {
        {{"frobnicate", "x.db"}, "unknown command 'frobnicate'"},
        {{"sql"}, "sql: no database FILE"},
        {{"init", "a.db", "b.sql"}, "too many arguments"},
    };
    for (const auto& c : cases) {
        const Run r = tavixdb(c.args, {}, QString());
        EXPECT_EQ(r.exitCode, 2) << c.told;
        EXPECT_TRUE(r.err.contains(c.told)) << r.err.toStdString();
        EXPECT_FALSE(r.err.contains("no dba password")) << r.err.toStdString();
    }
}

TEST_F(TavixdbTest, StatementsComeFromAScriptOrFromDash) {
    const QString db = drive.root() + "/s.db";
    ASSERT_EQ(tavixdb({"init", db}).exitCode, 0);
    const QString make = drive.writeFile("make.sql", "create table t (a integer)\ngo\ninsert into t values (7)\n");
    // With a script file given, statements are taken from the script, and only the exit code is
    // checked here.
    EXPECT_EQ(tavixdb({"sql", db, make}, "select 1 as ignored\n").exitCode, 0);
    // "-" reads statements from stdin. The output "a", "7" shows the insert from the script was
    // kept.
    EXPECT_EQ(tavixdb({"sql", db, "-"}, "select a from t\n").out, "a\n7\n");
}

TEST_F(TavixdbTest, ErrorsNameTheFileTheyConcern) {
    const QString db = drive.root() + "/e.db";
    const Run missingDb = tavixdb({"sql", db}, "select 1\n");
    EXPECT_EQ(missingDb.exitCode, 1);
    EXPECT_TRUE(missingDb.err.contains(db)) << missingDb.err.toStdString();
    // A missing database is told as "<path>: no such database file".
    EXPECT_TRUE(missingDb.err.contains(db + ": no such database file")) << missingDb.err.toStdString();
    EXPECT_FALSE(QFile::exists(db));   // looking does not make it

    // A database in a folder this user may not enter is hidden, not missing: the folder is named.
    const QString closed = drive.root() + "/closed";
    ASSERT_TRUE(QDir().mkdir(closed));
    ASSERT_EQ(tavixdb({"init", closed + "/c.db"}).exitCode, 0);
    // After init, the folder gets no permissions at all, so a user other than root may not enter
    // it.
    ASSERT_TRUE(QFile::setPermissions(closed, QFile::Permissions()));
    // Where the test runs as root, with root's powers dropped: the folder's mode holds for it.
    const QStringList sql{"sql", closed + "/c.db"};
    // Root could enter the folder in spite of its mode. setpriv clears the inheritable, ambient
    // and bounding capability sets, so the tavixdb it starts holds no capabilities.
    const Run hidden = ::geteuid() == 0 ? tavixdb(QStringList{"--inh-caps=-all", "--ambient-caps=-all", "--bounding-set=-all",
                                                              testing_support::binaryDir() + "/tavixdb"} + sql,
                                                  "select 1\n", "tool-pw", "setpriv")
                                        : tavixdb(sql, "select 1\n");
    // Gives the owner access again right after the run, before any check.
    QFile::setPermissions(closed, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(hidden.exitCode, 1);
    // The expected text is the path, the system's text for EACCES and the folder named as the
    // cause.
    EXPECT_TRUE(hidden.err.contains(closed + "/c.db: " + QString::fromLocal8Bit(std::strerror(EACCES)) +
                                    " (this user may not enter the folder " + closed + ")"))
        << hidden.err.toStdString();

    ASSERT_EQ(tavixdb({"init", db}).exitCode, 0);
    // A second init of an existing file fails with exit 1 and names the file.
    const Run again = tavixdb({"init", db});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_TRUE(again.err.contains(db)) << again.err.toStdString();

    const Run noScript = tavixdb({"sql", db, drive.root() + "/none.sql"});
    EXPECT_EQ(noScript.exitCode, 1);
    EXPECT_TRUE(noScript.err.contains(drive.root() + "/none.sql")) << noScript.err.toStdString();

    const QString script = drive.writeFile("bad.sql", "create table u (a integer)\ngo\n\nselect *\n from nosuch\n");
    const Run bad = tavixdb({"sql", db, script});
    EXPECT_EQ(bad.exitCode, 1);
    // The error names the script and the line where the failing statement starts, here 4.
    EXPECT_TRUE(bad.err.contains(script + ":4: statement failed")) << bad.err.toStdString();
    EXPECT_TRUE(bad.err.contains("Table 'nosuch' not found"));
    EXPECT_TRUE(tavixdb({"sql", db}, "select *\nfrom nosuch\n").err.contains("stdin:1:"));
}

}  // namespace

// Started as root, tavixdb works as the database file's owner (as the owner of the folder a new
// database is made in): what it makes beside the database is that user's because that user
// made it, and a folder of the database that user may not write is refused by name.
TEST_F(TavixdbTest, StartedAsRootItWorksAsTheDatabasesOwner) {
    if (::geteuid() != 0) GTEST_SKIP() << "gives root up";
    // The tests give drive root, Tavix and Tavix/Db this non-root uid and gid, so the folder a new
    // database is made in belongs to that user.
    constexpr uid_t kClinic = 4321;
    const QString folder = drive.root() + "/Tavix/Db", file = folder + "/Tavix.db";
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const QString& d : {drive.root(), drive.root() + "/Tavix", folder})
        ASSERT_EQ(::chown(QFile::encodeName(d).constData(), kClinic, kClinic), 0);
    // Reports a path's owner as "uid:gid", or "<missing>" when lstat fails. lstat reports a link
    // itself rather than what it points to.
    const auto owner = [](const QString& path) {
        struct stat st {};
        return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? QStringLiteral("%1:%2").arg(st.st_uid).arg(st.st_gid)
                                                                      : QStringLiteral("<missing>");
    };
    ASSERT_EQ(tavixdb({"init", file}).exitCode, 0);
    // init run as root made the file owned by the owner of its folder.
    EXPECT_EQ(owner(file), "4321:4321");
    // A statement that writes: the log files are made by the user, never given to it.
    const QString strace = QStandardPaths::findExecutable("strace");
    // The trace is written one level above the drive root, outside the folders whose files are
    // checked below.
    const QString trace = drive.root() + "/../tavixdb.trace";
    const QStringList args{"sql", file};
    // When strace is found, it starts tavixdb, follows forks (-f) and logs only chown-family
    // calls. Without strace, tavixdb is run directly and only the ownership checks apply.
    const Run r = tavixdb(strace.isEmpty() ? args
                                           : QStringList{"-f", "-o", trace, "-e", "trace=chown,fchown,lchown,fchownat",
                                                         testing_support::binaryDir() + "/tavixdb"} + args,
                          "create table t (a integer)\ngo\ninsert into t values (1)\n", "tool-pw",
                          strace.isEmpty() ? QString() : strace);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    if (!strace.isEmpty()) {
        // The trace must hold no "chown(" call.
        EXPECT_FALSE(testing_support::fileBytes(trace).contains("chown(")) << testing_support::fileBytes(trace).constData();
        QFile::remove(trace);
    }
    // Every file in the database folder, hidden ones included, must belong to 4321:4321.
    for (const QString& made : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        EXPECT_EQ(owner(folder + "/" + made), "4321:4321") << made.toStdString();

    // The folder is given to root, so the database owner may no longer write in it.
    ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), 0, 0), 0);
    const Run refused = tavixdb({"sql", file}, "select 1\n");
    EXPECT_EQ(refused.exitCode, 1);
    // The refusal names the folder and its owner, root with uid 0.
    EXPECT_TRUE(refused.err.contains(QStringLiteral("who may not write in the folder %1 (owned by root, uid 0").arg(folder)))
        << refused.err.toStdString();
}
