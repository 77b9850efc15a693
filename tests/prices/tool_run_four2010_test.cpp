/*
 * Tests the 2010 tool task 4, run through the table-adding button with chkTool20104 ticked. It
 * loads a drug, a fee and a material release file from the site's data folder into yyaka, ysuga
 * and ysuga2, and yjaeryo, and reprices clinic fee own codes. The fixture recreates yyaka from the
 * YyakaTable layout, creates yjaeryo, and copies the three fixture files into the mapped data
 * folder. The first test checks every kind of row put. The second checks that a mismatching drug
 * file puts none of its rows and a missing material file is reported, while the fee file still
 * goes in.
 */
#include "prices/tool_run_four2010.h"

#include "platform/drive.h"

#include "prices/drug_lists.h"
#include "prices/material_prices.h"
#include "shell/runner.h"
#include "support/site_form.h"

#include <QFile>
#include <gtest/gtest.h>

using testing_support::SiteForm;

namespace {

class ToolRunFour : public ::testing::Test {
protected:
    void SetUp() override {
        site.f().setChecked("ChkOne", true);
        site.f().HosJong = "1";
        // The yyaka made by the site scripts is dropped so the test runs against the YyakaTable
        // layout.
        site.exec("drop table yyaka");
        site.exec(prices::YyakaTable().createText());
        site.exec(prices::YjaeryoTable().createText());
        for (const char* name : {"tool4yaka_20100101.dat", "tool4suga_20100101.dat", "tool4jaeryo_20100101.dat"})
            releaseFile(name);
    }
    void releaseFile(const char* name) {
        QFile in(testing_support::sourceDir() + "/tests/fixtures/data/" + name);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        site.drive.writeFile(QStringLiteral("C:\\Tavix\\Db\\Data\\") + name, in.readAll());
    }
    // The box is ticked only around the one button call, so it stays unticked for anything done
    // after the run.
    void runBox() {
        site.f().setChecked("chkTool20104", true);
        shell::btnAddTable2008Click(site.f());
        site.f().setChecked("chkTool20104", false);
    }

