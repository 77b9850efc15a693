// The rows a statement writes are checked against their columns before it commits, whether it
// writes a few rows (each checked by its rowid) or many (the table checked in one pass).
#include "server/row_checks.h"
#include "server_fixture.h"

using testing_support::ServerTest;

namespace {

class RowChecks : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        exec("create table src (s_n integer not null, s_name varchar(20) null, primary key (s_n))");
        exec("create table dst (d_n integer not null, d_name varchar(4) null, d_small smallint null, primary key (d_n))");
        // Enough rows that the check of a copy reads the table instead of each row: 65,025 rows a
        // pass of RowGenerator times itself (a recursive query stops at 100 levels).
        const int rows = int(server::RowCheck::kManyRows) + 500;
        for (int done = 0; done < rows; done += 255 * 255)
            exec("insert into src select ? + (a.row_num - 1) * 255 + b.row_num, 'row' from RowGenerator a, RowGenerator b "
                 "where (a.row_num - 1) * 255 + b.row_num <= ?",
                 {done, rows - done});
    }
};

TEST_F(RowChecks, AFewRowsOrManyTheFirstThatDoesNotFitRefusesTheStatement) {
    for (const int rows : {3, int(server::RowCheck::kManyRows) + 500}) {
        SCOPED_TRACE(rows);
        exec("delete from dst");
        exec("update src set s_name = 'row'");
        exec("update src set s_name = 'toolong' where s_n = ?", {rows});
        EXPECT_EQ(refused(QStringLiteral("insert into dst (d_n, d_name) select s_n, s_name from src where s_n <= %1").arg(rows)),
                  "Right truncation of string data (column 'd_name' of table 'dst')");
        EXPECT_EQ(one("select count(*) from dst"), "0");
        exec("update src set s_name = 'ok' where s_n = ?", {rows});
        exec(QStringLiteral("insert into dst (d_n, d_name) select s_n, s_name from src where s_n <= %1").arg(rows));
        EXPECT_EQ(one("select count(*) from dst"), QString::number(rows));
        // A number out of its column's range, written by an update.
        const QString updated = refused(QStringLiteral("update dst set d_small = d_n * %1").arg(rows > 3 ? 10 : 20000));
        EXPECT_TRUE(updated.startsWith("Value ") && updated.contains("out of range")) << updated.toStdString();
        EXPECT_EQ(one("select count(*) from dst where d_small is not null"), "0");
    }
}

// An update checks the columns it sets; a row a trigger wrote besides is checked whole, the
// updated table's own rows included.
TEST_F(RowChecks, AnUpdateChecksWhatItSetsAndWhatItsTriggersWrote) {
    exec("insert into dst (d_n, d_name, d_small) values (1, 'a', 1)");
    exec("insert into dst (d_n, d_name, d_small) values (2, 'b', 2)");
    for (int round = 0; round < 2; ++round) {   // compiled, then kept
        EXPECT_EQ(refused("update dst set d_name = ? where d_n = ?", {"toolong", 1}),
                  "Right truncation of string data (column 'd_name' of table 'dst')");
        exec("update dst set d_name = ? where d_n = ?", {"ok", 1});
        EXPECT_TRUE(refused("update dst set d_small = ? where d_n = ?", {70000, 1}).contains("out of range"));
    }
    exec("create trigger tr_dst after update of d_small on dst referencing new as n for each row begin "
         "update dst set d_name = 'waytoolong' where d_n = n.d_n + 1; end");
    EXPECT_EQ(refused("update dst set d_small = ? where d_n = ?", {5, 1}),
              "Right truncation of string data (column 'd_name' of table 'dst')");
    EXPECT_EQ(one("select d_name || '/' || d_small from dst where d_n = 1"), "ok/1");
    EXPECT_EQ(one("select d_name from dst where d_n = 2"), "b");
}

// Many rows written out of rowid order (a trigger's two updates, the table's upper half
// first): the row named is the first in rowid order, as a pass over the table finds it.
TEST_F(RowChecks, ManyRowsWrittenOutOfOrderNameTheFirstInRowidOrder) {
    const int n = int(server::RowCheck::kManyRows) + 500;
    exec("insert into dst (d_n, d_name) select s_n, 'a' from src");
    exec("create table halves (h integer not null, lo integer not null, hi integer not null, primary key (h))");
    exec(QStringLiteral("create trigger tr_halves after insert on halves referencing new as x for each row begin "
                        "update dst set d_name = 'a' where d_n between x.lo and x.hi; "
                        "update dst set d_name = 'toolong' where d_n = %1 and d_n between x.lo and x.hi; "
                        "update dst set d_small = 70000 where d_n = 10 and d_n between x.lo and x.hi; end")
             .arg(n - 10));
    EXPECT_EQ(refused("insert into halves (h, lo, hi) select s_n, case when s_n = 1 then ? else 1 end, "
                      "case when s_n = 1 then ? else ? end from src where s_n <= 2 order by s_n",
                      {n / 2 + 1, n, n / 2}),
              "Value 70000 out of range for destination (column 'd_small' of table 'dst')");
    EXPECT_EQ(one("select count(*) from dst where d_name <> 'a' or d_small is not null"), "0");
}

}  // namespace

