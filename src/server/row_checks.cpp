#include "server/row_checks.h"

#include "server/date_text.h"
#include "server/expressions.h"
#include "server/sa_functions.h"
#include "server/schema_ops.h"
#include "server/statement_cache.h"

#include <QAnyStringView>
#include <QDate>
#include <algorithm>
#include <cstring>
#include <sqlite3.h>

namespace server {

int codePageLength(std::string_view s) {
    int n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) n += c < 0x80 ? 1 : 2;
    return n;
}

bool cutExcessBlanks(std::string_view& s, int width) {
    size_t kept = s.size();
    while (kept > 0 && s[kept - 1] == ' ') --kept;
    const int used = codePageLength(s.substr(0, kept));
    if (used > width) return false;
    s = s.substr(0, kept + size_t(width - used));
    return true;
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
    if (timeOnly(rest)) return true;
    const int periods = datetext::periodTime(rest);
    return periods > 0 && timeOnly(datetext::periodTimeWithColons(std::string(rest), periods));
}

namespace {

// __vix_cutblanks(text, width): the text cut to the width when only blanks go, else as it is.
void cutBlanksFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) != SQLITE_TEXT) {
        sqlite3_result_value(ctx, argv[0]);
        return;
    }
    const char* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    std::string_view s(text ? text : "", size_t(sqlite3_value_bytes(argv[0])));
    if (!cutExcessBlanks(s, sqlite3_value_int(argv[1]))) {
        sqlite3_result_value(ctx, argv[0]);
        return;
    }
    sqlite3_result_text(ctx, s.data(), int(s.size()), SQLITE_TRANSIENT);
}

}  // namespace