    SiteForm site{{"old_site.sql", "tariffs_site.sql"}};
};

TEST_F(ToolRunFour, TheReleaseRowsArePutAndTheFeeCodesConverted) {
    site.script(R"(
insert into yyaka (byy_code, byy_date, byy_hang, byy_mok, byy_gubun1, byy_gubun2, byy_name, byy_danga)
  values ('65000026J', '20090821', '03', '01', '1', '3', '옛 약품', 500);
insert into yyaka (byy_code, byy_date, byy_hang, byy_mok, byy_gubun1, byy_gubun2, byy_name, byy_danga)
  values ('65000026J', '20080101', '03', '01', '1', '3', '옛 약품', 500);
insert into selfcd (bsc_code, bsc_fdate, bsc_tdate, bsc_edi, bsc_gubun2, bsc_gubun3, bsc_mngrno, bsc_name)
  values ('FEE1', '20090101', '99991231', 'N0424', '1', '0', '1', '제거술');
insert into selfcd (bsc_code, bsc_fdate, bsc_tdate, bsc_edi, bsc_gubun2, bsc_gubun3, bsc_mngrno, bsc_name)
  values ('MAT1', '20090101', '99991231', 'N0041001', '5', '0', '1', '재료');
insert into selfcd_danga (bcd_code, bcd_edi, bcd_date, bcd_danga) values ('MAT1', 'N0041001', '20090101', 100);
)");
    runBox();
    // The one row dated 20080101 is inserted by the test, so the other eleven come from the
    // release file.
    EXPECT_EQ(site.value("select count(*) from yyaka where byy_date <> '20080101'"), "11");
    // The row of that code and date is replaced; another date of the code stays.
    EXPECT_EQ(site.rows("select byy_date, byy_danga, byy_mok from yyaka where byy_code = '65000026J' order by 1"),
              QStringList({"20080101|500|01", "20090821|0|02"}));
    EXPECT_EQ(site.rows("select byy_danga, byy_standard, byy_state, byy_sungbun, byy_gosidate, byy_edicode, byy_kind, "
                       "byy_drug_sw from yyaka where byy_code = '640901430'"),
              QStringList({QStringLiteral("13964|1|629|157202ATR|20081021|A06552971|급여|2")}));

    // N0424 gets 98640 in ysuga and 97130 in ysuga2; fourteen fee rows carry the date 20100101.
    EXPECT_EQ(site.rows("select bys_danga, bys_name, bys_gajum, bys_susul, bys_hang from ysuga where bys_code = 'N0424'"),
              QStringList({QStringLiteral("98640|악골내 골신장기구 제거술|1511|9|08")}));
    EXPECT_EQ(site.value("select bys_danga from ysuga2 where bys_code = 'N0424'"), "97130");
    EXPECT_EQ(site.value("select count(*) from ysuga where bys_date = '20100101'"), "14");
    EXPECT_EQ(site.value("select bys_danga from ysuga2 where bys_code = 'E7041'"), "32710");
    // The clinic's fee own code takes the clinic price.
    EXPECT_EQ(site.value("select bcd_danga from selfcd_danga where bcd_code = 'FEE1' and bcd_date = '20100101'"), "98640");

    EXPECT_EQ(site.value("select count(*) from yjaeryo"), "34");
    // The three material rows come in code order; N0011001 has an empty end date and empty bo100.
    EXPECT_EQ(site.rows("select byj_name, byj_danga, byj_hang, byj_unit, byj_useend, byj_bo100 from yjaeryo "
                       "where byj_code in ('N0041001', 'N0061001', 'N0011001') order by byj_code"),
              QStringList({QStringLiteral("견본 재료 N0011001|1001|08|개||"),
                           QStringLiteral("ARGON PROBE|64660|08|EA|99991231|N"),
                           QStringLiteral("NI-TI FILE|12000|18|개|99991231|N")}));
    // Material own codes are not re-priced by this task.
    EXPECT_EQ(site.value("select count(*) from selfcd_danga where bcd_code = 'MAT1'"), "1");
    EXPECT_TRUE(site.ui.boxes.empty());
}

TEST_F(ToolRunFour, AReleaseFileThatDoesNotFitPutsNoneOfItsRowsAndTheRestGoesOn) {
    QFile in(testing_support::sourceDir() + "/tests/fixtures/data/tool4yaka_20100101.dat");
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QByteArray data = in.readAll();
    // Raising one row's price from 13964 to 13965 makes the drug file fail its check, and the
    // message names the expected value and the one found.
    data.replace("640901430,20081101,03,01,1,3,급여,견본 약품 640901430,13964",
                 "640901430,20081101,03,01,1,3,급여,견본 약품 640901430,13965");
    site.drive.writeFile("C:\\Tavix\\Db\\Data\\tool4yaka_20100101.dat", data);
    QFile::remove(platform::mapPath("C:\\Tavix\\Db\\Data\\tool4jaeryo_20100101.dat"));
    runBox();
    // The boxes come in order: the refused drug file, the missing material file, then the summary
    // naming both as left undone.
    EXPECT_EQ(site.ui.boxTexts(),
              QStringList({QStringLiteral("2010툴작업4 약가 파일(tool4yaka_20100101.dat) 1번째 줄이 올바르지 않습니다: "
                                          "byy_danga은(는) '13964'이어야 합니다 ('13965')"),
                           QStringLiteral("2010툴작업4 재료대 파일(tool4jaeryo_20100101.dat)이 없습니다."),
                           testing_support::runnerUndone({"tool4yaka_20100101.dat (1번째 줄: byy_danga은(는) '13964'이어야 "
                                                          "합니다 ('13965'))",
                                                          "tool4jaeryo_20100101.dat"})}));
    // None of the refused drug file's rows are put, since the fixture left yyaka empty; the fee
    // file still puts its fourteen rows.
    EXPECT_EQ(site.value("select count(*) from yyaka"), "0");
    EXPECT_EQ(site.value("select count(*) from yjaeryo"), "0");
    EXPECT_EQ(site.value("select count(*) from ysuga"), "14");
}

}  // namespace
