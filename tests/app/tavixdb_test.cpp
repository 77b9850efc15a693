#include "server/server.h"
#include "support/test_support.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

class TavixdbTest : public ::testing::Test {
protected:
    struct Run {
        int exitCode;
        QString out, err;
    };
    Run tavixdb(const QStringList& args, const QByteArray& input = {}, const QString& password = "tool-pw") {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("TAVIX_DB_PASSWORD_FILE");
        if (password.isNull()) env.remove("TAVIX_DB_PASSWORD");
        else env.insert("TAVIX_DB_PASSWORD", password);
        env.insert("TAVIX_DRIVE_C", drive.root());
        p.setProcessEnvironment(env);
        p.start(testing_support::binaryDir() + "/tavixdb", args);
        p.write(input);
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
    EXPECT_TRUE(r.err.contains("select * from nosuch"));
    EXPECT_TRUE(r.err.contains("Table 'nosuch' not found"));
    EXPECT_EQ(tavixdb({"sql", drive.root() + "/x.db"}, "select table_name from systable\n").out, "table_name\nt\n");
}

TEST_F(TavixdbTest, NeedsThePasswordSettingAndTheRightPassword) {
    EXPECT_NE(tavixdb({"init", drive.root() + "/y.db"}, {}, QString()).exitCode, 0);
    EXPECT_FALSE(QFile::exists(drive.root() + "/y.db"));
    ASSERT_EQ(tavixdb({"init", drive.root() + "/y.db"}).exitCode, 0);
    const Run wrong = tavixdb({"sql", drive.root() + "/y.db"}, "select 1\n", "not-it");
    EXPECT_NE(wrong.exitCode, 0);
    EXPECT_FALSE(wrong.err.contains("not-it"));
    EXPECT_NE(tavixdb({"init", drive.root() + "/y.db"}).exitCode, 0);  // exists already
}

}  // namespace
