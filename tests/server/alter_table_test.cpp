#include "server_fixture.h"

#include <sqlite3.h>

using testing_support::ServerTest;

namespace {

class AlterTableTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        if (HasFatalFailure()) return;
        exec("create table \"DBA\".\"naewon\" (onw_regno integer NOT NULL, onw_kind char(2) NOT NULL, "
             "onw_name varchar(10) NULL default '', onw_memo varchar(20) NULL, PRIMARY KEY (onw_regno,onw_kind))");
        exec("insert into naewon values (1, 'A', 'kim', NULL)");
        exec("insert into naewon values (2, 'B', 'lee', 'memo')");
    }
    QString column(const QString& table, const QString& col) {
        return one("select coltype, length, nulls, default_value, in_primary_key from syscolumns "
                   "where tname = ? and cname = ?", {table, col});
    }
};

// The add statements of the schema primitives, on a table that holds rows: the catalogue shows
// the column as written, and the existing rows read its default.
TEST_F(AlterTableTest, AddColumnFormsOnATableWithRows) {
    const struct { const char* sql; const char* column; const char* catalogue; const char* value; } cases[] = {
        {"alter table naewon add c1 char(5) default 'x'", "c1", "char|5|Y|'x'|N", "x"},
        {"alter table naewon add c2 varchar(8) Null", "c2", "varchar|8|Y|<null>|N", "<null>"},
        {"alter table naewon add c3 long varchar default ''", "c3", "long varchar|32767|Y|''|N", ""},
        {"alter table naewon add c4 integer default '0'", "c4", "integer|4|Y|'0'|N", "0"},
        {"alter table naewon add c5 smallint default '3'", "c5", "smallint|2|Y|'3'|N", "3"},
        {"alter table naewon add c6 tinyint default '1'", "c6", "tinyint|1|Y|'1'|N", "1"},
        {"alter table naewon add c7 datetime ", "c7", "timestamp|8|Y|<null>|N", "<null>"},
        {"ALTER TABLE naewon ADD c8 CHAR(1)", "c8", "char|1|Y|<null>|N", "<null>"},
        {"alter table DBA.naewon add c9 varchar(3) not null default 'N'", "c9", "varchar|3|N|'N'|N", "N"},
    };
    int colno = 4;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        exec(c.sql);
        EXPECT_EQ(column("naewon", c.column), c.catalogue);
        EXPECT_EQ(one(QStringLiteral("select %1 from naewon where onw_regno = 1").arg(c.column)), c.value);
        EXPECT_EQ(one("select colno from syscolumns where tname='naewon' and cname=?", {c.column}),
                  QString::number(++colno));
    }
    exec("alter table naewon add c11 smallint not null default autoincrement");
    EXPECT_EQ(rows("select c11 from naewon order by onw_regno"), QStringList({"1", "2"}));
    exec("insert into naewon (onw_regno, onw_kind) values (3, 'C')");
    EXPECT_EQ(one("select c11 from naewon where onw_regno = 3"), "3");
    exec("delete from naewon where onw_regno = 3");
    // The time default: every existing row takes the time now; the catalogue keeps the words.
    exec("alter table naewon add c10 time default current time");
    EXPECT_EQ(column("naewon", "c10"), "time|8|Y|current time|N");
    EXPECT_EQ(one("select count(*) from naewon where c10 is null"), "0");
    EXPECT_EQ(one("select count(*) from naewon"), "2");
}

TEST_F(AlterTableTest, AddColumnRefusals) {
    EXPECT_TRUE(refused("alter table naewon add onw_name char(1)").contains("already exists"));
    EXPECT_TRUE(refused("alter table naewon add ONW_NAME char(1)").contains("already exists"));
    EXPECT_TRUE(refused("alter table nosuch add x char(1)").contains("Table 'nosuch' not found"));
    // A default that is no number cannot be given to the rows that exist.
    EXPECT_TRUE(refused("alter table naewon add n1 integer default 'x'").contains("Cannot convert"));
    EXPECT_TRUE(refused("alter table naewon add n2 integer not null").contains("cannot be NULL"));
    // A default too wide for the column, which every row would hold (two bytes a Hangul).
    EXPECT_TRUE(refused("alter table naewon add n3 char(2) default 'abc'").contains("Right truncation"));
    EXPECT_TRUE(refused("alter table naewon add n4 varchar(3) default '가나'").contains("Right truncation"));
    EXPECT_EQ(one("select count(*) from syscolumns where tname='naewon'"), "4");
    exec("alter table naewon add n4 varchar(4) default '가나'");
    EXPECT_EQ(rows("select n4 from naewon order by onw_regno"), QStringList({"가나", "가나"}));
    // On an empty table the same definitions are taken.
    exec("create table empty1 (k integer not null, primary key (k))");
    exec("alter table empty1 add n1 integer default 'x'");
    exec("alter table empty1 add n3 char(2) default 'abc'");
    EXPECT_EQ(column("empty1", "n1"), "integer|4|Y|'x'|N");
}

// An integer column declared with default '' (as the schema primitives add them): the empty
// string converted to a number is 0, for the rows there and for a row that takes the default;
// the catalogue keeps ''. An explicit '' in an insert is still no number.
TEST_F(AlterTableTest, EmptyDefaultOfAWholeNumberColumnIsZero) {
    exec("alter table naewon add n1 integer default ''");
    exec("alter table naewon add n2 smallint default ''");
    exec("alter table naewon add n3 tinyint not null default ''");
    EXPECT_EQ(column("naewon", "n1"), "integer|4|Y|''|N");
    EXPECT_EQ(column("naewon", "n3"), "tinyint|1|N|''|N");
    exec("insert into naewon (onw_regno, onw_kind) values (3, 'C')");
    EXPECT_EQ(rows("select n1, n2, n3 from naewon order by onw_regno"), QStringList({"0|0|0", "0|0|0", "0|0|0"}));
    for (const QVariantList& r : exec("select n1 from naewon").rows) EXPECT_EQ(r[0].typeId(), QMetaType::LongLong);
    EXPECT_EQ(one("select count(*) from naewon where n1 = 0 and n2 + n3 = 0"), "3");
    EXPECT_TRUE(refused("insert into naewon (onw_regno, onw_kind, n1) values (4, 'D', '')").contains("Cannot convert"));
    exec("create table e (k integer not null, r integer default '', primary key (k))");
    exec("insert into e (k) values (1)");
    EXPECT_EQ(one("select r from e"), "0");
}

TEST_F(AlterTableTest, ModifyChangesTypeWidthDefaultAndKeepsRows) {
    exec("create index naewon_idx1 on naewon (onw_name asc)");
    exec("alter table naewon modify onw_name varchar(20) default 'q'");
    EXPECT_EQ(column("naewon", "onw_name"), "varchar|20|Y|'q'|N");
    exec("alter table naewon modify onw_name char(20) Null");
    EXPECT_EQ(column("naewon", "onw_name"), "char|20|Y|'q'|N");
    exec("alter table naewon modify onw_memo long varchar default ''");
    EXPECT_EQ(column("naewon", "onw_memo"), "long varchar|32767|Y|''|N");
    EXPECT_EQ(rows("select onw_regno, onw_name, onw_memo from naewon order by 1"),
              QStringList({"1|kim|<null>", "2|lee|memo"}));
    EXPECT_EQ(one("select iname, colnames from sysindexes where tname='naewon'"), "naewon_idx1|onw_name ASC");
    exec("insert into naewon (onw_regno, onw_kind) values (3, 'C')");
    EXPECT_EQ(one("select onw_name, onw_memo from naewon where onw_regno = 3"), "q|");
    // Narrowing below the longest value is refused and changes nothing.
    exec("update naewon set onw_name = 'abcdefghijk' where onw_regno = 3");
    EXPECT_TRUE(refused("alter table naewon modify onw_name varchar(10)").contains("Right truncation"));
    EXPECT_EQ(column("naewon", "onw_name"), "char|20|Y|'q'|N");
    // A widening keeps every value; a change of kind reads the values again.
    exec("alter table naewon modify onw_name varchar(30)");
    exec("alter table naewon modify onw_memo varchar(200) default 'm'");
    EXPECT_EQ(rows("select onw_name, onw_memo from naewon order by onw_regno"),
              QStringList({"kim|<null>", "lee|memo", "abcdefghijk|"}));
    exec("alter table naewon add n1 integer default '123'");
    EXPECT_TRUE(refused("alter table naewon modify n1 varchar(2)").contains("Right truncation"));
    exec("alter table naewon modify n1 varchar(3)");
    EXPECT_EQ(one("select n1 from naewon where onw_regno = 1"), "123");
    // Key columns keep their type while the key exists.
    EXPECT_TRUE(refused("alter table naewon modify onw_kind char(3)").contains("primary key"));
}

