#include "fees/stnd_periods.h"

#include "fees/stndrate.h"
#include "shell/runner.h"
#include "support/site_form.h"

#include <gtest/gtest.h>

using testing_support::SiteForm;

namespace {

struct StndPeriods : ::testing::Test {
    SiteForm site{{"fees_stndrate.sql"}};
    form::TForm1& f = site.f();
    void SetUp() override { f.Add_UtilMngr(); }

    void runBoxes(std::initializer_list<const char*> boxes) {
        for (const char* b : boxes) f.setChecked(b, true);
        shell::btnAddTable2008Click(f);
        for (const char* b : boxes) f.setChecked(b, false);
    }
    // One row as name=value texts (nulls shown), keyed by column, for comparing copies.
    QMap<QString, QString> row(const QString& date, const QString& grade) {
        const server::Result r =
            site.run("SELECT * FROM stndrate WHERE xst_date = ? AND xst_grade = ?", {date, grade});
        QMap<QString, QString> out;
        if (r.rows.size() != 1) return out;
        for (int i = 0; i < r.columns.size(); ++i)
            out[r.columns[i].toLower()] = r.rows[0][i].isNull() ? QStringLiteral("<null>") : r.rows[0][i].toString();
        return out;
    }
    QStringList all() { return site.rows("SELECT * FROM stndrate ORDER BY xst_date, xst_grade"); }
    QStringList gradesOf(const QString& date) {
        return site.column("SELECT xst_grade FROM stndrate WHERE xst_date = ? ORDER BY xst_grade", {date});
    }
    // The source row with the period's date and the given values laid over it.
    QMap<QString, QString> expectedCopy(const QString& srcDate, const QString& grade, const QString& date,
                                        const QMap<QString, QString>& set) {
        QMap<QString, QString> r = row(srcDate, grade);
        r["xst_date"] = date;
        for (auto it = set.begin(); it != set.end(); ++it) r[it.key()] = it.value();
        return r;
    }
};

TEST(StndrateColumns, StandInTheFixedTableOrder) {
    const QStringList& c = fees::stndrateColumns();
    ASSERT_EQ(c.size(), 158);
    // position (1-based) -> name
    const std::pair<int, const char*> spots[] = {{1, "xst_date"},   {2, "xst_grade"}, {3, "xst_bb01"},
                                                 {33, "xst_bb31"},  {34, "xst_bh01"}, {48, "xst_bh15"},
                                                 {65, "xst_sj01"},  {96, "xst_db01"}, {127, "xst_etc01"},
                                                 {157, "xst_etc31"}, {158, "xst_mngrno"}};
    for (const auto& [pos, name] : spots) EXPECT_EQ(c[pos - 1], QLatin1String(name)) << pos;
}

TEST_F(StndPeriods, FixtureTableHasTheColumnsInTableOrder) {
    EXPECT_EQ(site.columns("stndrate"), fees::stndrateColumns());
}

// April 2009: each grade's latest row copied with the period's values; grades 4 and 5 are
// not copied; a null comes back as an empty text, an empty text and a quote unchanged.
TEST_F(StndPeriods, April2009CopiesEachGradesLatestRowWithThePeriodsValues) {
    const QMap<QString, QString> set{{"xst_bb12", "4000000"}, {"xst_bb16", "14"}, {"xst_bb17", "14"},
                                     {"xst_bb18", "14"},      {"xst_bb19", "14"}, {"xst_bh15", "1000"}};
    const auto e1 = expectedCopy("20090101", "1", "20090401", set);
    auto e2 = expectedCopy("20080101", "2", "20090401", set);
    const auto e3 = expectedCopy("20080101", "3", "20090401", set);
    ASSERT_EQ(e2["xst_sj05"], "<null>");
    e2["xst_sj05"] = "";

    runBoxes({"chk_200904Stnd"});

    EXPECT_EQ(gradesOf("20090401"), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(row("20090401", "1"), e1);
    EXPECT_EQ(row("20090401", "2"), e2);
    EXPECT_EQ(row("20090401", "3"), e3);
    EXPECT_EQ(row("20090401", "2")["xst_db01"], "");
    EXPECT_EQ(row("20090401", "3")["xst_etc31"], "it's");

    // A second run deletes its rows and copies the same sources again.
    const QStringList first = all();
    runBoxes({"chk_200904Stnd"});
    EXPECT_EQ(all(), first);
}

// The July 2009 bundle's order: June first, so the July rows copy the June rows; July's
// update reaches only its own rows, so April keeps its 1000.
TEST_F(StndPeriods, AprilJuneJulyInOneRunChainTheirCopies) {
    runBoxes({"chk_200907Stnd", "chk_200906Stnd", "chk_200904Stnd"});

    for (const QString g : {"1", "2", "3"}) {
        SCOPED_TRACE(g.toStdString());
        const auto june = row("20090601", g);
        EXPECT_EQ(june, expectedCopy("20090401", g, "20090601", {{"xst_bh03", "10"}, {"xst_bh07", "10"}}));
        QMap<QString, QString> julySet{{"xst_bh03", "10"}, {"xst_bh07", "10"},
                                       {"xst_bh15", "1500"}, {"xst_bh16", "1000"}};
        if (g != "1") julySet["xst_bb11"] = "1";
        EXPECT_EQ(row("20090701", g), expectedCopy("20090601", g, "20090701", julySet));
        EXPECT_EQ(row("20090401", g)["xst_bh15"], "1000");
        EXPECT_EQ(june["xst_bh15"], "1000");
    }
    EXPECT_EQ(row("20090701", "1")["xst_bb11"], "1-0901-13");   // grade 1 keeps its own
    EXPECT_TRUE(gradesOf("20090701").size() == 3);
}

// A later period already present: April copies the rows before it, not July's, and July's
// rows stay as they were.
TEST_F(StndPeriods, AnEarlierPeriodRunLaterCopiesTheRowsBeforeIt) {
    runBoxes({"chk_200907Stnd"});
    const auto july = row("20090701", "2");
    runBoxes({"chk_200904Stnd"});
    EXPECT_EQ(row("20090401", "2"),
              expectedCopy("20080101", "2", "20090401",
                           {{"xst_bb12", "4000000"}, {"xst_bb16", "14"}, {"xst_bb17", "14"},
                            {"xst_bb18", "14"}, {"xst_bb19", "14"}, {"xst_bh15", "1000"}, {"xst_sj05", ""}}));
    EXPECT_EQ(row("20090701", "2"), july);
}

// Re-running the April 2009 box on a database that holds the 2011 rates (and a later row of
// the site's own) changes none of them.
TEST_F(StndPeriods, ReRunningAnOldPeriodLeavesTheNewerRatesAlone) {
    runBoxes({"chk_200906Stnd", "chk_200907Stnd", "chkStnd2011"});
    site.run("INSERT INTO stndrate SELECT '20120101', xst_grade, " +
             fees::stndrateColumns().mid(2).join(", ") + " FROM stndrate WHERE xst_date = '20110101'");
    site.run("UPDATE stndrate SET xst_bb14 = '21000', xst_bb15 = '2200' WHERE xst_date = '20120101' "
             "AND xst_grade = '1'");
    const QStringList later = site.rows("SELECT * FROM stndrate WHERE xst_date > '20090401' "
                                        "ORDER BY xst_date, xst_grade");
    runBoxes({"chk_200904Stnd"});
    EXPECT_EQ(site.rows("SELECT * FROM stndrate WHERE xst_date > '20090401' ORDER BY xst_date, xst_grade"),
              later);
    EXPECT_EQ(gradesOf("20090401"), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(row("20090401", "1"),
              expectedCopy("20090101", "1", "20090401",
                           {{"xst_bb12", "4000000"}, {"xst_bb16", "14"}, {"xst_bb17", "14"},
                            {"xst_bb18", "14"}, {"xst_bb19", "14"}, {"xst_bh15", "1000"}}));

    // The 2011 box again: the 2012 row keeps its in-house amounts.
    runBoxes({"chkStnd2011"});
    EXPECT_EQ(site.rows("SELECT xst_date, xst_bb14, xst_bb15 FROM stndrate WHERE xst_grade = '1' "
                        "AND xst_date >= '20110101' ORDER BY xst_date"),
              (QStringList{"20110101|20000|2100", "20120101|21000|2200"}));
}

TEST_F(StndPeriods, Year2011CopiesGradeFourAndMovesTheGradeOneAmounts) {
    const auto src4 = row("20000101", "4");
    const auto src2 = row("20080101", "2");
    runBoxes({"chkStnd2011"});

    EXPECT_EQ(gradesOf("20110101"), (QStringList{"1", "2", "3", "4"}));
    EXPECT_EQ(row("20110101", "4"), expectedCopy("20000101", "4", "20110101", {}));
    EXPECT_EQ(row("20000101", "4"), src4);
    EXPECT_EQ(row("20110101", "2")["xst_bb14"], src2["xst_bb14"]);
    EXPECT_EQ(row("20110101", "2")["xst_bb15"], src2["xst_bb15"]);
    // Grade 1: the new row alone holds the amounts, every other grade-1 row is emptied.
    EXPECT_EQ(site.rows("SELECT xst_date, xst_bb14, xst_bb15 FROM stndrate WHERE xst_grade = '1' "
                        "ORDER BY xst_date"),
              (QStringList{"20080101||", "20090101||", "20110101|20000|2100"}));

    const QStringList first = all();
    runBoxes({"chkStnd2011"});
    EXPECT_EQ(all(), first);
}

TEST_F(StndPeriods, AGradeWithoutRowsGetsNoRowInThePeriod) {
    site.run("DELETE FROM stndrate WHERE xst_grade IN ('2', '4')");
    runBoxes({"chkStnd2011", "chk_200906Stnd"});
    EXPECT_EQ(gradesOf("20090601"), (QStringList{"1", "3"}));
    EXPECT_EQ(gradesOf("20110101"), (QStringList{"1", "3"}));
}

// A table lacking a copied column ends the run with the error; the old period is gone and
// nothing was inserted.
TEST_F(StndPeriods, AMissingColumnEndsTheRun) {
    runBoxes({"chk_200906Stnd"});
    site.run("ALTER TABLE stndrate DROP xst_etc31");
    f.setChecked("chk_200906Stnd", true);
    EXPECT_THROW(shell::btnAddTable2008Click(f), std::exception);
    EXPECT_TRUE(gradesOf("20090601").isEmpty());
}

}  // namespace