void registerDateFunction(sqlite3* db) {
    sqlite3_create_function_v2(db, "__vix_isdate", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                               isDateFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "__vix_cutblanks", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                               cutBlanksFunction, nullptr, nullptr, nullptr);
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

QString violationMessage(const ColumnInfo& c, const QString& tableName, const QVariant& value, const QString& row) {
    const QString where = QStringLiteral("column '%1' of table '%2'%3")
                              .arg(c.name, tableName, row.isEmpty() ? QString() : QStringLiteral(", row ") + row);
    if (c.isText()) return QStringLiteral("Right truncation of string data (%1)").arg(where);
    const bool number = value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Double;
    if (number && isDecimalType(c.type) &&
        (value.typeId() == QMetaType::LongLong ? numericFit(value.toLongLong(), c.width, c.scale)
                                               : numericFit(value.toDouble(), c.width, c.scale)) == NumericFit::TooManyDecimals)
        return QStringLiteral("Dropping digits of %1 to store it in NUMERIC(%2,%3) (%4) is not supported by the embedded server")
            .arg(value.toString()).arg(c.width).arg(c.scale).arg(where);
    if ((isIntegerType(c.type) || isDecimalType(c.type)) && number)
        return QStringLiteral("Value %1 out of range for destination (%2)").arg(value.toString(), where);
    return QStringLiteral("Cannot convert '%1' to a %2 (%3)").arg(value.toString(), c.type, where);
}

namespace {

bool isTextType(const QString& t) { return t == QLatin1String("char") || t == QLatin1String("varchar"); }

bool isFloatType(const QString& t) { return t == QLatin1String("double") || t == QLatin1String("float"); }

// The most digits a value of an integer type has.
int integerDigits(const QString& t) {
    if (t == QLatin1String("tinyint")) return 3;
    if (t == QLatin1String("smallint")) return 5;
    if (t == QLatin1String("integer")) return 10;
    return 19;
}

bool checked(const ColumnInfo& c) { return !violationSql(c, QStringLiteral("x")).isEmpty(); }

}  // namespace

bool typeFits(const ColumnInfo& from, const ColumnInfo& to) {
    if (!checked(to)) return true;
    const QString &f = from.type, &t = to.type;
    if (isTextType(t)) return isTextType(f) && from.width <= to.width;
    if (isIntegerType(t)) {
        if (!isIntegerType(f)) return false;
        qint64 flo, fhi, tlo, thi;
        integerRange(f, flo, fhi);
        integerRange(t, tlo, thi);
        return flo >= tlo && fhi <= thi;
    }
    if (isDecimalType(t)) {
        if (isDecimalType(f)) return from.scale <= to.scale && from.width - from.scale <= to.width - to.scale;
        return isIntegerType(f) && integerDigits(f) <= to.width - to.scale;
    }
    if (isFloatType(t)) return isIntegerType(f) || isDecimalType(f) || isFloatType(f);
    return f == t;
}

QString storedConversionSql(const ColumnInfo& from, const ColumnInfo& to, const QString& col) {
    const bool affinityChanges = affinityType(from) != affinityType(to);
    if (isDecimalType(to.type)) {
        if (isIntegerType(from.type) || (isDecimalType(from.type) && from.scale <= to.scale))
            return affinityChanges ? col : QString();
        return QStringLiteral("__vix_numstore(%1, %2)").arg(col).arg(to.scale);
    }
    DateKind kind, fromKind;
    if (dateKindOf(to.type, &kind)) {
        if (dateKindOf(from.type, &fromKind) && fromKind == kind) return {};
        const DateTimeKind k = kind == DateKind::Date ? DateTimeKind::Date
                               : kind == DateKind::Time ? DateTimeKind::Time : DateTimeKind::Timestamp;
        return QStringLiteral("__vix_dtnorm(%1, %2)").arg(col).arg(int(k));
    }
    if (to.isText() && isDecimalType(from.type)) return QStringLiteral("__vix_fmtnum(%1, %2)").arg(col).arg(from.scale);
    return affinityChanges ? col : QString();
}

namespace {

bool constantFits(const Token& k, const ColumnInfo& to) {
    if (!checked(to)) return true;
    if (k.kind == TokenKind::String)
        return isTextType(to.type) && codePageLength(k.value().toUtf8().toStdString()) <= to.width;
    if (k.kind != TokenKind::Number) return false;
    bool whole = false;
    const qint64 v = k.text.toLongLong(&whole);
    if (!whole) return false;
    if (isIntegerType(to.type)) {
        qint64 lo, hi;
        integerRange(to.type, lo, hi);
        return v >= lo && v <= hi;
    }
    if (isDecimalType(to.type)) return numericFit(v, to.width, to.scale) == NumericFit::Fits;
    return isFloatType(to.type);
}

struct Source {
    QString name;    // as the statement refers to it: its alias, or its name
    const TableInfo* table;
};

// A statement's tokens with their depth in parentheses.
struct Tokens {
    QList<Token> t;
    QList<int> depth;
    int end = 0;
    bool top(int k, const char* word) const { return k < end && depth[k] == 0 && t[k].is(word); }
};

// `name [[AS] alias], ...` in [i, end): the tables a FROM names, plain tables only.
bool readSources(StatementContext& ctx, const Tokens& s, int i, int end, QList<Source>* out) {
    while (i < end) {
        if (!s.t[i].isName()) return false;
        const TableInfo* table = ctx.table(s.t[i].value());
        if (!table) return false;   // a view, or no table
        QString name = s.t[i].value();
        ++i;
        if (i < end && s.t[i].is("AS")) ++i;
        if (i < end && s.t[i].isName()) name = s.t[i++].value();
        out->append({name, table});
        if (i == end) return true;
        if (!s.t[i].isPunct(",")) return false;   // a join, a subquery, ...
        ++i;
    }
    return false;
}

// The column a value in [a, b) names: `q.c` or `c`, found in one of the sources only.
const ColumnInfo* columnOf(const Tokens& s, int a, int b, const QList<Source>& sources) {
    QString qualifier, column;
    if (b - a == 1 && s.t[a].isName()) {
        column = s.t[a].value();
    } else if (b - a == 3 && s.t[a].isName() && s.t[a + 1].isPunct(".") && s.t[a + 2].isName()) {
        qualifier = s.t[a].value();
        column = s.t[a + 2].value();
    } else {
        return nullptr;
    }
    const ColumnInfo* found = nullptr;
    for (const Source& src : sources) {
        if (!qualifier.isEmpty() && src.name.compare(qualifier, Qt::CaseInsensitive) != 0) continue;
        if (const ColumnInfo* c = src.table->column(column)) {
            if (found) return nullptr;
            found = c;
        }
    }
    return found;
}

// A value in [a, b) that fits `to` whatever row it is read from: a column whose type fits (not
// null where `to` is not null), or COALESCE (IFNULL) of one with a constant that fits.
bool valueFits(const Tokens& s, int a, int b, const QList<Source>& sources, const ColumnInfo& to) {
    // A collation changes no value (the query translation gives a text one and a column name).
    if (b - a > 2 && s.t[b - 2].is("AS") && s.t[b - 1].isName()) b -= 2;
    if (b - a > 2 && s.t[b - 2].is("COLLATE") && s.t[b - 1].isName()) b -= 2;
    // A NULL into a column that takes none is for the table to refuse (an integer key would
    // take a number of its own instead): it comes from a column that holds none.
    if (const ColumnInfo* c = columnOf(s, a, b, sources)) return typeFits(*c, to) && (to.nullable || !c->nullable);
    if (b - a >= 6 && (s.t[a].is("COALESCE") || s.t[a].is("IFNULL")) && s.t[a + 1].isPunct("(") &&
        s.t[b - 1].isPunct(")") && s.t[b - 3].isPunct(",")) {
        const ColumnInfo* c = columnOf(s, a + 2, b - 3, sources);
        return c && typeFits(*c, to) && constantFits(s.t[b - 2], to);
    }
    return false;
}

// The ranges [a, b) of the depth-0 comma-separated items in [i, end).
QList<std::pair<int, int>> items(const Tokens& s, int i, int end) {
    QList<std::pair<int, int>> out;
    int a = i;
    for (int k = i; k <= end; ++k) {
        if (k == end || (s.depth[k] == 0 && s.t[k].isPunct(","))) {
            out.append({a, k});
            a = k + 1;
        }
    }
    return out;
}

}  // namespace

bool columnsToCheck(StatementContext& ctx, const QString& sqliteText, QString* table, QStringList* columns) {
    // A handle that holds an older form of some table reads other columns than the catalogue's.
    if (!ctx.conn.unknownColumns.isEmpty() || !ctx.conn.staleTables.isEmpty()) return false;
    // Only a copy from other rows is worth reading: the long texts of batches of values are not.
    if (!sqliteText.contains(QLatin1String("FROM"), Qt::CaseInsensitive)) return false;
    Tokens s;
    try {
        s.t = tokenize(sqliteText);
    } catch (const Error&) {
        return false;
    }
    int level = 0;
    for (const Token& k : s.t) {
        if (k.isPunct(")")) --level;
        s.depth << level;
        if (k.isPunct("(")) ++level;
    }
    s.end = int(s.t.size());
    if (s.end > 0 && s.t[s.end - 1].isPunct(";")) --s.end;
    const int end = s.end;
    // The end of the clause that starts at i: the next of `words` at depth 0.
    auto clauseEnd = [&](int i, std::initializer_list<const char*> words) {
        for (int k = i; k < end; ++k)
            for (const char* w : words)
                if (s.top(k, w)) return k;
        return end;
    };
    for (int k = 1; k < end; ++k)
        for (const char* w : {"UNION", "EXCEPT", "INTERSECT", "ON", "RETURNING", "WINDOW", "VALUES", "WITH", "DEFAULT"})
            if (s.top(k, w)) return false;
    int i = 1;
    QStringList needed;
    if (s.t.value(0).is("INSERT")) {
        if (i + 1 < end && s.t[i].is("OR")) i += 2;
        if (i + 2 >= end || !s.t[i].is("INTO") || !s.t[i + 1].isName() || !s.t[i + 2].isPunct("(")) return false;
        const TableInfo* target = ctx.table(s.t[i + 1].value());
        if (!target) return false;
        *table = s.t[i + 1].value();
        i += 3;
        QList<const ColumnInfo*> listed;
        for (; i < end && !s.t[i].isPunct(")"); ++i) {
            if (s.t[i].isPunct(",")) continue;
            const ColumnInfo* c = s.t[i].isName() ? target->column(s.t[i].value()) : nullptr;
            if (!c) return false;
            listed << c;
        }
        ++i;
        if (i >= end || !s.t[i].is("SELECT")) return false;
        ++i;
        if (i < end && (s.t[i].is("DISTINCT") || s.t[i].is("ALL"))) ++i;
        const int from = clauseEnd(i, {"FROM"});
        const int fromEnd = clauseEnd(from, {"WHERE", "GROUP", "HAVING", "ORDER", "LIMIT"});
        QList<Source> sources;
        if (from == end || !readSources(ctx, s, from + 1, fromEnd, &sources)) return false;
        const QList<std::pair<int, int>> values = items(s, i, from);
        if (values.size() != listed.size()) return false;
        for (int k = 0; k < listed.size(); ++k)
            if (!valueFits(s, values[k].first, values[k].second, sources, *listed[k])) needed << listed[k]->name.toLower();
        // A column left out takes its default, checked with the row.
        for (const ColumnInfo& c : target->columns)
            if (!listed.contains(&c) && c.defaultText) needed << c.name.toLower();
    } else if (s.t.value(0).is("UPDATE")) {
        if (i + 1 < end && s.t[i].is("OR")) i += 2;
        if (i >= end || !s.t[i].isName()) return false;
        const TableInfo* target = ctx.table(s.t[i].value());
        if (!target) return false;
        *table = s.t[i].value();
        QString name = *table;
        ++i;
        if (i < end && s.t[i].is("AS")) ++i;
        if (i < end && s.t[i].isName() && !s.t[i].is("SET")) name = s.t[i++].value();
        if (i >= end || !s.t[i].is("SET")) return false;
        ++i;
        const int setEnd = clauseEnd(i, {"FROM", "WHERE", "ORDER", "LIMIT"});
        QList<Source> sources{{name, target}};
        if (setEnd < end && s.t[setEnd].is("FROM") &&
            !readSources(ctx, s, setEnd + 1, clauseEnd(setEnd, {"WHERE", "ORDER", "LIMIT"}), &sources))
            return false;
        for (const auto& [a, b] : items(s, i, setEnd)) {
            if (b - a < 3 || !s.t[a].isName() || !s.t[a + 1].isPunct("=")) return false;
            const ColumnInfo* c = target->column(s.t[a].value());
            if (!c) return false;
            if (!valueFits(s, a + 2, b, sources, *c)) needed << c->name.toLower();
        }
    } else {
        return false;
    }
    if (needed.isEmpty()) needed << QString();
    *columns = needed;
    return true;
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
        self->changed_.push_back({QByteArray(schema), QByteArray(table), {}, false, false, 0});
        ch = &self->changed_.back();
    }
    ++ch->writes;
    if (ch->whole) return;
    if (ch->writes > qint64(kManyRows)) ch->many = true;
    if (!ch->runs.empty() && ch->runs.back().second < rowid && ch->runs.back().second + 1 == rowid) {
        ch->runs.back().second = rowid;   // an insert's next row, or an update in rowid order
        return;
    }
    if (ch->runs.size() >= kManyRows) {
        // Scattered rows past count: the table is checked whole, so no rowid needs keeping.
        ch->whole = true;
        std::vector<std::pair<long long, long long>>().swap(ch->runs);
        return;
    }
    ch->runs.emplace_back(rowid, rowid);
}

