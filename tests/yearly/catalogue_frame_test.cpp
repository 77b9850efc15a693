#include "yearly/catalogue_frame.h"

#include "support/site_form.h"

#include <QDir>
#include <gtest/gtest.h>

using testing_support::SiteForm;
using namespace yearly;

namespace {

bool gSucceeds = true;
int gCalls = 0;
bool special(form::TForm1&) {
    ++gCalls;
    return gSucceeds;
}
bool failingData(form::TForm1& f) {
    execLines(f.qry_tmp, {"UPDATE no_such_table SET x = 1"});
    return true;
}

class CatalogueFrame : public ::testing::Test {
protected:
    void SetUp() override {
        oldCwd = QDir::currentPath();
        QDir::setCurrent(site.drive.root());
        gSucceeds = true;
        gCalls = 0;
        for (auto* g : {&site.f().gg, &site.f().g_TableCheck, &site.f().gg_Tool}) g->setMax(100);
    }
    void TearDown() override { QDir::setCurrent(oldCwd); }
    SiteForm site;
    QString oldCwd;
};

TEST_F(CatalogueFrame, EachAdvanceMovesTheGaugesItNames) {
    struct Case {
        Op op;
        Advance advance;
        bool succeeds;
        int gg, tableCheck, tool, repaints;
    } cases[] = {
        {Op::Add, Advance::Full, true, 1, 1, 1, 1},
        {Op::Add, Advance::NoTool, true, 1, 1, 0, 1},
        {Op::Add, Advance::None, true, 0, 0, 0, 0},
        {Op::Sql, Advance::NoMessages, true, 1, 1, 1, 0},
        {Op::Sql, Advance::FullBefore, false, 1, 1, 1, 1},
        {Op::Sql, Advance::FullOnSuccess, true, 1, 1, 1, 1},
        {Op::Sql, Advance::FullOnSuccess, false, 0, 0, 0, 0},
        {Op::Sql, Advance::None, true, 0, 0, 0, 0},
    };
    const SpecialStep specials[] = {{1, special}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.advance));
        for (auto* g : {&site.f().gg, &site.f().g_TableCheck, &site.f().gg_Tool}) g->setProgress(0);
        gSucceeds = c.succeeds;
        // An add on a table that does not exist does nothing but still advances.
        const CatalogueStep step{1, c.op, "no_such_table", "col", "varchar", "1", "", c.advance};
        const int before = site.ui.processCount;
        RunSteps(site.f(), {&step, 1}, specials);
        EXPECT_EQ(site.f().gg.progress, c.gg);
        EXPECT_EQ(site.f().g_TableCheck.progress, c.tableCheck);
        EXPECT_EQ(site.f().gg_Tool.progress, c.tool);
        if (c.op == Op::Sql) {
            EXPECT_EQ(site.ui.processCount - before, c.repaints);
        }
    }
}

TEST_F(CatalogueFrame, ConditionalKeyStepRunsOnlyWhileItsColumnIsOutsideTheKey) {
    site.script(R"(create table "DBA"."k" (a varchar(1) NOT NULL, b varchar(1) NOT NULL, PRIMARY KEY (a));)");
    const SpecialStep specials[] = {{1, special}, {2, special}};
    const CatalogueStep steps[] = {{1, Op::Key, "k", "a", "", "", "", Advance::NoMessages},
                                   {2, Op::Key, "k", "b", "", "", "", Advance::NoMessages}};
    RunSteps(site.f(), steps, specials);
    EXPECT_EQ(gCalls, 1);                        // only the step on b rebuilt
    EXPECT_EQ(site.f().g_TableCheck.progress, 2);  // both advanced
}

TEST_F(CatalogueFrame, AKeyThatCannotBeMadeIsToldOnlyForATableThatExists) {
    site.script(R"(create table "DBA"."dup" (a varchar(1) NULL);
insert into dup values ('x');
insert into dup values ('x');)");
    EXPECT_FALSE(RebuildPrimaryKey(site.f(), site.f().qry_tmp, "dup", {{"a", {}}}, "a",
                                   KeyFailure::BoxIfTableExists));
    EXPECT_FALSE(RebuildPrimaryKey(site.f(), site.f().qry_tmp, "gone", {{"a", {}}}, "a",
                                   KeyFailure::BoxIfTableExists));
    EXPECT_EQ(site.ui.boxTexts(), QStringList({QStringLiteral("dup 테이블 키생성 실패")}));
    EXPECT_EQ(site.ui.lastBox().type, platform::MsgType::Error);
    EXPECT_FALSE(site.f().qry_tmp.active());
    EXPECT_TRUE(site.f().qry_tmp.SQL.isEmpty());
}

TEST_F(CatalogueFrame, RunWithoutRunLogFollowsTheOneClickBoxOnly) {
    const CatalogueStep step{1, Op::Add, "t", "c", "varchar", "1", "", Advance::Full};
    const Catalogue c{{&step, 1}, {}, 487, false};
    struct Case {
        bool one, tool;
        int max;
        bool endBox;
    } cases[] = {{false, false, 487, true}, {true, false, 9, false}, {false, true, 487, false}};
    for (const Case& k : cases) {
        site.f().gg.setMax(9);
        site.f().setChecked("ChkOne", k.one);
        site.f().setChecked("chkTool", k.tool);
        site.ui.boxes.clear();
        RunCatalogue(site.f(), c);
        EXPECT_EQ(site.f().gg.maxValue, k.max);
        EXPECT_EQ(site.ui.shown(QStringLiteral("필드추가 작업이 끝났습니다.")), k.endBox);
    }
}

