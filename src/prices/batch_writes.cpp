#include "prices/batch_writes.h"

#include "form/form1.h"
#include "form/task_frame.h"
#include "prices/own_code_prices.h"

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

void PriceRowInserts::add(Row row) {
    rows_ << std::move(row);
    if (rows_.size() == kBatch) flush();
}

void PriceRowInserts::flush() {
    if (rows_.isEmpty()) return;
    QStringList values;
    for (int i = 0; i < rows_.size(); ++i) values << QStringLiteral("(:c%1, :e%1, :d%1, :m, :p%1, :g%1, '0', :j%1, '')").arg(i);
    form::Statement s(f_.adoIns, {QStringLiteral("INSERT INTO selfcd_danga (bcd_code, bcd_edi, bcd_date, bcd_mngrno, bcd_danga,"),
                                  QStringLiteral(" bcd_idanga, bcd_outkum, bcd_jumsu, bcd_kind) VALUES"),
                                  values.join(QStringLiteral(",\n"))});
    s.bind(QStringLiteral(":m"), TextValue(f_.MngrNo));
    for (int i = 0; i < rows_.size(); ++i) {
        const Row& r = rows_[i];
        const QString n = QString::number(i);
        s.bind(QStringLiteral(":c") + n, r.code).bind(QStringLiteral(":e") + n, r.edi);
        s.bind(QStringLiteral(":d") + n, r.date).bind(QStringLiteral(":p") + n, r.danga);
        s.bind(QStringLiteral(":g") + n, r.idanga).bind(QStringLiteral(":j") + n, r.jumsu);
    }
    s.exec();
    rows_.clear();
}

}  // namespace prices
