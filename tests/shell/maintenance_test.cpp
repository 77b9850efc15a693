/*
 * Tests the shell's maintenance actions on a live test site: ending other connections, growing the
 * database space, backing up into a folder per day with a CSV history, and checking the size of
 * the copy. The fixture fixes the maintenance clock, so every backup lands in the same day folder
 * and writes the same times into its history row. It also reports ample free disk space through
 * the program hooks, and TearDown puts both hooks back. Each test then reads the outcome from the
 * test drive, the server's statement log and the form's flags.
 */
#include "shell/maintenance.h"

#include "support/site_form.h"
#include "platform/cp949.h"
#include "platform/drive.h"
#include "platform/programs.h"
#include "shell/backup_history.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>

using namespace shell;
using namespace form;
using platform::Answer;

namespace {

// The database file of the test site.
QString dbFile() { return db::defaultSettings().databaseFile; }

// One GiB, 2^30 bytes; the free-space cases and the two-GiB question are expressed in it.
constexpr qint64 kGiB = 1073741824;

class Maintenance : public ::testing::Test {
protected:
    void SetUp() override {
        site.f().Password = testing_support::Site::password();   // to connect again
        // Kept so TearDown can restore the global hook; the fixed moment makes the day folder's
        // name and the history's time columns the same in every test.
        savedClock = maintenanceHooks().now;
        maintenanceHooks().now = [] { return QDateTime(QDate(2011, 10, 5), QTime(10, 0, 1)); };
        // Far above two GiB, so backups run without the free-space question unless a test lowers
        // it.
        setFreeBytes(100 * kGiB);
        // Every test starts from this table, read and written through the program's own
        // connections and a second one.
        site.exec("CREATE TABLE patient (pt_no integer NOT NULL, pt_name varchar(20) NULL, PRIMARY KEY (pt_no))");
    }
    void TearDown() override {
        maintenanceHooks().now = savedClock;
        // Empty hooks undo setFreeBytes and any fileSize hook a test installed.
        platform::setProgramHooks({});
    }
    // Installs a whole new hook set holding only freeSpace, so a fileSize hook set earlier does
    // not survive this call.
    void setFreeBytes(qint64 bytes) {
        platform::ProgramHooks h;
        h.freeSpace = [bytes](const QString&) { return bytes; };
        platform::setProgramHooks(h);
    }
    // A connection under its own name gives Drop_Connection a foreign session to end and gives the
    // backup a concurrent writer.
    std::unique_ptr<server::Connection> otherConnection() {
        return server::Connection::connect(dbFile(), "dba", testing_support::Site::password(), "other");
    }
    // The day folder the fixed clock yields, mapped from its Windows path onto the test drive.
    QString backupDir() const { return platform::mapPath("C:\\Tavix\\Db\\Backup\\20111005"); }
    QString historyPath() const { return platform::mapPath("C:\\Tavix\\Bin\\BackupHistory.csv"); }
    // Gives no rows when the file is missing; otherwise the parsed rows, header first.
    QList<QStringList> history() const {
        QFile file(historyPath());
        if (!file.open(QIODevice::ReadOnly)) return {};
        return BackupHistory::fromCsv(file.readAll());
    }
    // Counts BACKUP DATABASE statements since the log was last cleared; a refused backup must
    // leave this at zero.
    int backupStatements() const {
        int n = 0;
        for (const auto& s : server::statementLog())
            if (s.sql.startsWith("BACKUP DATABASE")) ++n;
        return n;
    }

    testing_support::SiteForm site;
    std::function<QDateTime()> savedClock;
};

}  // namespace

