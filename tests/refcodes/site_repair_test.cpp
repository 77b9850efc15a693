// One site's repair of its May 2008 data, through its box.
#include "refcodes/site_repair.h"

#include "support/table_shape.h"

#include <gtest/gtest.h>

using namespace testing_support;

namespace {

TEST(OrlinQuantity, DoseOverDivisorWithTwoDecimals) {
    const struct {
        QVariant dose, div;
        const char* qty;
    } cases[] = {
        {"1", "3", "0.33"},  {"2", "3", "0.67"}, {"2", "4", "0.50"},  {"1", "8", "0.13"},
        {"10", "1", "10.00"}, {3, 2, "1.50"},    {" 1 ", "2", "0.50"}, {"1", "0", ""},
        {"1", QVariant(), ""}, {"", "1", ""},    {"x", "1", ""},      {"1", "0.0", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(refcodes::OrlinQuantity(c.dose, c.div), QString::fromLatin1(c.qty))
            << c.dose.toString().toStdString() << "/" << c.div.toString().toStdString();
}

struct SiteRepair : ::testing::Test {
    SiteForm site{{"old_site.sql", "runner_blocks_site.sql"}};
    form::TForm1& f = site.f();
    void TearDown() override { qunsetenv("TAVIX_ORLIN_PTNO"); }
};

TEST_F(SiteRepair, MayVisitsPrescriptionsAndOrdersAreRepaired) {
    qputenv("TAVIX_ORLIN_PTNO", "P2");
    runBoxes(f, {"chkOrlin"});
    EXPECT_EQ(site.rows("select onw_regno, onw_claim, onw_qua_seq from naewon order by onw_regno"),
              (QStringList{"1|Y|1", "2|Y|2", "3|N|1", "4||1", "5|<null>|1"}));
    EXPECT_EQ(site.rows("select odt_seq, odt_gubun6 from chdt2008 order by odt_seq"), (QStringList{"1|3", "2|1"}));
    // Lines of May whose code begins with "@" change; others, and lines without a quantity, stay.
    const QString untouched = "||1|1|01|01|1|1|1|1";
    EXPECT_EQ(site.rows("select owc_seq, owc_qty, owc_gubun5, owc_gubun6, owc_shang, owc_smok, owc_gubun33, owc_gubun35, "
                        "owc_gubun36, owc_gubun39 from ocswch2008 order by owc_seq"),
              (QStringList{"1|0.33|0|3|03|03|0|0|0|0", "2|0.50|0|3|03|03|0|0|0|0", "3" + untouched, "4" + untouched,
                           "5" + untouched, "6" + untouched, "7" + untouched}));
}

TEST_F(SiteRepair, WithoutTheSettingNoPatientsVisitChanges) {
    runBoxes(f, {"chkOrlin"});
    EXPECT_EQ(site.rows("select onw_qua_seq from naewon where onw_ptno = 'P2'"), QStringList{"1"});
    EXPECT_EQ(site.value("select owc_qty from ocswch2008 where owc_seq = 1"), "0.33");
}

TEST_F(SiteRepair, NoOrderOfMayStillRunsTheOtherSteps) {
    qputenv("TAVIX_ORLIN_PTNO", "P2");
    site.run("delete from ocswch2008");
    runBoxes(f, {"chkOrlin"});
    EXPECT_EQ(site.value("select onw_qua_seq from naewon where onw_regno = 2"), "2");
    EXPECT_EQ(site.value("select odt_gubun6 from chdt2008 where odt_seq = 1"), "3");
}

// Nothing is guarded: a missing order table ends the run after the first two steps.
TEST_F(SiteRepair, AMissingOrderTableEndsTheRunKeepingWhatWasDone) {
    site.run("drop table ocswch2008");
    f.setChecked("chkOrlin", true);
    EXPECT_THROW(shell::btnAddTable2008Click(f), std::exception);
    EXPECT_EQ(site.value("select onw_claim from naewon where onw_regno = 1"), "Y");
    EXPECT_EQ(site.value("select odt_gubun6 from chdt2008 where odt_seq = 1"), "3");
    EXPECT_TRUE(site.ui.boxes.empty());
}

}  // namespace
