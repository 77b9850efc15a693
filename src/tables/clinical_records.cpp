/*
 * Creates four clinical record tables: consultations of admitted patients, 2008 physical
 * examination certificates, electronic prescription transmission records and obstetric birth
 * details for claims. Each Add_ function passes a static TableDef and a progress text to the
 * templated step. That step takes a fresh table list, shows the text and then applies whichever
 * rule it was given. Consultations use form::missing with noDrop and an after statement that adds
 * a foreign key to ipwon. The other three use form::missingOrEmpty, and their TableDefs set only a
 * name and a create text.
 */
#include "tables/clinical_records.h"

#include "form/form1.h"
#include "form/task_frame.h"

namespace tables {

namespace {

// Consultations are keyed by registration number, department and sequence. oit_regno is the column
// that the foreign key in Add_ConsultTable ties to ipwon.oip_regno.
const QString kConsult = QStringLiteral(
    "CREATE TABLE \"DBA\".\"consult\" (\n"
    " \"oit_regno\" integer NOT NULL,\n"
    " \"oit_ptno\" varchar(15) NOT NULL,\n"
    " \"oit_reg_date\" char(8) NOT NULL,\n"
    " \"oit_medroom\" varchar(3) NOT NULL,\n"
    " \"oit_kwa\" varchar(3) NOT NULL,\n"
    " \"oit_seq\" smallint NOT NULL,\n"
    " \"oit_consult_date\" char(8) NOT NULL,\n"
    " \"oit_name\" varchar(40) NOT NULL,\n"
    " \"oit_resno\" varchar(13) NOT NULL,\n"
    " \"oit_age\" smallint NULL,\n"
    " \"oit_sex\" char(1) NULL,\n"
    " \"oit_jogubun\" char(2) NOT NULL,\n"
    " \"oit_qua_seq\" smallint NOT NULL,\n"
    " \"oit_jin_kind\" char(1) NOT NULL,\n"
    " \"oit_jin_time\" char(1) NOT NULL,\n"
    " \"oit_reg_ref\" varchar(200) NULL,\n"
    " \"oit_org_room\" varchar(3) NULL,\n"
    " \"oit_nanchicode\" varchar(4) NULL,\n"
    " \"oit_result\" varchar(1) NULL DEFAULT '',\n"
    " \"oit_lastchcon_day\" varchar(8) NULL,\n"
    " \"oit_flag\" varchar(1) NULL,\n"
    " \"oit_uid\" varchar(10) NULL,\n"
    " \"oit_mngrno\" varchar(1) NULL,\n"
    " PRIMARY KEY (\"oit_regno\",\"oit_kwa\",\"oit_seq\")\n"
    ")");

// Keyed by doc_mngrno, patient number and serial. Most of the examination findings are free text
// of up to 30 characters, and many of them default to the empty string.
const QString kSinche2008 = QStringLiteral(
    "CREATE TABLE \"DBA\".\"sinche2008\" (\n"
    " \"doc_mngrno\" varchar(1) NOT NULL,\n"
    " \"doc_ptno\" varchar(15) NOT NULL,\n"
    " \"doc_serial\" varchar(11) NOT NULL,\n"
    " \"doc_sono\" char(13) NOT NULL,\n"
    " \"doc_ptnm\" varchar(40) NOT NULL,\n"
    " \"doc_sex\" char(1) NOT NULL,\n"
    " \"doc_birth\" char(8) NOT NULL,\n"
    " \"doc_age\" varchar(3) NOT NULL,\n"
    " \"doc_addr\" varchar(80) NULL,\n"
    " \"doc_height\" varchar(10) NULL,\n"
    " \"doc_weight\" varchar(10) NULL,\n"
    " \"doc_bost\" varchar(10) NULL,\n"
    " \"doc_pulseh\" varchar(10) NULL,\n"
    " \"doc_pulsel\" varchar(10) NULL,\n"
    " \"doc_greye\" varchar(10) NULL,\n"
    " \"doc_gleye\" varchar(10) NULL,\n"
    " \"doc_color\" varchar(30) NULL,\n"
    " \"doc_rear\" varchar(30) NULL,\n"
    " \"doc_lear\" varchar(30) NULL,\n"
    " \"doc_eyesang\" varchar(30) NULL,\n"
    " \"doc_ib\" varchar(30) NULL,\n"
    " \"doc_chikwa\" varchar(30) NULL DEFAULT '',\n"
    " \"doc_hohup\" varchar(30) NULL DEFAULT '',\n"
    " \"doc_gan\" varchar(30) NULL DEFAULT '',\n"
    " \"doc_sinkyung\" varchar(30) NULL DEFAULT '',\n"
    " \"doc_sohwa\" varchar(30) NULL DEFAULT '',\n"
    " \"doc_pibu\" varchar(30) NULL DEFAULT '',\n"
    " \"doc_sunhwan\" varchar(30) NULL DEFAULT '',\n"
    " \"doc_jungsin\" varchar(30) NULL DEFAULT '',\n"
    " \"doc_binyo\" varchar(30) NULL DEFAULT '',\n"
    " \"doc_vdrl\" varchar(10) NULL,\n"
    " \"doc_xray\" varchar(30) NULL,\n"
    " \"doc_etcopi\" varchar(50) NULL,\n"
    " \"doc_doctor\" varchar(14) NULL,\n"
    " \"doc_license\" varchar(10) NULL,\n"
    " \"doc_gumsa\" varchar(30) NULL DEFAULT '',\n"
    " \"doc_bulhap\" varchar(30) NULL DEFAULT '',\n"
    " \"doc_panjung\" varchar(30) NULL DEFAULT '',\n"
    " \"doc_gubun\" char(1) NULL DEFAULT '',\n"
    " PRIMARY KEY (\"doc_mngrno\",\"doc_ptno\",\"doc_serial\")\n"
    ")");

// Transmission records are keyed by hospital number, date and a sequence. The sequence is held as
// text, varchar(5), not as a number.
const QString kEcheinfo = QStringLiteral(
    "CREATE TABLE \"DBA\".\"echeinfo\" (\n"
    " \"oet_hosnum\" varchar(8) NOT NULL,\n"
    " \"oet_yyyymmdd\" varchar(8) NOT NULL,\n"
    " \"oet_seq\" varchar(5) NOT NULL,\n"
    " \"oet_gu_snd\" char(1) NULL,\n"
    " \"oet_snd_msgid\" varchar(25) NULL,\n"
    " \"oet_rcvid\" varchar(8) NULL,\n"
    " \"oet_snd_infofile\" varchar(21) NULL,\n"
    " \"oet_snd_datafile\" varchar(21) NULL,\n"
    " \"oet_statenow\" char(1) NULL,\n"
    " PRIMARY KEY (\"oet_hosnum\",\"oet_yyyymmdd\",\"oet_seq\")\n"
    ")");

// Unlike the other tables here, obi_seq, obi_ch_date and obi_ptno are NOT NULL yet carry defaults.
// An insert may therefore leave them out: obi_seq becomes 1 and the two text columns become ''.
const QString kObgyInfo = QStringLiteral(
    "CREATE TABLE \"DBA\".\"obgy_info\" (\n"
    " \"obi_regno\" integer NOT NULL,\n"
    " \"obi_kind\" char(2) NOT NULL,\n"
    " \"obi_reg_date\" char(8) NOT NULL,\n"
    " \"obi_seq\" smallint NOT NULL DEFAULT 1,\n"
    " \"obi_ch_date\" varchar(8) NOT NULL DEFAULT '',\n"
    " \"obi_ptno\" varchar(15) NOT NULL DEFAULT '',\n"
    " \"obi_jucnt\" varchar(2) NULL DEFAULT '',\n"
    " \"obi_weight\" varchar(4) NULL DEFAULT '',\n"
    " \"obi_birthcnt\" varchar(2) NULL DEFAULT '',\n"
    " \"obi_mngrno\" varchar(1) NULL DEFAULT '',\n"
    " PRIMARY KEY (\"obi_regno\",\"obi_kind\",\"obi_reg_date\",\"obi_seq\")\n"
    ")");

// One table of these blocks: the list, the text, then the block's rule.
template <class Rule>
void step(form::TForm1& f, const form::TableDef& t, const QString& text, Rule rule) {
    // Lives until the rule returns, so the progress text and the rule both run under the same
    // table list.
    form::TableListScope list(f);
    progress(f, text, form::Labels::MainOneTool);
    // The rule is called with the form, its query object and the definition. Both form::missing
    // and form::missingOrEmpty are passed in this shape.
    rule(f, f.qry_Field, t);
}

}  // namespace

// Consultations are made only when missing, with no drop; the key to the admissions is tried
// even when the create failed.
void Add_ConsultTable(form::TForm1& f) {
    // Designated initialisers must follow the declaration order of TableDef, so name, create,
    // after and noDrop have to stay in this order. Because of the cascade clauses, changing or
    // deleting an ipwon row carries through to its consultations.
    static const form::TableDef t{.name = "consult",
                            .create = kConsult,
                            .after = {"ALTER TABLE \"DBA\".\"consult\" ADD FOREIGN KEY \"ipwon_fk\" (\"oit_regno\") "
                                      "REFERENCES \"DBA\".\"ipwon\" (\"oip_regno\") on update cascade on delete cascade"},
                            .noDrop = true};
    // form::missing is passed as a function, so Rule is deduced as its pointer type.
    step(f, t, QStringLiteral("consult 작업을 진행중 입니다. "), form::missing);
}

void Add_Sinche2008Table(form::TForm1& f) {
    // Aggregate initialisation by position fills only name and create. after and noDrop take their
    // defaults, so unlike consult this table has no after statements and no noDrop flag.
    static const form::TableDef t{"sinche2008", kSinche2008};
    // The rule here is missingOrEmpty, where consult uses missing.
    step(f, t, QStringLiteral("신체검사서테이블 작업을 진행중 입니다. "), form::missingOrEmpty);
}

void Add_EcheinfoTable(form::TForm1& f) {
    static const form::TableDef t{"echeinfo", kEcheinfo};
    // Same pattern as the certificate table: name and create only, with missingOrEmpty as the
    // rule.
    step(f, t, QStringLiteral("전자처방전테이블 작업을 진행중 입니다. "), form::missingOrEmpty);
}

void Add_ObgyInfoTable(form::TForm1& f) {
    static const form::TableDef t{"obgy_info", kObgyInfo};
    // Same pattern again. The text names the table as birth details used for claims.
    step(f, t, QStringLiteral("산부인과 출산관련정보(청구관련) 작업을 진행중 입니다. "), form::missingOrEmpty);
}

}  // namespace tables
