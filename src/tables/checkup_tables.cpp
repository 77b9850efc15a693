/*
 * Sets up the comprehensive health check-up module's tables. Add_JonggumTable adds reception kind
 * "99" to jin_gubun when it is missing, then runs four table steps in a fixed order: patient,
 * order, result and pay-wait. Each step shows its progress text on the main tool label and passes
 * the table's definition to missingOrEmpty on the form's field query. The four column texts below
 * feed createTableText together with each table's key list.
 */
#include "tables/checkup_tables.h"

#include "form/column_list.h"
#include "form/form1.h"
#include "form/task_frame.h"

namespace tables {

namespace {

// hpt_seq is numbered by the server inside a four-column key.
const char* const kPatientColumns =
    "hpt_seq integer not null = autoincrement; hpt_reg_date, hpt_ch_date char(8) not null;"
    "hpt_ptno varchar(15) not null; hpt_exmnum, hpt_regno integer not null; hpt_name varchar(30) not null;"
    "hpt_resno varchar(13); hpt_zipCod varchar(6); hpt_addr, hpt_addr2 varchar(50); hpt_telno varchar(18);"
    "hpt_acptim varchar(4); hpt_refcmd varchar(200); hpt_email varchar(30); hpt_hpnnum varchar(18);"
    "hpt_jogubun varchar(2) not null; hpt_hcode varchar(10); hpt_cardno varchar(20); hpt_pname varchar(30);"
    "hpt_tgso varchar(13); hpt_relation varchar(1); hpt_getdt varchar(12); hpt_hname varchar(100);"
    "hpt_uid varchar(10); hpt_medroom, hpt_age varchar(3); hpt_sex varchar(1)";

// The key of health_wch is hwc_regno plus hwc_seq, passed separately when the definition is built.
const char* const kOrderColumns =
    "hwc_regno integer not null; hwc_seq smallint not null; hwc_reg_date varchar(8) not null;"
    "hwc_ch_date char(8) not null; hwc_ptno varchar(15) not null; hwc_code varchar(8) not null;"
    "hwc_edicode varchar(8); hwc_name varchar(100); hwc_jiwon_kind, hwc_jiwon_code varchar(10);"
    "hwc_jiwon_detail varchar(120); hwc_ord_seq smallint not null; hwc_dose varchar(10); hwc_qty varchar(5);"
    "hwc_day varchar(3); hwc_cmt varchar(200); hwc_accept varchar(12); hwc_cancelflag varchar(1);"
    "hwc_uid varchar(10); hwc_gubun, hwc_xraygu varchar(1); hwc_modality varchar(5)";

// health_clinic is keyed by three columns: hec_regno, hec_exmnum and hec_seq.
const char* const kResultColumns =
    "hec_regno, hec_exmnum, hec_seq integer not null; hec_reg_date, hec_ch_date char(8) not null;"
    "hec_ptno varchar(15) not null; hec_code varchar(8) not null; hec_edicode varchar(8);"
    "hec_jiwon_kind, hec_jiwon_code varchar(10); hec_ord_seq smallint not null; hec_result varchar(2000);"
    "hec_gubun varchar(1)";

// hwt_ptno is char(15), unlike the other three tables' patient numbers.
const char* const kPayWaitColumns =
    "hwt_regno integer not null; hwt_reg_date, hwt_ch_date, hwt_pay_date char(8) not null;"
    "hwt_ptno char(15) not null; hwt_paykum, hwt_billkum, hwt_boninkum integer; hwt_uid varchar(10);"
    "hwt_up_date varchar(14)";

// The list scope is opened first and lasts until the step returns, so both the progress text and
// the table work run inside it.
void step(form::TForm1& f, const form::TableDef& t, const QString& text) {
    form::TableListScope list(f);
    progress(f, text, form::Labels::MainOneTool);
    missingOrEmpty(f, f.qry_Field, t);
}

}  // namespace

// The jin_gubun row is handled before any of the four tables.
void Add_JonggumTable(form::TForm1& f) {
    // Static definitions build their create text once, on the first call, and later runs reuse it.
    static const form::TableDef patients{
        "health_patient",
        form::createTableText("health_patient", kPatientColumns, "hpt_seq,hpt_reg_date,hpt_ptno,hpt_ch_date")};
    static const form::TableDef orders{"health_wch", form::createTableText("health_wch", kOrderColumns, "hwc_regno,hwc_seq")};
    static const form::TableDef results{"health_clinic",
                                  form::createTableText("health_clinic", kResultColumns, "hec_regno,hec_exmnum,hec_seq")};
    // The pay-wait table is keyed by hwt_regno alone, unlike the multi-column keys above.
    static const form::TableDef payWait{"health_paywait", form::createTableText("health_paywait", kPayWaitColumns, "hwt_regno")};

    // A row "99" that exists stays as the site keeps it, whatever its name and use flag.
    form::insertIfMissing(f.qry_Field, QStringLiteral("select * from jin_gubun where bjg_code = '99'"),
                    {QStringLiteral("insert into jin_gubun (bjg_code, bjg_name, bjg_use) values ('99', 'Ardeno검진접수', 'N')")});
    // The second blank before "작업" is the suite's own text.
    step(f, patients, QStringLiteral("종합검진 대상자 인적정보  작업을 진행중 입니다. "));
    step(f, orders, QStringLiteral("종합검진 대상자 Order Table 작업을 진행중 입니다. "));
    step(f, results, QStringLiteral("종합검진 검진결과 작업을 진행중 입니다. "));
    // The pay-wait step runs last, after the patient, order and result steps.
    step(f, payWait, QStringLiteral("종합검진 수납대기 작업을 진행중 입니다. "));
}

}  // namespace tables
