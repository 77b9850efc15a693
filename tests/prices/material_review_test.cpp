#include "prices/material_review.h"

#include "prices/change_log.h"
#include "prices/material_prices.h"
#include "prices/own_code_prices.h"
#include "prices/review_grids.h"
#include "prices/material_site.h"
#include "form/err_log.h"
#include "support/site_form.h"

#include <QFile>

#include <gtest/gtest.h>

using testing_support::SiteForm;

namespace {

// Material own codes against the list of 20110101; rule "2" with SugaRate "50".
class MaterialReview : public MaterialSite {
protected:
    void SetUp() override {
        form::TForm1& f = site.f();
        f.MngrNo = "1";
        f.edit("edt_Jaeryo").text = "c:\\tavix\\db\\data\\yijaerye20110101.dat";
        f.LoadedLists["yjaeryo"] = f.edit("edt_Jaeryo").text;   // the list below, loaded in this run
        prices::Read_PriceSettings(f);
        site.exec(prices::YjaeryoTable().createText());
        site.script(QStringLiteral(R"(
insert into selfcd (bsc_code, bsc_fdate, bsc_edi, bsc_mngrno, bsc_gubun2, bsc_gubun3, bsc_jaedivchk) values ('M1', '20100101', 'J1', '1', '5', '0', 'Y');
insert into selfcd (bsc_code, bsc_fdate, bsc_edi, bsc_mngrno, bsc_gubun2, bsc_gubun3, bsc_jaedivchk) values ('M2', '20100101', 'J2', '1', '5', '0', '');
insert into selfcd (bsc_code, bsc_fdate, bsc_edi, bsc_mngrno, bsc_gubun2, bsc_gubun3, bsc_jaedivchk) values ('M3', '20100101', 'J3', '1', '5', '0', '');
insert into selfcd (bsc_code, bsc_fdate, bsc_edi, bsc_mngrno, bsc_gubun2, bsc_gubun3, bsc_jaedivchk) values ('M4', '20100101', 'J4', '1', '5', '0', '');
insert into selfcd (bsc_code, bsc_fdate, bsc_edi, bsc_mngrno, bsc_gubun2, bsc_gubun3, bsc_jaedivchk) values ('M5', '20100101', 'J5', '1', '5', '0', 'Y');
insert into selfcd (bsc_code, bsc_fdate, bsc_edi, bsc_mngrno, bsc_gubun2, bsc_gubun3, bsc_jaedivchk) values ('M6', '20090101', 'J6', '1', '5', '0', '');
insert into selfcd_danga values ('M1', 'J1', '20100101', '1', 12000, 13000, 0, '0.00', '', 12000);
insert into selfcd_danga values ('M2', 'J2', '20100101', '1', 12000, 13000, 0, '0.00', '', 12000);
insert into selfcd_danga values ('M3', 'J3', '20100101', '1', 9500, 9500, 0, '0.00', '', 9500);
insert into selfcd_danga values ('M5', 'J5', '20110101', '1', 100, 100, 0, '0.00', '', 100);
insert into selfcd_danga values ('M6', 'J6', '20090101', '1', 5000, 5500, 0, '0.00', '', 5000);
)"));
        list("J1", "20110101", 9500);
        list("J2", "20110101", 9500);
        list("J3", "20110101", 12000);
        list("J4", "20110101", 100);
        list("J5", "20110101", 80);
        list("J6", "20100101", 4000);
        list("J6", "20110101", 3000);
    }
    QStringList log() {
        return site.rows("select bch_code, bch_date, bch_dandate, bch_danga, bch_afdanga, bch_outkum, bch_afoutkum, "
                         "bch_gubun, coalesce(bch_chk, ''), coalesce(bch_jaeryosanghan, '') from selfcd_change "
                         "order by bch_code, bch_date");
    }
};

TEST_F(MaterialReview, PreviewProposesPriceChangesAndUpperLimitDecreases) {
    prices::ViewChg_Jaeryo(site.f());
    EXPECT_EQ(log(), QStringList({
                         // First pass: a marked code whose list price differs. The second pass
                         // finds its key logged and leaves the row as it is.
                         "M1|20110101|20110101|12000|9500|0|0|5||",
                         // Second pass: an unmarked code whose list price fell below its price.
                         "M2|20110101|20110101|12000|9500|0|0|5||Y",
                         // Each list date without a price row of its own, against the earlier row.
                         "M6|20100101|20110101|5000|4000|0|0|5||Y",
                         "M6|20110101|20110101|5000|3000|0|0|5||Y",
                     }));
    // A price row at a list date takes the list price at once, unlogged.
    EXPECT_EQ(prices("M5"), QStringList({"20110101|80|100|100"}));
    // A rise (M3) and a code without an earlier row (M4) propose nothing; nothing else changed.
    EXPECT_EQ(prices("M3"), QStringList({"20100101|9500|9500|9500"}));
    EXPECT_EQ(prices("M4"), QStringList());
    EXPECT_EQ(prices("M1"), QStringList({"20100101|12000|13000|12000"}));
}

TEST_F(MaterialReview, EachTabsButtonAppliesItsOwnGridsTickedRows) {
    form::TForm1& f = site.f();
    auto& ui = site.ui;   // f.ui watches the boxes for the exit code; the script is the fixture's
    prices::ViewChg_Jaeryo(f);
    prices::Fill_JaeryoGrid(f);
    form::Grid& jae = f.grid("asgJae");
    form::Grid& sang = f.grid("asgSangJae");
    ASSERT_EQ(jae.rowCount(), 2);
    ASSERT_EQ(sang.rowCount(), 4);
    ASSERT_EQ(sang.cell(1, 1), QStringLiteral("M2"));
    sang.setTicked(1, false);

    ASSERT_TRUE(f.UserClick("SpeedButton2"));
    EXPECT_EQ(ui.lastBox().text, QStringLiteral("재료대 상한가변환을 완료했습니다."));
    // Both list dates of the ticked code, the rule's general price and the list price as limit.
    EXPECT_EQ(prices("M6"), QStringList({"20090101|5000|5500|5000", "20100101|4000|2000|4000", "20110101|3000|1500|3000"}));
    EXPECT_EQ(prices("M2"), QStringList({"20100101|12000|13000|12000"}));   // unticked
    EXPECT_EQ(prices("M1"), QStringList({"20100101|12000|13000|12000"}));   // the other tab's row
    EXPECT_EQ(site.column("select bch_code || ':' || bch_date || ':' || coalesce(bch_chk, '') from selfcd_change "
                          "order by bch_code, bch_date"),
              QStringList({"M1:20110101:", "M2:20110101:", "M6:20100101:Y", "M6:20110101:Y"}));

    ASSERT_TRUE(f.UserClick("btnJaeryo"));
    EXPECT_EQ(prices("M1"), QStringList({"20100101|12000|13000|12000", "20110101|9500|4750|9500"}));
    EXPECT_EQ(prices("M2"), QStringList({"20100101|12000|13000|12000"}));
    EXPECT_EQ(site.value("select bch_chk from selfcd_change where bch_code = 'M1'"), QStringLiteral("Y"));
    EXPECT_EQ(ui.count(platform::MsgType::Information), 2);
}

// A list date the user unticks is not applied, also when another row of the same code is
// ticked, in either material grid: its log row stays proposed.
TEST_F(MaterialReview, AnUntickedDateOfACodeWithAnotherTickedRowIsNotApplied) {
    form::TForm1& f = site.f();
    prices::ViewChg_Jaeryo(f);
    prices::Fill_JaeryoGrid(f);
    form::Grid& sang = f.grid("asgSangJae");
    ASSERT_EQ(sang.cell(1, 3) + ":" + sang.cell(3, 3), QStringLiteral("M6:20110101"));
    sang.setTicked(3, false);
    // The other grid's unticked row of a code is declined as well.
    form::Grid& jae = f.grid("asgJae");
    const int row = jae.addRow();
    jae.addCheckBox(row, false);
    jae.setCell(1, row, "M6");
    jae.setCell(2, row, "J6");
    jae.setCell(3, row, "20100101");
    ASSERT_TRUE(f.UserClick("SpeedButton2"));
    EXPECT_EQ(prices("M6"), QStringList({"20090101|5000|5500|5000"}));
    EXPECT_EQ(site.column("select bch_date || ':' || coalesce(bch_chk, '') from selfcd_change where bch_code = 'M6' "
                          "order by bch_date"),
              QStringList({"20100101:", "20110101:"}));

    jae.setTicked(row, true);
    ASSERT_TRUE(f.UserClick("SpeedButton2"));
    EXPECT_EQ(prices("M6"), QStringList({"20090101|5000|5500|5000", "20100101|4000|2000|4000"}));
    EXPECT_EQ(site.column("select bch_date || ':' || coalesce(bch_chk, '') from selfcd_change where bch_code = 'M6' "
                          "order by bch_date"),
              QStringList({"20100101:Y", "20110101:"}));
}

// Junk rows of the site's material list, priced -1, give no price in the preview (a price row at
// their date keeps its price) and no proposal, and the apply of a ticked code passes them by:
// no price row goes below zero, and each step names each row in the task log once.
TEST_F(MaterialReview, AListRowBelowZeroIsPassedByInThePreviewAndTheApply) {
    form::TForm1& f = site.f();
    site.exec("insert into selfcd_danga values ('M5', 'J5', '20110601', '1', 100, 100, 0, '0.00', '', 100)");
    list("J5", "20110601", -1);
    list("J6", "20110601", -1);
    prices::ViewChg_Jaeryo(f);
    EXPECT_EQ(prices("M5"), QStringList({"20110101|80|100|100", "20110601|100|100|100"}));
    EXPECT_EQ(site.value("select count(*) from selfcd_change where bch_afdanga like '-%'"), "0");
    prices::Fill_JaeryoGrid(f);
    form::Grid& sang = f.grid("asgSangJae");
    ASSERT_EQ(sang.rowCount(), 4);   // M2 and M6 as without the junk rows
    ASSERT_TRUE(f.UserClick("SpeedButton2"));
    EXPECT_EQ(prices("M6"), QStringList({"20090101|5000|5500|5000", "20100101|4000|2000|4000", "20110101|3000|1500|3000"}));
    EXPECT_EQ(site.value("select count(*) from selfcd_danga where bcd_danga < 0 or bcd_idanga < 0 or bcd_maxdan < 0"),
              "0");
    const QList<QByteArray> named = testing_support::SiteForm::errLogHeads("- yjaeryo ");
    EXPECT_EQ(named, QList<QByteArray>({"- yjaeryo J5 20110601", "- yjaeryo J6 20110601", "- yjaeryo J6 20110601"}));
}

TEST_F(MaterialReview, ApplyAtAnExistingListDateTouchesMarkedCodesOnly) {
    form::TForm1& f = site.f();
    prices::Add_SelfcdChange(f);
    site.exec("insert into selfcd_danga values ('M3', 'J3', '20110101', '1', 9999, 9999, 0, '0.00', '', 9999)");
    site.exec("update selfcd_danga set bcd_danga = 7 where bcd_code = 'M5'");
    form::Grid& sang = f.grid("asgSangJae");
    for (const char* code : {"M3", "M5"}) {
        const int row = sang.addRow();
        sang.addCheckBox(row, true);
        sang.setCell(1, row, code);
        sang.setCell(2, row, QStringLiteral("J") + code[1]);
    }
    prices::Apply_JaeryoSangChg(f);
    EXPECT_EQ(prices("M3"), QStringList({"20100101|9500|9500|9500", "20110101|9999|9999|9999"}));
    EXPECT_EQ(prices("M5"), QStringList({"20110101|80|100|80"}));
}

}  // namespace
