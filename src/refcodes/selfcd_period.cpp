#include "refcodes/selfcd_period.h"

#include "form/common_routines.h"
#include "form/form1.h"
#include "form/task_frame.h"
#include "prices/own_code_copy.h"

#include <QStringList>
#include <vector>

namespace refcodes {

namespace {

// The new period: the old row copied by the server, open from the date, not covered in the
// classes the new fee leaves outside the insurance.
QString copyStatement() {
    QList<QPair<QString, QString>> replace = {{QStringLiteral("bsc_fdate"), QStringLiteral(":fromdate")},
                                              {QStringLiteral("bsc_tdate"), QStringLiteral("'99991231'")}};
    for (const char* c : {"bsc_gubun3", "bsc_gubun33", "bsc_gubun35", "bsc_gubun36", "bsc_gubun39"})
        replace.append({QLatin1String(c), QStringLiteral("'1'")});
    return prices::OwnCodeCopy(replace);
}

struct OpenRow {
    QString code, fdate;
};

}  // namespace

void Add_SelfcdFdate(form::TForm1& f, const QString& ediCode, const QString& fromDate) {
    std::vector<OpenRow> open;
    {
        form::Statement s(f.Qry_realup,
                            {QStringLiteral("SELECT * FROM selfcd"), QStringLiteral(" WHERE bsc_edi = :edi"),
                             QStringLiteral("   AND bsc_fdate <= :fromdate"), QStringLiteral("   AND bsc_tdate = '99991231'"),
                             QStringLiteral("   AND bsc_gubun2 = '1'"), QStringLiteral(" ORDER BY bsc_code")});
        s.bind(QStringLiteral("edi"), ediCode).bind(QStringLiteral("fromdate"), fromDate);
        for (db::Query& q = s.open(); !q.eof(); q.next())
            open.push_back({q.str(QStringLiteral("bsc_code")), q.str(QStringLiteral("bsc_fdate"))});
    }

    for (const OpenRow& row : open) {
        {
            form::Statement s(f.adoIns, QStringLiteral("SELECT * FROM selfcd WHERE bsc_code = :code AND bsc_fdate = :fromdate"));
            s.bind(QStringLiteral("code"), row.code).bind(QStringLiteral("fromdate"), fromDate);
            if (!s.open().eof()) continue;   // already split on that date
        }
        const QString dayBefore = form::Decode_Ymd(fromDate).addDays(-1).toString(QStringLiteral("yyyyMMdd"));

        // The new period first: when it is refused, the old one stays open and no code is left
        // without an open period. Both in one transaction: a stop between them would leave two
        // open periods, and the next start, finding the new one, would pass the code by.
        db::Transaction tx(f.Db2002);
        form::Statement(f.adoIns, copyStatement())
            .bind(QStringLiteral("fromdate"), fromDate)
            .bind(QStringLiteral("src_code"), row.code)
            .bind(QStringLiteral("src_fdate"), row.fdate)
            .exec();
        form::Statement(f.adoIns, {QStringLiteral("UPDATE selfcd SET bsc_tdate = :daybefore"),
                                     QStringLiteral(" WHERE bsc_code = :code AND bsc_edi = :edi"),
                                     QStringLiteral("   AND bsc_tdate = '99991231' AND bsc_fdate <> :fromdate")})
            .bind(QStringLiteral("daybefore"), dayBefore)
            .bind(QStringLiteral("code"), row.code)
            .bind(QStringLiteral("edi"), ediCode)
            .bind(QStringLiteral("fromdate"), fromDate)
            .exec();
        tx.commit();
    }
}

}  // namespace refcodes
