#include "prices/drug_conversion.h"

#include "form/err_log.h"
#include "prices/change_log.h"
#include "prices/drug_lists.h"
#include "prices/own_code_prices.h"
#include "prices/rerun_support.h"
#include "shell/tools.h"
#include "support/site_form.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

using testing_support::SiteForm;

namespace {

// One list row of yyaka.
void listRow(SiteForm& site, const char* edi, const char* date, int price, const char* kind = "급여",
             const char* office = "", const char* outkum = nullptr) {
    site.exec("insert into yyaka (byy_code, byy_date, byy_hang, byy_mok, byy_gubun1, byy_gubun2, byy_kind, "
              "byy_name, byy_danga, byy_outkum, byy_office, byy_state) values (?, ?, '01', '02', '1', '2', ?, ?, ?, ?, ?, '001')",
              {edi, date, QString::fromUtf8(kind), QStringLiteral("약 ") + edi, price,
               outkum ? QVariant(outkum) : QVariant(), QString::fromUtf8(office)});
}

// The drug conversion on a small site: one own code per case of the conversion, each with its
// own claim code. Rule "2" with YakaRate "110" (the option row of 20110101).
void drugSite(SiteForm& site) {
    auto list = [&site](const char* edi, const char* date, int price, const char* kind = "급여",
                        const char* office = "", const char* outkum = nullptr) {
        listRow(site, edi, date, price, kind, office, outkum);
    };
    form::TForm1& f = site.f();
    f.MngrNo = "1";
    f.caption = "[신버전 단가변환] 약가 ";
    f.edit("edt_yyaka").text = "c:\\tavix\\db\\data\\yyaka20110301.dat";
    f.YakaListDate = "20110301";   // the list below, as its load in this run leaves it
    prices::Read_PriceSettings(f);
    site.exec(prices::YyakaTable().createText());
    site.script(QStringLiteral(R"(
-- code, edi, mark, coverage
insert into selfcd (bsc_code, bsc_fdate, bsc_edi, bsc_mngrno, bsc_gubun2, bsc_gubun3, bsc_jaedivchk, bsc_office)
  values ('Y1', '20100101', 'E_Y1', '1', '3', '0', 'Y', '옛제약');
insert into selfcd (bsc_code, bsc_fdate, bsc_edi, bsc_mngrno, bsc_gubun2, bsc_gubun3, bsc_jaedivchk, bsc_office)
  values ('N1', '20100101', 'E_N1', '1', '3', '0', 'N', '');
insert into selfcd (bsc_code, bsc_fdate, bsc_edi, bsc_mngrno, bsc_gubun2, bsc_gubun3, bsc_jaedivchk, bsc_office)
  values ('N2', '20100101', 'E_N2', '1', '3', '0', 'N', '');
insert into selfcd (bsc_code, bsc_fdate, bsc_edi, bsc_mngrno, bsc_gubun2, bsc_gubun3, bsc_jaedivchk, bsc_office)
  values ('N3', '20100101', 'E_N3', '1', '3', '0', 'N', '');
insert into selfcd (bsc_code, bsc_fdate, bsc_edi, bsc_mngrno, bsc_gubun2, bsc_gubun3, bsc_jaedivchk, bsc_office)
  values ('P1', '20100101', 'E_P1', '1', '3', '0', 'Y', '');
insert into selfcd (bsc_code, bsc_fdate, bsc_edi, bsc_mngrno, bsc_gubun2, bsc_gubun3, bsc_jaedivchk, bsc_office)
  values ('R1', '20100101', 'E_R1', '1', '3', '0', 'Y', '옛제약');
insert into selfcd (bsc_code, bsc_fdate, bsc_edi, bsc_mngrno, bsc_gubun2, bsc_gubun3, bsc_jaedivchk, bsc_office)
  values ('W1', '20100101', 'E_W1', '1', '3', '0', 'Y', '');
insert into selfcd (bsc_code, bsc_fdate, bsc_edi, bsc_mngrno, bsc_gubun2, bsc_gubun3, bsc_jaedivchk, bsc_office)
  values ('X1', '20100101', 'E_X1', '1', '3', '0', '', '');
insert into selfcd (bsc_code, bsc_fdate, bsc_edi, bsc_mngrno, bsc_gubun2, bsc_gubun3, bsc_jaedivchk, bsc_office)
  values ('Z1', '20100101', 'E_Z1', '1', '3', '0', 'Y', '');
insert into selfcd (bsc_code, bsc_fdate, bsc_edi, bsc_mngrno, bsc_gubun2, bsc_gubun3, bsc_jaedivchk, bsc_office)
  values ('U1', '20100101', 'E_U1', '1', '3', '1', 'Y', '');
insert into selfcd (bsc_code, bsc_fdate, bsc_edi, bsc_mngrno, bsc_gubun2, bsc_gubun3, bsc_jaedivchk, bsc_office)
  values ('F1', '20100101', 'E_Y1', '1', '1', '0', 'Y', '');
insert into selfcd (bsc_code, bsc_fdate, bsc_edi, bsc_mngrno, bsc_gubun2, bsc_gubun3, bsc_jaedivchk, bsc_office)
  values ('V1', '20100101', '', '1', '3', '0', 'Y', '');
-- earlier price rows: code, edi, date, mngrno, own, general, outkum, jumsu, kind, upper limit
insert into selfcd_danga values ('Y1', 'E_Y1', '20100101', '1', 1000, 1100, NULL, '0.00', '급여', 1000);
insert into selfcd_danga values ('N1', 'E_N1', '20100101', '1', 800, 1100, NULL, '0.00', '급여', 1000);
insert into selfcd_danga values ('N2', 'E_N2', '20100101', '1', 1000, 1100, NULL, '0.00', '급여', 1000);
insert into selfcd_danga values ('N3', 'E_N3', '20100101', '1', 1200, 1300, NULL, '0.00', '급여', 1000);
insert into selfcd_danga values ('P1', 'E_P1', '20100101', '1', 1000, 1100, NULL, '0.00', '급여', 1000);
insert into selfcd_danga values ('R1', 'E_R1', '20100101', '1', 900, 990, 7, '0.00', '급여', 1000);
insert into selfcd_danga values ('Z1', 'E_Z1', '20100101', '1', 1000, 1100, NULL, '0.00', '급여', 1000);
insert into selfcd_danga values ('X1', 'E_X1', '20110301', '1', 1000, 1100, NULL, '0.00', '급여', 1000);
insert into selfcd_danga values ('U1', 'E_U1', '20100101', '1', 1000, 1100, NULL, '0.00', '급여', 1000);
insert into purchase values ('E_P1', '20100501', '11100011');
)"));
    list("E_Y1", "20100101", 1000, "급여", "새제약");
    list("E_Y1", "20110301", 950, "급여", "새제약");
    list("E_N1", "20110301", 950);
    list("E_N2", "20110301", 950);
    list("E_N3", "20110301", 950);
    list("E_P1", "20100101", 1000);
    list("E_P1", "20110301", 1200);
    list("E_R1", "20110301", 1000, "급여", "새제약", "7");
    list("E_W1", "20100101", 500);
    list("E_W1", "20110301", 450);
    list("E_X1", "20110301", 900);
    list("E_Z1", "20090101", 900);
    list("E_Z1", "20110301", 950);
    list("E_U1", "20100101", 1000);
    list("E_U1", "20110301", 500);
}

class DrugConversion : public ::testing::Test {
protected:
    void SetUp() override { drugSite(site); }

    QStringList prices(const char* code) {
        return site.rows("select bcd_date, bcd_danga, bcd_idanga, bcd_maxdan, bcd_mngrno from selfcd_danga "
                         "where bcd_code = ? order by bcd_date",
                         {code});
    }
    QStringList log() {
        return site.rows("select bch_code, bch_date, bch_dandate, bch_danga, bch_afdanga, bch_outkum, bch_afoutkum, "
                         "bch_kind, bch_afkind, bch_office, bch_afoffice from selfcd_change order by bch_code, bch_date");
    }

    SiteForm site{{"prices_site.sql"}};
};

TEST_F(DrugConversion, EveryCaseWithItsPriceRowsAndLog) {
    prices::Danchg_Yaka(site.f());

    // Mark "Y", the site charged the upper limit: follows the list, the rule's general price.
    EXPECT_EQ(prices("Y1"), QStringList({"20100101|1000|1100|1000|1", "20110301|950|1045|950|1"}));
    // Mark "N", own price below the upper limit: kept, not capped.
    EXPECT_EQ(prices("N1"), QStringList({"20100101|800|1100|1000|1", "20110301|800|1100|950|1"}));
    // Mark "N", own price equal to the upper limit: capped at the list price.
    EXPECT_EQ(prices("N2"), QStringList({"20100101|1000|1100|1000|1", "20110301|950|1045|950|1"}));
    // Mark "N", own price above the upper limit: kept above the list price.
    EXPECT_EQ(prices("N3"), QStringList({"20100101|1200|1300|1000|1", "20110301|1200|1300|950|1"}));
    // Mark "Y", upper limit charged, the site buys the drug: kept.
    EXPECT_EQ(prices("P1"), QStringList({"20100101|1000|1100|1000|1", "20110301|1000|1100|1200|1"}));
    // No new price: only the description of the earlier row is refreshed.
    EXPECT_EQ(prices("R1"), QStringList({"20100101|900|990|1000|1"}));
    EXPECT_EQ(site.value("select bsc_office from selfcd where bsc_code = 'R1'"), QStringLiteral("새제약"));
    EXPECT_EQ(site.value("select bsc_state from selfcd where bsc_code = 'R1'"), "001");
    // No price row at all: the first list row takes P and the percentage price, the next one
    // meets the row just inserted.
    EXPECT_EQ(prices("W1"), QStringList({"20100101|500|550|500|1", "20110301|450|495|450|1"}));
    // An empty mark: the row at the list date is not lowered, and nothing is logged for it.
    EXPECT_EQ(prices("X1"), QStringList({"20110301|1000|1100|1000|1"}));
    // Phase 2 lowers the 2010 row to the list price valid at its date (900 of 20090101).
    EXPECT_EQ(prices("Z1"), QStringList({"20090101|900|990|900|1", "20100101|900|1100|900|1",
                                         "20110301|950|1045|950|1"}));
    // Not covered, chk_Notdemand ticked: untouched.
    EXPECT_EQ(prices("U1"), QStringList({"20100101|1000|1100|1000|1"}));
    // The fee code of the same claim code and the code without a claim code are not drugs here.
    EXPECT_TRUE(prices("F1").isEmpty());
    EXPECT_TRUE(prices("V1").isEmpty());
    EXPECT_EQ(site.value("select bcd_jumsu from selfcd_danga where bcd_code = 'Y1' and bcd_date = '20110301'"), "0.00");
    // The maker of the list row of 20100101 went onto the code; the log keeps the one read first.
    EXPECT_EQ(site.value("select bsc_office from selfcd where bsc_code = 'Y1'"), QStringLiteral("새제약"));

    EXPECT_EQ(log(), QStringList({
        "N1|20110301|20110301|800|950|<null>|<null>|급여|급여||",
        "N2|20110301|20110301|1000|950|<null>|<null>|급여|급여||",
        "N3|20110301|20110301|1200|950|<null>|<null>|급여|급여||",
        "P1|20110301|20110301|1000|1200|<null>|<null>|급여|급여||",
        "W1|20100101|20110301|500|500|<null>|<null>||급여||",
        "W1|20110301|20110301|500|450|<null>|<null>|급여|급여||",
        "Y1|20110301|20110301|1000|950|<null>|<null>|급여|급여|옛제약|새제약",
        "Z1|20090101|20110301|900|900|<null>|<null>||급여||",
        "Z1|20100101|20090101|1000|900|<null>|<null>|급여|급여||",
        "Z1|20110301|20110301|1000|950|<null>|<null>|급여|급여||",
    }));
    EXPECT_EQ(site.value("select count(*) from selfcd_change where bch_chk = 'Y' and bch_gubun = '3' "
                         "and bch_mngrno = '1' and bch_jaeryosanghan = ''"),
              "10");

    // Gauges, caption and status bar.
    EXPECT_EQ(site.f().g.maxValue, 9);
    EXPECT_EQ(site.f().caption, QStringLiteral("[신버전 단가변환] 약가  Z1"));
    EXPECT_EQ(site.f().statusBar().panels[0], "");
}

TEST_F(DrugConversion, SecondRunWithTheSameListChangesNothing) {
    prices::Danchg_Yaka(site.f());
    const QStringList rows = site.rows("select * from selfcd_danga order by 1, 2, 3");
    const QStringList logged = site.rows("select * from selfcd_change order by 1, 2, 3, 4");
    prices::Danchg_Yaka(site.f());
    // N3 keeps the 1200 the first run kept above the list price; the log keeps every row.
    EXPECT_EQ(prices("N3"), QStringList({"20100101|1200|1300|1000|1", "20110301|1200|1300|950|1"}));
    EXPECT_EQ(site.rows("select * from selfcd_danga order by 1, 2, 3"), rows);
    EXPECT_EQ(site.rows("select * from selfcd_change order by 1, 2, 3, 4"), logged);
}

// A price row already at the list date before this list came is updated in place, never added
// again: on the first run its own price above the list price falls to it and is logged; the
// second run finds it done.
TEST_F(DrugConversion, ARowAlreadyAtTheListDateFallsToTheListPriceOnce) {
    site.exec("insert into selfcd_danga values ('N3', 'E_N3', '20110301', '1', 1200, 1300, NULL, '0.00', '급여', 1000)");
    prices::Danchg_Yaka(site.f());
    EXPECT_EQ(prices("N3"), QStringList({"20100101|1200|1300|1000|1", "20110301|950|1300|1000|1"}));
    const QStringList logged{"N3|20110301|20110301|1200|950|<null>|<null>|급여|급여||"};
    EXPECT_EQ(site.rows("select bch_code, bch_date, bch_dandate, bch_danga, bch_afdanga, bch_outkum, bch_afoutkum, "
                        "bch_kind, bch_afkind, bch_office, bch_afoffice from selfcd_change where bch_code = 'N3'"),
              logged);
    prices::Danchg_Yaka(site.f());
    EXPECT_EQ(prices("N3"), QStringList({"20100101|1200|1300|1000|1", "20110301|950|1300|1000|1"}));
    EXPECT_EQ(site.rows("select bch_code, bch_date, bch_dandate, bch_danga, bch_afdanga, bch_outkum, bch_afoutkum, "
                        "bch_kind, bch_afkind, bch_office, bch_afoffice from selfcd_change where bch_code = 'N3'"),
              logged);
}

TEST_F(DrugConversion, NonCoveredCodesTooWhenTheBoxIsUnticked) {
    site.f().setChecked("chk_Notdemand", false);
    prices::Danchg_Yaka(site.f());
    EXPECT_EQ(prices("U1"), QStringList({"20100101|1000|1100|1000|1", "20110301|500|550|500|1"}));
}

TEST_F(DrugConversion, EmptyRuleKeepsEarlierGeneralPricesAndTakesTheListPriceWithoutOne) {
    site.f().GeneralPriceRule.clear();   // a tool run that read no settings
    site.f().YakaRate.clear();
    prices::Danchg_Yaka(site.f());
    EXPECT_EQ(prices("Y1"), QStringList({"20100101|1000|1100|1000|1", "20110301|950|1100|950|1"}));
    EXPECT_EQ(prices("W1"), QStringList({"20100101|500|500|500|1", "20110301|450|500|450|1"}));
}

TEST_F(DrugConversion, LogTakesTheDateOfTheListLoadedInThisRun) {
    site.f().edit("edt_yyaka_tmp").text = "c:\\tavix\\db\\data\\tmp_yyaka20110701.dat";
    QStringList f(30);
    f[0] = "E_Y1";
    f[1] = "20110701";
    f[6] = QStringLiteral("급여");
    f[7] = "y";
    f[8] = "900";
    site.drive.writeFile("c:\\tavix\\db\\data\\tmp_yyaka20110701.dat", f.join(',').toUtf8() + "\n");
    prices::Load_YyakaTmp(site.f());
    prices::Merge_YyakaTmp(site.f());
    prices::Danchg_Yaka(site.f());
    EXPECT_EQ(site.column("select distinct bch_dandate from selfcd_change where bch_code = 'Y1'"),
              QStringList({"20110701"}));
    EXPECT_EQ(prices("Y1").last(), "20110701|900|990|900|1");
}

TEST_F(DrugConversion, ABadRateEndsTheRunWithAnErrorAndLeavesThePricesAsTheyWere) {
    site.f().YakaRate = "1.5";
    try {
        prices::Danchg_Yaka(site.f());
        FAIL() << "a rate that is not a whole number";
    } catch (const form::RunError& e) {
        EXPECT_EQ(e.text(), QStringLiteral("일반단가 비율 '1.5'은(는) 정수가 아닙니다."));
    }
    // N1 comes before the first code that needs the percentage price (N2): its new row is
    // undone with the rest of the conversion, never kept half.
    EXPECT_EQ(prices("N1").size(), 1);
    EXPECT_EQ(prices("N2").size(), 1);
    EXPECT_EQ(site.f().statusBar().panels[0], "");
}

TEST_F(DrugConversion, ToolRunConvertsAfterTheIncrementalList) {
    form::TForm1& f = site.f();
    f.IsServerPC = true;
    f.GeneralPriceRule.clear();
    f.YakaRate.clear();
    f.Add_UtilMngr();
    site.exec("insert into utilmngr (one_verdate, one_vergubun, one_verseq, one_acteddate) "
              "values ('20111001', '20', 1, '20111001 09:40:00')");
    f.edit("edt_yyaka_tmp").text = "c:\\tavix\\db\\data\\tmp_yyaka20111006.dat";
    QStringList line(30);
    line[0] = "E_W1";
    line[1] = "20111006";
    line[7] = "w";
    line[8] = "400";
    site.drive.writeFile("c:\\tavix\\db\\data\\tmp_yyaka20111006.dat", line.join(',').toUtf8() + "\n");
    shell::b201110_02ToolClick(f);
    EXPECT_EQ(prices("W1").last(), "20111006|400|500|400|1");
    EXPECT_EQ(site.value("select count(*) from utilmngr where one_verdate = '20111018' and one_vergubun = '25' "
                         "and one_acteddate is not null"),
              "1");
}

// Phase 2 on what the rule meets besides a priced list row: an own code whose claim code has
// no list row (its rows stay, yet count on the gauges), one that selfcd holds twice (each of
// its price rows visited twice, lowered and logged once), and log keys taken before (a
// proposal that the lowered price replaces, an applied row that stays).
TEST_F(DrugConversion, PhaseTwoOnCodesWithoutListRowsHeldTwiceAndLoggedBefore) {
    prices::Add_SelfcdChange(site.f());
    site.script(QStringLiteral(R"(
insert into selfcd (bsc_code, bsc_fdate, bsc_edi, bsc_mngrno, bsc_gubun2, bsc_gubun3, bsc_jaedivchk, bsc_office)
  values ('M1', '20100101', 'E_M1', '1', '3', '0', 'Y', '');
insert into selfcd_danga values ('M1', 'E_M1', '20100101', '1', 1000, 1100, NULL, '0.00', '급여', 1000);
insert into selfcd (bsc_code, bsc_fdate, bsc_tdate, bsc_edi, bsc_mngrno, bsc_gubun2, bsc_gubun3, bsc_jaedivchk, bsc_office)
  values ('D1', '20070101', '20081231', 'E_D1', '1', '3', '0', 'Y', '');
insert into selfcd (bsc_code, bsc_fdate, bsc_tdate, bsc_edi, bsc_mngrno, bsc_gubun2, bsc_gubun3, bsc_jaedivchk, bsc_office)
  values ('D1', '20090101', '99991231', 'E_D1', '1', '3', '0', 'Y', '');
insert into selfcd_danga values ('D1', 'E_D1', '20080101', '1', 1000, 1100, NULL, '0.00', '급여', 1000);
insert into selfcd_danga values ('D1', 'E_D1', '20080601', '1', 1200, 1300, NULL, '0.00', '급여', 1000);
insert into selfcd_change (bch_code, bch_edi, bch_name, bch_date, bch_dandate, bch_mngrno, bch_gubun, bch_danga,
  bch_afdanga, bch_chk, bch_jaeryosanghan) values ('Z1', 'E_Z1', 'p', '20100101', '20090101', '1', '3', 1, 2, '', '');
insert into selfcd_change (bch_code, bch_edi, bch_name, bch_date, bch_dandate, bch_mngrno, bch_gubun, bch_danga,
  bch_afdanga, bch_chk, bch_jaeryosanghan) values ('D1', 'E_D1', 'p', '20080601', '20090101', '1', '3', 5, 6, 'Y', '');
)"));
    listRow(site, "E_D1", "20090101", 900);
    prices::Danchg_Yaka(site.f());

    EXPECT_EQ(prices("M1"), QStringList({"20100101|1000|1100|1000|1"}));
    // The rows before the list take its newest price, which lowers both own prices.
    EXPECT_EQ(prices("D1"), QStringList({"20080101|900|1100|900|1", "20080601|900|1300|900|1",
                                         "20090101|900|990|900|1"}));
    EXPECT_EQ(prices("Z1"), QStringList({"20090101|900|990|900|1", "20100101|900|1100|900|1",
                                         "20110301|950|1045|950|1"}));
    EXPECT_EQ(site.rows("select bch_code, bch_date, bch_dandate, bch_name, bch_danga, bch_afdanga, bch_chk from selfcd_change "
                        "where bch_code in ('D1', 'M1', 'Z1') order by 1, 2"),
              QStringList({QStringLiteral("D1|20080101|20090101|약 E_D1|1000|900|Y"), "D1|20080601|20090101|p|5|6|Y",
                           QStringLiteral("D1|20090101|20110301|약 E_D1|1200|900|Y"),
                           QStringLiteral("Z1|20090101|20110301|약 E_Z1|900|900|Y"),
                           QStringLiteral("Z1|20100101|20090101|약 E_Z1|1000|900|Y"),
                           QStringLiteral("Z1|20110301|20110301|약 E_Z1|1000|950|Y")}));
    // One step a code in phase 1 (12 rows of selfcd), one a visited price row in phase 2:
    // P1, W1 and Y1 two each, R1 one, Z1 three, M1 one, D1's three twice.
    EXPECT_EQ(site.f().g_Danchg.progress, 12 + 17);
    EXPECT_EQ(site.f().caption, QStringLiteral("[신버전 단가변환] 약가  Z1"));
}

// A list keyed on its code and date, as every load makes it, holds no code and date twice and
// is not read through for them: phase 2 goes in a few statements. A site's list without that
// key goes row by row where it holds a code and date twice, with the same prices.
TEST_F(DrugConversion, PhaseTwoGoesRowByRowOnlyWhereTheListMayHoldACodeAndDateTwice) {
    auto sentStarting = [this](int mark, const char* start) {
        const QStringList sent = site.sent(mark);
        return std::count_if(sent.begin(), sent.end(), [&](const QString& s) { return s.startsWith(QLatin1String(start)); });
    };
    const char* const groupRead = "SELECT TOP 1 byy_code FROM yyaka\n GROUP BY";
    const char* const rowByRow = "UPDATE selfcd_danga SET bcd_maxdan = ?";
    int mark = site.mark();
    prices::Danchg_Yaka(site.f());
    EXPECT_EQ(sentStarting(mark, groupRead), 0);
    EXPECT_EQ(sentStarting(mark, rowByRow), 0);

    // The same site with the list without its key, W1's 2011 row twice.
    SiteForm other{{"prices_site.sql"}};
    drugSite(other);
    const QStringList listed = other.rows("select byy_code, byy_date, byy_danga, byy_kind, byy_office, byy_outkum from yyaka");
    other.exec("drop table yyaka");
    other.exec(QString(prices::YyakaTable().createText())
                   .replace(QStringLiteral(",\n PRIMARY KEY (\"byy_code\",\"byy_date\")"), QString()));
    for (const QString& row : listed + QStringList{QStringLiteral("E_W1|20110301|450|급여||<null>")}) {
        const QStringList v = row.split('|');
        listRow(other, qPrintable(v[0]), qPrintable(v[1]), v[2].toInt(), v[3].toUtf8().constData(),
                v[4].toUtf8().constData(), v[5] == QLatin1String("<null>") ? nullptr : qPrintable(v[5]));
    }
    mark = other.mark();
    prices::Danchg_Yaka(other.f());
    EXPECT_EQ(sentStarting(mark, groupRead), 1);
    EXPECT_GT(sentStarting(mark, rowByRow), 0);
    const char* const all = "select * from selfcd_danga order by 1, 2, 3";
    EXPECT_EQ(other.rows(all), site.rows(all));
}

// The lines of the task log written since `from` that name a list row, up to their colon (the
// rest is in the log's own encoding).
QList<QByteArray> listRowsNamed(qint64 from) {
    QFile log(form::errLogPath());
    if (!log.open(QIODevice::ReadOnly)) return {};
    log.seek(from);
    QList<QByteArray> out;
    for (const QByteArray& line : log.readAll().split('\n'))
        if (line.startsWith("- yyaka ")) out << line.left(line.indexOf(':'));
    return out;
}

qint64 errLogSize() { return QFileInfo(form::errLogPath()).size(); }

// A list row without a price: phase 1 and phase 2 each name it where they meet it, in their
// order, and leave the rows that depend on it; the other rows convert as without it.
TEST_F(DrugConversion, AListRowWithoutAPriceIsNamedInBothPhasesAndLeftAlone) {
    site.exec("alter table yyaka modify byy_danga integer null");
    site.exec("insert into yyaka (byy_code, byy_date, byy_hang, byy_mok, byy_gubun1, byy_gubun2, byy_name, byy_danga) "
              "values ('E_Y1', '20050101', '01', '02', '1', '2', 'y', NULL)");
    site.exec("insert into selfcd_danga values ('Y1', 'E_Y1', '20060101', '1', 1500, 1600, NULL, '0.00', '급여', 1400)");
    site.exec("insert into selfcd_danga values ('Z1', 'E_Z1', '20000101', '1', 1500, 1600, NULL, '0.00', '급여', 1400)");
    const qint64 from = errLogSize();
    prices::Danchg_Yaka(site.f());
    EXPECT_EQ(listRowsNamed(from), QList<QByteArray>({"- yyaka E_Y1 20050101", "- yyaka E_Y1 20050101"}));
    EXPECT_EQ(prices("Y1"), QStringList({"20060101|1500|1600|1400|1", "20100101|1000|1100|1000|1",
                                         "20110301|950|1045|950|1"}));
    // Z1's row before its whole list takes the newest price, as it would without the row of Y1.
    EXPECT_EQ(prices("Z1"), QStringList({"20000101|950|1600|950|1", "20090101|900|990|900|1",
                                         "20100101|900|1100|900|1", "20110301|950|1045|950|1"}));
    EXPECT_EQ(site.f().caption, QStringLiteral("[신버전 단가변환] 약가  Z1"));
}

// A junk row of the list priced below zero is no price either: named and passed by as a row
// without one, so no own price or upper limit becomes negative, and a second run changes nothing.
TEST_F(DrugConversion, AListRowPricedBelowZeroIsNamedAndLeftAlone) {
    site.exec("insert into yyaka (byy_code, byy_date, byy_hang, byy_mok, byy_gubun1, byy_gubun2, byy_name, byy_danga) "
              "values ('E_Y1', '20050101', '01', '02', '1', '2', 'y', -1)");
    site.exec("insert into selfcd_danga values ('Y1', 'E_Y1', '20060101', '1', 1500, 1600, NULL, '0.00', '급여', 1400)");
    const qint64 from = errLogSize();
    prices::Danchg_Yaka(site.f());
    EXPECT_EQ(listRowsNamed(from), QList<QByteArray>({"- yyaka E_Y1 20050101", "- yyaka E_Y1 20050101"}));
    EXPECT_EQ(prices("Y1"), QStringList({"20060101|1500|1600|1400|1", "20100101|1000|1100|1000|1",
                                         "20110301|950|1045|950|1"}));
    const QStringList first = site.rows("select * from selfcd_danga order by 1, 2, 3");
    prices::Danchg_Yaka(site.f());
    EXPECT_EQ(site.rows("select * from selfcd_danga order by 1, 2, 3"), first);
}

// An own price that is not a whole number, on a row only phase 2 reads: the conversion ends
// there with the error naming the row, the caption on its code, and every price as it was.
TEST_F(DrugConversion, AnOwnPriceThatIsNoNumberEndsTheRunInPhaseTwo) {
    site.exec("alter table selfcd_danga modify bcd_danga varchar(10)");
    site.exec("insert into selfcd_danga values ('Y1', 'E_Y1', '20050101', '1', '1,500', 1600, NULL, '0.00', '급여', 1400)");
    const QStringList before = site.rows("select * from selfcd_danga order by 1, 2, 3");
    try {
        prices::Danchg_Yaka(site.f());
        FAIL() << "an own price that is not a whole number";
    } catch (const form::RunError& e) {
        EXPECT_EQ(e.text(), QStringLiteral("단가 Y1 20050101 '1,500'은(는) 정수가 아닙니다."));
    }
    EXPECT_EQ(site.rows("select * from selfcd_danga order by 1, 2, 3"), before);
    EXPECT_EQ(site.f().caption, QStringLiteral("[신버전 단가변환] 약가  Y1"));
}

// An upper limit the server refuses in phase 2 (a list price too large for the site's column):
// the run ends with the server's words on the first such row, as row by row, and every price
// stays as it was.
TEST_F(DrugConversion, AnUpperLimitTheServerRefusesEndsTheRunAsRowByRow) {
    site.exec("alter table selfcd_danga modify bcd_maxdan smallint");
    site.exec("insert into selfcd (bsc_code, bsc_fdate, bsc_edi, bsc_mngrno, bsc_gubun2, bsc_gubun3, bsc_jaedivchk, "
              "bsc_office) values ('S1', '20100101', 'E_S1', '1', '3', '0', 'Y', '')");
    site.exec("insert into selfcd_danga values ('S1', 'E_S1', '20110301', '1', 1000, 1100, NULL, '0.00', '급여', 1000)");
    listRow(site, "E_S1", "20110301", 40000);
    const QStringList before = site.rows("select * from selfcd_danga order by 1, 2, 3");
    QString error;
    try {
        prices::Danchg_Yaka(site.f());
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    // Named as the update of that one row names it.
    EXPECT_TRUE(error.startsWith(QStringLiteral("Value 40000 out of range for destination (column 'bcd_maxdan'")) &&
                error.contains(QStringLiteral("selfcd_danga (maxdan '40000', code 'S1', edi 'E_S1', date '20110301')")))
        << error.toStdString();
    EXPECT_EQ(site.rows("select * from selfcd_danga order by 1, 2, 3"), before);
    EXPECT_EQ(site.f().caption, QStringLiteral("[신버전 단가변환] 약가  S1"));
}

// The cases above and four more: an own code with a second validity period (visited twice),
// one whose own price lies above its upper limit and is kept above the list price, one with a
// price row at the list date from before this list, and proposals of a preview of this list
// (one that the conversion carries out, one it has no change for).
void rerunSite(SiteForm& site) {
    drugSite(site);
    prices::Add_SelfcdChange(site.f());
    site.script(QStringLiteral(R"(
insert into selfcd (bsc_code, bsc_fdate, bsc_tdate, bsc_edi, bsc_mngrno, bsc_gubun2, bsc_gubun3, bsc_jaedivchk, bsc_office)
  values ('K1', '20090101', '20091231', 'E_K1', '1', '3', '0', 'N', '');
insert into selfcd (bsc_code, bsc_fdate, bsc_tdate, bsc_edi, bsc_mngrno, bsc_gubun2, bsc_gubun3, bsc_jaedivchk, bsc_office)
  values ('K1', '20100101', '99991231', 'E_K1', '1', '3', '0', 'N', '');
insert into selfcd_danga values ('K1', 'E_K1', '20100101', '1', 1500, 1600, NULL, '0.00', '급여', 1400);
insert into selfcd (bsc_code, bsc_fdate, bsc_edi, bsc_mngrno, bsc_gubun2, bsc_gubun3, bsc_jaedivchk, bsc_office)
  values ('A1', '20100101', 'E_A1', '1', '3', '0', 'N', '');
insert into selfcd_danga values ('A1', 'E_A1', '20100101', '1', 1200, 1300, NULL, '0.00', '급여', 1000);
insert into selfcd_danga values ('A1', 'E_A1', '20110301', '1', 1200, 1300, NULL, '0.00', '급여', 1000);
insert into selfcd_change (bch_code, bch_edi, bch_name, bch_date, bch_dandate, bch_mngrno, bch_gubun, bch_danga,
  bch_afdanga, bch_chk, bch_jaeryosanghan) values ('N2', 'E_N2', 'p', '20110301', '20110301', '1', '3', 1000, 950, '', '');
insert into selfcd_change (bch_code, bch_edi, bch_name, bch_date, bch_dandate, bch_mngrno, bch_gubun, bch_danga,
  bch_afdanga, bch_chk, bch_jaeryosanghan) values ('R1', 'E_R1', 'p', '20110301', '20110301', '1', '3', 900, 1000, '', '');
)"));
    listRow(site, "E_K1", "20110301", 1300);
    listRow(site, "E_A1", "20110301", 950);
}

// Started again with the same list, after it ended or after it stopped at any of its writes
// (a failure of the server, or the program killed), the conversion leaves the prices and the
// change log that one uninterrupted run leaves.
TEST(DrugConversionRerun, ASecondRunAndARunAfterAStopLeaveWhatOneRunLeaves) {
    SiteForm site{{"prices_site.sql"}};
    rerunSite(site);
    const rerun::Saved before(site, {"selfcd", "selfcd_danga", "selfcd_change"});
    int writes = 0;
    {
        rerun::StopAtWrite count(0);
        prices::Danchg_Yaka(site.f());
        writes = count.writes;
    }
    const QStringList once = rerun::prices(site), logged = rerun::changeLog(site);
    // Kept above the list price, in both visits of the code with two periods.
    EXPECT_EQ(site.rows("select bcd_date, bcd_danga, bcd_maxdan from selfcd_danga where bcd_code = 'K1' order by 1"),
              QStringList({"20100101|1500|1400", "20110301|1500|1300"}));
    // A row at the list date from before this list falls to the list price, logged as such.
    EXPECT_EQ(site.rows("select bcd_danga from selfcd_danga where bcd_code = 'A1' order by bcd_date"),
              QStringList({"1200", "950"}));
    // The proposal the conversion carried out is now its applied row; the other one went.
    EXPECT_EQ(site.rows("select bch_code, bch_name, bch_danga, bch_afdanga, bch_chk from selfcd_change "
                        "where bch_code in ('A1', 'K1', 'N2', 'R1') order by 1"),
              QStringList({QStringLiteral("A1|약 E_A1|1200|950|Y"), QStringLiteral("K1|약 E_K1|1500|1300|Y"),
                           QStringLiteral("N2|약 E_N2|1000|950|Y")}));

    // Started again after it ended: nothing changes.
    prices::Danchg_Yaka(site.f());
    EXPECT_EQ(rerun::difference(rerun::prices(site), once), "");
    EXPECT_EQ(rerun::difference(rerun::changeLog(site), logged), "");

    // Started again after it ended, and stopped at any write: nothing of the first run is undone.
    int again = 0;
    {
        rerun::StopAtWrite count(0);
        prices::Danchg_Yaka(site.f());
        again = count.writes;
    }
    for (int n = 1; n <= again; ++n) {
        {
            rerun::StopAtWrite stop(n);
            EXPECT_ANY_THROW(prices::Danchg_Yaka(site.f())) << n;
        }
        EXPECT_EQ(rerun::difference(rerun::prices(site), once), "") << "stopped at write " << n << " of a second run";
        EXPECT_EQ(rerun::difference(rerun::changeLog(site), logged), "") << "stopped at write " << n << " of a second run";
    }

    // Stopped at any write of the first run, then started again (and stopped once more at the
    // same count of writes, then once more started): as one run.
    ASSERT_GT(writes, 30);
    for (int n = 1; n <= writes; ++n) {
        before.restore(site);
        {
            rerun::StopAtWrite stop(n);
            EXPECT_ANY_THROW(prices::Danchg_Yaka(site.f())) << n;
        }
        try {
            rerun::StopAtWrite stop(n);
            prices::Danchg_Yaka(site.f());   // a rerun with fewer writes than n ends well
        } catch (const std::exception&) {
        }
        prices::Danchg_Yaka(site.f());
        EXPECT_EQ(rerun::difference(rerun::prices(site), once), "") << "stopped at write " << n;
        EXPECT_EQ(rerun::difference(rerun::changeLog(site), logged), "") << "stopped at write " << n;
    }
}

}  // namespace
