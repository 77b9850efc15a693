// A database an earlier build wrote: NUMERIC values it computed in binary are mended once, on
// open, without firing the site's triggers.
#include "server_fixture.h"

#include <QDir>
#include <chrono>
#include <functional>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using testing_support::ServerTest;

class StoredNumerics : public ServerTest {
protected:
    // Writes as the earlier build could: a binary result in place of the decimal.
    void writeRaw(const char* sql) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file.toUtf8().constData(), &db), SQLITE_OK);
        char* err = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
        sqlite3_free(err);
        sqlite3_close(db);
    }
};

TEST_F(StoredNumerics, AnEarlierBuildsBinaryResultsReadAsTheirDecimalsOnceMended) {
    exec("CREATE TABLE fee (k integer NOT NULL, points numeric(10,2) NULL, PRIMARY KEY (k))");
    exec("CREATE TABLE fee_log (k integer NULL)");
    for (const char* v : {"1, 770", "2, 0.3", "3, 12.5"}) exec(QStringLiteral("INSERT INTO fee VALUES (%1)").arg(QLatin1String(v)));
    exec("CREATE TRIGGER fee_changed AFTER UPDATE ON fee REFERENCING NEW AS n FOR EACH ROW "
         "BEGIN INSERT INTO fee_log VALUES (n.k); END");
    conn.reset();
    writeRaw("UPDATE fee SET points = 700.0 * 1.1 WHERE k = 1; UPDATE fee SET points = 0.1 + 0.2 WHERE k = 2; "
             "DELETE FROM fee_log; DELETE FROM __vix_meta WHERE key = 'numeric values exact'");

    conn = connect();
    EXPECT_EQ(rows("SELECT k FROM fee WHERE points IN (770, 0.3, 12.5) ORDER BY k"), QStringList({"1", "2", "3"}));
    EXPECT_EQ(one("SELECT count(*) FROM fee_log"), "0");
    // The trigger is there still, and fires for the site's own changes.
    exec("UPDATE fee SET points = points + 0.01 WHERE k = 3");
    EXPECT_EQ(rows("SELECT k FROM fee_log"), QStringList{"3"});
    EXPECT_EQ(one("SELECT points FROM fee WHERE k = 3"), "12.51");
}

