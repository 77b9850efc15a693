// The runner's task boxes bound to their tasks: the window's box list (names, captions, order)
// joined with the task each box runs. A box without an entry here is not built: the runner
// refuses it.
#include "shell/task_boxes.h"

#include "form/task_box_list.h"
#include "fees/stnd_periods.h"
#include "prices/deleted_materials2011.h"
#include "prices/drug_codes2011.h"
#include "prices/fee_tariffs2010.h"
#include "prices/july2010_correction.h"
#include "prices/kd_code_match.h"
#include "prices/obstetric_move2010.h"
#include "prices/tool_run_four2010.h"
#include "prices/upper_limit.h"
#include "refcodes/cert_numbers.h"
#include "prices/preview_run.h"
#include "refcodes/code_reloads.h"
#include "refcodes/data_corrections.h"
#include "refcodes/code_rows.h"
#include "refcodes/drg_tariffs.h"
#include "refcodes/fee_class_tables.h"
#include "refcodes/fixed_rows.h"
#include "refcodes/july2010_fee_changes.h"
#include "refcodes/rare_diseases.h"
#include "refcodes/reference_loads.h"
#include "refcodes/sang2011.h"
#include "refcodes/sang_deletions.h"
#include "refcodes/sang_names.h"
#include "refcodes/selfcd_cleanup.h"
#include "refcodes/selfcd_from_fees.h"
#include "refcodes/selfcd_general_price.h"
#include "refcodes/selfcd_items.h"
#include "refcodes/site_repair.h"
#include "refcodes/vcode_assign.h"
#include "refcodes/vcode_loads.h"
#include "refcodes/vital_triggers.h"
#include "tables/accident_forms.h"
#include "tables/checkup_tables.h"
#include "tables/claim_payment_tables.h"
#include "tables/clinical_records.h"
#include "tables/crm_tables.h"
#include "tables/dur_prescno.h"
#include "tables/evaluation_tables.h"
#include "tables/form_tables.h"
#include "tables/imaging_tables.h"
#include "tables/imaging_worklist.h"
#include "tables/rare_disease_tables.h"
#include "tables/reservation_ledger.h"
#include "tables/messenger.h"
#include "tables/certificate_tables.h"
#include "tables/claim_errors.h"
#include "tables/clinical_support.h"
#include "tables/endoscopy.h"
#include "tables/exercise_therapy.h"
#include "tables/inpatient_order_columns.h"
#include "tables/operating_room.h"
#include "tables/room_order_tables.h"
#include "tables/patient_record.h"
#include "tables/payment_tables.h"
#include "tables/prescription_tables.h"
#include "tables/temp_work_tables.h"
#include "tables/ward_keys.h"
#include "tables/prescription_rebuild.h"
#include "tables/reference_reloads.h"
#include "tables/yearend_receipt.h"
#include "tables/ward_support.h"
#include "tables/work_tables.h"
#include "yearly/year_past_field.h"
#include "yearly/year_relations.h"
#include "yearly/year_set.h"

#include <QString>
#include <QtGlobal>
#include <map>

