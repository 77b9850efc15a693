#include "prices/drug_review.h"

#include "prices/change_log.h"
#include "prices/drug_lists.h"
#include "prices/own_code_prices.h"
#include "prices/review_grids.h"
#include "form/err_log.h"
#include "support/site_form.h"

#include <QFile>

#include <gtest/gtest.h>

using testing_support::SiteForm;

namespace {

// Drug own codes against the full list of 20110301; rule "2" with YakaRate "110".
class DrugReview : public ::testing::Test {
protected:
    void SetUp() override {
        form::TForm1& f = site.f();
        f.MngrNo = "1";
        f.caption = "[Tavix]  Table & Field Add Util";
        f.edit("edt_yyaka").text = "c:\\tavix\\db\\data\\yyaka20110301.dat";
        f.YakaListDate = "20110301";   // the list below, as its load in this run leaves it
        prices::Read_PriceSettings(f);
        site.exec(prices::YyakaTable().createText());
        site.script(QStringLiteral(R"(
insert into selfcd (bsc_code, bsc_fdate, bsc_edi, bsc_mngrno, bsc_gubun2, bsc_gubun3, bsc_jaedivchk, bsc_office)
  values ('D1', '20100101', 'E_D1', '1', '3', '0', 'Y', '옛제약');
insert into selfcd (bsc_code, bsc_fdate, bsc_edi, bsc_mngrno, bsc_gubun2, bsc_gubun3, bsc_jaedivchk, bsc_office)
  values ('D2', '20100101', 'E_D2', '1', '3', '0', 'N', '옛제약');
insert into selfcd (bsc_code, bsc_fdate, bsc_edi, bsc_mngrno, bsc_gubun2, bsc_gubun3, bsc_jaedivchk, bsc_office)
  values ('D3', '20100101', 'E_D3', '1', '3', '0', 'Y', '');
insert into selfcd (bsc_code, bsc_fdate, bsc_edi, bsc_mngrno, bsc_gubun2, bsc_gubun3, bsc_jaedivchk, bsc_office)
  values ('D4', '20100101', 'E_D4', '1', '3', '0', '', '');
insert into selfcd (bsc_code, bsc_fdate, bsc_edi, bsc_mngrno, bsc_gubun2, bsc_gubun3, bsc_jaedivchk, bsc_office)
  values ('D5', '20100101', 'E_D5', '1', '3', '0', 'N', '');
insert into selfcd_danga values ('D1', 'E_D1', '20100101', '1', 1000, 1100, NULL, '0.00', '급여', 1000);
insert into selfcd_danga values ('D2', 'E_D2', '20100101', '1', 1000, 1100, NULL, '0.00', '급여', 1000);
insert into selfcd_danga values ('D4', 'E_D4', '20100101', '1', 1000, 1100, NULL, '0.00', '급여', 1000);
insert into selfcd_danga values ('D5', 'E_D5', '20100101', '1', 1200, 1300, NULL, '0.00', '급여', 0);
)"));
        list("E_D1", "20100101", 1000, "급여", "새제약");
        list("E_D1", "20110301", 950, "급여", "새제약");
        list("E_D2", "20110301", 1000, "급여", "새제약");
        list("E_D3", "20110301", 700, "급여", "O'Neil 제약");
        list("E_D4", "20110301", 500);
        list("E_D5", "20090101", 900);
        list("E_D5", "20110301", 950);
    }

    void list(const char* edi, const char* date, int price, const char* kind = "급여", const char* office = "") {
        site.exec("insert into yyaka (byy_code, byy_date, byy_hang, byy_mok, byy_gubun1, byy_gubun2, byy_kind, "
                  "byy_name, byy_danga, byy_office, byy_state) values (?, ?, '01', '02', '1', '2', ?, ?, ?, ?, '001')",
                  {edi, date, QString::fromUtf8(kind), QStringLiteral("약 ") + edi, price, QString::fromUtf8(office)});
    }
    QStringList prices(const char* code) {
        return site.rows("select bcd_date, bcd_danga, bcd_idanga, bcd_maxdan from selfcd_danga "
                         "where bcd_code = ? order by bcd_date",
                         {code});
    }
    QStringList log() {
        return site.rows("select bch_code, bch_date, bch_dandate, bch_danga, bch_afdanga, bch_kind, bch_afkind, "
                         "bch_office, bch_afoffice, bch_gubun, bch_chk from selfcd_change order by bch_code, bch_date");
    }
    QStringList allPrices() { return site.rows("select * from selfcd_danga order by bcd_code, bcd_date"); }

    SiteForm site{{"prices_site.sql"}};
};

TEST_F(DrugReview, PreviewProposesWithoutChangingAPrice) {
    const QStringList before = allPrices();
    prices::ViewChg_Yaka(site.f());
    EXPECT_EQ(allPrices(), before);
    EXPECT_EQ(log(), QStringList({
                         // A new price against the earlier row: the makers before and after.
                         "D1|20110301|20110301|1000|950|급여|급여|옛제약|새제약|3|",
                         // No price row at or before the date: empty before-values.
                         "D3|20110301|20110301|<null>|700||급여||O'Neil 제약|3|",
                         // Every list row is looked at, old ones included.
                         "D5|20090101|20110301|<null>|900||급여|||3|",
                         "D5|20110301|20110301|1200|950|급여|급여|||3|",
                     }));
    // Same price, amount and kind: no row, but the earlier row's description is refreshed.
    EXPECT_EQ(site.value("select bsc_office from selfcd where bsc_code = 'D2'"), QStringLiteral("새제약"));
    EXPECT_EQ(site.f().caption, QStringLiteral("[Tavix]  Table & Field Add Util"));
}

TEST_F(DrugReview, APreviewReplacesOnlyTheProposalsOfItsListDate) {
    // A conversion of this list carried D1 to 950 and logged it; an earlier preview proposed ZZ.
    site.script(QStringLiteral(R"(
create table selfcd_change (bch_code varchar(10) NOT NULL, bch_edi varchar(10) NOT NULL, bch_name varchar(150) NULL,
  bch_date char(8) NOT NULL, bch_dandate char(8) NOT NULL, bch_mngrno varchar(1) NOT NULL, bch_gubun varchar(1) NULL,
  bch_danga integer NULL, bch_afdanga integer NULL, bch_outkum integer NULL DEFAULT 0, bch_afoutkum integer NULL DEFAULT 0,
  bch_kind varchar(30) NULL, bch_afkind varchar(30) NULL, bch_office varchar(80) NULL, bch_afoffice varchar(80) NULL,
  bch_chk char(1) NULL, bch_jaeryosanghan char(1) NULL, PRIMARY KEY (bch_code, bch_edi, bch_date, bch_mngrno));
insert into selfcd_danga values ('D1', 'E_D1', '20110301', '1', 950, 1045, NULL, '0.00', '급여', 950);
insert into selfcd_change (bch_code, bch_edi, bch_date, bch_dandate, bch_mngrno, bch_gubun, bch_chk)
  values ('D1', 'E_D1', '20110301', '20110301', '1', '3', 'Y');
insert into selfcd_change (bch_code, bch_edi, bch_date, bch_dandate, bch_mngrno, bch_gubun, bch_chk)
  values ('ZZ', 'E_ZZ', '20110301', '20110301', '1', '3', '');
insert into selfcd_change (bch_code, bch_edi, bch_date, bch_dandate, bch_mngrno, bch_gubun, bch_chk)
  values ('OLD', 'E_OLD', '20100101', '20100101', '1', '3', 'Y');
)"));
    prices::ViewChg_Yaka(site.f());
    prices::ViewChg_Yaka(site.f());
    // The applied row of this date key stays, the stale proposal goes; other lists' rows stay.
    EXPECT_EQ(site.column("select bch_code || ':' || coalesce(bch_chk, '') from selfcd_change order by bch_code, bch_date"),
              QStringList({"D1:Y", "D3:", "D5:", "D5:", "OLD:Y"}));
}

TEST_F(DrugReview, ApplyCarriesTheTickedDrugsAndResetsEveryUpperLimit) {
    form::TForm1& f = site.f();
    prices::ViewChg_Yaka(f);
    prices::Fill_YakaGrid(f);
    form::Grid& g = f.grid("asgYaka");
    ASSERT_EQ(g.rowCount(), 5);
    ASSERT_EQ(g.cell(1, 2), QStringLiteral("D3"));
    g.setTicked(2, false);
    prices::Apply_YakaChg(f);

    // The list price as own price, the general price by the rule (950 * 110 / 100).
    EXPECT_EQ(prices("D1"), QStringList({"20100101|1000|1100|1000", "20110301|950|1045|950"}));
    // The unticked drug: no price row, its log row still proposed.
    EXPECT_EQ(prices("D3"), QStringList());
    // Every list date of a ticked drug: no earlier row gives general price 0. The reset gives
    // the row of 20100101 the price valid at its date (900 of 20090101), not the next one.
    EXPECT_EQ(prices("D5"), QStringList({"20090101|900|0|900", "20100101|1200|1300|900", "20110301|950|1045|950"}));
    // A code the preview does not list still gets its upper limit reset.
    EXPECT_EQ(prices("D4"), QStringList({"20100101|1000|1100|500"}));
    EXPECT_EQ(site.column("select bch_code || ':' || bch_date || ':' || coalesce(bch_chk, '') from selfcd_change "
                          "order by bch_code, bch_date"),
              QStringList({"D1:20110301:Y", "D3:20110301:", "D5:20090101:Y", "D5:20110301:Y"}));
    // An apply does not refill the grid: the rows stay listed as they were.
    EXPECT_EQ(g.rowCount(), 5);
    EXPECT_FALSE(g.ticked(2));
}

// A list date the user unticks is not applied, also when another row of the same drug is
// ticked: its log row stays proposed.
TEST_F(DrugReview, AnUntickedDateOfADrugWithAnotherTickedRowIsNotApplied) {
    const struct {
        const char* untick;   // the date of D5 left unticked
        QStringList prices;
        QStringList log;
    } cases[] = {
        {"20110301", {"20090101|900|0|900", "20100101|1200|1300|900"}, {"D5:20090101:Y", "D5:20110301:"}},
        {"20090101", {"20100101|1200|1300|900", "20110301|950|1045|950"}, {"D5:20090101:", "D5:20110301:Y"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.untick);
        site.exec("delete from selfcd_danga where bcd_code = 'D5' and bcd_date <> '20100101'");
        form::TForm1& f = site.f();
        prices::Add_SelfcdChange(f);
        site.exec("delete from selfcd_change");
        prices::ViewChg_Yaka(f);
        prices::Fill_YakaGrid(f);
        form::Grid& g = f.grid("asgYaka");
        int unticked = 0;
        for (int row = 1; row < g.rowCount(); ++row)
            if (g.cell(1, row) == QLatin1String("D5") && g.cell(8, row) == QLatin1String(c.untick)) {
                g.setTicked(row, false);
                ++unticked;
            }
        ASSERT_EQ(unticked, 1);
        prices::Apply_YakaChg(f);
        EXPECT_EQ(prices("D5"), c.prices);
        EXPECT_EQ(site.column("select bch_code || ':' || bch_date || ':' || coalesce(bch_chk, '') from selfcd_change "
                              "where bch_code = 'D5' order by bch_date"),
                  c.log);
    }
}

// Junk rows of the site's drug list, priced -1, are neither proposed nor applied and give no
// upper limit: no price row goes below zero, and each step names the row in the task log once.
TEST_F(DrugReview, AListRowBelowZeroIsNeitherProposedNorApplied) {
    list("E_D5", "20110601", -1);
    list("E_D4", "20050101", -1);   // the row valid at D4's price row
    form::TForm1& f = site.f();
    prices::ViewChg_Yaka(f);
    EXPECT_EQ(site.value("select count(*) from selfcd_change where bch_afdanga like '-%'"), "0");
    prices::Fill_YakaGrid(f);
    form::Grid& g = f.grid("asgYaka");
    for (int row = 1; row < g.rowCount(); ++row) ASSERT_TRUE(g.ticked(row));
    prices::Apply_YakaChg(f);
    EXPECT_EQ(prices("D5"), QStringList({"20090101|900|0|900", "20100101|1200|1300|900", "20110301|950|1045|950"}));
    EXPECT_EQ(prices("D4"), QStringList({"20100101|1000|1100|1000"}));
    EXPECT_EQ(site.value("select count(*) from selfcd_danga where bcd_danga < 0 or bcd_idanga < 0 or bcd_maxdan < 0"),
              "0");
    const QList<QByteArray> named = testing_support::SiteForm::errLogHeads("- yyaka ");
    // The preview's line, then the apply's (D5 has two rows in the grid). D4, without a mark, is
    // not previewed; its upper limit stays without a word, as the conversions' do.
    EXPECT_EQ(named, QList<QByteArray>({"- yyaka E_D5 20110601", "- yyaka E_D5 20110601"}));
}

TEST_F(DrugReview, ApplyWithNothingTickedOnlyResetsUpperLimits) {
    form::TForm1& f = site.f();
    prices::ViewChg_Yaka(f);
    const QStringList logBefore = log();
    prices::Apply_YakaChg(f);   // the grid was never filled
    EXPECT_EQ(prices("D1"), QStringList({"20100101|1000|1100|1000"}));
    EXPECT_EQ(prices("D5"), QStringList({"20100101|1200|1300|900"}));
    EXPECT_EQ(log(), logBefore);
}

}  // namespace
