#include "server/row_checks.h"

#include "server/date_text.h"
#include "server/expressions.h"
#include "server/sa_functions.h"
#include "server/statement_cache.h"

#include <QAnyStringView>
#include <QDate>
#include <cstring>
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

bool isDecimalType(const QString& t) { return t == QLatin1String("numeric") || t == QLatin1String("decimal"); }

void integerRange(const QString& t, qint64& lo, qint64& hi) {
    if (t == QLatin1String("smallint")) { lo = -32768; hi = 32767; }
    else if (t == QLatin1String("tinyint")) { lo = 0; hi = 255; }
    else if (t == QLatin1String("integer")) { lo = -2147483648LL; hi = 2147483647LL; }
    else { lo = std::numeric_limits<qint64>::min(); hi = std::numeric_limits<qint64>::max(); }
}

bool digits(std::string_view s, size_t from, size_t n, int* value) {
    return datetext::digitsAt(s, qsizetype(from), qsizetype(n), value);
}

// A date at the start of s; its length, or 0.
size_t datePart(std::string_view s) {
    QDate date;
    return size_t(datetext::dateAt(s, &date));
}

bool timeOnly(std::string_view s) {
    int h = 0, mi = 0, sec = 0;
    size_t i = 0;
    size_t n = 0;
    while (n < s.size() && n < 2 && s[n] >= '0' && s[n] <= '9') ++n;
    if (n == 0 || !digits(s, 0, n, &h) || h > 23) return false;
    i = n;
    if (i >= s.size() || s[i] != ':' || !digits(s, i + 1, 2, &mi) || mi > 59) return false;
    i += 3;
    if (i == s.size()) return true;
    if (s[i] != ':' || !digits(s, i + 1, 2, &sec) || sec > 59) return false;
    i += 3;
    if (i == s.size()) return true;
    if (s[i] != '.') return false;
    size_t f = 0;
    while (i + 1 + f < s.size() && s[i + 1 + f] >= '0' && s[i + 1 + f] <= '9') ++f;
    return f >= 1 && f <= 6 && i + 1 + f == s.size();
}

void isDateFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) != SQLITE_TEXT) {
        sqlite3_result_int(ctx, sqlite3_value_type(argv[0]) == SQLITE_NULL ? 1 : 0);
        return;
    }
    const char* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const std::string_view s(text ? text : "", size_t(sqlite3_value_bytes(argv[0])));
    sqlite3_result_int(ctx, isDateText(s, DateKind(sqlite3_value_int(argv[1]))) ? 1 : 0);
}

}  // namespace

bool dateKindOf(const QString& type, DateKind* kind) {
    const QString t = type.toLower();
    if (t == QLatin1String("date")) *kind = DateKind::Date;
    else if (t == QLatin1String("time")) *kind = DateKind::Time;
    else if (t == QLatin1String("datetime") || t == QLatin1String("timestamp")) *kind = DateKind::Timestamp;
    else return false;
    return true;
}

bool isDateText(std::string_view s, DateKind kind) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    if (s.empty()) return true;   // an empty text is no value, as the server takes it
    if (kind == DateKind::Time && timeOnly(s)) return true;
    const size_t d = datePart(s);
    if (d == 0) return false;
    if (d == s.size()) return true;
    if (s[d] != ' ' && s[d] != 'T') return false;
    std::string_view rest = s.substr(d + 1);
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    return timeOnly(rest);
}

void registerDateFunction(sqlite3* db) {
    sqlite3_create_function_v2(db, "__vix_isdate", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                               isDateFunction, nullptr, nullptr, nullptr);
}

QString violationSql(const ColumnInfo& c, const QString& col) {
    if (c.type == QLatin1String("char") || c.type == QLatin1String("varchar"))
        // A text's width in the code page is at most its UTF-8 bytes, read without a walk over
        // its characters: only a text of more bytes than the width is counted.
        return QStringLiteral("(length(CAST(%1 AS BLOB)) > %2 AND (length(%1) + (length(CAST(%1 AS BLOB)) - length(%1)) / 2) > %2)")
            .arg(col).arg(c.width);
    if (isIntegerType(c.type)) {
        qint64 lo, hi;
        integerRange(c.type, lo, hi);
        return QStringLiteral("(%1 IS NOT NULL AND (typeof(%1) <> 'integer' OR %1 NOT BETWEEN %2 AND %3))")
            .arg(col).arg(lo).arg(hi);
    }
    if (isDecimalType(c.type))
        return QStringLiteral("(%1 IS NOT NULL AND (typeof(%1) NOT IN ('integer','real') OR __vix_numfit(%1, %2, %3) <> 0))")
            .arg(col).arg(c.width).arg(c.scale);
    if (c.type == QLatin1String("double") || c.type == QLatin1String("float"))
        return QStringLiteral("(%1 IS NOT NULL AND typeof(%1) NOT IN ('integer','real'))").arg(col);
    DateKind kind;
    if (dateKindOf(c.type, &kind))
        return QStringLiteral("(typeof(%1) = 'text' AND NOT __vix_isdate(%1, %2))").arg(col).arg(int(kind));
    return {};
}

