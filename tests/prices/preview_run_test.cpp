#include "prices/preview_run.h"

#include "prices/fee_lists.h"
#include "support/site_form.h"

#include <gtest/gtest.h>

using platform::Answer;
using testing_support::SiteForm;

namespace {

const QString kData = QStringLiteral("c:\\tavix\\db\\data\\");
const QString kOpening = QStringLiteral(
    "병원내에서 진료실이나 챠트화면을 실행중인곳이있다면\r종료하시기 바랍니다. \r종료하셨습니까?");
const QString kChanges =
    QStringLiteral("약가 또는 재료대 변경 사항이 있습니다.\r다음화면에서 약가,재료대 단가변환을 각각 진행하십시오.");
const QString kNoChanges = QStringLiteral("단가변환이 끝났습니다.");

QByteArray drugLine(const char* code, const char* date, const char* price) {
    QStringList f(30);
    f[0] = code; f[1] = date; f[2] = "01"; f[3] = "02"; f[4] = "1"; f[5] = "2";
    f[6] = QStringLiteral("급여"); f[7] = "name"; f[8] = price;
    return f.join(',').toUtf8() + "\n";
}
QByteArray materialLine(const char* code, const char* date, const char* price) {
    QStringList f(17);
    f[0] = code; f[1] = date; f[2] = "07"; f[3] = "01"; f[4] = "1"; f[5] = "1"; f[6] = "mat"; f[7] = price;
    return f.join(',').toUtf8() + "\n";
}

// A drug and two materials whose list prices fell; the interactive unit-price role's boxes
// with the incremental drug list chosen, fee, DUR and low-dose lists unticked.
class PreviewRun : public ::testing::Test {
protected:
    void SetUp() override {
        site.script(R"(
insert into selfcd (bsc_code, bsc_fdate, bsc_edi, bsc_mngrno, bsc_gubun2, bsc_gubun3, bsc_jaedivchk) values ('D1', '20100101', 'E1', '1', '3', '0', 'Y');
insert into selfcd (bsc_code, bsc_fdate, bsc_edi, bsc_mngrno, bsc_gubun2, bsc_gubun3, bsc_jaedivchk) values ('M1', '20100101', 'J1', '1', '5', '0', 'Y');
insert into selfcd (bsc_code, bsc_fdate, bsc_edi, bsc_mngrno, bsc_gubun2, bsc_gubun3, bsc_jaedivchk) values ('M2', '20100101', 'J2', '1', '5', '0', '');
insert into selfcd_danga values ('D1', 'E1', '20100101', '1', 1000, 1100, NULL, '0.00', '급여', 1000);
insert into selfcd_danga values ('M1', 'J1', '20100101', '1', 5000, 5000, 0, '0.00', '', 5000);
insert into selfcd_danga values ('M2', 'J2', '20100101', '1', 12000, 12000, 0, '0.00', '', 12000);
insert into selfcd_danga values ('X1', 'E9', '20100301', '1', 10, 10, 0, '0.00', '삭제', 10);
insert into selfcd_danga values ('X2', 'E9', '20100301', '1', 10, 10, 0, '0.00', '급여', 10);
)");
        form::TForm1& f = site.f();
        f.MngrNo = "1";
        f.HosJong = "1";
        f.DataDir = kData;
        f.edit("edt_yyaka").text = kData + "yyaka20111001.dat";
        f.edit("edt_yyaka_tmp").text = kData + "tmp_yyaka20111101.dat";
        f.edit("edt_ybsuga").text = kData + "ybsuga20111001.dat";
        f.edit("edt_Jaeryo").text = kData + "yijaerye20111001.dat";
        for (const char* box : {"chkYYak", "ChkYak", "ChkYJaeryo", "ChkJaeryo"}) f.setChecked(QLatin1String(box), true);
        for (const char* box : {"chkTot_Yaka", "ChkYSuga", "ChkSuga", "ChkDur", "chkDouble"})
            f.setChecked(QLatin1String(box), false);
        file("yyaka20111001.dat", drugLine("E1", "20100101", "1000") + drugLine("E1", "20111001", "900"));
        file("yijaerye20111001.dat", materialLine("J1", "20111001", "4500") + materialLine("J2", "20111001", "9500"));
    }
    void file(const QString& name, const QByteArray& content) { site.drive.writeFile(kData + name, content); }
    QStringList runLog() {
        return site.rows("select one_vergubun, one_actyaka, one_actsuga, one_actjaeryo, one_acteddate is not null "
                         "from utilmngr");
    }
    QStringList allPrices() { return site.rows("select * from selfcd_danga where bcd_code <> 'X1' order by bcd_code, bcd_date"); }

