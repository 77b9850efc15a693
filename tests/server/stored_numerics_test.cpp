// A database an earlier build wrote: NUMERIC values it computed in binary are mended once, on
// open, without firing the site's triggers.
#include "server_fixture.h"

#include <chrono>
#include <sqlite3.h>
#include <thread>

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
