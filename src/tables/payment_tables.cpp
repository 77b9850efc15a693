/*
 * Creates the front-desk and stock-room tables when they are missing or empty. Each table is a
 * TableDef that pairs its name with its CREATE TABLE text and, for some, an index or foreign-key
 * statement. Each public Add_ function runs one or more steps. A step opens a TableListScope,
 * shows a progress text on the chosen labels, then hands the definition to missingOrEmpty on the
 * form's qry_Field. Order inside a function matters where one table's foreign key names another,
 * as stock_inout does with stockcd, and Add_Payment00Table adds a column to payment only when its
 * step reports true.
 */
#include "tables/payment_tables.h"

#include "form/form1.h"
#include "form/task_frame.h"

namespace tables {

namespace {

// Receipt ledger with one row per payment of a registration and claim. The key is registration
// number, claim number, pay date (char(8)) and a sequence, so two payments on the same day differ
// only by ppt_payseq. Money columns are integers that default to 0 but stay nullable, so a row
// inserted without them reads 0, while an explicit NULL is still accepted.
const QString kPayment00 = QStringLiteral(
    "CREATE TABLE \"DBA\".\"payment00\" (\n"
    " \"ppt_regno\" integer NOT NULL,\n"
    " \"ppt_claimno\" smallint NOT NULL,\n"
    " \"ppt_paydate\" char(8) NOT NULL,\n"
    " \"ppt_payseq\" smallint NOT NULL,\n"
    " \"ppt_paytime\" varchar(6) NOT NULL,\n"
    " \"ppt_mngrno\" char(1) NOT NULL,\n"
    " \"ppt_regdate\" char(8) NOT NULL,\n"
    " \"ppt_ptno\" varchar(15) NOT NULL,\n"
    " \"ppt_medroom\" varchar(3) NOT NULL,\n"
    " \"ppt_kwa\" varchar(3) NOT NULL,\n"
    " \"ppt_chdate\" char(8) NOT NULL,\n"
    " \"ppt_iwgu\" char(1) NOT NULL,\n"
    " \"ppt_jogubun\" char(2) NOT NULL,\n"
    " \"ppt_chg_jogubun\" char(2) NOT NULL,\n"
    " \"ppt_paygu\" varchar(2) NULL,\n"
    " \"ppt_name\" varchar(40) NOT NULL,\n"
    " \"ppt_resno\" varchar(13) NOT NULL,\n"
    " \"ppt_totkum\" integer NULL DEFAULT 0,\n"
    " \"ppt_billkum\" integer NULL DEFAULT 0,\n"
    " \"ppt_boninkum\" integer NULL DEFAULT 0,\n"
    " \"ppt_jangkum\" integer NULL DEFAULT 0,\n"
    " \"ppt_bikum\" integer NULL DEFAULT 0,\n"
    " \"ppt_bo100kum\" integer NULL DEFAULT 0,\n"
    " \"ppt_dc1kum\" integer NULL DEFAULT 0,\n"
    " \"ppt_dc2kum\" integer NULL DEFAULT 0,\n"
    " \"ppt_paykum\" integer NULL DEFAULT 0,\n"
    " \"ppt_misukum\" integer NULL DEFAULT 0,\n"
    " \"ppt_misuipkum\" integer NULL DEFAULT 0,\n"
    " \"ppt_gamisukum\" integer NULL DEFAULT 0,\n"
    " \"ppt_sunsukum\" integer NULL DEFAULT 0,\n"
    " \"ppt_sunsuhwankum\" integer NULL DEFAULT 0,\n"
    " \"ppt_bokum\" integer NULL DEFAULT 0,\n"
    " \"ppt_hwankum\" integer NULL DEFAULT 0,\n"
    " \"ppt_midkum\" integer NULL DEFAULT 0,\n"
    " \"ppt_cardkum\" integer NULL DEFAULT 0,\n"
    " \"ppt_cardcd\" varchar(3) NULL,\n"
    " \"ppt_cashkum\" integer NULL DEFAULT 0,\n"
    " \"ppt_gasan\" varchar(3) NULL,\n"
    " \"ppt_cashno\" varchar(9) NULL,\n"
    " \"ppt_cashamt\" integer NULL DEFAULT 0,\n"
    " \"ppt_cashgu\" varchar(1) NULL,\n"
    " \"ppt_cashsinbungu\" varchar(1) NULL,\n"
    " \"ppt_cashsinbunno\" varchar(20) NULL,\n"
    " \"ppt_multicashno\" varchar(9) NULL,\n"
    " \"ppt_cashsilkum\" integer NULL DEFAULT 0,\n"
    " \"ppt_tradegu\" char(1) NULL,\n"
    " \"ppt_tongjang\" varchar(1) NULL,\n"
    " \"ppt_taxdeduct\" varchar(1) NULL,\n"
    " \"ppt_cardno\" varchar(20) NULL,\n"
    " \"ppt_cardauno\" varchar(12) NULL,\n"
    " \"ppt_tradedate\" varchar(8) NULL,\n"
    " \"ppt_halbu\" varchar(2) NULL,\n"
    " \"ppt_cardoffice\" varchar(5) NULL,\n"
    " \"ppt_userid\" varchar(10) NULL,\n"
    " \"ppt_username\" varchar(14) NULL,\n"
    " \"ppt_salerate\" varchar(5) NULL,\n"
    " \"ppt_drgcd\" varchar(6) NULL,\n"
    " \"ppt_paymemo\" varchar(80) NULL,\n"
    " \"ppt_misumemo\" varchar(80) NULL,\n"
    " \"ppt_ipcalfdate\" varchar(8) NULL,\n"
    " \"ppt_ipcaltdate\" varchar(8) NULL,\n"
    " \"ppt_vouno\" varchar(12) NULL,\n"
    " \"ppt_kind\" varchar(2) NULL,\n"
    " \"ppt_bonrate\" varchar(2) NULL,\n"
    " \"ppt_specd\" varchar(4) NULL,\n"
    " \"ppt_salecd\" varchar(5) NULL,\n"
    " \"ppt_bankkum\" integer NULL DEFAULT 0,\n"
    " \"ppt_bankcd\" varchar(5) NULL,\n"
    " \"ppt_yujikum\" integer NULL DEFAULT 0,\n"
    " \"ppt_nanchikum\" integer NULL DEFAULT 0,\n"
    " \"ppt_magam\" varchar(10) NULL,\n"
    " \"ppt_vouflag\" varchar(1) NULL,\n"
    " \"ppt_shkum\" integer NULL DEFAULT 0,\n"
    " \"ppt_shboninkum\" integer NULL DEFAULT 0,\n"
    " \"ppt_shseq\" smallint NULL DEFAULT 0,\n"
    " \"ppt_daebulkum\" integer NULL DEFAULT 0,\n"
    " \"ppt_gongsangkum\" integer NULL DEFAULT 0,\n"
    " \"ppt_pregdmndamt\" integer NULL DEFAULT 0,\n"
    " \"ppt_pregsumamt\" integer NULL DEFAULT 0,\n"
    " \"ppt_bohunkum\" integer NULL DEFAULT 0,\n"
    " \"ppt_bohunbikum\" integer NULL DEFAULT 0,\n"
    " \"ppt_bohun100kum\" integer NULL DEFAULT 0,\n"
    " \"ppt_misu_cancel\" integer NULL DEFAULT 0,\n"
    " \"ppt_misu_dc\" integer NULL DEFAULT 0,\n"
    " PRIMARY KEY (\"ppt_regno\",\"ppt_claimno\",\"ppt_paydate\",\"ppt_payseq\")\n"
    ")");

// Card transactions keyed by an autoincrement sequence, so inserts need not supply a key and each
// row gets its own. The trailing nullable pcd_regno, pcd_claimno, pcd_paydate and pcd_payseq echo
// payment00's key column names, but no foreign key is declared between the two tables.
const QString kCard = QStringLiteral(
    "CREATE TABLE \"DBA\".\"card\" (\n"
    " \"pcd_cardseq\" integer NOT NULL DEFAULT autoincrement,\n"
    " \"pcd_tradedate\" char(14) NOT NULL,\n"
    " \"pcd_auno\" varchar(12) NOT NULL,\n"
    " \"pcd_mngrno\" char(1) NOT NULL,\n"
    " \"pcd_ptno\" varchar(10) NULL,\n"
    " \"pcd_name\" varchar(40) NULL,\n"
    " \"pcd_resno\" varchar(13) NULL,\n"
    " \"pcd_trdtype\" char(2) NOT NULL,\n"
    " \"pcd_cardkum\" integer NULL DEFAULT 0,\n"
    " \"pcd_cardno\" varchar(20) NOT NULL,\n"
    " \"pcd_halbu\" varchar(2) NULL,\n"
    " \"pcd_carddate\" varchar(4) NOT NULL,\n"
    " \"pcd_rejtdate\" varchar(8) NULL,\n"
    " \"pcd_termid\" varchar(10) NOT NULL,\n"
    " \"pcd_cardkind\" varchar(12) NULL,\n"
    " \"pcd_ordcd\" varchar(4) NULL,\n"
    " \"pcd_ordnm\" varchar(12) NULL,\n"
    " \"pcd_inpcd\" varchar(4) NULL,\n"
    " \"pcd_inpnm\" varchar(8) NULL,\n"
    " \"pcd_mchno\" varchar(16) NULL,\n"
    " \"pcd_ddc\" varchar(1) NULL,\n"
    " \"pcd_edc\" varchar(1) NULL,\n"
    " \"pcd_ipdate\" varchar(8) NULL,\n"
    " \"pcd_ipkum\" integer NULL DEFAULT 0,\n"
    " \"pcd_feekum\" integer NULL DEFAULT 0,\n"
    " \"pcd_augu\" varchar(1) NULL,\n"
    " \"pcd_regno\" integer NULL,\n"
    " \"pcd_claimno\" varchar(2) NULL,\n"
    " \"pcd_paydate\" varchar(8) NULL,\n"
    " \"pcd_payseq\" smallint NULL,\n"
    " PRIMARY KEY (\"pcd_cardseq\")\n"
    ")");

// Purchase lookup holding one name per ten-character code, the code being the whole key.
const QString kPurchaseOf = QStringLiteral(
    "CREATE TABLE \"DBA\".\"purchase_of\" (\n"
    " \"bpo_code\" char(10) NOT NULL,\n"
    " \"bpo_name\" varchar(100) NULL,\n"
    " PRIMARY KEY (\"bpo_code\")\n"
    ")");

// Purchase lines keyed by EDI code, date and hospital number, so an EDI code appears at most once
// per date per hospital. bpc_gubun2 defaults to '3', bpc_chgdan to 'Y', and bpc_intime to the
// server's current time at insert.
const QString kPurchase = QStringLiteral(
    "CREATE TABLE \"DBA\".\"purchase\" (\n"
    " \"bpc_edi\" char(10) NOT NULL,\n"
    " \"bpc_date\" char(8) NOT NULL,\n"
    " \"bpc_gijundate\" char(8) NOT NULL,\n"
    " \"bpc_hosnum\" char(10) NOT NULL,\n"
    " \"bpc_code\" char(10) NULL,\n"
    " \"bpc_kum\" integer NOT NULL DEFAULT 0,\n"
    " \"bpc_amount\" numeric(10,2) NOT NULL DEFAULT 0,\n"
    " \"bpc_danga\" integer NOT NULL DEFAULT 0,\n"
    " \"bpc_avgdanga\" integer NOT NULL DEFAULT 0,\n"
    " \"bpc_name\" varchar(100) NULL,\n"
    " \"bpc_standard\" varchar(50) NULL,\n"
    " \"bpc_unit\" varchar(50) NULL,\n"
    " \"bpc_office\" varchar(10) NULL,\n"
    " \"bpc_etc\" varchar(50) NULL,\n"
    " \"bpc_gubun1\" varchar(1) NULL DEFAULT '',\n"
    " \"bpc_gubun2\" varchar(1) NULL DEFAULT '3',\n"
    " \"bpc_intime\" time NULL DEFAULT current time,\n"
    " \"bpc_sutime\" time NULL,\n"
    " \"bpc_chgdan\" varchar(1) NULL DEFAULT 'Y',\n"
    " PRIMARY KEY (\"bpc_edi\",\"bpc_date\",\"bpc_hosnum\")\n"
    ")");

// Numbered entries per date and hospital, each with a user id and a time that defaults to the
// moment of insert.
const QString kPurchaseGajung = QStringLiteral(
    "CREATE TABLE \"DBA\".\"purchase_gajung\" (\n"
    " \"bpg_date\" char(8) NOT NULL,\n"
    " \"bpg_hosnum\" char(10) NOT NULL,\n"
    " \"bpg_seq\" smallint NOT NULL,\n"
    " \"bpg_id\" varchar(10) NULL,\n"
    " \"bpg_time\" time NULL DEFAULT current time,\n"
    " PRIMARY KEY (\"bpg_date\",\"bpg_hosnum\",\"bpg_seq\")\n"
    ")");

// Stock items keyed by code and office, so the same code can exist once per office. Quantities are
// stored as varchar(11) text rather than numbers, so any arithmetic over them needs a conversion
// first.
const QString kStockcd = QStringLiteral(
    "CREATE TABLE \"DBA\".\"stockcd\" (\n"
    " \"stc_code\" varchar(10) NOT NULL,\n"
    " \"stc_sefcode\" varchar(10) NULL,\n"
    " \"stc_edi\" varchar(10) NULL,\n"
    " \"stc_office\" varchar(10) NOT NULL,\n"
    " \"stc_offname\" varchar(100) NULL,\n"
    " \"stc_name\" varchar(100) NULL,\n"
    " \"stc_mngrno\" char(1) NULL,\n"
    " \"stc_pre_qty\" varchar(11) NULL,\n"
    " \"stc_in_qty\" varchar(11) NULL,\n"
    " \"stc_out_qty\" varchar(11) NULL,\n"
    " \"stc_qty\" varchar(11) NULL,\n"
    " \"stc_s_qty\" varchar(11) NULL,\n"
    " \"stc_standard\" varchar(80) NULL,\n"
    " \"stc_unit\" varchar(10) NULL,\n"
    " \"stc_convert\" varchar(7) NULL,\n"
    " \"stc_caldate\" varchar(8) NULL,\n"
    " \"stc_gubun4\" varchar(1) NULL,\n"
    " \"stc_money\" varchar(8) NULL,\n"
    " \"stc_purchase\" varchar(1) NULL,\n"
    " \"stc_chodate\" varchar(8) NULL,\n"
    " PRIMARY KEY (\"stc_code\",\"stc_office\")\n"
    ")");

// Stock movements keyed by date, code, office and sti_ipgubun. The (sti_code, sti_office) pair is
// tied to stockcd by the foreign key given in Add_StockTable.
const QString kStockInout = QStringLiteral(
    "CREATE TABLE \"DBA\".\"stock_inout\" (\n"
    " \"sti_date\" varchar(8) NOT NULL,\n"
    " \"sti_code\" varchar(10) NOT NULL,\n"
    " \"sti_office\" varchar(10) NOT NULL,\n"
    " \"sti_ipgubun\" varchar(1) NOT NULL,\n"
    " \"sti_mngrno\" char(1) NULL,\n"
    " \"sti_in_qty\" varchar(11) NULL,\n"
    " \"sti_rej_qty\" varchar(11) NULL,\n"
    " \"sti_con_qty\" varchar(11) NULL,\n"
    " \"sti_out_qty\" varchar(11) NULL,\n"
    " \"sti_edi\" varchar(10) NOT NULL,\n"
    " \"sti_gubun4\" varchar(1) NULL,\n"
    " \"sti_kum\" varchar(8) NULL,\n"
    " \"sti_use_qty\" varchar(8) NULL,\n"
    " \"sti_memo\" varchar(100) NULL,\n"
    " PRIMARY KEY (\"sti_date\",\"sti_code\",\"sti_office\",\"sti_ipgubun\")\n"
    ")");

// Carried-over stock keyed by a six-character stp_date, code and office; quantities and amounts
// are text columns, as in stockcd.
const QString kStockPre = QStringLiteral(
    "CREATE TABLE \"DBA\".\"stock_pre\" (\n"
    " \"stp_date\" varchar(6) NOT NULL,\n"
    " \"stp_code\" varchar(10) NOT NULL,\n"
    " \"stp_office\" varchar(10) NOT NULL,\n"
    " \"stp_pre_pre_qty\" varchar(11) NULL,\n"
    " \"stp_pre_in_qty\" varchar(11) NULL,\n"
    " \"stp_pre_out_qty\" varchar(11) NULL,\n"
    " \"stp_pre_qty\" varchar(10) NULL,\n"
    " \"stp_edi\" varchar(10) NOT NULL,\n"
    " \"stp_kum\" varchar(8) NULL,\n"
    " \"stp_danga\" varchar(8) NULL,\n"
    " PRIMARY KEY (\"stp_date\",\"stp_code\",\"stp_office\")\n"
    ")");

// One cash-back card row per patient: bct_ptno alone is the key, so inserting a second card for
// the same patient is rejected as a duplicate key.
const QString kPatientCashbag = QStringLiteral(
    "CREATE TABLE \"DBA\".\"patient_cashbag\" (\n"
    " \"bct_ptno\" varchar(15) NOT NULL,\n"
    " \"bct_cardno\" varchar(20) NOT NULL,\n"
    " \"bct_gubun\" varchar(1) NULL DEFAULT 'Y',\n"
    " \"bct_tmp1\" varchar(20) NULL,\n"
    " \"bct_tmp2\" varchar(20) NULL,\n"
    " \"bct_tmp3\" varchar(20) NULL,\n"
    " PRIMARY KEY (\"bct_ptno\")\n"
    ")");

// Birth measurements keyed by patient and date, allowing one set per patient per day; bvt_savedate
// takes the current time on insert.
const QString kVitalBorn = QStringLiteral(
    "CREATE TABLE \"DBA\".\"vital_born\" (\n"
    " \"bvt_ptno\" varchar(15) NOT NULL,\n"
    " \"bvt_date\" varchar(8) NOT NULL,\n"
    " \"bvt_mngrno\" varchar(1) NULL,\n"
    " \"bvt_week\" varchar(2) NULL,\n"
    " \"bvt_head_jirum\" varchar(10) NULL,\n"
    " \"bvt_head_dule\" varchar(10) NULL,\n"
    " \"bvt_body_size\" varchar(10) NULL,\n"
    " \"bvt_arm_length\" varchar(10) NULL,\n"
    " \"bvt_leg_length\" varchar(10) NULL,\n"
    " \"bvt_weight\" varchar(10) NULL,\n"
    " \"bvt_height\" varchar(10) NULL,\n"
    " \"bvt_heart\" varchar(10) NULL,\n"
    " \"bvt_savedate\" datetime NULL DEFAULT current time,\n"
    " \"bvt_tmp1\" varchar(20) NULL,\n"
    " \"bvt_tmp2\" varchar(20) NULL,\n"
    " \"bvt_tmp3\" varchar(20) NULL,\n"
    " \"bvt_tmp4\" varchar(20) NULL,\n"
    " \"bvt_tmp5\" varchar(20) NULL,\n"
    " PRIMARY KEY (\"bvt_ptno\",\"bvt_date\")\n"
    ")");
// One table of a task: the list built anew, its text shown, then the missing-or-empty rule.
bool step(form::TForm1& f, const form::TableDef& t, const QString& text, form::Labels labels) {
    // The scope lives until step returns, so the table list it builds is the one missingOrEmpty
    // consults.
    form::TableListScope list(f);
    progress(f, text, labels);
    // The missingOrEmpty result is passed back so a caller can run extra work only when it reports
    // true, as Add_Payment00Table does.
    return missingOrEmpty(f, f.qry_Field, t);
}

}  // namespace

void Add_Payment00Table(form::TForm1& f) {
    // Static, so the definition is built once on the first call and reused by later calls.
    static const form::TableDef t{"payment00", kPayment00};
    // The receipt ledger's new shape goes with the settlement flag of the payments.
    if (step(f, t, QStringLiteral("수납장부 작업을 진행중 입니다. "), form::Labels::MainOneTool))
        f.Add_Field3(QStringLiteral("payment"), QStringLiteral("ppt_chkjib"), QStringLiteral("varchar"),
                     QStringLiteral("1"), QString());
}

void Add_CardTable(form::TForm1& f) {
    static const form::TableDef t{"card", kCard};
    // The step's result is ignored, since card has no follow-up work.
    step(f, t, QStringLiteral("카드 작업을 진행중 입니다. "), form::Labels::MainOneTool);
}

void Add_PurchaseTable(form::TForm1& f) {
    // None of the three tables declares a foreign key, so this order only sets the order of
    // progress and creation.
    static const form::TableDef tables[] = {{"purchase_of", kPurchaseOf},
                                      {"purchase", kPurchase},
                                      {"purchase_gajung", kPurchaseGajung}};
    // Each table gets its own step, and so its own table list, under one shared progress text.
    for (const form::TableDef& t : tables)
        step(f, t, QStringLiteral("구입관리추가 테이블 작업을 진행중 입니다. "), form::Labels::MainOne);
}

void Add_StockTable(form::TForm1& f) {
    // The index on stc_name travels with the definition, beside the CREATE TABLE text.
    static const form::TableDef stockcd{"stockcd", kStockcd,
                                  {"CREATE INDEX stockcd_idx1 ON DBA.stockcd(stc_name ASC)"}};
    // The foreign key cascades updates and deletes of a stockcd row to its movements, so stockcd
    // has to exist before this definition is applied.
    static const form::TableDef inout{"stock_inout", kStockInout,
                                {"ALTER TABLE \"DBA\".\"stock_inout\" ADD FOREIGN KEY \"stockcd_fk1\" "
                                 "(\"sti_code\",\"sti_office\") REFERENCES \"DBA\".\"stockcd\" "
                                 "(\"stc_code\",\"stc_office\") on update cascade on delete cascade"}};
    static const form::TableDef pre{"stock_pre", kStockPre};
    // stockcd goes first because stock_inout's foreign key refers to it.
    step(f, stockcd, QStringLiteral("재고물품정보 정보 테이블 작업을 진행중 입니다. "), form::Labels::MainOne);
    step(f, inout, QStringLiteral("재고거래정보 테이블 작업을 진행중 입니다. "), form::Labels::MainOne);
    step(f, pre, QStringLiteral("이월재고정보 테이블 작업을 진행중 입니다. "), form::Labels::MainOne);
}

void Add_CashbagTable(form::TForm1& f) {
    // Both index statements travel with the patient_cashbag definition.
    static const form::TableDef cashbag{"patient_cashbag", kPatientCashbag,
                                  {"CREATE INDEX patient_cashbag_idx1 ON DBA.patient_cashbag(bct_cardno ASC)",
                                   "CREATE INDEX patient_cashbag_idx2 ON DBA.patient_cashbag(bct_cardno ASC)"}};
    static const form::TableDef born{"vital_born", kVitalBorn};
    // A single scope covers both tables here, unlike step, so vital_born is checked against the
    // table list taken before patient_cashbag was handled.
    form::TableListScope list(f);
    progress(f, QStringLiteral("캐쉬백 환자정보 테이블 작업을 진행중 입니다. "), form::Labels::MainOneTool);
    // Both results are ignored, since neither table has follow-up work.
    missingOrEmpty(f, f.qry_Field, cashbag);
    missingOrEmpty(f, f.qry_Field, born);   // under the same text
}

}  // namespace tables