namespace {

// The WHEN terms of a row's test, each giving the number of its entry in `columns`: a column's
// index for a value its column cannot hold, -(k + 1) for the table's CHECK k. Of the columns
// `only` (lower case) when it is not empty; never of the columns `unknown`.
QStringList rowTestTerms(StatementContext& ctx, const TableInfo& t, const QSet<QString>& unknown, const QStringList& only,
                         QList<int>* columns) {
    QStringList whens;
    for (int i = 0; i < t.columns.size(); ++i) {
        if (unknown.contains(t.columns[i].name.toLower())) continue;
        if (!only.isEmpty() && !only.contains(t.columns[i].name.toLower())) continue;
        const QString v = violationSql(t.columns[i], quoteIdent(t.columns[i].name));
        if (v.isEmpty()) continue;
        *columns << i;
        whens << QStringLiteral("WHEN %1 THEN %2").arg(v).arg(columns->size());
    }
    // CHECK constraints hold unless their condition is false (NOT of unknown is unknown).
    for (int k = 0; k < t.checks.size(); ++k) {
        *columns << -(k + 1);
        whens << QStringLiteral("WHEN NOT (%1) THEN %2")
                     .arg(translateCondition(ctx, t.checks[k].condition, {RowName{t.name, t.name}}))
                     .arg(columns->size());
    }
    return whens;
}

// The check of one table's rows (`schemaName`.`tableName` as the update hook names them), made
// once for each form of the table; of the columns `only` (lower case) when it is not empty, of
// none but the CHECK constraints when it is the one empty name.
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
        const QStringList whens = rowTestTerms(ctx, *t, unknown, only, &c->columns);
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
    // A statement that wrote no row but its own (no trigger, no key action wrote one) may have
    // written a value that does not fit only into the columns it names as such (columnsToCheck;
    // an UPDATE's other columns kept values that fitted already).
    const bool onlySet = changed_.size() == 1 && !ctx_.updatedTable.isEmpty() &&
                         changed_[0].writes == ctx_.updatedRows &&
                         QAnyStringView::compare(QUtf8StringView(changed_[0].table), ctx_.updatedTable,
                                                 Qt::CaseInsensitive) == 0;
    for (const Changed& ch : changed_) {
      // Again after texts too long by blanks only were cut.
      for (bool again = true; again;) {
        again = false;
        RowCheckStatement* check = checkOf(ctx_, ch.schema, ch.table, onlySet ? ctx_.updatedColumns : QStringList());
        if (check->test.isEmpty()) continue;
        auto from = [&] { return quoteIdent(QString::fromUtf8(ch.schema)) + '.' + quoteIdent(QString::fromUtf8(ch.table)); };
        int bad = 0;
        qint64 badRow = 0;
        // One step of st: its first column the CASE result, its second (when it has one) the rowid.
        auto step = [&](sqlite3_stmt* st) {
            const int rc = sqlite3_step(st);
            if (rc == SQLITE_ROW) {
                bad = sqlite3_column_int(st, 0);
                if (sqlite3_column_count(st) > 1) badRow = sqlite3_column_int64(st, 1);
            }
            if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
                const Error e = sqliteError(ctx_.db(), rc, ctx_.sql);
                sqlite3_reset(st);
                throw e;
            }
            sqlite3_reset(st);
        };
        // The rows of [first, last]: one by one in the order written, or in rowid order, the
        // order a pass over the table reads them.
        auto checkRun = [&](long long first, long long last) {
            if (first == last) {
                sqlite3_bind_int64(check->stmt, 1, first);
                step(check->stmt);
                if (bad > 0) badRow = first;
            } else {
                if (!check->range) {
                    // Made when first needed: most statements write a row or rows out of order.
                    const QByteArray sql = QStringLiteral("SELECT k, rid FROM (SELECT %1 AS k, rowid AS rid FROM %2 "
                                                          "WHERE rowid BETWEEN ?1 AND ?2) WHERE k > 0 LIMIT 1")
                                               .arg(check->test, from())
                                               .toUtf8();
                    const int rc = sqlite3_prepare_v3(ctx_.db(), sql.constData(), int(sql.size()),
                                                      SQLITE_PREPARE_PERSISTENT, &check->range, nullptr);
                    if (rc != SQLITE_OK) throw sqliteError(ctx_.db(), rc, ctx_.sql);
                }
                sqlite3_bind_int64(check->range, 1, first);
                sqlite3_bind_int64(check->range, 2, last);
                step(check->range);
            }
        };
        if (ch.whole) {
            // Scattered rows past count: one pass over the table (rows written earlier fitted already).
            const Result r = runSql(ctx_.db(), QStringLiteral("SELECT k, rid FROM (SELECT %1 AS k, rowid AS rid FROM %2) WHERE k > 0")
                                                   .arg(check->test, from()));
            if (!r.rows.isEmpty()) {
                bad = r.rows[0][0].toInt();
                badRow = r.rows[0][1].toLongLong();
            }
        } else if (ch.many) {
            // Many rows: those written, in rowid order.
            std::vector<std::pair<long long, long long>> runs = ch.runs;
            std::sort(runs.begin(), runs.end());
            size_t n = 0;
            for (const auto& r : runs) {
                long long& last = runs[n > 0 ? n - 1 : 0].second;
                if (n > 0 && (r.first <= last || (last < r.first && r.first - 1 == last))) last = std::max(last, r.second);
                else runs[n++] = r;
            }
            for (size_t k = 0; k < n && bad == 0; ++k) checkRun(runs[k].first, runs[k].second);
        } else {
            for (const auto& [first, last] : ch.runs) {
                checkRun(first, last);
                if (bad > 0) break;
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
            if (c.isText() && value.typeId() == QMetaType::QString) {
                const QByteArray utf8 = value.toString().toUtf8();
                std::string_view text(utf8.constData(), size_t(utf8.size()));
                if (cutExcessBlanks(text, c.width)) {
                    // Blanks beyond the width are cut, not refused: in every row of this
                    // statement (the table's other rows fit already), without firing triggers.
                    const QString col = quoteIdent(c.name);
                    const QString cut = QStringLiteral("__vix_cutblanks(%1, %2)").arg(col).arg(c.width);
                    withoutUserTriggers(ctx_.engine, ctx_.db(), t->name, [&] {
                        execSql(ctx_.db(), QStringLiteral("UPDATE %1 SET %2 = %3 WHERE %4 AND %3 IS NOT %2")
                                               .arg(from(), col, cut, violationSql(c, col)), ctx_.sql);
                    });
                    again = true;
                    continue;
                }
            }
            ctx_.fail(violationMessage(c, t->name, value));
        }
      }
    }
}

QString rowRefusedSql(StatementContext& ctx, const TableInfo& t) {
    QList<int> columns;
    const QStringList whens = rowTestTerms(ctx, t, {}, {}, &columns);
    return whens.isEmpty() ? QString() : QStringLiteral("(CASE %1 ELSE 0 END > 0)").arg(whens.join(' '));
}

}  // namespace server
