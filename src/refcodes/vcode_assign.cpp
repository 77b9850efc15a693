#include "refcodes/vcode_assign.h"

#include "refcodes/steps.h"
#include "form/form1.h"

namespace refcodes {

namespace {

struct FixedRange {
    const char* vcode;
    const char* from;
    const char* to;
};

// Applied after the ranges of vcode, in this order.
const FixedRange kFixedRanges[] = {
    {"V127", "I420", "I4249"}, {"V135", "M310", "M3149"}, {"V144", "Q200", "Q2029"},
    {"V225", "Q204", "Q2049"}, {"V150", "Q260", "Q2649"},
};

void setNationalRange(form::TForm1& f, const QVariant& vcode, const QVariant& s1, const QVariant& e1) {
    run(f.qry_tmp, {"UPDATE ysang SET byb_vcode = :vcode", " WHERE byb_code BETWEEN :s1 AND :e1"},
        {{"vcode", vcode}, {"s1", s1}, {"e1", e1}});
}

void setOwnRange(form::TForm1& f, const QVariant& vcode, const QVariant& s1, const QVariant& e1) {
    run(f.qry_tmp, {"UPDATE selfsang SET bss_vcode = :vcode", " WHERE bss_edi BETWEEN :s1 AND :e1"},
        {{"vcode", vcode}, {"s1", s1}, {"e1", e1}});
}

// The ranges of vcode in the server's order; a row with an empty bound covers nothing.
void rangePass(form::TForm1& f) {
    Reader r(f.DqSelf, {"select * from vcode "});
    for (; !r.eof(); r.next()) {
        const QString s1 = r.str("bvc_s1"), e1 = r.str("bvc_e1");
        if (s1.isEmpty() || e1.isEmpty()) continue;
        setNationalRange(f, r.str("bvc_code"), s1, e1);
        setOwnRange(f, r.str("bvc_code"), s1, e1);
    }
}

void fixedOwnRanges(form::TForm1& f) {
    for (const FixedRange& r : kFixedRanges)
        setOwnRange(f, QLatin1String(r.vcode), QLatin1String(r.from), QLatin1String(r.to));
}

void fixedNationalRanges(form::TForm1& f) {
    for (const FixedRange& r : kFixedRanges)
        setNationalRange(f, QLatin1String(r.vcode), QLatin1String(r.from), QLatin1String(r.to));
}

void nameStep(form::TForm1& f, const QString& code, const QString& name, const QString& vcode) {
    run(f.qry_tmp, {"UPDATE ysang SET byb_vcode = :vcode", " WHERE byb_code = :code AND byb_name = :name"},
        {{"vcode", vcode}, {"code", code}, {"name", name}});
}

// Each listed code loses its range V-code and is marked; its rows of the listed name take the
// listed V-code. A second pass sets the names again, since a later row of the same code
// clears what an earlier one set.
void exceptionPasses(form::TForm1& f) {
    {
        Reader r(f.DqSelf, {"SELECT * FROM sangvcode "});
        for (; !r.eof(); r.next()) {
            const QString code = r.str("bsv_code");
            run(f.qry_tmp, {"UPDATE ysang SET byb_vcode = '', byb_chkvcode = 'Y'", " WHERE byb_code = :code"},
                {{"code", code}});
            run(f.qry_tmp, {"UPDATE selfsang SET bss_chkvcode = 'Y'", " WHERE bss_code = :code"}, {{"code", code}});
            nameStep(f, code, r.str("bsv_name"), r.str("bsv_vcode"));
        }
    }
    Reader r(f.DqSelf, {"SELECT * FROM sangvcode "});
    for (; !r.eof(); r.next()) nameStep(f, r.str("bsv_code"), r.str("bsv_name"), r.str("bsv_vcode"));
}

}  // namespace

void Update_Vcode(form::TForm1& f) {
    run(f.qry_tmp, {"update ysang set byb_vcode = '' "});
    run(f.qry_tmp, {"update selfsang set bss_vcode = '' "});
    rangePass(f);
    fixedOwnRanges(f);
    fixedNationalRanges(f);
    exceptionPasses(f);
}

void Update_Vcode2011(form::TForm1& f) {
    rangePass(f);
    fixedOwnRanges(f);
    run(f.qry_tmp, {"UPDATE selfsang SET bss_vcode = 'V193'", " WHERE bss_vcode = 'V194'"});
    fixedNationalRanges(f);
    run(f.qry_tmp, {"UPDATE ysang SET byb_vcode = 'V193'", " WHERE byb_vcode = 'V194'"});
    run(f.qry_tmp, {"UPDATE selfsang SET ", "  bss_chkvcode = '' "});
    exceptionPasses(f);
}

}  // namespace refcodes