// The program's two connections keep working after the drop, the foreign one is ended, and the
// temporary query is left closed.
TEST_F(Maintenance, DropConnectionEndsOthersAndKeepsTheProgramsOwn) {
    db::ConnectionSettings s;
    s.databaseFile = dbFile();
    site.f().bdeCon.open(s, testing_support::Site::password());
    auto other = otherConnection();
    other->execute("INSERT INTO patient (pt_no) VALUES (1)");

    Drop_Connection(site.f());

    EXPECT_NO_THROW(site.f().Db2002.execute("SELECT pt_no FROM patient"));
    EXPECT_NO_THROW(site.f().bdeCon.execute("SELECT pt_no FROM patient"));
    EXPECT_THROW(other->execute("SELECT pt_no FROM patient"), server::Error);
    EXPECT_FALSE(site.f().qry_tmp.active());
}

// Db2002 is closed first, so Add_DbSpace must reconnect before sending; the statement must match
// including its trailing space and must have succeeded.
TEST_F(Maintenance, AddDbSpaceSendsItsStatementAndConnectsFirst) {
    site.f().Db2002.close();
    server::clearStatementLog();
    Add_DbSpace(site.f());
    EXPECT_TRUE(site.f().Db2002.connected());
    bool sent = false;
    for (const auto& st : server::statementLog())
        sent = sent || (st.sql == "ALTER DBSPACE SYSTEM ADD 50000 " && st.ok);
    EXPECT_TRUE(sent);
}

// The second row is inserted while the window processes messages before the backup, so finding
// both rows in the copy shows the backup starts after that repaint and captures every committed
// row.
TEST_F(Maintenance, BackupWhileAnotherConnectionWritesHoldsEveryCommittedRow) {
    auto other = otherConnection();
    other->execute("INSERT INTO patient (pt_no, pt_name) VALUES (1, '홍길동')");
    // The other program keeps writing while the window repaints before the backup.
    site.ui.onProcessMessages = [&] {
        other->execute("INSERT INTO patient (pt_no, pt_name) VALUES (2, 'kim')");
        // Cleared after one run: a second repaint would insert key 2 again and fail on the primary
        // key.
        site.ui.onProcessMessages = nullptr;
    };

    Make_DbBackup(site.f());

    // The copy keeps the database file's own name inside the day folder.
    const QString copy = QDir(backupDir()).filePath(QFileInfo(dbFile()).fileName());
    ASSERT_TRUE(QFileInfo::exists(copy));
    auto fromCopy = server::Connection::connect(copy, "dba", testing_support::Site::password());
    const auto rows = fromCopy->execute("SELECT pt_no, pt_name FROM patient ORDER BY pt_no").rows;
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0][1].toString(), "홍길동");

    const auto h = history();
    // A new history holds the header plus one row: date, start time, folder as a Windows path,
    // kind, end time and a second kind; start and end are equal because the clock does not move.
    ASSERT_EQ(h.size(), 2);
    EXPECT_EQ(h[0][0], "백업일자");
    EXPECT_EQ(h[1], (QStringList{"20111005", "10:00:01", "C:\\Tavix\\Db\\Backup\\20111005", "원클릭",
                                 "10:00:01", "OneClick"}));
    // A real copy has the server file's size, so no size difference is flagged.
    EXPECT_FALSE(site.f().BackupSizeDiff);
}

