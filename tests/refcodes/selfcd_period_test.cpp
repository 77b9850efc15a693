// A new validity period of the own fee codes of one claim code.
#include "refcodes/selfcd_period.h"

#include "server/server.h"
#include "support/site_form.h"

#include <gtest/gtest.h>

using testing_support::SiteForm;

namespace {

class SelfcdPeriod : public ::testing::Test {
protected:
    void ownCode(const QString& code, const QString& fdate, const QString& tdate, const QString& edi = "C5968006",
                 const QString& kind = "1") {
        site.run("INSERT INTO selfcd (bsc_code, bsc_fdate, bsc_tdate, bsc_edi, bsc_gubun2, bsc_name, bsc_mngrno, "
                 "bsc_gubun3, bsc_gubun33, bsc_gubun35, bsc_gubun36, bsc_gubun39, bsc_usechk, bsc_medroom, bsc_pack) "
                 "VALUES (?, ?, ?, ?, ?, ?, '3', '0', '0', '0', '0', '0', 'Y', '05', 'Y')",
                 {code, fdate, tdate, edi, kind, "name " + code});
    }
    QStringList periods(const QString& code) {
        return site.rows("SELECT bsc_fdate, bsc_tdate, bsc_edi, bsc_gubun3, bsc_gubun33, bsc_gubun35, bsc_gubun36, "
                         "bsc_gubun39, bsc_name, bsc_mngrno, bsc_usechk, bsc_medroom, bsc_pack FROM selfcd "
                         "WHERE bsc_code = ? ORDER BY bsc_fdate",
                         {code});
    }

    SiteForm site{{"old_site.sql", "refcodes_selfcd.sql"}};
    form::TForm1& f = site.f();
};

TEST_F(SelfcdPeriod, OpenPeriodSplitsOnTheDayBeforeAndASecondCallChangesNothing) {
    ownCode("FLU1", "20090101", "99991231");
    ownCode("FLU2", "20080101", "99991231");
    for (int run = 0; run < 2; ++run) {
        refcodes::Add_SelfcdFdate(f, "C5968006", "20100315");
        const QStringList expected = {"20090101|20100314|C5968006|0|0|0|0|0|name FLU1|3|Y|05|Y",
                                      // every copied column as before; the one left out takes its default
                                      "20100315|99991231|C5968006|1|1|1|1|1|name FLU1|3|Y|05|N"};
        EXPECT_EQ(periods("FLU1"), expected);
        EXPECT_EQ(periods("FLU2").size(), 2);
    }
}

TEST_F(SelfcdPeriod, RowsThatAreNotOpenFeeRowsOfTheCodeBeforeTheDateStay) {
    ownCode("SAME", "20100315", "99991231");            // begins on the date itself
    ownCode("LATER", "20100401", "99991231");           // begins after it
    ownCode("CLOSED", "20090101", "20091231");          // last row already closed
    ownCode("DRUG", "20090101", "99991231", "C5968006", "3");
    ownCode("MAT", "20090101", "99991231", "C5968006", "5");
    ownCode("OTHER", "20090101", "99991231", "C6095006");
    const QStringList before = site.rows("SELECT * FROM selfcd ORDER BY bsc_code, bsc_fdate");
    refcodes::Add_SelfcdFdate(f, "C5968006", "20100315");
    EXPECT_EQ(site.rows("SELECT * FROM selfcd ORDER BY bsc_code, bsc_fdate"), before);
    refcodes::Add_SelfcdFdate(f, "C6096006", "20100315");   // no own code of that claim code
    EXPECT_EQ(site.rows("SELECT * FROM selfcd ORDER BY bsc_code, bsc_fdate"), before);
}

TEST_F(SelfcdPeriod, TheDayBeforeIsACalendarDay) {
    const struct {
        const char* from;
        const char* dayBefore;
    } cases[] = {{"20110101", "20101231"}, {"20100301", "20100228"}, {"20080301", "20080229"}, {"20100315", "20100314"}};
    for (const auto& c : cases) {
        site.run("DELETE FROM selfcd");
        ownCode("A", "20000101", "99991231");
        refcodes::Add_SelfcdFdate(f, "C5968006", c.from);
        EXPECT_EQ(site.value("SELECT bsc_tdate FROM selfcd WHERE bsc_fdate = '20000101'"), c.dayBefore) << c.from;
    }
}

TEST_F(SelfcdPeriod, InvalidDateEndsTheCallBeforeAnyChange) {
    ownCode("A", "20000101", "99991231");
    EXPECT_THROW(refcodes::Add_SelfcdFdate(f, "C5968006", "20100230"), std::exception);
    EXPECT_EQ(periods("A").size(), 1);
    EXPECT_EQ(site.value("SELECT bsc_tdate FROM selfcd"), "99991231");
}

TEST_F(SelfcdPeriod, ARefusedCopyLeavesTheOldPeriodOpen) {
    ownCode("A", "20000101", "99991231");
    site.run("ALTER TABLE selfcd DELETE bsc_usechk");   // a column the copy names
    EXPECT_THROW(refcodes::Add_SelfcdFdate(f, "C5968006", "20100315"), std::exception);
    EXPECT_EQ(site.rows("SELECT bsc_fdate, bsc_tdate FROM selfcd"), QStringList{"20000101|99991231"});
}

// The old period's close failing (a stop between the two statements): the new period is undone
// with it, so the next call finds the code unsplit and splits it. Left there, the new period
// would make the next call pass the code by, open twice for good.
TEST_F(SelfcdPeriod, AFailedCloseUndoesTheNewPeriodAndTheNextCallSplitsTheCode) {
    ownCode("A", "20000101", "99991231");
    server::setFaultHook([](const QString& sql) {
        return sql.startsWith("UPDATE selfcd SET bsc_tdate") ? server::Fault::IoError : server::Fault::None;
    });
    EXPECT_THROW(refcodes::Add_SelfcdFdate(f, "C5968006", "20100315"), std::exception);
    server::setFaultHook({});
    EXPECT_EQ(site.rows("SELECT bsc_fdate, bsc_tdate FROM selfcd"), QStringList{"20000101|99991231"});
    refcodes::Add_SelfcdFdate(f, "C5968006", "20100315");
    EXPECT_EQ(site.rows("SELECT bsc_fdate, bsc_tdate FROM selfcd ORDER BY bsc_fdate"),
              (QStringList{"20000101|20100314", "20100315|99991231"}));
}

}  // namespace
