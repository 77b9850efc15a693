/*
 * Tests the grids that list proposed price changes from the selfcd_change log: the drug grid, the
 * two material grids split by the upper-limit mark, their tab captions, the review panel and the
 * form's size and centring. It also tests the drug grid's cell colour and alignment callbacks.
 * Each fixture test gets a site form with manager number 1 and the change table added. Its logRow
 * helper inserts one log row with a fixed before price of 1000, after price of 900, kind and
 * maker, so a test varies only the code, date, kind mark, applied mark and upper-limit mark.
 */
#include "prices/review_grids.h"

#include "prices/change_log.h"
#include "support/site_form.h"

#include <gtest/gtest.h>

using testing_support::SiteForm;

namespace {

class ReviewGrids : public ::testing::Test {
protected:
    // The manager number set here matches the '1' that logRow writes into bch_mngrno.
    void SetUp() override {
        site.f().MngrNo = "1";
        prices::Add_SelfcdChange(site.f());
    }
    // A nullptr for chk or sanghan binds an SQL NULL, which differs from an empty string; the
    // material test relies on both forms.
    void logRow(const char* code, const char* date, const char* gubun, const char* chk, const char* sanghan,
                int danga = 1000, int afdanga = 900, const char* office = "갑", const char* afoffice = "갑") {
        site.exec("insert into selfcd_change (bch_code, bch_edi, bch_name, bch_date, bch_dandate, bch_mngrno, "
                  "bch_gubun, bch_danga, bch_afdanga, bch_kind, bch_afkind, bch_office, bch_afoffice, bch_chk, "
                  "bch_jaeryosanghan) values (?, ?, ?, ?, '20110301', '1', ?, ?, ?, '급여', '급여', ?, ?, ?, ?)",
                  {code, QStringLiteral("E_") + code, QStringLiteral("이름 ") + code, date, gubun, danga, afdanga,
                   QString::fromUtf8(office), QString::fromUtf8(afoffice),
                   chk ? QVariant(chk) : QVariant(), sanghan ? QVariant(sanghan) : QVariant()});
    }
    SiteForm site{{"prices_site.sql"}};
};

// Row 0 of each grid is the header, so three rows here are the header plus A1 and B2: rows with a
// NULL or empty applied mark are listed, sorted by code whatever the insert order.
TEST_F(ReviewGrids, DrugGridListsProposedRowsTickedAndShowsThePanel) {
    form::TForm1& f = site.f();
    logRow("B2", "20110301", "3", "", nullptr);
    logRow("A1", "20110301", "3", nullptr, nullptr);
    logRow("C3", "20110301", "3", "Y", nullptr);     // applied: not listed
    logRow("M1", "20110301", "5", nullptr, nullptr);  // a material: not in the drug grid
    prices::Fill_YakaGrid(f);
    const form::Grid& g = f.grid("asgYaka");
    ASSERT_EQ(g.rowCount(), 3);
    EXPECT_EQ(g.cell(1, 1), QStringLiteral("A1"));
    EXPECT_EQ(g.cell(1, 2), QStringLiteral("B2"));
    EXPECT_TRUE(g.ticked(1));
    EXPECT_TRUE(g.ticked(2));
    // Columns 2 to 11 of a listed row are the claim code, name, before price, maker and kind, an
    // empty column, a date, and the after price, maker and kind.
    const QStringList row{g.cell(2, 1), g.cell(3, 1), g.cell(4, 1), g.cell(5, 1), g.cell(6, 1), g.cell(7, 1),
                          g.cell(8, 1), g.cell(9, 1), g.cell(10, 1), g.cell(11, 1)};
    EXPECT_EQ(row, QStringList({"E_A1", "이름 A1", "1000", "갑", "급여", "", "20110301", "900", "갑", "급여"}));
    // The caption counts the listed rows, two here, and not the header.
    EXPECT_EQ(f.find("atsYaka")->caption, QStringLiteral("약 가(2)"));
    EXPECT_TRUE(f.pnl("pnlDanchgNew").visible);
    EXPECT_EQ(f.componentOrder().last(), QStringLiteral("sb"));
    EXPECT_EQ(f.width, 865);
    EXPECT_EQ(f.height, 600);
    EXPECT_EQ(f.pnl("pnlDanchgNew").width, 865);
    EXPECT_TRUE(f.centreRequested);

    // A second fill starts afresh.
    site.exec("update selfcd_change set bch_chk = 'Y'");
    // With every row applied, the refill leaves only the header, so the earlier rows are cleared
    // rather than kept.
    prices::Fill_YakaGrid(f);
    EXPECT_EQ(g.rowCount(), 1);
    EXPECT_EQ(f.find("atsYaka")->caption, QStringLiteral("약 가(0)"));
}

TEST_F(ReviewGrids, MaterialRowsGoToTheirTabByTheUpperLimitMark) {
    form::TForm1& f = site.f();
    f.setChecked("chkTool", true);
    logRow("M1", "20110101", "5", nullptr, nullptr);
    logRow("M2", "20110101", "5", nullptr, "");
    logRow("M3", "20110101", "5", nullptr, "Y");
    logRow("M4", "20110101", "5", "Y", "Y");
    prices::Fill_JaeryoGrid(f);
    // asgJae holds the header, M1 (NULL mark) and M2 (empty mark); asgSangJae holds the header and
    // M3; the applied M4 is in neither.
    EXPECT_EQ(f.grid("asgJae").rowCount(), 3);
    EXPECT_EQ(f.grid("asgSangJae").rowCount(), 2);
    const form::Grid& s = f.grid("asgSangJae");
    // The upper-limit grid orders its columns differently: code, claim code, date, name, before
    // price, an empty column, after price.
    EXPECT_EQ((QStringList{s.cell(1, 1), s.cell(2, 1), s.cell(3, 1), s.cell(4, 1), s.cell(5, 1), s.cell(6, 1),
                           s.cell(7, 1)}),
              QStringList({"M3", "E_M3", "20110101", "이름 M3", "1000", "", "900"}));
    EXPECT_EQ(f.find("atsJaeryo")->caption, QStringLiteral("재료대(2)"));
    EXPECT_EQ(f.find("atsSangJae")->caption, QStringLiteral("재료대 상한가 변경(1)"));
    EXPECT_TRUE(f.pnl("pnlDanchgNew").visible);
    EXPECT_FALSE(f.centreRequested);   // a tool's window stays where it is
}

// With nothing proposed the form height is 720, against 600 when the panel is shown.
TEST_F(ReviewGrids, NothingProposedLeavesThePanelHidden) {
    form::TForm1& f = site.f();
    prices::Fill_YakaGrid(f);
    prices::Fill_JaeryoGrid(f);
    EXPECT_FALSE(f.pnl("pnlDanchgNew").visible);
    EXPECT_EQ(f.find("atsSangJae")->caption, QStringLiteral("재료대 상한가 변경(0)"));
    EXPECT_EQ(f.height, 720);
}

TEST(ReviewGridEvents, TheFirstDifferingPairIsRedAndTheAfterColumnsTinted) {
    form::Grid g(QStringLiteral("asgYaka"));
    g.columns.resize(12);
    struct Case {
        const char *danga, *office, *kind;
        int red;
    } cases[] = {
        {"900", "갑", "급여", 9},    // price differs: only the new price is red
        {"1000", "을", "급여", 10},  // price the same, maker differs
        {"1000", "갑", "비급여", 11},
        {"1000", "갑", "급여", -1},
        {"900", "을", "비급여", 9},  // several differ: only the first pair
    };
    // Each case keeps the before values 1000, 갑 and 급여 in columns 4 to 6 and puts its after values
    // in 9 to 11. The red font goes only to the after column of the first differing pair, so
    // 900/을/비급여 reds column 9 alone. Columns 8 to 11 are tinted whatever the values.
    for (const Case& c : cases) {
        g.clearRows();
        const int r = g.addRow();
        g.setCell(4, r, "1000");
        g.setCell(5, r, QStringLiteral("갑"));
        g.setCell(6, r, QStringLiteral("급여"));
        g.setCell(9, r, c.danga);
        g.setCell(10, r, QString::fromUtf8(c.office));
        g.setCell(11, r, QString::fromUtf8(c.kind));
        for (int col = 0; col < 12; ++col) {
            const auto st = prices::asgYakaGetCellColor(g, r, col);
            EXPECT_EQ(st.font, col == c.red ? 0xFF0000 : -1) << c.danga << c.office << c.kind << col;
            EXPECT_EQ(st.brush, col >= 8 && col <= 11 ? 0xC5D6FC : -1) << col;
        }
    }
    using A = form::Grid::Align;
    // The header row centres columns 3 and 9; a data row right-aligns columns 5 and 9 and leaves
    // column 4 at the default.
    EXPECT_EQ(prices::asgYakaGetAlignment(g, 0, 3), A::Center);
    EXPECT_EQ(prices::asgYakaGetAlignment(g, 0, 9), A::Center);
    EXPECT_EQ(prices::asgYakaGetAlignment(g, 1, 5), A::Right);
    EXPECT_EQ(prices::asgYakaGetAlignment(g, 1, 9), A::Right);
    EXPECT_EQ(prices::asgYakaGetAlignment(g, 1, 4), A::Default);
}

}  // namespace
