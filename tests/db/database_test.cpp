/*
 * Checks the db layer against the embedded server. Each test starts from a fresh database file on
 * a temporary drive, with a hosinfo table and two indexes made in SetUp through the connection
 * "AAA". The tests then drive Query, Table, Transaction and Borrowed on that connection, and open
 * a second connection, "bdeCon", where a test needs another session's view. Every failure is
 * expected as a thrown db::Error, after which the component is no longer active.
 */
#include "db/database.h"
#include "db/error_class.h"
#include "platform/drive.h"
#include "support/test_support.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// Used both to create the database and to open every connection; any other password makes open
// throw.
constexpr const char* kPassword = "db-test-pw";

class DatabaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        const db::ConnectionSettings s = db::defaultSettings();
        ASSERT_EQ(s.kind, db::ConnectionSettings::Kind::Embedded);
        // Makes the folder of the database file so that createDatabase has somewhere to write it.
        QDir().mkpath(QFileInfo(s.databaseFile).absolutePath());
        server::createDatabase(s.databaseFile, kPassword);
        aaa.open(s, kPassword);
        // Created with the DBA owner. Later tests name it both unqualified and as "DBA.hosinfo".
        aaa.execute("create table \"DBA\".\"hosinfo\" (bhi_hosnum varchar(10) not null, bhi_name varchar(40) null "
                    "default '', bhi_seq integer not null, primary key (bhi_hosnum, bhi_seq))");
        // idx2 is made before idx1, so the sorted list expected from indexNames does not follow
        // creation order.
        aaa.execute("create index hosinfo_idx2 on DBA.hosinfo (bhi_name)");
        aaa.execute("create index hosinfo_idx1 on DBA.hosinfo (bhi_seq desc)");
    }
    // Declared before aaa, so the connection is destroyed before the temporary drive that holds
    // its file.
    testing_support::TempDrive drive;
    db::Database aaa{"AAA"};
};

TEST_F(DatabaseTest, OpensOnTheServerPcFileWithThePassword) {
    // The default settings place the database under the drive root at Tavix/Db/Tavix.db.
    EXPECT_TRUE(QFileInfo(drive.root() + "/Tavix/Db/Tavix.db").exists());
    db::Database bde("bdeCon");
    EXPECT_THROW(bde.open(db::defaultSettings(), "wrong"), db::Error);
    EXPECT_FALSE(bde.connected());
    bde.open(db::defaultSettings(), kPassword);
    // A second connection gets its own number yet sees the table aaa created.
    EXPECT_NE(bde.connectionNumber(), aaa.connectionNumber());
    EXPECT_EQ(bde.tableNames(), QStringList({"DBA.hosinfo"}));
}

TEST_F(DatabaseTest, QueryComponentHabits) {
    db::Query q(&aaa);
    // add appends text, so these two pieces form one statement. The loop reuses it, rebinding the
    // three values before each run.
    q.add("INSERT INTO hosinfo (bhi_hosnum, bhi_name, bhi_seq)");
    q.add(" VALUES (:hos, :name, :seq)");
    for (int i = 1; i <= 3; ++i) {
        q.setParam("hos", "H1");
        // The quotes in the name are bound as a value, so no escaping is needed.
        q.setParam("name", QStringLiteral("병원 '%1'").arg(i));  // quotes travel as a value
        q.setParam("seq", i);
        q.execSQL();
        EXPECT_EQ(q.rowsAffected(), 1);
    }
    q.clear();
    q.add("SELECT * FROM hosinfo");
    q.add(" WHERE bhi_hosnum = :hos ORDER BY bhi_seq DESC");
    // The lowercase 'h1' still finds the three 'H1' rows, so this comparison ignores case.
    q.setParam("hos", "h1");
    q.open();
    EXPECT_EQ(q.recordCount(), 3);
    QStringList names;
    // The field is named in uppercase, so the name lookup in str ignores case.
    for (; !q.eof(); q.next()) names << q.str("BHI_NAME");
    EXPECT_EQ(names, QStringList({"병원 '3'", "병원 '2'", "병원 '1'"}));
    // Once eof is true, reading a field throws rather than returning an empty value.
    EXPECT_THROW(q.field("bhi_name"), db::Error);  // past the last row
    q.first();
    EXPECT_THROW(q.field("nosuch"), db::Error);
    q.close();
    q.clear();
    q.add("SELECT * FROM nosuch");
    EXPECT_THROW(q.open(), db::Error);
    EXPECT_FALSE(q.active());
}

