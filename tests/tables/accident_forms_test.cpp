// The 2008 industrial-accident form tables, through their box.
#include "tables/accident_forms.h"

#include "support/table_shape.h"

#include <gtest/gtest.h>

using namespace testing_support;

namespace {

const QStringList kFirstShapes = {"sanchunggu2008_1", "sanchunggu2008_2", "sanrepayment2008", "sanjindan2008",
                                  "sanyoapply2008",   "sanyochojin2008",  "sanrepayment_2008", "sanjindan_2008"};

struct AccidentForms : ::testing::Test {
    SiteForm site{{"old_site.sql"}};
    form::TForm1& f = site.f();
    QMap<QString, QStringList> shapes = expectedShapes("runner_block_shapes.txt");
};

TEST_F(AccidentForms, ASiteWithoutThemGetsTheEightTablesInTheirFirstShapes) {
    // A text counts once it is on all three labels; they are cleared to see the next one.
    const QString text = QStringLiteral("산재변경테이블 작업을 진행중 입니다. ");
    int shown = 0;
    site.ui.onProcessMessages = [&] {
        if (f.lbl_info.caption != text || f.lblOneJackup.caption != text || f.lblToolJackup.caption != text) return;
        ++shown;
        f.lbl_info.caption = f.lblOneJackup.caption = f.lblToolJackup.caption = QString();
    };
    const int mark = site.mark();
    runBoxes(f, {"chkSanjae2008"});
    site.ui.onProcessMessages = nullptr;

    for (const QString& t : kFirstShapes) {
        SCOPED_TRACE(t.toStdString());
        EXPECT_EQ(tableShape(site, t), shapes[t]);
        EXPECT_TRUE(indexesOf(site, t).isEmpty());
    }
    // Steps 7 and 8 find the claim forms made by steps 1 and 2.
    EXPECT_EQ(site.sent(mark).filter(QRegularExpression("^CREATE TABLE")).size(), 8);
    EXPECT_EQ(shown, 10);
    EXPECT_EQ(f.gg1.progress, 1);

    const QStringList before = snapshot(site);
    runBoxes(f, {"chkSanjae2008"});
    EXPECT_EQ(snapshot(site), before);
}

// Where the first create of a claim form fails, the later step makes its second shape.
TEST_F(AccidentForms, TheSecondShapesAreExact) {
    const auto& steps = tables::Sanjae2008Steps();
    ASSERT_EQ(steps.size(), 10u);
    for (int i : {6, 7}) {
        SCOPED_TRACE(steps[i].name.toStdString());
        site.run(steps[i].create);
        EXPECT_EQ(tableShape(site, steps[i].name), shapes[steps[i].name + " second"]);
    }
    runBoxes(f, {"chkSanjae2008"});
    EXPECT_EQ(tableShape(site, "sanchunggu2008_1"), shapes["sanchunggu2008_1 second"]);
    EXPECT_EQ(tableShape(site, "sanchunggu2008_2"), shapes["sanchunggu2008_2 second"]);
}

// Filled-in forms are the site's: a table with rows, an empty one, one of another shape stay.
TEST_F(AccidentForms, ExistingTablesStayAndTheOthersAreCreated) {
    site.run("create table sanrepayment2008 (dos_mngrno varchar(1) not null, dos_serial varchar(12) not null, "
             "primary key (dos_mngrno, dos_serial))");
    site.run("insert into sanrepayment2008 values ('1', '2008-0001')");
    site.run("create table sanjindan_2008 (dos_mngrno varchar(1) not null, primary key (dos_mngrno))");
    const QStringList repayment = tableShape(site, "sanrepayment2008");
    const QStringList jindan = tableShape(site, "sanjindan_2008");
    const int mark = site.mark();
    runBoxes(f, {"chkSanjae2008"});
    EXPECT_EQ(tableShape(site, "sanrepayment2008"), repayment);
    EXPECT_EQ(site.rows("select * from sanrepayment2008"), QStringList{"1|2008-0001"});
    EXPECT_EQ(tableShape(site, "sanjindan_2008"), jindan);
    for (const QString& t : kFirstShapes) {
        if (t == "sanrepayment2008" || t == "sanjindan_2008") continue;
        EXPECT_EQ(tableShape(site, t), shapes[t]) << t.toStdString();
    }
    EXPECT_TRUE(site.sent(mark).filter(QRegularExpression("^drop table (sanrepayment2008|sanjindan_2008)")).isEmpty());
}

}  // namespace
