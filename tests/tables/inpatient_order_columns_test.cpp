// The clinical-support columns of the inpatient order lines of 2003 to 2011.
#include "tables/inpatient_order_columns.h"

#include "shell/runner.h"
#include "support/site_form.h"

#include <gtest/gtest.h>

using testing_support::SiteForm;

namespace {

TEST(InpatientOrderColumns, TheYearsThatExistGetTheMissingColumns) {
    SiteForm site{{"old_site.sql"}};
    // Yearly tables from 2009 on, one of them with a column already there in its own form, and a
    // 2012 table the task does not know.
    for (const QString& t : QStringList{"cich2009", "cich2010", "cich2011", "bakcich2009", "bakcich2010", "bakcich2011", "cich2012"})
        site.run("CREATE TABLE \"DBA\".\"" + t + "\" (\"ici_regno\" integer NOT NULL, PRIMARY KEY (\"ici_regno\"))");
    site.run("ALTER TABLE cich2010 ADD ici_ord_seq integer NULL");
    site.run("INSERT INTO cich2011 VALUES (1)");
    site.f().setChecked("chkCichJiwon", true);
    shell::btnAddTable2008Click(site.f());

    const QStringList six = {"ici_regno", "ici_jiwon_class", "ici_jiwon_kind", "ici_jiwon_code", "ici_jiwon_detail",
                             "ici_ord_seq", "ici_via_time"};
    for (const QString& t : QStringList{"cich2009", "bakcich2009", "bakcich2010", "bakcich2011"})
        EXPECT_EQ(site.columns(t), six) << t.toStdString();
    EXPECT_EQ(site.rows("select cname, coltype, length, default_value from syscolumns where tname = 'cich2009' "
                        "and colno > 1 order by colno"),
              (QStringList{"ici_jiwon_class|varchar|4|''", "ici_jiwon_kind|varchar|10|''",
                           "ici_jiwon_code|varchar|10|''", "ici_jiwon_detail|varchar|120|''",
                           "ici_ord_seq|smallint|2|'0'", "ici_via_time|varchar|10|''"}));
    EXPECT_EQ(site.columnType("cich2010", "ici_ord_seq"), "integer(4)");
    EXPECT_EQ(site.columnDefault("cich2010", "ici_ord_seq"), "<null>");
    // A table with rows takes the columns too; its rows get the defaults.
    EXPECT_EQ(site.rows("select ici_ord_seq, ici_jiwon_class from cich2011"), QStringList{"0|"});
    EXPECT_EQ(site.columns("cich2012"), QStringList{"ici_regno"});
    EXPECT_FALSE(site.hasTable("cich2008"));
    EXPECT_EQ(site.ui.count(platform::MsgType::Error), 0);
}

}  // namespace
