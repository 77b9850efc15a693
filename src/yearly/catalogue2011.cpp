// The 2011 field-addition catalogue: its run, and the work of its key and sql steps.
#include "yearly/catalogue2011.h"

#include "form/form1.h"

#include <QtGlobal>

namespace yearly {

namespace {

// The eight-digit institution code whose site takes xpt_pay26 '1' (a site setting).
QString pay26Site() { return qEnvironmentVariable("TAVIX_PAY26_HOSNUM").trimmed(); }

// Rebuilds the key with an empty fill entry, so no update runs before it, and failures use
// KeyFailure::BoxIfTableExists. Steps 17 and 18 key their tables on ten columns, with the hang
// column just before lin.
bool key(form::TForm1& f, const char* table, const char* column, const char* keyColumns) {
    return RebuildPrimaryKey(f, f.qry_tmp, QString::fromUtf8(table),
                             {{QString::fromUtf8(column), {}}}, QString::fromUtf8(keyColumns),
                             KeyFailure::BoxIfTableExists);
}

// Creates one index through qry_tmp and returns the result of guardedLines.
bool index(form::TForm1& f, const char* statement) {
    return guardedLines(f.qry_tmp, {QString::fromUtf8(statement)});
}

bool step17(form::TForm1& f) {
    return key(f, "medarl3", "sal_hang",
               "sal_rltnum,sal_tnday,sal_jubsu,sal_hosnum,sal_seq,sal_accnum,sal_accseq,"
               "sal_shenum,sal_hang,sal_lin");
}
bool step18(form::TForm1& f) {
    return key(f, "medaai3", "sai_hang",
               "sai_rltnum,sai_tnday,sai_jubsu,sai_hosnum,sai_seq,sai_accnum,sai_accseq,"
               "sai_shenum,sai_hang,sai_lin");
}
bool step22(form::TForm1& f) {
    return key(f, "groupcd", "bgc_seq", "bgc_groupcd,bgc_gbn,bgc_code,bgc_mngrno,bgc_seq");
}
// The ysuga update's result is dropped; only the ysuga2 update decides what the step reports.
bool step24(form::TForm1& f) {
    guardedLines(f.qry_tmp, {"UPDATE ysuga SET bys_hang='01', bys_mok='06'", " WHERE bys_code='AH200'"});
    return guardedLines(f.qry_tmp,
                        {"UPDATE ysuga2 SET bys_hang='01', bys_mok='06'", " WHERE bys_code='AH200'"});
}
// snd_susinuid joins the key as its last column.
bool step45(form::TForm1& f) {
    return key(f, "smssnd", "snd_susinuid", "snd_uid,snd_songday,snd_susinuid");
}
// The durch_reason key is dropped here, its column widened by step 47, and made again by 48.
bool step46(form::TForm1& f) {
    return guardedLines(f.qry_tmp, {"alter table durch_reason delete primary key "});
}
bool step48(form::TForm1& f) {
    return AddPrimaryKey(f, f.qry_tmp, "durch_reason",
                         "odr_regno,odr_kind,odr_ch_date,odr_kwa,odr_seq,odr_gubun",
                         KeyFailure::BoxIfTableExists);
}
bool step73(form::TForm1& f) { return index(f, "CREATE INDEX selfcd_idx1 ON DBA.selfcd(bsc_edi ASC)"); }
// Each of the three waiting-list indexes leads with its date column.
bool step238(form::TForm1& f) {
    return index(f, "CREATE INDEX waitpt_idx1 ON DBA.waitpt(jpw_ch_date ASC,jpw_cure_id ASC,jpw_kind ASC)");
}
bool step239(form::TForm1& f) {
    return index(f, "CREATE INDEX waitxray_idx1 ON DBA.waitxray(jxw_ch_date ASC,jxw_waitgu ASC)");
}
bool step240(form::TForm1& f) {
    return index(f, "CREATE INDEX waitexam_idx1 ON DBA.waitexam(jew_ch_date ASC,jew_waitgu ASC)");
}
// Every option row of every date takes the value.
bool step256(form::TForm1& f) {
    const QString site = pay26Site();
    // An empty setting makes here false, so every row takes '0'; only a site whose HosNum equals
    // the setting gets '1'.
    const bool here = !site.isEmpty() && f.HosNum == site;
    execLines(f.qry_tmp, {here ? QStringLiteral("UPDATE optioninfo SET xpt_pay26='1'")
                               : QStringLiteral("UPDATE optioninfo SET xpt_pay26='0'")});
    return true;
}
// Department 7AC gets the same name in both yjinkwa and medroom, so the two lists agree.
bool step257(form::TForm1& f) {
    execLines(f.qry_tmp, {"UPDATE yjinkwa SET bjk_kwanm='정신건강의학과'", " WHERE bjk_kwa='7AC'"});
    execLines(f.qry_tmp, {"UPDATE medroom SET bmr_kwanm='정신건강의학과'", " WHERE bmr_kwa='7AC'"});
    return true;
}
bool step260(form::TForm1& f) { return index(f, "CREATE INDEX patient_idx3 ON DBA.patient(bpt_telno ASC)"); }
bool step261(form::TForm1& f) { return index(f, "CREATE INDEX patient_idx4 ON DBA.patient(bpt_hpno ASC)"); }
// Deleting code '16' first means a later run replaces the row instead of adding to it. The delete
// is not guarded, and the step reports only the insert's result.
bool step266(form::TForm1& f) {
    execLines(f.qry_Field, {"DELETE FROM jin_gubun", " WHERE bjg_code='16'"});
    return guardedLines(f.qry_Field, {"INSERT INTO jin_gubun (bjg_code,bjg_name,bjg_use) ", " VALUES ( ",
                                      "'16',", "'검안실 접수',", "'N')"});
}

// Steps 46 and 48 both appear here, so the key is dropped and made again around step 47, which has
// no entry.
constexpr SpecialStep kSpecial[] = {
    {17, step17},   {18, step18},   {22, step22},   {24, step24},   {45, step45},
    {46, step46},   {48, step48},   {73, step73},   {238, step238}, {239, step239},
    {240, step240}, {256, step256}, {257, step257}, {260, step260}, {261, step261},
    {266, step266},
};

}  // namespace

const Catalogue& Catalogue2011() {
    // Built once on the first call; later calls return the same object.
    static const Catalogue c{Catalogue2011Steps(), kSpecial, 236, true};
    return c;
}

void SpFieldAdd2011Click(form::TForm1& f) { RunCatalogue(f, Catalogue2011()); }

}  // namespace yearly