// A query component reads its rows as a direct statement returns them, value by value and
// type by type, whatever way the server keeps them.
TEST_F(DatabaseTest, AQueryComponentReadsEachValueAsTheServerReturnsIt) {
    // The second row puts a different type under most columns ('c' under n, NULL under b and big).
    // Each value must keep its own type, as it does in a direct execute. 123456789012 is beyond
    // the 32-bit range.
    const QString sql = "SELECT 7 AS i, -2.5 AS d, '약가 x' AS t, '' AS e, NULL AS n, %1 AS b, "
                        "123456789012 AS big UNION ALL SELECT 0, 0.0, 'a', 'b', 'c', NULL, NULL";
    // The length is given as 3 so that the zero byte stays part of the value.
    const QByteArray blob("\x00\xff" "A", 3);
    const server::Result direct = aaa.execute(sql.arg("?"), {blob});
    db::Query q(&aaa);
    q.add(sql.arg(":b"));
    q.setParam("b", blob);
    q.open();
    ASSERT_EQ(q.recordCount(), direct.rows.size());
    int row = 0;
    for (q.first(); !q.eof(); q.next(), ++row) {
        for (int c = 0; c < direct.columns.size(); ++c) {
            const QVariant got = q.fieldAt(c), want = direct.rows[row][c];
            EXPECT_EQ(got.typeId(), want.typeId()) << row << ' ' << c;
            EXPECT_EQ(got, want) << row << ' ' << c;
        }
    }
    q.first();
    EXPECT_EQ(q.str("t"), "약가 x");
    EXPECT_TRUE(q.field("n").isNull());
    EXPECT_EQ(q.field("b").toByteArray(), QByteArray("\x00\xff" "A", 3));
}

TEST_F(DatabaseTest, AQueryRunAgainTakesItsNewTextAndValues) {
    db::Query q(&aaa);
    for (int i = 1; i <= 2; ++i) {
        // The test relies on each Borrowed starting from empty text; otherwise the text would be
        // appended to the previous statement.
        db::Borrowed b(q);
        b.q.add("INSERT INTO hosinfo (bhi_hosnum, bhi_seq) VALUES (:hos, :seq)");
        // A name with a leading colon, or in another case, still binds its parameter.
        b.q.setParam(":hos", "H");
        b.q.setParam("SEQ", i);
        b.q.execSQL();
    }
    db::Borrowed b(q);
    b.q.add("SELECT count(*) AS n FROM hosinfo WHERE bhi_seq >= :low");
    b.q.setParam("low", 2);
    b.q.open();
    // Only the row with seq 2 meets >= 2, so the count is 1.
    EXPECT_EQ(b.q.str("n"), "1");
    b.q.clear();
    b.q.add("SELECT count(*) AS n FROM hosinfo WHERE bhi_seq >= :low AND bhi_hosnum = :hos");
    b.q.setParam("low", 1);
    EXPECT_THROW(b.q.open(), db::Error);   // :hos has no value in the new text
    b.q.setParam("hos", "H");
    b.q.open();
    EXPECT_EQ(b.q.str("n"), "2");
}

TEST_F(DatabaseTest, ATransactionIsAllOrNothing) {
    db::Database bde("bdeCon");
    bde.open(db::defaultSettings(), kPassword);
    // The count is read through bde, so it sees only committed rows.
    auto count = [&] { return bde.execute("SELECT count(*) FROM hosinfo").rows[0][0].toInt(); };
    EXPECT_FALSE(aaa.inTransaction());
    {
        db::Transaction tx(aaa);
        aaa.execute("INSERT INTO hosinfo (bhi_hosnum, bhi_seq) VALUES ('A', 1)");
        {
            // Left without commit, the inner transaction undoes only row 2 when it goes out of
            // scope. Rows 1 and 3 are then committed, giving 2.
            db::Transaction inner(aaa);   // nested: undone alone
            aaa.execute("INSERT INTO hosinfo (bhi_hosnum, bhi_seq) VALUES ('A', 2)");
        }
        EXPECT_TRUE(aaa.inTransaction());   // the outer one is still open
        aaa.execute("INSERT INTO hosinfo (bhi_hosnum, bhi_seq) VALUES ('A', 3)");
        EXPECT_EQ(count(), 0);
        tx.commit();
        EXPECT_FALSE(aaa.inTransaction());
    }
    EXPECT_EQ(count(), 2);
    try {
        db::Transaction tx(aaa);
        aaa.execute("INSERT INTO hosinfo (bhi_hosnum, bhi_seq) VALUES ('B', 1)");
        // The throw destroys tx without a commit, so the 'B' row is undone and the count stays 2.
        aaa.execute("INSERT INTO nosuch VALUES (1)");   // ends the work: nothing of it stays
        tx.commit();
    } catch (const db::Error&) {
        // Undone before the failure reaches whoever shows it.
        EXPECT_FALSE(aaa.inTransaction());
    }
    EXPECT_EQ(count(), 2);
    EXPECT_FALSE(bde.inTransaction());
    EXPECT_EQ(aaa.execute("SELECT count(*) FROM hosinfo").rows[0][0].toInt(), 2);
}