// Column additions and modifies are seen at once by every later statement of this connection
// and of another one, whatever the connection had parsed before: the column-name question,
// queries, a view over the table, writes, and a refused modify that undoes itself.
TEST_F(AlterTableTest, ColumnEditsAreSeenAtOnceByEveryStatementAndConnection) {
    auto other = connect("other");
    other->execute("select * from naewon");
    exec("create view nv as select * from naewon");
    exec("alter table naewon add c1 varchar(5) default 'x'");
    exec("alter table naewon add c2 varchar(4) Null");
    exec("alter table naewon modify c2 varchar(9)");
    const QStringList names = {"onw_regno", "onw_kind", "onw_name", "onw_memo", "c1", "c2"};
    EXPECT_EQ(exec("SELECT * FROM \"naewon\" WHERE 1 = 0").columns, names);
    EXPECT_EQ(exec("select * from DBA.naewon where 1 = 0").columns, names);
    EXPECT_EQ(other->execute("select * from naewon where onw_regno = 1").columns, names);
    EXPECT_EQ(exec("select * from nv").columns, names);
    EXPECT_EQ(rows("select c1 from naewon order by onw_regno"), QStringList({"x", "x"}));
    exec("insert into naewon (onw_regno, onw_kind, c2) values (3, 'C', 'abcdefghi')");
    EXPECT_TRUE(refused("insert into naewon (onw_regno, onw_kind, c2) values (4, 'D', 'abcdefghij')")
                    .contains("Right truncation"));
    EXPECT_EQ(other->execute("select c1, c2 from naewon where onw_regno = 3").rows.value(0),
              QVariantList({"x", "abcdefghi"}));
    // A narrowing the rows refuse, right after an addition: undone, the column as it was.
    exec("alter table naewon add c3 varchar(5) default 'xy'");
    EXPECT_TRUE(refused("alter table naewon modify c3 char(1)").contains("Right truncation"));
    EXPECT_EQ(column("naewon", "c3"), "varchar|5|Y|'xy'|N");
    EXPECT_EQ(rows("select c3 from naewon order by onw_regno"), QStringList({"xy", "xy", "xy"}));
    // Other forms of ALTER work on the present form: a key over a column just added.
    exec("alter table naewon add c4 integer not null default '7'");
    exec("alter table naewon add unique (c4, onw_regno)");
    exec("alter table naewon delete c2");
    EXPECT_EQ(rows("select onw_regno, c4 from naewon order by 1"), QStringList({"1|7", "2|7", "3|7"}));
    EXPECT_EQ(other->execute("select * from naewon where 1 = 0").columns,
              QStringList({"onw_regno", "onw_kind", "onw_name", "onw_memo", "c1", "c3", "c4"}));
}

// The same for a connection of another process, which has its own cached catalogue and compiled
// statements (another engine: the file reached by another path), also after this connection's
// edit was rolled back and the other's edit took its place in the count of edits.
TEST_F(AlterTableTest, ColumnEditsAreSeenByAnotherProcessAfterRollbacksToo) {
    const QString link = drive.root() + QStringLiteral("/link.db");
    ASSERT_TRUE(QFile::link(file, link));
    auto other = server::Connection::connect(link, QStringLiteral("dba"), QString::fromLatin1(testing_support::kTestPassword),
                                             QStringLiteral("other"));
    auto otherRows = [&](const QString& sql) {
        QStringList out;
        for (const QVariantList& r : other->execute(sql).rows) {
            QStringList f;
            for (const QVariant& v : r) f << (v.isNull() ? QStringLiteral("<null>") : v.toString());
            out << f.join('|');
        }
        return out;
    };
    const QString select = QStringLiteral("select * from naewon where onw_regno = 1");
    EXPECT_EQ(otherRows(select), QStringList({"1|A|kim|<null>"}));
    exec("alter table naewon add c1 varchar(5) default 'x'");
    exec("alter table naewon modify onw_memo varchar(4) default 'm'");
    EXPECT_EQ(otherRows(select), QStringList({"1|A|kim|<null>|x"}));
    EXPECT_EQ(otherRows("select default_value from syscolumns where tname = 'naewon' and cname = 'onw_memo'"),
              QStringList({"'m'"}));
    EXPECT_THROW(other->execute("update naewon set onw_memo = 'abcde'"), server::Error);
    // An edit undone, then another connection's edit: the count is back where it was, yet each
    // side sees the table as the file holds it.
    conn->begin();
    exec("alter table naewon add c2 integer default '1'");
    conn->rollback();
    EXPECT_EQ(one(select), "1|A|kim|<null>|x");
    other->execute("alter table naewon add c3 char(1) default 'z'");
    EXPECT_EQ(one(select), "1|A|kim|<null>|x|z");
    EXPECT_EQ(exec("select * from naewon where 1 = 0").columns,
              QStringList({"onw_regno", "onw_kind", "onw_name", "onw_memo", "c1", "c3"}));
    exec("insert into naewon (onw_regno, onw_kind) values (5, 'E')");
    EXPECT_EQ(otherRows("select onw_memo, c1, c3 from naewon where onw_regno = 5"), QStringList({"m|x|z"}));
}

// A trigger whose condition names every column follows each column added; one made in a
// transaction that was rolled back is gone for the additions after it, whatever the schema
// version came back to.
TEST_F(AlterTableTest, ColumnAdditionsFollowTheTriggersThatAreThere) {
    exec("create table tr_log (k integer null)");
    conn->begin();
    exec("create trigger tr_any after update on naewon referencing new as n for each row "
         "begin insert into tr_log (k) values (n.onw_regno); end");
    exec("alter table naewon add c1 varchar(5) null");
    conn->rollback();
    exec("create index naewon_memo on naewon (onw_memo)");
    exec("alter table naewon add c2 varchar(5) null");
    exec("update naewon set c2 = 'y' where onw_regno = 1");
    EXPECT_EQ(one("select count(*) from tr_log"), "0");
    exec("create trigger tr_any after update on naewon referencing new as n for each row "
         "begin insert into tr_log (k) values (n.onw_regno); end");
    exec("alter table naewon add c3 varchar(5) null");
    exec("update naewon set c3 = 'z' where onw_regno = 2");
    EXPECT_EQ(rows("select k from tr_log"), QStringList({"2"}));
}

