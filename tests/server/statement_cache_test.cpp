// A statement sent again runs as compiled the first time, as long as the schema it was made
// for holds; a change of the schema, by this connection or another, makes it again.
#include "server_fixture.h"

#include <sqlite3.h>

using testing_support::ServerTest;

namespace {

class StatementCache : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        exec("create table code (c_code varchar(6) not null, c_name varchar(8) null, c_price integer null, "
             "primary key (c_code))");
        exec("create table price (p_code varchar(6) not null, p_date char(8) not null, p_price integer null, "
             "p_kind varchar(4) null, primary key (p_code, p_date))");
        for (const char* c : {"A", "B", "C"}) {
            exec("insert into code values (?, ?, ?)", {c, QStringLiteral("n%1").arg(c), 100});
            exec("insert into price values (?, '20100101', ?, 'k')", {c, 100});
        }
    }
};

TEST_F(StatementCache, TheSameTextRunsWithEachRunsValues) {
    const QString select = "SELECT TOP 1 p_price FROM price WHERE p_code = ? ORDER BY p_date DESC";
    for (int i = 0; i < 3; ++i) {
        exec("insert into price (p_code, p_date, p_price) values (?, ?, ?)", {"A", QStringLiteral("2011010%1").arg(i), 200 + i});
        EXPECT_EQ(one(select, {"A"}), QString::number(200 + i));
        EXPECT_EQ(one(select, {"B"}), "100");
    }
    EXPECT_EQ(conn->execute("update price set p_kind = ? where p_code = ?", {"x", "A"}).rowsAffected, 4);
    EXPECT_EQ(conn->execute("update price set p_kind = ? where p_code = ?", {"y", "B"}).rowsAffected, 1);
    EXPECT_EQ(refused("select p_price from price where p_code = ?").left(27), "Wrong number of parameters:");
}

TEST_F(StatementCache, ASchemaChangeOfThisOrAnotherConnectionShows) {
    EXPECT_EQ(exec("SELECT * FROM code WHERE c_code = 'A'").columns, QStringList({"c_code", "c_name", "c_price"}));
    exec("alter table code add c_memo varchar(4) null default 'm'");
    EXPECT_EQ(rows("SELECT * FROM code WHERE c_code = 'A'"), QStringList({"A|nA|100|m"}));
    auto other = connect("other");
    other->execute("alter table code delete c_memo");
    other->execute("alter table code modify c_name varchar(2) null");
    EXPECT_EQ(exec("SELECT * FROM code WHERE c_code = 'A'").columns, QStringList({"c_code", "c_name", "c_price"}));
    // The check of a table's written rows follows the table's form too.
    EXPECT_TRUE(refused("update code set c_name = 'long' where c_code = 'A'").startsWith("Right truncation"));
    exec("alter table code modify c_name varchar(8) null");
    EXPECT_NO_THROW(exec("update code set c_name = 'long' where c_code = 'A'"));
    other->execute("drop table price");
    EXPECT_EQ(refused("SELECT TOP 1 p_price FROM price WHERE p_code = 'A'"), "Table 'price' not found");
}

// Inside the client's transaction the schema is read once while only kept statements run: a
// schema statement of the transaction, and the rollback of one, show at the next statement.
TEST_F(StatementCache, ASchemaChangeInsideATransactionShows) {
    const QString select = "SELECT * FROM code WHERE c_code = ?";
    const QString setName = "update code set c_name = ? where c_code = ?";
    const QString setPrice = "update code set c_price = ? where c_code = ?";
    conn->begin();
    for (int round = 0; round < 2; ++round) {   // compiled, then kept
        EXPECT_EQ(rows(select, {"A"}), QStringList({round == 0 ? "A|nA|100" : "A|ab|100"}));
        exec(setName, {"ab", "A"});
        EXPECT_TRUE(refused(setPrice, {"x", "A"}).startsWith("Cannot convert"));
    }
    exec("alter table code add c_memo varchar(4) null default 'm'");
    EXPECT_EQ(rows(select, {"A"}), QStringList({"A|ab|100|m"}));
    conn->begin();
    exec("alter table code modify c_name varchar(2) null");
    EXPECT_EQ(refused(setName, {"abc", "A"}), "Right truncation of string data (column 'c_name' of table 'code')");
    EXPECT_TRUE(refused(setPrice, {"x", "A"}).startsWith("Cannot convert"));
    conn->rollback();
    exec(setName, {"abc", "A"});
    exec("alter table code delete c_memo");
    EXPECT_EQ(exec(select, {"A"}).columns, QStringList({"c_code", "c_name", "c_price"}));
    conn->rollback();
    EXPECT_EQ(rows(select, {"A"}), QStringList({"A|nA|100"}));
}

