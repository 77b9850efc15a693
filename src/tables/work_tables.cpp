/*
 * Creates eleven tables of the management system, one per Add_ function, and each takes the same
 * path. A function-local static TableDef is built on the first call and handed to run. The
 * TableDef holds the table name, the CREATE text and, for lastcode alone, rows to insert. run
 * opens a TableListScope on the form, shows the progress text under the chosen labels, then
 * applies one of two rules through the form's qry_Field query. Only tmp_vital_time and tmpjipch
 * use the every-run rule; the other nine go through missingOrEmpty. The functions share nothing
 * but the form, need no order among themselves, and none of them reads run's result.
 */
#include "tables/work_tables.h"

#include "form/form1.h"
#include "form/task_frame.h"

namespace tables {

namespace {

// Column lines name + " " + definition for name1 .. nameN.
QString numbered(const QString& stem, int count, const QString& definition) {
    QString out;
    // Every line ends in a comma, so the CREATE text must carry another column or the PRIMARY KEY
    // line after it. Example: stem "twc_tmp", count 10 and "varchar(8) NULL" give " "twc_tmp1"
    // varchar(8) NULL," through " "twc_tmp10" varchar(8) NULL,", numbered from 1 with no padding;
    // a count of 0 or less returns an empty string.
    for (int i = 1; i <= count; ++i) out += QStringLiteral(" \"%1%2\" %3,\n").arg(stem).arg(i).arg(definition);
    return out;
}

// With MissingOrEmpty, run hands the table to missingOrEmpty and passes on its result; with
// EveryRun it hands it to everyRun on every call.
enum class Rule { MissingOrEmpty, EveryRun };

// The shape every task here shares: list, text, rule, list freed.
bool run(form::TForm1& f, const form::TableDef& t, Rule rule, const QString& text, form::Labels labels) {
    // Declared first so it outlives progress and both rule calls; its destructor runs on either
    // return.
    form::TableListScope list(f);
    progress(f, text, labels);
    if (rule == Rule::EveryRun) {
        // Any result of everyRun is dropped, so this path always reports true.
        everyRun(f, f.qry_Field, t);
        return true;
    }
    // Only this path can report false, and no caller in this file looks at the value.
    return missingOrEmpty(f, f.qry_Field, t);
}

}  // namespace

void Add_BugaseTable(form::TForm1& f) {
    // pbt_ptno alone is the key, so the table holds at most one row per patient number; a second
    // row with the same pbt_ptno is refused.
    static const form::TableDef t{"bugasegigan",
                            "CREATE TABLE \"DBA\".\"bugasegigan\" (\n"
                            " \"pbt_ptno\" varchar(15) NOT NULL,\n"
                            " \"pbt_ch_date\" varchar(8) NOT NULL,\n"
                            " \"pbt_sdate\" varchar(8) NULL,\n"
                            " \"pbt_tdate\" varchar(8) NULL,\n"
                            " \"pbt_userid\" varchar(10) NULL,\n"
                            " \"pbt_mngrno\" varchar(1) NOT NULL,\n"
                            " PRIMARY KEY (\"pbt_ptno\")\n"
                            ")"};
    run(f, t, Rule::MissingOrEmpty, "bugasegigan 부가세 테이블 작업을 진행중 입니다. ", form::Labels::MainOne);
}

void Add_VitalTimeTable(form::TForm1& f) {
    // Because the TableDef is static, the numbered columns are spliced into the text once, on the
    // first call. The columns run icv_regno to icv_time, then icv_tmp1 to icv_tmp20 with an empty
    // default, then icv_memo. The key leaves out icv_reg_date, so there is one row per
    // registration, visit date and four-character time.
    static const form::TableDef t{"tmp_vital_time",
                            "CREATE GLOBAL TEMPORARY TABLE \"DBA\".\"tmp_vital_time\" (\n"
                            " \"icv_regno\" integer NOT NULL,\n"
                            " \"icv_reg_date\" char(8) NOT NULL,\n"
                            " \"icv_ch_date\" char(8) NOT NULL,\n"
                            " \"icv_ptno\" varchar(15) NOT NULL,\n"
                            " \"icv_time\" char(4) NOT NULL,\n" +
                                numbered("icv_tmp", 20, "varchar(20) NULL DEFAULT ''") +
                                " \"icv_memo\" varchar(70) NULL DEFAULT '',\n"
                                " PRIMARY KEY (\"icv_regno\",\"icv_ch_date\",\"icv_time\")\n"
                                ") ON COMMIT PRESERVE ROWS"};
    run(f, t, Rule::EveryRun, "tmp_vital_time 임시집계 테이블 작업을 진행중 입니다. ", form::Labels::MainOne);
}

void Add_TmpjipTable(form::TForm1& f) {
    // The ten spare columns twc_tmp1 to twc_tmp10 follow twc_sangdan. twc_seq alone is the key, so
    // rows are told apart only by their sequence number.
    static const form::TableDef t{"tmpjipch",
                            "CREATE GLOBAL TEMPORARY TABLE \"DBA\".\"tmpjipch\" (\n"
                            " \"twc_seq\" smallint NOT NULL,\n"
                            " \"twc_hang\" varchar(2) NOT NULL,\n"
                            " \"twc_mok\" varchar(2) NOT NULL,\n"
                            " \"twc_gubun2\" varchar(1) NOT NULL,\n"
                            " \"twc_gubun1\" varchar(1) NOT NULL,\n"
                            " \"twc_gubun3\" varchar(1) NOT NULL,\n"
                            " \"twc_edi_code\" varchar(10) NOT NULL,\n"
                            " \"twc_code\" varchar(10) NOT NULL,\n"
                            " \"twc_dan\" integer NOT NULL,\n"
                            " \"twc_div\" varchar(3) NULL,\n"
                            " \"twc_dose\" varchar(10) NULL,\n"
                            " \"twc_day\" varchar(3) NULL,\n"
                            " \"twc_qty\" varchar(10) NULL,\n"
                            " \"twc_name\" varchar(100) NULL,\n"
                            " \"twc_confirm\" varchar(200) NULL,\n"
                            " \"twc_apply\" varchar(8) NULL,\n"
                            " \"twc_excp\" varchar(2) NULL,\n"
                            " \"twc_speadd\" varchar(200) NULL,\n"
                            " \"twc_jinspeadd\" varchar(200) NULL,\n"
                            " \"twc_nightspe\" varchar(200) NULL,\n"
                            " \"twc_jinst\" char(8) NULL,\n"
                            " \"twc_jined\" char(8) NULL,\n"
                            " \"twc_sangdan\" varchar(10) NULL,\n" +
                                numbered("twc_tmp", 10, "varchar(8) NULL") +
                                " PRIMARY KEY (\"twc_seq\")\n"
                                ") ON COMMIT PRESERVE ROWS"};
    run(f, t, Rule::EveryRun, "tmpjipch 임시집계 테이블 작업을 진행중 입니다. ", form::Labels::MainOne);
}

void Add_StatOfficeTable(form::TForm1& f) {
    // Global temporary: the tool's connection always finds it empty, so it is rebuilt each run.
    static const form::TableDef t{"stat_office",
                            "CREATE GLOBAL TEMPORARY TABLE \"DBA\".\"stat_office\" (\n"
                            " \"yak_code\" varchar(10) NOT NULL,\n"
                            " \"yak_office\" varchar(50) NULL,\n"
                            " \"iw\" varchar(1) NULL,\n"
                            " \"yak_use\" varchar(15) NULL,\n"
                            " \"yak_totkum\" integer NULL\n"
                            ") ON COMMIT PRESERVE ROWS"};
    // yak_code is NOT NULL, but no PRIMARY KEY is declared, so the same code may appear in several
    // rows.
    run(f, t, Rule::MissingOrEmpty, "stat_office 제약회사 통계 테이블 작업을 진행중 입니다. ",
        form::Labels::MainOneTool);
}

void Add_DataBackupTable(form::TForm1& f) {
    // Keyed by date and two-character kind, so each kind has at most one row per db_date.
    static const form::TableDef t{"databackup",
                            "CREATE TABLE \"DBA\".\"databackup\" (\n"
                            " \"db_date\" char(8) NOT NULL,\n"
                            " \"db_gubun\" char(2) NOT NULL,\n"
                            " \"db_jinstdate\" char(8) NULL,\n"
                            " \"db_jineddate\" char(8) NULL,\n"
                            " \"db_chyyyymm\" char(6) NULL,\n"
                            " \"db_flag\" varchar(2) NULL,\n"
                            " PRIMARY KEY (\"db_date\",\"db_gubun\")\n"
                            ")"};
    run(f, t, Rule::MissingOrEmpty, "2중데이타 백업 테이블 작업을 진행중 입니다. ", form::Labels::MainOne);
}

void Add_E1SutakTable(form::TForm1& f) {
    // Four-part key: one row per registration, date, jer_ord_seq and jer_seq; jer_value takes up
    // to 1000 characters and jer_value2 up to 250.
    static const form::TableDef t{"exam_sutakresult",
                            "CREATE TABLE \"DBA\".\"exam_sutakresult\" (\n"
                            " \"jer_regno\" integer NOT NULL,\n"
                            " \"jer_ch_date\" char(8) NOT NULL,\n"
                            " \"jer_ord_seq\" smallint NOT NULL,\n"
                            " \"jer_seq\" smallint NOT NULL,\n"
                            " \"jer_value\" varchar(1000) NULL,\n"
                            " \"jer_value2\" varchar(250) NULL,\n"
                            " PRIMARY KEY (\"jer_regno\",\"jer_ch_date\",\"jer_ord_seq\",\"jer_seq\")\n"
                            ")"};
    run(f, t, Rule::MissingOrEmpty, "이원 수탁검사연동 테이블 작업을 진행중 입니다. ", form::Labels::MainOne);
}

void Add_DaegiMedroomTable(form::TForm1& f) {
    // bmr_seq alone is the key and every other column is NOT NULL, so an insert must supply code,
    // name, kwa and docname.
    static const form::TableDef t{"signboard_medroom",
                            "CREATE TABLE \"DBA\".\"signboard_medroom\" (\n"
                            " \"bmr_seq\" smallint NOT NULL,\n"
                            " \"bmr_code\" varchar(3) NOT NULL,\n"
                            " \"bmr_name\" varchar(20) NOT NULL,\n"
                            " \"bmr_kwa\" varchar(3) NOT NULL,\n"
                            " \"bmr_docname\" varchar(14) NOT NULL,\n"
                            " PRIMARY KEY (\"bmr_seq\")\n"
                            ")"};
    run(f, t, Rule::MissingOrEmpty, "진료대기자 사용자정의 진료실정보 테이블 작업을 진행중 입니다. ",
        form::Labels::MainOne);
}

void Add_XraycoTable(form::TForm1& f) {
    // Rows of one patient are numbered by jxo_seq; jxo_opinion may be NULL.
    static const form::TableDef t{"xrayco",
                            "CREATE TABLE \"DBA\".\"xrayco\" (\n"
                            " \"jxo_ptno\" varchar(15) NOT NULL,\n"
                            " \"jxo_seq\" smallint NOT NULL,\n"
                            " \"jxo_opinion\" varchar(120) NULL,\n"
                            " PRIMARY KEY (\"jxo_ptno\",\"jxo_seq\")\n"
                            ")"};
    run(f, t, Rule::MissingOrEmpty, "방사선 증상정보 테이블 작업을 진행중 입니다. ", form::Labels::MainOne);
}

void Add_LastcodeTable(form::TForm1& f) {
    // The one empty row goes in only right after the create: an existing table gets nothing.
    static const form::TableDef t{"lastcode",
                            "CREATE TABLE \"DBA\".\"lastcode\" (\n"
                            " \"blc_scode\" varchar(10) NULL,\n"
                            " \"blc_ycode\" varchar(10) NULL,\n"
                            " \"blc_jcode\" varchar(10) NULL\n"
                            ")",
                            {"insert into lastcode (blc_scode, blc_ycode, blc_jcode) values ('', '', '')"}};
    // The insert list is the TableDef's third member. Every column is NULL-able and there is no
    // key, so the row of empty strings is accepted as it stands.
    run(f, t, Rule::MissingOrEmpty, "최종 자체코드 작업을 진행중 입니다. ", form::Labels::MainOneTool);
}

void Add_DiskNumTable(form::TForm1& f) {
    // Keyed by claim number and institution number; the other six columns are fixed-width chars
    // that may be NULL.
    static const form::TableDef t{"disknum",
                            "CREATE TABLE \"DBA\".\"disknum\" (\n"
                            " \"cdk_clmnum\" varchar(10) NOT NULL,\n"
                            " \"cdk_hosnum\" varchar(10) NOT NULL,\n"
                            " \"cdk_yyyymm\" char(6) NULL,\n"
                            " \"cdk_swch\" char(1) NULL,\n"
                            " \"cdk_jogubun\" char(2) NULL,\n"
                            " \"cdk_iwgu\" char(1) NULL,\n"
                            " \"cdk_sosok\" char(1) NULL,\n"
                            " \"cdk_disknum\" char(2) NULL,\n"
                            " PRIMARY KEY (\"cdk_clmnum\",\"cdk_hosnum\")\n"
                            ")"};
    run(f, t, Rule::MissingOrEmpty, "disknum 디스켓청구 테이블 작업을 진행중 입니다. ", form::Labels::MainOneTool);
}

void Add_SunapMeTable(form::TForm1& f) {
    // One row per medroom and code pair; bsm_name may be NULL.
    static const form::TableDef t{"sunapme",
                            "CREATE TABLE \"DBA\".\"sunapme\" (\n"
                            " \"bsm_medroom\" varchar(3) NOT NULL,\n"
                            " \"bsm_code\" varchar(10) NOT NULL,\n"
                            " \"bsm_name\" varchar(120) NULL,\n"
                            " PRIMARY KEY (\"bsm_medroom\",\"bsm_code\")\n"
                            ")"};
    run(f, t, Rule::MissingOrEmpty, "수납참조 작업을 진행중 입니다. ", form::Labels::MainOneTool);
}

}  // namespace tables
