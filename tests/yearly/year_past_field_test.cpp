#include "yearly/year_past_field.h"

#include "shell/runner.h"
#include "support/site_form.h"

#include <gtest/gtest.h>

using testing_support::SiteForm;

namespace {

class PastField : public ::testing::Test {
protected:
    SiteForm site{{"year_copy_site.sql"}};
};

TEST_F(PastField, AddsMissingColumnsToEveryExistingPastYear) {
    yearly::Add_PastField(site.f(), "2010");

    const QStringList all = {"owc_clmnum", "owc_seq", "owc_name", "owc_qty", "owc_memo",
                             "owc_time", "owc_stamp", "owc_day", "owc_amt"};
    EXPECT_EQ(site.columns("ocswch2003"), all);
    QStringList past2005 = site.columns("ocswch2005"), sorted = all;
    past2005.sort();
    sorted.sort();
    EXPECT_EQ(past2005, sorted);
    EXPECT_FALSE(site.hasTable("ocswch2004"));
    // A column present in another width is left alone, rows and all.
    EXPECT_EQ(site.columnType("ocswch2005", "owc_name"), "varchar(20)");
    EXPECT_EQ(site.value("select owc_name from ocswch2005"), "kept");
    // Same type, length and default; nulls allowed even where the source forbids them.
    for (const char* c : {"owc_qty", "owc_memo", "owc_time", "owc_day"}) {
        EXPECT_EQ(site.columnType("ocswch2003", c), site.columnType("ocswch2010", c)) << c;
        EXPECT_EQ(site.columnDefault("ocswch2003", c), site.columnDefault("ocswch2010", c)) << c;
    }
    EXPECT_EQ(site.value("select nulls from syscolumns where tname = 'ocswch2003' and cname = 'owc_day'"), "Y");

    const QStringList alters = site.sent().filter("ALTER TABLE");
    EXPECT_TRUE(alters.contains("ALTER TABLE ocswch2003 ADD owc_name varchar(80) default ''"));
    EXPECT_TRUE(alters.contains("ALTER TABLE ocswch2003 ADD owc_qty integer default 0"));
    EXPECT_TRUE(alters.contains("ALTER TABLE ocswch2005 ADD owc_stamp timestamp"));
    // Column by column, and for each column year by year.
    EXPECT_EQ(alters.indexOf("ALTER TABLE ocswch2005 ADD owc_qty integer default 0"),
              alters.indexOf("ALTER TABLE ocswch2003 ADD owc_qty integer default 0") + 1);

    const int mark = site.mark();
    yearly::Add_PastField(site.f(), "2010");   // a second run finds everything in place
    EXPECT_TRUE(site.sent(mark).filter("ALTER").isEmpty());
}

TEST_F(PastField, EarlyYearsAddNothingAndABadYearIsRefused) {
    site.script(R"(
create table "DBA"."ocswch2004" (owc_clmnum varchar(12) NOT NULL, owc_extra varchar(3) NULL, PRIMARY KEY (owc_clmnum));
)");
    int mark = site.mark();
    yearly::Add_PastField(site.f(), "2003");
    EXPECT_TRUE(site.sent(mark).filter("ALTER").isEmpty());

    yearly::Add_PastField(site.f(), "2004");   // only the 2003 tables are visited
    EXPECT_TRUE(site.columns("ocswch2003").contains("owc_extra"));
    EXPECT_FALSE(site.columns("ocswch2005").contains("owc_extra"));

    mark = site.mark();
    EXPECT_THROW(yearly::Add_PastField(site.f(), "20x0"), form::RunError);
    EXPECT_EQ(site.mark(), mark);
}

TEST_F(PastField, TheRunnerBoxTakesTheYearOfItsEdit) {
    site.f().edit("edtPastField").text = "2010";
    site.f().setChecked("chkPastField", true);
    shell::btnAddTable2008Click(site.f());
    EXPECT_TRUE(site.columns("ocswch2003").contains("owc_amt"));
    EXPECT_EQ(site.f().gg1.progress, 1);
}

}  // namespace
