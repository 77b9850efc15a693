/*
 * Creates the two year-end receipt tables. vou_yearmt holds one head row per patient, print date,
 * sequence and vmt_mngrno. vou_yeardt holds line rows under the same four values plus vdt_jindate.
 * Add_YearVouTable passes each static definition to createTable, which shows the same progress
 * text and applies missingOrEmpty through qry_Field. The heads go first and the lines second, and
 * the second table is attempted whatever happened to the first, since createTable returns nothing.
 */
#include "tables/yearend_receipt.h"

#include "form/form1.h"
#include "form/task_frame.h"

namespace tables {

namespace {

// The scope ends at each return, so each of the two tables gets a scope of its own rather than one
// shared by both.
void createTable(form::TForm1& f, const form::TableDef& t) {
    form::TableListScope list(f);
    progress(f, "연말영수증 발급테이블 작업을 진행중 입니다. ", form::Labels::MainOneTool);
    missingOrEmpty(f, f.qry_Field, t);
}

}  // namespace

void Add_YearVouTable(form::TForm1& f) {
    // Amount columns default to 0 and vmt_save_time to the server's current time. A head row
    // inserted with only its key and name therefore gets zero totals and the time it was stored.
    static const form::TableDef heads{"vou_yearmt",
                                "CREATE TABLE \"DBA\".\"vou_yearmt\" (\n"
                                " \"vmt_ptno\" varchar(15) NOT NULL,\n"
                                " \"vmt_prndate\" varchar(8) NOT NULL,\n"
                                " \"vmt_seq\" integer NOT NULL,\n"
                                " \"vmt_mngrno\" varchar(1) NOT NULL,\n"
                                " \"vmt_name\" varchar(40) NULL,\n"
                                " \"vmt_resno\" varchar(13) NULL,\n"
                                " \"vmt_sdate\" varchar(8) NULL,\n"
                                " \"vmt_tdate\" varchar(8) NULL,\n"
                                " \"vmt_totkum\" integer NULL DEFAULT 0,\n"
                                " \"vmt_billkum\" integer NULL DEFAULT 0,\n"
                                " \"vmt_paykum\" integer NULL DEFAULT 0,\n"
                                " \"vmt_cardkum\" integer NULL DEFAULT 0,\n"
                                " \"vmt_cashamt\" integer NULL DEFAULT 0,\n"
                                " \"vmt_cashkum\" integer NULL DEFAULT 0,\n"
                                " \"vmt_gongjekum\" integer NULL DEFAULT 0,\n"
                                " \"vmt_save_time\" time NULL DEFAULT current time,\n"
                                " \"vmt_tmpkum1\" integer NULL DEFAULT 0,\n"
                                " \"vmt_tmpkum2\" integer NULL DEFAULT 0,\n"
                                " PRIMARY KEY (\"vmt_ptno\",\"vmt_prndate\",\"vmt_seq\",\"vmt_mngrno\")\n"
                                ")"};
    // No foreign key ties these rows to vou_yearmt; the only link is the four shared key columns.
    static const form::TableDef lines{"vou_yeardt",
                                "CREATE TABLE \"DBA\".\"vou_yeardt\" (\n"
                                " \"vdt_ptno\" varchar(15) NOT NULL,\n"
                                " \"vdt_prndate\" varchar(8) NOT NULL,\n"
                                " \"vdt_seq\" integer NOT NULL,\n"
                                " \"vdt_mngrno\" varchar(1) NOT NULL,\n"
                                " \"vdt_jindate\" varchar(8) NULL,\n"
                                " \"vdt_iwgu\" varchar(1) NULL,\n"
                                " \"vdt_totkum\" integer NULL DEFAULT 0,\n"
                                " \"vdt_billkum\" integer NULL DEFAULT 0,\n"
                                " \"vdt_paykum\" integer NULL DEFAULT 0,\n"
                                " \"vdt_cardkum\" integer NULL DEFAULT 0,\n"
                                " \"vdt_cashamt\" integer NULL DEFAULT 0,\n"
                                " \"vdt_cashkum\" integer NULL DEFAULT 0,\n"
                                " \"vdt_tmpkum1\" integer NULL DEFAULT 0,\n"
                                " \"vdt_tmpkum2\" integer NULL DEFAULT 0,\n"
                                " PRIMARY KEY (\"vdt_ptno\",\"vdt_prndate\",\"vdt_seq\",\"vdt_mngrno\",\"vdt_jindate\")\n"
                                ")"};
    createTable(f, heads);
    createTable(f, lines);
}

}  // namespace tables
