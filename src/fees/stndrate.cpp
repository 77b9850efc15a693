/*
 * Builds the column list once, on the first call, and hands every later caller the same static
 * list.
 */
#include "fees/stndrate.h"

namespace fees {

const QStringList& stndrateColumns() {
    static const QStringList cols = [] {
        QStringList c{QStringLiteral("xst_date"), QStringLiteral("xst_grade")};
        // Numbers are padded to two digits, so group bb gives xst_bb01 through xst_bb31.
        for (const char* group : {"bb", "bh", "sj", "db", "etc"})
            for (int n = 1; n <= 31; ++n)
                c << QStringLiteral("xst_%1%2").arg(QLatin1String(group)).arg(n, 2, 10, QLatin1Char('0'));
        c << QStringLiteral("xst_mngrno");
        return c;
    }();
    return cols;
}

}  // namespace fees