// The checks that read rows right after an addition, while this connection still holds the
// table's older form: a column that form has is read from it, one it lacks parses the schema
// first; either way every row is seen and the refusals are the same.
TEST_F(AlterTableTest, ChecksRightAfterAnAdditionSeeEveryRow) {
    exec("update naewon set onw_name = 'abcdefgh'");
    exec("alter table naewon add c1 varchar(5) default 'abc'");
    EXPECT_TRUE(refused("alter table naewon modify onw_name varchar(3)").contains("Right truncation"));
    EXPECT_TRUE(refused("alter table naewon modify c1 varchar(2)").contains("Right truncation"));
    exec("alter table naewon add c2 integer null");
    EXPECT_TRUE(refused("alter table naewon modify c2 not null").contains("cannot be NULL"));
    EXPECT_TRUE(refused("alter table naewon modify onw_memo not null").contains("cannot be NULL"));
    exec("alter table naewon delete primary key");
    exec("alter table naewon add c3 char(1) not null default 'z'");
    EXPECT_TRUE(refused("alter table naewon add primary key (c3)").contains("not unique"));
    EXPECT_TRUE(refused("alter table naewon add primary key (onw_name)").contains("not unique"));
    exec("alter table naewon add c4 integer not null default '5'");
    exec("alter table naewon add primary key (onw_regno, c4)");
    EXPECT_EQ(column("naewon", "c4"), "integer|4|N|'5'|Y");
    exec("insert into naewon (onw_regno, onw_kind) values (3, 'C')");
    EXPECT_TRUE(refused("insert into naewon (onw_regno, onw_kind) values (3, 'D')").contains("not unique"));
    EXPECT_EQ(rows("select onw_regno, c1, c3, c4 from naewon order by 1"),
              QStringList({"1|abc|z|5", "2|abc|z|5", "3|abc|z|5"}));
    // An index right after an addition: on a column the older form has, and on the new one.
    exec("alter table naewon add c5 varchar(2) default 'q'");
    EXPECT_TRUE(refused("create unique index ix_c5 on naewon (c5)").contains("would not be unique"));
    EXPECT_TRUE(refused("create unique index ix_nm on naewon (onw_name)").contains("would not be unique"));
    exec("create index ix_c5 on naewon (c5, onw_regno)");
    EXPECT_EQ(rows("select onw_regno from naewon where c5 = 'q' order by 1"), QStringList({"1", "2", "3"}));
}

// A column added to rows reads its default from the schema; a later default change must not
// change those rows.
TEST_F(AlterTableTest, DefaultChangeLeavesExistingRowsAlone) {
    exec("alter table naewon add c1 varchar(3) default 'old'");
    exec("alter table naewon modify c1 varchar(3) default 'new'");
    exec("insert into naewon (onw_regno, onw_kind) values (9, 'Z')");
    EXPECT_EQ(rows("select c1 from naewon order by onw_regno"), QStringList({"old", "old", "new"}));
}

// A change of kind of a column just added, whose rows all still read its default: the rows
// read the default in the new kind, as rows written again would hold it; a later default change
// leaves them with the value they had; a value another connection wrote meanwhile is converted.
TEST_F(AlterTableTest, ChangeOfKindOfAColumnJustAddedConvertsWhatRowsRead) {
    auto other = connect("other");
    const struct { const char* add; const char* modify; const char* column; const char* same; } cases[] = {
        {"alter table naewon add s1 smallint default '0'", "alter table naewon modify s1 varchar(20) default '0'",
         "s1", "s1 = '0'"},
        {"alter table naewon add s2 varchar(5) default '7'", "alter table naewon modify s2 integer default '7'",
         "s2", "s2 = 7 and s2 + 1 = 8"},
        {"alter table naewon add s3 integer null", "alter table naewon modify s3 varchar(3) null", "s3", "s3 is null"},
        {"alter table naewon add s4 numeric(5,2) default '1.50'", "alter table naewon modify s4 varchar(6) default '1.50'",
         "s4", "s4 = '1.50'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.modify);
        exec(c.add);
        exec(c.modify);
        EXPECT_EQ(one(QStringLiteral("select count(*) from naewon where %1").arg(c.same)), "2");
    }
    exec("insert into naewon (onw_regno, onw_kind) values (3, 'C')");
    EXPECT_EQ(one("select count(*) from naewon where s1 = '0' and s2 = 7"), "3");
    exec("alter table naewon modify s1 varchar(20) default 'z'");
    exec("insert into naewon (onw_regno, onw_kind) values (4, 'D')");
    EXPECT_EQ(rows("select s1 from naewon order by onw_regno"), QStringList({"0", "0", "0", "z"}));
    EXPECT_EQ(one("select count(*) from naewon where s1 = '0'"), "3");
    // Another connection's value is not the default: every row is written in the new kind.
    exec("alter table naewon add s5 smallint default '0'");
    other->execute("update naewon set s5 = 5 where onw_regno = 1");
    exec("alter table naewon modify s5 varchar(20) default '0'");
    EXPECT_EQ(rows("select s5 from naewon where s5 in ('0', '5') order by onw_regno"),
              QStringList({"5", "0", "0", "0"}));
}

// A column renamed keeps the values its rows hold: the edits right after the rename read
// them, though this connection's older form of the table knows the column by its old name.
TEST_F(AlterTableTest, EditsRightAfterAColumnRenameReadTheValuesRowsHold) {
    const struct { const char* column; const char* value; const char* modify; const char* refusal; const char* reads; } cases[] = {
        {"n varchar(10) null default '0'", "'05'", "modify m integer default '0'", nullptr, "5"},
        {"n integer null default '7'", "NULL", "modify m not null", "cannot be NULL", nullptr},
        {"n varchar(10) null", "'abcdefgh'", "modify m varchar(3)", "Right truncation", nullptr},
    };
    int k = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.modify);
        const QString table = QStringLiteral("ren%1").arg(++k);
        exec(QStringLiteral("create table %1 (k integer not null, %2, primary key (k))").arg(table, c.column));
        exec(QStringLiteral("insert into %1 (k, n) values (1, %2)").arg(table, c.value));
        exec(QStringLiteral("alter table %1 rename n to m").arg(table));
        const QString modify = QStringLiteral("alter table %1 %2").arg(table, c.modify);
        if (c.refusal) {
            EXPECT_TRUE(refused(modify).contains(c.refusal));
        } else {
            exec(modify);
            EXPECT_EQ(one(QStringLiteral("select m from %1").arg(table)), QString::fromLatin1(c.reads));
        }
    }
}

// Updates right after column edits that name none of the columns edited: they keep the values
// rows hold in the columns added (their defaults, or what another connection wrote), and the
// checks and NULL rules of the columns they write.
TEST_F(AlterTableTest, UpdatesNamingOtherColumnsKeepWhatEditedColumnsHold) {
    auto other = connect("other");
    exec("alter table naewon add c1 varchar(5) default 'x'");
    exec("update naewon set onw_name = 'n' where onw_regno = 1");
    EXPECT_TRUE(refused("update naewon set onw_name = 'abcdefghijk' where onw_regno = 1").contains("Right truncation"));
    exec("insert into naewon (onw_regno, onw_kind) values (3, 'C')");
    EXPECT_EQ(rows("select onw_name, c1 from naewon order by onw_regno"), QStringList({"n|x", "lee|x", "|x"}));
    exec("alter table naewon add c2 integer default '5'");
    other->execute("update naewon set c2 = 7 where onw_regno = 2");
    exec("update naewon set onw_name = 'm' where onw_regno = 2");
    exec("delete from naewon where onw_regno = 3");
    EXPECT_EQ(rows("select onw_name, c1, c2 from naewon order by onw_regno"), QStringList({"n|x|5", "m|x|7"}));
    // A NULL rule just made: a write of another column passes, one of that column is refused.
    exec("update naewon set onw_memo = '' where onw_memo is null");
    exec("alter table naewon modify onw_memo not null");
    exec("update naewon set onw_name = 'z' where onw_regno = 1");
    EXPECT_TRUE(refused("update naewon set onw_memo = NULL where onw_regno = 1").contains("cannot be NULL"));
    EXPECT_EQ(rows("select onw_name, onw_memo, c1, c2 from naewon order by onw_regno"),
              QStringList({"z||x|5", "m|memo|x|7"}));
}

