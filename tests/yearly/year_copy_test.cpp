#include "yearly/year_copy.h"

#include "support/site_form.h"

#include <gtest/gtest.h>

using testing_support::SiteForm;

namespace {

TEST(YearNames, TableIndexAndTypeTexts) {
    EXPECT_EQ(yearly::yearTableName("ocswch2010", "2010", "2011"), "ocswch2011");
    // The stem ends at the first occurrence of the year.
    EXPECT_EQ(yearly::yearTableName("ab2010cd2010", "2010", "2011"), "ab2011");

    struct { const char* table; const char* index; const char* expected; } indexes[] = {
        {"ocswch2010", "ocswch2009_idx3", "ocswch2010_idx3"},
        {"chdt2010", "chdt2009_idx1", "chdt2010_idx1"},
        {"ocswch2011", "ocswch2010_idx22", "ocswch2011_idx2"},
        {"ocswch2011", "ocswch2010_index9", "ocswch2011_inde"},    // cut to five characters
        {"ocswch2011", "ocswch2010", "ocswch2011"},                 // named like its table
    };
    for (const auto& c : indexes) EXPECT_EQ(yearly::yearIndexName(c.table, c.index), c.expected) << c.index;

    struct { const char* type; const char* length; const char* scale; const char* expected; } types[] = {
        {"varchar", "80", "0", "varchar(80)"}, {"char", "8", "0", "char(8)"},
        {"integer", "4", "0", "integer"},      {"smallint", "2", "0", "smallint"},
        {"long varchar", "32767", "0", "long varchar"}, {"timestamp", "8", "0", "timestamp"},
        {"time", "8", "0", "time"},            {"datetime", "8", "0", "datetime"},
        {"numeric", "10", "2", "numeric(10,2)"}, {"date", "4", "0", "date"},
    };
    for (const auto& c : types) EXPECT_EQ(yearly::yearColumnType(c.type, c.length, c.scale), c.expected) << c.type;
}

class YearCopy : public ::testing::Test {
protected:
    // Every column's definition and the key and indexes of a table, with the year taken out.
    QStringList shape(const QString& table, const QString& year) {
        QStringList out = site.rows("select cname, coltype, length, nulls, default_value, in_primary_key "
                                    "from syscolumns where tname = ? order by colno",
                                    {table});
        for (const QString& idx : site.rows("select iname, colnames, indextype from sysindexes where tname = ? "
                                            "order by iname",
                                            {table}))
            out << QString(idx).replace(year, "YYYY");
        return out;
    }
    SiteForm site{{"year_copy_site.sql"}};
};

TEST_F(YearCopy, CopiesColumnsKeyAndIndexesWithoutRows) {
    yearly::Add_YearTable(site.f(), "2010", "2011");

    EXPECT_EQ(shape("ocswch2011", "2011").mid(0, 9), shape("ocswch2010", "2010").mid(0, 9));
    EXPECT_EQ(site.primaryKey("ocswch2011"), QStringList({"owc_clmnum", "owc_seq"}));
    EXPECT_EQ(site.column("select iname from sysindexes where tname = 'ocswch2011' order by iname"),
              QStringList({"ocswch2011", "ocswch2011_idx1", "ocswch2011_idx2"}));
    EXPECT_EQ(site.value("select colnames from sysindexes where iname = 'ocswch2011' and tname = 'ocswch2011'"),
              site.value("select colnames from sysindexes where iname = 'ocswch2010' and tname = 'ocswch2010'"));
    // idx22 and idx23 both map onto idx2; the second create is refused and skipped.
    EXPECT_EQ(site.value("select colnames from sysindexes where iname = 'ocswch2011_idx2'"),
              site.value("select colnames from sysindexes where iname = 'ocswch2010_idx22'"));
    EXPECT_EQ(site.value("select count(*) from ocswch2011"), "0");
    EXPECT_EQ(shape("chdt2011", "2011"), shape("chdt2010", "2010"));
    EXPECT_FALSE(site.hasTable("dichyyyy2011"));
    // Without a key column the table is copied without a key clause; the scale goes along.
    EXPECT_EQ(shape("nokey2011", "2011"), shape("nokey2010", "2010"));
    EXPECT_EQ(site.value("select syslength from syscolumns where tname = 'ocswch2011' and cname = 'owc_amt'"), "2");

    // The defaults work on the new table as on the old one.
    site.exec("insert into ocswch2011 (owc_clmnum, owc_seq) values ('N1', 1)");
    EXPECT_EQ(site.rows("select owc_name, owc_qty, owc_day from ocswch2011"), QStringList({"|0|"}));
    EXPECT_EQ(site.f().lbl_info.caption, "ocswch2010");

    // The statement as sent: no owner, no blank after a comma, the key at the end.
    const QStringList sent = site.sent();
    const auto create = std::find_if(sent.begin(), sent.end(),
                                     [](const QString& s) { return s.startsWith("CREATE TABLE chdt2011("); });
    ASSERT_NE(create, sent.end());
    EXPECT_EQ(*create, "CREATE TABLE chdt2011(odt_clmnum varchar(12) NOT NULL,"
                       "odt_confirm varchar(20) NULL default '',PRIMARY KEY (odt_clmnum))");
}

TEST_F(YearCopy, ExistingObjectsAndMissingYearsChangeNothing) {
    yearly::Add_YearTable(site.f(), "2010", "2011");
    site.exec("alter table ocswch2010 add owc_new varchar(5) null");
    const QStringList before = shape("ocswch2011", "2011");
    yearly::Add_YearTable(site.f(), "2010", "2011");   // a second run
    yearly::Add_YearTable(site.f(), "2010", "2010");   // base equal to target
    EXPECT_EQ(shape("ocswch2011", "2011"), before);
    EXPECT_EQ(site.value("select count(*) from ocswch2010"), "1");

    const int mark = site.mark();
    yearly::Add_YearTable(site.f(), "1999", "2012");   // no tables of 1999; 2012 finds no tables
    for (const QString& s : site.sent(mark)) EXPECT_FALSE(s.startsWith("CREATE", Qt::CaseInsensitive)) << s.toStdString();
    EXPECT_FALSE(site.hasTable("sh002012"));
}

TEST_F(YearCopy, Target2012TakesItsClaimColumns) {
    site.script(R"(
create table "DBA"."sh002011" (csr_clmnum varchar(12) NOT NULL, csr_tmp6 varchar(9) NULL, PRIMARY KEY (csr_clmnum));
create table "DBA"."sh212011" (cs1_clmnum varchar(12) NOT NULL, PRIMARY KEY (cs1_clmnum));
create table "DBA"."chdt2011" (odt_clmnum varchar(12) NOT NULL, odt_confirm varchar(20) NULL default '', PRIMARY KEY (odt_clmnum));
)");
    yearly::Add_YearTable(site.f(), "2011", "2012");
    EXPECT_EQ(site.columnType("sh002012", "csr_tmp6"), "varchar(9)");   // already there: kept
    EXPECT_EQ(site.columnType("sh002012", "csr_tmp10"), "varchar(10)");
    EXPECT_EQ(site.columnDefault("sh002012", "csr_tmp7"), "''");
    EXPECT_EQ(site.columnType("sh212012", "cs1_tmp6"), "varchar(2)");
    EXPECT_EQ(site.columnType("sh212012", "cs1_tmp10"), "varchar(10)");
    EXPECT_EQ(site.columnType("chdt2012", "odt_confirm"), "varchar(50)");
}

}  // namespace
