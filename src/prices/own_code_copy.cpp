#include "prices/own_code_copy.h"

#include <QStringList>

namespace prices {

const char* const kOwnCodeColumns[60] = {
    "bsc_code",      "bsc_fdate",    "bsc_mngrno",  "bsc_edi",        "bsc_name",      "bsc_ename",
    "bsc_hang",      "bsc_mok",      "bsc_mokdt",   "bsc_hangsan",    "bsc_moksan",    "bsc_gubun1",
    "bsc_gubun2",    "bsc_gubun3",   "bsc_gubun33", "bsc_gubun35",    "bsc_gubun36",   "bsc_gubun39",
    "bsc_gubun4",    "bsc_special",  "bsc_state",   "bsc_sang",       "bsc_sujijung",  "bsc_sugrade",
    "bsc_dose",      "bsc_div",      "bsc_double",  "bsc_atomic",     "bsc_sugaadd",   "bsc_vcode",
    "bsc_class",     "bsc_sclass",   "bsc_sflag",   "bsc_standard",   "bsc_unit",      "bsc_office",
    "bsc_via",       "bsc_excp",     "bsc_inout",   "bsc_code_gubun", "bsc_replace",   "bsc_outyak",
    "bsc_lossadd",   "bsc_needyak",  "bsc_boxyak",  "bsc_dosewt",     "bsc_chkdouble", "bsc_chkadrg",
    "bsc_jaedivchk", "bsc_yakkind",  "bsc_sungbun", "bsc_chkdur",     "bsc_age",       "bsc_agegubun",
    "bsc_maxdose",   "bsc_refclaim", "bsc_chclaim", "bsc_medroom",    "bsc_tdate",     "bsc_usechk",
};

QString OwnCodeCopy(const QList<QPair<QString, QString>>& replace, bool withOrdgu) {
    QStringList columns;
    for (const char* c : kOwnCodeColumns) columns << QLatin1String(c);
    if (withOrdgu) columns << QStringLiteral("bsc_ordgu");
    QStringList values;
    for (const QString& c : columns) {
        QString v = c;
        for (const auto& [column, expression] : replace)
            if (column == c) v = expression;
        values << v;
    }
    return QStringLiteral("INSERT INTO selfcd (") + columns.join(QLatin1Char(',')) + QStringLiteral(")\n SELECT ") +
           values.join(QLatin1Char(',')) +
           QStringLiteral("\n   FROM selfcd WHERE bsc_code = :src_code AND bsc_fdate = :src_fdate");
}

}  // namespace prices
