/*
 * Checks the co-payment classifier Cal_Bonin against a table of visits. Each visit starts from one
 * clinic default and is varied by a lambda, and every case is classified with the same rates()
 * thresholds, so the expected class depends only on the fields that case changes. Two further
 * tests check that classifying leaves the passed rate set's limits as they were, and that an
 * insurance type that is not a number throws CalFailure instead of giving a class.
 */
#include "fees/copay_class.h"

#include <gtest/gtest.h>

using fees::BoninInput;
using fees::Cal_Bonin;
using fees::StndRateSet;

namespace {

// A clinic's outpatient visit of type 21 without marks; the rates FlatLimit 15000,
// ElderFlatLimit 15000, AgeLimit 65 and InHouseLimit 20000.
BoninInput clinic(const char* date, int age, qint64 total) {
    // Only these fields are set here; each flag or cause a case relies on is set by that case's
    // own lambda.
    BoninInput in;
    in.insType = "21";
    in.kind = "10";
    in.grade = "1";
    in.visitDate = date;
    in.age = age;
    in.total = total;
    return in;
}

// FlatLimit and ElderFlatLimit are equal, so the elder and younger flat cases differ by rule
// rather than threshold: at age 64, 15000 gives class 0 and so does 12000.
StndRateSet rates() {
    StndRateSet r;
    r.FlatLimit = 15000;
    r.ElderFlatLimit = 15000;
    r.AgeLimit = 65;
    r.InHouseLimit = 20000;
    return r;
}

TEST(CalBonin, ClassifiesTheCasesOfTheRules) {
    struct Case {
        const char* what;
        BoninInput in;
        int cls;
    };
    // in is taken by value, changed through a reference and returned, so a single clinic() call
    // yields a variant without a named variable.
    auto with = [](BoninInput in, auto change) { change(in); return in; };
    // Worked cases: an elder at 18000 is over the 15000 flat limit and gets 9, but with
    // inHouseFlag the 20000 in-house limit applies and gives 1, while 20010 gives 9. The in-house
    // rule also needs a date from 201101 and an age of at least 65.
    const Case cases[] = {
        {"elder under the flat limit", clinic("20110301", 70, 14990), 1},
        {"elder in-house dispensing", with(clinic("20110301", 70, 18000), [](auto& i) { i.inHouseFlag = true; }), 1},
        {"elder above the flat limit, no in-house drug", clinic("20110301", 70, 18000), 9},
        {"elder above the in-house limit", with(clinic("20110301", 70, 20010), [](auto& i) { i.inHouseFlag = true; }), 9},
        {"in-house rule starts with 201101",
         with(clinic("20101001", 70, 18000), [](auto& i) { i.inHouseFlag = true; }), 9},
        {"in-house rule needs the age limit",
         with(clinic("20110301", 64, 18000), [](auto& i) { i.inHouseFlag = true; }), 9},
        {"under the age limit, flat", clinic("20110301", 64, 12000), 0},
        {"flat limit inclusive", clinic("20110301", 64, 15000), 0},
        {"child", clinic("20090101", 3, 30000), 7},
        {"child with BonRate 20", with(clinic("20090101", 3, 30000), [](auto& i) { i.bon20 = true; }), 8},
        {"child rule starts 200708", clinic("20070701", 3, 30000), 9},
        {"cause H", with(clinic("20110301", 40, 30000), [](auto& i) { i.cause = "H"; }), 2},
        {"type 52 stays 0 with cause H",
         with(clinic("20110301", 40, 30000), [](auto& i) { i.insType = "52"; i.cause = "H"; }), 0},
        {"category 12 without in-house drug",
         with(clinic("20090101", 70, 8000), [](auto& i) { i.jin12 = true; }), 6},
        {"category 12 with in-house drug",
         with(clinic("20090101", 70, 8000), [](auto& i) { i.jin12 = true; i.inRxFlag = true; }), 1},
        {"inpatient with BonRate 0", with(clinic("20110301", 40, 30000), [](auto& i) { i.kind = "13"; i.bon0 = true; }), 8},
        {"inpatient", with(clinic("20110301", 40, 30000), [](auto& i) { i.kind = "13"; }), 9},
        {"cause E", with(clinic("20110301", 40, 30000), [](auto& i) { i.cause = "E"; }), 3},
        {"grade 4", with(clinic("20110301", 40, 30000), [](auto& i) { i.grade = "4"; }), 0},
        {"grade 4, cause H", with(clinic("20110301", 40, 30000), [](auto& i) { i.grade = "4"; i.cause = "H"; }), 2},
        {"grade 2, no flat branch", with(clinic("20110301", 40, 3000), [](auto& i) { i.grade = "2"; }), 9},
        {"grade 2, BonRate 5", with(clinic("20110301", 40, 3000), [](auto& i) { i.grade = "2"; i.bon5 = true; }), 8},
        {"grade 2, type 35 unclassified",
         with(clinic("20110301", 40, 3000), [](auto& i) { i.grade = "2"; i.insType = "35"; }), 0},
        {"grade 2, child", with(clinic("20110301", 3, 3000), [](auto& i) { i.grade = "2"; }), 7},
        {"grade 3, type 21, total 0", with(clinic("20110301", 40, 0), [](auto& i) { i.grade = "3"; }), 9},
        {"grade 3, type 24", with(clinic("20110301", 40, 30000), [](auto& i) { i.grade = "3"; i.insType = "24"; }), 9},
        {"grade 3, type 24, BonRate 10",
         with(clinic("20110301", 40, 30000), [](auto& i) { i.grade = "3"; i.insType = "24"; i.bon10 = true; }), 0},
        {"grade 1, type 25", with(clinic("20110301", 40, 30000), [](auto& i) { i.insType = "25"; }), 0},
        {"grade 3, type 36", with(clinic("20110301", 40, 30000), [](auto& i) { i.grade = "3"; i.insType = "36"; }), 9},
        {"type 31 is always flat", with(clinic("20110301", 40, 90000), [](auto& i) { i.insType = "31"; }), 0},
        {"type 21 before 200509", clinic("20050801", 40, 30000), 9},
        {"type 21 before 200509, BonRate 10", with(clinic("20050801", 40, 30000), [](auto& i) { i.bon10 = true; }), 9},
        {"type 21, BonRate 10", with(clinic("20110301", 40, 30000), [](auto& i) { i.bon10 = true; }), 8},
        {"BonRate 5 leaves the flat branch", with(clinic("20110301", 70, 1000), [](auto& i) { i.bon5 = true; }), 8},
    };
    // rates() is rebuilt for each case so no case can see a set altered by an earlier one; c.what
    // names the failing case.
    for (const Case& c : cases) EXPECT_EQ(Cal_Bonin(c.in, rates()), c.cls) << c.what;
}

// The category-12 elder visit is the table case that gives class 6; r is passed as a named
// variable, and its limits are read back afterwards.
TEST(CalBonin, AdjustsNoLimitOfTheRateSet) {
    StndRateSet r = rates();
    BoninInput in = clinic("20090101", 70, 8000);
    in.jin12 = true;
    Cal_Bonin(in, r);
    EXPECT_EQ(r.AgeLimit, 65);
    EXPECT_EQ(r.FlatLimit, 15000);
}

// The same type "2A" makes the rate lookup report failure; here the classifier throws.
TEST(CalBonin, AnInsuranceTypeThatIsNoNumberFails) {
    BoninInput in = clinic("20110301", 70, 1000);
    in.insType = "2A";
    EXPECT_THROW(Cal_Bonin(in, rates()), fees::CalFailure);
}

}  // namespace
