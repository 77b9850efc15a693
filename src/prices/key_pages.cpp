#include "prices/key_pages.h"

namespace prices {

namespace {

// From key column `i` on: after the key named `name` (`inclusive`: or equal to it), as an
// ORDER BY of the columns orders rows: greater there, or equal there and so further on.
QString beyond(const QStringList& keys, int i, const QString& name, const char* op, bool inclusive) {
    const QString value = QStringLiteral(":%1%2").arg(name).arg(i);
    const bool last = i + 1 == keys.size();
    const QString strict = QStringLiteral("%1 %2 %3").arg(keys[i], QLatin1String(op), value);
    if (last) return inclusive ? QStringLiteral("%1 %2= %3").arg(keys[i], QLatin1String(op), value) : strict;
    return QStringLiteral("%1 OR (%2 = %3 AND (%4))").arg(strict, keys[i], value, beyond(keys, i + 1, name, op, inclusive));
}

}  // namespace

QStringList keyBounds(const QStringList& keys, bool after, bool upTo) {
    QStringList lines;
    // The first column alone lets the server seek to the range through an index.
    if (after)
        lines << QStringLiteral("   AND %1 >= :low0").arg(keys[0])
              << QStringLiteral("   AND (%1)").arg(beyond(keys, 0, QStringLiteral("low"), ">", false));
    if (upTo)
        lines << QStringLiteral("   AND %1 <= :high0").arg(keys[0])
              << QStringLiteral("   AND (%1)").arg(beyond(keys, 0, QStringLiteral("high"), "<", true));
    return lines;
}

void bindKeyBounds(db::Query& q, const QStringList& low, const QStringList& high) {
    for (qsizetype i = 0; i < low.size(); ++i) q.setParam(QStringLiteral("low%1").arg(i), low[i]);
    for (qsizetype i = 0; i < high.size(); ++i) q.setParam(QStringLiteral("high%1").arg(i), high[i]);
}

}  // namespace prices
