/*
 * Creates the prescription-side tables, each from a TableDef that pairs the table name with its
 * CREATE TABLE text and, for some, an index or foreign-key statement. Every public Add_ function
 * runs one step per table. A step opens a fresh table list, shows its progress text on the chosen
 * labels and applies missingOrEmpty through the form's qry_Field. Where a table's foreign key
 * names another table, that table must already exist: waitexam for examco, naewon for cichco2010,
 * and nchmt2010 for nchdt2010, which Add_CretemTable handles by creating the heads first.
 */
#include "tables/prescription_tables.h"

#include "form/form1.h"
#include "form/task_frame.h"

namespace tables {

namespace {

// Keyed by patient, ingredient code, apply day and registration number, so the same ingredient on
// the same day can appear once for each visit.
const QString kCsungbunDay = QStringLiteral(
    "CREATE TABLE \"DBA\".\"csungbun_day\" (\n"
    " \"ocb_ptno\" varchar(15) NOT NULL,\n"
    " \"ocb_sungbun\" char(9) NOT NULL,\n"
    " \"ocb_applyday\" varchar(8) NOT NULL,\n"
    " \"ocb_regno\" integer NOT NULL,\n"
    " \"ocb_jogubun\" char(2) NOT NULL,\n"
    " \"ocb_mngrno\" varchar(1) NOT NULL,\n"
    " \"ocb_yakgigan\" varchar(8) NULL,\n"
    " \"ocb_toyakilsu\" varchar(3) NULL,\n"
    " \"ocb_sayucd\" varchar(3) NULL,\n"
    " \"ocb_180st\" varchar(8) NULL,\n"
    " \"ocb_180ed\" varchar(8) NULL,\n"
    " \"ocb_tmp1\" varchar(8) NULL,\n"
    " \"ocb_tmp2\" varchar(8) NULL,\n"
    " \"ocb_tmp3\" varchar(8) NULL,\n"
    " PRIMARY KEY (\"ocb_ptno\",\"ocb_sungbun\",\"ocb_applyday\",\"ocb_regno\")\n"
    ")");

// Has the same columns as csungbun_day minus ocb_regno. Its key adds ocb_jogubun and ocb_mngrno
// instead, so a patient's ingredient per day is held once per pair of those codes.
const QString kCsungbun = QStringLiteral(
    "CREATE TABLE \"DBA\".\"csungbun\" (\n"
    " \"ocb_ptno\" varchar(15) NOT NULL,\n"
    " \"ocb_sungbun\" char(9) NOT NULL,\n"
    " \"ocb_applyday\" varchar(8) NOT NULL,\n"
    " \"ocb_jogubun\" char(2) NOT NULL,\n"
    " \"ocb_mngrno\" varchar(1) NOT NULL,\n"
    " \"ocb_yakgigan\" varchar(8) NULL,\n"
    " \"ocb_toyakilsu\" varchar(3) NULL,\n"
    " \"ocb_sayucd\" varchar(3) NULL,\n"
    " \"ocb_180st\" varchar(8) NULL,\n"
    " \"ocb_180ed\" varchar(8) NULL,\n"
    " \"ocb_tmp1\" varchar(8) NULL,\n"
    " \"ocb_tmp2\" varchar(8) NULL,\n"
    " \"ocb_tmp3\" varchar(8) NULL,\n"
    " PRIMARY KEY (\"ocb_ptno\",\"ocb_sungbun\",\"ocb_applyday\",\"ocb_jogubun\",\"ocb_mngrno\")\n"
    ")");

// Exam details keyed by registration, treatment date, order sequence and a line sequence. The
// first three columns match waitexam's key through the foreign key in Add_ExamcoTable, and deletes
// there cascade here.
const QString kExamco = QStringLiteral(
    "CREATE TABLE \"DBA\".\"examco\" (\n"
    " \"jeo_regno\" integer NOT NULL,\n"
    " \"jeo_reg_date\" char(8) NOT NULL,\n"
    " \"jeo_ch_date\" varchar(8) NOT NULL,\n"
    " \"jeo_ord_seq\" smallint NOT NULL,\n"
    " \"jeo_ptno\" varchar(15) NOT NULL,\n"
    " \"jeo_medroom\" varchar(3) NOT NULL,\n"
    " \"jeo_kwa\" varchar(3) NOT NULL,\n"
    " \"jeo_seq\" smallint NOT NULL,\n"
    " \"jeo_name\" varchar(120) NULL,\n"
    " PRIMARY KEY (\"jeo_regno\",\"jeo_ch_date\",\"jeo_ord_seq\",\"jeo_seq\")\n"
    ")");

// Keyed by registration, kind, treatment date, department and line sequence; the first four
// columns form the foreign key to naewon given in Add_OcsicoTable.
const QString kCichco2010 = QStringLiteral(
    "CREATE TABLE \"DBA\".\"cichco2010\" (\n"
    " \"oio_regno\" integer NOT NULL,\n"
    " \"oio_kind\" char(2) NOT NULL,\n"
    " \"oio_reg_date\" char(8) NOT NULL,\n"
    " \"oio_ch_date\" varchar(8) NOT NULL,\n"
    " \"oio_ptno\" varchar(15) NOT NULL,\n"
    " \"oio_medroom\" varchar(3) NOT NULL,\n"
    " \"oio_kwa\" varchar(3) NOT NULL,\n"
    " \"oio_seq\" smallint NOT NULL,\n"
    " \"oio_name\" varchar(120) NULL,\n"
    " PRIMARY KEY (\"oio_regno\",\"oio_kind\",\"oio_ch_date\",\"oio_kwa\",\"oio_seq\")\n"
    ")");

// Prescription heads keyed by publication date, a five-character sequence and the manager number.
// Several text columns default to '', and omt_pub_time defaults to the insert time.
const QString kNchmt2010 = QStringLiteral(
    "CREATE TABLE \"DBA\".\"nchmt2010\" (\n"
    " \"omt_pub_date\" char(8) NOT NULL,\n"
    " \"omt_pub_seq\" char(5) NOT NULL,\n"
    " \"omt_mngrno\" varchar(1) NULL,\n"
    " \"omt_hosnum\" varchar(10) NULL,\n"
    " \"omt_ch_gubun\" char(1) NOT NULL,\n"
    " \"omt_ptno\" varchar(15) NULL,\n"
    " \"omt_name\" varchar(40) NULL,\n"
    " \"omt_resno\" varchar(13) NULL,\n"
    " \"omt_jijung\" varchar(10) NULL,\n"
    " \"omt_hosnm\" varchar(40) NULL,\n"
    " \"omt_hostel\" varchar(13) NULL,\n"
    " \"omt_hosfax\" varchar(13) NULL,\n"
    " \"omt_hosemail\" varchar(30) NULL,\n"
    " \"omt_sang1\" varchar(5) NULL,\n"
    " \"omt_sang2\" varchar(5) NULL,\n"
    " \"omt_viatime\" varchar(1) NULL,\n"
    " \"omt_viah\" varchar(2) NULL,\n"
    " \"omt_viam\" varchar(2) NULL,\n"
    " \"omt_viac\" varchar(200) NULL,\n"
    " \"omt_term\" varchar(3) NULL,\n"
    " \"omt_ref\" varchar(200) NULL,\n"
    " \"omt_rpt_cnt\" varchar(2) NULL,\n"
    " \"omt_inj_out_in\" varchar(1) NULL,\n"
    " \"omt_ch_day\" varchar(3) NULL,\n"
    " \"omt_drresno\" varchar(15) NULL,\n"
    " \"omt_drnm\" varchar(14) NULL,\n"
    " \"omt_drlcsno\" varchar(10) NULL,\n"
    " \"omt_drjong\" varchar(10) NULL,\n"
    " \"omt_speccode\" varchar(5) NULL,\n"
    " \"omt_kind\" char(2) NULL,\n"
    " \"omt_quaseq\" smallint NULL,\n"
    " \"omt_jogubun\" varchar(2) NULL,\n"
    " \"omt_regno\" integer NULL,\n"
    " \"omt_nanchicode\" varchar(4) NULL,\n"
    " \"omt_chasangcode\" varchar(4) NULL,\n"
    " \"omt_byungdong\" varchar(4) NULL DEFAULT '',\n"
    " \"omt_room\" varchar(4) NULL DEFAULT '',\n"
    " \"omt_ergu\" varchar(1) NULL DEFAULT '',\n"
    " \"omt_OutIpgu\" varchar(1) NULL DEFAULT '',\n"
    " \"omt_IntUpGu\" varchar(1) NULL DEFAULT '',\n"
    " \"omt_pub_time\" time NULL DEFAULT current time,\n"
    " \"omt_duplicate\" varchar(2) NULL DEFAULT '',\n"
    " PRIMARY KEY (\"omt_pub_date\",\"omt_pub_seq\",\"omt_mngrno\")\n"
    ")");

// Prescription lines keyed by the head's three key columns plus odt_ch_seq. The foreign key in
// Add_CretemTable ties them to nchmt2010, with updates and deletes cascading.
const QString kNchdt2010 = QStringLiteral(
    "CREATE TABLE \"DBA\".\"nchdt2010\" (\n"
    " \"odt_pub_date\" char(8) NOT NULL,\n"
    " \"odt_pub_seq\" char(5) NOT NULL,\n"
    " \"odt_ch_seq\" smallint NOT NULL,\n"
    " \"odt_mngrno\" varchar(1) NULL,\n"
    " \"odt_hosnum\" varchar(10) NULL,\n"
    " \"odt_yakgu\" char(1) NULL,\n"
    " \"odt_gubun3\" char(1) NULL,\n"
    " \"odt_gubun6\" char(1) NULL,\n"
    " \"odt_edi_code\" varchar(10) NULL,\n"
    " \"odt_edi_name\" varchar(50) NULL,\n"
    " \"odt_qty\" varchar(10) NULL,\n"
    " \"odt_div\" varchar(3) NULL,\n"
    " \"odt_dose\" varchar(10) NULL,\n"
    " \"odt_chto\" varchar(3) NULL,\n"
    " \"odt_excp\" varchar(2) NULL,\n"
    " \"odt_office\" varchar(40) NULL,\n"
    " \"odt_change\" varchar(1) NULL,\n"
    " \"odt_ptno\" varchar(15) NULL,\n"
    " \"odt_ch_code\" varchar(10) NULL,\n"
    " \"odt_unit\" varchar(15) NULL DEFAULT '',\n"
    " \"odt_via_code\" varchar(20) NULL DEFAULT '',\n"
    " \"odt_OutIpgu\" varchar(1) NULL DEFAULT '',\n"
    " \"odt_via\" varchar(50) NULL,\n"
    " \"odt_kind\" char(2) NULL,\n"
    " \"odt_jogubun\" varchar(2) NULL,\n"
    " \"odt_regno\" integer NULL,\n"
    " \"odt_double\" varchar(1) NULL DEFAULT '',\n"
    " \"odt_confirm\" varchar(10) NULL DEFAULT '',\n"
    " \"odt_duplicate\" varchar(2) NULL DEFAULT '',\n"
    " \"odt_owc_seq\" smallint NULL,\n"
    " \"odt_bigo\" varchar(250) NULL DEFAULT '',\n"
    " PRIMARY KEY (\"odt_pub_date\",\"odt_pub_seq\",\"odt_ch_seq\",\"odt_mngrno\")\n"
    ")");

// Grouped codes keyed by group, kind, code and manager number; bcc_seq defaults to 0.
const QString kCastcd = QStringLiteral(
    "CREATE TABLE \"DBA\".\"castcd\" (\n"
    " \"bcc_groupcd\" varchar(10) NOT NULL,\n"
    " \"bcc_gbn\" varchar(1) NOT NULL,\n"
    " \"bcc_code\" varchar(10) NOT NULL,\n"
    " \"bcc_seq\" smallint NULL DEFAULT 0,\n"
    " \"bcc_name\" varchar(150) NOT NULL,\n"
    " \"bcc_gubun2\" varchar(1) NOT NULL,\n"
    " \"bcc_mngrno\" varchar(1) NOT NULL,\n"
    " PRIMARY KEY (\"bcc_groupcd\",\"bcc_gbn\",\"bcc_code\",\"bcc_mngrno\")\n"
    ")");

// Keyed by manager number and an eleven-character serial. Most identity and address columns are
// fixed-width char and NOT NULL, so every insert must fill each of them.
const QString kSerious = QStringLiteral(
    "CREATE TABLE \"DBA\".\"serious\" (\n"
    " \"doc_mngrno\" varchar(1) NOT NULL,\n"
    " \"doc_serial\" varchar(11) NOT NULL,\n"
    " \"doc_gubun\" char(3) NOT NULL,\n"
    " \"doc_ptno\" char(15) NOT NULL,\n"
    " \"doc_card_no\" char(15) NOT NULL,\n"
    " \"doc_p_name\" char(14) NOT NULL,\n"
    " \"doc_ptnm\" char(14) NOT NULL,\n"
    " \"doc_sono\" char(13) NOT NULL,\n"
    " \"doc_addr\" varchar(80) NOT NULL,\n"
    " \"doc_tel\" char(14) NULL,\n"
    " \"doc_kwa\" varchar(20) NULL,\n"
    " \"doc_ipwp\" char(1) NULL,\n"
    " \"doc_amilja\" char(8) NULL,\n"
    " \"doc_sangcd\" char(5) NULL,\n"
    " \"doc_sangnm\" varchar(80) NULL,\n"
    " \"doc_chksono\" char(1) NULL,\n"
    " \"doc_chkct\" char(1) NULL,\n"
    " \"doc_chkmri\" char(1) NULL,\n"
    " \"doc_chketc\" char(1) NULL,\n"
    " \"doc_etc1\" varchar(40) NULL,\n"
    " \"doc_chkjindan1\" char(1) NULL,\n"
    " \"doc_chkjindan2\" char(1) NULL,\n"
    " \"doc_chkjindan3\" char(1) NULL,\n"
    " \"doc_chkjindan4\" char(1) NULL,\n"
    " \"doc_chkjindan5\" char(1) NULL,\n"
    " \"doc_chkjindan6\" char(1) NULL,\n"
    " \"doc_chkjindan7\" char(1) NULL,\n"
    " \"doc_etc2\" varchar(40) NULL,\n"
    " \"doc_print_date\" char(8) NULL,\n"
    " \"doc_drnm\" varchar(14) NULL,\n"
    " \"doc_drno\" varchar(10) NULL,\n"
    " \"doc_sin_date\" char(14) NULL,\n"
    " \"doc_sin_name\" varchar(14) NULL,\n"
    " \"doc_sin_tel\" varchar(14) NULL,\n"
    " \"doc_sin_rel\" varchar(20) NULL,\n"
    " PRIMARY KEY (\"doc_mngrno\",\"doc_serial\")\n"
    ")");

// One table of a task: a fresh table list, its progress text, then the missing-or-empty rule.
void step(form::TForm1& f, const form::TableDef& t, const QString& text, form::Labels labels) {
    // Unlike the step in payment_tables, this one drops the missingOrEmpty result, since no task
    // here does follow-up work per table.
    form::TableListScope list(f);
    progress(f, text, labels);
    missingOrEmpty(f, f.qry_Field, t);
}

}  // namespace

void Add_CsungbunTable(form::TForm1& f) {
    static const form::TableDef day{"csungbun_day", kCsungbunDay};
    static const form::TableDef all{"csungbun", kCsungbun};
    // Both tables share one progress text, but each step opens its own table list.
    const QString text = QStringLiteral("중복처방 작업을 진행중 입니다. ");
    // csungbun_day goes first, though neither table refers to the other.
    step(f, day, text, form::Labels::MainOneTool);
    step(f, all, text, form::Labels::MainOneTool);
}

void Add_ExamcoTable(form::TForm1& f) {
    // The foreign key cascades updates and deletes from waitexam, which has to exist before this
    // definition is applied.
    static const form::TableDef examco{"examco", kExamco,
                                 {"ALTER TABLE \"DBA\".\"examco\" ADD FOREIGN KEY \"examco_fk1\" "
                                  "(\"jeo_regno\",\"jeo_ch_date\",\"jeo_ord_seq\") REFERENCES \"DBA\".\"waitexam\" "
                                  "(\"jew_regno\",\"jew_ch_date\",\"jew_ord_seq\") on update cascade on delete cascade"}};
    step(f, examco, QStringLiteral("검사증상정보 작업을 진행중 입니다. "), form::Labels::MainOneTool);
}

void Add_OcsicoTable(form::TForm1& f) {
    // Cascades updates and deletes from naewon on the four shared columns, so naewon must exist
    // first.
    static const form::TableDef cichco{"cichco2010", kCichco2010,
                                 {"ALTER TABLE \"DBA\".\"cichco2010\" ADD FOREIGN KEY \"naewon_fk\" "
                                  "(\"oio_regno\",\"oio_kind\",\"oio_ch_date\",\"oio_kwa\") REFERENCES \"DBA\".\"naewon\" "
                                  "(\"onw_regno\",\"onw_kind\",\"onw_ch_date\",\"onw_kwa\") on update cascade on delete cascade"}};
    step(f, cichco, QStringLiteral("입원증상정보 테이블 작업을 진행중 입니다. "), form::Labels::MainOne);
}

void Add_CretemTable(form::TForm1& f) {
    static const form::TableDef heads{"nchmt2010", kNchmt2010};
    static const form::TableDef lines{"nchdt2010", kNchdt2010};
    // Heads come before lines because the lines' foreign key refers to nchmt2010.
    step(f, heads, QStringLiteral("원내처방전정보1 테이블 작업을 진행중 입니다. "), form::Labels::MainOneTool);
    step(f, lines, QStringLiteral("원내처방전정보2 테이블 작업을 진행중 입니다. "), form::Labels::MainOneTool);
    // Sent on every run, so lines kept from an older build get their index and key too;
    // when they exist already the server refuses them and nothing changes.
    form::guarded(f.qry_Field, QStringLiteral("CREATE INDEX nchdt2010_idx1 ON DBA.nchdt2010(odt_regno ASC)"));
    form::guarded(f.qry_Field,
            QStringLiteral("ALTER TABLE \"DBA\".\"nchdt2010\" ADD FOREIGN KEY \"nchmt2010_fk1\" "
                           "(\"odt_pub_date\",\"odt_pub_seq\",\"odt_mngrno\") REFERENCES \"DBA\".\"nchmt2010\" "
                           "(\"omt_pub_date\",\"omt_pub_seq\",\"omt_mngrno\") on update cascade on delete cascade"));
}

void Add_CastcdTable(form::TForm1& f) {
    static const form::TableDef castcd{"castcd", kCastcd};
    // Single table with no follow-up statements.
    step(f, castcd, QStringLiteral("캐스트묶음코드  정보 테이블 작업을 진행중 입니다. "), form::Labels::MainOne);
}

void Add_SeriousTable(form::TForm1& f) {
    // Single table with no index or key beyond its primary key.
    static const form::TableDef serious{"serious", kSerious};
    step(f, serious, QStringLiteral("건강보험 중증진료 등록 신청서 작업을 진행중 입니다. "), form::Labels::MainOneTool);
}

}  // namespace tables
