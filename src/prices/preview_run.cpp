#include "prices/preview_run.h"

#include "form/form1.h"
#include "form/run_memory.h"
#include "form/task_frame.h"
#include "prices/change_log.h"
#include "prices/drug_lists.h"
#include "prices/drug_review.h"
#include "prices/dur_lists.h"
#include "prices/fee_tariffs2010.h"
#include "prices/fee_conversion.h"
#include "prices/fee_lists.h"
#include "prices/material_prices.h"
#include "prices/material_review.h"
#include "prices/own_code_prices.h"
#include "prices/price_lists.h"
#include "prices/review_grids.h"
#include "prices/unit_price_run.h"

namespace prices {

using form::Statement;

void Del_Yaka2010(form::TForm1& f) {
    f.ShowProgress(QStringLiteral("2010년 약가추가 작업을 진행중 입니다. "), true);
    Statement s(f.adoQry, {QStringLiteral("DELETE FROM selfcd_danga"),
                           QStringLiteral(" WHERE bcd_date = '20100301'"),
                           QStringLiteral("   AND bcd_kind = '삭제'")});
    s.exec();
}


namespace {

const QString kMemo = QStringLiteral("단가변환");

bool ticked(const form::TForm1& f, const char* box) { return f.checked(QLatin1String(box)); }

// A step whose list did not come in (`work` null) only takes its gauge step.
void convertStep(form::TForm1& f, void (*work)(form::TForm1&)) {
    if (work) work(f);
    f.GTot.addProgress();
    f.ProcessMessages();
}

}  // namespace

PreviewDates Preview_Dates(const form::TForm1& f) {
    PreviewDates d;
    d.drug = FileDate(f.edit(QStringLiteral("edt_yyaka")).text, {QStringLiteral("YYAKA")});
    d.fee = ticked(f, "chkSugaDanwi") ? QStringLiteral("20100201")
                                      : FileDate(f.edit(QStringLiteral("edt_ybsuga")).text, {QStringLiteral("YBSUGA")});
    d.material = FileDate(f.edit(QStringLiteral("edt_Jaeryo")).text, {QStringLiteral("YIJAERYE")});
    return d;
}

void btnViewChgClick(form::TForm1& f) {
    if (!AskToGoOn(f)) return;                                                   // 1.
    Del_Yaka2010(f);                                                             // 2.
    const bool oneClick = ticked(f, "ChkOne");
    const PreviewDates dates = oneClick ? PreviewDates{} : Preview_Dates(f);
    // Started alone, a price run of an earlier day that did not end is this run: its row.
    const QString day = oneClick         ? f.Today
                        : form::InRun(f) ? form::KeptValue(f, QStringLiteral("day of the price run's row"), f.Today)
                                         : form::RunRowDate(f, QStringLiteral("30"));
    form::LoggedRun run(f, QStringLiteral("단가변환 작업"), oneClick ? QString() : day,
                         oneClick ? QString() : QStringLiteral("30"));
    if (!oneClick)                                                               // 3.
        f.Write_UtilMngr(day, QStringLiteral("30"), QStringLiteral("S"), QStringLiteral("000"), dates.drug,
                         dates.material, dates.fee, kMemo);
    // The log made sure of with every column and a fitting manager number, before any list.
    Prepare_SelfcdChange(f);                                                     // 4.
    Set_DanchgGauges(f);                                                         // 5.
    Read_PriceSettings(f);                                                       // 6.

    // A list asked for that did not come in is not previewed or converted: the changes would
    // come from a list not loaded in this run.
    f.LoadErrors.clear();                                                        // 7.
    bool listIn = true;
    if (ticked(f, "chkYYak")) {
        Load_Yyaka(f);   // the full list, whatever chkTot_Yaka says
        Step_DanchgGauges(f);
        listIn = ListLoaded(f, QStringLiteral("yyaka"));
    }
    if (StopAfterLoadErrors(f, kDrugLoadQuestion)) return;                       // 8.
    if (ticked(f, "ChkYak")) convertStep(f, listIn ? &ViewChg_Yaka : nullptr);  // 9.

    f.LoadErrors.clear();                                                        // 10.
    listIn = true;
    if (ticked(f, "chkSugaDanwi")) {
        Add_SugaDanwi(f);
        Step_DanchgGauges(f);
    } else if (ticked(f, "ChkYSuga")) {
        Load_Ysuga(f);
        Step_DanchgGauges(f);
        listIn = ListLoaded(f, f.HosJong == QLatin1String("1") ? QStringLiteral("ysuga") : QStringLiteral("ysuga2"));
    }
    if (StopAfterLoadErrors(f, kFeeLoadQuestion)) return;                        // 11.
    if (ticked(f, "ChkSuga")) convertStep(f, listIn ? &Danchg_Suga : nullptr);  // 12.

    f.LoadErrors.clear();                                                        // 13.
    listIn = true;
    if (ticked(f, "ChkYJaeryo")) {
        Load_Yjaeryo(f);
        Step_DanchgGauges(f);
        listIn = ListLoaded(f, QStringLiteral("yjaeryo"));
    }
    if (StopAfterLoadErrors(f, kMaterialLoadQuestion)) return;                   // 14.
    if (ticked(f, "ChkJaeryo")) convertStep(f, listIn ? &ViewChg_Jaeryo : nullptr);  // 15.
    Load_DurStep(f);                                                             // 16.
    Load_DoubleStep(f);                                                          // 17.
    if (!f.YakaListDate.isEmpty()) Note_DurListAgain(f);   // a newer drug list than the DUR build's

    form::guarded(f.adoQry, QStringLiteral("alter table ysuga add bys_state varchar(3)"));    // 18.
    form::guarded(f.adoQry, QStringLiteral("alter table ysuga2 add bys_state varchar(3)"));
    if (oneClick) return;
    // A list left unloaded keeps the row open (its box says what is missing); what was
    // converted is still reviewed.
    const bool done = run.Finish();
    if (done)
        f.Write_UtilMngr(day, QStringLiteral("30"), QStringLiteral("E"), QStringLiteral("000"), dates.drug,  // 19.
                         dates.material, dates.fee, kMemo);
    Fill_YakaGrid(f);                                                            // 20.
    Fill_JaeryoGrid(f);
    const bool proposed = !f.grid(QStringLiteral("asgYaka")).cell(1, 1).isEmpty() ||
                          !f.grid(QStringLiteral("asgJae")).cell(1, 1).isEmpty();
    if (proposed)
        f.ui.messageBox(platform::MsgType::Information,
                        QStringLiteral("약가 또는 재료대 변경 사항이 있습니다.\r다음화면에서 약가,재료대 단가변환을 각각 진행하십시오."),
                        platform::Buttons::Ok);
    else if (done)
        f.ShowClosingBox(QStringLiteral("단가변환이 끝났습니다."));
}

}  // namespace prices
