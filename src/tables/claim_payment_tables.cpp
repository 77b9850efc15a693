/*
 * Creates the payment tables for emergency-care advances and line-of-duty injuries, the
 * duplicate-prescription reason table with its backup copy, and one permission row in pg_id. Each
 * table goes through the local step helper, which takes a fresh table list, shows a progress text
 * and hands a TableDef to missing on f.qry_Field. The TableDefs are function-local statics, so
 * each one is built on the first call and reused after that. The permission row is inserted only
 * when a select for class '04', subclass '02' finds no row.
 */
#include "tables/claim_payment_tables.h"

#include "form/form1.h"
#include "form/task_frame.h"
#include "refcodes/steps.h"

namespace tables {

namespace {

// Both payment tables use the key registration number, claim number, pay date and pay sequence, so
// one claim can hold several payments on the same date. The amount columns default to 0.
const QString kPaydaebul = QStringLiteral(
    "CREATE TABLE \"DBA\".\"paydaebul\" (\n"
    " \"pdt_regno\" integer NOT NULL,\n"
    " \"pdt_claimno\" smallint NOT NULL,\n"
    " \"pdt_paydate\" char(8) NOT NULL,\n"
    " \"pdt_payseq\" smallint NOT NULL,\n"
    " \"ppt_ptno\" varchar(15) NOT NULL,\n"
    " \"ppt_daebulkum\" integer NULL DEFAULT 0,\n"
    " \"pdt_flag\" char(1) NULL,\n"
    " \"pdt_date\" char(8) NULL,\n"
    " \"pdt_ipkum\" integer NULL DEFAULT 0,\n"
    " \"pdt_chakum\" integer NULL DEFAULT 0,\n"
    " \"pdt_memo\" varchar(100) NULL,\n"
    " PRIMARY KEY (\"pdt_regno\",\"pdt_claimno\",\"pdt_paydate\",\"pdt_payseq\")\n"
    ")");

// Same shape as paydaebul under the pgt_ prefix, with pgt_gskum as the amount column in place of
// ppt_daebulkum.
const QString kPaygongsang = QStringLiteral(
    "CREATE TABLE \"DBA\".\"paygongsang\" (\n"
    " \"pgt_regno\" integer NOT NULL,\n"
    " \"pgt_claimno\" smallint NOT NULL,\n"
    " \"pgt_paydate\" char(8) NOT NULL,\n"
    " \"pgt_payseq\" smallint NOT NULL,\n"
    " \"pgt_ptno\" varchar(15) NOT NULL,\n"
    " \"pgt_gskum\" integer NULL DEFAULT 0,\n"
    " \"pgt_flag\" char(1) NULL,\n"
    " \"pgt_date\" char(8) NULL,\n"
    " \"pgt_ipkum\" integer NULL DEFAULT 0,\n"
    " \"pgt_chakum\" integer NULL DEFAULT 0,\n"
    " \"pgt_memo\" varchar(100) NULL,\n"
    " PRIMARY KEY (\"pgt_regno\",\"pgt_claimno\",\"pgt_paydate\",\"pgt_payseq\")\n"
    ")");

// The reasons and their backup copy share one shape.
const QString kDuplicate = QStringLiteral(
    "CREATE TABLE \"DBA\".\"duplicatech_reason\" (\n"
    " \"odp_regno\" integer NOT NULL,\n"
    " \"odp_kind\" char(2) NOT NULL,\n"
    " \"odp_ch_date\" varchar(8) NOT NULL,\n"
    " \"odp_ptno\" varchar(15) NOT NULL,\n"
    " \"odp_seq\" smallint NOT NULL,\n"
    " \"odp_presc_seq\" varchar(5) NOT NULL,\n"
    " \"odp_spccode\" varchar(5) NOT NULL,\n"
    " \"odp_reason\" varchar(200) NULL DEFAULT '',\n"
    " \"odp_gubun5\" varchar(1) NULL DEFAULT '',\n"
    " \"odp_edi_code\" varchar(10) NULL DEFAULT '',\n"
    " \"odp_akyulgu\" varchar(2) NULL DEFAULT '',\n"
    " PRIMARY KEY (\"odp_regno\",\"odp_seq\",\"odp_presc_seq\")\n"
    ")");

// Only the quoted table name is swapped, so the backup keeps every column and the primary key of
// kDuplicate. replace works on the local copy out, and kDuplicate itself is left as it was.
QString backupOf(const QString& create) {
    QString out = create;
    return out.replace(QStringLiteral("\"DBA\".\"duplicatech_reason\""),
                       QStringLiteral("\"DBA\".\"bakduplicatech_reason\""));
}

// A step of these blocks: a fresh table list, the text, then the table made only when it is
// missing, with no drop before it.
void step(form::TForm1& f, const form::TableDef& t, const QString& text) {
    // Declared first so it lives until the step returns. It covers both the progress text and the
    // check inside missing.
    form::TableListScope list(f);
    progress(f, text, form::Labels::MainOneTool);
    missing(f, f.qry_Field, t);
}

}  // namespace

// isEmpty is true both when TAVIX_PGFILE_PAYMENT is absent and when it is set to nothing, and in
// either case "Payment.exe" is returned. The variable is read again on each call.
QString PaymentProgramFile() {
    const QByteArray value = qgetenv("TAVIX_PGFILE_PAYMENT");
    return value.isEmpty() ? QStringLiteral("Payment.exe") : QString::fromUtf8(value);
}

void Add_PayDaebulTable(form::TForm1& f) {
    // Static, so both definitions are built once, on the first call. noDrop is set on both.
    static const form::TableDef daebul{.name = "paydaebul", .create = kPaydaebul, .noDrop = true};
    static const form::TableDef gongsang{.name = "paygongsang", .create = kPaygongsang, .noDrop = true};
    // The advances table is handled first, then the injury table, each in its own step with its
    // own fresh table list.
    step(f, daebul, QStringLiteral("응급대불 작업을 진행중 입니다. "));
    step(f, gongsang, QStringLiteral("공상 작업을 진행중 입니다. "));
}

void Add_DuplicateTable(form::TForm1& f) {
    static const form::TableDef reasons{.name = "duplicatech_reason", .create = kDuplicate, .noDrop = true};
    // backupOf runs only once, when this static is first initialised. It yields the same columns
    // and key under the name bakduplicatech_reason.
    static const form::TableDef backup{.name = "bakduplicatech_reason", .create = backupOf(kDuplicate), .noDrop = true};
    // Both steps show the same progress text, so the backup step looks like the first one on
    // screen.
    step(f, reasons, QStringLiteral("중복처방 작업을 진행중 입니다. "));
    step(f, backup, QStringLiteral("중복처방 작업을 진행중 입니다. "));
}

// The look-up is not guarded: a site without pg_id ends the run. The insert's refusal is
// ignored; the program file is a setting, so it travels as a parameter.
void Add_PaymentPgid(form::TForm1& f) {
    // One table list scope covers both the look-up and the insert.
    form::TableListScope list(f);
    bool none;
    {
        // The statement has its own block, so it is destroyed before the insert reuses
        // f.qry_Field.
        form::Statement s(f.qry_Field, "select xpg_class from pg_id where xpg_class = '04' and xpg_sclass = '02'");
        none = s.open().eof();
    }
    // Any existing row for '04'/'02' leaves pg_id untouched, so repeated runs add this row at most
    // once.
    if (!none) return;
    // xpg_name is left empty and xpg_part is '1'. The program file goes in through the bound
    // parameter :file, not spliced into the SQL text.
    refcodes::tryRun(f.qry_Field,
                     {"insert into pg_id (xpg_class, xpg_sclass, xpg_name, xpg_explain, xpg_file, xpg_part) "
                      "values ('04', '02', '', '수납대장 및 수납일보 당일만조회', :file, '1')"},
                     {{"file", PaymentProgramFile()}});
}

}  // namespace tables
