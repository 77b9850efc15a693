#include "fees/rate_lookup.h"

#include "engine_site.h"

#include <gtest/gtest.h>

using fees::Get_StndRate;
using fees::StndRateSet;
using testing_support::EngineSite;

namespace {

struct RateLookup : ::testing::Test {
    EngineSite site;
    StndRateSet set;

    void SetUp() override {
        site.rate("20090101", "1", {{"xst_bb01", "10"}, {"xst_bb06", "12000"}, {"xst_bb29", "65"},
                                    {"xst_bb14", ""}, {"xst_bb15", ""}});
        site.rate("20110101", "1", {{"xst_bb01", "15"}, {"xst_bb27", "20"}, {"xst_bh01", "5"},
                                    {"xst_bb06", "15000"}, {"xst_bb09", "15000"}, {"xst_bb14", "20000"}});
        site.rate("20090101", "2", {{"xst_bb01", "25"}, {"xst_bb06", "1"}, {"xst_bb09", "2"}, {"xst_bb29", "3"},
                                    {"xst_bb14", ""}, {"xst_bb15", ""}});
    }
    bool lookup(const QString& date, const QString& type = "21", const QString& inOut = "2",
                const QString& grade = "1", const QString& company = "", bool jin12 = false) {
        return Get_StndRate(*site.calRun, date, type, inOut, grade, company, jin12, &set);
    }
};

// The row of the grade with the greatest date not after the visit, for each kind of visit.
TEST_F(RateLookup, TakesTheValidRowOfTheGrade) {
    struct Case {
        const char* date;
        const char* type;
        const char* grade;
        bool failed;
        double gasan;
        int flat, elderFlat, age, inHouse;
    };
    const Case cases[] = {
        {"20110101", "21", "1", false, 0.15, 15000, 15000, 65, 20000},   // exactly on the row
        {"20101231", "21", "1", false, 0.10, 12000, 15000, 65, 0},       // one day earlier
        {"20991231", "21", "1", false, 0.15, 15000, 15000, 65, 20000},
        {"20081231", "21", "1", true, 0, 0, 0, 0, 0},                    // before the grade's first row
        {"20110301", "21", "2", false, 0.25, 1, 2, 3, 0},                // another grade: its own row
        {"20110301", "21", "3", true, 0, 0, 0, 0, 0},                    // a grade without rows
        {"20110301", "22", "1", false, 0.20, 15000, 15000, 65, 20000},   // type 22: xst_bb27
        {"20110301", "31", "1", false, 0.05, 15000, 15000, 65, 20000},   // medical aid: xst_bh01
        {"20110301", "2A", "1", true, 0, 0, 0, 0, 0},                    // a type that is no number
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.date) + " " + c.type + " grade " + c.grade);
        EXPECT_EQ(lookup(c.date, c.type, "2", c.grade), c.failed);
        if (c.failed) continue;
        EXPECT_DOUBLE_EQ(set.GasanRate, c.gasan);
        EXPECT_EQ(set.FlatLimit, c.flat);
        EXPECT_EQ(set.ElderFlatLimit, c.elderFlat);
        EXPECT_EQ(set.AgeLimit, c.age);
        EXPECT_EQ(set.InHouseLimit, c.inHouse);
    }
}

// The rate set starts from zero at each lookup: a type without a surcharge column, and an
// inpatient lookup, never carry another visit's rates.
TEST_F(RateLookup, EveryLookupStartsFromZero) {
    ASSERT_FALSE(lookup("20110301"));
    ASSERT_DOUBLE_EQ(set.GasanRate, 0.15);
    ASSERT_FALSE(lookup("20110301", "26"));
    EXPECT_DOUBLE_EQ(set.GasanRate, 0);
    ASSERT_FALSE(lookup("20110301", "21", "1"));
    EXPECT_DOUBLE_EQ(set.GasanRate, 0.15);
    EXPECT_EQ(set.FlatLimit, 0);
    EXPECT_EQ(set.InHouseLimit, 0);
}

TEST_F(RateLookup, CompanyClinicsPayNoSurcharge) {
    EXPECT_FALSE(lookup("20110301", "21", "2", "1", "Y"));
    EXPECT_DOUBLE_EQ(set.GasanRate, 0);
    EXPECT_EQ(set.FlatLimit, 15000);
}

// An outpatient lookup converts columns the inpatient one does not, and the reverse.
TEST_F(RateLookup, EveryColumnOfTheVisitsKindMustConvert) {
    site.run("UPDATE stndrate SET xst_bh13 = '' WHERE xst_date = '20110101'");
    EXPECT_TRUE(lookup("20110301"));
    EXPECT_TRUE(lookup("20110301", "26"));
    EXPECT_FALSE(lookup("20110301", "21", "1"));

    site.run("UPDATE stndrate SET xst_bh13 = '0', xst_bb05 = '1,5' WHERE xst_date = '20110101'");
    EXPECT_FALSE(lookup("20110301"));
    EXPECT_TRUE(lookup("20110301", "21", "1"));

    // Category 12 reads three more.
    site.run("UPDATE stndrate SET xst_bb05 = '0', xst_bh16 = 'x' WHERE xst_date = '20110101'");
    EXPECT_FALSE(lookup("20110301"));
    EXPECT_TRUE(lookup("20110301", "21", "2", "1", "", true));

    // Text columns need not convert; the surcharge may be a decimal.
    site.run("UPDATE stndrate SET xst_bh16 = '0', xst_bb11 = 'x', xst_db10 = 'y', xst_bb01 = '12.5' "
             "WHERE xst_date = '20110101'");
    EXPECT_FALSE(lookup("20110301"));
    EXPECT_DOUBLE_EQ(set.GasanRate, 0.125);
}

// A clinic's row from 2011 without the in-house amounts: each box once in the run, and the
// lookup goes on without the in-house limit.
TEST_F(RateLookup, BlankInHouseAmountsShowTheirBoxesOncePerRun) {
    site.run("UPDATE stndrate SET xst_bb14 = ' ', xst_bb15 = NULL WHERE xst_date = '20110101'");
    for (int visit = 0; visit < 3; ++visit) {
        EXPECT_FALSE(lookup("20110301"));
        EXPECT_EQ(set.InHouseLimit, 0);
        EXPECT_EQ(set.FlatLimit, 15000);
    }
    EXPECT_EQ(site.ui.boxTexts(), (QStringList{fees::kInHouseLimitError, fees::kInHouseAmountError}));
    EXPECT_EQ(site.ui.count(platform::MsgType::Error), 2);

    // Rows before 2011 and other grades are not asked for them.
    EXPECT_FALSE(lookup("20101231"));
    EXPECT_FALSE(lookup("20110301", "21", "2", "2"));
    EXPECT_EQ(site.ui.boxes.size(), 2u);

    site.run("UPDATE stndrate SET xst_bb14 = '2만' WHERE xst_date = '20110101'");
    EXPECT_TRUE(lookup("20110301"));
}

// The statement: the grade's rows in date order on the data module's own query.
TEST_F(RateLookup, ReadsThroughTheDataModule) {
    const int mark = site.mark();
    lookup("20110301");
    const QStringList sent = site.sent(mark);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0], "SELECT * FROM stndrate\n WHERE xst_grade = ?\n ORDER BY xst_date ASC");
    EXPECT_FALSE(site.dm->adoTmp_cal.active());
    EXPECT_TRUE(site.dm->adoTmp_cal.SQL.isEmpty());
}

}  // namespace
