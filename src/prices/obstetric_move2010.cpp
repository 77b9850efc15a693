#include "prices/obstetric_move2010.h"

#include "form/common_routines.h"
#include "form/form1.h"
#include "form/task_frame.h"
#include "prices/own_code_copy.h"
#include "prices/own_code_prices.h"

#include <QList>

namespace prices {

namespace {

using form::Statement;

struct Moving {
    QString code, fdate, edi, mngrno;
};

}  // namespace

QString ObstetricNewCode(const QString& old) {
    QString code = old.left(5) + QLatin1Char('3') + old.mid(6, 2);
    if (code.size() == 6) code += QStringLiteral("00");
    return code;
}

void Update_Obgy201007(form::TForm1& f) {
    QList<Moving> moving;
    {
        Statement s(f.qry_Field, {QStringLiteral("SELECT selfcd.* FROM selfcd, ysuga"),
                                  QStringLiteral(" WHERE bsc_edi = bys_code"),
                                  QStringLiteral("   AND bys_date = '20100701'"),
                                  QStringLiteral("   AND bys_code LIKE 'R%'"),
                                  QStringLiteral("   AND bys_danga = 0"),
                                  QStringLiteral("   AND bsc_gubun3 = '0'"),
                                  QStringLiteral("   AND bsc_tdate = '99991231'"),
                                  QStringLiteral(" ORDER BY bsc_code, bsc_fdate")});
        for (db::Query& q = s.open(); !q.eof(); q.next())
            moving << Moving{q.str(QStringLiteral("bsc_code")), q.str(QStringLiteral("bsc_fdate")),
                             q.str(QStringLiteral("bsc_edi")), q.str(QStringLiteral("bsc_mngrno"))};
    }
    const QString list = f.HosJong == QLatin1String("1") ? QStringLiteral("ysuga") : QStringLiteral("ysuga2");
    const QString dayBefore = form::Shift_YmdDays(2010, 7, 1, -1);
    for (const Moving& m : moving) {
        const QString newCode = ObstetricNewCode(m.edi);
        QString price;
        {
            Statement s(f.qry_tmp, QStringLiteral("SELECT bys_danga FROM %1 WHERE bys_code = :code").arg(list));
            s.bind(QStringLiteral("code"), newCode);
            db::Query& q = s.open();
            price = q.eof() ? QString() : q.str(QStringLiteral("bys_danga"));
        }
        // The site's list lacks the new code or its price: the own code stays and the run is
        // left undone, so that its next start moves it once the list holds the price.
        if (price.isEmpty()) {
            f.LeaveUndone(QStringLiteral("%1 %2 (자체코드 %3)").arg(list, newCode, m.code));
            continue;
        }
        // The release prices the moved codes by the drug percentage, although they are fee codes.
        const QString general = GeneralPrice(price, false, 0, f.GeneralPriceRule, f.YakaRate, NoEarlierRow::ListPrice);

        QStringList close = {QStringLiteral("UPDATE selfcd SET bsc_tdate = :daybefore"),
                             QStringLiteral(" WHERE bsc_code = :code AND bsc_edi = :edi AND bsc_tdate = '99991231'")};
        if (f.checked(QStringLiteral("chk_Notdemand"))) close << QStringLiteral("   AND bsc_gubun3 = '0'");
        {
            Statement s(f.qry_tmp, close.join(QLatin1Char('\n')));
            s.bind(QStringLiteral("daybefore"), dayBefore).bind(QStringLiteral("code"), m.code).bind(QStringLiteral("edi"), m.edi);
            s.exec();
        }
        form::guarded(f.qry_tmp,
                        OwnCodeCopy({{QStringLiteral("bsc_fdate"), QStringLiteral("'20100701'")},
                                     {QStringLiteral("bsc_edi"), QStringLiteral(":newcode")},
                                     {QStringLiteral("bsc_tdate"), QStringLiteral("'99991231'")}}),
                        {{QStringLiteral("newcode"), newCode},
                         {QStringLiteral("src_code"), m.code},
                         {QStringLiteral("src_fdate"), m.fdate}});
        form::guarded(f.qry_tmp,
                        QStringLiteral("INSERT INTO selfcd_danga (bcd_code,bcd_edi,bcd_date,bcd_mngrno,bcd_danga,bcd_idanga,"
                                       "bcd_outkum,bcd_jumsu,bcd_kind,bcd_maxdan)\n"
                                       " SELECT :code, :newcode, '20100701', :mngrno, :danga, :idanga, 0, bys_gajum, '', :maxdan\n"
                                       "   FROM ysuga WHERE bys_code = :edi AND bys_date = '20100701'"),
                        {{QStringLiteral("code"), m.code},
                         {QStringLiteral("newcode"), newCode},
                         {QStringLiteral("mngrno"), m.mngrno},
                         {QStringLiteral("danga"), price},
                         {QStringLiteral("idanga"), general},
                         {QStringLiteral("maxdan"), price},
                         {QStringLiteral("edi"), m.edi}});
    }
}

}  // namespace prices
