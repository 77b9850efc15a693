// The fixed classes of fee codes and of the own codes billed under them.
#include "refcodes/fee_class_codes.h"

#include "support/site_form.h"

#include <gtest/gtest.h>

using testing_support::SiteForm;

namespace {

class FeeClassCodes : public ::testing::Test {
protected:
    FeeClassCodes() {
        site.script("ALTER TABLE ysuga ADD bys_state varchar(3) NULL DEFAULT '';\n"
                    "ALTER TABLE ysuga2 ADD bys_state varchar(3) NULL DEFAULT '';");
    }
    // One fee row (and one own code billed under it) per code, with a class to start from.
    void addCode(const QString& code, const QString& start = QStringLiteral("xxx")) {
        for (const char* t : {"ysuga", "ysuga2"})
            site.run(QStringLiteral("INSERT INTO %1 (bys_code, bys_date, bys_state) VALUES (?, '20100101', ?)").arg(t),
                     {code, start});
        site.run("INSERT INTO selfcd (bsc_code, bsc_fdate, bsc_edi, bsc_state) VALUES (?, '20100101', ?, ?)",
                 {"S" + code, code, start});
    }
    QString feeClass(const QString& table, const QString& code) {
        return site.value(QStringLiteral("SELECT bys_state FROM %1 WHERE bys_code = ?").arg(table), {code});
    }
    QString ownClass(const QString& code) { return site.value("SELECT bsc_state FROM selfcd WHERE bsc_edi = ?", {code}); }

    SiteForm site{{"old_site.sql", "refcodes_selfcd.sql"}};
    form::TForm1& f = site.f();
};

TEST_F(FeeClassCodes, ClassBoundaries) {
    struct Case {
        const char* code;
        const char* fee;   // class in the fee table; "xxx" is the class it had
        const char* own;   // class of the own code billed under it
    };
    const Case cases[] = {
        {"B0270999", "001", "001"},   // upper bound of the first range belongs to it
        {"B0271000", "xxx", "xxx"},   // between the first and the second range
        {"B0499999", "002", "002"},   // a lower bound belongs to its range
        {"B0499998", "xxx", "xxx"},
        {"B3084000", "010", "xxx"},   // the own-code range of class 010 ends at B3083999
        {"B3084999", "010", "xxx"},
        {"B3083500", "010", "010"},
        {"C2410", "xxx", "xxx"},      // a code that begins a longer bound sorts below it
        {"C2410999", "008", "008"},
        {"CA245000", "011", "011"},   // second range of class 011
        {"F0955000", "030", "030"},   // inside both overlapping ranges of class 030
        {"E6545000", "033", "033"},
        {"C8610999", "039", "039"},   // last class of block 1
        {"MM151", "003", "003"},
        {"MM070", "001", "001"},
        {"MM071", "xxx", "xxx"},
        {"MM0301", "xxx", "xxx"},     // sorts above MM030
        {"MM030", "001", "001"},
        {"MM300", "004", "004"},
        {"MM400", "004", "004"},
        {"G1234", "001", "001"},
        {"GZ", "001", "001"},
        {"HA123", "002", "002"},
        {"HC9", "003", "003"},
        {"HD0001", "004", "004"},
        {"HB123", "xxx", "xxx"},
        {"M0030999", "001", "001"},   // Between: both bounds included
        {"M0155999", "001", "001"},
        {"SC027999", "001", "001"},
        {"N7130000", "003", "003"},
        {"Q7776999", "031", "031"},
        {"Q7777000", "xxx", "xxx"},
    };
    for (const Case& c : cases) addCode(c.code);
    f.HosJong = "1";
    refcodes::Update_SugaState(f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(feeClass("ysuga", c.code), c.fee);
        EXPECT_EQ(feeClass("ysuga2", c.code), "xxx");   // a clinic leaves the hospital table alone
        EXPECT_EQ(ownClass(c.code), c.own);
    }
    EXPECT_EQ(f.statusBar().panels[1], QString::fromUtf8("수가분류명칭추가"));
}

TEST_F(FeeClassCodes, StatementsInBlockOrderAndASecondRunChangesNothing) {
    addCode("B0100000");
    addCode("QA925000");
    for (const char* jong : {"2", ""}) {
        SCOPED_TRACE(jong);
        f.HosJong = jong;
        const int since = site.mark();
        refcodes::Update_SugaState(f);
        const QStringList sent = site.sent(since);
        ASSERT_EQ(sent.size(), 238);
        EXPECT_EQ(sent[0], "Update ysuga2 Set \nbys_state='001'\nWhere bys_code >= 'B0000000' AND bys_code <= 'B0270999'");
        EXPECT_EQ(sent[9], "Update ysuga2 Set \nbys_state='010'\nWhere bys_code >= 'B2999999' AND bys_code <= 'B3084999'");
        EXPECT_EQ(sent[45], "Update SELFCD Set \nbsc_state='001'\nWhere bsc_edi >= 'B0000000' AND bsc_edi <= 'B0270999'");
        EXPECT_EQ(sent[54], "Update SELFCD Set \nbsc_state='010'\nWhere bsc_edi >= 'B2999999' AND bsc_edi <= 'B3083999'");
        EXPECT_EQ(sent[90], "Update ysuga2 Set \nbys_state='001'\nWhere bys_code >= 'MM010' and bys_code <= 'MM030'");
        EXPECT_EQ(sent[91], "Update ysuga2 Set \nbys_state='001'\nWhere bys_code = 'MM070'");
        EXPECT_EQ(sent[126], "Update ysuga2 Set \nbys_state='001'\nWhere bys_code like 'G%'");
        EXPECT_EQ(sent[130], "Update SELFCD Set \nbsc_state='001'\nWhere bsc_edi like 'G%'");
        EXPECT_EQ(sent[134], "Update ysuga2 Set \nbys_state='001'\nWhere bys_code Between 'M0030999' AND 'M0155999'");
        EXPECT_EQ(sent[237], "Update SELFCD Set \nbsc_state='031'\nWhere bsc_edi Between 'Q7610999' AND 'Q7776999'");
        EXPECT_EQ(feeClass("ysuga2", "B0100000"), "001");
        EXPECT_EQ(feeClass("ysuga2", "QA925000"), "017");
        EXPECT_EQ(feeClass("ysuga", "QA925000"), "xxx");
        EXPECT_EQ(ownClass("QA925000"), "017");
    }
}

TEST_F(FeeClassCodes, OwnCodesWithoutClassColumnEndTheRunAfterTheFirstBlock) {
    addCode("B0100000");
    site.run("ALTER TABLE selfcd DELETE bsc_state");
    f.HosJong = "1";
    const int since = site.mark();
    EXPECT_THROW(refcodes::Update_SugaState(f), std::exception);
    const QStringList sent = site.sent(since);
    ASSERT_EQ(sent.size(), 46);   // the 45 fee-table statements, then the failing own-code one
    EXPECT_TRUE(sent.last().startsWith("Update SELFCD Set "));
    EXPECT_EQ(feeClass("ysuga", "B0100000"), "001");
}

}  // namespace