    SiteForm site{{"prices_site.sql", "unit_price_run_site.sql", "refcodes_sang.sql"}};
};

}  // namespace

TEST_F(PreviewRun, ProposesTheChangesListsThemAndLeavesTheWindowOpen) {
    form::TForm1& f = site.f();
    const QStringList before = allPrices();
    site.ui.answers = {Answer::Yes};
    ASSERT_TRUE(f.UserClick("btnViewChg")) << site.ui.boxTexts().join(" / ").toStdString();

    // Proposed, not applied: no price changed; the 2010 deleted-drug row is gone.
    EXPECT_EQ(allPrices(), before);
    EXPECT_EQ(site.value("select count(*) from selfcd_danga where bcd_code = 'X1'"), "0");
    EXPECT_EQ(site.rows("select bch_code, bch_date, bch_dandate, bch_danga, bch_afdanga, coalesce(bch_chk, ''), "
                        "coalesce(bch_jaeryosanghan, '') from selfcd_change order by bch_code"),
              QStringList({"D1|20111001|20111001|1000|900||", "M1|20111001|20111001|5000|4500||",
                           "M2|20111001|20111001|12000|9500||Y"}));
    // The full drug list was loaded although the incremental one was chosen.
    EXPECT_EQ(site.value("select count(*) from yyaka"), "2");
    // The run-log dates come from the full-list boxes, the fee box's even with its load unticked.
    EXPECT_EQ(runLog(), QStringList({"30|20111001|20111001|20111001|1"}));

    EXPECT_EQ(f.find("atsYaka")->caption, QStringLiteral("약 가(1)"));
    EXPECT_EQ(f.find("atsJaeryo")->caption, QStringLiteral("재료대(1)"));
    EXPECT_EQ(f.find("atsSangJae")->caption, QStringLiteral("재료대 상한가 변경(1)"));
    EXPECT_TRUE(f.pnl("pnlDanchgNew").visible);
    EXPECT_EQ(f.width, 865);
    EXPECT_EQ(site.ui.boxTexts(), QStringList({kOpening, kChanges}));
    EXPECT_EQ(site.ui.closeCount, 0);
    EXPECT_TRUE(site.ui.programs.empty());

    // The drug tab's button applies the drug grid's ticked row and marks it applied.
    ASSERT_TRUE(f.UserClick("btnYakaChg"));
    EXPECT_EQ(site.value("select bcd_danga from selfcd_danga where bcd_code = 'D1' and bcd_date = '20111001'"), "900");
    EXPECT_EQ(site.value("select bch_chk from selfcd_change where bch_code = 'D1'"), "Y");
    EXPECT_EQ(site.ui.lastBox().text, QStringLiteral("약가변환을 완료했습니다."));
}

TEST_F(PreviewRun, NoToTheOpeningQuestionChangesNothing) {
    site.ui.answers = {Answer::No};
    prices::btnViewChgClick(site.f());
    EXPECT_EQ(site.ui.boxTexts(), QStringList({kOpening}));
    EXPECT_EQ(site.value("select count(*) from selfcd_danga where bcd_code = 'X1'"), "1");
    EXPECT_TRUE(runLog().isEmpty());
    EXPECT_FALSE(site.hasTable("selfcd_change"));
}

