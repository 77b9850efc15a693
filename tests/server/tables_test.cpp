#include "server_fixture.h"

#include <sqlite3.h>

#include <QRegularExpression>

using testing_support::ServerTest;

namespace {

class TablesTest : public ServerTest {};

// A created table's columns in the catalogue: type, width, nulls, default as written, key.
TEST_F(TablesTest, CreateTableShowsColumnsInSyscolumns) {
    exec("CREATE TABLE \"DBA\".\"t1\" (a integer NOT NULL, b varchar(80) NULL default '', "
         "c time default current time, PRIMARY KEY (a))");
    EXPECT_EQ(rows("select cname, coltype, length, nulls, default_value, in_primary_key from syscolumns "
                   "where tname = 't1' order by colno"),
              QStringList({"a|integer|4|N|<null>|Y", "b|varchar|80|Y|''|N", "c|time|8|Y|current time|N"}));
}

TEST_F(TablesTest, TypesAndDefaultsAsWritten) {
    exec("create table dba.types (c1 char(2) not null default 'Y', c2 long varchar null, "
         "c3 smallint not null default autoincrement, c4 tinyint default 0, c5 numeric(10,2) NOT NULL default 0, "
         "c6 datetime null default current timestamp, c7 timestamp null, c8 integer default '', "
         "c9 VARCHAR(100) default '0400', PRIMARY KEY (c3))");
    EXPECT_EQ(rows("select cname, coltype, length, syslength, nulls, default_value from sys.syscolumns "
                   "where tname = 'types' order by colno"),
              QStringList({"c1|char|2|0|N|'Y'", "c2|long varchar|32767|0|Y|<null>",
                           "c3|smallint|2|0|N|autoincrement", "c4|tinyint|1|0|Y|0",
                           "c5|numeric|10|2|N|0", "c6|timestamp|8|0|Y|current timestamp",
                           "c7|timestamp|8|0|Y|<null>", "c8|integer|4|0|Y|''",
                           "c9|varchar|100|0|Y|'0400'"}));
    EXPECT_EQ(rows("select column_name, base_type_str, width, \"default\" from SYS.SYSTABCOL a, systable b "
                   "where a.table_id = b.table_id and b.table_name = 'types' and column_name in ('c1','c5','c9')"),
              QStringList({"c1|char(2)|2|'Y'", "c5|numeric(10,2)|10|0", "c9|varchar(100)|100|'0400'"}));
}

TEST_F(TablesTest, DefaultsFillInsertedRows) {
    exec("create table d (k integer not null, s varchar(5) default 'ab', n integer default '7', "
         "t time default current time, ts datetime default current timestamp, primary key (k))");
    exec("insert into d(k) values (1)");
    const QStringList r = rows("select s, n, t, ts from d");
    ASSERT_EQ(r.size(), 1);
    const QStringList f = r[0].split('|');
    EXPECT_EQ(f[0], "ab");
    EXPECT_EQ(f[1], "7");
    EXPECT_EQ(exec("select n from d").rows[0][0].typeId(), QMetaType::LongLong);
    EXPECT_TRUE(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d").match(f[2]).hasMatch()) << f[2].toStdString();
    EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d").match(f[3]).hasMatch()) << f[3].toStdString();
}

TEST_F(TablesTest, OwnerSpellingsAndCaseInsensitiveNames) {
    exec("create table \"DBA\".\"MixedCase\" (\"MWL_KEY\" varchar(10) not null, primary key (\"MWL_KEY\"))");
    exec("insert into dba.mixedcase (mwl_key) values ('x')");
    exec("insert into \"dba\".\"MIXEDCASE\" values ('y')");
    EXPECT_EQ(one("select count(*) from DBA.MixedCase where MWL_key = 'X'"), "1");  // text ignores case
    EXPECT_EQ(conn->tableNames(), QStringList({"DBA.MixedCase"}));
    EXPECT_EQ(one("select table_name, table_type from systable"), "MixedCase|BASE");
}

TEST_F(TablesTest, RefusalsOfCreateAndDrop) {
    exec("create table a (x integer not null, primary key (x))");
    const struct { const char* sql; const char* message; } cases[] = {
        {"create table a (y integer)", "Item 'a' already exists"},
        {"create table A (y integer)", "Item 'A' already exists"},
        {"create table b (y integer, Y char(1))", "Item 'Y' already exists"},
        {"create table b (y integer, primary key (z))", "Column 'z' not found"},
        {"create table b (y tinyint(1))", "Syntax error"},
        {"create table b (y char(1) default autoincrement)", "AUTOINCREMENT"},
        {"create table b (y integer default current time)", "Cannot convert"},
        {"create table b (y blob)", "Syntax error"},
        {"drop table nosuch", "Table 'nosuch' not found"},
        {"create table __vix_x (y integer)", "reserved"},
        {"create index i on nosuch (x)", "Table 'nosuch' not found"},
        {"create index i on a (nosuch)", "Column 'nosuch' not found"},
        {"drop index nosuch", "Index 'nosuch' not found"},
        {"select * from a limit", "Syntax error"},
        {"grant connect to x", "not supported"},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(refused(c.sql).contains(c.message)) << c.sql << " -> " << refused(c.sql).toStdString();
    EXPECT_EQ(conn->tableNames(), QStringList({"DBA.a"}));
}

TEST_F(TablesTest, PrimaryKeyRefusesDuplicatesAndNulls) {
    exec("create table p (a varchar(5) null, b smallint not null, c varchar(5), primary key (a, b))");
    EXPECT_EQ(one("select nulls from syscolumns where tname='p' and cname='a'"), "N");  // key columns are NOT NULL
    exec("insert into p values ('x', 1, 'c')");
    EXPECT_TRUE(refused("insert into p values ('X', 1, 'd')").contains("not unique"));  // case ignored
    EXPECT_TRUE(refused("insert into p (b) values (2)").contains("cannot be NULL"));
    EXPECT_EQ(one("select count(*) from p"), "1");
}

TEST_F(TablesTest, WidthsAndNumberTypesAreEnforced) {
    exec("create table w (v varchar(4), s smallint, i integer, n numeric(10,2))");
    exec("insert into w (v) values ('abcd')");
    exec("insert into w (v) values ('가나')");       // two Hangul = 4 bytes of the code page
    EXPECT_TRUE(refused("insert into w (v) values ('abcde')").contains("Right truncation"));
    EXPECT_TRUE(refused("insert into w (v) values ('가나다')").contains("Right truncation"));
    EXPECT_TRUE(refused("insert into w (s) values (40000)").contains("out of range"));
    EXPECT_TRUE(refused("insert into w (i) values ('abc')").contains("Cannot convert"));
    // An integer column may be declared with default ''; a row taking it holds 0.
    exec("create table e (k integer not null, r integer default '')");
    exec("insert into e (k) values (1)");
    EXPECT_EQ(one("select r from e"), "0");
    EXPECT_TRUE(refused("insert into e (k, r) values (2, '')").contains("Cannot convert"));
    exec("insert into w (v, i, n) values ('x', '12', 3.25)");
    EXPECT_EQ(one("select i, n from w where v = 'x'"), "12|3.25");
}

TEST_F(TablesTest, AutoincrementFillsSmallintAndCompositeKeys) {
    exec("create table ai (g_code integer not null default autoincrement, ptno varchar(10) not null, "
         "primary key (g_code, ptno))");
    exec("insert into ai (ptno) values ('a')");
    exec("insert into ai (g_code, ptno) values (10, 'b')");
    exec("insert into ai (ptno) values ('c')");
    exec("insert into ai (g_code, ptno) values (NULL, 'd')");
    EXPECT_EQ(rows("select g_code, ptno from ai order by g_code"), QStringList({"1|a", "10|b", "11|c", "12|d"}));
    exec("create table vc (bvc_seq smallint not null default autoincrement, bvc_code varchar(5), primary key (bvc_seq))");
    exec("insert into vc (bvc_code) values ('V1')");
    exec("insert into vc (bvc_code) select bvc_code from vc");
    EXPECT_EQ(rows("select bvc_seq from vc order by 1"), QStringList({"1", "2"}));
    // A plain integer key is not numbered by the server: an insert without it fails.
    exec("create table vc2 (bvc_seq integer not null, bvc_code varchar(5), primary key (bvc_seq))");
    EXPECT_TRUE(refused("insert into vc2 (bvc_code) values ('V1')").contains("cannot be NULL"));
}

TEST_F(TablesTest, GlobalTemporaryRowsArePerConnection) {
    exec("CREATE GLOBAL TEMPORARY TABLE \"DBA\".\"tmpfam\" (rtf_no integer not null, rtf_ptno varchar(10), "
         "PRIMARY KEY (rtf_no)) ON COMMIT PRESERVE ROWS");
    EXPECT_EQ(one("select table_type from systable where table_name = 'tmpfam'"), "GBL TEMP");
    auto other = connect("other");
    other->execute("insert into tmpfam values (1, 'a')");
    EXPECT_EQ(other->execute("select count(*) from DBA.tmpfam").rows[0][0].toInt(), 1);
    EXPECT_EQ(one("select count(*) from tmpfam"), "0");
    // The definition is shared: while another connection uses the table it stays as it is,
    // and so do that connection's rows; once that connection ended (or was dropped), it may
    // change.
    EXPECT_EQ(refused("alter table tmpfam add rtf_memo varchar(20) null"), "Table 'tmpfam' is in use by another connection");
    EXPECT_EQ(other->execute("select rtf_ptno from tmpfam").rows[0][0].toString(), "a");
    exec(QStringLiteral("drop connection %1").arg(other->number()));
    exec("alter table tmpfam add rtf_memo varchar(20) null");
    exec("insert into tmpfam (rtf_no, rtf_memo) values (5, 'm')");
    EXPECT_EQ(one("select rtf_no, rtf_memo from tmpfam"), "5|m");
    other = connect("other");
    EXPECT_EQ(other->execute("select * from tmpfam").columns.size(), 3);
    EXPECT_EQ(other->execute("select count(*) from tmpfam").rows[0][0].toInt(), 0);
    EXPECT_TRUE(refused("create global temporary table g2 (a integer)").contains("ON COMMIT PRESERVE ROWS"));
}

// A connection of another process (an engine of its own: the file reached by another path) that
// used the table keeps it as it is until it ends; so does a process that ended without saying
// so only until the table is next changed.
TEST_F(TablesTest, AGlobalTemporaryTableOfAnotherProcessIsInUseUntilItsUserEnds) {
    exec("CREATE GLOBAL TEMPORARY TABLE tmpx (k integer not null, PRIMARY KEY (k)) ON COMMIT PRESERVE ROWS");
    const QString link = drive.root() + QStringLiteral("/link.db");
    ASSERT_TRUE(QFile::link(file, link));
    auto other = server::Connection::connect(link, QStringLiteral("dba"), QString::fromLatin1(testing_support::kTestPassword));
    other->execute("insert into tmpx values (1)");
    for (const char* change : {"alter table tmpx add c integer null", "drop table tmpx", "create index ix on tmpx (k)"})
        EXPECT_EQ(refused(change), "Table 'tmpx' is in use by another connection") << change;
    other.reset();
    exec("create index ix on tmpx (k)");
    // Rows of processes gone: one of this boot that ended, one of an earlier boot, one this
    // server did not write.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.toUtf8().constData(), &db), SQLITE_OK);
    QFile bootFile(QStringLiteral("/proc/sys/kernel/random/boot_id"));
    ASSERT_TRUE(bootFile.open(QIODevice::ReadOnly));
    const QByteArray boot = bootFile.readAll().trimmed();
    const QByteArray insert = "INSERT INTO __vix_temp_use VALUES ('tmpx', '" + boot + " 999999999 12345 1'), "
                              "('tmpx', 'earlier-boot 1 1 1'), ('tmpx', 'what')";
    ASSERT_EQ(sqlite3_exec(db, insert.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    exec("drop index tmpx.ix");
    EXPECT_EQ(fileAnswer("SELECT count(*) FROM __vix_temp_use"), "0");
    exec("drop table tmpx");
}

TEST_F(TablesTest, IndexNamesArePerTable) {
    exec("create table ocswch2011 (owc_regno integer not null, owc_name varchar(80), primary key (owc_regno))");
    exec("create table ocswch2010 (owc_regno integer not null, owc_name varchar(80), primary key (owc_regno))");
    exec("CREATE INDEX ocswch2011 ON DBA.ocswch2011(owc_name ASC,owc_regno DESC)");
    exec("create index ocswch2011 on \"dba\".\"ocswch2010\"(owc_name)");
    EXPECT_TRUE(refused("create index OCSWCH2011 on ocswch2011 (owc_regno)").contains("already exists"));
    EXPECT_EQ(rows("select tname, iname, colnames, indextype from sysindexes order by tname"),
              QStringList({"ocswch2010|ocswch2011|owc_name ASC|Non-unique",
                           "ocswch2011|ocswch2011|owc_name ASC,owc_regno DESC|Non-unique"}));
    EXPECT_TRUE(refused("drop index ocswch2011").contains("ambiguous"));
    exec("drop index ocswch2010.ocswch2011");
    exec("DROP INDEX ocswch2011 ");
    EXPECT_EQ(one("select count(*) from sysindexes"), "0");
    exec("create unique index u1 on ocswch2010 (owc_name)");
    exec("insert into ocswch2010 values (1, 'n')");
    EXPECT_EQ(refused("insert into ocswch2010 values (2, 'N')"), "Index 'u1' for table 'ocswch2010' would not be unique");
    exec("insert into ocswch2011 values (1, 'n')");
    exec("insert into ocswch2011 values (2, 'n')");
    EXPECT_TRUE(refused("create unique index u2 on ocswch2011 (owc_name)").contains("would not be unique"));
}

TEST_F(TablesTest, DropTableRemovesReferencingKeysWithoutCascading) {
    exec("create table parent (k integer not null, primary key (k))");
    exec("create table child (k integer not null, c integer not null, primary key (k, c))");
    exec("alter table child add foreign key child_fk (k) references DBA.parent (k) on update cascade on delete cascade");
    exec("insert into parent values (1)");
    exec("insert into child values (1, 1)");
    exec("drop table parent");
    EXPECT_EQ(one("select count(*) from child"), "1");
    exec("insert into child values (2, 1)");  // no dangling key
    exec("create table parent (k integer not null, primary key (k))");
    EXPECT_EQ(conn->tableNames(), QStringList({"DBA.child", "DBA.parent"}));
}

}  // namespace

namespace {

class UniqueIndexTest : public testing_support::ServerTest {};

TEST_F(UniqueIndexTest, AUniqueIndexUnderAForeignKeyStays) {
    exec("create table p (code varchar(5))");
    exec("create unique index p_u on p (code)");
    exec("create table c (code varchar(5))");
    exec("alter table c add foreign key c_fk (code) references p (code)");
    EXPECT_TRUE(refused("drop index p_u").contains("foreign key 'c_fk'"));
    exec("alter table c delete foreign key c_fk");
    exec("drop index p_u");
    exec("insert into c values ('zz')");
}

}  // namespace