// A NUMERIC key the earlier build computed: 700 * 1.1 stored as 770.0000000000001 next to a
// typed 770, and 0.1 + 0.2 in a parent and its child. The database opens, a parent is mended
// with its children, a value that would collide stays (named on stderr) and its child with it.
TEST_F(StoredNumerics, KeysAreMendedWithTheirChildrenAndAValueThatWouldCollideIsKeptAndNamed) {
    exec("CREATE TABLE uq (k numeric(10,2) NOT NULL, note varchar(10) NULL, PRIMARY KEY (k))");
    exec("CREATE TABLE child (id integer NOT NULL, k numeric(10,2) NULL, price numeric(10,2) NULL, PRIMARY KEY (id))");
    // Its action would empty the children's key if it fired on the mend.
    exec("ALTER TABLE child ADD FOREIGN KEY fk_uq (k) REFERENCES uq (k) ON UPDATE SET NULL");
    exec("CREATE TABLE rate (id integer NOT NULL, r numeric(5,2) NULL UNIQUE, PRIMARY KEY (id))");
    for (const char* v : {"770, 'typed'", "700, 'computed'", "0.3, 'third'", "5, 'exact'"})
        exec(QStringLiteral("INSERT INTO uq VALUES (%1)").arg(QLatin1String(v)));
    for (const char* v : {"1, 770, 1", "2, 700, 2", "3, 0.3, 0.3", "4, NULL, 4"})
        exec(QStringLiteral("INSERT INTO child VALUES (%1)").arg(QLatin1String(v)));
    for (const char* v : {"1, 1.1", "2, 0.3"}) exec(QStringLiteral("INSERT INTO rate VALUES (%1)").arg(QLatin1String(v)));
    conn.reset();
    writeRaw("UPDATE uq SET k = 700.0 * 1.1 WHERE k = 700; UPDATE child SET k = 700.0 * 1.1 WHERE id = 2; "
             "UPDATE uq SET k = 0.1 + 0.2 WHERE k = 0.3; UPDATE child SET k = 0.1 + 0.2, price = 0.1 + 0.2 WHERE id = 3; "
             "UPDATE rate SET r = 0.1 + 0.2 WHERE id = 2; "
             "DELETE FROM __vix_meta WHERE key = 'numeric values exact'");

    testing::internal::CaptureStderr();
    conn = connect();
    const QString said = QString::fromStdString(testing::internal::GetCapturedStderr());
    EXPECT_TRUE(said.contains("table 'uq', row k = 770.0000000000001: the NUMERIC value 770.0000000000001 of column 'k' "
                              "is kept as stored"))
        << said.toStdString();
    EXPECT_TRUE(said.contains("table 'child', row id = 2: the NUMERIC value 770.0000000000001 of column 'k'")) << said.toStdString();
    EXPECT_EQ(said.count('\n'), 2) << said.toStdString();

    // Every row is there, each child with the parent it had.
    EXPECT_EQ(rows("SELECT c.id, p.note FROM child c JOIN uq p ON p.k = c.k ORDER BY c.id"),
              (QStringList{"1|typed", "2|computed", "3|third"}));
    EXPECT_EQ(rows("SELECT note FROM uq WHERE k IN (0.3, 5) ORDER BY note"), (QStringList{"exact", "third"}));
    EXPECT_EQ(rows("SELECT id FROM child WHERE k = 0.3 AND price = 0.3"), QStringList{"3"});
    EXPECT_EQ(one("SELECT id FROM rate WHERE r = 0.3"), "2");
    EXPECT_EQ(one("SELECT count(*) FROM child WHERE k IS NULL"), "1");
    // The keys hold for what comes next.
    exec("INSERT INTO child VALUES (5, 0.3, NULL)");
    EXPECT_TRUE(refused("INSERT INTO uq VALUES (0.3, 'again')").contains("not unique"));
    EXPECT_TRUE(refused("INSERT INTO child VALUES (6, 0.4, NULL)").startsWith("No primary key value for foreign key"));

    // Done once: the next open says nothing more.
    conn.reset();
    testing::internal::CaptureStderr();
    conn = connect();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(one("SELECT count(*) FROM uq"), "4");
}

// An earlier build's value at a bound: 0.7 + 0.2 + 0.1 stored as 0.9999999999999999 under
// CHECK (rate < 1). Mended it would leave a row no UPDATE can write: it stays as stored, named
// on stderr, and the row stays writable. A key's value the rows refuse stays in parent and child.
TEST_F(StoredNumerics, AValueItsRowWouldRefuseOnceMendedIsKeptAndNamed) {
    exec("CREATE TABLE acct (k integer NOT NULL, rate numeric(5,3) NULL CHECK (rate < 1), "
         "note varchar(10) NULL, PRIMARY KEY (k))");
    exec("CREATE TABLE band (b numeric(5,3) NOT NULL CHECK (b < 1), PRIMARY KEY (b))");
    exec("CREATE TABLE member (id integer NOT NULL, b numeric(5,3) NULL, PRIMARY KEY (id))");
    exec("ALTER TABLE member ADD FOREIGN KEY fk_band (b) REFERENCES band (b)");
    for (const char* v : {"1, 0.5, 'a'", "2, 0.5, 'b'"})
        exec(QStringLiteral("INSERT INTO acct VALUES (%1)").arg(QLatin1String(v)));
    exec("INSERT INTO band VALUES (0.5), (0.25)");
    exec("INSERT INTO member VALUES (1, 0.5), (2, 0.25)");
    conn.reset();
    writeRaw("UPDATE acct SET rate = 0.7 + 0.2 + 0.1 WHERE k = 1; UPDATE acct SET rate = 0.1 + 0.2 WHERE k = 2; "
             "PRAGMA foreign_keys = OFF; UPDATE band SET b = 0.7 + 0.2 + 0.1 WHERE b = 0.5; "
             "UPDATE member SET b = 0.7 + 0.2 + 0.1 WHERE id = 1; UPDATE band SET b = 0.1 + 0.15 WHERE b = 0.25; "
             "UPDATE member SET b = 0.1 + 0.15 WHERE id = 2; "
             "DELETE FROM __vix_meta WHERE key = 'numeric values exact'");

    testing::internal::CaptureStderr();
    conn = connect();
    const QString said = QString::fromStdString(testing::internal::GetCapturedStderr());
    for (const char* line : {"table 'acct', row k = 1: the NUMERIC value 0.9999999999999999 of column 'rate' is kept as stored: "
                             "the row refuses the decimal it stands for",
                             "table 'band', row b = 0.9999999999999999: the NUMERIC value 0.9999999999999999 of column 'b' is "
                             "kept as stored: a row that holds it refuses the decimal it stands for",
                             "table 'member', row id = 1: the NUMERIC value 0.9999999999999999 of column 'b'"})
        EXPECT_TRUE(said.contains(QLatin1String(line))) << line << "\n" << said.toStdString();
    EXPECT_EQ(said.count('\n'), 3) << said.toStdString();

    // The rows stay writable; the other values are mended.
    exec("UPDATE acct SET note = 'paid', rate = rate WHERE k = 1");
    exec("UPDATE band SET b = b WHERE b < 1");
    EXPECT_EQ(one("SELECT k FROM acct WHERE note = 'paid'"), "1");
    EXPECT_EQ(one("SELECT k FROM acct WHERE rate = 0.3"), "2");
    EXPECT_EQ(rows("SELECT m.id FROM member m JOIN band p ON p.b = m.b ORDER BY m.id"), (QStringList{"1", "2"}));
    EXPECT_EQ(one("SELECT id FROM member WHERE b = 0.25"), "2");
    // The checks hold for what is written next.
    EXPECT_TRUE(refused("UPDATE acct SET rate = 1 WHERE k = 2").contains("Constraint"));
}

