/*
 * Defines patient-side tables (history checks, memos, visit counts, chronic-care records and
 * opening times) as full CREATE texts and passes each to the missing-or-empty rule. Each accessor
 * keeps its TableDef in a function-local static, built on the first call. Foreign keys go in the
 * after lists: patientKey ties patient_chhistory and patient_memo to patient.bpt_ptno, and
 * chronic_detail points at chronic_master, so Add_ChronicTable handles the master first. Each task
 * opens a table-list scope per table; Add_PatMemoTable also sends a patient key for room_symptom
 * before its own table.
 */
#include "tables/patient_record.h"

#include "form/form1.h"
#include "form/task_frame.h"

namespace tables {

namespace {

// A foreign key to the patient register; a patient's rows follow its number and its deletion.
QString patientKey(const QString& table, const QString& column) {
    // Table and column are placed inside double quotes. Each key built here is named patient_fk,
    // whatever table it is on.
    return QStringLiteral("ALTER TABLE \"DBA\".\"%1\" ADD FOREIGN KEY \"patient_fk\" (\"%2\") "
                          "REFERENCES \"DBA\".\"patient\" (\"bpt_ptno\") "
                          "on update cascade on delete cascade")
        .arg(table, column);
}

const form::TableDef& chhistory() {
    static const form::TableDef t{
        "patient_chhistory",
        "create table \"DBA\".\"patient_chhistory\" ("
        "\"rph_ptno\" varchar(15) NOT NULL, "
        "\"rph_chk1\" varchar(1) NULL, \"rph_chk2\" varchar(1) NULL, \"rph_chk3\" varchar(1) NULL, "
        "\"rph_chk4\" varchar(1) NULL, \"rph_chk5\" varchar(1) NULL, \"rph_chk6\" varchar(1) NULL, "
        "\"rph_txt1\" varchar(50) NULL, \"rph_txt2\" varchar(50) NULL, \"rph_txt3\" varchar(50) NULL, "
        "\"rph_txt4\" varchar(50) NULL, \"rph_txt5\" varchar(50) NULL, \"rph_txt6\" varchar(50) NULL, "
        "PRIMARY KEY (\"rph_ptno\"))",
        {patientKey("patient_chhistory", "rph_ptno")},
        {},
        true};   // the create and its key share one guard: no key after a failed create
    return t;
}

const form::TableDef& memo() {
    static const form::TableDef t{
        "patient_memo",
        "create table \"DBA\".\"patient_memo\" ("
        "\"opm_ptno\" varchar(15) NOT NULL, "
        "\"opm_seq\" smallint NOT NULL, "
        "\"opm_memo\" varchar(150) NULL, "
        "PRIMARY KEY (\"opm_ptno\", \"opm_seq\"))",
        {patientKey("patient_memo", "opm_ptno")}};
    return t;
}

// No after statements, so unlike the other patient tables it has no key to the patient register.
const form::TableDef& naewon() {
    static const form::TableDef t{
        "patient_naewon",
        "create table \"DBA\".\"patient_naewon\" ("
        "\"bnt_ptno\" varchar(15) NOT NULL, "
        "\"bnt_mngrno\" varchar(1) NOT NULL, "
        "\"bnt_gijun\" varchar(2) NULL, "
        "\"bnt_sdate\" varchar(8) NULL, "
        "\"bnt_tdate\" varchar(8) NULL, "
        "\"bnt_cnt\" smallint NULL, "
        "\"bnt_memo\" varchar(100) NULL, "
        "\"bnt_tmp1\" varchar(20) NULL, "
        "PRIMARY KEY (\"bnt_ptno\", \"bnt_mngrno\"))"};
    return t;
}

const form::TableDef& chronicMaster() {
    // ocm_mngrno defaults to '1'. The key's three columns are the ones chronic_detail's foreign
    // key names, in the same order.
    static const form::TableDef t{
        "chronic_master",
        "create table \"DBA\".\"chronic_master\" ("
        "\"ocm_ptno\" varchar(15) NOT NULL, "
        "\"ocm_year\" varchar(4) NOT NULL, "
        "\"ocm_sang1\" varchar(5) NULL, "
        "\"ocm_sang2\" varchar(5) NULL, "
        "\"ocm_sang3\" varchar(5) NULL, "
        "\"ocm_doctor\" varchar(14) NULL, "
        "\"ocm_license\" varchar(10) NULL, "
        "\"ocm_mngrno\" char(1) NOT NULL DEFAULT '1', "
        "PRIMARY KEY (\"ocm_ptno\", \"ocm_year\", \"ocm_mngrno\"))"};
    return t;
}

// ocd_year is not in the key, yet it is part of the foreign key to the year's record.
const form::TableDef& chronicDetail() {
    static const form::TableDef t{
        "chronic_detail",
        "create table \"DBA\".\"chronic_detail\" ("
        "\"ocd_ptno\" varchar(15) NOT NULL, "
        "\"ocd_year\" varchar(4) NOT NULL, "
        "\"ocd_ch_date\" varchar(8) NOT NULL, "
        "\"ocd_result\" varchar(150) NULL, "
        "\"ocd_advice\" varchar(250) NULL, "
        "\"ocd_mngrno\" char(1) NOT NULL DEFAULT '1', "
        "PRIMARY KEY (\"ocd_ptno\", \"ocd_ch_date\", \"ocd_mngrno\"))",
        {"ALTER TABLE \"DBA\".\"chronic_detail\" ADD FOREIGN KEY \"chronic_fk\" "
         "(\"ocd_ptno\", \"ocd_year\", \"ocd_mngrno\") "
         "REFERENCES \"DBA\".\"chronic_master\" (\"ocm_ptno\", \"ocm_year\", \"ocm_mngrno\") "
         "on update cascade on delete cascade"}};
    return t;
}

const form::TableDef& opentime() {
    static const form::TableDef t{
        "opentime",
        "create table \"DBA\".\"opentime\" ("
        "\"xot_date\" char(8) NOT NULL, "
        "\"xot_stime\" varchar(5) NULL, "
        "\"xot_etime\" varchar(5) NULL, "
        "PRIMARY KEY (\"xot_date\"))"};
    return t;
}

// 31 pairs of opening and closing times; day 1's opening column has a capital O.
QString hosopentimeCreate() {
    // Starts with the three key columns. Each column text ends in ", " so the next one can follow
    // directly.
    QString sql = QStringLiteral("create table \"DBA\".\"hosopentime\" ("
                                 "\"cho_wkyyyymm\" char(6) NOT NULL, "
                                 "\"cho_hosnum\" char(8) NOT NULL, "
                                 "\"cho_dtcseq\" smallint NOT NULL, ");
    // Day 1 gives cho_dayOpen1 and cho_dayClose1, and day 2 gives cho_dayopen2 and cho_dayClose2.
    // The 31 days make 62 columns, or 66 with the key columns and cho_tmp1.
    for (int day = 1; day <= 31; ++day) {
        const QString open = day == 1 ? QStringLiteral("cho_dayOpen1") : QStringLiteral("cho_dayopen%1").arg(day);
        sql += QStringLiteral("\"%1\" varchar(4) NULL DEFAULT '', ").arg(open);
        sql += QStringLiteral("\"cho_dayClose%1\" varchar(4) NULL DEFAULT '', ").arg(day);
    }
    sql += QStringLiteral("\"cho_tmp1\" varchar(4) NULL DEFAULT '', "
                          "PRIMARY KEY (\"cho_wkyyyymm\", \"cho_hosnum\", \"cho_dtcseq\"))");
    return sql;
}

const form::TableDef& hosopentime() {
    // hosopentimeCreate runs only while this static is built.
    static const form::TableDef t{"hosopentime", hosopentimeCreate()};
    return t;
}

}  // namespace

void Add_PatPastTable(form::TForm1& f) {
    form::TableListScope list(f);
    // Uses the MainOne labels; the other patient tasks here, apart from Add_OpentimeTable, use
    // MainOneTool.
    progress(f, QStringLiteral("patient_chhistory 환자 과거력 테이블 작업을 진행중 입니다. "), form::Labels::MainOne);
    missingOrEmpty(f, f.qry_Field, chhistory());
}

void Add_PatMemoTable(form::TForm1& f) {
    form::TableListScope list(f);
    // Sent on every run; an existing key, a missing table or an orphan row makes it fail quietly.
    form::guarded(f.qry_Field, patientKey("room_symptom", "ors_ptno"));
    progress(f, QStringLiteral("환자메모 테이블 작업을 진행중 입니다. "), form::Labels::MainOneTool);
    missingOrEmpty(f, f.qry_Field, memo());
}

void Add_PatNaewonTable(form::TForm1& f) {
    form::TableListScope list(f);
    progress(f, QStringLiteral("기준개월수당 방문횟수 작업을 진행중 입니다. "), form::Labels::MainOneTool);
    missingOrEmpty(f, f.qry_Field, naewon());
}

void Add_ChronicTable(form::TForm1& f) {
    {
        // The master's scope is in a block of its own, so it closes before the detail's opens, and
        // the master is handled before the key that points at it.
        form::TableListScope list(f);
        progress(f, QStringLiteral("만성질환진료기록 테이블 작업을 진행중 입니다. "), form::Labels::MainOneTool);
        missingOrEmpty(f, f.qry_Field, chronicMaster());
    }
    form::TableListScope list(f);
    // No progress call here, so the labels keep the master's text while chronic_detail is handled.
    missingOrEmpty(f, f.qry_Field, chronicDetail());
}

void Add_OpentimeTable(form::TForm1& f) {
    const QString text = QStringLiteral("개문시간 테이블 작업을 진행중 입니다. ");
    {
        form::TableListScope list(f);
        progress(f, text, form::Labels::MainOne);
        missingOrEmpty(f, f.qry_Field, opentime());
    }
    form::TableListScope list(f);
    // The same text is shown again for the second table, inside its new scope.
    progress(f, text, form::Labels::MainOne);
    missingOrEmpty(f, f.qry_Field, hosopentime());
}

}  // namespace tables
