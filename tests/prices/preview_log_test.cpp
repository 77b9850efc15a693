// The change log across conversions, previews and applies of one list: a preview replaces only
// proposals, so what a conversion or an apply of the list did stays recorded, whatever ran after.
#include "prices/change_log.h"
#include "prices/drug_conversion.h"
#include "prices/drug_lists.h"
#include "prices/drug_review.h"
#include "prices/material_prices.h"
#include "prices/material_review.h"
#include "prices/own_code_prices.h"
#include "prices/review_grids.h"
#include "support/site_form.h"

#include <gtest/gtest.h>

using testing_support::SiteForm;

namespace {

// Drug and material own codes against lists that share the date key 20110301.
//   A (drug, mark Y): 1000 -> 950; a conversion inserts it, a preview proposes it.
//   B (drug, mark N): own 800 under an upper limit of 1000 that the list keeps; a conversion
//     leaves it, a preview proposes 1000.
//   M (material, mark Y): 100 -> 90; a conversion inserts it, a preview proposes it.
//   S (material, no mark): 12000 -> 9500; only a preview proposes it, as an upper-limit decrease.
// The log holds an applied row of an earlier drug list (A, 20100101).
class Site {
public:
    Site() {
        form::TForm1& f = site.f();
        f.MngrNo = "1";
        f.HosJong = "2";
        f.edit("edt_yyaka").text = "c:\\tavix\\db\\data\\yyaka20110301.dat";
        f.edit("edt_Jaeryo").text = "c:\\tavix\\db\\data\\yijaerye20110301.dat";
        // The lists below, as their loads in this run leave them.
        f.YakaListDate = "20110301";
        f.LoadedLists["yjaeryo"] = f.edit("edt_Jaeryo").text;
        prices::Read_PriceSettings(f);
        site.exec(prices::YyakaTable().createText());
        site.exec(prices::YjaeryoTable().createText());
        prices::Add_SelfcdChange(f);
        site.script(QStringLiteral(R"(
insert into selfcd (bsc_code, bsc_fdate, bsc_edi, bsc_mngrno, bsc_gubun2, bsc_gubun3, bsc_jaedivchk, bsc_office)
  values ('A', '20100101', 'EA', '1', '3', '0', 'Y', '');
insert into selfcd (bsc_code, bsc_fdate, bsc_edi, bsc_mngrno, bsc_gubun2, bsc_gubun3, bsc_jaedivchk, bsc_office)
  values ('B', '20100101', 'EB', '1', '3', '0', 'N', '');
insert into selfcd (bsc_code, bsc_fdate, bsc_edi, bsc_mngrno, bsc_gubun2, bsc_gubun3, bsc_jaedivchk, bsc_hang)
  values ('M', '20100101', 'JM', '1', '5', '0', 'Y', '07');
insert into selfcd (bsc_code, bsc_fdate, bsc_edi, bsc_mngrno, bsc_gubun2, bsc_gubun3, bsc_jaedivchk, bsc_hang)
  values ('S', '20100101', 'JS', '1', '5', '0', '', '07');
insert into selfcd_danga values ('A', 'EA', '20100101', '1', 1000, 1100, NULL, '0.00', '급여', 1000);
insert into selfcd_danga values ('B', 'EB', '20100101', '1', 800, 900, NULL, '0.00', '급여', 1000);
insert into selfcd_danga values ('M', 'JM', '20100101', '1', 100, 110, 0, '0.00', '', 100);
insert into selfcd_danga values ('S', 'JS', '20100101', '1', 12000, 12000, 0, '0.00', '', 12000);
insert into selfcd_change (bch_code, bch_edi, bch_name, bch_date, bch_dandate, bch_mngrno, bch_gubun, bch_danga,
  bch_afdanga, bch_chk, bch_jaeryosanghan) values ('A', 'EA', 'a', '20100101', '20100101', '1', '3', NULL, 1000, 'Y', '');
)"));
        drug("EA", "20100101", 1000);
        drug("EA", "20110301", 950);
        drug("EB", "20110301", 1000);
        material("JM", "20110301", 90);
        material("JS", "20110301", 9500);
    }
    void drug(const char* edi, const char* date, int price) {
        site.exec("insert into yyaka (byy_code, byy_date, byy_hang, byy_mok, byy_gubun1, byy_gubun2, byy_kind, "
                  "byy_name, byy_danga, byy_office, byy_state) values (?, ?, '01', '02', '1', '2', ?, ?, ?, '', '001')",
                  {edi, date, QStringLiteral("급여"), QStringLiteral("약 ") + edi, price});
    }
    void material(const char* code, const char* date, int price) {
        site.exec("insert into yjaeryo (byj_code, byj_date, byj_hang, byj_mok, byj_gubun1, byj_gubun2, byj_name, "
                  "byj_danga) values (?, ?, '07', '01', '1', '1', ?, ?)",
                  {code, date, QStringLiteral("재료 ") + code, price});
    }
    // The whole log: code, list date, list key, kind, before, after, applied, upper-limit mark.
    QStringList log() {
        return site.rows("select bch_code, bch_date, bch_dandate, bch_gubun, bch_danga, bch_afdanga, "
                         "coalesce(bch_chk, ''), coalesce(bch_jaeryosanghan, '') from selfcd_change "
                         "order by bch_code, bch_date");
    }
    // The review grids filled from the log, only the row of `code` left ticked in `gridName`,
    // then that grid applied as its button does.
    void apply(const char* gridName, const char* code) {
        form::TForm1& f = site.f();
        prices::Fill_YakaGrid(f);
        prices::Fill_JaeryoGrid(f);
        form::Grid& g = f.grid(QLatin1String(gridName));
        for (int row = 1; row < g.rowCount(); ++row) g.setTicked(row, g.cell(1, row) == QLatin1String(code));
        if (QLatin1String(gridName) == QLatin1String("asgYaka")) prices::Apply_YakaChg(f);
        else prices::Apply_JaeryoChg(f, QLatin1String(gridName));
    }

    SiteForm site{{"prices_site.sql"}};
};

enum class Step { ConvertDrugs, PreviewDrugs, ApplyA, ConvertMaterials, PreviewMaterials, ApplyM, ApplyS };

void run(Site& s, Step step) {
    form::TForm1& f = s.site.f();
    switch (step) {
        case Step::ConvertDrugs: prices::Danchg_Yaka(f); break;
        case Step::PreviewDrugs: prices::ViewChg_Yaka(f); break;
        case Step::ApplyA: s.apply("asgYaka", "A"); break;
        case Step::ConvertMaterials: prices::Danchg_Jaeryo(f); break;
        case Step::PreviewMaterials: prices::ViewChg_Jaeryo(f); break;
        case Step::ApplyM: s.apply("asgJae", "M"); break;
        case Step::ApplyS: s.apply("asgSangJae", "S"); break;
    }
}

TEST(PreviewLog, APreviewReplacesOnlyProposalsOfItsListAndKind) {
    const QString earlier = QStringLiteral("A|20100101|20100101|3|<null>|1000|Y|");
    const QString appliedA = QStringLiteral("A|20110301|20110301|3|1000|950|Y|");
    const QString proposedA = QStringLiteral("A|20110301|20110301|3|1000|950||");
    const QString proposedB = QStringLiteral("B|20110301|20110301|3|800|1000||");
    const QString appliedM = QStringLiteral("M|20110301|20110301|5|100|90|Y|");
    const QString proposedM = QStringLiteral("M|20110301|20110301|5|100|90||");
    const QString proposedS = QStringLiteral("S|20110301|20110301|5|12000|9500||Y");
    const QString appliedS = QStringLiteral("S|20110301|20110301|5|12000|9500|Y|Y");

    using enum Step;
    struct Case {
        const char* name;
        std::vector<Step> steps;
        QStringList log;
    };
    const std::vector<Case> cases{
        // The record of what the conversion did stays; the preview adds only what is left to do.
        {"drug conversion, then preview", {ConvertDrugs, PreviewDrugs}, {earlier, appliedA, proposedB}},
        // The conversion's applied row replaces the proposal it carries out; the rest goes.
        {"drug preview, then conversion", {PreviewDrugs, ConvertDrugs}, {earlier, appliedA}},
        {"drug preview twice", {PreviewDrugs, PreviewDrugs}, {earlier, proposedA, proposedB}},
        // What the review's apply did stays too.
        {"drug preview, apply, preview", {PreviewDrugs, ApplyA, PreviewDrugs}, {earlier, appliedA, proposedB}},
        {"drug conversion, preview, conversion", {ConvertDrugs, PreviewDrugs, ConvertDrugs}, {earlier, appliedA}},
        {"material conversion, then preview", {ConvertMaterials, PreviewMaterials}, {earlier, appliedM, proposedS}},
        {"material preview, then conversion", {PreviewMaterials, ConvertMaterials}, {earlier, appliedM}},
        {"material preview twice", {PreviewMaterials, PreviewMaterials}, {earlier, proposedM, proposedS}},
        {"material preview, apply of each grid, preview",
         {PreviewMaterials, ApplyS, ApplyM, PreviewMaterials},
         {earlier, appliedM, appliedS}},
        {"material conversion, preview, conversion",
         {ConvertMaterials, PreviewMaterials, ConvertMaterials},
         {earlier, appliedM}},
        // A list date key shared by both kinds: each preview and conversion keeps to its kind.
        {"material preview, drug conversion, drug preview",
         {PreviewMaterials, ConvertDrugs, PreviewDrugs},
         {earlier, appliedA, proposedB, proposedM, proposedS}},
        {"drug preview, material conversion, material preview",
         {PreviewDrugs, ConvertMaterials, PreviewMaterials},
         {earlier, proposedA, proposedB, appliedM, proposedS}},
    };
    for (const Case& c : cases) {
        Site s;
        for (const Step step : c.steps) run(s, step);
        EXPECT_EQ(s.log(), c.log) << c.name;
    }
}

}  // namespace