TEST_F(Maintenance, HistoryRowWithEmptyDateIsFilledAndLaterBackupsAddRows) {
    site.drive.writeFile("C:\\Tavix\\Bin\\BackupHistory.csv",
                         "백업일자,백업시간,백업폴더,구분,,\r\n"
                         "20111001,09:00:00,\"C:\\Tavix\\Db\\Backup\\20111001\",원클릭,09:01:00,OneClick\r\n"
                         ",,,,,\r\n");
    // The trailing row of empty fields is filled by this backup instead of being kept, so three
    // rows remain: header, the earlier backup and this one.
    Make_DbBackup(site.f());
    auto h = history();
    ASSERT_EQ(h.size(), 3);
    EXPECT_EQ(h[1][0], "20111001");
    EXPECT_EQ(h[2][0], "20111005");

    // A second backup the same day goes to a new folder beside the first, which keeps its copy,
    // and adds its own row naming that folder; a third takes the next one.
    const QString first = site.drive.root() + "/Tavix/Db/Backup/20111005/Tavix.db";
    // Read before the next backups so the final check can prove the first folder was not written
    // again.
    const QByteArray firstCopy = [&] { QFile f(first); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    // Changes the database, so a copy written over the first folder would differ from the bytes
    // kept above.
    site.exec("CREATE TABLE after_first (a integer)");
    Make_DbBackup(site.f());
    Make_DbBackup(site.f());
    h = history();
    ASSERT_EQ(h.size(), 5);
    // Same-day folders take the suffixes _2 and then _3, each recorded in its own row.
    EXPECT_EQ(h[3][2], "C:\\Tavix\\Db\\Backup\\20111005_2");
    EXPECT_EQ(h[4][2], "C:\\Tavix\\Db\\Backup\\20111005_3");
    QFile again(first);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), firstCopy);
    EXPECT_TRUE(QFileInfo::exists(site.drive.root() + "/Tavix/Db/Backup/20111005_2/Tavix.db"));
}