TEST_F(StatementCache, AnUpdateOfTwoTablesRunsAgainOnItsOwnSnapshot) {
    const QString sql = "UPDATE code, price SET c_name = ?, p_price = c_price + ?, c_price = ? "
                        "WHERE c_code = ? AND p_code = c_code";
    for (const auto& [code, add] : {std::pair{"A", 1}, std::pair{"B", 2}, std::pair{"A", 3}})
        EXPECT_EQ(conn->execute(sql, {QStringLiteral("u%1").arg(add), add, 500, code}).rowsAffected, 2);
    // Every new value is computed from the rows as they were before the statement.
    EXPECT_EQ(rows("select c_code, c_name, c_price, p_price from code, price where p_code = c_code order by c_code"),
              QStringList({"A|u3|500|503", "B|u2|500|102", "C|nC|100|100"}));
    // A value that does not fit undoes the whole statement, both tables.
    EXPECT_TRUE(refused(QStringLiteral("UPDATE code, price SET c_name = 'much too long', p_price = 1 "
                                       "WHERE c_code = 'C' AND p_code = c_code"))
                    .startsWith("Right truncation"));
    EXPECT_EQ(one("select p_price from price where p_code = 'C'"), "100");
}

TEST_F(StatementCache, MoreTextsThanItKeepsStillRun) {
    for (int i = 0; i < 600; ++i) {
        const QString sql = QStringLiteral("select c_price + %1 from code where c_code = ?").arg(i);
        ASSERT_EQ(one(sql, {"A"}), QString::number(100 + i));
        ASSERT_EQ(one(QStringLiteral("select c_price + 0 from code where c_code = ?"), {"B"}), "100");
    }
}

TEST_F(StatementCache, GlobalTemporaryRowsStayEachConnectionsOwn) {
    exec("create global temporary table work (w_code varchar(6) not null, primary key (w_code)) on commit preserve rows");
    auto other = connect("other");
    for (int i = 0; i < 3; ++i) {
        exec("insert into work values (?)", {QStringLiteral("a%1").arg(i)});
        other->execute("insert into work values (?)", {QStringLiteral("b%1").arg(i)});
    }
    EXPECT_EQ(one("select count(*) from work where w_code like 'a%'"), "3");
    EXPECT_EQ(one("select count(*) from work where w_code like 'b%'"), "0");
}

// The server's own index for a lookup repeated over a whole table: the same rows before and
// after it, never in the catalogue, out of the way of a column edit, gone when the run ends.
TEST_F(StatementCache, ARepeatedLookupOverAWholeTableGetsAnIndexOfTheServersOwn) {
    exec("create table own (o_code varchar(8) not null, o_kind char(1) not null, o_edi varchar(8) null, "
         "primary key (o_code))");
    conn->begin();
    for (int i = 0; i < 3000; ++i)
        exec("insert into own values (?, ?, ?)", {QStringLiteral("c%1").arg(i), i % 3 ? "1" : "2", QStringLiteral("e%1").arg(i % 500)});
    conn->commit();
    auto autoIndexes = [&] {
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT group_concat(name) FROM sqlite_schema WHERE type = 'index' AND name LIKE '__vix_auto%'",
                           -1, &st, nullptr);
        sqlite3_step(st);
        const QString names = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        sqlite3_close(db);
        return names;
    };
    const QString lookup = "SELECT o_code, o_edi FROM own WHERE o_kind = '1' \n   AND o_edi = ?\n ORDER BY o_code";
    for (int i = 0; i < 40; ++i) {
        const QString edi = QStringLiteral("e%1").arg(i * 7 % 500);
        QStringList want;
        for (int k = 0; k < 3000; ++k)
            if (k % 3 && QStringLiteral("e%1").arg(k % 500) == edi) want << QStringLiteral("c%1|%2").arg(k).arg(edi);
        want.sort();
        ASSERT_EQ(rows(lookup, {edi}), want) << i;
        if (i == 20) exec("update own set o_edi = 'e7' where o_code = 'c2'");   // seen through the index too
    }
    EXPECT_EQ(autoIndexes(), "__vix_auto_own_o_edi");
    EXPECT_EQ(one("select count(*) from sys.sysindexes where tname = 'own'"), "0");
    EXPECT_EQ(rows("select o_code from own where o_kind = '1' and o_edi = ? order by o_code", {"e7"}),
              QStringList({"c1007", "c1507", "c2", "c2507", "c7"}));

    exec("alter table own delete o_edi");
    EXPECT_EQ(autoIndexes(), "");
    exec("alter table own add o_edi varchar(8) null default 'x'");
    for (int i = 0; i < 20; ++i) rows(lookup, {"x"});
    EXPECT_EQ(autoIndexes(), "__vix_auto_own_o_edi");
    auto unused = connect("unused");   // a connection that never ran a statement keeps none
    conn.reset();
    EXPECT_EQ(autoIndexes(), "");
}

}  // namespace
