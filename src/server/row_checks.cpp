#include "server/row_checks.h"

#include <sqlite3.h>

namespace server {

int codePageLength(std::string_view s) {
    int n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) n += c < 0x80 ? 1 : 2;
    return n;
}

namespace {

bool isIntegerType(const QString& t) {
    return t == QLatin1String("integer") || t == QLatin1String("smallint") ||
           t == QLatin1String("tinyint") || t == QLatin1String("bigint");
}

void integerRange(const QString& t, qint64& lo, qint64& hi) {
    if (t == QLatin1String("smallint")) { lo = -32768; hi = 32767; }
    else if (t == QLatin1String("tinyint")) { lo = 0; hi = 255; }
    else if (t == QLatin1String("integer")) { lo = -2147483648LL; hi = 2147483647LL; }
    else { lo = std::numeric_limits<qint64>::min(); hi = std::numeric_limits<qint64>::max(); }
}

}  // namespace

QString violationSql(const ColumnInfo& c, const QString& col) {
    if (c.type == QLatin1String("char") || c.type == QLatin1String("varchar"))
        return QStringLiteral("(length(%1) + (length(CAST(%1 AS BLOB)) - length(%1)) / 2) > %2").arg(col).arg(c.width);
    if (isIntegerType(c.type)) {
        qint64 lo, hi;
        integerRange(c.type, lo, hi);
        return QStringLiteral("(%1 IS NOT NULL AND (typeof(%1) <> 'integer' OR %1 NOT BETWEEN %2 AND %3))")
            .arg(col).arg(lo).arg(hi);
    }
    if (c.type == QLatin1String("numeric") || c.type == QLatin1String("double") || c.type == QLatin1String("float"))
        return QStringLiteral("(%1 IS NOT NULL AND typeof(%1) NOT IN ('integer','real'))").arg(col);
    return {};
}

QString violationMessage(const ColumnInfo& c, const QString& tableName, const QVariant& value) {
    if (c.isText())
        return QStringLiteral("Right truncation of string data (column '%1' of table '%2')").arg(c.name, tableName);
    if (isIntegerType(c.type) && (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Double))
        return QStringLiteral("Value %1 out of range for destination (column '%2' of table '%3')")
            .arg(value.toString(), c.name, tableName);
    return QStringLiteral("Cannot convert '%1' to a %2 (column '%3' of table '%4')")
        .arg(value.toString(), c.type, c.name, tableName);
}

RowCheck::RowCheck(StatementContext& ctx) : ctx_(ctx) {
    sqlite3_update_hook(ctx_.db(), &RowCheck::hook, this);
}

RowCheck::~RowCheck() { sqlite3_update_hook(ctx_.db(), nullptr, nullptr); }

void RowCheck::hook(void* p, int op, const char* schema, const char* table, long long rowid) {
    if (op == SQLITE_DELETE) return;
    if (strncmp(table, "__vix_", 6) == 0 || strncmp(table, "sqlite_", 7) == 0) return;
    auto* self = static_cast<RowCheck*>(p);
    for (Changed& c : self->changed_) {
        if (c.table == QLatin1String(table) && c.schema == QLatin1String(schema)) {
            c.rowids.push_back(rowid);
            return;
        }
    }
    self->changed_.push_back({QString::fromUtf8(schema), QString::fromUtf8(table), {rowid}});
}

void RowCheck::validate() {
    sqlite3_update_hook(ctx_.db(), nullptr, nullptr);
    if (changed_.empty()) return;
    Catalog& cat = ctx_.catalog();
    for (const Changed& ch : changed_) {
        const TableInfo* t = cat.find(ch.table);
        if (!t) continue;
        QStringList whens;
        QList<int> checked;
        for (int i = 0; i < t->columns.size(); ++i) {
            const QString v = violationSql(t->columns[i], quoteIdent(t->columns[i].name));
            if (v.isEmpty()) continue;
            checked << i;
            whens << QStringLiteral("WHEN %1 THEN %2").arg(v).arg(checked.size());
        }
        if (whens.isEmpty()) continue;
        const QString from = quoteIdent(ch.schema) + '.' + quoteIdent(t->name);
        const QString test = QStringLiteral("CASE %1 ELSE 0 END").arg(whens.join(' '));
        int bad = 0;
        qint64 badRow = 0;
        if (ch.rowids.size() > 5000) {
            // Many rows: one pass over the table (rows written earlier fitted already).
            const Result r = runSql(ctx_.db(), QStringLiteral("SELECT k, rid FROM (SELECT %1 AS k, rowid AS rid FROM %2) WHERE k > 0")
                                                   .arg(test, from));
            if (!r.rows.isEmpty()) {
                bad = r.rows[0][0].toInt();
                badRow = r.rows[0][1].toLongLong();
            }
        } else {
            const QByteArray sql = QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?").arg(test, from).toUtf8();
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(ctx_.db(), sql.constData(), int(sql.size()), &st, nullptr) != SQLITE_OK) {
                const QString m = QString::fromUtf8(sqlite3_errmsg(ctx_.db()));
                sqlite3_finalize(st);
                ctx_.fail(translateSqliteError(m));
            }
            for (long long rowid : ch.rowids) {
                sqlite3_bind_int64(st, 1, rowid);
                if (sqlite3_step(st) == SQLITE_ROW) bad = sqlite3_column_int(st, 0);
                sqlite3_reset(st);
                if (bad > 0) {
                    badRow = rowid;
                    break;
                }
            }
            sqlite3_finalize(st);
        }
        if (bad > 0) {
            const ColumnInfo& c = t->columns[checked[bad - 1]];
            const QVariant value = scalar(ctx_.db(), QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?")
                                                         .arg(quoteIdent(c.name), from), {badRow});
            ctx_.fail(violationMessage(c, t->name, value));
        }
    }
}

}  // namespace server
