// The 2008 field-addition catalogue: its run, and the work of its key and sql steps.
#include "yearly/catalogue2008.h"

#include "db/database.h"
#include "form/form1.h"

#include <QtGlobal>

namespace yearly {

namespace {

// The eight-digit institution code whose chmt2009 rows of kind '7' are split by their
// insurance group (a site setting; empty for none).
QString chGubun7Site() { return qEnvironmentVariable("TAVIX_CHGUBUN7_HOSNUM").trimmed(); }

// The primary key of the DUR reason tables takes odr_gubun; rows without it get '0'.
bool durchKey(form::TForm1& f, const QString& table) {
    // Fills a NULL odr_gubun with '0' before the key is rebuilt on six columns ending in
    // odr_gubun; an empty string is left as it is. The update goes in two pieces, its head and its
    // WHERE tail.
    return RebuildPrimaryKey(
        f, f.Query1, table,
        {{"odr_gubun", {"update " + table + " set odr_gubun = '0' ", " where odr_gubun is null "}}},
        "odr_regno,odr_kind,odr_ch_date,odr_kwa,odr_seq,odr_gubun", KeyFailure::Box);
}

// The review tables take the branch number into their key, '1' where a row has none.
bool adrgKey(form::TForm1& f, const QString& table, const QString& column, const QString& keyColumns) {
    // Unlike durchKey, both NULL and empty values become '1', and a failed rebuild uses
    // KeyFailure::Silent rather than Box. Example: step 495 sets an empty doc_mngrno to '1' and
    // keys adrg_hwanjosa on six columns ending in doc_mngrno.
    return RebuildPrimaryKey(f, f.Query1, table,
                             {{column,
                               {"update " + table + " set " + column + " = '1' ",
                                " where (" + column + " is null or " + column + " = '')"}}},
                             keyColumns, KeyFailure::Silent);
}

// The CRM module's permission row; a row already there is left as the site keeps it.
void crmPermission(form::TForm1& f, const QString& sclass) {
    db::Query& q = f.Query1;
    q.close();
    q.clear();
    q.add("SELECT * FROM pg_id");
    q.add(" WHERE xpg_class = '93' AND xpg_sclass = '" + sclass + "'");
    q.open();
    // eof straight after open means no row matched; the look-up is closed before the same query
    // object carries the insert.
    const bool missing = q.eof();
    q.clear();
    q.close();
    if (!missing) return;
    // The row is written with class '93', the given sclass, the name 'CRM' and the file
    // 'Oxcrm.exe'. Steps 323 and 324 pass '00' and '01', so a first run adds two rows and later
    // runs add none.
    execLines(q, {"INSERT INTO pg_id", " (xpg_class,xpg_sclass,xpg_name,xpg_explain,xpg_file,xpg_part ",
                  " ) VALUES ( ", "'93', ", "'" + sclass + "', ", "'CRM', ",
                  QStringLiteral("'고객관리및 SMS문자전송', "), "'Oxcrm.exe', ", "'1') "});
}

// Runs one statement through guardedLines on qry_tmp and returns its result as the step's outcome.
bool index(form::TForm1& f, const char* statement) {
    return guardedLines(f.qry_tmp, {QString::fromUtf8(statement)});
}

// The foreign key cascades: changing or deleting a payment row changes or deletes the sunsupay
// rows that refer to it.
bool step270(form::TForm1& f) {
    return guardedLines(f.qry_tmp,
                        {"ALTER TABLE DBA.sunsupay ADD FOREIGN KEY sunsupay_fk (pss_regno,pss_claimno,pss_paydate,pss_payseq)",
                         " REFERENCES DBA.payment (ppt_regno,ppt_claimno,ppt_paydate,ppt_payseq) "
                         "ON UPDATE CASCADE ON DELETE CASCADE"});
}
bool step307(form::TForm1& f) { return durchKey(f, "durch_reason"); }
bool step309(form::TForm1& f) { return durchKey(f, "bakdurch_reason"); }
// Both CRM steps report success whether or not the insert took place.
bool step323(form::TForm1& f) { crmPermission(f, "00"); return true; }
bool step324(form::TForm1& f) { crmPermission(f, "01"); return true; }
bool step345(form::TForm1& f) {
    execLines(f.Query1, {QStringLiteral("UPDATE selfsang SET bss_name = '회장조루술(회장루설치술)상태'"),
                         " WHERE bss_edi = 'Z932'"});
    return true;
}
// Both columns get '' in place of NULL before the key on ptno, date and code is built.
bool step358(form::TForm1& f) {
    return RebuildPrimaryKey(
        f, f.Query1, "nanchiinfo",
        {{"bpt_hfdate", {"update nanchiinfo set bpt_hfdate = '' ", " where bpt_hfdate is null "}},
         {"bpt_hcode", {"update nanchiinfo set bpt_hcode = '' ", " where bpt_hcode is null "}}},
        "bpt_ptno,bpt_hfdate,bpt_hcode", KeyFailure::Box);
}
bool step368(form::TForm1& f) {
    execLines(f.Query1, {"UPDATE medroom SET bmr_surgery = 'Y'", " WHERE (bmr_kwa = '7AD' OR bmr_kwa = '7AG')"});
    return true;
}
bool step369(form::TForm1& f) {
    return guardedLines(f.Query1, {"ALTER TABLE family DELETE FOREIGN KEY patient_fk"});
}
// Kind '6' rows move to '2' only when Hos42 is "Y"; the step reports true either way.
bool step370(form::TForm1& f) {
    if (f.Hos42 == "Y")
        execLines(f.Query1, {"UPDATE chmt2009 SET omt_ch_gubun = '2'", " WHERE omt_ch_gubun = '6'"});
    return true;
}
bool step371(form::TForm1& f) {
    const QString site = chGubun7Site();
    // An unset setting or a different institution skips the step, which still reports success.
    if (site.isEmpty() || f.HosNum != site) return true;
    // Kind '7' rows are split by the first character of omt_jogubun: "2..." becomes '1' and "3..."
    // becomes '2', and any other first character keeps '7'. The two updates touch disjoint rows,
    // so their order does not matter.
    execLines(f.Query1, {"UPDATE chmt2009 SET omt_ch_gubun = '1'",
                         " WHERE omt_ch_gubun = '7' AND SUBSTRING(omt_jogubun,1,1)='2'"});
    execLines(f.Query1, {"UPDATE chmt2009 SET omt_ch_gubun = '2'",
                         " WHERE omt_ch_gubun = '7' AND SUBSTRING(omt_jogubun,1,1)='3'"});
    return true;
}
bool step402(form::TForm1& f) {
    execLines(f.Query1, {"UPDATE imagemngr SET oim_mgubun = '9'", " WHERE oim_mgubun IS NULL"});
    return true;
}
bool step443(form::TForm1& f) { return index(f, "CREATE INDEX payment_idx1 ON DBA.payment(ppt_paydate ASC)"); }
bool step444(form::TForm1& f) { return index(f, "CREATE INDEX payment_idx2 ON DBA.payment(ppt_ptno ASC)"); }
// Only rows whose clm_totallkum is 0 take clm_totkum; a non-zero total is kept.
bool step466(form::TForm1& f) {
    return guardedLines(f.qry_tmp, {"update medclmyy set clm_totallkum=clm_totkum where clm_totallkum=0"});
}
bool step487(form::TForm1& f) {
    return index(f, "CREATE INDEX ocswch2008_idx3 ON DBA.ocswch2008(owc_office ASC,owc_edi_code ASC,owc_dan ASC)");
}
bool step488(form::TForm1& f) {
    return index(f, "CREATE INDEX cich2008_idx3 ON DBA.cich2008(ici_office ASC,ici_edi_code ASC,ici_dan ASC)");
}
bool step489(form::TForm1& f) {
    return index(f, "CREATE INDEX ocswch2009_idx3 ON DBA.ocswch2009(owc_office ASC,owc_edi_code ASC,owc_dan ASC)");
}
bool step490(form::TForm1& f) {
    return index(f, "CREATE INDEX cich2009_idx3 ON DBA.cich2009(ici_office ASC,ici_edi_code ASC,ici_dan ASC)");
}
bool step491(form::TForm1& f) {
    return index(f, "CREATE INDEX ocswch2010_idx3 ON DBA.ocswch2010(owc_office ASC,owc_edi_code ASC,owc_dan ASC)");
}
bool step492(form::TForm1& f) {
    return index(f, "CREATE INDEX cich2010_idx3 ON DBA.cich2010(ici_office ASC,ici_edi_code ASC,ici_dan ASC)");
}
bool step495(form::TForm1& f) {
    return adrgKey(f, "adrg_hwanjosa", "doc_mngrno", "doc_ptno,doc_wkyyyymm,doc_a04,doc_a03,doc_hosnum,doc_mngrno");
}
bool step496(form::TForm1& f) {
    return adrgKey(f, "adrg_hwancheck", "dac_mngrno", "dac_ptno,dac_date,dac_flag,dac_hosnum,dac_mngrno");
}

// Pairs step numbers with their functions in rising order; Catalogue2008 hands this array to the
// frame together with the step list.
constexpr SpecialStep kSpecial[] = {
    {270, step270}, {307, step307}, {309, step309}, {323, step323}, {324, step324},
    {345, step345}, {358, step358}, {368, step368}, {369, step369}, {370, step370},
    {371, step371}, {402, step402}, {443, step443}, {444, step444}, {466, step466},
    {487, step487}, {488, step488}, {489, step489}, {490, step490}, {491, step491},
    {492, step492}, {495, step495}, {496, step496},
};

}  // namespace

const Catalogue& Catalogue2008() {
    // Built once, on the first call, as a function-local static; later calls return the same
    // object.
    static const Catalogue c{Catalogue2008Steps(), kSpecial, 487, false};
    return c;
}

void SpFieldAdd2008Click(form::TForm1& f) { RunCatalogue(f, Catalogue2008()); }

}  // namespace yearly
