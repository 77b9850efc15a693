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

TEST_F(CatalogueFrame, KeyOrSqlStepWithoutItsWorkIsRefused) {
    const CatalogueStep step{5, Op::Sql, "", "", "", "", "", Advance::None};
    EXPECT_THROW(RunSteps(site.f(), {&step, 1}, {}), form::RunError);
}

}  // namespace