// The same checks when another connection wrote the new column meanwhile: its rows count, not
// only the default the others read.
TEST_F(AlterTableTest, ChecksAfterAnAdditionSeeRowsAnotherConnectionWrote) {
    auto other = connect("other");
    exec("alter table naewon add c1 varchar(5) default 'ab'");
    other->execute("update naewon set c1 = NULL where onw_regno = 1");
    EXPECT_TRUE(refused("alter table naewon modify c1 not null").contains("cannot be NULL"));
    exec("alter table naewon add c2 varchar(5) default 'ab'");
    other->execute("update naewon set c2 = 'abcde' where onw_regno = 2");
    EXPECT_TRUE(refused("alter table naewon modify c2 varchar(3)").contains("Right truncation"));
    // Without such writes the default decides.
    exec("alter table naewon add c3 varchar(5) default 'ab'");
    exec("alter table naewon modify c3 varchar(2) not null");
    EXPECT_TRUE(refused("alter table naewon modify c3 varchar(1)").contains("Right truncation"));
    EXPECT_EQ(rows("select c1, c2, c3 from naewon order by onw_regno"), QStringList({"<null>|ab|ab", "ab|abcde|ab"}));
}

// Rows written right after column edits, while this connection may still hold older forms of
// the tables: every write behaves as on the present form (defaults, NULL rules, the columns a
// key's action rewrites), whichever form it ran on.
TEST_F(AlterTableTest, WritesRightAfterColumnEditsSeeThePresentForm) {
    exec("alter table naewon add c1 varchar(3) default 'old'");
    exec("update naewon set onw_memo = 'm' where onw_regno = 2");
    // A default change of another column, then of the column the rows read from the schema.
    exec("alter table naewon modify onw_memo varchar(20) default 'dm'");
    exec("alter table naewon modify c1 varchar(3) default 'new'");
    exec("update naewon set onw_name = 'park' where onw_regno = 1");
    exec("insert into naewon (onw_regno, onw_kind) values (3, 'C')");
    EXPECT_EQ(rows("select onw_regno, onw_name, onw_memo, c1 from naewon order by 1"),
              QStringList({"1|park|<null>|old", "2|lee|m|old", "3||dm|new"}));
    // A NULL rule the older form lacks.
    exec("update naewon set onw_memo = '' where onw_memo is null");
    exec("alter table naewon modify onw_memo not null");
    EXPECT_TRUE(refused("update naewon set onw_memo = NULL where onw_regno = 2").contains("cannot be NULL"));
    EXPECT_TRUE(refused("insert into naewon (onw_regno, onw_kind, onw_memo) values (4, 'D', NULL)")
                    .contains("cannot be NULL"));
    // A key's action rewrites the child's rows, whose older form lacks a column just added.
    exec("create table child (c_regno integer not null, c_kind char(2) not null, c_x varchar(2) null, "
         "primary key (c_regno, c_kind))");
    exec("insert into child values (1, 'A', 'v')");
    exec("alter table child add foreign key naewon_fk (c_regno, c_kind) references naewon (onw_regno, onw_kind) "
         "on update cascade");
    exec("alter table child add c_y varchar(2) default 'q'");
    exec("alter table child modify c_x varchar(2) default 'w'");
    exec("update naewon set onw_regno = 5 where onw_regno = 1");
    EXPECT_EQ(rows("select c_regno, c_kind, c_x, c_y from child"), QStringList({"5|A|v|q"}));
    exec("insert into child (c_regno, c_kind) values (2, 'B')");
    EXPECT_EQ(rows("select c_x, c_y from child where c_regno = 2"), QStringList({"w|q"}));
    // A statement that names a child before its parent still reaches the parent's other
    // children; a key that sets a child's column to its default takes the present default.
    exec("create table child2 (d_regno integer null, d_kind char(2) null, d_x varchar(2) null)");
    exec("insert into child2 values (5, 'A', 'v')");
    exec("alter table child2 add foreign key naewon_fk2 (d_regno, d_kind) references naewon (onw_regno, onw_kind) "
         "on update cascade on delete set default");
    exec("alter table child2 add d_y varchar(2) default 'q'");
    exec("update naewon set onw_regno = 6 where onw_regno in (select c_regno from child where c_kind = 'A')");
    EXPECT_EQ(rows("select d_regno, d_x, d_y from child2"), QStringList({"6|v|q"}));
    exec("update child2 set d_y = 'r'");
    exec("alter table child2 modify d_regno integer default 2");
    exec("alter table child2 modify d_kind char(2) default 'B'");
    exec("delete from child where c_regno = 6");
    exec("delete from naewon where onw_regno = 6");
    EXPECT_EQ(rows("select d_regno, d_kind, d_x, d_y from child2"), QStringList({"2|B|v|r"}));
}

TEST_F(AlterTableTest, ModifyNotNullRefusedWhileNullsRemain) {
    EXPECT_TRUE(refused("ALTER TABLE naewon MODIFY  onw_memo  NOT NULL ").contains("cannot be NULL"));
    EXPECT_EQ(column("naewon", "onw_memo"), "varchar|20|Y|<null>|N");
    exec("update naewon set onw_memo = '' where onw_memo is null");
    exec("ALTER TABLE naewon MODIFY  onw_memo  NOT NULL ");
    EXPECT_EQ(column("naewon", "onw_memo"), "varchar|20|N|<null>|N");
    EXPECT_TRUE(refused("insert into naewon (onw_regno, onw_kind) values (5, 'E')").contains("cannot be NULL"));
    exec("alter table naewon modify onw_memo null");
    exec("insert into naewon (onw_regno, onw_kind) values (5, 'E')");
}

// A site's views list the columns they read as each column edit leaves them, while this
// connection still holds the table's older form: a SELECT * view gains an added column and
// loses a deleted one (a view over it too), a modify retypes the column a view reads, a view
// naming a column renamed away keeps its columns until the name is back, and an edit of
// columns a view does not name leaves it as it was. The views' texts stay as written.
TEST_F(AlterTableTest, ViewsListTheColumnsEachColumnEditLeavesThem) {
    exec("create table vt (k integer not null, a varchar(5) null, b integer null, primary key (k))");
    exec("create table vu (k integer not null, u char(2) null, primary key (k))");
    exec("insert into vt values (1, 'x', 2)");
    exec("insert into vu values (1, 'y')");
    exec("create view v_star as select * from vt");
    exec("create view v_over as select * from v_star");
    exec("create view v_join as select vt.k, a, u from vt join vu on vu.k = vt.k");
    exec("create view v_b as select k, b from vt");
    exec("create view v_mix as select *, 'z' as z from vt where k > 0");
    const auto listed = [&](const char* view) {
        return rows(QStringLiteral("select cname || ' ' || coltype || ' ' || length from syscolumns where tname = '%1' "
                                   "order by colno").arg(QLatin1String(view)))
            .join(", ");
    };
    const struct {
        const char* sql;
        const char *star, *join, *b;
    } steps[] = {
        {"alter table vt add c varchar(3) null", "k integer 4, a varchar 5, b integer 4, c varchar 3",
         "k integer 4, a varchar 5, u char 2", "k integer 4, b integer 4"},
        {"alter table vt modify a varchar(8) null", "k integer 4, a varchar 8, b integer 4, c varchar 3",
         "k integer 4, a varchar 8, u char 2", "k integer 4, b integer 4"},
        {"alter table vt rename a to a2", "k integer 4, a2 varchar 8, b integer 4, c varchar 3",
         "k integer 4, a varchar 8, u char 2", "k integer 4, b integer 4"},
        {"alter table vt add d integer null", "k integer 4, a2 varchar 8, b integer 4, c varchar 3, d integer 4",
         "k integer 4, a varchar 8, u char 2", "k integer 4, b integer 4"},
        {"alter table vt rename a2 to a", "k integer 4, a varchar 8, b integer 4, c varchar 3, d integer 4",
         "k integer 4, a varchar 8, u char 2", "k integer 4, b integer 4"},
        {"alter table vt modify b numeric(6,2) null", "k integer 4, a varchar 8, b numeric 6, c varchar 3, d integer 4",
         "k integer 4, a varchar 8, u char 2", "k integer 4, b numeric 6"},
        {"alter table vt delete c", "k integer 4, a varchar 8, b numeric 6, d integer 4",
         "k integer 4, a varchar 8, u char 2", "k integer 4, b numeric 6"},
        {"alter table vu modify u char(4) null", "k integer 4, a varchar 8, b numeric 6, d integer 4",
         "k integer 4, a varchar 8, u char 4", "k integer 4, b numeric 6"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.sql);
        exec(s.sql);
        EXPECT_EQ(listed("v_star"), s.star);
        EXPECT_EQ(listed("v_over"), s.star);
        EXPECT_EQ(listed("v_mix"), QString::fromLatin1(s.star) + ", z long varchar 32767");
        EXPECT_EQ(listed("v_join"), s.join);
        EXPECT_EQ(listed("v_b"), s.b);
    }
    EXPECT_EQ(rows("select * from v_over"), QStringList({"1|x|2|<null>"}));
    EXPECT_EQ(rows("select * from v_join"), QStringList({"1|x|y"}));
    EXPECT_EQ(one("select view_def from systable where table_name = 'v_star'"), "create view v_star as select * from vt");
}

