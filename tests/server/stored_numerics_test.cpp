// A database an earlier build wrote: NUMERIC values it computed in binary are mended once, on
// open, without firing the site's triggers.
#include "server_fixture.h"

#include <sqlite3.h>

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

TEST_F(StoredNumerics, AValueBoundAsABinaryNumberIsStoredAsItsDecimal) {
    exec("CREATE TABLE fee (k integer NOT NULL, points numeric(10,2) NULL, PRIMARY KEY (k))");
    exec("INSERT INTO fee VALUES (1, ?)", {700.0 * 1.1});
    EXPECT_EQ(one("SELECT count(*) FROM fee WHERE points = 770"), "1");
}

}  // namespace
