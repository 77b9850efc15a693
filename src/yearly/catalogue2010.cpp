// The 2010 field-addition catalogue: its run, and the work of its key and sql steps.
#include "yearly/catalogue2010.h"

#include "form/form1.h"

namespace yearly {

namespace {

// A physiotherapy table takes its new room column into the key.
bool roomKey(form::TForm1& f, const char* table, const char* column, const char* keyColumns) {
    return RebuildPrimaryKey(f, f.qry_tmp, QString::fromUtf8(table), {{QString::fromUtf8(column), {}}},
                             QString::fromUtf8(keyColumns), KeyFailure::Silent);
}

bool step46(form::TForm1& f) {
    return guardedLines(f.qry_tmp,
                        {"CREATE INDEX naewon_idx2 ON DBA.naewon(onw_ch_date ASC,onw_kind ASC,onw_medroom ASC)"});
}
// Both fee schedules, on clinics and hospitals alike.
bool step68(form::TForm1& f) {
    execLines(f.qry_Field, {"UPDATE ysuga2 SET bys_adrggu='Y'", " WHERE (bys_code='AB001' OR bys_code='AB002')"});
    execLines(f.qry_Field, {"UPDATE ysuga SET bys_adrggu='Y'", " WHERE (bys_code='AB001' OR bys_code='AB002')"});
    return true;
}
// Only rows without a value take the default.
bool step156(form::TForm1& f) {
    execLines(f.qry_Field, {"UPDATE optioninfo SET xpt_etc27='5'", " WHERE (xpt_etc27='' OR xpt_etc27 IS NULL)"});
    return true;
}
// Own laboratory items sent out (own code of hang 09, mok 02) are marked outsourced.
bool step160(form::TForm1& f) {
    execLines(f.qry_Field, {"UPDATE jiwn_examself, selfcd SET jes_sutak='Y'", " WHERE jes_code=bsc_code",
                            "   AND bsc_hang='09' AND bsc_mok='02'"});
    return true;
}
// The index is made again on every run.
bool step163(form::TForm1& f) {
    guardedLines(f.qry_tmp, {"DROP INDEX payment_idx3 "});
    return guardedLines(f.qry_tmp, {"CREATE INDEX payment_idx3 ON DBA.payment(ppt_resno ASC,ppt_regdate ASC)"});
}
bool step186(form::TForm1& f) { return roomKey(f, "jiwn_ptkind", "jpk_room", "jpk_code,jpk_room"); }
bool step188(form::TForm1& f) { return roomKey(f, "jiwn_ptself", "jps_room", "jps_kcode,jps_scode,jps_room"); }
bool step190(form::TForm1& f) { return roomKey(f, "jiwn_ptslip", "jpl_room", "jpl_code,jpl_room"); }
// ipst and room lose their keys while the ward and room columns are widened (241-242, 247-248).
bool step240(form::TForm1& f) { return guardedLines(f.Query1, {"alter table ipst delete primary key "}); }
bool step243(form::TForm1& f) {
    return AddPrimaryKey(f, f.Query1, "ipst", "ois_byungdong,ois_room,ois_bed,ois_regno", KeyFailure::Box);
}
bool step246(form::TForm1& f) { return guardedLines(f.Query1, {"alter table room delete primary key "}); }
bool step249(form::TForm1& f) {
    return AddPrimaryKey(f, f.Query1, "room", "brm_mngrno,brm_byungdong,brm_room,brm_bed", KeyFailure::Box);
}

constexpr SpecialStep kSpecial[] = {
    {46, step46},   {68, step68},   {156, step156}, {160, step160}, {163, step163}, {186, step186},
    {188, step188}, {190, step190}, {240, step240}, {243, step243}, {246, step246}, {249, step249},
};

}  // namespace

const Catalogue& Catalogue2010() {
    static const Catalogue c{Catalogue2010Steps(), kSpecial, 242, true};
    return c;
}

void SpFieldAdd2010Click(form::TForm1& f) { RunCatalogue(f, Catalogue2010()); }

}  // namespace yearly
