#include "prices/obstetric_move2010.h"

#include "shell/runner.h"
#include "form/err_log.h"
#include "platform/cp949.h"
#include "support/site_form.h"

#include <QFile>
#include <gtest/gtest.h>

using testing_support::SiteForm;

namespace {

TEST(ObstetricNewCode, TheSixthCharacterBecomes3AndShortCodesGetTwoZeros) {
    struct Case {
        const char* old;
        const char* code;
    } cases[] = {
        {"R4321500", "R4321300"}, {"R43215", "R4321300"}, {"R4321", "R4321300"},
        {"R432159", "R432139"},   {"R4321510", "R4321310"},
    };
    for (const Case& c : cases) EXPECT_EQ(prices::ObstetricNewCode(QLatin1String(c.old)), QLatin1String(c.code)) << c.old;
}

class ObstetricMove : public ::testing::Test {
protected:
    void SetUp() override {
        site.f().setChecked("ChkOne", true);
        site.f().HosJong = "1";
        site.f().GeneralPriceRule = "2";
        site.f().SugaRate = "150";
        site.f().YakaRate = "120";
        site.script(R"(
insert into ysuga values ('R4321500', '20100701', '08', '01', '2', '1', '분만', 0, '345.6', '9', '', '', '', '');
insert into ysuga values ('R4321300', '20100701', '08', '01', '2', '1', '분만', 52000, '345.6', '9', '', '', '', '');
insert into ysuga2 values ('R4321300', '20100701', '08', '01', '2', '1', '분만', 51000, '345.6', '9', '', '', '', '');
insert into ysuga values ('R4322', '20100701', '08', '01', '2', '1', '분만', 0, '12', '9', '', '', '', '');
insert into selfcd (bsc_code, bsc_fdate, bsc_tdate, bsc_edi, bsc_gubun2, bsc_gubun3, bsc_mngrno, bsc_name)
  values ('OB1', '20070101', '20081231', 'R4321500', '1', '0', '2', '분만1');
insert into selfcd (bsc_code, bsc_fdate, bsc_tdate, bsc_edi, bsc_gubun2, bsc_gubun3, bsc_mngrno, bsc_name)
  values ('OB1', '20090101', '99991231', 'R4321500', '1', '0', '2', '분만1');
insert into selfcd (bsc_code, bsc_fdate, bsc_tdate, bsc_edi, bsc_gubun2, bsc_gubun3, bsc_mngrno, bsc_name)
  values ('OB2', '20090101', '99991231', 'R4321500', '1', '1', '2', '비급여 분만');
insert into selfcd (bsc_code, bsc_fdate, bsc_tdate, bsc_edi, bsc_gubun2, bsc_gubun3, bsc_mngrno, bsc_name)
  values ('OB3', '20090101', '99991231', 'R4322', '1', '0', '2', '분만3');
)");
    }
    void runBox() {
        site.f().setChecked("chkObgy201007", true);
        shell::btnAddTable2008Click(site.f());
        site.f().setChecked("chkObgy201007", false);
    }