TEST_F(AlterTableTest, RenameColumnAndTableFollowedByCatalogue) {
    exec("create index naewon_idx2 on naewon (onw_name desc, onw_kind)");
    exec("create table child (c_regno integer not null, c_kind char(2) not null, primary key (c_regno))");
    exec("insert into child values (1, 'A')");
    exec("alter table child add foreign key naewon_fk (c_regno, c_kind) references DBA.naewon (onw_regno, onw_kind) "
         "on update cascade on delete cascade");
    exec("alter table naewon rename onw_kind to onw_gubun");
    // The key's index follows: a duplicate is still refused, under the new name.
    EXPECT_TRUE(refused("insert into naewon (onw_regno, onw_gubun) values (1, 'A')").contains("not unique"));
    EXPECT_TRUE(refused("alter table naewon rename onw_name to onw_regno").contains("already exists"));
    EXPECT_EQ(one("select colnames from sysindexes where iname = 'naewon_idx2'"), "onw_name DESC,onw_gubun ASC");
    EXPECT_EQ(column("naewon", "onw_gubun"), "char|2|N|<null>|Y");
    exec("alter table naewon rename naewon_old");
    EXPECT_EQ(conn->tableNames(), QStringList({"DBA.naewon_old", "DBA.child"}));
    EXPECT_EQ(one("select tname from sysindexes"), "naewon_old");
    // The child's key follows the rename: cascades still fire.
    exec("update naewon_old set onw_gubun = 'X' where onw_regno = 1");
    EXPECT_EQ(one("select c_kind from child"), "X");
    exec("delete from naewon_old where onw_regno = 1");
    EXPECT_EQ(one("select count(*) from child"), "0");
    EXPECT_TRUE(refused("alter table naewon_old rename child").contains("already exists"));
    // A view that reads the column keeps naming it: refused by name until the name is back.
    exec("create view nv as select onw_regno, onw_name from naewon_old");
    exec("alter table naewon_old rename onw_name to onw_nm");
    EXPECT_EQ(refused("select * from nv"), "Column 'onw_name' not found (named by view 'nv')");
    EXPECT_EQ(rows("select onw_nm from naewon_old"), QStringList({"lee"}));
    exec("alter table naewon_old rename onw_nm to onw_name");
    EXPECT_EQ(rows("select * from nv order by 1"), QStringList({"2|lee"}));
}