TEST_F(DatabaseTest, TableComponentListsColumnsAndIndexes) {
    db::Table t(&aaa);
    t.tableName = "hosinfo";
    t.open();
    // Columns come back in table order, as written in the create statement.
    EXPECT_EQ(t.fieldNames(), QStringList({"bhi_hosnum", "bhi_name", "bhi_seq"}));
    EXPECT_EQ(t.indexNames(), QStringList({"hosinfo_idx1", "hosinfo_idx2"}));
    aaa.execute("alter table hosinfo add bhi_new char(1) default 'N'");
    t.tableName = "DBA.hosinfo";
    // Opening again rereads the columns, so the added one is listed last.
    t.open();
    EXPECT_EQ(t.fieldNames().last(), "bhi_new");
    t.tableName = "nosuch";
    EXPECT_THROW(t.open(), db::Error);
    EXPECT_FALSE(t.active());
}

}  // namespace

namespace {

// A value of a row that its column refuses: the error names the table and the statement's
// values (the row's key among them), and stays a refusal as the server's words made it.
TEST_F(DatabaseTest, AValueItsColumnRefusesNamesTheTableAndTheRow) {
    // pr_danga is an integer, so '' is refused. pr_name is varchar(4), so 'long name' does not
    // fit.
    aaa.execute("create table \"DBA\".\"prices\" (pr_code varchar(5) not null, pr_date char(8) not null, "
                "pr_danga integer null, pr_name varchar(4) not null, primary key (pr_code, pr_date))");
    aaa.execute("insert into prices values ('A1', '20100101', 10, 'n')");
    const struct {
        const char* what;
        const char* sql;
        QVariant value;
        const char* row;
    } cases[] = {
        {"empty text into a number", "UPDATE prices SET pr_danga = :danga WHERE pr_code = :code AND pr_date = :date",
         QString(""), "행: prices (danga '', code 'A1', date '20100101')"},
        {"a text too long", "UPDATE prices SET pr_name = :danga WHERE pr_code = :code AND pr_date = :date",
         QString("long name"), "행: prices (danga 'long name', code 'A1', date '20100101')"},
        {"NULL where none is allowed",
         "INSERT INTO prices (pr_code, pr_date, pr_name) VALUES (:code, :date, :danga)", QVariant(),
         "행: prices (code 'A1', date '20100101', danga NULL)"},
    };
    // The expected row line lists the values in the order their parameters appear in the text:
    // danga, code, date for the updates, and code, date, danga for the insert, where NULL is
    // unquoted.
    for (const auto& c : cases) {
        db::Query q(&aaa);
        q.add(QLatin1String(c.sql));
        q.setParam("danga", c.value);
        q.setParam("code", "A1");
        q.setParam("date", "20100101");
        try {
            q.execSQL();
            ADD_FAILURE() << c.what << ": no error";
        } catch (const db::Error& e) {
            // The row line follows the server's words after a carriage return.
            EXPECT_TRUE(e.message().endsWith(QStringLiteral("\r") + QString::fromUtf8(c.row)))
                << c.what << ": " << e.message().toStdString();
            EXPECT_TRUE(db::isRefusal(e)) << c.what;
        }
    }
    // A statement without values, and any other error, keep the server's words alone.
    db::Query q(&aaa);
    // With no parameters, the message gets no "행:" line even though the statement fails.
    q.add("UPDATE prices SET pr_danga = 'x'");
    try {
        q.execSQL();
        ADD_FAILURE() << "no error";
    } catch (const db::Error& e) {
        EXPECT_FALSE(e.message().contains(QStringLiteral("행:"))) << e.message().toStdString();
    }
}

}  // namespace