// A read-only copy of an earlier build's database (a backup kept read-only): read with its
// values as the decimals they stand for, writing nothing and making no file beside it; a write
// says that the file cannot be written, and the mend too. The first open that can write mends
// it, keeping the value at the CHECK's bound as stored.
TEST_F(StoredNumerics, AReadOnlyCopyIsReadAsItsDecimalsAndMendedByTheFirstOpenThatCanWrite) {
    exec("CREATE TABLE acct (k integer NOT NULL, rate numeric(5,3) NULL CHECK (rate < 1), PRIMARY KEY (k))");
    exec("INSERT INTO acct VALUES (1, 0.5), (2, 0.5)");
    conn.reset();
    writeRaw("UPDATE acct SET rate = 0.7 + 0.2 + 0.1 WHERE k = 1; UPDATE acct SET rate = 0.1 + 0.2 WHERE k = 2; "
             "DELETE FROM __vix_meta WHERE key = 'numeric values exact'");
    QTemporaryDir backups;
    const QString copy = backups.path() + QStringLiteral("/backup.db");
    ASSERT_TRUE(QFile::copy(file, copy));
    file = copy;
    ASSERT_EQ(chmod(copy.toUtf8().constData(), 0444), 0);

    // The reader: root writes whatever the mode says, so the reading runs as nobody then, in a
    // child of its own (its answers through a pipe); the folder is the reader's.
    auto asReader = [&](const std::function<QString()>& read) -> QString {
        if (geteuid() != 0) return read();
        const uid_t nobody = 65534;
        if (chown(backups.path().toUtf8().constData(), nobody, nobody) != 0 || chmod(backups.path().toUtf8().constData(), 0755) != 0)
            return QStringLiteral("chown failed");
        int fds[2];
        if (pipe(fds) != 0) return QStringLiteral("pipe failed");
        const pid_t child = fork();
        if (child == 0) {
            close(fds[0]);
            QString out = QStringLiteral("setuid failed");
            if (setgid(nobody) == 0 && setuid(nobody) == 0) out = read();
            const QByteArray bytes = out.toUtf8();
            [[maybe_unused]] const ssize_t n = write(fds[1], bytes.constData(), size_t(bytes.size()));
            _exit(0);
        }
        close(fds[1]);
        QByteArray got;
        char buffer[4096];
        for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) got.append(buffer, n);
        close(fds[0]);
        int status = 0;
        waitpid(child, &status, 0);
        [[maybe_unused]] const int back = chown(backups.path().toUtf8().constData(), 0, 0);
        return QString::fromUtf8(got);
    };
    const QString read = asReader([&] {
        QStringList out;
        try {
            testing::internal::CaptureStderr();
            conn = connect();
            out << QString::fromStdString(testing::internal::GetCapturedStderr()).trimmed();
            out << rows("SELECT k FROM acct WHERE rate = 0.3");
            out << rows("SELECT k, rate FROM acct ORDER BY k");
            try {
                exec("UPDATE acct SET rate = 0.4 WHERE k = 2");
                out << QStringLiteral("written");
            } catch (const server::Error& e) {
                out << e.message();
            }
            conn.reset();
        } catch (const server::Error& e) {
            out << QStringLiteral("failed: ") + e.message();
        }
        return out.join('\n');
    });
    const QStringList lines = read.split('\n');
    ASSERT_EQ(lines.size(), 5) << read.toStdString();
    EXPECT_TRUE(lines[0].endsWith("backup.db: the database cannot be written here: the NUMERIC values an earlier build wrote "
                                  "are read as the decimals they stand for; the one-time mend that stores them so needs "
                                  "write access, and is left to the first open that can write"))
        << lines[0].toStdString();
    EXPECT_EQ(lines[1], "2");
    EXPECT_EQ(lines[2] + '\n' + lines[3], "1|1\n2|0.3");
    EXPECT_TRUE(lines[4].startsWith("attempt to write a readonly database") && lines[4].contains("needs write access"))
        << lines[4].toStdString();
    EXPECT_EQ(QDir(backups.path()).entryList(QDir::Files), QStringList{"backup.db"});

    // Writable again: the first open mends it.
    ASSERT_EQ(chmod(copy.toUtf8().constData(), 0644), 0);
    testing::internal::CaptureStderr();
    conn = connect();
    const QString said = QString::fromStdString(testing::internal::GetCapturedStderr());
    EXPECT_TRUE(said.contains("table 'acct', row k = 1: the NUMERIC value 0.9999999999999999 of column 'rate' is kept as stored"))
        << said.toStdString();
    EXPECT_EQ(one("SELECT k FROM acct WHERE rate = 0.3"), "2");
    exec("UPDATE acct SET rate = rate WHERE k = 1");
    EXPECT_EQ(one("SELECT count(*) FROM __vix_meta WHERE key = 'numeric values exact'"), "1");
}

