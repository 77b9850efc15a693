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

// Whether the query (binding :code and :newcode) finds a row.
bool rowThere(form::TForm1& f, const QString& sql, const QString& code, const QString& newCode) {
    Statement s(f.qry_tmp, sql);
    if (sql.contains(QLatin1String(":newcode"))) s.bind(QStringLiteral("newcode"), newCode);
    s.bind(QStringLiteral("code"), code);
    return !s.open().eof();
}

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
        QString price, date;
        {
            Statement s(f.qry_tmp, QStringLiteral("SELECT bys_date, bys_danga FROM %1 WHERE bys_code = :code").arg(list));
            s.bind(QStringLiteral("code"), newCode);
            db::Query& q = s.open();
            if (!q.eof()) {
                price = q.str(QStringLiteral("bys_danga"));
                date = q.str(QStringLiteral("bys_date"));
            }
        }
        // The site's list lacks the new code or its price (or holds one below zero, a junk
        // row): the own code stays and the run is left undone, so that its next start moves it
        // once the list holds the price.
        if (price.isEmpty()) {
            f.LeaveUndone(QStringLiteral("%1 %2 (자체코드 %3)").arg(list, newCode, m.code));
            continue;
        }
        if (NegativePrice(price)) {
            MoveHeldBack(price, list, newCode, date, m.code);
            f.LeaveUndone(QStringLiteral("%1 %2 (자체코드 %3)").arg(list, newCode, m.code),
                          QStringLiteral("단가(%1)가 음수").arg(price));
            continue;
        }
        // The release prices the moved codes by the drug percentage, although they are fee codes.
        const QString general = GeneralPrice(price, false, 0, f.GeneralPriceRule, f.YakaRate, NoEarlierRow::ListPrice);

        // The new period and its price go in before the old period closes. A row the server
        // refuses, and that is not there already, is named and the own code stays open on its
        // old code, so that the run's next start moves it.
        const QString copyRefused = form::Refusal([&] {
            Statement s(f.qry_tmp, OwnCodeCopy({{QStringLiteral("bsc_fdate"), QStringLiteral("'20100701'")},
                                                {QStringLiteral("bsc_edi"), QStringLiteral(":newcode")},
                                                {QStringLiteral("bsc_tdate"), QStringLiteral("'99991231'")}}));
            s.bind(QStringLiteral("newcode"), newCode).bind(QStringLiteral("src_code"), m.code);
            s.bind(QStringLiteral("src_fdate"), m.fdate);
            s.exec();
        });
        // A row of the own code that begins on 2010-07-01 already counts as the new period.
        if (!copyRefused.isEmpty() &&
            !rowThere(f, QStringLiteral("SELECT 1 FROM selfcd WHERE bsc_code = :code AND bsc_fdate = '20100701'"),
                      m.code, newCode)) {
            f.LeaveUndone(QStringLiteral("selfcd %1 20100701").arg(m.code), copyRefused);
            continue;
        }
        const QString priceRefused = form::Refusal([&] {
            Statement s(f.qry_tmp,
                        {QStringLiteral("INSERT INTO selfcd_danga (bcd_code,bcd_edi,bcd_date,bcd_mngrno,bcd_danga,"
                                        "bcd_idanga,bcd_outkum,bcd_jumsu,bcd_kind,bcd_maxdan)"),
                         QStringLiteral(" SELECT :code, :newcode, '20100701', :mngrno, :danga, :idanga, 0, bys_gajum, '',"
                                        " :maxdan"),
                         QStringLiteral("   FROM ysuga WHERE bys_code = :edi AND bys_date = '20100701'")});
            s.bind(QStringLiteral("code"), m.code).bind(QStringLiteral("newcode"), newCode);
            s.bind(QStringLiteral("mngrno"), m.mngrno).bind(QStringLiteral("danga"), price);
            s.bind(QStringLiteral("idanga"), general).bind(QStringLiteral("maxdan"), price);
            s.bind(QStringLiteral("edi"), m.edi);
            s.exec();
        });
        if (!priceRefused.isEmpty() &&
            !rowThere(f,
                      QStringLiteral("SELECT 1 FROM selfcd_danga WHERE bcd_code = :code AND bcd_edi = :newcode"
                                     " AND bcd_date = '20100701'"),
                      m.code, newCode)) {
            f.LeaveUndone(QStringLiteral("selfcd_danga %1 %2 20100701").arg(m.code, newCode), priceRefused);
            continue;
        }

        QStringList close = {QStringLiteral("UPDATE selfcd SET bsc_tdate = :daybefore"),
                             QStringLiteral(" WHERE bsc_code = :code AND bsc_edi = :edi AND bsc_tdate = '99991231'")};
        if (f.checked(QStringLiteral("chk_Notdemand"))) close << QStringLiteral("   AND bsc_gubun3 = '0'");
        Statement s(f.qry_tmp, close.join(QLatin1Char('\n')));
        s.bind(QStringLiteral("daybefore"), dayBefore).bind(QStringLiteral("code"), m.code).bind(QStringLiteral("edi"), m.edi);
        s.exec();
    }
}

}  // namespace prices
