/*
 * Builds the create texts of five form tables and of the records of documents issued through the
 * issue-confirmation service, then passes each table to the missing-or-empty rule. Each public
 * function builds, on its first call only, a static TableDef from a table name, the text
 * form::createTableText makes of a column list and key columns, and any statements to run after
 * the create. Each table then goes through step, which opens a table-list scope, shows the
 * function's text with progress on the MainOne labels and calls missingOrEmpty with the form's
 * qry_Field query. Add_HnipDocTable handles hnip_doc before myungse.
 */
#include "tables/form_tables.h"

#include "form/column_list.h"
#include "form/form1.h"
#include "form/task_frame.h"

namespace tables {

namespace {

// Column groups end in semicolons, and names joined by commas share the type that closes their
// group, so doc_simsinsinsl through doc_gwansjung are five varchar(1) columns. Adjacent literals
// join with nothing between them, so each literal ends in a semicolon. A literal may instead end
// in a comma, as after doc_chdonyo: the group then carries on, and the next literal's leading
// space keeps the names apart.
const char* const kDoctorOpinionColumns =
    "doc_mngrno varchar(1) not null; doc_serial varchar(11) not null; doc_ptno varchar(15) not null;"
    "doc_ptnm varchar(40) not null; doc_sono varchar(13) not null; doc_addr varchar(80) not null;"
    "doc_age varchar(3); doc_tel varchar(15); doc_balgu varchar(1); doc_65mimansang varchar(30);"
    "doc_jangwon1 varchar(80); doc_jangwondate1 varchar(8); doc_jangwon2 varchar(80); doc_jangwondate2 varchar(8);"
    "doc_jangwon3 varchar(80); doc_jangwondate3 varchar(8); doc_jangwonchiryo varchar(400);"
    "doc_jangwonsang varchar(1); doc_jangwonreas varchar(300);"
    "doc_simsinsinsl, doc_simsinsinsr, doc_simsinsinhl, doc_simsinsinhr, doc_gwansjung varchar(1);"
    "doc_gwansjehan varchar(6); doc_gwanhjung varchar(1); doc_gwanhjehan varchar(6); doc_gwantong varchar(1);"
    "doc_gwantongbuwi varchar(40); doc_gwanmovejehan varchar(80); doc_gwansaji varchar(1);"
    "doc_gwansajibuwi varchar(40); doc_undongbo, doc_undongsiljo, doc_undongseo, doc_undongbojehan varchar(1);"
    "doc_undongbojeres varchar(80);"
    "doc_injisotong, doc_injidangi, doc_injijanggi, doc_injijangso, doc_pandan, doc_munje varchar(1);"
    "doc_munjemu varchar(40); doc_munjeyu varchar(13); doc_munjeyuetc varchar(80);"
    "doc_ilsangjang, doc_ilsangchimae, doc_chgigwan, doc_chyokchang, doc_chgyung, doc_chtong, doc_chdonyo,"
    " doc_chjangnu, doc_chdangnyo varchar(1);"
    "doc_chetcnae varchar(20); doc_chetc varchar(1); doc_chbigo varchar(80); doc_jangga varchar(6);"
    "doc_janggaetc varchar(40); doc_jangna varchar(7); doc_jangda varchar(3); doc_jangdapandan varchar(40);"
    "doc_etc varchar(400); doc_print_date varchar(8); doc_doctor varchar(14); doc_license varchar(10)";

// doc_sdate and doc_edate share varchar(8), and doc_sangcode1 and doc_sangcode2 share varchar(7).
// doc_piptnm is not null while doc_ptnm may be null.
const char* const kGuyeojehanColumns =
    "doc_mngrno varchar(1) not null; doc_ptno varchar(15) not null; doc_serial varchar(11) not null;"
    "doc_cardno varchar(20); doc_piptnm varchar(40) not null; doc_piresno char(13); doc_ptnm varchar(40);"
    "doc_resno char(13); doc_addr varchar(80); doc_tel varchar(20); doc_iwgu char(1);"
    "doc_sdate, doc_edate varchar(8); doc_sangnm varchar(50); doc_sangcode1, doc_sangcode2 varchar(7);"
    "doc_sayu varchar(400); doc_print_date char(8); doc_doctor varchar(14)";

// Only the six head columns, up to doc_birth, are not null. The six from doc_height to doc_gleye
// share varchar(10), and the fifteen from doc_lear to doc_yosangpi share varchar(20).
const char* const kSincheChildColumns =
    "doc_mngrno varchar(1) not null; doc_ptno varchar(15) not null; doc_serial varchar(11) not null;"
    "doc_ptnm varchar(40) not null; doc_sex char(1) not null; doc_birth char(8) not null;"
    "doc_height, doc_weight, doc_reye, doc_leye, doc_greye, doc_gleye varchar(10);"
    "doc_lear, doc_rear, doc_sobyun, doc_occult, doc_bililubin, doc_yulibili, doc_ketonche, doc_albumin,"
    " doc_ajilsan, doc_sugar, doc_ph, doc_sg, doc_yobaikhyul, doc_yojukhyul, doc_yosangpi varchar(20);"
    "doc_pastbyung, doc_woisang, doc_jundal varchar(50);"
    "doc_ilbanblood, doc_hemo, doc_hct, doc_jukhyul, doc_baikhyul, doc_hyulsopan, doc_mcv, doc_mch,"
    " doc_mchc varchar(20);"
    "doc_hyulaik, doc_bganyum, doc_hbsag, doc_hbsab, doc_etc varchar(50); doc_medjin varchar(100);"
    "doc_totsogeon varchar(400); doc_print_date char(8); doc_doctor varchar(14); doc_license varchar(10)";

// doc_serial is varchar(12) here, not varchar(11) as in the other forms. doc_refdept is the one
// not null column after the head.
const char* const kXrayDoc2Columns =
    "doc_mngrno varchar(1) not null; doc_ptno varchar(15) not null; doc_serial varchar(12) not null;"
    "doc_ptnm varchar(40) not null; doc_sono char(13); doc_sex char(1); doc_age varchar(3);"
    "doc_study varchar(40); doc_exam_date, doc_rep_date char(8); doc_doc long varchar = '';"
    "doc_doctor varchar(14); doc_refdept varchar(40) not null; doc_kwanm varchar(30)";

// Mixed-case names as the issue-confirmation service writes them.
const char* const kHnipDocColumns =
    "doc_seq integer not null = autoincrement; doc_date datetime = current timestamp;"
    "doc_ReqNo varchar(40) not null; doc_mdogCd varchar(8) not null; doc_reqResNo varchar(13) not null;"
    "doc_reqNm varchar(15) not null; doc_ReqDocLst, doc_orgDocSeq varchar(30); doc_agentResNo varchar(13);"
    "doc_agentReqNm varchar(50); doc_agentRelNm char(50); doc_mdocSeq varchar(40);"
    "doc_issCnt, doc_issYn varchar(1); doc_DeptNm varchar(50); doc_issGn, doc_inOutFg varchar(1);"
    "doc_diaoPridStrDt, doc_diaoPridEndDt varchar(8); doc_mdocCd varchar(3); doc_mdocNm varchar(100);"
    "doc_issUseObj, doc_signYn varchar(1); doc_dataSize varchar(11); doc_songgu varchar(1) = '';"
    "doc_songdate varchar(12) = ''; doc_songptno varchar(15) = ''";

// The nine amount columns, vrm_totalkum to vrm_billkum, share one integer type. The key is
// vrm_serial alone, and it takes its value from autoincrement.
const char* const kMyungseColumns =
    "vrm_serial integer not null = autoincrement; vrm_ptno varchar(15) not null; vrm_name varchar(40) not null;"
    "vrm_resno varchar(13) not null; vrm_iwgu varchar(1) not null; vrm_prndate varchar(8) not null;"
    "vrm_jogu varchar(2); vrm_gigan1, vrm_gigan2 varchar(8); vrm_day integer; vrm_room varchar(10);"
    "vrm_kwanm, vrm_doctor varchar(40); vrm_totalkum, vrm_totkum, vrm_bitotkum, vrm_seltotkum, vrm_paykum,"
    " vrm_cashkum, vrm_cardkum, vrm_boninkum, vrm_billkum integer";

// The scope is opened first and lasts until step returns, so progress and missingOrEmpty both run
// inside it, and each table passed to step gets a scope of its own. The labels are MainOne, not
// MainOneTool as in the imaging steps.
void step(form::TForm1& f, const form::TableDef& t, const QString& text) {
    form::TableListScope list(f);
    progress(f, text, form::Labels::MainOne);
    missingOrEmpty(f, f.qry_Field, t);
}

}  // namespace

void Add_DoctorOpinionTable(form::TForm1& f) {
    // As a function-local static, the definition is built once, on the first call, and reused by
    // later calls. The key is doc_mngrno with doc_serial and leaves out doc_ptno, so two patients
    // under one doc_mngrno cannot have the same serial.
    static const form::TableDef t{"doctor_opinion",
                            form::createTableText("doctor_opinion", kDoctorOpinionColumns, "doc_mngrno,doc_serial")};
    step(f, t, QStringLiteral("doctor_opinion 의사소견서 테이블 작업을 진행중 입니다. "));
}

void Add_GuyeojehanTable(form::TForm1& f) {
    // Keyed like doctor_opinion, with no statements after the create.
    static const form::TableDef t{"guyeojehan", form::createTableText("guyeojehan", kGuyeojehanColumns, "doc_mngrno,doc_serial")};
    step(f, t, QStringLiteral("guyeojehan 급여제한여부조회서 테이블 작업을 진행중 입니다. "));
}

void Add_SincheChildTable(form::TForm1& f) {
    static const form::TableDef t{"sinche_child",
                            form::createTableText("sinche_child", kSincheChildColumns, "doc_mngrno,doc_serial")};
    step(f, t, QStringLiteral("sinche_child증명서 테이블 작업을 진행중 입니다. "));
}

void Add_XrayDoc2Table(form::TForm1& f) {
    // doc_ptno is part of this key, unlike the other forms' keys, so one serial can be used for
    // different patients under the same doc_mngrno.
    static const form::TableDef t{"xraydoc2", form::createTableText("xraydoc2", kXrayDoc2Columns, "doc_mngrno,doc_ptno,doc_serial")};
    step(f, t, QStringLiteral("XrayDoc2증명서 테이블 작업을 진행중 입니다. "));
}

void Add_HnipDocTable(form::TForm1& f) {
    // The indexes belong to the create branch: a hnip_doc in use receives none.
    static const form::TableDef requests{
        "hnip_doc",
        form::createTableText("hnip_doc", kHnipDocColumns, "doc_seq"),
        {"CREATE INDEX \"hnip_doc_idx1\" ON \"DBA\".\"hnip_doc\" (\"doc_songgu\" ASC)",
         "CREATE INDEX \"hnip_doc_idx2\" ON \"DBA\".\"hnip_doc\" (\"doc_songptno\" ASC)"}};
    // myungse has no after statements, so it gets no indexes, unlike hnip_doc.
    static const form::TableDef statements{"myungse", form::createTableText("myungse", kMyungseColumns, "vrm_serial")};
    step(f, requests, QStringLiteral("HNIP발급확인서 테이블 작업을 진행중 입니다. "));
    step(f, statements, QStringLiteral("HNIP진료비 상세내역서 발급정보 테이블 작업을 진행중 입니다. "));
}

}  // namespace tables
