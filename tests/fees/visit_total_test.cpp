#include "fees/visit_total.h"

#include "engine_site.h"

#include <gtest/gtest.h>

using fees::LineRules;
using fees::OrderLine;
using fees::SumVisitLines;
using fees::VisitSum;

namespace {

// A covered fee line of item 1 (coverage "0"), 1,000 won.
OrderLine fee(qint64 kum = 1000) { return {"1", "1", "", "1", "0", "", QString::number(kum), "AA100", "", "", ""}; }
// An in-house drug line of item 3 with exception code "01".
OrderLine drug(qint64 kum = 1000) { return {"3", "1", "", "3", "0", "01", QString::number(kum), "641600710", "", "", ""}; }

LineRules outpatient(const char* date = "20110301") {
    return {"10", date, date, "21", "21", "", "", "Y"};
}

TEST(VisitTotal, SumsCutsAndFlagsTheCasesOfTheRules) {
    struct Case {
        const char* what;
        QList<OrderLine> lines;
        LineRules rules;
        double gasan;
        qint64 total;
        bool inRx, inHouse;
    };
    auto with = [](auto x, auto change) { change(x); return x; };
    const LineRules out = outpatient();
    const Case cases[] = {
        {"surcharge on the marked amount", {fee(), with(fee(), [](auto& l) { l.gubun1 = "2"; })}, out, 0.15, 2150, false, false},
        {"cut to whole tens", {fee(1001), with(fee(1001), [](auto& l) { l.gubun1 = "2"; })}, out, 0.15, 2150, false, false},
        {"surcharge rounded half away from zero: 7 + 1002 + 250.5 -> 1260",
         {fee(7), with(fee(1002), [](auto& l) { l.gubun1 = "2"; })}, out, 0.25, 1260, false, false},
        {"chkind 1 counts nothing, flags nothing", {with(drug(), [](auto& l) { l.chkind = "1"; })}, out, 0.15, 0, false, false},
        {"in-house drug: both flags", {drug()}, out, 0.15, 1000, true, true},
        {"in-house flag needs hos37",
         {drug()}, with(out, [](auto& r) { r.hos37 = "N"; }), 0.15, 1000, true, false},
        {"outside prescription counts nothing, flags nothing", {with(drug(), [](auto& l) { l.excp = ""; })}, out, 0.15, 0, false, false},
        {"exception 99 flags nothing", {with(drug(), [](auto& l) { l.excp = "99"; })}, out, 0.15, 1000, false, false},
        {"coverage 1 and 2 count nothing",
         {with(fee(), [](auto& l) { l.coverage = "1"; }), with(fee(), [](auto& l) { l.coverage = "2"; })}, out, 0.15, 0, false, false},
        {"coverage 3 fee line counts nothing", {with(fee(), [](auto& l) { l.coverage = "3"; })}, out, 0.15, 0, false, false},
        {"item 21, sub-items 1 and 2 only",
         {with(fee(), [](auto& l) { l.hang = "21"; l.mok = "1"; }), with(fee(), [](auto& l) { l.hang = "21"; l.mok = "3"; }),
          with(fee(), [](auto& l) { l.hang = "21"; l.mok = "2"; l.gubun1 = "2"; })}, out, 0.15, 1000, false, false},
        {"type 11: no coverage column",
         {with(fee(), [](auto& l) { l.coverage = ""; }), with(drug(), [](auto& l) { l.coverage = ""; l.excp = ""; })},
         with(out, [](auto& r) { r.jogubun = "11"; r.insType = "11"; }), 0.15, 1000, false, false},
        {"July 2011: price adjustment subtracted",
         {with(drug(3000), [](auto& l) { l.tmp8 = "120"; l.tmp9 = "360"; })}, outpatient("20110701"), 0, 2640, true, true},
        {"July 2011: empty owc_tmp9 subtracts nothing",
         {with(drug(3000), [](auto& l) { l.tmp8 = "120"; })}, outpatient("20110701"), 0, 3000, true, true},
        {"June 2011: no adjustment",
         {with(drug(3000), [](auto& l) { l.tmp8 = "120"; l.tmp9 = "360"; })}, outpatient("20110630"), 0, 3000, true, true},
        {"owc_tmp8 0: no adjustment",
         {with(drug(3000), [](auto& l) { l.tmp8 = "0"; l.tmp9 = "360"; })}, outpatient("20110701"), 0, 3000, true, true},
        {"kind 31: only item-21 amounts",
         {fee(), with(fee(700), [](auto& l) { l.hang = "21"; }), with(fee(500), [](auto& l) { l.gubun1 = "2"; })},
         with(out, [](auto& r) { r.kind = "31"; }), 0.15, 700, false, false},
        {"kind 31 before 2009: nothing counts",
         {with(fee(700), [](auto& l) { l.hang = "21"; })},
         with(out, [](auto& r) { r.kind = "31"; r.fromDate = "20081231"; }), 0.15, 0, false, false},
        {"all lines passed over: total 0", {with(fee(), [](auto& l) { l.chkind = "1"; })}, out, 0.15, 0, false, false},
        {"haemodialysis: only O9991 lines",
         {fee(), with(fee(2000), [](auto& l) { l.ediCode = "o9991"; })}, with(out, [](auto& r) { r.hemo = "Y"; }), 0.15, 2000, false, false},
        {"negative sums cut towards zero", {fee(-1238)}, out, 0.15, -1230, false, false},
        {"one-digit negative sum", {fee(-7)}, out, 0.15, -10, false, false},
        {"kind with 4 second: InRx only without public burden",
         {with(drug(), [](auto& l) { l.coverage = "1"; })}, with(out, [](auto& r) { r.kind = "14"; }), 0.15, 0, true, false},
        {"... and not with one",
         {with(drug(), [](auto& l) { l.coverage = "1"; })}, with(out, [](auto& r) { r.kind = "14"; r.gongSang = "G1"; }), 0.15, 0, false, false},
    };
    for (const Case& c : cases) {
        const VisitSum s = SumVisitLines(c.lines, c.rules, c.gasan);
        EXPECT_EQ(s.total, c.total) << c.what;
        EXPECT_EQ(s.inRxFlag, c.inRx) << c.what;
        EXPECT_EQ(s.inHouseFlag, c.inHouse) << c.what;
    }
}

TEST(VisitTotal, ValuesThatAreNoNumbersFail) {
    auto with = [](OrderLine l, auto change) { change(l); return l; };
    const QList<OrderLine> bad[] = {
        {with(fee(), [](auto& l) { l.hang = "A"; })},
        {with(fee(), [](auto& l) { l.mok = ""; })},
        {with(drug(), [](auto& l) { l.tmp8 = "1.5"; l.tmp9 = "10"; })},
        {with(drug(), [](auto& l) { l.tmp8 = "120"; l.tmp9 = "x"; })},
        // a line that does not count is read all the same
        {with(fee(), [](auto& l) { l.hang = "A"; l.chkind = "1"; })},
    };
    for (const auto& lines : bad) EXPECT_THROW(SumVisitLines(lines, outpatient("20110701"), 0.15), fees::CalFailure);
}

TEST(VisitTotal, CoverageColumnFollowsTheInsuranceType) {
    const std::pair<const char*, const char*> cases[] = {
        {"21", "owc_gubun3"}, {"41", "owc_gubun3"}, {"31", "owc_gubun33"}, {"51", "owc_gubun35"},
        {"61", "owc_gubun36"}, {"91", "owc_gubun39"}, {"92", "owc_gubun3"}, {"11", ""}, {"", ""}};
    for (const auto& [type, col] : cases) EXPECT_EQ(fees::coverageColumn(type), QLatin1String(col)) << type;
}

// The lines of the visit: joined by every key column, without cancelled lines, by item then
// sequence; with a room the visit's own, without one every visit of the date.
TEST(VisitTotal, SelectsTheStandingLinesOfTheVisit) {
    testing_support::EngineSite site;
    site.visit({.regno = 1});
    site.visit({.regno = 2, .medroom = "02"});
    site.visit({.regno = 3, .mngrno = "2"});
    site.line({.regno = 1, .seq = 2, .hang = "3", .kum = 30});
    site.line({.regno = 1, .seq = 1, .hang = "3", .kum = 20});
    site.line({.regno = 1, .seq = 3, .hang = "1", .kum = 10});
    site.line({.regno = 1, .seq = 4, .kum = 99, .cancelled = true});
    site.line({.regno = 2, .seq = 1, .kum = 40});
    site.line({.regno = 3, .seq = 1, .kum = 50});
    // a line whose department differs from its visit's is not the visit's
    site.line({.regno = 1, .seq = 5, .kum = 60});
    site.run("UPDATE ocswch2011 SET owc_kwa = '09' WHERE owc_regno = 1 AND owc_seq = 5");

    auto kums = [&](const fees::VisitKey& k) {
        QStringList out;
        for (const OrderLine& l : fees::SelectVisitLines(*site.calRun, k)) out << l.kum;
        return out;
    };
    EXPECT_EQ(kums({"1", "10", "20110301", "P1", "01", "21", "1", "", ""}), (QStringList{"10", "20", "30"}));
    EXPECT_EQ(kums({"", "10", "20110301", "P1", "", "21", "1", "", ""}), (QStringList{"40", "10", "20", "30"}));
    EXPECT_EQ(kums({"3", "10", "20110301", "P1", "01", "21", "2", "", ""}), (QStringList{"50"}));
    EXPECT_TRUE(kums({"1", "10", "20110301", "P1", "01", "21", "1", "20", ""}).isEmpty());
    EXPECT_TRUE(kums({"1", "10", "20110301", "P1", "01", "21", "1", "", "Y"}).isEmpty());
    // the coverage column of the visit's type
    site.run("UPDATE ocswch2011 SET owc_gubun3 = '9', owc_gubun33 = '7'");
    const QList<OrderLine> lines = fees::SelectVisitLines(*site.calRun, {"2", "10", "20110301", "P1", "02", "21", "1", "", ""});
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].coverage, "9");
    // a date without a four-digit year names no table
    EXPECT_THROW(fees::SelectVisitLines(*site.calRun, {"1", "10", "201;0301", "P1", "01", "21", "1", "", ""}),
                 fees::CalFailure);
}

}  // namespace