QString violationMessage(const ColumnInfo& c, const QString& tableName, const QVariant& value) {
    if (c.isText())
        return QStringLiteral("Right truncation of string data (column '%1' of table '%2')").arg(c.name, tableName);
    const bool number = value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Double;
    if (number && isDecimalType(c.type) &&
        (value.typeId() == QMetaType::LongLong ? numericFit(value.toLongLong(), c.width, c.scale)
                                               : numericFit(value.toDouble(), c.width, c.scale)) == NumericFit::TooManyDecimals)
        return QStringLiteral("Dropping digits of %1 to store it in NUMERIC(%2,%3) (column '%4' of table '%5') "
                              "is not supported by the embedded server")
            .arg(value.toString()).arg(c.width).arg(c.scale).arg(c.name, tableName);
    if ((isIntegerType(c.type) || isDecimalType(c.type)) && number)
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
    Changed* ch = nullptr;
    for (Changed& c : self->changed_) {
        if (std::strcmp(c.table.constData(), table) == 0 && std::strcmp(c.schema.constData(), schema) == 0) {
            ch = &c;
            break;
        }
    }
    if (!ch) {
        self->changed_.push_back({QByteArray(schema), QByteArray(table), {}, false});
        ch = &self->changed_.back();
    }
    ++ch->writes;
    if (ch->many) return;
    if (ch->rowids.size() >= kManyRows) {
        // A bulk write: its table is checked whole, so no rowid needs keeping.
        ch->many = true;
        std::vector<long long>().swap(ch->rowids);
        return;
    }
    ch->rowids.push_back(rowid);
}

namespace {

// The check of one table's rows (`schemaName`.`tableName` as the update hook names them), made
// once for each form of the table; of the columns `only` (lower case) when it is not empty.
RowCheckStatement* checkOf(StatementContext& ctx, const QByteArray& schemaName, const QByteArray& tableName,
                           const QStringList& only) {
    StatementCache& cache = cacheOf(ctx.conn);
    const qint64 version = ctx.schemaVersion >= 0 ? ctx.schemaVersion : schemaVersionOf(ctx.db());
    const quint64 generation = ctx.engine.generation();
    if (ctx.conn.unknownColumns.isEmpty()) {
        if (RowCheckStatement* c = cache.recentRowCheck(schemaName.constData(), tableName.constData(), only, version, generation))
            return c;
    }
    const QString schema = QString::fromUtf8(schemaName), table = QString::fromUtf8(tableName);
    // Columns this handle's older form of the table lacks: a row it writes lacks them too and
    // reads their defaults, checked when they were added. The check without them is its own.
    const QSet<QString> unknown = schema == QLatin1String("main") ? ctx.conn.unknownColumns.value(table.toLower())
                                                                  : QSet<QString>();
    QString key = schema + '.' + table.toLower();
    if (!unknown.isEmpty()) {
        QStringList lacking(unknown.begin(), unknown.end());
        lacking.sort();
        key += QStringLiteral(" without ") + lacking.join(',');
    }
    if (!only.isEmpty()) key += QStringLiteral(" only ") + only.join(',');
    if (RowCheckStatement* c = cache.rowCheck(key, version, generation)) return c;
    auto c = std::make_unique<RowCheckStatement>();
    c->schemaVersion = version;
    c->generation = generation;
    c->schema = schemaName;
    c->table = tableName;
    c->only = only;
    c->whole = unknown.isEmpty();
    if (const TableInfo* t = ctx.table(table)) {
        QStringList whens;
        for (int i = 0; i < t->columns.size(); ++i) {
            if (unknown.contains(t->columns[i].name.toLower())) continue;
            if (!only.isEmpty() && !only.contains(t->columns[i].name.toLower())) continue;
            const QString v = violationSql(t->columns[i], quoteIdent(t->columns[i].name));
            if (v.isEmpty()) continue;
            c->columns << i;
            whens << QStringLiteral("WHEN %1 THEN %2").arg(v).arg(c->columns.size());
        }
        // CHECK constraints hold unless their condition is false (NOT of unknown is unknown).
        for (int k = 0; k < t->checks.size(); ++k) {
            c->columns << -(k + 1);
            whens << QStringLiteral("WHEN NOT (%1) THEN %2")
                         .arg(translateCondition(ctx, t->checks[k].condition, {RowName{t->name, t->name}}))
                         .arg(c->columns.size());
        }
        if (!whens.isEmpty()) {
            c->test = QStringLiteral("CASE %1 ELSE 0 END").arg(whens.join(' '));
            const QByteArray sql = QStringLiteral("SELECT %1 FROM %2.%3 WHERE rowid = ?")
                                       .arg(c->test, quoteIdent(schema), quoteIdent(t->name))
                                       .toUtf8();
            const int rc = sqlite3_prepare_v3(ctx.db(), sql.constData(), int(sql.size()), SQLITE_PREPARE_PERSISTENT,
                                              &c->stmt, nullptr);
            if (rc != SQLITE_OK) {
                const QString m = QString::fromUtf8(sqlite3_errmsg(ctx.db()));
                if (!failureState(rc).isEmpty()) throw sqliteError(ctx.db(), rc, ctx.sql);
                ctx.fail(translateSqliteError(m));
            }
        }
    }
    return cache.insertRowCheck(key, std::move(c));
}

}  // namespace

