#include "refcodes/selfcd_period.h"

#include "form/common_routines.h"
#include "form/form1.h"
#include "form/task_frame.h"

#include <QStringList>
#include <vector>

namespace refcodes {

namespace {

// The columns a new period copies, in the order the insert names them.
const char* const kCopied[] = {
    "bsc_code",      "bsc_fdate",   "bsc_mngrno",   "bsc_edi",       "bsc_name",       "bsc_ename",
    "bsc_hang",      "bsc_mok",     "bsc_mokdt",    "bsc_hangsan",   "bsc_moksan",     "bsc_gubun1",
    "bsc_gubun2",    "bsc_gubun3",  "bsc_gubun33",  "bsc_gubun35",   "bsc_gubun36",    "bsc_gubun39",
    "bsc_gubun4",    "bsc_special", "bsc_state",    "bsc_sang",      "bsc_sujijung",   "bsc_sugrade",
    "bsc_dose",      "bsc_div",     "bsc_double",   "bsc_atomic",    "bsc_sugaadd",    "bsc_vcode",
    "bsc_class",     "bsc_sclass",  "bsc_sflag",    "bsc_standard",  "bsc_unit",       "bsc_office",
    "bsc_via",       "bsc_excp",    "bsc_inout",    "bsc_code_gubun", "bsc_replace",   "bsc_outyak",
    "bsc_lossadd",   "bsc_needyak", "bsc_boxyak",   "bsc_dosewt",    "bsc_chkdouble",  "bsc_chkadrg",
    "bsc_jaedivchk", "bsc_yakkind", "bsc_sungbun",  "bsc_chkdur",    "bsc_age",        "bsc_agegubun",
    "bsc_maxdose",   "bsc_refclaim", "bsc_chclaim", "bsc_medroom",   "bsc_tdate",      "bsc_usechk",
};

// What the new row takes in place of the old row's value.
QString newValue(const QString& column) {
    if (column == QLatin1String("bsc_fdate")) return QStringLiteral(":fromdate");
    if (column == QLatin1String("bsc_tdate")) return QStringLiteral("'99991231'");
    static const QStringList notCovered = {"bsc_gubun3", "bsc_gubun33", "bsc_gubun35", "bsc_gubun36", "bsc_gubun39"};
    if (notCovered.contains(column)) return QStringLiteral("'1'");
    return column;
}

QString copyStatement() {
    QStringList cols, values;
    for (const char* c : kCopied) {
        cols << QLatin1String(c);
        values << newValue(QLatin1String(c));
    }
    return QStringLiteral("INSERT INTO selfcd (") + cols.join(',') + QStringLiteral(")\n SELECT ") +
           values.join(',') +
           QStringLiteral("\n  FROM selfcd WHERE bsc_code = :code AND bsc_fdate = :oldfdate AND bsc_edi = :edi");
}

struct OpenRow {
    QString code, fdate;
};

}  // namespace

void Add_SelfcdFdate(shell::TForm1& f, const QString& ediCode, const QString& fromDate) {
    std::vector<OpenRow> open;
    {
        tables::Statement s(f.Qry_realup,
                            {QStringLiteral("SELECT * FROM selfcd"), QStringLiteral(" WHERE bsc_edi = :edi"),
                             QStringLiteral("   AND bsc_fdate <= :fromdate"), QStringLiteral("   AND bsc_tdate = '99991231'"),
                             QStringLiteral("   AND bsc_gubun2 = '1'"), QStringLiteral(" ORDER BY bsc_code")});
        s.bind(QStringLiteral("edi"), ediCode).bind(QStringLiteral("fromdate"), fromDate);
        for (db::Query& q = s.open(); !q.eof(); q.next())
            open.push_back({q.str(QStringLiteral("bsc_code")), q.str(QStringLiteral("bsc_fdate"))});
    }

    for (const OpenRow& row : open) {
        {
            tables::Statement s(f.adoIns, QStringLiteral("SELECT * FROM selfcd WHERE bsc_code = :code AND bsc_fdate = :fromdate"));
            s.bind(QStringLiteral("code"), row.code).bind(QStringLiteral("fromdate"), fromDate);
            if (!s.open().eof()) continue;   // already split on that date
        }
        const QString dayBefore = shell::Decode_Ymd(fromDate).addDays(-1).toString(QStringLiteral("yyyyMMdd"));

        // The new period first: when it is refused, the old one stays open and no code is left
        // without an open period.
        tables::Statement(f.adoIns, copyStatement())
            .bind(QStringLiteral("fromdate"), fromDate)
            .bind(QStringLiteral("code"), row.code)
            .bind(QStringLiteral("oldfdate"), row.fdate)
            .bind(QStringLiteral("edi"), ediCode)
            .exec();
        tables::Statement(f.adoIns, {QStringLiteral("UPDATE selfcd SET bsc_tdate = :daybefore"),
                                     QStringLiteral(" WHERE bsc_code = :code AND bsc_edi = :edi"),
                                     QStringLiteral("   AND bsc_tdate = '99991231' AND bsc_fdate <> :fromdate")})
            .bind(QStringLiteral("daybefore"), dayBefore)
            .bind(QStringLiteral("code"), row.code)
            .bind(QStringLiteral("edi"), ediCode)
            .bind(QStringLiteral("fromdate"), fromDate)
            .exec();
    }
}

}  // namespace refcodes
