#include "prices/batch_writes.h"

#include "form/form1.h"
#include "form/task_frame.h"

namespace prices {

QByteArray ServerFolded(const QString& s) {
    QByteArray b = s.toUtf8();
    for (char& c : b)
        if (c >= 'A' && c <= 'Z') c = char(c + ('a' - 'A'));
    return b;
}

bool PlainWhole(const QString& s) {
    int i = s.startsWith('-') ? 1 : 0;
    if (i >= s.size() || s.size() - i > 18 || (s[i] == '0' && s.size() > i + 1)) return false;
    for (; i < s.size(); ++i)
        if (s[i] < '0' || s[i] > '9') return false;
    return s != QLatin1String("-0");
}

bool StoredWhole(const QVariant& v) { return v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int; }

bool OwnCodeTriggers(form::TForm1& f) {
    form::Statement s(f.Query1, {QStringLiteral("SELECT COUNT(*) AS cnt FROM systrigger t, systable b"),
                                 QStringLiteral(" WHERE t.table_id = b.table_id"),
                                 QStringLiteral("   AND b.table_name IN ('selfcd', 'selfcd_danga')")});
    return s.open().str(QStringLiteral("cnt")) != QLatin1String("0");
}

}  // namespace prices

namespace prices {

void UpdateRows(db::Query& q, const QString& table, const QString& column, const QStringList& keys,
                const QList<QVariantList>& rows, const QStringList& filter) {
    if (rows.isEmpty()) return;
    QStringList cases, named;
    for (int i = 0; i < rows.size(); ++i) {
        QStringList terms;
        for (int k = 0; k < keys.size(); ++k) terms << QStringLiteral("%1 = :k%2_%3").arg(keys[k]).arg(k).arg(i);
        const QString row = terms.join(QStringLiteral(" AND "));
        cases << QStringLiteral(" WHEN %1 THEN :v%2").arg(row).arg(i);
        named << QLatin1Char('(') + row + QLatin1Char(')');
    }
    QStringList lines{QStringLiteral("UPDATE %1 SET %2 = CASE").arg(table, column) + cases.join(QString()) +
                          QStringLiteral(" END"),
                      QStringLiteral(" WHERE (") + named.join(QStringLiteral("\n    OR ")) + QLatin1Char(')')};
    lines << filter;
    form::Statement s(q, lines.join('\n'));
    for (int i = 0; i < rows.size(); ++i) {
        for (int k = 0; k < keys.size(); ++k) s.bind(QStringLiteral(":k%1_%2").arg(k).arg(i), rows[i][k]);
        s.bind(QStringLiteral(":v%1").arg(i), rows[i][keys.size()]);
    }
    s.exec();
}

}  // namespace prices
