/*
 * Checks the server's catalogue views (syscolumns, sysindexes, systable, syscolumn, systabcol,
 * sysforeignkeys) and server::Catalog's loaders against tables made through SQL. yearCopy rebuilds
 * a table under a new name from syscolumns and sysindexes, the way a yearly copy does. catalogueOf
 * flattens a table's catalogue rows so that two tables compare with one EXPECT_EQ. exec, rows,
 * one, refused and conn come from ServerTest. The last test opens the file with sqlite3 directly
 * and compares each single-table load with the whole-catalogue load.
 */
#include "server_fixture.h"

#include "server/catalog.h"

#include <sqlite3.h>

using testing_support::ServerTest;

namespace {

class CatalogTest : public ServerTest {
protected:
    // The year copy's statements, built from the catalogue as the copy builds them: the create
    // text from syscolumns, then one CREATE INDEX per sysindexes row.
    QStringList yearCopy(const QString& base, const QString& target) {
        QStringList out;
        QString create = "CREATE TABLE " + target + "(";
        QStringList key;
        // Columns come in colno order, so the create text keeps the declared order, with columns
        // added by ALTER at the end.
        const server::Result cols = exec("select cname, coltype, length, nulls, in_primary_key, default_value "
                                         "from syscolumns where tname = ? order by colno", {base});
        for (const QVariantList& r : cols.rows) {
            const QString type = r[1].toString();
            create += r[0].toString() + " " + type;
            // Only these types go without a width; every other type gets "(length)" appended. That
            // is how numeric(10,2) comes out as numeric(10) and tinyint as tinyint(1).
            static const QStringList noLength = {"integer", "smallint", "long varchar", "timestamp", "time", "datetime"};
            if (!noLength.contains(type)) create += "(" + r[2].toString() + ")";
            // A nulls value of 'N' gives NOT NULL; any other value gives NULL.
            create += r[3].toString() == "N" ? " NOT NULL" : " NULL";
            if (!r[5].toString().isEmpty()) create += " default " + r[5].toString();
            create += ",";
            // Key columns are gathered in colno order, which may differ from the order in the
            // original PRIMARY KEY clause.
            if (r[4].toString() == "Y") key << r[0].toString();
        }
        // The comma after the last column is followed by the key clause. A table with no key
        // column gets "PRIMARY KEY ()".
        create += "PRIMARY KEY (" + key.join(',') + "))";
        out << create;
        const server::Result ix = exec("select iname, colnames from sysindexes where tname = ? order by iname", {base});
        // Each index name is the target plus the five characters of the base index name starting
        // at the target's length. Base "ocswch2009_idx3" with target "ocswch2010" (10 characters)
        // gives "_idx3", so "ocswch2010_idx3". Base "ocswch2009" gives "", so "ocswch2010". This
        // relies on base and target names having the same length.
        for (const QVariantList& r : ix.rows)
            out << "CREATE INDEX " + target + r[0].toString().mid(target.size(), 5) + " ON " + target + "(" +
                       r[1].toString() + ")";
        return out;
    }
    QStringList catalogueOf(const QString& table) {
        QStringList out = rows("select cname, coltype, length, syslength, nulls, in_primary_key, default_value, colno "
                               "from syscolumns where tname = ? order by colno", {table});
        // Index rows keep only the text from their first '|' on, dropping iname, so the indexes of
        // two tables compare by columns and index type.
        for (const QString& r : rows("select iname, colnames, indextype from sysindexes where tname = ? order by iname", {table}))
            out << r.mid(r.indexOf('|'));  // index names differ by the year only
        return out;
    }
};

// A table rebuilt from its own catalogue texts has the same catalogue.
TEST_F(CatalogTest, YearCopyRoundTrip) {
    // The base table mixes widthless types, autoincrement and current time/timestamp defaults, a
    // datetime column and a two-column key.
    exec("create table \"DBA\".\"ocswch2009\" (owc_regno integer NOT NULL, owc_seq smallint NOT NULL default autoincrement, "
         "owc_kind char(2) NOT NULL default '', owc_name varchar(80) NULL default '', owc_memo long varchar NULL, "
         "owc_dan integer NULL default '0', owc_time time NULL default current time, owc_cancel datetime NULL, "
         "owc_ts timestamp NULL default current timestamp, owc_flag varchar(1) NULL default 'Y', "
         "PRIMARY KEY (owc_regno,owc_seq))");
    exec("CREATE INDEX ocswch2009 ON DBA.ocswch2009(owc_name ASC,owc_regno DESC)");
    exec("CREATE INDEX ocswch2009_idx3 ON DBA.ocswch2009(owc_kind ASC)");
    // The added column must come out last in the copy, and the modified width must come out as
    // 100, not 80.
    exec("alter table ocswch2009 add owc_late varchar(10) default ''");
    exec("alter table ocswch2009 modify owc_name varchar(100) default ''");
    const QStringList statements = yearCopy("ocswch2009", "ocswch2010");
    // owc_cancel, declared datetime, reads back from syscolumns as timestamp, so the copy declares
    // it timestamp.
    EXPECT_EQ(statements[0],
              "CREATE TABLE ocswch2010(owc_regno integer NOT NULL,owc_seq smallint NOT NULL default autoincrement,"
              "owc_kind char(2) NOT NULL default '',owc_name varchar(100) NULL default '',owc_memo long varchar NULL,"
              "owc_dan integer NULL default '0',owc_time time NULL default current time,owc_cancel timestamp NULL,"
              "owc_ts timestamp NULL default current timestamp,owc_flag varchar(1) NULL default 'Y',"
              "owc_late varchar(10) NULL default '',PRIMARY KEY (owc_regno,owc_seq))");
    for (const QString& s : statements) exec(s);
    EXPECT_EQ(rows("select iname from sysindexes where tname = 'ocswch2010' order by iname"),
              QStringList({"ocswch2010", "ocswch2010_idx3"}));
    const QStringList base = catalogueOf("ocswch2009");
    const QStringList copy = catalogueOf("ocswch2010");
    EXPECT_EQ(copy, base);
    // 13 rows are the 11 columns (10 declared plus owc_late) and the 2 indexes.
    EXPECT_EQ(base.size(), 13);
}

// The copy writes numeric with its precision only and tinyint with a width: the first loses
// the scale, the second is refused, as the server refuses a width after tinyint.
TEST_F(CatalogTest, YearCopyOfNumericAndTinyint) {
    exec("create table n2009 (k integer not null, amt numeric(10,2) not null default 0, primary key (k))");
    for (const QString& s : yearCopy("n2009", "n2010")) exec(s);
    EXPECT_EQ(one("select length, syslength from syscolumns where tname='n2010' and cname='amt'"), "10|0");
    exec("create table t2009 (k integer not null, act tinyint default 0, primary key (k))");
    EXPECT_EQ(yearCopy("t2009", "t2010")[0],
              "CREATE TABLE t2010(k integer NOT NULL,act tinyint(1) NULL default 0,PRIMARY KEY (k))");
    // refused returns the server's error text. The tinyint(1) statement built above is rejected as
    // a syntax error.
    EXPECT_TRUE(refused(yearCopy("t2009", "t2010")[0]).contains("Syntax error"));
}

TEST_F(CatalogTest, CatalogueReadsOfTheSchemaPrimitives) {
    exec("create table utilmngr (one_verdate varchar(8) not null, one_vergubun varchar(2) not null, "
         "one_memo varchar(100) null default '', primary key (one_verdate, one_vergubun))");
    // Chk_PrimaryKey: systable's id, then syscolumn's pkey.
    const QString id = one("select table_id from systable where table_name = 'utilmngr'");
    // pkey is 'Y' for a column of the two-column key and 'N' for a column outside it.
    EXPECT_EQ(one("select pkey from syscolumn where table_id = ? and column_name = 'one_vergubun'", {id}), "Y");
    EXPECT_EQ(one("select pkey from syscolumn where table_id = ? and column_name = 'one_memo'", {id}), "N");
    // Modify3 on version 12 and on version 6.
    EXPECT_EQ(one("select base_type_str, width, \"default\" from systabcol a, systable b where a.table_id=b.table_id "
                  "and table_name = 'utilmngr' and column_name = 'one_memo'"),
              "varchar(100)|100|''");
    // The older view gives the bare type with its width in a separate column. systabcol gives the
    // type with its width in one string.
    EXPECT_EQ(one("select coltype, length, default_value from syscolumns where tname = 'utilmngr' and cname = 'one_memo'"),
              "varchar|100|''");
    // The year pattern of the copy, and every catalogue spelling.
    exec("create table sh002011 (a integer)");
    exec("create table sh002010 (a integer)");
    // The pattern '%2011' matches sh002011 only, not sh002010.
    EXPECT_EQ(rows("select table_name from systable where table_name like ? order by table_name", {"%2011"}),
              QStringList({"sh002011"}));
    // The database's three tables and dbo.RowGenerator.
    for (const char* v : {"SYS.SYSTABLE", "sys.systable", "dba.systable", "\"SYS\".\"SYSTABLE\"", "SysTable"})
        EXPECT_EQ(one(QStringLiteral("select count(*) from %1").arg(v)), "4") << v;
    // Nothing of SQLite's or the server's own shows.
    EXPECT_EQ(one("select count(*) from syscolumns where tname like '%vix%' or tname like 'sqlite%'"), "0");
    // tableNames gives owner-qualified names in creation order, not sorted.
    EXPECT_EQ(conn->tableNames(), QStringList({"DBA.utilmngr", "DBA.sh002011", "DBA.sh002010"}));
}

// sysforeignkeys lists each key once per child table, with its columns paired child to parent
// in the key's own order, and follows key deletions.
TEST_F(CatalogTest, ForeignKeysView) {
    exec("create table w (a integer NOT NULL, b char(8) NOT NULL, c smallint NOT NULL, PRIMARY KEY (a,b,c))");
    exec("create table ch1 (x integer NOT NULL, y char(8) NOT NULL, z smallint NOT NULL, s smallint NOT NULL, PRIMARY KEY (x,y,z,s))");
    exec("create table ch2 (x integer NOT NULL, y char(8) NOT NULL, z smallint NOT NULL, PRIMARY KEY (x,y,z))");
    // ch2's key lists its columns in reverse. The view must keep that order, pairing z with c
    // first.
    exec("alter table ch1 add foreign key w_fk1 (x,y,z) references DBA.w (a,b,c) on update cascade on delete cascade");
    exec("alter table ch2 add foreign key w_fk1 (z,y,x) references DBA.w (c,b,a) on update cascade on delete cascade");
    EXPECT_EQ(rows("select foreign_tname, primary_tname, role, columns from sysforeignkeys order by foreign_tname"),
              (QStringList{"ch1|w|w_fk1|x IS a,y IS b,z IS c", "ch2|w|w_fk1|z IS c,y IS b,x IS a"}));
    // Deleting the key removes ch2's row from the view.
    exec("alter table ch2 delete foreign key w_fk1");
    EXPECT_EQ(one("select count(*) from sysforeignkeys where foreign_tname = 'ch2'"), "0");
    // Dropping the parent's primary key also drops the foreign key ch1 still held, leaving the
    // view empty.
    exec("alter table w delete primary key");
    EXPECT_EQ(one("select count(*) from sysforeignkeys"), "0");
}

// One table read alone (as a statement that names it reads it) is the table the whole
// catalogue holds: columns, defaults, keys, indexes and foreign keys, its name in any case.
TEST_F(CatalogTest, OneTableReadAloneIsTheCatalogues) {
    exec("create table par (a integer NOT NULL, b char(8) NOT NULL, PRIMARY KEY (a, b))");
    exec("create table kid (k integer NOT NULL default autoincrement, a integer NULL, b char(8) NULL, "
         "n numeric(10,2) NULL default 0, memo long varchar NULL default '', t timestamp NULL default current timestamp, "
         "PRIMARY KEY (k))");
    exec("alter table kid add foreign key par_fk (a, b) references DBA.par (a, b) on update cascade");
    exec("create unique index kid_ix on kid (b desc, a)");
    exec("alter table kid add later varchar(20) NULL default 'x'");
    exec("create global temporary table gt (g integer NULL) on commit preserve rows");
    exec("create view kv as select k, memo from kid");
    auto text = [](const server::TableInfo& t) {
        QStringList out{QString::number(t.id), t.name, t.type};
        for (const server::ColumnInfo& c : t.columns)
            out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8").arg(c.name, c.type).arg(c.width).arg(c.scale)
                       .arg(c.nullable).arg(c.defaultText.value_or("<none>")).arg(c.inPrimaryKey).arg(c.shortRows);
        for (const server::IndexInfo& ix : t.indexes)
            out << ix.name + ' ' + ix.internalName + ' ' + QChar(char(ix.kind)) + ' ' + ix.colnames();
        for (const server::ForeignKeyInfo& fk : t.foreignKeys)
            out << QStringList{fk.role, fk.parentTable, fk.columns.join(','), fk.parentColumns.join(','), fk.onUpdate,
                               fk.onDelete}.join(' ');
        return out;
    };
    sqlite3* db = nullptr;
    // The Catalog loaders take a raw sqlite3 handle, so the file is opened directly, beside the
    // fixture's connection.
    ASSERT_EQ(sqlite3_open(file.toUtf8().constData(), &db), SQLITE_OK);
    const server::Catalog whole = server::Catalog::load(db);
    // par, kid and gt are the three tables. The view kv is not among them, since loadTable finds
    // it only as a view below.
    ASSERT_EQ(whole.tables.size(), 3);
    for (const server::TableInfo& t : whole.tables) {
        // The upper-cased name must still be found. The last argument false asks for a table; true
        // asks for a view, so each table is not found as a view.
        const std::optional<server::TableInfo> alone = server::Catalog::loadTable(db, t.name.toUpper(), false);
        ASSERT_TRUE(alone) << t.name.toStdString();
        EXPECT_EQ(text(*alone), text(t));
        EXPECT_FALSE(server::Catalog::loadTable(db, t.name, true));
    }
    // The listed views are read on their own, not with the whole catalogue.
    EXPECT_FALSE(whole.listedViewsRead);
    const QList<server::TableInfo> views = server::Catalog::loadListedViews(db);
    ASSERT_EQ(views.size(), 1);
    const std::optional<server::TableInfo> view = server::Catalog::loadTable(db, "KV", true);
    ASSERT_TRUE(view);
    EXPECT_EQ(text(*view), text(views.first()));
    // The view is not found when asked for as a table, and an unknown name gives no result.
    EXPECT_FALSE(server::Catalog::loadTable(db, "kv", false));
    EXPECT_FALSE(server::Catalog::loadTable(db, "nothing", false));
    sqlite3_close(db);
}

}  // namespace
