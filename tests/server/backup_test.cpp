/*
 * Checks BACKUP DATABASE against a fresh database made at a mapped drive path. SetUp maps the
 * path, creates the database, connects as dba and creates hosinfo. One test backs up while a
 * sqlite3 shell keeps inserting, then checks that the copy is one gap-free snapshot lying between
 * the row counts seen before and after the backup. The others back up twice into one directory,
 * and back up into the database's own folder.
 */
#include "platform/drive.h"
#include "server/server.h"
#include "support/test_support.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

namespace {

class Backup : public ::testing::Test {
protected:
    void SetUp() override {
        // The Windows-style path is mapped onto the temporary drive that drive_ provides.
        file_ = platform::mapPath("C:\\Tavix\\Db\\Tavix.db");
        // Creates the folder that will hold the database file before the database is created.
        QDir().mkpath(QFileInfo(file_).absolutePath());
        server::createDatabase(file_, "pw-bak");
        conn_ = server::Connection::connect(file_, "dba", "pw-bak");
        conn_->execute("CREATE TABLE \"DBA\".\"hosinfo\" (h_no integer NOT NULL, h_name varchar(40) NULL, "
                       "PRIMARY KEY (h_no))");
    }

    // Declared before conn_, so it is destroyed after conn_, and the connection closes before the
    // drive goes.
    testing_support::TempDrive drive_;
    QString file_;
    std::unique_ptr<server::Connection> conn_;
};

TEST_F(Backup, CopyMadeWhileAnotherConnectionInsertsHoldsEveryCommittedRow) {
    // These 200 rows are committed before the writer starts, so any copy must hold at least these.
    for (int i = 1; i <= 200; ++i)
        conn_->execute("INSERT INTO hosinfo VALUES (?, ?)", {i, QString::fromUtf8("병원 %1").arg(i)});
    // Another program of the suite writes meanwhile: the sqlite3 shell, one commit a row.
    QByteArray script = ".timeout 10000\n";
    // Rows 201..30000 are sent one statement at a time, each its own commit. The shell's .timeout
    // makes it wait up to 10000 ms on a locked file rather than fail.
    for (int i = 201; i <= 30000; ++i) script += "INSERT INTO hosinfo VALUES (" + QByteArray::number(i) + ", 'x');\n";
    const QString scriptFile = drive_.writeFile("C:\\writer.sql", script);
    QProcess writer;
    writer.start("sqlite3", {file_, ".read " + scriptFile});
    ASSERT_TRUE(writer.waitForStarted());
    auto count = [&] { return conn_->execute("SELECT count(*) FROM hosinfo").rows[0][0].toInt(); };
    // Polls every 5 ms, up to 2000 tries, until the writer has added at least 200 rows (count
    // 400). That proves it is running when the backup starts.
    for (int tries = 0; count() < 400 && tries < 2000; ++tries) QThread::msleep(5);
    const int before = count();
    ASSERT_GE(before, 400) << "the writer did not start: " << writer.readAllStandardError().toStdString();
    conn_->execute("BACKUP DATABASE DIRECTORY 'C:\\Tavix\\Db\\Backup\\20111005' TRANSACTION LOG TRUNCATE");
    // Read after the backup, this count bounds from above what the copy may hold.
    const int after = count();
    writer.kill();
    writer.waitForFinished();

    // The copy takes the live file's name inside the backup directory.
    const QString copy = platform::mapPath("C:\\Tavix\\Db\\Backup\\20111005\\Tavix.db");
    ASSERT_TRUE(QFileInfo::exists(copy));
    auto reader = server::Connection::connect(copy, "dba", "pw-bak");
    const auto r = reader->execute("SELECT count(*), min(h_no), max(h_no) FROM hosinfo");
    const int copied = r.rows[0][0].toInt();
    // Every row committed before the backup, and one snapshot: rows 1..n without a gap.
    EXPECT_GE(copied, before);
    EXPECT_LE(copied, after);
    EXPECT_EQ(r.rows[0][1].toInt(), 1);
    // h_no is a distinct key, so min 1 and max equal to the count mean rows 1..n with no hole. For
    // example, 5000 rows with max 5000 are exactly 1..5000.
    EXPECT_EQ(r.rows[0][2].toInt(), copied);
    // If all 29800 writer rows were in before the backup, the backup raced nothing.
    EXPECT_LT(before, 30000) << "the writer finished before the backup: nothing was concurrent";
    // The copy keeps the database's login, so a wrong password is refused on it too.
    EXPECT_THROW(server::Connection::connect(copy, "dba", "wrong"), server::Error);
}

TEST_F(Backup, SecondBackupOfTheDayReplacesTheFirst) {
    const QString dir = "C:\\Tavix\\Db\\Backup\\20111005";
    conn_->execute("INSERT INTO hosinfo VALUES (1, 'a')");
    conn_->execute("BACKUP DATABASE DIRECTORY '" + dir + "' TRANSACTION LOG TRUNCATE");
    conn_->execute("INSERT INTO hosinfo VALUES (2, 'b')");
    conn_->execute("BACKUP DATABASE DIRECTORY '" + dir + "' TRANSACTION LOG TRUNCATE");
    const QString copy = platform::mapPath(dir + "\\Tavix.db");
    auto reader = server::Connection::connect(copy, "dba", "pw-bak");
    // A count of 2 shows the second backup overwrote the first copy rather than being skipped.
    EXPECT_EQ(reader->execute("SELECT count(*) FROM hosinfo").rows[0][0].toInt(), 2);
    // The copy and the live file have one size once the log is folded in.
    EXPECT_EQ(QFileInfo(copy).size(), QFileInfo(file_).size());
}

TEST_F(Backup, IntoTheDatabaseFolderItselfIsRefused) {
    EXPECT_THROW(conn_->execute("BACKUP DATABASE DIRECTORY 'C:\\Tavix\\Db' TRANSACTION LOG TRUNCATE"),
                 server::Error);
    // The refused backup leaves the live table as it was, still empty.
    EXPECT_EQ(conn_->execute("SELECT count(*) FROM hosinfo").rows[0][0].toInt(), 0);
}

}  // namespace
