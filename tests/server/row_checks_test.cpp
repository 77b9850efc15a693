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
        // Enough rows that the check of a copy reads the table instead of each row.
        exec("insert into src with recursive n(i) as (select 1 union all select i + 1 from n where i < ?) "
             "select i, 'row' from n",
             {int(server::RowCheck::kManyRows) + 500});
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

}  // namespace
