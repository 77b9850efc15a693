#include "tables/rare_disease_tables.h"

#include "form/form1.h"
#include "form/task_frame.h"

namespace tables {

namespace {

const QString kNanchiinfo = QStringLiteral(
    "CREATE TABLE \"DBA\".\"nanchiinfo\" (\n"
    " \"bpt_ptno\" varchar(15) NOT NULL,\n"
    " \"bpt_hcode\" varchar(4) NULL,\n"
    " \"bpt_hfdate\" varchar(8) NULL,\n"
    " \"bpt_htdate\" varchar(8) NULL,\n"
    " \"bpt_hsang1\" varchar(5) NULL,\n"
    " \"bpt_hsang2\" varchar(5) NULL,\n"
    " \"bpt_hsang3\" varchar(5) NULL,\n"
    " \"bpt_hsang4\" varchar(5) NULL,\n"
    " \"bpt_hsang5\" varchar(5) NULL,\n"
    " PRIMARY KEY (\"bpt_ptno\")\n"
    ")");

const QString kTicRecv = QStringLiteral(
    "CREATE TABLE \"DBA\".\"tic_recv\" (\n"
    " \"ctr_hosnum\" varchar(10) NOT NULL,\n"
    " \"ctr_icnum\" varchar(12) NOT NULL,\n"
    " \"ctr_stime\" varchar(19) NULL DEFAULT '',\n"
    " \"ctr_balid\" varchar(12) NULL DEFAULT '',\n"
    " \"ctr_etime\" varchar(19) NULL DEFAULT '',\n"
    " \"ctr_mesnum\" varchar(10) NULL DEFAULT '',\n"
    " \"ctr_inter\" varchar(12) NULL DEFAULT '',\n"
    " \"ctr_mesid\" varchar(32) NULL DEFAULT '',\n"
    " \"ctr_notid\" varchar(64) NULL DEFAULT '',\n"
    " \"ctr_icname\" varchar(100) NULL DEFAULT '',\n"
    " \"ctr_sangbal\" varchar(8) NULL DEFAULT '',\n"
    " \"ctr_sangsu\" varchar(8) NULL DEFAULT '',\n"
    " \"ctr_addfile\" varchar(100) NULL DEFAULT '',\n"
    " \"ctr_metime\" varchar(19) NULL DEFAULT '',\n"
    " \"ctr_mapping\" varchar(1) NULL DEFAULT '',\n"
    " \"ctr_doctype\" varchar(6) NULL DEFAULT '',\n"
    " \"ctr_ma_stime\" varchar(13) NULL DEFAULT '',\n"
    " \"ctr_ma_etime\" varchar(13) NULL DEFAULT '',\n"
    " \"ctr_ma_ctrlref\" varchar(14) NULL DEFAULT '',\n"
    " \"ctr_ma_doccnt\" varchar(5) NULL DEFAULT '',\n"
    " \"ctr_ma_errcnt\" varchar(5) NULL DEFAULT '',\n"
    " \"ctr_ma_wman\" varchar(8) NULL DEFAULT '',\n"
    " \"ctr_ma_wmode\" varchar(2) NULL DEFAULT '',\n"
    " \"ctr_ma_icsize\" varchar(11) NULL DEFAULT '',\n"
    " \"ctr_m_doctype1\" varchar(6) NULL DEFAULT '',\n"
    " \"ctr_m_docsik1\" varchar(4) NULL DEFAULT '',\n"
    " \"ctr_m_docnum1\" varchar(14) NULL DEFAULT '',\n"
    " \"ctr_m_dafile1\" varchar(12) NULL DEFAULT '',\n"
    " \"ctr_m_errnum1\" varchar(4) NULL DEFAULT '',\n"
    " \"ctr_m_ke1\" varchar(2) NULL DEFAULT '',\n"
    " \"ctr_m_gong1\" varchar(3) NULL DEFAULT '',\n"
    " \"ctr_m_gusa1\" varchar(3) NULL DEFAULT '',\n"
    " \"ctr_m_doctype2\" varchar(6) NULL DEFAULT '',\n"
    " \"ctr_m_docsik2\" varchar(4) NULL DEFAULT '',\n"
    " \"ctr_m_docnum2\" varchar(14) NULL DEFAULT '',\n"
    " \"ctr_m_dafile2\" varchar(12) NULL DEFAULT '',\n"
    " \"ctr_m_errnum2\" varchar(4) NULL DEFAULT '',\n"
    " \"ctr_m_ke2\" varchar(2) NULL DEFAULT '',\n"
    " \"ctr_m_gong2\" varchar(3) NULL DEFAULT '',\n"
    " \"ctr_m_gusa2\" varchar(3) NULL DEFAULT '',\n"
    " \"ctr_m_doctype3\" varchar(6) NULL DEFAULT '',\n"
    " \"ctr_m_docsik3\" varchar(4) NULL DEFAULT '',\n"
    " \"ctr_m_docnum3\" varchar(14) NULL DEFAULT '',\n"
    " \"ctr_m_dafile3\" varchar(12) NULL DEFAULT '',\n"
    " \"ctr_m_errnum3\" varchar(4) NULL DEFAULT '',\n"
    " \"ctr_m_ke3\" varchar(2) NULL DEFAULT '',\n"
    " \"ctr_m_gong3\" varchar(3) NULL DEFAULT '',\n"
    " \"ctr_m_gusa3\" varchar(3) NULL DEFAULT '',\n"
    " \"ctr_m_doctype4\" varchar(6) NULL DEFAULT '',\n"
    " \"ctr_m_docsik4\" varchar(4) NULL DEFAULT '',\n"
    " \"ctr_m_docnum4\" varchar(14) NULL DEFAULT '',\n"
    " \"ctr_m_dafile4\" varchar(12) NULL DEFAULT '',\n"
    " \"ctr_m_errnum4\" varchar(4) NULL DEFAULT '',\n"
    " \"ctr_m_ke4\" varchar(2) NULL DEFAULT '',\n"
    " \"ctr_m_gong4\" varchar(3) NULL DEFAULT '',\n"
    " \"ctr_m_gusa4\" varchar(3) NULL DEFAULT '',\n"
    " \"ctr_m_doctype5\" varchar(6) NULL DEFAULT '',\n"
    " \"ctr_m_docsik5\" varchar(4) NULL DEFAULT '',\n"
    " \"ctr_m_docnum5\" varchar(14) NULL DEFAULT '',\n"
    " \"ctr_m_dafile5\" varchar(12) NULL DEFAULT '',\n"
    " \"ctr_m_errnum5\" varchar(4) NULL DEFAULT '',\n"
    " \"ctr_m_ke5\" varchar(2) NULL DEFAULT '',\n"
    " \"ctr_m_gong5\" varchar(3) NULL DEFAULT '',\n"
    " \"ctr_m_gusa5\" varchar(3) NULL DEFAULT '',\n"
    " PRIMARY KEY (\"ctr_hosnum\",\"ctr_icnum\")\n"
    ")");

// The site's own rows live in these tables: an existing one is never touched.
void createWhenMissing(form::TForm1& f, const form::TableDef& t, const QString& text) {
    form::TableListScope list(f);
    progress(f, text, form::Labels::MainOneTool);
    missing(f, f.qry_Field, t);
}

}  // namespace

void Add_NanchiinfoTable(form::TForm1& f) {
    static const form::TableDef t{"nanchiinfo", kNanchiinfo};
    createWhenMissing(f, t, QStringLiteral("희귀난치테이블 작업을 진행중 입니다. "));
}

void Add_TicRecvTable(form::TForm1& f) {
    static const form::TableDef t{"tic_recv", kTicRecv};
    createWhenMissing(f, t, QStringLiteral("수신변환테이블 작업을 진행중 입니다. "));
}

}  // namespace tables