// The history is written back in the encoding it has: the Korean texts of earlier rows read as
// they were. A new history is written in CP949, as the site's other text files.
TEST_F(Maintenance, TheHistoryKeepsItsEncoding) {
    const QString earlier = QString::fromUtf8("백업일자,백업시간,백업폴더,구분,,\r\n"
                                              "20111001,09:00:00,C:\\Tavix\\Db\\Backup\\월말,원클릭,09:01:00,OneClick\r\n");
    // Each case gives a name for the trace, the starting history bytes, and whether the result
    // must read as CP949.
    const struct {
        const char* name;
        QByteArray bytes;   // empty: no history yet
        bool cp949;
    } cases[] = {
        {"none", QByteArray(), true},
        {"CP949", platform::toCp949(earlier), true},
        {"UTF-8", earlier.toUtf8(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts without a history file or backup folders, so the day folder is free
        // again and an earlier case's rows cannot carry over.
        QFile::remove(historyPath());
        QDir(platform::mapPath("C:\\Tavix\\Db\\Backup")).removeRecursively();
        // The in-memory history on the form is emptied too, so rows from the previous case are not
        // written back.
        backupGrid(site.f()) = BackupHistory();
        if (!c.bytes.isEmpty()) site.drive.writeFile("C:\\Tavix\\Bin\\BackupHistory.csv", c.bytes);
        Make_DbBackup(site.f());
        QFile file(historyPath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray after = file.readAll();
        EXPECT_TRUE(after.startsWith(c.bytes));   // earlier rows byte for byte
        const QString text = c.cp949 ? platform::fromCp949(after) : QString::fromUtf8(after);
        // Round trip: encoding the decoded text again must give back the same bytes, which holds
        // only if the whole file is in one encoding.
        EXPECT_EQ(c.cp949 ? after : text.toUtf8(), c.cp949 ? platform::toCp949(text) : after);
        // A replacement character would mean some bytes failed to decode.
        EXPECT_FALSE(text.contains(QChar(0xFFFD)));
        EXPECT_TRUE(text.contains(QString::fromUtf8("20111005,10:00:01,C:\\Tavix\\Db\\Backup\\20111005,원클릭,")));
        if (!c.bytes.isEmpty()) {
            EXPECT_TRUE(text.contains(QString::fromUtf8("Backup\\월말,원클릭")));
        }
        // The header stays first in every case, including a new file.
        EXPECT_TRUE(text.startsWith(QString::fromUtf8("백업일자,백업시간,백업폴더,구분,,\r\n")));
    }
}

// Rows the program did not write come back byte for byte whatever their encoding; its own row
// follows in the file's encoding. A file it cannot read whole is refused by name before the
// backup and left as it was.
TEST_F(Maintenance, TheHistoryKeepsTheBytesOfItsRows) {
    const QString row = QString::fromUtf8("20111005,10:00:01,C:\\Tavix\\Db\\Backup\\20111005,원클릭,10:00:01,OneClick\r\n");
    // Encodes with a byte order mark; the refused cases below show that UTF-16 without the mark is
    // rejected.
    const auto utf16 = [](QStringConverter::Encoding e, const QString& text) {
        return QStringEncoder(e, QStringConverter::Flag::WriteBom).encode(text);
    };
    const QString earlier = QString::fromUtf8("백업일자,백업시간,백업폴더,구분,,\r\n20111001,09:00:00,C:\\백업,원클릭,09:01:00,OneClick\r\n");
    // Each case gives the earlier file and the exact bytes the backup must append: its row in the
    // file's encoding and line ending. Undecodable bytes get a CP949 row, and a file whose last
    // row lacks its line end first gets the CRLF it was missing.
    const struct {
        const char* name;
        QByteArray bytes;
        QByteArray added;   // what follows them
    } kept[] = {
        {"UTF-16", utf16(QStringConverter::Utf16LE, earlier),
         QStringEncoder(QStringConverter::Utf16LE).encode(row)},
        {"UTF-16 big-endian, LF", utf16(QStringConverter::Utf16BE, QString(earlier).replace("\r\n", "\n")),
         QStringEncoder(QStringConverter::Utf16BE).encode(QString(row).replace("\r\n", "\n"))},
        {"bytes of no encoding", "x,y\r\n20111001,\xE9t\xE9,\"\xFF\xFF\",\x80,,\r\n", platform::toCp949(row)},
        {"UTF-8 with its mark", "\xEF\xBB\xBF" + earlier.toUtf8(), row.toUtf8()},
        {"a last row without its line end", "a,b\r\n20111001,\xB0", "\r\n" + platform::toCp949(row)},
    };
    for (const auto& c : kept) {
        SCOPED_TRACE(c.name);
        QFile::remove(historyPath());
        QDir(platform::mapPath("C:\\Tavix\\Db\\Backup")).removeRecursively();
        site.drive.writeFile("C:\\Tavix\\Bin\\BackupHistory.csv", c.bytes);
        Make_DbBackup(site.f());
        // Compared as hex so a mismatch prints readable bytes.
        EXPECT_EQ(testing_support::fileBytes(historyPath()).toHex(' '), (c.bytes + c.added).toHex(' '));
    }

    // A UTF-16 file with an odd byte count, an unpaired high surrogate at its end, or no byte
    // order mark cannot be read whole.
    const struct {
        const char* name;
        QByteArray bytes;
    } refused[] = {
        {"UTF-16 with half a character", utf16(QStringConverter::Utf16LE, earlier) + "\x41"},
        {"UTF-16 with half a surrogate pair", utf16(QStringConverter::Utf16LE, earlier) + "\x3D\xD8"},
        {"UTF-16 without its mark", QStringEncoder(QStringConverter::Utf16LE).encode(earlier)},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        QFile::remove(historyPath());
        QDir(platform::mapPath("C:\\Tavix\\Db\\Backup")).removeRecursively();
        site.drive.writeFile("C:\\Tavix\\Bin\\BackupHistory.csv", c.bytes);
        server::clearStatementLog();
        try {
            Make_DbBackup(site.f());
            ADD_FAILURE() << "backed up";
        } catch (const form::RunError& e) {
            // The message names the mapped history path, followed by the system's detail.
            EXPECT_TRUE(e.text().startsWith(QString::fromUtf8("백업이력 파일을 읽을 수 없습니다: ") + historyPath() + ": "))
                << e.text().toStdString();
        }
        // The refusal comes before any BACKUP statement, and the file keeps its bytes.
        EXPECT_EQ(backupStatements(), 0);
        EXPECT_EQ(testing_support::fileBytes(historyPath()), c.bytes);
    }
}

// Nothing the backup writes goes through a symbolic link: a linked history file or backup root
// is refused before the backup, and a linked day folder is passed over for the next one.
TEST_F(Maintenance, TheBackupNeverWritesThroughALink) {
    QTemporaryDir outside;
    const QString target = outside.path() + "/target";
    const QString link = historyPath(), root = platform::mapPath("C:\\Tavix\\Db\\Backup");
    QDir().mkpath(QFileInfo(link).absolutePath());
    QDir().mkpath(root);
    {
        QFile t(target);
        ASSERT_TRUE(t.open(QIODevice::WriteOnly));
        t.write("someone else's file\n");
    }
    // First stage: the history file itself is a link to a file outside the drive.
    ASSERT_TRUE(QFile::link(target, link));
    EXPECT_THROW(Make_DbBackup(site.f()), RunError);
    EXPECT_EQ(backupStatements(), 0);
    QFile t(target);
    ASSERT_TRUE(t.open(QIODevice::ReadOnly));
    EXPECT_EQ(t.readAll(), "someone else's file\n");
    // The target's read permission for others is checked as well, so the refusal must not have
    // altered its permissions.
    EXPECT_EQ(QFileInfo(target).permissions() & QFile::ReadOther, QFile::ReadOther);
    QFile::remove(link);

    // Second stage: the backup root is a link to an outside folder.
    QDir(root).removeRecursively();
    QDir().mkpath(outside.path() + "/elsewhere");
    ASSERT_TRUE(QFile::link(outside.path() + "/elsewhere", root));
    EXPECT_THROW(Make_DbBackup(site.f()), RunError);
    EXPECT_EQ(backupStatements(), 0);
    QFile::remove(root);

    // Third stage: only the day folder is a link; the backup skips it for the _2 folder, writes
    // nothing into the outside folder, and records _2 in the first data row.
    QDir().mkpath(root);
    ASSERT_TRUE(QFile::link(outside.path() + "/elsewhere", root + "/20111005"));
    Make_DbBackup(site.f());
    EXPECT_TRUE(QDir(outside.path() + "/elsewhere").isEmpty());
    EXPECT_TRUE(QFileInfo::exists(root + "/20111005_2/Tavix.db"));
    EXPECT_EQ(history().value(1).value(2), "C:\\Tavix\\Db\\Backup\\20111005_2");
}

TEST_F(Maintenance, FreeSpaceBelowTwoGiBAsks) {
    // Free space is compared in truncated hundredths of a GiB: kGiB*1999/1000 bytes is 1.999 GiB,
    // which becomes 199, below 200, so it asks; exactly 2*kGiB gives 200 and does not. Unknown
    // space, -1, is asked about too.
    const struct { qint64 bytes; bool asks; } cases[] = {
        {2 * kGiB, false},                 // 2.00: no question
        {kGiB * 1999 / 1000, true},        // 1.999 is taken as 1.99
        {2 * kGiB - 1, true},
        {-1, true},                        // unknown free space counts as none
    };
    for (const auto& c : cases) {
        setFreeBytes(c.bytes);
        site.ui.boxes.clear();
        // Yes lets the backup go on, so each asking case also shows that the question does not
        // stop the run.
        if (c.asks) site.ui.answers = {Answer::Yes};
        Make_DbBackup(site.f());
        EXPECT_EQ(site.ui.boxes.size(), c.asks ? 1u : 0u) << c.bytes;
        if (c.asks) {
            EXPECT_EQ(site.ui.boxes[0].text,
                      "백업경로의 여유공간이 2GB 이하입니다.\r디스크를 정리를 하시기 바랍니다.\r뱍업을 진행하시겠습니까?");
        }
    }
    // 1.999 GiB truncates to 199 hundredths rather than rounding up to 200.
    EXPECT_EQ(FreeGiBHundredths(kGiB * 1999 / 1000), 199);
    EXPECT_EQ(FreeGiBHundredths(2 * kGiB), 200);
}

TEST_F(Maintenance, AnsweringNoSkipsTheBackupSilently) {
    // With 1 GiB free and No answered, nothing is written: no folder, no history, no BACKUP
    // statement and no size flag.
    setFreeBytes(kGiB);
    site.ui.answers = {Answer::No};
    server::clearStatementLog();
    Make_DbBackup(site.f());
    EXPECT_FALSE(QFileInfo::exists(backupDir()));
    EXPECT_FALSE(QFileInfo::exists(historyPath()));
    EXPECT_EQ(backupStatements(), 0);
    EXPECT_FALSE(site.f().BackupSizeDiff);
}

TEST_F(Maintenance, FailedBackupStatementEndsTheRunWithoutSavingHistory) {
    site.f().DbFilePath = dbFile();
    // A file at the backup root's path keeps the day folder from being made, so the backup throws
    // and the history is never saved.
    site.drive.writeFile("C:\\Tavix\\Db\\Backup", "a file where the folder should be");
    EXPECT_ANY_THROW(Make_DbBackup(site.f()));
    EXPECT_FALSE(QFileInfo::exists(historyPath()));
}

// A backup whose folder takes no copy says first, in Korean, which folder and the system's
// reason; the folders' own names ("locked", "readonly") make it no lock and no damaged database.
TEST_F(Maintenance, ABackupFolderThatTakesNoCopyIsNamedWithTheSystemsReason) {
    QTemporaryDir other;
    const QString drive = other.path() + "/locked/readonly/c";
    ASSERT_TRUE(QDir().mkpath(drive + "/Tavix/Db"));
    testing_support::putFile(drive + "/Tavix/Db/Backup", "a file where the folder should be");
    // TAVIX_DRIVE_C points the C drive at a temporary tree whose backup root is a plain file; the
    // variable is restored before the assertions.
    const QByteArray saved = qgetenv("TAVIX_DRIVE_C");
    qputenv("TAVIX_DRIVE_C", drive.toUtf8());
    QString text;
    try {
        Make_DbBackup(site.f());
        ADD_FAILURE() << "backed up";
    } catch (const std::exception& e) {
        text = form::errorText(e);
    }
    qputenv("TAVIX_DRIVE_C", saved);
    const QString folder = drive + "/Tavix/Db/Backup/20111005";
    // The first line names the folder twice through %1 and carries the system's text for ENOTDIR,
    // the error for a path under a regular file.
    EXPECT_EQ(text.section('\r', 0, 0), QString::fromUtf8("백업 폴더 %1 에 데이터베이스를 백업하지 못해 작업을 멈췄습니다: %2 (%1)")
                                            .arg(folder, QString::fromLocal8Bit(std::strerror(ENOTDIR))));
    EXPECT_TRUE(text.section('\r', 1).contains(folder)) << text.toStdString();   // the server's own words follow
    EXPECT_FALSE(QFileInfo::exists(drive + "/Tavix/Bin/BackupHistory.csv"));
}

TEST_F(Maintenance, SizeCheckComparesTheServersFileWithItsCopy) {
    // FileSizeChk fails with no copy, passes once an identical copy exists, and fails again after
    // one extra byte makes the sizes differ.
    site.f().DbFilePath = dbFile();
    const QString name = QFileInfo(dbFile()).fileName();
    site.f().BrandPg = "MEV";   // every edition is checked
    EXPECT_FALSE(FileSizeChk(site.f(), "C:\\Tavix\\Db\\Backup\\20111005"));   // no copy

    QDir().mkpath(backupDir());
    QFile::copy(dbFile(), QDir(backupDir()).filePath(name));
    EXPECT_TRUE(FileSizeChk(site.f(), "C:\\Tavix\\Db\\Backup\\20111005"));

    QFile copy(QDir(backupDir()).filePath(name));
    ASSERT_TRUE(copy.open(QIODevice::Append));
    copy.write("x");
    copy.close();
    EXPECT_FALSE(FileSizeChk(site.f(), "C:\\Tavix\\Db\\Backup\\20111005"));
}

// The edition's file pair: VALM and KESTO compare their own database file with its copy; MEV
// and the others the server's file. No edition passes without a compared pair.
TEST_F(Maintenance, SizeCheckComparesTheEditionsFilePair) {
    site.f().DbFilePath = dbFile();
    // Per case, the copy is written with the given bytes and the server's file is copied in when
    // serverCopy is set. In the first case the 5-byte copy matches its 5-byte live file and
    // passes, while the 4-byte copy in the next case fails.
    struct Case {
        const char* edition;
        const char* live;         // the edition's database file, 5 bytes; nullptr: not on this PC
        const char* copy;         // its copy in the backup folder; nullptr: none
        QByteArray copyBytes;
        bool serverCopy;          // the server's file copied into the folder too
        bool passes;
    } cases[] = {
        {"VALM", "C:\\quelor\\db\\valm2002.db", "valm2002.db", "12345", true, true},
        {"VALM", "C:\\quelor\\db\\valm2002.db", "valm2002.db", "1234", true, false},
        {"VALM", "C:\\quelor\\db\\valm2002.db", nullptr, "", true, false},   // the server's copy is no stand-in
        {"KESTO", "C:\\nolvar\\db\\kesto2002.db", "kesto2002.db", "12345", false, true},
        {"KESTO", "C:\\nolvar\\db\\kesto2002.db", "kesto2002.db", "123456", true, false},
        {"KESTO", nullptr, nullptr, "", true, true},   // its file not here: the server's pair
        {"MEV", nullptr, nullptr, "", true, true},
        {"MEV", nullptr, nullptr, "", false, false},   // MEV passes only a compared backup
        {"", nullptr, nullptr, "", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.edition) + " " + (c.live ? "live " : "") + (c.copy ? "copy " : "") +
                     c.copyBytes.toStdString() + (c.serverCopy ? " server copy" : ""));
        // Each case starts with an empty day folder and neither edition's data folder, so only
        // this case's files are compared.
        QDir(backupDir()).removeRecursively();
        QDir(platform::mapPath("C:\\quelor")).removeRecursively();
        QDir(platform::mapPath("C:\\nolvar")).removeRecursively();
        QDir().mkpath(backupDir());
        site.f().BrandPg = c.edition;
        // The live file is always 5 bytes, so a 5-byte copy passes and 4 or 6 bytes do not.
        if (c.live) site.drive.writeFile(c.live, "12345");
        if (c.copy) {
            QFile out(QDir(backupDir()).filePath(c.copy));
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(c.copyBytes);
        }
        if (c.serverCopy) {
            ASSERT_TRUE(QFile::copy(dbFile(), QDir(backupDir()).filePath(QFileInfo(dbFile()).fileName())));
        }
        EXPECT_EQ(FileSizeChk(site.f(), "C:\\Tavix\\Db\\Backup\\20111005"), c.passes);
    }
}

TEST_F(Maintenance, SizeCheckTakesTheServersFileAsTheWindowNamesIt) {
    // DbFilePath is set as a Windows path; the flag stays clear only if the check maps it to the
    // server's file on the test drive.
    site.f().DbFilePath = "C:\\Tavix\\Db\\Tavix.db";
    Make_DbBackup(site.f());
    EXPECT_FALSE(site.f().BackupSizeDiff);
}

TEST_F(Maintenance, CopyOfAnotherSizeSetsBackupSizeDiff) {
    platform::ProgramHooks h;
    // Free space is given again because setting the hooks replaces the fixture's set.
    h.freeSpace = [](const QString&) { return 100 * kGiB; };
    // Any path containing "Backup" reports 1 byte and every other path 2, so the copy always looks
    // smaller than the original.
    h.fileSize = [&](const QString& p) -> qint64 { return p.contains("Backup") ? 1 : 2; };
    platform::setProgramHooks(h);
    Make_DbBackup(site.f());
    EXPECT_TRUE(site.f().BackupSizeDiff);
}
