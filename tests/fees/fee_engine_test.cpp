#include "fees/fee_engine.h"

#include "engine_site.h"

#include <gtest/gtest.h>

using fees::CalArgs;
using testing_support::EngineSite;

namespace {

struct FeeEngine : ::testing::Test {
    EngineSite site;
    bool classified = false;

    void SetUp() override {
        site.rate("20080101", "1");
        site.rate("20080101", "2");
    }
    // The arguments of the upper-limit correction for patient P1's March 2011 visits.
    CalArgs args(const QString& from = "20110301", const QString& to = "20110331") {
        CalArgs a;
        a.PtNo = "P1";
        a.Kind = "10";
        a.FromDate = from;
        a.ToDate = to;
        a.MedRoom = "01";
        a.JoGubun = "21";
        a.Grade = "1";
        a.VisitMngrNo = "1";
        a.InOut = "2";
        a.Source = "C";
        a.InsType = "21";
        return a;
    }
    int cal(const CalArgs& a) { return fees::Cal_Amount(*site.calRun, a, &classified); }
};

TEST_F(FeeEngine, NoVisitIsNothingClassified) {
    EXPECT_EQ(cal(args()), 0);
    EXPECT_FALSE(classified);
}

// Age 70: 14,990 won is a flat co-payment (1), 30,000 a percentage (9).
TEST_F(FeeEngine, TheLaterVisitsClassIsTheResult) {
    site.visit({.regno = 1, .date = "20110302"});
    site.visit({.regno = 2, .date = "20110310"});
    site.line({.regno = 1, .seq = 1, .kum = 14990});
    site.line({.regno = 2, .seq = 1, .kum = 30000});
    EXPECT_EQ(cal(args()), 9);
    EXPECT_TRUE(classified);
    EXPECT_EQ(cal(args("20110302", "20110302")), 1);

    // The later visit without lines leaves the earlier one's class.
    site.run("DELETE FROM ocswch2011 WHERE owc_regno = 2");
    EXPECT_EQ(cal(args()), 1);
    // A visit whose lines are all passed over is classified with total 0.
    site.run("UPDATE ocswch2011 SET owc_chkind = '1'");
    site.visit({.regno = 3, .date = "20110311", .age = 40});
    site.line({.regno = 3, .seq = 1, .kum = 50000, .chkind = "1"});
    EXPECT_EQ(cal(args()), 0);
    EXPECT_TRUE(classified);
}

// The visit's surcharge lifts it over the flat limit: 13,000 + 13,000 x 15% = 14,950 stays
// flat, 13,100 + 1,965 = 15,065 does not.
TEST_F(FeeEngine, TheTotalCarriesTheSurchargeOfTheVisitsDate) {
    site.visit({.regno = 1, .date = "20110302"});
    site.line({.regno = 1, .seq = 1, .gubun1 = "2", .kum = 13000});
    EXPECT_EQ(cal(args()), 1);
    site.run("UPDATE ocswch2011 SET owc_kum = 13100");
    EXPECT_EQ(cal(args()), 9);
    // A company clinic pays no surcharge.
    CalArgs a = args();
    a.Company = "Y";
    EXPECT_EQ(cal(a), 1);
}

TEST_F(FeeEngine, AFailedLookupEndsTheCalculation) {
    site.visit({.regno = 1, .date = "20110302"});
    site.visit({.regno = 2, .date = "20110310"});
    site.line({.regno = 1, .seq = 1});
    site.line({.regno = 2, .seq = 1});
    site.run("DELETE FROM stndrate");
    site.rate("20110305", "1");
    EXPECT_EQ(cal(args()), -1);   // the earlier visit lies before every row
    EXPECT_TRUE(classified == false);
}

TEST_F(FeeEngine, ValuesThatDoNotConvertFail) {
    site.visit({.regno = 1});
    site.line({.regno = 1, .seq = 1, .hang = "x"});
    EXPECT_EQ(cal(args()), -1);
    site.run("UPDATE ocswch2011 SET owc_hang = '1'");
    site.run("UPDATE naewon SET onw_yage = NULL");
    EXPECT_EQ(cal(args()), -1);
}

// BonRate filters the visits unless it is F3 or F003, and always the lines.
TEST_F(FeeEngine, BonRateFiltersAndMarks) {
    site.visit({.regno = 1, .date = "20110302", .bonrate = "10"});
    site.visit({.regno = 2, .date = "20110303", .bonrate = "F3", .age = 40});
    site.line({.regno = 1, .seq = 1, .kum = 30000});
    site.line({.regno = 2, .seq = 1, .kum = 30000});
    CalArgs a = args();
    a.BonRate = "10";
    EXPECT_EQ(cal(a), 8);          // only the visit marked 10, with its mark
    a.BonRate = "F3";
    EXPECT_EQ(cal(a), 5);          // both visits; the first has no F3 lines; class 9 becomes 5
    a.Jin12 = true;
    EXPECT_EQ(cal(a), 6);          // 6 stays 6
    a.Jin12 = false;
    site.run("UPDATE naewon SET onw_bonrate = 'F003' WHERE onw_regno = 2");
    a.BonRate = "F003";
    EXPECT_EQ(cal(a), 9);          // no mapping
}

// Kind "13" and cause "E" read the inpatient rates: a blank outpatient column is no failure.
TEST_F(FeeEngine, InpatientVisitsReadTheInpatientRates) {
    site.run("UPDATE stndrate SET xst_bh13 = ''");
    site.visit({.regno = 1, .date = "20110302", .age = 40, .kind = "13"});
    site.line({.regno = 1, .seq = 1});
    CalArgs a = args();
    a.Kind = "13";
    EXPECT_EQ(cal(a), 9);
    a.Kind = "10";
    a.Cause = "E";
    site.visit({.regno = 2, .date = "20110302", .age = 40});
    site.line({.regno = 2, .seq = 1});
    EXPECT_EQ(cal(a), 3);
    a.Cause = "";
    EXPECT_EQ(cal(a), -1);
}

// Without a room the engine classifies once per date and age, over all the date's lines.
TEST_F(FeeEngine, WithoutARoomEachDateAndAgeOnce) {
    site.visit({.regno = 1, .date = "20110302"});
    site.visit({.regno = 2, .date = "20110302", .medroom = "02"});
    site.line({.regno = 1, .seq = 1, .kum = 8000});
    site.line({.regno = 2, .seq = 1, .kum = 8000});
    CalArgs a = args();
    EXPECT_EQ(cal(a), 1);          // room 01 alone: 8,000
    a.MedRoom = "";
    EXPECT_EQ(cal(a), 9);          // both rooms: 16,000
}

// hosinfo's in-house dispensing setting of the visit's date makes the in-house rule.
TEST_F(FeeEngine, InHouseDispensingFollowsHosinfo) {
    site.visit({.regno = 1, .date = "20110302"});
    site.line({.regno = 1, .seq = 1, .hang = "3", .gubun2 = "3", .kum = 18000, .excp = "01"});
    EXPECT_EQ(cal(args()), 1);
    site.run("UPDATE hosinfo SET bhi_hos37 = 'N'");
    EXPECT_EQ(cal(args()), 9);
}

TEST_F(FeeEngine, AMissingYearTableIsAnEngineError) {
    site.visit({.regno = 1, .date = "20120302", .regDate = "20120302"});
    EXPECT_EQ(cal(args("20120301", "20120331")), -1);
}

TEST_F(FeeEngine, OnlyReadsAndLeavesItsQueriesClosed) {
    site.visit({.regno = 1});
    site.line({.regno = 1, .seq = 1});
    const int mark = site.mark();
    cal(args());
    for (const QString& sql : site.sent(mark)) EXPECT_TRUE(sql.startsWith("SELECT")) << sql.toStdString();
    for (db::Query* q : {&site.dm->adoQry_cal, &site.dm->adoSubQry_cal, &site.dm->adoTmp_cal}) {
        EXPECT_FALSE(q->active());
        EXPECT_TRUE(q->SQL.isEmpty());
    }
}

}  // namespace
