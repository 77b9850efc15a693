#include "yearly/catalogue2011.h"

#include "support/site_form.h"

#include <QDir>
#include <gtest/gtest.h>

using testing_support::SiteForm;

namespace {

class RestoreFieldName2011 : public ::testing::Test {
protected:
    void SetUp() override {
        oldCwd = QDir::currentPath();
        QDir::setCurrent(site.drive.root());
        for (auto* g : {&site.f().gg, &site.f().g_TableCheck, &site.f().gg_Tool}) g->setMax(1000);
    }
    void TearDown() override { QDir::setCurrent(oldCwd); }
    SiteForm site;
    QString oldCwd;
};

// Each row of the state table on its own table and column pair; bakocswch2011 is missing.
TEST_F(RestoreFieldName2011, EachStateOfAPairEndsAsItsRowSays) {
    site.script(R"(
create table "DBA"."ocswch2011" (owc_regno varchar(10) NOT NULL,
  owc_tmp8 varchar(5) NULL default '', owc_jdan varchar(8) NULL default '',
  owc_jkum varchar(8) NULL default 'x', PRIMARY KEY (owc_regno));
insert into ocswch2011 values ('R1', 'a', 'b', 'c');
create table "DBA"."tmpocswch" (owc_regno varchar(10) NOT NULL, PRIMARY KEY (owc_regno));
create table "DBA"."cich2011" (ici_regno varchar(10) NOT NULL,
  ici_tmp8 varchar(10) NULL default '0', ici_tmp9 varchar(10) NULL default '', PRIMARY KEY (ici_regno));
create table "DBA"."bakcich2011" (ici_regno varchar(10) NOT NULL,
  ici_jdan varchar(6) NULL default '', ici_jkum varchar(7) NULL default '', PRIMARY KEY (ici_regno));
)");
    struct Case {
        const char* table;
        const char* column;
        const char* afterFirst;    // type of the column after one run, "<missing>" when absent
        const char* afterSecond;
    } cases[] = {
        {"ocswch2011", "owc_tmp8", "varchar(10)", "varchar(10)"},   // spare and other name: spare set
        {"ocswch2011", "owc_jdan", "varchar(8)", "varchar(8)"},     // ... and the other keeps its name
        {"ocswch2011", "owc_tmp9", "varchar(8)", "varchar(10)"},    // only the other name: renamed, old type
        {"ocswch2011", "owc_jkum", "<missing>", "<missing>"},
        {"tmpocswch", "owc_tmp8", "<missing>", "<missing>"},        // neither name
        {"cich2011", "ici_tmp8", "varchar(10)", "varchar(10)"},     // already at its target
        {"cich2011", "ici_tmp9", "varchar(10)", "varchar(10)"},     // default '' becomes '0'
        {"bakcich2011", "ici_tmp8", "varchar(6)", "varchar(10)"},
        {"bakcich2011", "ici_tmp9", "varchar(7)", "varchar(10)"},
        {"bakocswch2011", "owc_tmp8", "<missing>", "<missing>"},    // table missing
    };
    yearly::Restore_FieldName2011(site.f());
    for (const Case& c : cases)
        EXPECT_EQ(site.columnType(c.table, c.column), c.afterFirst) << c.table << "." << c.column;
    EXPECT_EQ(site.value("select owc_tmp9 from ocswch2011"), "c");
    EXPECT_EQ(site.columnDefault("cich2011", "ici_tmp9"), "'0'");

    yearly::Restore_FieldName2011(site.f());
    for (const Case& c : cases)
        EXPECT_EQ(site.columnType(c.table, c.column), c.afterSecond) << c.table << "." << c.column;
    EXPECT_EQ(site.columnDefault("bakcich2011", "ici_tmp9"), "'0'");
}

TEST_F(RestoreFieldName2011, AdvancesTenTimesAndNothingElseOnAnEmptyDatabase) {
    site.drive.writeFile(site.drive.root() + "/AddField_Result.txt", "old");
    site.f().gg.setMax(50);
    yearly::Restore_FieldName2011(site.f());
    EXPECT_FALSE(QFile::exists(site.drive.root() + "/AddField_Result.txt"));
    EXPECT_EQ(site.f().gg.progress, 10);
    EXPECT_EQ(site.f().g_TableCheck.progress, 10);
    EXPECT_EQ(site.f().gg_Tool.progress, 10);
    EXPECT_EQ(site.f().gg.maxValue, 50);
    EXPECT_TRUE(site.ui.boxes.empty());
}

}  // namespace
