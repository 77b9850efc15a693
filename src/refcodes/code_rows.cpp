#include "refcodes/code_rows.h"

#include "form/form1.h"
#include "form/task_frame.h"

namespace refcodes {

// Not guarded: a site without selfcd ends the run here.
void Update_SelfcdHangmok(form::TForm1& f) {
    form::exec(f.qry_Field,
                 "update selfcd set bsc_hang = '14', bsc_hangsan = '14', bsc_mok = '01', bsc_moksan = '01' "
                 "where bsc_hang = '11'");
    form::exec(f.qry_Field,
                 "update selfcd set bsc_hang = '14', bsc_hangsan = '14', bsc_mok = '02', bsc_moksan = '02' "
                 "where bsc_hang = '12'");
}

// Each kind is looked up and inserted on its own, so a site that has some of them gets the
// rest; nothing here is guarded.
void Add_JonginfoKinds(form::TForm1& f) {
    static const char* const kKinds[][2] = {
        {"23", "차상위1종"},
        {"24", "차상위2종"},
        {"25", "차상위2종장애"},
    };
    for (const auto& k : kKinds) {
        const QString code = QString::fromUtf8(k[0]);
        bool none;
        {
            form::Statement s(f.qry_Field, "select bji_code from jonginfo where bji_code = '" + code + "'");
            none = s.open().eof();
        }
        if (none)
            form::exec(f.qry_Field, "insert into jonginfo (bji_code, bji_name, bji_usechk) values ('" + code +
                                          "', '" + QString::fromUtf8(k[1]) + "', 'Y')");
    }
}

// Sent on every run; the key refuses the row once it is there.
void Add_JinGubunJanggi(form::TForm1& f) {
    form::insertEveryRun(f.qry_Field, {QStringLiteral("insert into jin_gubun (bjg_code, bjg_name, bjg_use) "
                                                        "values ('12', '시설내 진료', 'N')")});
}

}  // namespace refcodes