// A copy from another table's columns, as a list merge writes it (an INSERT ... SELECT and an
// UPDATE ... FROM): a value that does not fit its column is refused as any other, whether the
// source column's type is wider than the target's or fits it.
class CopiedRows : public ServerTest {
protected:
    struct Case {
        const char* source;   // the source column's type
        const char* target;
        const char* value;    // the source row's value, as SQL
        const char* outcome;  // the refusal, or the value copied when not the source's; empty: the source's
    };
    // Copies the value both ways; returns the refusals, or the values copied.
    QStringList copy(const Case& c, const char* expr = "t.v", const char* fill = "null") {
        exec(QStringLiteral("create table s (k integer not null, v %1 null, primary key (k))").arg(c.source));
        exec(QStringLiteral("create table d (k integer not null, v %1, primary key (k))").arg(c.target));
        exec(QStringLiteral("insert into s (k, v) values (1, %1)").arg(c.value));
        // The refusal, or the value the row holds after the copy.
        auto outcome = [&](const QString& sql) {
            try {
                exec(sql);
                return one("select v from d");
            } catch (const server::Error& e) {
                return e.message();
            }
        };
        QStringList out;
        out << outcome(QStringLiteral("insert into d (k, v) select t.k, %1 from s t").arg(expr));
        exec("delete from d");
        exec(QStringLiteral("insert into d (k, v) select k, %1 from s").arg(QLatin1String(fill)));
        out << outcome(QStringLiteral("update d, s t set d.v = %1 where d.k = t.k").arg(expr));
        exec("drop table d");
        exec("drop table s");
        return out;
    }
};

TEST_F(CopiedRows, AValueThatDoesNotFitIsRefusedAsBeforeOneThatFitsIsCopied) {
    const Case cases[] = {
        {"varchar(20)", "varchar(10) null", "'abcdefghijk'", "Right truncation of string data (column 'v' of table 'd')"},
        {"varchar(10)", "varchar(10) null", "'abcdefghij'", ""},
        {"char(8)", "varchar(10) null", "'20111001'", ""},
        {"varchar(4)", "varchar(4) null", "'가나'", ""},
        {"numeric(10,3)", "numeric(10,2) null", "1.234", "1.23"},   // cut to the column's scale on the way
        {"numeric(12,2)", "numeric(10,2) null", "123456789.5", "Value 123456789.5 out of range for destination (column 'v' of table 'd')"},
        // The same precision with a larger scale holds fewer whole digits.
        {"numeric(5,2)", "numeric(5,3) null", "999.99", "Value 999.99 out of range for destination (column 'v' of table 'd')"},
        {"numeric(8,2)", "numeric(10,2) null", "123456.78", ""},
        {"integer", "smallint null", "70000", "Value 70000 out of range for destination (column 'v' of table 'd')"},
        {"integer", "numeric(6,2) null", "12345", "Value 12345 out of range for destination (column 'v' of table 'd')"},
        {"smallint", "integer null", "32000", ""},
        {"date", "date null", "'2011-10-01'", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.source) + " -> " + c.target);
        const QStringList got = copy(c);
        const QString expected = c.outcome[0] ? QString::fromUtf8(c.outcome) : one("select " + QString::fromUtf8(c.value));
        EXPECT_EQ(got, QStringList({expected, expected}));
    }
}

TEST_F(CopiedRows, ANullIntoANotNullColumnAndAConstantThatDoesNotFitAreRefused) {
    // A NULL for a column that takes none is refused by the table itself, as before.
    const QStringList notNull = copy({"varchar(10)", "varchar(10) not null", "null", "x"}, "t.v", "''");
    ASSERT_EQ(notNull.size(), 2);
    EXPECT_TRUE(notNull[0].contains("NULL", Qt::CaseInsensitive) && notNull[0].contains("'v'")) << notNull[0].toStdString();
    EXPECT_EQ(notNull[0], notNull[1]);
    EXPECT_EQ(copy({"varchar(2)", "varchar(2) null", "null", "x"}, "coalesce(t.v, 'abc')"),
              QStringList({"Right truncation of string data (column 'v' of table 'd')",
                           "Right truncation of string data (column 'v' of table 'd')"}));
    EXPECT_EQ(copy({"varchar(2)", "varchar(2) null", "null", ""}, "coalesce(t.v, '')"), QStringList({"", ""}));
}

TEST_F(CopiedRows, AColumnLeftToItsDefaultAndTheFirstRowWrittenAreChecked) {
    exec("create table s (k integer not null, a varchar(5) null, b varchar(5) null, primary key (k))");
    exec("create table d (k integer not null, a varchar(2) null, b varchar(2) null, e varchar(2) null default 'abc', "
         "primary key (k))");
    exec("insert into s (k, a, b) values (1, 'x', 'y')");
    EXPECT_EQ(refused("insert into d (k, a, b) select k, a, b from s"),
              "Right truncation of string data (column 'e' of table 'd')");
    exec("alter table d drop e");
    // Row 1 does not fit in b, row 2 in a: the first row written is named.
    exec("insert into s (k, a, b) values (2, 'xxx', 'y')");
    exec("update s set b = 'yyy' where k = 1");
    EXPECT_EQ(refused("insert into d (k, a, b) select k, a, b from s order by k"),
              "Right truncation of string data (column 'b' of table 'd')");
    exec("insert into d (k, a, b) select k, '', '' from s");
    EXPECT_EQ(refused("update d, s t set d.a = t.a, d.b = t.b where d.k = t.k"),
              "Right truncation of string data (column 'b' of table 'd')");
    EXPECT_EQ(rows("select k, a, b from d order by k"), QStringList({"1||", "2||"}));
}
