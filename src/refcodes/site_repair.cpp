#include "refcodes/site_repair.h"

#include "form/form1.h"
#include "form/task_frame.h"

#include <QVariant>
#include <cmath>

namespace refcodes {

QString OrlinPatientNo() { return QString::fromUtf8(qgetenv("TAVIX_ORLIN_PTNO")).trimmed(); }

namespace {

bool toNumber(const QVariant& v, double& out) {
    if (v.isNull()) return false;
    bool ok = false;
    out = v.toString().trimmed().toDouble(&ok);
    return ok && std::isfinite(out);
}

}  // namespace

QString OrlinQuantity(const QVariant& dose, const QVariant& div) {
    double d = 0, n = 0;
    if (!toNumber(dose, d) || !toNumber(div, n) || n == 0) return {};
    // Two decimals, halves away from zero, as the management system formats quantities.
    return QString::number(std::round(d / n * 100.0) / 100.0, 'f', 2);
}

// Nothing here is guarded: a site without these tables ends the run, keeping what was done.
void Update_Orlin200805(form::TForm1& f) {
    form::exec(f.qry_Field, "update naewon set onw_claim = 'Y' where onw_reg_date like '200805%' and onw_claim = ''");
    form::exec(f.qry_Field, "update chdt2008 set odt_gubun6 = '3' where odt_gubun6 is null");

    {
        form::Statement rows(f.qry_Field, "select owc_regno, owc_seq, owc_dose, owc_div from ocswch2008 "
                                            "where owc_reg_date between '20080501' and '20080531' "
                                            "and owc_code like '@%'");
        for (db::Query& q = rows.open(); !q.eof(); q.next()) {
            const QString qty = OrlinQuantity(q.field("owc_dose"), q.field("owc_div"));
            // A line without a quantity is left as it is rather than given a made-up one.
            if (qty.isEmpty()) continue;
            form::Statement s(f.qry_tmp, "update ocswch2008 set owc_qty = :qty, owc_gubun5 = '0', owc_gubun6 = '3', "
                                           "owc_shang = '03', owc_smok = '03', owc_gubun33 = '0', owc_gubun35 = '0', "
                                           "owc_gubun36 = '0', owc_gubun39 = '0' "
                                           "where owc_regno = :regno and owc_seq = :seq");
            s.bind("qty", qty).bind("regno", q.field("owc_regno")).bind("seq", q.field("owc_seq"));
            s.exec();
        }
    }

    const QString ptno = OrlinPatientNo();
    if (ptno.isEmpty()) return;
    form::Statement s(f.qry_Field, "update naewon set onw_qua_seq = '2' where onw_ptno = :ptno and onw_reg_date = '20080505'");
    s.bind("ptno", ptno);
    s.exec();
}

}  // namespace refcodes