    SiteForm site{{"old_site.sql", "tariffs_site.sql"}};
};

TEST_F(ObstetricMove, ACoveredOwnCodeMovesToTheNewCodeAtItsListPrice) {
    runBox();
    EXPECT_EQ(site.rows("select bsc_fdate, bsc_tdate, bsc_edi, bsc_name, bsc_mngrno from selfcd where bsc_code = 'OB1' "
                       "order by bsc_fdate"),
              QStringList({QStringLiteral("20070101|20081231|R4321500|분만1|2"),   // an earlier period keeps its end
                           QStringLiteral("20090101|20100630|R4321500|분만1|2"),
                           QStringLiteral("20100701|99991231|R4321300|분만1|2")}));
    // The general price follows the drug percentage (120 %), not the fee one (150 %), although
    // these are fee codes.
    EXPECT_EQ(site.rows("select bcd_code, bcd_edi, bcd_date, bcd_mngrno, bcd_danga, bcd_idanga, bcd_outkum, bcd_jumsu, "
                       "bcd_kind, bcd_maxdan from selfcd_danga"),
              QStringList({"OB1|R4321300|20100701|2|52000|62400|0|345.6||52000"}));
    // Not covered: not moved. A code whose new code the list lacks: not moved.
    EXPECT_EQ(site.rows("select bsc_code, bsc_tdate from selfcd where bsc_code in ('OB2', 'OB3')"),
              QStringList({"OB2|99991231", "OB3|99991231"}));

    // A second run selects nothing: the old periods are closed.
    const QStringList before = site.rows("select * from selfcd order by 1, 2");
    runBox();
    EXPECT_EQ(site.rows("select * from selfcd order by 1, 2"), before);
}

TEST_F(ObstetricMove, AHospitalTakesTheNewPriceFromItsOwnListAndOtherRulesTheListPrice) {
    site.f().HosJong = "2";
    site.f().GeneralPriceRule = "1";
    runBox();
    EXPECT_EQ(site.rows("select bcd_edi, bcd_danga, bcd_idanga, bcd_maxdan from selfcd_danga"),
              QStringList({"R4321300|51000|51000|51000"}));
}

// The run that could not move it is left undone, naming the list row it waits for, also when
// the list holds the code without a price; the next run moves it.
TEST_F(ObstetricMove, AnOwnCodeWaitsUntilTheListHoldsItsNewCode) {
    runBox();
    EXPECT_EQ(site.value("select bsc_edi from selfcd where bsc_code = 'OB3' and bsc_tdate = '99991231'"), "R4322");
    EXPECT_EQ(site.ui.boxTexts().last(), testing_support::runnerUndone({"ysuga R4322300 (자체코드 OB3)"}));
    site.exec("alter table ysuga modify bys_danga integer null");   // a site's list that allows it
    site.exec("insert into ysuga values ('R4322300', '20100701', '08', '01', '2', '1', '분만', NULL, '12', '9', '', '', '', '')");
    site.ui.boxes.clear();
    runBox();
    EXPECT_EQ(site.value("select bsc_edi from selfcd where bsc_code = 'OB3' and bsc_tdate = '99991231'"), "R4322");
    EXPECT_EQ(site.ui.boxTexts().last(), testing_support::runnerUndone({"ysuga R4322300 (자체코드 OB3)"}));
    // Its new code R4322300 ("R4322" + "3" + "00") arrives with its price in a later list.
    site.exec("update ysuga set bys_danga = 30000 where bys_code = 'R4322300'");
    site.ui.boxes.clear();
    runBox();
    EXPECT_FALSE(site.ui.boxTexts().join('|').contains(QStringLiteral("끝나지 않았습니다"))) << site.ui.boxTexts().join('|').toStdString();
    EXPECT_EQ(site.rows("select bsc_fdate, bsc_tdate, bsc_edi from selfcd where bsc_code = 'OB3' order by 1"),
              QStringList({"20090101|20100630|R4322", "20100701|99991231|R4322300"}));
    EXPECT_EQ(site.value("select bcd_danga || '/' || bcd_idanga || '/' || bcd_jumsu from selfcd_danga where bcd_code = 'OB3'"),
              "30000/36000/12");
}

// A junk row of the site's list at the new code, priced -1: no price row from it, the own code
// stays on its old code and the run waits for the list's price, the task log naming the row.
TEST_F(ObstetricMove, ANewCodePricedBelowZeroIsNotMovedTo) {
    site.exec("insert into ysuga values ('R4322300', '20100701', '08', '01', '2', '1', '분만', -1, '12', '9', '', '', '', '')");
    runBox();
    EXPECT_EQ(site.value("select bsc_edi from selfcd where bsc_code = 'OB3' and bsc_tdate = '99991231'"), "R4322");
    EXPECT_EQ(site.value("select count(*) from selfcd_danga where bcd_code = 'OB3'"), "0");
    EXPECT_EQ(site.ui.boxTexts().last(),
              testing_support::runnerUndone({QStringLiteral("ysuga R4322300 (자체코드 OB3) (단가(-1)가 음수)")}));
    QFile errLog(form::errLogPath());
    ASSERT_TRUE(errLog.open(QIODevice::ReadOnly));
    EXPECT_TRUE(errLog.readAll().contains(platform::toCp949(
        QStringLiteral("- ysuga R4322300 20100701: 단가(-1)가 음수여서 자체코드 OB3의 새 청구코드로의 이동을 보류했습니다.\r\n"))));
}

// A price row the table refuses: the new period is there but the old one stays open, the row is
// named and the run left undone; once the site's column takes it, the next run ends the move.
TEST_F(ObstetricMove, ARefusedPriceRowLeavesTheOldPeriodOpenUntilItGoesIn) {
    site.exec("alter table selfcd_danga modify bcd_jumsu varchar(3) null");
    runBox();
    EXPECT_TRUE(site.ui.boxTexts().join('|').contains(
        "selfcd_danga OB1 R4321300 20100701 (Right truncation of string data (column 'bcd_jumsu' of table "
        "'selfcd_danga'))"))
        << site.ui.boxTexts().join('|').toStdString();
    EXPECT_EQ(site.rows("select bsc_fdate, bsc_tdate, bsc_edi from selfcd where bsc_code = 'OB1' and bsc_fdate >= '20090101' "
                       "order by 1"),
              QStringList({"20090101|99991231|R4321500", "20100701|99991231|R4321300"}));
    site.exec("alter table selfcd_danga modify bcd_jumsu varchar(10) null");
    runBox();
    EXPECT_EQ(site.rows("select bsc_fdate, bsc_tdate, bsc_edi from selfcd where bsc_code = 'OB1' and bsc_fdate >= '20090101' "
                       "order by 1"),
              QStringList({"20090101|20100630|R4321500", "20100701|99991231|R4321300"}));
    EXPECT_EQ(site.rows("select bcd_edi, bcd_danga, bcd_jumsu from selfcd_danga where bcd_code = 'OB1'"),
              QStringList{"R4321300|52000|345.6"});
}

TEST_F(ObstetricMove, ARateThatIsNotAWholeNumberEndsTheRun) {
    site.f().YakaRate = "";
    EXPECT_THROW(runBox(), form::RunError);
}

}  // namespace