void RowCheck::validate() {
    sqlite3_update_hook(ctx_.db(), nullptr, nullptr);
    // An UPDATE that wrote no row but its own (no trigger, no key action wrote one) changed
    // only the columns it sets.
    const bool onlySet = changed_.size() == 1 && !ctx_.updatedTable.isEmpty() &&
                         changed_[0].writes == ctx_.updatedRows &&
                         QAnyStringView::compare(QUtf8StringView(changed_[0].table), ctx_.updatedTable,
                                                 Qt::CaseInsensitive) == 0;
    for (const Changed& ch : changed_) {
        const RowCheckStatement* check = checkOf(ctx_, ch.schema, ch.table, onlySet ? ctx_.updatedColumns : QStringList());
        if (check->test.isEmpty()) continue;
        auto from = [&] { return quoteIdent(QString::fromUtf8(ch.schema)) + '.' + quoteIdent(QString::fromUtf8(ch.table)); };
        int bad = 0;
        qint64 badRow = 0;
        if (ch.many) {
            // Many rows: one pass over the table (rows written earlier fitted already).
            const Result r = runSql(ctx_.db(), QStringLiteral("SELECT k, rid FROM (SELECT %1 AS k, rowid AS rid FROM %2) WHERE k > 0")
                                                   .arg(check->test, from()));
            if (!r.rows.isEmpty()) {
                bad = r.rows[0][0].toInt();
                badRow = r.rows[0][1].toLongLong();
            }
        } else {
            sqlite3_stmt* st = check->stmt;
            for (long long rowid : ch.rowids) {
                sqlite3_bind_int64(st, 1, rowid);
                const int rc = sqlite3_step(st);
                if (rc == SQLITE_ROW) bad = sqlite3_column_int(st, 0);
                if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
                    const Error e = sqliteError(ctx_.db(), rc, ctx_.sql);
                    sqlite3_reset(st);
                    throw e;
                }
                sqlite3_reset(st);
                if (bad > 0) {
                    badRow = rowid;
                    break;
                }
            }
        }
        const TableInfo* t = bad > 0 ? ctx_.table(QString::fromUtf8(ch.table)) : nullptr;
        if (t && check->columns[bad - 1] < 0) {
            const CheckInfo& c = t->checks[-check->columns[bad - 1] - 1];
            if (c.column.isEmpty())
                ctx_.fail(QStringLiteral("Constraint '%1' violated: Invalid value in table '%2'").arg(c.name, t->name));
            ctx_.fail(QStringLiteral("Constraint '%1' violated: Invalid value for column '%2' in table '%3'")
                          .arg(c.name, c.column, t->name));
        }
        if (t) {
            const ColumnInfo& c = t->columns[check->columns[bad - 1]];
            const QVariant value = scalar(ctx_.db(), QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?")
                                                         .arg(quoteIdent(c.name), from()), {badRow});
            ctx_.fail(violationMessage(c, t->name, value));
        }
    }
}

}  // namespace server
