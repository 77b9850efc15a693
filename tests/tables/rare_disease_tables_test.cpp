// The rare-disease registrations and the received documents, through their boxes.
#include "tables/rare_disease_tables.h"

#include "support/table_shape.h"

#include <gtest/gtest.h>

using namespace testing_support;

namespace {

// Only old_site.sql is loaded. shapes maps each table name to its expected layout, read from
// runner_block_shapes.txt.
struct RareDiseaseTables : ::testing::Test {
    SiteForm site{{"old_site.sql"}};
    form::TForm1& f = site.f();
    QMap<QString, QStringList> shapes = expectedShapes("runner_block_shapes.txt");
};

// chkSusinTbl is ticked before chkNanchi, yet nanchiinfo is created first, so the creation order
// does not follow the order of ticking.
TEST_F(RareDiseaseTables, BothBoxesCreateTheirTablesInOrderAndASecondRunChangesNothing) {
    QStringList shown;
    site.ui.onProcessMessages = [&] { shown << f.lbl_info.caption + "|" + f.lblOneJackup.caption + "|" + f.lblToolJackup.caption; };
    const int mark = site.mark();
    runBoxes(f, {"chkSusinTbl", "chkNanchi"});
    site.ui.onProcessMessages = nullptr;

    EXPECT_EQ(tableShape(site, "nanchiinfo"), shapes["nanchiinfo"]);
    EXPECT_EQ(tableShape(site, "tic_recv"), shapes["tic_recv"]);
    EXPECT_TRUE(indexesOf(site, "nanchiinfo").isEmpty());
    EXPECT_TRUE(indexesOf(site, "tic_recv").isEmpty());
    const QStringList sent = site.sent(mark);
    // Returns the position of the first statement sent that begins with head, or -1 if there is
    // none.
    const auto at = [&](const char* head) {
        for (int i = 0; i < sent.size(); ++i)
            if (sent[i].startsWith(QLatin1String(head))) return i;
        return -1;
    };
    // Without this check a missing nanchiinfo statement would give -1 and make the next comparison
    // pass.
    EXPECT_GE(at("CREATE TABLE \"DBA\".\"nanchiinfo\""), 0);
    EXPECT_LT(at("CREATE TABLE \"DBA\".\"nanchiinfo\""), at("CREATE TABLE \"DBA\".\"tic_recv\""));
    const QString text = QStringLiteral("희귀난치테이블 작업을 진행중 입니다. ");
    // A single message pump must have seen the same text on all three labels at once.
    EXPECT_TRUE(shown.contains(text + "|" + text + "|" + text));

    const QStringList before = snapshot(site);
    const int again = site.mark();
    runBoxes(f, {"chkNanchi", "chkSusinTbl"});
    EXPECT_EQ(snapshot(site), before);
    // In the second run no drop or create table statement may go out, in any letter case.
    EXPECT_TRUE(site.sent(again).filter(QRegularExpression("^(drop|CREATE) table", QRegularExpression::CaseInsensitiveOption))
                    .isEmpty());
}

// A table that exists is the site's: kept with its columns and rows, empty or not, also when
// the server keeps its name in other letters.
TEST_F(RareDiseaseTables, AnExistingTableIsLeftAsItIs) {
    // The box to tick, the table name as written in the create statement, and whether a row is
    // inserted first.
    struct Case {
        const char* box;
        const char* table;
        bool rows;
    };
    const Case cases[] = {
        {"chkNanchi", "nanchiinfo", true}, {"chkNanchi", "nanchiinfo", false},
        {"chkSusinTbl", "tic_recv", true}, {"chkSusinTbl", "TIC_RECV", true},
    };
    // Each case creates a one-column table, runs its box, compares snapshots and drops the table
    // again, so every case starts from the same site. TIC_RECV checks a name stored in other
    // letters.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.table) + (c.rows ? " with rows" : " empty"));
        site.run(QStringLiteral("create table %1 (old_col varchar(5) not null, primary key (old_col))").arg(c.table));
        if (c.rows) site.run(QStringLiteral("insert into %1 values ('X')").arg(c.table));
        const QStringList before = snapshot(site);
        runBoxes(f, {c.box});
        EXPECT_EQ(snapshot(site), before);
        site.run(QStringLiteral("drop table %1").arg(c.table));
    }
}

}  // namespace