// Two programs opening an earlier build's database at once: the second waits for the first's
// mend as for any lock, then finds it done.
TEST_F(StoredNumerics, ASecondFirstOpenWaitsForTheMendInProgress) {
    exec("CREATE TABLE fee (k integer NOT NULL, points numeric(10,2) NULL, PRIMARY KEY (k))");
    exec("INSERT INTO fee VALUES (1, 700)");
    conn.reset();
    writeRaw("UPDATE fee SET points = 700.0 * 1.1; DELETE FROM __vix_meta WHERE key = 'numeric values exact'");

    // The other program: holds the write lock through its mend, for a second and a half.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.toUtf8().constData(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    std::thread mend([other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        sqlite3_exec(other, "UPDATE fee SET points = 770; INSERT INTO __vix_meta(key, value) VALUES ('numeric values exact', 1); "
                            "COMMIT", nullptr, nullptr, nullptr);
    });
    testing::internal::CaptureStderr();
    try {
        conn = connect();
    } catch (const server::Error& e) {
        ADD_FAILURE() << e.message().toStdString();
    }
    mend.join();
    sqlite3_close(other);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_TRUE(conn);
    EXPECT_EQ(one("SELECT count(*) FROM fee WHERE points = 770"), "1");
    EXPECT_EQ(one("SELECT count(*) FROM __vix_meta WHERE key = 'numeric values exact'"), "1");
}

TEST_F(StoredNumerics, AValueBoundAsABinaryNumberIsStoredAsItsDecimal) {
    exec("CREATE TABLE fee (k integer NOT NULL, points numeric(10,2) NULL, PRIMARY KEY (k))");
    exec("INSERT INTO fee VALUES (1, ?)", {700.0 * 1.1});
    EXPECT_EQ(one("SELECT count(*) FROM fee WHERE points = 770"), "1");
}

}  // namespace
