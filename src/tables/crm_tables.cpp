#include "tables/crm_tables.h"

#include "form/form1.h"
#include "form/task_frame.h"

namespace tables {

namespace {

const QString kMgroup = QStringLiteral(
    "CREATE TABLE \"DBA\".\"crm_mgroup\" (\n"
    " \"code\" integer NOT NULL DEFAULT autoincrement,\n"
    " \"nm\" varchar(50) NOT NULL,\n"
    " PRIMARY KEY (\"code\")\n"
    ")");

const QString kDgroup = QStringLiteral(
    "CREATE TABLE \"DBA\".\"crm_dgroup\" (\n"
    " \"d_code\" integer NOT NULL DEFAULT autoincrement,\n"
    " \"d_nm\" varchar(80) NOT NULL,\n"
    " \"m_code\" integer NOT NULL,\n"
    " \"m_nm\" varchar(50) NOT NULL,\n"
    " \"cs_code\" varchar(10) NULL,\n"
    " PRIMARY KEY (\"d_code\")\n"
    ")");

const QString kCommkind = QStringLiteral(
    "CREATE TABLE \"DBA\".\"commkind\" (\n"
    " \"k_seq\" integer NOT NULL DEFAULT autoincrement,\n"
    " \"k_kind\" varchar(40) NOT NULL,\n"
    " PRIMARY KEY (\"k_seq\")\n"
    ")");

const QString kComm = QStringLiteral(
    "CREATE TABLE \"DBA\".\"crm_comm\" (\n"
    " \"c_seq\" integer NOT NULL DEFAULT autoincrement,\n"
    " \"c_kind\" integer NOT NULL,\n"
    " \"c_title\" varchar(40) NOT NULL,\n"
    " \"c_command\" varchar(80) NOT NULL,\n"
    " PRIMARY KEY (\"c_seq\")\n"
    ")");

const QString kGroup = QStringLiteral(
    "CREATE TABLE \"DBA\".\"crm_group\" (\n"
    " \"g_code\" integer NOT NULL DEFAULT autoincrement,\n"
    " \"ptno\" varchar(15) NOT NULL,\n"
    " PRIMARY KEY (\"g_code\",\"ptno\")\n"
    ")");

// The module's options; no key.
const QString kOption = QStringLiteral(
    "CREATE TABLE \"DBA\".\"crm_option\" (\n"
    " \"hosnm\" varchar(40) NOT NULL,\n"
    " \"userid\" varchar(10) NOT NULL,\n"
    " \"pass\" varchar(10) NOT NULL,\n"
    " \"tel_no\" varchar(12) NOT NULL,\n"
    " \"st_day\" smallint NULL,\n"
    " \"fi_day\" smallint NULL,\n"
    " \"reptype\" tinyint NULL,\n"
    " \"interval\" tinyint NULL,\n"
    " \"frequency\" smallint NULL\n"
    ")");

}  // namespace

// Each table by the missing-or-empty rule on its own list; then the three keys on every run,
// which cascade deletes only. A key already there is refused, so each stays once.
void Add_CrmTable(form::TForm1& f) {
    static const form::TableDef kTables[] = {
        {"crm_mgroup", kMgroup}, {"crm_dgroup", kDgroup}, {"commkind", kCommkind},
        {"crm_comm", kComm},     {"crm_group", kGroup},   {"crm_option", kOption},
    };
    progress(f, QStringLiteral("CRM 작업을 진행중 입니다. "), form::Labels::MainOneTool);
    for (const form::TableDef& t : kTables) {
        form::TableListScope list(f);
        missingOrEmpty(f, f.qry_Field, t);
    }
    form::guarded(f.qry_Field, "ALTER TABLE \"DBA\".\"crm_dgroup\" ADD FOREIGN KEY \"crm_mgroup_fk\" (\"m_code\") "
                         "REFERENCES \"DBA\".\"crm_mgroup\" (\"code\") on delete cascade");
    form::guarded(f.qry_Field, "ALTER TABLE \"DBA\".\"crm_comm\" ADD FOREIGN KEY \"commkind_fk\" (\"c_kind\") "
                         "REFERENCES \"DBA\".\"commkind\" (\"k_seq\") on delete cascade");
    form::guarded(f.qry_Field, "ALTER TABLE \"DBA\".\"crm_group\" ADD FOREIGN KEY \"crm_dgroup_fk\" (\"g_code\") "
                         "REFERENCES \"DBA\".\"crm_dgroup\" (\"d_code\") on delete cascade");
}

}  // namespace tables