// Every rename and swap the program sends, with a site's own view over the table and a trigger
// of another table that writes it: the view and the trigger's body keep naming the table, and
// read and write the one that bears the name afterwards; no text of the site is rewritten.
TEST_F(AlterTableTest, TheProgramsRenamesAndSwapsLeaveASitesViewAndTriggerOnTheTableThatBearsTheName) {
    exec("create table site_log (n integer not null default autoincrement, code varchar(10) null, primary key (n))");
    const struct {
        const char* what;
        const char* table;
        QStringList steps;   // after the table holds ('old'); each guarded as the program guards it
        QStringList view;    // what the view reads afterwards
    } cases[] = {
        {"a drug list loaded keeping the other rows", "yyaka",
         {"drop table yyaka_old", "alter table yyaka rename yyaka_old",
          "create table yyaka (code varchar(10) not null, val varchar(10) null, primary key (code))",
          "insert into yyaka select code, 'new' from yyaka_old", "insert into yyaka values ('new', 'new')",
          "drop table yyaka_old"},
         {"new|new", "old|new"}},
        {"a drug list loaded whole", "ysuga",
         {"drop table ysuga_old", "drop table ysuga",
          "create table ysuga (code varchar(10) not null, val varchar(10) null, primary key (code))",
          "insert into ysuga values ('new', 'new')"},
         {"new|new"}},
        {"the 2011 disease list", "ysang",
         {"drop table ysang_old", "alter table ysang rename ysang_old", "drop table ysang",
          "create table ysang (code varchar(10) not null, val varchar(10) null, primary key (code))",
          "insert into ysang values ('new', 'new')"},
         {"new|new"}},
        {"a list swapped by a work table", "jaeryo",
         {"create table jaeryo_load (code varchar(10) not null, val varchar(10) null, primary key (code))",
          "insert into jaeryo_load values ('new', 'new')", "drop table jaeryo_old", "alter table jaeryo rename jaeryo_old",
          "alter table jaeryo_load rename jaeryo", "drop table jaeryo_old"},
         {"new|new"}},
        {"the own-code clean-up's copy", "bak_selfcd",
         {"drop table bak_selfcd_part",
          "create table bak_selfcd_part (code varchar(10) not null, val varchar(10) null, primary key (code))",
          "insert into bak_selfcd_part values ('new', 'new')", "drop table bak_selfcd",
          "alter table bak_selfcd_part rename bak_selfcd"},
         {"new|new"}},
        {"a 2011 column rename", "ocswch2011",
         {"alter table ocswch2011 rename val to owc_tmp8", "alter table ocswch2011 add val varchar(10) null default 'new'",
          "insert into ocswch2011 (code) values ('new')"},
         {"new|new", "old|new"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString t = QLatin1String(c.table);
        exec(QStringLiteral("create table %1 (code varchar(10) not null, val varchar(10) null, primary key (code))").arg(t));
        exec(QStringLiteral("insert into %1 values ('old', 'old')").arg(t));
        exec(QStringLiteral("create view v_site_%1 as select code, val from %1").arg(t));
        exec(QStringLiteral("create trigger tr_site_%1 after insert on site_log referencing new as nl for each row "
                            "begin update %1 set val = 'logged' where code = nl.code end").arg(t));
        const QString viewText = one("select sql from sqlite_schema where name = ?", {"v_site_" + t});
        const QString triggerText = one("select sql from sqlite_schema where name = ?", {"tr_site_" + t});
        for (const QString& step : c.steps) {
            try {
                exec(step);
            } catch (const server::Error& e) {
                EXPECT_TRUE(e.message().contains("not found")) << step.toStdString() << ": " << e.message().toStdString();
            }
        }
        EXPECT_EQ(rows(QStringLiteral("select * from v_site_%1 order by code").arg(t)), c.view);
        exec("insert into site_log (code) values ('new')");
        EXPECT_EQ(one(QStringLiteral("select val from %1 where code = 'new'").arg(t)), "logged");
        EXPECT_EQ(one("select sql from sqlite_schema where name = ?", {"v_site_" + t}), viewText);
        EXPECT_EQ(one("select sql from sqlite_schema where name = ?", {"tr_site_" + t}), triggerText);
        exec(QStringLiteral("drop trigger tr_site_%1").arg(t));
    }
}

// The table's own trigger stays on it through a rename and fires on its columns under their new
// names; its body names what it named. A column its body reads can be deleted: the trigger is
// then refused by name when it fires.
TEST_F(AlterTableTest, ATablesOwnTriggerStaysOnItThroughRenames) {
    exec("create table audit (who varchar(10) null, what varchar(20) null)");
    exec("create trigger tr_name after update of onw_name on naewon referencing new as nn for each row "
         "begin insert into audit values (nn.onw_kind, 'name') end");
    exec("create trigger tr_any after update on naewon referencing new as nn for each row "
         "begin insert into audit values (nn.onw_kind, 'any') end");
    exec("alter table naewon rename naewon2");
    exec("alter table naewon2 rename onw_name to onw_nm");
    exec("update naewon2 set onw_nm = 'park' where onw_regno = 1");
    EXPECT_EQ(rows("select who, what from audit order by what"), QStringList({"A|any", "A|name"}));
    exec("alter table naewon2 add onw_new char(1) null");
    exec("update naewon2 set onw_new = 'Y' where onw_regno = 2");
    EXPECT_EQ(rows("select who, what from audit where who = 'B'"), QStringList({"B|any"}));
    EXPECT_EQ(rows("select t.table_name, g.trigger_name from sys.systrigger g join sys.systable t "
                   "on t.table_id = g.table_id order by 2"),
              QStringList({"naewon2|tr_any", "naewon2|tr_name"}));
    exec("alter table naewon2 rename onw_kind to onw_gubun");
    EXPECT_EQ(refused("update naewon2 set onw_nm = 'choi' where onw_regno = 1"),
              "Column 'NEW.onw_kind' not found (named by trigger 'tr_name')");
    exec("alter table naewon2 rename onw_gubun to onw_kind");
    exec("update naewon2 set onw_nm = 'choi' where onw_regno = 1");
    EXPECT_EQ(one("select count(*) from audit where what = 'name'"), "2");
    exec("alter table naewon2 delete onw_memo");
    exec("create trigger tr_memo after insert on naewon2 referencing new as nn for each row "
         "begin insert into audit (who, what) values (nn.onw_kind, 'insert') end");
    exec("alter table audit delete what");
    EXPECT_EQ(refused("insert into naewon2 (onw_regno, onw_kind) values (3, 'C')"),
              "Column 'what' not found in table 'audit' (named by trigger 'tr_memo')");
}

TEST_F(AlterTableTest, DeleteColumn) {
    exec("create index i1 on naewon (onw_memo)");
    exec("create index i2 on naewon (onw_memo, onw_name)");
    EXPECT_TRUE(refused("alter table naewon delete onw_memo").contains("index 'i2'"));
    exec("drop index i2");
    exec("alter table naewon delete onw_memo");
    EXPECT_EQ(one("select count(*) from sysindexes"), "0");  // its one-column index went with it
    EXPECT_EQ(rows("select cname, colno from syscolumns where tname='naewon' order by colno"),
              QStringList({"onw_regno|1", "onw_kind|2", "onw_name|3"}));
    EXPECT_TRUE(refused("alter table naewon delete onw_kind").contains("primary key"));
    EXPECT_TRUE(refused("alter table naewon delete nosuch").contains("not found"));
    EXPECT_EQ(one("select count(*) from naewon"), "2");
}

// A stretch of the ward keys' sequence: the parent's key is dropped (its children lose their keys,
// as the server does), a column is made NOT NULL, the key is added again and the children's
// keys are added again.
TEST_F(AlterTableTest, PrimaryKeyDropAndAddRemovesReferencingKeys) {
    exec("create table child (c_regno integer not null, c_kind char(2) not null, c_seq smallint not null, "
         "primary key (c_regno, c_kind, c_seq))");
    exec("insert into child values (1, 'A', 1)");
    exec("alter table child add foreign key naewon_fk (c_regno, c_kind) references DBA.naewon (onw_regno, onw_kind) "
         "on update cascade on delete cascade");
    exec("create index child_idx1 on child (c_seq)");
    exec("alter table naewon delete primary key ");
    EXPECT_EQ(rows("select cname, in_primary_key, nulls from syscolumns where tname = 'naewon' and colno <= 2"),
              QStringList({"onw_regno|N|N", "onw_kind|N|N"}));
    // The child's key is gone: rows the parent lacks may be inserted, and the parent's rows
    // may change freely.
    exec("insert into child values (7, 'Q', 1)");
    exec("insert into naewon values (1, 'A', 'dup', NULL)");
    EXPECT_TRUE(refused("alter table naewon add primary key (onw_regno,onw_kind)").contains("not unique"));
    exec("delete from naewon where onw_name = 'dup'");
    EXPECT_TRUE(refused("alter table naewon add primary key (onw_regno,onw_memo)").contains("cannot be NULL"));
    exec("alter table naewon add primary key (onw_regno,onw_kind) ");
    EXPECT_TRUE(refused("alter table naewon add primary key (onw_regno)").contains("already has a primary key"));
    EXPECT_TRUE(refused("alter table child add foreign key naewon_fk (c_regno, c_kind) references naewon "
                        "on update cascade on delete cascade").contains("No primary key value"));
    exec("delete from child where c_regno = 7");
    exec("alter table child add foreign key naewon_fk (c_regno, c_kind) references naewon "
         "on update cascade on delete cascade");
    exec("delete from naewon where onw_regno = 1");
    EXPECT_EQ(one("select count(*) from child"), "0");
    EXPECT_EQ(one("select iname from sysindexes where tname='child'"), "child_idx1");
}

TEST_F(AlterTableTest, ForeignKeyRefusalsAndDelete) {
    exec("create table child (c_regno integer not null, c_kind char(2) not null, c_x integer, primary key (c_regno))");
    exec("create table nokey (k integer)");
    const struct { const char* sql; const char* message; } cases[] = {
        {"alter table child add foreign key fk1 (c_regno, c_kind) references nosuch (a, b)", "Table 'nosuch' not found"},
        {"alter table child add foreign key fk1 (c_x) references nokey (k)", "no primary key"},
        {"alter table child add foreign key fk1 (c_x) references nokey", "has no primary key"},
        {"alter table child add foreign key fk1 (c_regno) references naewon (onw_regno)", "no primary key or unique"},
        {"alter table child add foreign key fk1 (c_nosuch) references naewon", "Column 'c_nosuch' not found"},
        {"alter table child delete foreign key nosuch", "not found"},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(refused(c.sql).contains(c.message)) << c.sql << " -> " << refused(c.sql).toStdString();
    exec("ALTER TABLE \"DBA\".\"child\" ADD FOREIGN KEY \"naewon_fk\" (\"c_regno\",\"c_kind\") "
         "REFERENCES \"DBA\".\"naewon\" (\"onw_regno\",\"onw_kind\") ON UPDATE CASCADE ON DELETE CASCADE");
    EXPECT_TRUE(refused("alter table child add foreign key naewon_fk (c_regno, c_kind) references naewon")
                    .contains("already exists"));
    EXPECT_EQ(refused("insert into child values (5, 'Z', 1)"),
              "No primary key value for foreign key 'naewon_fk' in table 'child'");
    // Role names are per table: another table may use the same one.
    exec("create table child2 (c_regno integer not null, c_kind char(2) not null)");
    exec("alter table child2 add foreign key naewon_fk (c_regno, c_kind) references naewon on delete cascade");
    exec("ALTER TABLE child DELETE FOREIGN KEY naewon_fk");
    exec("insert into child values (5, 'Z', 1)");
    EXPECT_EQ(refused("insert into child2 values (5, 'Z')"), "No primary key value for foreign key 'naewon_fk' in table 'child2'");
}

// Writes to a parent right after its keys were deleted: the children's rows neither hold the
// parent's rows back nor follow them.
TEST_F(AlterTableTest, WritesToAParentRightAfterItsKeysWereDeleted) {
    exec("create table child (c_regno integer not null, c_kind char(2) not null, primary key (c_regno))");
    exec("create table child2 (c_regno integer not null, c_kind char(2) not null)");
    exec("alter table child add foreign key fk1 (c_regno, c_kind) references naewon");
    exec("alter table child2 add constraint fk2 foreign key (c_regno, c_kind) references naewon on delete cascade");
    exec("insert into child values (1, 'A')");
    exec("insert into child2 values (2, 'B')");
    exec("alter table child delete foreign key fk1");
    exec("alter table child2 drop constraint fk2");
    exec("delete from naewon where onw_regno = 1");
    exec("delete from naewon where onw_regno = 2");
    EXPECT_EQ(one("select count(*) from naewon"), "0");
    EXPECT_EQ(rows("select c_regno from child union all select c_regno from child2"), QStringList({"1", "2"}));
    EXPECT_EQ(one("select count(*) from sysforeignkeys"), "0");
}

TEST_F(AlterTableTest, AddUnique) {
    exec("create table res (AccessNumber varchar(20) null, k integer not null, primary key (k))");
    exec("insert into res values ('a', 1)");
    exec("alter table res add unique (AccessNumber)");
    EXPECT_TRUE(refused("insert into res values ('A', 2)").contains("would not be unique"));
    exec("create table res2 (an varchar(20), k integer)");
    exec("insert into res2 values ('a', 1)");
    exec("insert into res2 values ('a', 2)");
    EXPECT_TRUE(refused("alter table res2 add unique (an)").contains("would not be unique"));
    // A unique constraint can be a foreign key's parent.
    exec("create table refs (an varchar(20))");
    exec("alter table refs add foreign key refs_fk (an) references res (AccessNumber)");
}

// Keys and indexes over more rows than one sort run holds are refused and enforced as over a
// few: case-insensitively, with the same messages, and the connection goes on as before.
TEST_F(AlterTableTest, KeysOverManyRowsRefuseAndEnforceAsOverFew) {
    exec("create table big (b_no integer not null, b_code varchar(10) not null)");
    conn.reset();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.toUtf8().constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200000) "
                           "INSERT INTO big SELECT i, 'c' || i FROM n; "
                           "UPDATE big SET b_code = 'C7' WHERE b_no = 199999",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    conn = connect();

    const struct {
        const char* sql;
        const char* refusal;
    } keys[] = {
        {"alter table big add primary key (b_code)", "Primary key for table 'big' is not unique"},
        {"alter table big add unique (b_code)", "Index 'big UNIQUE 1' for table 'big' would not be unique"},
        {"create unique index big_code on big (b_code)", "Index 'big_code' for table 'big' would not be unique"},
    };
    for (const auto& k : keys) EXPECT_EQ(refused(k.sql), k.refusal) << k.sql;
    exec("create index big_no on big (b_no)");
    exec("update big set b_code = 'x7' where b_no = 199999");
    exec("create unique index big_code on big (b_code)");
    exec("alter table big add primary key (b_no)");
    EXPECT_EQ(refused("insert into big values (200001, 'C9')"), "Index 'big_code' for table 'big' would not be unique");
    EXPECT_EQ(refused("insert into big values (9, 'new')"), "Primary key for table 'big' is not unique");
    EXPECT_EQ(one("select count(*), count(distinct b_code) from big"), "200000|200000");
    EXPECT_EQ(one("select b_no from big where b_code = 'C42'"), "42");
    exec("drop index big_no");
    exec("alter table big delete primary key");
    exec("insert into big values (9, 'new')");
    EXPECT_EQ(refused("insert into big values (200002, 'NEW')"), "Index 'big_code' for table 'big' would not be unique");
    EXPECT_EQ(one("select count(*) from big"), "200001");
}

// Modify, key and foreign-key changes keep every row, index and foreign key name of a table.
// A database opened afresh: its key and index statements read only the tables they change and
// those with keys to them, never the whole catalogue; every such key is still seen, by this
// connection and by another one of the program.
TEST_F(AlterTableTest, KeyEditsOnADatabaseOpenedAfreshSeeTheKeysToTheirTable) {
    exec("create table child (c_regno integer not null, c_kind char(2) not null, c_seq smallint not null, "
         "primary key (c_regno, c_kind, c_seq))");
    exec("insert into child values (1, 'A', 1)");
    exec("alter table child add foreign key naewon_fk (c_regno, c_kind) references naewon "
         "on update cascade on delete cascade");
    exec("create table other (o integer not null, o_name varchar(10), primary key (o))");
    exec("create index same_name on child (c_seq)");
    exec("create index same_name on other (o_name)");
    exec("create unique index other_u on other (o_name)");
    exec("create table c2 (c_name varchar(10))");
    exec("alter table c2 add foreign key c2_fk (c_name) references other (o_name)");
    conn.reset();
    conn = connect();
    auto second = connect("second");
    auto secondSees = [&](const QString& sql) { return second->execute(sql).rows.value(0).value(0).toString(); };

    EXPECT_TRUE(refused("drop index other_u").contains("foreign key 'c2_fk'"));
    exec("alter table naewon rename onw_kind to onw_gubun");
    exec("update naewon set onw_gubun = 'X' where onw_regno = 1");
    EXPECT_EQ(one("select c_kind from child"), "X");
    EXPECT_EQ(secondSees("select parent_columns from __vix_fkey where role = 'naewon_fk'"), "onw_regno,onw_gubun");
    EXPECT_EQ(secondSees("select cname from syscolumns where tname = 'naewon' and colno = 2"), "onw_gubun");

    EXPECT_TRUE(refused("drop index same_name").contains("ambiguous"));
    exec("drop index other.same_name");
    exec("drop index same_name");
    EXPECT_TRUE(refused("drop index same_name").contains("not found"));
    exec("create index same_name on other (o_name)");
    EXPECT_EQ(rows("select tname, iname from sysindexes order by iname"), QStringList({"other|other_u", "other|same_name"}));

    // The parent's key goes with the child's key to it.
    exec("alter table naewon delete primary key");
    EXPECT_EQ(one("select count(*) from sysforeignkeys"), "1");
    exec("insert into child values (7, 'Q', 1)");
    exec("delete from naewon where onw_regno = 1");
    EXPECT_EQ(one("select count(*) from child"), "2");
    exec("alter table naewon add primary key (onw_regno, onw_gubun)");
    EXPECT_TRUE(refused("alter table child add foreign key naewon_fk (c_regno, c_kind) references naewon")
                    .contains("No primary key value"));
    exec("delete from child where c_regno <> 2");
    exec("alter table child add foreign key naewon_fk (c_regno, c_kind) references naewon on delete cascade");
    EXPECT_EQ(refused("insert into child values (5, 'Z', 1)"), "No primary key value for foreign key 'naewon_fk' in table 'child'");
    exec("alter table naewon rename naewon_old");
    EXPECT_EQ(secondSees("select parent_table from __vix_fkey where role = 'naewon_fk'"), "naewon_old");
    second->execute("delete from naewon_old");
    EXPECT_EQ(one("select count(*) from child"), "0");
}

// A change of default of a column whose rows read it from the table's text writes the rows on
// this connection's older form, which lacks a column added since; what the rows hold of that
// column stays, also a value another connection wrote in between.
TEST_F(AlterTableTest, DefaultChangeWritesRowsOnAnOlderFormWithoutLosingLaterColumns) {
    auto other = connect("other");
    exec("alter table naewon add c1 varchar(5)");
    EXPECT_EQ(rows("select c1 from naewon"), QStringList({"<null>", "<null>"}));
    exec("alter table naewon add c2 varchar(5) default 'x'");
    exec("alter table naewon modify c1 varchar(5) default 'z'");
    EXPECT_EQ(rows("select c1, c2 from naewon order by onw_regno"), QStringList({"<null>|x", "<null>|x"}));
    exec("alter table naewon add c3 varchar(5) default 'y'");
    other->execute("update naewon set c3 = 'o' where onw_regno = 2");
    exec("alter table naewon modify c2 varchar(5) default 'w'");
    EXPECT_EQ(rows("select c1, c2, c3 from naewon order by onw_regno"), QStringList({"<null>|x|y", "<null>|x|o"}));
    exec("insert into naewon (onw_regno, onw_kind) values (3, 'C')");
    EXPECT_EQ(one("select c1 || c2 || c3 from naewon where onw_regno = 3"), "zwy");
}

TEST_F(AlterTableTest, SchemaChangesKeepRowsIndexesAndKeyNames) {
    exec("create table child (c_regno integer not null, c_kind char(2) not null, c_name varchar(10), "
         "primary key (c_regno, c_kind))");
    exec("insert into child values (1, 'A', 'n1')");
    exec("insert into child values (2, 'B', 'n2')");
    exec("alter table child add foreign key naewon_fk (c_regno, c_kind) references naewon on update cascade on delete cascade");
    exec("create index child_idx1 on child (c_name desc)");
    exec("create index child_idx2 on child (c_kind, c_name)");
    exec("create table mirror (m_regno integer, m_name varchar(30))");
    exec("insert into mirror values (1, 'n1')");
    exec("create trigger dba.tr_childname after update of c_name order 1 on DBA.child "
         "referencing old as old_c new as new_c for each row begin "
         "update DBA.mirror set m_name = new_c.c_name where m_regno = old_c.c_regno; end");
    const QStringList before = rows("select * from child order by 1");
    exec("alter table child modify c_name varchar(30) default 'x'");
    exec("alter table child modify c_name not null");
    exec("alter table child delete primary key");
    exec("alter table child add primary key (c_regno, c_kind)");
    exec("alter table child add c_new char(1) default 'Y'");
    exec("alter table child rename c_new to c_newer");
    EXPECT_EQ(rows("select c_regno, c_kind, c_name from child order by 1"), before);
    EXPECT_EQ(rows("select iname, colnames from sysindexes where tname='child' order by iname"),
              QStringList({"child_idx1|c_name DESC", "child_idx2|c_kind ASC,c_name ASC"}));
    // The trigger still fires, and is still there under its name.
    exec("update child set c_name = 'renamed' where c_regno = 1");
    EXPECT_EQ(one("select m_name from mirror"), "renamed");
    exec("drop trigger tr_childname");
    // The foreign key is still there under its name: deleting it by name works once.
    exec("delete from naewon where onw_regno = 2");
    EXPECT_EQ(rows("select c_regno from child"), QStringList({"1"}));
    exec("alter table child delete foreign key naewon_fk");
    EXPECT_TRUE(refused("alter table child delete foreign key naewon_fk").contains("not found"));
    // The schema text edits leave a sound file.
    conn.reset();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.toUtf8().constData(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "ok");
    sqlite3_finalize(st);
    sqlite3_close(db);
}

}  // namespace

// A width change leaves the table's text as it was; another process that holds the table
// still takes the new width at its next statement, wider or narrower.
TEST_F(AlterTableTest, AWidthChangeIsSeenByAnotherProcess) {
    const QString link = drive.root() + QStringLiteral("/link.db");
    ASSERT_TRUE(QFile::link(file, link));
    auto other = server::Connection::connect(link, QStringLiteral("dba"), QString::fromLatin1(testing_support::kTestPassword),
                                             QStringLiteral("other"));
    other->execute("update naewon set onw_memo = 'ab' where onw_regno = 1");
    const QString forty = QStringLiteral("abcdefghij").repeated(4);
    exec("alter table naewon modify onw_memo varchar(60)");
    other->execute(QStringLiteral("update naewon set onw_memo = '%1' where onw_regno = 1").arg(forty));
    EXPECT_EQ(one("select onw_memo from naewon where onw_regno = 1"), forty);
    exec("alter table naewon modify onw_memo varchar(50)");
    EXPECT_THROW(other->execute(QStringLiteral("update naewon set onw_memo = '%1' where onw_regno = 1")
                                    .arg(forty + QStringLiteral("abcdefghijk"))),
                 server::Error);
    EXPECT_EQ(one("select onw_memo from naewon where onw_regno = 1"), forty);
}

// The swap a list load makes: the list to an old name, a work table to the list's name, the
// old one dropped. The renames write the texts themselves; SQLite's file and every connection
// (of this process and of another) then hold the tables, keys, indexes and foreign keys under
// their new names, and a table with a trigger of the server's own still renames.
TEST_F(AlterTableTest, TableSwapByRenamesLeavesASoundFileEveryConnectionSees) {
    const QString link = drive.root() + QStringLiteral("/link.db");
    ASSERT_TRUE(QFile::link(file, link));
    auto other = server::Connection::connect(link, QStringLiteral("dba"), QString::fromLatin1(testing_support::kTestPassword),
                                             QStringLiteral("other"));
    auto otherSees = [&](const QString& sql) { return other->execute(sql).rows.value(0).value(0).toString(); };
    exec("create index naewon_idx1 on naewon (onw_name)");
    exec("create table child (c_regno integer not null, c_kind char(2) not null, primary key (c_regno))");
    exec("insert into child values (2, 'B')");
    exec("alter table child add foreign key naewon_fk (c_regno, c_kind) references naewon (onw_regno, onw_kind) "
         "on delete cascade");
    exec("create table naewon_load (onw_regno integer NOT NULL, onw_kind char(2) NOT NULL, onw_name varchar(10) NULL, "
         "onw_memo varchar(20) NULL, PRIMARY KEY (onw_regno,onw_kind))");
    exec("insert into naewon_load values (7, 'Z', 'park', NULL)");
    EXPECT_EQ(otherSees("select count(*) from naewon"), "2");

    exec("alter table naewon rename naewon_old");
    exec("alter table naewon_load rename naewon");
    exec("create index naewon_idx1 on naewon (onw_name)");
    EXPECT_EQ(rows("select * from naewon"), QStringList({"7|Z|park|<null>"}));
    EXPECT_TRUE(refused("insert into naewon values (7, 'Z', 'x', NULL)").contains("not unique"));
    // The child's key went with the old list.
    exec("delete from naewon_old where onw_regno = 2");
    EXPECT_EQ(one("select count(*) from child"), "0");
    exec("drop table naewon_old");
    EXPECT_EQ(rows("select tname, iname from sysindexes order by 1, 2"), QStringList({"naewon|naewon_idx1"}));
    EXPECT_EQ(otherSees("select onw_name from naewon"), "park");
    EXPECT_TRUE(refused("select * from naewon_load").contains("not found"));
    EXPECT_TRUE(refused("select * from naewon_old").contains("not found"));
    other->execute("insert into naewon values (8, 'Y', 'choi', 'm')");
    EXPECT_EQ(one("select count(*) from naewon where onw_name = 'choi'"), "1");

    exec("create table seqs (s_no integer not null default autoincrement, s_name varchar(5), primary key (s_no))");
    exec("alter table seqs rename seqs2");
    exec("insert into seqs2 (s_name) values ('a')");
    EXPECT_EQ(otherSees("select s_no from seqs2"), "1");

    conn.reset();
    other.reset();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.toUtf8().constData(), &db), SQLITE_OK);
    const struct { const char* sql; const char* result; } checks[] = {
        {"PRAGMA integrity_check", "ok"},
        {"SELECT count(*) FROM pragma_foreign_key_check", "0"},
        // Every object is filed under a table there is, and no text names a name gone.
        {"SELECT count(*) FROM sqlite_schema WHERE tbl_name NOT IN (SELECT name FROM sqlite_schema WHERE type = 'table') "
         "OR sql LIKE '%naewon_load%' OR sql LIKE '%naewon_old%' OR sql LIKE '%\"seqs\"%'", "0"},
    };
    for (const auto& c : checks) {
        SCOPED_TRACE(c.sql);
        sqlite3_stmt* st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, c.sql, -1, &st, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
        EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), c.result);
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
}