TEST_F(CatalogueFrame, FailingUnguardedStatementEndsTheRunWithoutItsEnd) {
    const SpecialStep specials[] = {{2, failingData}, {3, special}};
    const CatalogueStep steps[] = {{1, Op::Add, "t", "c", "varchar", "1", "", Advance::Full},
                                   {2, Op::Sql, "", "", "", "", "", Advance::None},
                                   {3, Op::Sql, "", "", "", "", "", Advance::None}};
    const Catalogue c{steps, specials, 10, true};
    EXPECT_ANY_THROW(RunCatalogue(site.f(), c));
    EXPECT_EQ(gCalls, 0);
    EXPECT_TRUE(site.ui.boxes.empty());
    EXPECT_FALSE(site.f().qry_tmp.active());
}

// A year copied from its base before a catalogue widened the base (ocswch2010 and sh202010 made
// from 2009 tables without the columns) gets the catalogue's columns, widths and renames after
// all; a later release's own form of a column, and a table whose name ends with no year, stay.
TEST_F(CatalogueFrame, AColumnStepOnAYearsTableReachesTheLaterYearsOfItsFamily) {
    site.script(R"(create table "DBA"."ocswch2008" (owc_regno integer NOT NULL, owc_tmp8 varchar(10) NULL, PRIMARY KEY (owc_regno));
create table "DBA"."ocswch2009" (owc_regno integer NOT NULL, owc_tmp8 varchar(10) NULL, PRIMARY KEY (owc_regno));
create table "DBA"."ocswch2010" (owc_regno integer NOT NULL, owc_tmp8 varchar(10) NULL, PRIMARY KEY (owc_regno));
create table "DBA"."ocswch2012" (owc_regno integer NOT NULL, owc_dc_gu varchar(3) NULL, owc_tmp8 varchar(10) NULL,
  PRIMARY KEY (owc_regno));
create table "DBA"."bakocswch2010" (owc_regno integer NOT NULL, PRIMARY KEY (owc_regno));
create table "DBA"."ocswchtmp" (owc_regno integer NOT NULL, PRIMARY KEY (owc_regno));
create table "DBA"."chdt2009" (odt_confirm varchar(10) NULL default '', odt_qty varchar(5) NULL);
create table "DBA"."chdt2010" (odt_confirm varchar(10) NULL default '', odt_qty varchar(5) NULL);
create table "DBA"."chdt2011" (odt_confirm varchar(50) NULL default '', odt_qty char(5) NULL);
create table "DBA"."sh202009" (cs0_jisukum integer NULL default 0);
create table "DBA"."sh202010" (cs0_jisukum integer NULL default 0);
create table "DBA"."sh202011" (cs0_jisukum smallint NULL default 0);)");
    const CatalogueStep steps[] = {
        {1, Op::Add, "ocswch2009", "owc_ord_seq2", "smallint", "", "", Advance::Full},
        {2, Op::Add, "ocswch2009", "owc_dc_gu", "varchar", "1", "", Advance::Full},
        {3, Op::Add, "bakocswch2009", "owc_dc_gu", "varchar", "1", "", Advance::Full},   // no 2009 table
        {4, Op::Modify, "chdt2009", "odt_confirm", "varchar", "30", "", Advance::Full},
        {5, Op::Modify, "chdt2009", "odt_qty", "varchar", "10", "", Advance::Full},
        {6, Op::Modify, "sh202009", "cs0_jisukum", "varchar", "40", "0", Advance::Full},
        {7, Op::Add, "ocswchtmp", "owc_via_time", "varchar", "10", "", Advance::Full},
        {8, Op::Rename, "ocswch2009", "owc_tmp8", "", "", "", Advance::None, "owc_jdan"},
    };
    RunSteps(site.f(), steps, {});
    struct Case {
        const char* table;
        const char* column;
        const char* type;
    } cases[] = {
        {"ocswch2008", "owc_ord_seq2", "<missing>"},      // an earlier year is not reached
        {"ocswch2010", "owc_ord_seq2", "smallint(2)"},
        {"ocswch2012", "owc_ord_seq2", "smallint(2)"},    // a gap in the years is passed over
        {"ocswch2010", "owc_dc_gu", "varchar(1)"},
        {"ocswch2012", "owc_dc_gu", "varchar(3)"},        // a column there already stays
        {"bakocswch2010", "owc_dc_gu", "<missing>"},      // nothing to carry without the step's table
        {"chdt2010", "odt_confirm", "varchar(30)"},       // the copy made before the change
        {"chdt2011", "odt_confirm", "varchar(50)"},       // a later release's wider form
        {"chdt2010", "odt_qty", "varchar(10)"},
        {"chdt2011", "odt_qty", "char(5)"},               // another form
        {"sh202010", "cs0_jisukum", "varchar(40)"},       // as the 2009 table was before the change
        {"sh202011", "cs0_jisukum", "smallint(2)"},
        {"ocswchtmp", "owc_via_time", "varchar(10)"},
        {"ocswch2010", "owc_jdan", "varchar(10)"},
        {"ocswch2012", "owc_tmp8", "<missing>"},
        {"ocswch2012", "owc_jdan", "varchar(10)"},
        {"ocswch2008", "owc_tmp8", "varchar(10)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.table) + "." + c.column);
        EXPECT_EQ(site.columnType(c.table, c.column), QString::fromLatin1(c.type));
    }
    EXPECT_EQ(site.columnDefault("sh202010", "cs0_jisukum"), "'0'");
    EXPECT_EQ(site.f().gg.progress, 7);   // the carried columns advance nothing of their own
}

TEST_F(CatalogueFrame, KeyOrSqlStepWithoutItsWorkIsRefused) {
    const CatalogueStep step{5, Op::Sql, "", "", "", "", "", Advance::None};
    EXPECT_THROW(RunSteps(site.f(), {&step, 1}, {}), form::RunError);
}

}  // namespace