namespace shell {

namespace {

// Joins one task box's name to the task it runs; taskBoxes turns these pairs into TaskBox entries,
// and the window's list sets their order.
struct Binding {
    // Matched to the window's box names ignoring case: both sides are read as Latin-1 and
    // lowercased before they meet, so "chkNanchi" here would find a box listed as "CHKNANCHI".
    const char* box;
    // The function the box runs; it is copied into the box's TaskBox entry as it stands.
    TaskFn task;
};

// The order of these rows has no effect on the result, because taskBoxes follows the window's
// list. Every name here must match some box in that list, ignoring case, or the first call of
// taskBoxes stops the program. A name given twice, in any case, keeps only the later row's task,
// since the map entry is overwritten.
const Binding kBindings[] = {
        {"chkNanchi", &tables::Add_NanchiinfoTable},
        {"chkHangmok", &refcodes::Update_SelfcdHangmok},
        {"chkJonginfo", &refcodes::Add_JonginfoKinds},
        {"chkOrlin", &refcodes::Update_Orlin200805},
        {"chkSusinTbl", &tables::Add_TicRecvTable},
        {"chkJanggi", &refcodes::Add_JinGubunJanggi},
        {"chkSanjae2008", &tables::Add_Sanjae2008Table},
        {"chk_YdrgCal2008", &refcodes::Load_YDrgcal2008},
        {"chkYPharm", &refcodes::Load_YPharm201101},
        {"chkJongStnd", &refcodes::Load_JongStnd},
        {"chk20100701suga", &refcodes::Add_Suga20100701},
        {"chkYDrgcal", &refcodes::Load_YDrgcal},
        {"chkKocesCard", &refcodes::Load_KocesCard},
        {"chkVacAddDat", &refcodes::Load_VacAddDat},
        {"chkPayDG", &tables::Add_PayDaebulTable},
        {"chkPacs_Infinity", &tables::Add_PacsInfinityTable},
        {"chkDupli", &tables::Add_DuplicateTable},
        {"chkIpwon", &tables::Add_ConsultTable},
        {"chkRevpt", &tables::Add_RevptTable},
        {"chkMyung", &tables::Add_ChmyungTable},
        {"chkDocDaijang", &tables::Add_DocDaijangTable},
        {"chkSinche2008", &tables::Add_Sinche2008Table},
        {"chkEcheinfo", &tables::Add_EcheinfoTable},
        {"chkObgy", &tables::Add_ObgyInfoTable},
        {"chkCrmAdd", &tables::Add_CrmTable},
        {"chkPaymentAdd", &tables::Add_PaymentPgid},
        {"chkSerious", &tables::Add_SeriousTable},
        {"chkTmpsh", &tables::Add_TmpshTable},
        {"chkErrorYYYY", &tables::Add_ErrorYearTable},
        {"chkOffice", &tables::Add_StatOfficeTable},
        {"chkFamily", &tables::Add_FamilyTemp},
        {"chk_200904Stnd", &fees::Add_Stnd20090401},
        {"chk_200906Stnd", &fees::Add_Stnd20090601},
        {"chk_csungbun", &tables::Add_CsungbunTable},
        {"chk_JangaeJin", &tables::Add_JangaeTable},
        {"chkDiskTbl", &tables::Add_DiskNumTable},
        {"chkBaseLast", &tables::Add_LastcodeTable},
        {"chkYearAdd", &yearly::YearAddBox},
        {"chkPastField", &yearly::PastFieldBox},
        {"chk_200907Stnd", &fees::Add_Stnd20090701},
        {"chkVcodeJindan", &tables::Add_VcodeJindanTable},
        {"chkYakaMach", &prices::Match_YakaKdcode},
        {"chkTool201007_2", &prices::Run_Tool201007_2},
        {"chkObgy201007", &prices::Update_Obgy201007},
        {"chkTool20104", &prices::Run_Tool20104},
        {"chkSugaDanwi", &prices::Add_SugaDanwi},
        {"chkJungsinHang", &prices::JungsinHangBox},
        {"chkAL769", &prices::Add_AL769Danga},
        {"chkFlu20100315", &prices::Update_Flu20100315},
        {"chkSlefchg_Yoyang", &prices::Update_SelfchgYoyang},
        {"chkYoyangSuga_2", &prices::Del_YoyangSuga8},
        {"chkAA900", &prices::Update_AA900Danga},
        {"chkDelJaeryo2011", &prices::Del_Jaeryo2011},
        {"chkDocu5", &tables::Add_Docu6Table},
        {"chkDrg", &tables::Add_DrgTable},
        {"chkGumsaCo", &tables::Add_ExamcoTable},
        {"chkSusin", &tables::Load_CSusin},
        {"chkVitalTrigger", &refcodes::Alter_VitalTrigger},
        {"chkSunapMe", &tables::Add_SunapMeTable},
        {"chkHangmokDt", &refcodes::Add_HangmokDt},
        {"chkCardtot", &tables::Add_CardTable},
        {"chkPayment00", &tables::Add_Payment00Table},
        {"chkPost", &tables::Load_Post},
        {"chkSusin2", &tables::Susin2Box},
        {"chkPat_nae", &tables::Add_PatNaewonTable},
        {"chkYearVou", &tables::Add_YearVouTable},
        {"chkPatMemo", &tables::Add_PatMemoTable},
        {"chkgunro_jindan", &tables::Add_GunroJindanTable},
        {"chkGonghyu2010", &refcodes::Update_Gonghyu2010},
        {"chk_jiperrchkgu", &tables::Add_JiperrchkguTable},
        {"chkCashbag", &tables::Add_CashbagTable},
        {"chkChronic", &tables::Add_ChronicTable},
        {"chkCretem", &tables::Add_CretemTable},
        {"chkHanBang", &refcodes::Add_HanbangKwa},
        {"chkOpentime", &tables::Add_OpentimeTable},
        {"chkOcsico", &tables::Add_OcsicoTable},
        {"chkChungOff", &tables::Add_ChungOffTable},
        {"chkGonghyu2011", &refcodes::Update_Gonghyu2011},
        {"chkPurchase", &tables::Add_PurchaseTable},
        {"chkE1Sutak", &tables::Add_E1SutakTable},
        {"chkSh00Del", &tables::Del_Sh00TmpField},
        {"chkDataBackup", &tables::Add_DataBackupTable},
        {"chkCastGroupcd", &tables::Add_CastcdTable},
        {"chkStnd2011", &fees::Add_Stnd2011},
        {"chkYakaSangDanga", &prices::Update_YakaSangDanga},
        {"chkStock", &tables::Add_StockTable},
        {"chkSusin081", &tables::Add_Susin081Table},
        {"chkSmssnd", &tables::Add_SmssndTable},
        {"chkXrayco", &tables::Add_XraycoTable},
        {"chkDaegiMedroom", &tables::Add_DaegiMedroomTable},
        {"chkDur_Prescno", &tables::Add_DurPrescnoTable},
        {"chkMtDtDur", &tables::Update_MtDtDur},
        {"chkPandocMngr", &tables::Add_PandocPgid},
        {"chkAddTrigger2008", &yearly::AddTrigger2008Box},
        {"chkDangnyo201107", &prices::Add_DangnyoYaka},
        {"chkPojang201107", &prices::Update_Pojang201107},
        {"chkBugase", &tables::Add_BugaseTable},
        {"chkTmpjip", &tables::Add_TmpjipTable},
        {"chkvital_time", &tables::Add_VitalTimeTable},
        {"chkDrgHangwi", &tables::Load_Drgsuga2011},
        {"chkPatPast", &tables::Add_PatPastTable},
        {"chkChungmngr", &tables::Add_ChungmngrPgid},
        {"chkHangJungsin", &prices::Add_JungsinYaka},
        {"chksilgeorae_delyaka", &prices::Del_SilgeoraeYaka},
        {"chk_VCode200806", &refcodes::Update_Vcode},
        {"chkSang2009", &refcodes::Sang2009Box},
        {"chkJinkwa", &refcodes::JinkwaBox},
        {"chkSpeccode", &refcodes::SpeccodeBox},
        {"chk200904Injung", &refcodes::Update_Injung200904},
        {"chk_VCode200905", &refcodes::VCode200905Box},
        {"chkSangDeldate", &refcodes::Update_SangDeldate},
        {"chk_VCode200907", &refcodes::VCode200907Box},
        {"chk_VCode2010", &refcodes::VCode2010Box},
        {"chkNanchiSang2010", &refcodes::Load_NanchiSang2010},
        {"chkSang2011", &refcodes::Load_Sang2011},
        {"chkVCode2011", &refcodes::Load_VCode2011},
        {"chkYsangOld_Ysang", &refcodes::Restore_SangName},
        {"chkSelfSangNm2011", &refcodes::Update_SelfSangNm2011},
        {"chkEdiCodeUpdate", &refcodes::Update_EdiCode2011},
        {"chkSangCode2011", &refcodes::Update_PerfectSang2011},
        {"chkDelDaecode", &refcodes::Del_Sang2011},
        {"chkSangName2011", &refcodes::Update_SangName2011},
        {"chkSang20110420", &refcodes::Update_Sang20110420},
        {"chkDelsang20111007", &refcodes::Del_Sang20111007},
        {"chkPacs", &tables::Add_PacsTable},
        {"chkImage", &tables::Add_ReflexRptTable},
        {"chkYsG", &tables::Add_NoticeImageTable},
        {"chkByungdong_pgid", &tables::Add_ByungdongPgid},
        {"chkByungdong_Hwanja", &tables::Copy_ByungdongHwanja},
        {"chkAdrg", &tables::Add_AdrgTable},
        {"chkNeuro_Jindan", &tables::Add_NeuroJindanTable},
        {"chkJonggum", &tables::Add_JonggumTable},
        {"chkdoctor_opinion", &tables::Add_DoctorOpinionTable},
        {"chkguyeojehan", &tables::Add_GuyeojehanTable},
        {"chkSinche_child", &tables::Add_SincheChildTable},
        {"chkXrayDoc2", &tables::Add_XrayDoc2Table},
        {"chkHnipDoc", &tables::Add_HnipDocTable},
        {"chkJiwon", &tables::JiwonBox},
        {"chkJiwonMng", &tables::JiwonMngBox},
        {"chkOpTable", &tables::Add_OpTable},
        {"chkSight", &tables::Add_SightTable},
        {"chkMuliInfo", &tables::Add_PtchTable},
        {"chkWoonDong", &tables::Add_WoonDongTable},
        {"chkYoungyang", &tables::Add_YoungyangTable},
        {"chkTable2009", &yearly::Add_Table2009},
        {"chk20032004", &yearly::Table20032004Box},
        {"chkEndo", &tables::Add_EndoTable},
        {"chk_ChgJiwonKey", &tables::Update_JiwonKey},
        {"chkEndoAdd", &tables::Add_EndoField},
        {"chkCichJiwon", &tables::Add_CichJiwonField},
        {"chkInjungMng", &refcodes::Add_SimsaAdminNo},
        {"chkDrg080Add", &refcodes::Add_Drg080No},
        {"chkInjungMng080", &refcodes::Update_InjungMng080},
        {"chkDUR081No", &refcodes::Update_Dur081No},
        {"chkInjungMng082", &refcodes::Update_InjungMng082},
        {"chkBfsimsa", &refcodes::Update_Bfsimsa},
        {"chkAkyulgu", &refcodes::Update_Akyulgu},
        {"chkQualify", &refcodes::Update_QualifySeq},
        {"chkSujijung", &refcodes::Update_SujijungKey},
        {"chkBonun60", &refcodes::Update_Bohun60},
        {"chkYaka2010", &prices::Del_Yaka2010},
        {"chk200807suga", &refcodes::Add_Selfcd200807},
        {"chkHangchg", &refcodes::Update_Hangchg},
        {"chk5Selfcd", &refcodes::Add_Selfcd5Dan},
        {"chkSuga_5", &refcodes::Add_SelfcdSuga5},
        {"chkSuga_Gumsa", &refcodes::Add_SelfcdGumsa},
        {"chkChgName", &refcodes::Update_SugaName},
        {"chkSelfBidan", &refcodes::Update_SelfBidanga},
        {"chkSelfcdDel", &refcodes::Del_NotUsedSelfcd},
        {"chk_SugaJong", &refcodes::Load_SugaJong},
        {"chkSugakind", &refcodes::Load_Sugakind},
};

}  // namespace

// Built on the first call and kept for the life of the program; every later call returns the same
// vector, so callers may hold the reference. Each entry of form::taskBoxDefs() gives exactly one
// TaskBox, in the same order. Its task is null when no row of kBindings names it, and the runner
// refuses such a box.
const std::vector<TaskBox>& taskBoxes() {
    // The lambda runs once, when the function-local static is first initialised; C++ makes that
    // initialisation run once even when several threads make the first call together.
    static const std::vector<TaskBox> boxes = [] {
        // Keyed by the lowercased name, so this lookup and the leftover check below both ignore
        // case. After the loop, what remains is exactly the set of bindings that no box claimed.
        std::map<QString, TaskFn> bound;
        // For example, {"chkDrg", &tables::Add_DrgTable} is stored under "chkdrg".
        for (const Binding& b : kBindings) bound[QString::fromLatin1(b.box).toLower()] = b.task;
        // Filled in the window's order, not in the order of kBindings.
        std::vector<TaskBox> out;
        // Boxes with no binding are kept as well, so the result always has as many entries as the
        // window's list.
        for (const form::TaskBoxDef& d : form::taskBoxDefs()) {
            // Lowercased the same way as the keys, so a box named "ChkDrg" finds the row written
            // "chkDrg".
            const auto it = bound.find(QString::fromLatin1(d.name).toLower());
            // Name, caption and onWindow come from the window's definition; only the task comes
            // from kBindings, and it is nullptr when the lookup failed.
            out.push_back({d.name, d.caption, d.onWindow, it == bound.end() ? nullptr : it->second});
            // Removing the matched row leaves only unclaimed bindings for the check below. It also
            // means that a name appearing twice in the window's list, ignoring case, binds only
            // its first box; the second finds no row and gets a null task.
            if (it != bound.end()) bound.erase(it);
        }
        // A binding whose box the window does not have is a slip in the table above.
        if (!bound.empty()) qFatal("task bound to an unknown box: %s", qPrintable(bound.begin()->first));
        // Reached only when every binding found its box. Otherwise qFatal has already stopped the
        // program, naming the leftover that sorts first in the map as a lowercased name, for
        // example "chkfoo" for a row "chkFoo" with no box.
        return out;
    }();
    // A reference to the static vector, valid until the program ends; the vector is never rebuilt
    // or changed after the first call.
    return boxes;
}

}  // namespace shell
