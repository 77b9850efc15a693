#include "prices/unit_price_run.h"

#include "db/error_class.h"
#include "form/form1.h"
#include "form/run_memory.h"
#include "form/task_frame.h"
#include "platform/exe_name.h"
#include "prices/drug_conversion.h"
#include "prices/drug_lists.h"
#include "prices/dur_lists.h"
#include "prices/fee_conversion.h"
#include "prices/fee_lists.h"
#include "prices/material_prices.h"
#include "prices/own_code_prices.h"
#include "prices/price_lists.h"
#include "prices/price_reports.h"
#include "refcodes/sang_deletions.h"
#include "refcodes/steps.h"

namespace prices {

using form::Statement;

const QString kDrugLoadQuestion =
    QStringLiteral("청구약가를 로딩하는중 오류가 발생하였습니다. \r프로그램을 중지 하시겠습니까?");
const QString kFeeLoadQuestion =
    QStringLiteral("청구수가를 로딩하는중 오류가 발생하였습니다. \r프로그램을 중지 하시겠습니까?");
const QString kMaterialLoadQuestion =
    QStringLiteral("청구재료대를 로딩하는중 오류가 발생하였습니다. \r프로그램을 중지 하시겠습니까?");

namespace {

const QString kNoFile = QStringLiteral("해당파일 없음");
const QString kMemo = QStringLiteral("단가변환");

bool ticked(const form::TForm1& f, const char* box) { return f.checked(QLatin1String(box)); }

int count(form::TForm1& f, const QStringList& lines) {
    Statement s(f.Query1, lines.join('\n'));
    db::Query& q = s.open();
    return q.eof() ? 0 : q.str(QStringLiteral("cnt")).toInt();
}

int ownCodes(form::TForm1& f, const char* kind) {
    QStringList lines{QStringLiteral("SELECT COUNT(*) AS cnt FROM selfcd")};
    lines << OwnCodeFilter(f, kind, Mark::NotEmpty);
    return count(f, lines);
}

// The rows of an incremental list; a missing list counts nothing, a failing server ends the run.
int stagedRows(form::TForm1& f, const char* table) {
    try {
        return count(f, {QStringLiteral("SELECT COUNT(*) AS cnt FROM %1").arg(QLatin1String(table))});
    } catch (const db::Error& e) {
        if (!db::isRefusal(e)) throw;
        return 0;
    }
}

void repaint(form::TForm1& f) { f.ProcessMessages(); }

}  // namespace

bool AskToGoOn(form::TForm1& f) {
    if (!f.RunMode.isEmpty()) return true;
    return f.ui.messageBox(platform::MsgType::Confirmation,
                           QStringLiteral("병원내에서 진료실이나 챠트화면을 실행중인곳이있다면\r종료하시기 바랍니다. \r"
                                          "종료하셨습니까?"),
                           platform::Buttons::YesNo) == platform::Answer::Yes;
}

RunDates Danchg_Dates(const form::TForm1& f) { return {DrugFileDate(f), FeeFileDate(f), MaterialFileDate(f)}; }

RunDates Danchg_AppliedDates(const form::TForm1& f) {
    const RunDates listed = Danchg_Dates(f);
    return {ticked(f, "ChkYak") ? listed.drug : QString(), ticked(f, "ChkSuga") ? listed.fee : QString(),
            ticked(f, "ChkJaeryo") ? listed.material : QString()};
}

int Count_Danchg(form::TForm1& f) {
    int n = 0;
    for (const char* box : {"chkYYak", "ChkYSuga", "ChkYJaeryo", "ChkDur"})
        if (ticked(f, box)) ++n;
    n += ticked(f, "ChkYak") && ticked(f, "chkTot_Yaka") ? ownCodes(f, "3") : stagedRows(f, "yyaka_tmp");
    n += ticked(f, "ChkSuga") && ticked(f, "chkTot_Suga") ? ownCodes(f, "1") : stagedRows(f, "ysuga_tmp");
    if (ticked(f, "ChkJaeryo")) n += ownCodes(f, "5");
    return n;
}

void Set_DanchgGauges(form::TForm1& f) {
    f.GTot.setProgress(0);
    f.g.setProgress(0);
    f.GTot.setMax(0);
    f.g_Danchg.setMax(0);
    f.gg_Tool.setMax(0);
    f.g_Danchg.setProgress(0);
    f.gg_Tool.setProgress(0);
    f.g_Danchg.setMax(Count_Danchg(f));
    f.gg_Tool.setMax(Count_Danchg(f));
    for (const char* box : {"chkYYak", "ChkYSuga", "ChkYJaeryo", "ChkYak", "ChkSuga", "ChkJaeryo", "chkDouble"})
        if (ticked(f, box)) f.GTot.setMax(f.GTot.maxValue + 1);
}

void Step_DanchgGauges(form::TForm1& f) {
    f.GTot.addProgress();
    f.g_Danchg.addProgress();
    f.gg_Tool.addProgress();
    repaint(f);
}

bool StopAfterLoadErrors(form::TForm1& f, const QString& question) {
    if (f.LoadErrors.isEmpty()) return false;
    return f.ui.messageBox(platform::MsgType::Confirmation, question, platform::Buttons::YesNo) ==
           platform::Answer::Yes;
}

bool Load_DrugLists(form::TForm1& f) {
    f.LoadErrors.clear();
    if (ticked(f, "chkYYak_bi")) {
        Load_YyakaBi(f);
        repaint(f);
    }
    if (!ticked(f, "chkYYak")) return true;
    const bool full = ticked(f, "chkTot_Yaka");
    if (full) {
        Load_Yyaka(f);
    } else {
        Load_YyakaTmp(f);
        Merge_YyakaTmp(f);   // only what this load brought
    }
    Step_DanchgGauges(f);
    return ListLoaded(f, full ? QStringLiteral("yyaka") : QStringLiteral("yyaka_tmp"));
}

void Convert_Drugs(form::TForm1& f, bool listIn) {
    if (!ticked(f, "ChkYak")) return;
    if (listIn) Danchg_Yaka(f);
    f.GTot.addProgress();
    repaint(f);
}

bool Load_FeeLists(form::TForm1& f) {
    f.LoadErrors.clear();
    if (!ticked(f, "ChkYSuga")) return true;
    const bool full = ticked(f, "chkTot_Suga");
    if (full) {
        Load_Ysuga(f);
    } else {
        Load_YsugaTmp(f);
        Merge_YsugaTmp(f);   // only the lists this load brought
    }
    Step_DanchgGauges(f);
    // The list the site's fees are converted from: the clinic's or the hospital's.
    const QString list = f.HosJong == QLatin1String("1") ? QStringLiteral("ysuga") : QStringLiteral("ysuga2");
    return ListLoaded(f, full ? list : list + QStringLiteral("_tmp"));
}

void Convert_Fees(form::TForm1& f, bool listIn) {
    if (!ticked(f, "ChkSuga")) return;
    if (!listIn) {
        // Nothing to convert from: the list asked for did not come in.
    } else if (ticked(f, "chkTot_Suga")) {
        Danchg_Suga(f);
    } else {
        // The codes of the incremental list this run loaded; rows an earlier run staged were
        // converted then.
        const QString staged = f.HosJong == QLatin1String("1") ? QStringLiteral("ysuga_tmp") : QStringLiteral("ysuga2_tmp");
        if (ListLoaded(f, staged)) Danchg_SugaTmp(f);
    }
    f.GTot.addProgress();
    repaint(f);
}

bool Load_MaterialList(form::TForm1& f) {
    f.LoadErrors.clear();
    if (!ticked(f, "ChkYJaeryo")) return true;
    Load_Yjaeryo(f);
    Step_DanchgGauges(f);
    return ListLoaded(f, QStringLiteral("yjaeryo"));
}

void Convert_Materials(form::TForm1& f, bool listIn) {
    if (!ticked(f, "ChkJaeryo")) return;
    if (listIn) {
        // A clinic's two material steps are one conversion: both or neither.
        db::Transaction tx(f.Db2002);
        Danchg_Jaeryo(f);
        if (f.HosJong == QLatin1String("1")) Danchg_JaeryoK(f);
        tx.commit();
    }
    f.GTot.addProgress();
    repaint(f);
}

void Load_DurStep(form::TForm1& f) {
    if (!ticked(f, "ChkDur")) return;
    Load_Dur(f);
    repaint(f);
    f.g_Danchg.addProgress();
    f.gg_Tool.addProgress();
}

void Load_DoubleStep(form::TForm1& f) {
    if (!ticked(f, "chkDouble")) return;
    Load_YakDouble(f);
    f.GTot.addProgress();
    repaint(f);
    f.g_Danchg.addProgress();
    f.gg_Tool.addProgress();
}

QString FollowUpProgram() {
    const QString name = qEnvironmentVariable("TAVIX_DANCHG_FOLLOWUP").trimmed();
    // A name only: the program lies in this program's folder and is never looked for elsewhere.
    if (name.isEmpty() || name.contains('/') || name.contains('\\') || name.contains(':') ||
        name == QLatin1String(".") || name == QLatin1String(".."))
        return {};
    return name;
}

void Start_FollowUp(form::TForm1& f, const QString& drugDate) {
    const QString name = FollowUpProgram();
    if (name.isEmpty()) return;
    const QString path = platform::programDir() + '/' + name;
    // A list box without a file gives no date: the program gets none rather than that text.
    QStringList args;
    if (!drugDate.isEmpty() && drugDate != kNoFile) args << drugDate;
    f.ui.programStarted(path, args);
    f.hooks.startProgram(path, args);
}

namespace {

// The drug date the follow-up program takes: the run's drug date when this program run loaded
// the list of the box that date comes from, else none.
QString loadedDrugDate(const form::TForm1& f, const QString& drugDate) {
    if (drugDate.isEmpty() || !ticked(f, "chkYYak")) return {};
    const bool full = ticked(f, "chkTot_Yaka");
    const QString box = f.edit(full ? QStringLiteral("edt_yyaka") : QStringLiteral("edt_yyaka_tmp")).text;
    const QString from = LoadedFrom(f, full ? QStringLiteral("yyaka") : QStringLiteral("yyaka_tmp"));
    if (from.isEmpty() || from != box.trimmed()) return {};
    // An incremental list counts once it is merged.
    if (!full && f.YakaListDate != f.YakaTmpDate) return {};
    return drugDate;
}

}  // namespace

void btnDanchgClick(form::TForm1& f) {
    if (!AskToGoOn(f)) return;                                                  // 1.
    const bool oneClick = ticked(f, "ChkOne");
    // Inside another run (a tool's), a price run that ended is a step of that run, noted with the
    // price files it found: started again after a stop over the same files, the run does not
    // repeat it (its own end row now unticks those lists, and a second price run would log
    // itself without them). A file changed since is a new input, and the price run runs.
    const bool inRun = !oneClick && form::InRun(f);
    const QString step = QStringLiteral("btnDanchgClick");
    const QString files = inRun ? PriceFilesRead(f) : QString();
    if (inRun && form::NotedWith(f, step, files)) {
        f.Close();
        return;
    }
    // The row names the lists this run converts, the follow-up program the drug list it loads.
    const RunDates applied = Danchg_AppliedDates(f);                            // 2.
    const QString drugDate = oneClick ? QString() : Danchg_Dates(f).drug;
    // A run of an earlier day that did not end is this run: its row and what it kept.
    // Inside another run (a tool's) the row is of the day that run first started.
    const QString day = oneClick ? f.Today
                        : inRun  ? form::KeptValue(f, QStringLiteral("day of the price run's row"), f.Today)
                                 : form::RunRowDate(f, QStringLiteral("30"));
    form::LoggedRun run(f, QStringLiteral("단가변환 작업"), oneClick ? QString() : day,
                         oneClick ? QString() : QStringLiteral("30"));
    if (!oneClick)
        f.Write_UtilMngr(day, QStringLiteral("30"), QStringLiteral("S"), QStringLiteral("000"), applied.drug,
                         applied.material, applied.fee, kMemo);
    refcodes::Del_Sang20111007(f);                                              // 3.
    Set_DanchgGauges(f);                                                        // 4.
    Read_PriceSettings(f);                                                      // 5.

    // A conversion whose list was asked for and did not come in is left out: it would carry
    // prices of a list not loaded in this run.
    const bool drugsIn = Load_DrugLists(f);                                     // 6., 7.
    if (StopAfterLoadErrors(f, kDrugLoadQuestion)) return;                      // 8.
    Convert_Drugs(f, drugsIn);                                                  // 9.
    const bool feesIn = Load_FeeLists(f);                                       // 10.
    if (StopAfterLoadErrors(f, kFeeLoadQuestion)) return;                       // 11.
    Convert_Fees(f, feesIn);                                                    // 12.
    const bool materialsIn = Load_MaterialList(f);                              // 13.
    if (StopAfterLoadErrors(f, kMaterialLoadQuestion)) return;                  // 14.
    Convert_Materials(f, materialsIn);                                          // 15.
    Load_DurStep(f);                                                            // 16.
    Load_DoubleStep(f);                                                         // 17.
    btn_DoubleClick(f);                                                         // 18.
    if (!f.YakaListDate.isEmpty()) Note_DurListAgain(f);   // a newer drug list than the DUR build's

    if (oneClick) {                                                             // 19.
        f.g_Danchg.setProgress(f.g_Danchg.maxValue);
        // No row of its own: the bundle before it keeps what it applied, once all of it came in.
        if (run.Finish(false)) form::RecordAppliedLists(f, applied.drug, applied.material, applied.fee);
    } else if (run.Finish()) {   // a list left unloaded keeps the row open, and its box says so
        const bool note = inRun && form::PrepareRunMemory(f, step);
        db::Transaction tx(f.Db2002);
        f.Write_UtilMngr(day, QStringLiteral("30"), QStringLiteral("E"), QStringLiteral("000"), applied.drug,
                         applied.material, applied.fee, kMemo);
        if (note) form::KeepNote(f, step, files);
        tx.commit();
        f.ShowClosingBox(QStringLiteral("단가변환 작업이 끝났습니다."));
    }
    Start_FollowUp(f, loadedDrugDate(f, drugDate));                              // 20.
    f.Close();                                                                  // 21.
}

}  // namespace prices
