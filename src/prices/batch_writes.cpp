#include "prices/batch_writes.h"

#include "form/form1.h"
#include "form/task_frame.h"
#include "prices/own_code_prices.h"

#include <QHash>

namespace prices {

QByteArray ServerFolded(const QString& s) {
    QByteArray b = s.toUtf8();
    for (char& c : b)
        if (c >= 'A' && c <= 'Z') c = char(c + ('a' - 'A'));
    return b;
}

bool ServerEqual(const QString& a, const QString& b) {
    if (a.size() != b.size()) return false;
    // Only ASCII letters fold, and a character's UTF-8 bytes are its own: texts fold alike
    // exactly when each pair of their characters does.
    auto folded = [](char16_t c) { return c >= 'A' && c <= 'Z' ? char16_t(c + ('a' - 'A')) : c; };
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && folded(a[i].unicode()) != folded(b[i].unicode())) return false;
    return true;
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

namespace {

// Runs `sql`, whose '?' markers take `values` in order, on the database of `q`, leaving `q`
// closed as a statement through it does. A batch binds hundreds of values: bound by name, each
// would be looked up among all the others.
void ExecInOrder(db::Query& q, const QString& sql, const QVariantList& values) {
    db::Borrowed b(q);
    q.database()->execute(sql, values);
}

// The text of an update of `rows` rows: the same shape gives the same text, made once.
const QString& UpdateText(const QString& table, const QString& column, const QStringList& keys, qsizetype rows,
                          const QStringList& filter) {
    thread_local QHash<QString, QString> texts;
    const QString shape = QStringList{table, column, keys.join(','), QString::number(rows), filter.join('\n')}.join('\x1f');
    const auto known = texts.constFind(shape);
    if (known != texts.cend()) return *known;
    QStringList terms;
    for (const QString& key : keys) terms << key + QStringLiteral(" = ?");
    const QString row = terms.join(QStringLiteral(" AND "));
    QStringList cases, named;
    for (qsizetype i = 0; i < rows; ++i) {
        cases << QStringLiteral(" WHEN ") + row + QStringLiteral(" THEN ?");
        named << QLatin1Char('(') + row + QLatin1Char(')');
    }
    QStringList lines{QStringLiteral("UPDATE %1 SET %2 = CASE").arg(table, column) + cases.join(QString()) +
                          QStringLiteral(" END"),
                      QStringLiteral(" WHERE (") + named.join(QStringLiteral("\n    OR ")) + QLatin1Char(')')};
    lines << filter;
    return *texts.insert(shape, lines.join('\n'));
}

}  // namespace

void UpdateRows(db::Query& q, const QString& table, const QString& column, const QStringList& keys,
                const QList<QVariantList>& rows, const QStringList& filter) {
    if (rows.isEmpty()) return;
    QVariantList values;   // the CASE's keys and values row by row, then the WHERE's keys
    values.reserve(rows.size() * (2 * keys.size() + 1));
    for (const QVariantList& r : rows) values << r;
    for (const QVariantList& r : rows)
        for (qsizetype k = 0; k < keys.size(); ++k) values << r[k];
    ExecInOrder(q, UpdateText(table, column, keys, rows.size(), filter), values);
}

void PriceRowInserts::add(Row row) {
    rows_ << std::move(row);
    if (rows_.size() == kBatch) flush();
}

void PriceRowInserts::flush() {
    if (rows_.isEmpty()) return;
    const QVariant mngrno = TextValue(f_.MngrNo);
    QVariantList values;
    values.reserve(rows_.size() * 7);
    for (const Row& r : rows_) values << r.code << r.edi << r.date << mngrno << r.danga << r.idanga << r.jumsu;
    if (texts_[rows_.size()].isEmpty()) {
        QStringList tuples(rows_.size(), QStringLiteral("(?, ?, ?, ?, ?, ?, '0', ?, '')"));
        texts_[rows_.size()] = QStringLiteral("INSERT INTO selfcd_danga (bcd_code, bcd_edi, bcd_date, bcd_mngrno, bcd_danga,\n"
                                              " bcd_idanga, bcd_outkum, bcd_jumsu, bcd_kind) VALUES\n") +
                               tuples.join(QStringLiteral(",\n"));
    }
    ExecInOrder(f_.adoIns, texts_[rows_.size()], values);
    rows_.clear();
}

}  // namespace prices