TEST_F(PreviewRun, OnlyUpperLimitRowsShowThePanelWithTheEndMessage) {
    form::TForm1& f = site.f();
    f.RunMode = "Tool";
    f.setChecked("chkYYak", false);   // ChkYak follows
    site.exec("update selfcd set bsc_jaedivchk = '' where bsc_code = 'M1'");
    prices::btnViewChgClick(f);
    EXPECT_EQ(site.ui.boxTexts(), QStringList({kNoChanges}));
    EXPECT_EQ(f.find("atsSangJae")->caption, QStringLiteral("재료대 상한가 변경(2)"));
    EXPECT_TRUE(f.pnl("pnlDanchgNew").visible);
    // Without the drug load the drug date still comes from its full-list box.
    EXPECT_EQ(runLog(), QStringList({"30|20111001|20111001|20111001|1"}));
}

TEST_F(PreviewRun, ALoadErrorQuestionAnsweredYesStopsBeforeTheGrids) {
    file("yijaerye20111001.dat", "J1,20111001,bad\n");
    site.ui.answers = {Answer::Yes, Answer::Yes};
    prices::btnViewChgClick(site.f());
    EXPECT_EQ(site.ui.boxTexts().last(),
              QStringLiteral("청구재료대를 로딩하는중 오류가 발생하였습니다. \r프로그램을 중지 하시겠습니까?"));
    EXPECT_EQ(runLog(), QStringList({"30|20111001|20111001|20111001|0"}));   // left open
    EXPECT_FALSE(site.f().pnl("pnlDanchgNew").visible);
}

// The 2010 unit-fee rows take the place of the fee list's load, and date the run's fees.
TEST_F(PreviewRun, TheTwentyTenFeeRowsTakeThePlaceOfTheFeeListLoad) {
    form::TForm1& f = site.f();
    f.setChecked("chkSugaDanwi", true);
    f.setChecked("ChkYSuga", true);   // no fee list file: a load would warn
    for (const char* table : {"ysuga", "ysuga2"}) {   // the fee lists of a site, empty
        site.exec(QStringLiteral("drop table %1").arg(QLatin1String(table)));
        site.exec(prices::FeeTable(QLatin1String(table)).createText());
    }
    site.ui.answers = {Answer::Yes};
    ASSERT_TRUE(f.UserClick("btnViewChg")) << site.ui.boxTexts().join(" / ").toStdString();
    EXPECT_EQ(site.ui.boxTexts(), QStringList({kOpening, kChanges}));
    for (const char* table : {"ysuga", "ysuga2"}) {
        EXPECT_EQ(site.value(QStringLiteral("select count(*) from %1").arg(QLatin1String(table))), "9") << table;
        EXPECT_EQ(site.value(QStringLiteral("select bys_danga from %1 where bys_code = 'R4028010' and bys_date = '20100201'")
                                 .arg(QLatin1String(table))),
                  "45570")
            << table;
    }
    EXPECT_EQ(runLog(), QStringList({"30|20111001|20100201|20111001|1"}));
}

TEST(PreviewDates, AlwaysFromTheFullListBoxes) {
    SiteForm site{{"prices_site.sql"}};
    form::TForm1& f = site.f();
    f.edit("edt_yyaka").text = "c:\\tavix\\db\\data\\YYAKA20111001.DAT";
    f.edit("edt_ybsuga").text = "c:\\tavix\\db\\data\\ybsuga20111002.dat";
    f.edit("edt_Jaeryo").text = QStringLiteral("해당파일 없음");
    prices::PreviewDates d = prices::Preview_Dates(f);
    EXPECT_EQ(d.drug + "/" + d.fee + "/" + d.material, QStringLiteral("20111001/20111002/해당파일 없음"));
    f.setChecked("chkSugaDanwi", true);
    EXPECT_EQ(prices::Preview_Dates(f).fee, QStringLiteral("20100201"));
}
