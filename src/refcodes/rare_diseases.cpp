/*
 * Three separate disease-code tasks. Load_NanchiSang2010 reloads nanchisang from
 * hnanchisang2010.dat and, only when that reload succeeds, flags each listed code as rare in both
 * selfsang and ysang. Update_SangDeldate gives codes without a delete date a far one.
 * Update_Injung200904 renames three certification grades, fills empty owb_tmp1 values, recodes the
 * sex letters of ysang and copies them into the own codes.
 */
#include "refcodes/rare_diseases.h"

#include "refcodes/disease_tables.h"
#include "refcodes/steps.h"
#include "form/form1.h"

namespace refcodes {

void Load_NanchiSang2010(form::TForm1& f) {
    if (!reloadTable(f, f.qry_Field, nanchisang2010Shape(), QStringLiteral("hnanchisang2010.dat"),
                     QStringLiteral("희귀난치 상병 파일(hnanchisang2010.dat)이 없습니다.")))
        return;
    // Flags set earlier stay: a code that left the list keeps its flag.
    Reader r(f.DqSelf, {"SELECT * FROM nanchisang"});
    for (; !r.eof(); r.next()) {
        const QString code = r.str("bns_code");
        // Own codes are matched on bss_edi, their link to the national code; national rows are
        // matched on byb_code.
        run(f.qry_Field, {"UPDATE selfsang SET bss_nanchi = 'Y' ", " WHERE bss_edi = :code"}, {{"code", code}});
        run(f.qry_Field, {"UPDATE ysang SET byb_nanchi = 'Y' ", " WHERE byb_code = :code"}, {{"code", code}});
    }
}

void Update_SangDeldate(form::TForm1& f) {
    // Both the empty string and NULL count as a missing date.
    run(f.qry_Field, {"UPDATE ysang SET byb_deldate = '29991231' ", " WHERE byb_deldate = '' OR byb_deldate IS NULL"});
    run(f.qry_Field,
        {"UPDATE selfsang SET bss_deldate = '29991231' ", " WHERE bss_deldate = '' OR bss_deldate IS NULL"});
}

void Update_Injung200904(form::TForm1& f) {
    run(f.qry_tmp, {"UPDATE jonginfo SET bji_name='차상위1종(C)'", " WHERE bji_code = '23' "});
    run(f.qry_tmp, {"UPDATE jonginfo SET bji_name='차상위2종(E)'", " WHERE bji_code = '24' "});
    run(f.qry_tmp, {"UPDATE jonginfo SET bji_name='차상위2종장애(F)'", " WHERE bji_code = '25' "});
    run(f.qry_tmp, {"UPDATE ocswb12009 SET owb_tmp1 = owb_kwa ", " WHERE owb_tmp1 = '' OR owb_tmp1 IS NULL "});
    // F becomes X and M becomes Y; since neither new letter is F or M, the two updates never touch
    // each other's rows.
    run(f.qry_tmp, {"UPDATE ysang SET byb_sex = 'X' ", " WHERE byb_sex = 'F' "});
    run(f.qry_tmp, {"UPDATE ysang SET byb_sex = 'Y' ", " WHERE byb_sex = 'M' "});
    // Where rows of one code differ, the last row read stays.
    Reader r(f.qry_tmp, {"SELECT * FROM ysang", " WHERE byb_sex <> '' "});
    // Rows are read through qry_tmp while the writes go through DqSelf.
    for (; !r.eof(); r.next())
        run(f.DqSelf, {"UPDATE selfsang SET bss_sex = :sex", " WHERE bss_edi = :code"},
            {{"sex", r.str("byb_sex")}, {"code", r.str("byb_code")}});
}

}  // namespace refcodes
