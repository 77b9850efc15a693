// LOAD [INTO] TABLE t [(column, ...)] FROM 'file' [FORMAT 'ascii'] [QUOTES ON|OFF]
// [ESCAPES ON|OFF] [STRIP ON|OFF] [DELIMITED BY 'c'] [DEFAULTS ON|OFF] [CHECK CONSTRAINTS ON|OFF]
// [WITH CHECKPOINT ON|OFF]: the server reads a data file from its own disk into a table, all
// rows or none. As on SQL Anywhere, the table's triggers do not fire for loaded rows.
//
// With a column list, the fields fill the listed columns in their order; a column left out
// takes its default with DEFAULTS ON, and is "no value" (below) with DEFAULTS OFF, the default.
//
// How a field becomes a value (the table's columns in order, one field each):
//  - an empty unquoted field is "no value": NULL in a nullable column, the next number in an
//    autoincrement column (as an INSERT without it), and in a NOT NULL column the empty
//    string converted to the column's type ('' for text, 0 for numbers);
//  - a quoted field is always its text, '' included;
//  - numbers may carry blanks around them; anything else in a numeric column is refused;
//  - text keeps its blanks and must fit the column as an INSERT must.
#include "server/decimal_functions.h"
#include "server/extensions.h"
#include "server/heap_top.h"
#include "server/load_file.h"
#include "server/row_checks.h"
#include "server/sa_functions.h"
#include "platform/drive.h"

#include <algorithm>
#include <QFileInfo>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>

#include <optional>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace server {

namespace {

struct LoadClause {
    QString table;
    QStringList columns;     // as listed; empty: every column in order
    bool defaults = false;   // DEFAULTS ON
    bool checks = true;      // CHECK CONSTRAINTS ON
    QString path;
    loadfile::Format format;
};

bool isOnOff(const Token& t, bool* value) {
    if (t.is("on")) { *value = true; return true; }
    if (t.is("off")) { *value = false; return true; }
    return false;
}

LoadClause parseClause(StatementContext& ctx) {
    const QList<Token>& t = ctx.tokens;
    int i = 0;
    auto at = [&](int k) -> const Token* { return k < t.size() ? &t[k] : nullptr; };
    auto syntax = [&]() -> void { ctx.fail(QStringLiteral("Syntax error near '%1'")
                                      .arg(i < t.size() ? t[i].text : QStringLiteral("end of statement"))); };
    if (!at(i) || !at(i)->is("load")) syntax();
    ++i;
    if (at(i) && at(i)->is("into")) ++i;
    if (!at(i) || !at(i)->is("table")) syntax();
    ++i;
    LoadClause c;
    if (!at(i) || !at(i)->isName()) syntax();
    c.table = t[i].value();
    ++i;
    if (at(i) && at(i)->isPunct(".")) {  // owner qualifier
        ++i;
        if (!at(i) || !at(i)->isName()) syntax();
        c.table = t[i].value();
        ++i;
    }
    if (at(i) && at(i)->isPunct("(")) {
        ++i;
        for (;;) {
            if (!at(i) || !at(i)->isName()) syntax();
            if (t[i].is("filler") && at(i + 1) && at(i + 1)->isPunct("("))
                ctx.fail(QStringLiteral("FILLER() of LOAD TABLE is not supported by the embedded server"));
            c.columns << t[i].value();
            ++i;
            if (at(i) && at(i)->isPunct(",")) { ++i; continue; }
            if (!at(i) || !at(i)->isPunct(")")) syntax();
            ++i;
            break;
        }
    }
    if (!at(i) || !at(i)->is("from")) syntax();
    ++i;
    if (!at(i) || at(i)->kind != TokenKind::String) syntax();
    c.path = t[i].value();
    ++i;
    while (i < t.size()) {
        const Token& w = t[i];
        bool v = false;
        if (w.isPunct(";") && i + 1 == t.size()) break;
        if (w.is("format") && at(i + 1) && at(i + 1)->kind == TokenKind::String) {
            const QString f = t[i + 1].value().toLower();
            if (f != QLatin1String("ascii") && f != QLatin1String("text"))
                ctx.fail(QStringLiteral("Unsupported load format '%1'").arg(t[i + 1].value()));
            i += 2;
        } else if (w.is("quotes") && at(i + 1) && isOnOff(t[i + 1], &v)) {
            c.format.quotes = v;
            i += 2;
        } else if (w.is("escapes") && at(i + 1) && isOnOff(t[i + 1], &v)) {
            c.format.escapes = v;
            i += 2;
        } else if (w.is("strip") && at(i + 1) && isOnOff(t[i + 1], &v)) {
            c.format.strip = v;
            i += 2;
        } else if (w.is("delimited") && at(i + 1) && at(i + 1)->is("by") && at(i + 2) &&
                   at(i + 2)->kind == TokenKind::String) {
            const QByteArray d = t[i + 2].value().toUtf8();
            if (d.isEmpty() || uchar(d[0]) >= 0x80)
                ctx.fail(QStringLiteral("The delimiter must be one ASCII character"));
            c.format.delimiter = d[0];  // only its first character counts
            i += 3;
        } else if (w.is("defaults") && at(i + 1) && isOnOff(t[i + 1], &v)) {
            c.defaults = v;
            i += 2;
        } else if (w.is("check") && at(i + 1) && at(i + 1)->is("constraints") && at(i + 2) && isOnOff(t[i + 2], &v)) {
            c.checks = v;
            i += 3;
        } else if (w.is("with") && at(i + 1) && at(i + 1)->is("checkpoint") && at(i + 2) && isOnOff(t[i + 2], &v)) {
            i += 3;   // every statement is committed durably anyway
        } else if (w.is("escape") || w.is("skip") || w.is("comments") || w.is("row") || w.is("encoding") ||
                   w.is("order") || w.is("pctfree") || w.is("byte") || w.is("compressed") || w.is("encrypted") ||
                   w.is("column") || w.is("using") || w.is("hexadecimal")) {
            ctx.fail(QStringLiteral("The LOAD TABLE option %1 is not supported by the embedded server").arg(w.text.toUpper()));
        } else {
            syntax();
        }
    }
    return c;
}

enum class Kind { Text, Integer, Decimal, Date, Other };

struct Target {
    Kind kind = Kind::Other;
    bool nullable = true;
    bool autoincrement = false;
    qint64 min = 0, max = 0;  // range of an integer column
    int width = 0;            // of a char or varchar column, in code-page bytes; 0: no limit
    int precision = 0;        // of a numeric or decimal column; 0: a binary number, no limit
    int scale = 0;
    QString typeWord;
    DateKind dateKind = DateKind::Timestamp;
};

Target targetOf(const ColumnInfo& c) {
    Target t;
    t.nullable = c.nullable;
    t.autoincrement = c.autoincrement();
    t.typeWord = c.type.toLower();
    const QString& w = t.typeWord;
    if (c.isText()) {
        t.kind = Kind::Text;
        if (w == QLatin1String("char") || w == QLatin1String("varchar")) t.width = c.width;
    } else if (w == QLatin1String("integer") || w == QLatin1String("int")) {
        t.kind = Kind::Integer; t.min = INT32_MIN; t.max = INT32_MAX;
    } else if (w == QLatin1String("smallint")) {
        t.kind = Kind::Integer; t.min = -32768; t.max = 32767;
    } else if (w == QLatin1String("tinyint")) {
        t.kind = Kind::Integer; t.min = 0; t.max = 255;
    } else if (w == QLatin1String("bigint")) {
        t.kind = Kind::Integer; t.min = INT64_MIN; t.max = INT64_MAX;
    } else if (w == QLatin1String("numeric") || w == QLatin1String("decimal") ||
               w == QLatin1String("double") || w == QLatin1String("float") ||
               w == QLatin1String("real")) {
        t.kind = Kind::Decimal;
        if (w == QLatin1String("numeric") || w == QLatin1String("decimal")) t.precision = c.width, t.scale = c.scale;
    } else if (dateKindOf(w, &t.dateKind)) {
        t.kind = Kind::Date;
    }
    return t;
}

// Width of UTF-8 text in bytes of the Korean double-byte code page: 1 for an ASCII
// character, 2 for any other, as the table's width checks count.
qint64 codePageWidth(std::string_view s) {
    qint64 chars = 0;
    for (unsigned char c : s) chars += (c & 0xC0) != 0x80;
    const qint64 bytes = qint64(s.size());
    return chars + (bytes - chars) / 2;
}

std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Whether a number field fits NUMERIC(precision, scale), read from its digits ("123.450"),
// or from its value when it has an exponent.
NumericFit fieldFit(std::string_view n, double value, int precision, int scale) {
    size_t i = n.empty() || n.front() != '-' ? 0 : 1;
    while (i < n.size() && n[i] == '0') ++i;
    int whole = 0, fraction = 0, zeros = 0;
    for (; i < n.size() && n[i] >= '0' && n[i] <= '9'; ++i) ++whole;
    if (i < n.size() && n[i] == '.') {
        for (++i; i < n.size() && n[i] >= '0' && n[i] <= '9'; ++i) {
            ++fraction;
            zeros = n[i] == '0' ? zeros + 1 : 0;
        }
    }
    if (i != n.size()) return numericFit(value, precision, scale);
    if (fraction - zeros > scale) return NumericFit::TooManyDecimals;
    return whole > precision - scale ? NumericFit::OutOfRange : NumericFit::Fits;
}

// One failed row: the server's message with the line that caused it.
[[noreturn]] void failRow(StatementContext& ctx, int line, const QString& why) {
    ctx.fail(QStringLiteral("%1 (line %2 of the data file)").arg(why).arg(line));
}

// Binds one field to parameter `p`. The field's text must outlive the step (it points into
// the decoded file or the reader's row buffer).
void bindField(StatementContext& ctx, sqlite3_stmt* st, int p, const loadfile::Field& f,
               const Target& t, const ColumnInfo& col, int line) {
    std::string_view s = f.text;
    if (s.empty() && !f.quoted) {
        if (t.autoincrement || t.nullable) { sqlite3_bind_null(st, p); return; }
        if (t.kind == Kind::Text) { sqlite3_bind_text(st, p, "", 0, SQLITE_STATIC); return; }
        if (t.kind == Kind::Integer || t.kind == Kind::Decimal) { sqlite3_bind_int(st, p, 0); return; }
        sqlite3_bind_null(st, p);  // the column's NOT NULL refuses it
        return;
    }
    switch (t.kind) {
    case Kind::Text:
        if (std::memchr(s.data(), 0, s.size()))
            failRow(ctx, line, QStringLiteral("Cannot convert a text with a NUL byte (column '%1')").arg(col.name));
        if (t.width > 0 && qint64(s.size()) > t.width && codePageWidth(s) > t.width && !cutExcessBlanks(s, int(t.width)))
            failRow(ctx, line, QStringLiteral("Right truncation of string data (column '%1')").arg(col.name));
        sqlite3_bind_text(st, p, s.data(), int(s.size()), SQLITE_STATIC);
        return;
    case Kind::Integer: {
        std::string_view n = trimBlanks(s);
        if (n.empty()) {  // blanks only: no number, as an empty field
            if (t.nullable || t.autoincrement) sqlite3_bind_null(st, p);
            else sqlite3_bind_int(st, p, 0);
            return;
        }
        if (n.front() == '+') n.remove_prefix(1);
        qint64 v = 0;
        auto [end, ec] = std::from_chars(n.data(), n.data() + n.size(), v);
        if (ec == std::errc() && end == n.data() + n.size()) {
            if (v < t.min || v > t.max)
                failRow(ctx, line, QStringLiteral("Value %1 out of range for destination")
                                       .arg(QString::fromUtf8(n.data(), int(n.size()))));
            sqlite3_bind_int64(st, p, v);
            return;
        }
        // A decimal form of a whole number ("3.0", "1e3") is taken, as INSERT takes it; a
        // fraction ("3.7"), hexadecimal ("0x10"), infinity and the like are refused.
        double d = 0;
        auto [dend, dec] = std::from_chars(n.data(), n.data() + n.size(), d);
        if (dec == std::errc() && dend == n.data() + n.size() && std::isfinite(d) && d == std::trunc(d)) {
            if (d < double(t.min) || d > double(t.max))
                failRow(ctx, line, QStringLiteral("Value %1 out of range for destination")
                                       .arg(QString::fromUtf8(n.data(), int(n.size()))));
            sqlite3_bind_int64(st, p, qint64(d));
            return;
        }
        break;
    }
    case Kind::Decimal: {
        std::string_view n = trimBlanks(s);
        if (n.empty()) {
            if (t.nullable) sqlite3_bind_null(st, p);
            else sqlite3_bind_int(st, p, 0);
            return;
        }
        if (n.front() == '+') n.remove_prefix(1);
        double d = 0;
        auto [end, ec] = std::from_chars(n.data(), n.data() + n.size(), d);
        if (ec == std::errc() && end == n.data() + n.size() && std::isfinite(d)) {
            if (t.precision > 0) {
                NumericFit fit = fieldFit(n, d, t.precision, t.scale);
                if (fit == NumericFit::TooManyDecimals) {
                    // Stored at the column's scale, the digits beyond it cut.
                    const size_t point = n.find('.');
                    const bool plain = point != std::string_view::npos && n.find_first_of("eE") == std::string_view::npos;
                    const std::string_view kept = plain ? n.substr(0, t.scale == 0 ? point : point + 1 + size_t(t.scale)) : n;
                    if (plain) std::from_chars(kept.data(), kept.data() + kept.size(), d);
                    else d = numericAtScale(d, t.scale);
                    fit = fieldFit(kept, d, t.precision, t.scale);
                }
                if (fit != NumericFit::Fits)
                    failRow(ctx, line, QStringLiteral("Value %1 out of range for destination (column '%2')")
                                           .arg(QString::fromUtf8(n.data(), int(n.size())), col.name));
                // More digits than a double holds: a whole number within 64 bits is kept as one,
                // anything else refused rather than changed.
                if (std::count_if(n.begin(), n.end(), [](char c) { return c >= '0' && c <= '9'; }) > kKeptDigits &&
                    n.find_first_of("eE") == std::string_view::npos) {
                    const size_t point = n.find('.');
                    const std::string_view kept = point == std::string_view::npos || t.scale == 0 ? n.substr(0, point)
                                                                                                  : n.substr(0, point + 1 + size_t(t.scale));
                    const std::optional<platform::Decimal> exact = platform::Decimal::fromText(kept);
                    if (exact && exact->significantDigits() > kKeptDigits) {
                        if (const std::optional<qint64> whole = exact->toInt64()) {
                            sqlite3_bind_int64(st, p, *whole);
                            return;
                        }
                        failRow(ctx, line, tooManyDigits(QString::fromStdString(exact->trimmed().text())));
                    }
                }
            }
            sqlite3_bind_double(st, p, d);
            return;
        }
        break;
    }
    case Kind::Date:
        if (!std::memchr(s.data(), 0, s.size()) && isDateText(s, t.dateKind)) {
            // Kept in the server's form, as INSERT keeps it.
            const QString canonical = canonicalDateTime(QString::fromUtf8(s.data(), int(s.size())),
                                                        t.dateKind == DateKind::Date   ? DateTimeKind::Date
                                                        : t.dateKind == DateKind::Time ? DateTimeKind::Time
                                                                                       : DateTimeKind::Timestamp);
            if (canonical.isEmpty()) {
                sqlite3_bind_text(st, p, s.data(), int(s.size()), SQLITE_STATIC);
            } else {
                const QByteArray b = canonical.toUtf8();
                sqlite3_bind_text(st, p, b.constData(), int(b.size()), SQLITE_TRANSIENT);
            }
            return;
        }
        break;
    case Kind::Other:
        sqlite3_bind_text(st, p, s.data(), int(s.size()), SQLITE_STATIC);
        return;
    }
    failRow(ctx, line, QStringLiteral("Cannot convert '%1' to a %2 (column %3)")
                           .arg(QString::fromUtf8(s.data(), int(s.size())), t.typeWord, col.name));
}

// The data file, open for reading; closed with the helper.
struct DataFile {
    int fd = -1;
    // Returns false with errno set when the file cannot be opened or is no regular file.
    bool open(const QString& path) {
        // Never blocks: a FIFO is refused below, not waited on.
        fd = ::open(path.toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
        if (fd < 0) return false;
        struct stat st {};
        if (fstat(fd, &st) != 0) return false;
        if (!S_ISREG(st.st_mode)) {
            errno = EISDIR;
            return false;
        }
        return true;
    }
    ~DataFile() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

Result handleLoadTable(StatementContext& ctx) {
    const LoadClause clause = parseClause(ctx);
    const TableInfo* table = ctx.catalog().find(clause.table);
    if (!table) ctx.fail(QStringLiteral("Table '%1' not found").arg(clause.table));
    const TableInfo tableCopy = *table;  // the cache may be reloaded while we run
    if (!clause.checks && !tableCopy.checks.isEmpty())
        ctx.fail(QStringLiteral("LOAD TABLE with CHECK CONSTRAINTS OFF on a table with CHECK constraints is not "
                                "supported by the embedded server"));

    // The server reads only regular files of its drive folder, where the path leads once its
    // links are resolved: a link out of the folder, a FIFO or a device is refused.
    const QString local = platform::mapPath(clause.path);
    const QString real = QFileInfo(local).canonicalFilePath();
    const QString root = QFileInfo(platform::driveRoot()).canonicalFilePath();
    if (real.isEmpty())
        ctx.fail(QStringLiteral("Cannot access file '%1' -- %2")
                     .arg(clause.path, QString::fromLocal8Bit(std::strerror(ENOENT))));
    if (root.isEmpty() || !real.startsWith(root + QLatin1Char('/')))
        ctx.fail(QStringLiteral("Cannot access file '%1' -- it lies outside the server's drive folder").arg(clause.path));
    DataFile file;
    if (!file.open(real))
        ctx.fail(QStringLiteral("Cannot access file '%1' -- %2")
                     .arg(clause.path, errno == EISDIR ? QStringLiteral("not a regular file")
                                                       : QString::fromLocal8Bit(std::strerror(errno))));
    // Read in chunks, so that memory does not grow with the file.
    std::optional<loadfile::FileRows> reader;
    try {
        reader.emplace(file.fd, clause.format);
    } catch (const loadfile::ParseError& e) {
        failRow(ctx, e.line(), QString::fromUtf8(e.what()));
    } catch (const std::runtime_error& e) {
        ctx.fail(QStringLiteral("Cannot access file '%1' -- %2").arg(clause.path, QString::fromLocal8Bit(e.what())));
    }

    // The columns the insert writes, and where each takes its value: a field of the row, or
    // (a column the list leaves out, with DEFAULTS OFF) no value.
    QList<int> loaded;   // table column indexes, in the insert's order
    QList<int> fieldOf;  // the field of each, or -1
    if (clause.columns.isEmpty()) {
        for (int k = 0; k < tableCopy.columns.size(); ++k) loaded << k, fieldOf << k;
    } else {
        QList<int> listed;
        for (const QString& name : clause.columns) {
            const int k = tableCopy.columnIndex(name);
            if (k < 0) ctx.fail(QStringLiteral("Column '%1' not found").arg(name));
            if (listed.contains(k)) ctx.fail(QStringLiteral("Column '%1' is listed twice").arg(name));
            listed << k;
        }
        for (int k = 0; k < tableCopy.columns.size(); ++k) {
            const int field = int(listed.indexOf(k));
            if (field < 0 && clause.defaults) continue;
            loaded << k;
            fieldOf << field;
        }
    }
    const int nfields = clause.columns.isEmpty() ? int(tableCopy.columns.size()) : int(clause.columns.size());

    // The insert goes through the same pre-pass as a client's INSERT, so global temporary
    // tables get this connection's own rows.
    QStringList names, marks;
    for (int k : loaded) {
        names << quoteIdent(tableCopy.columns[k].name);
        marks << QStringLiteral("?");
    }
    StatementContext insertCtx{ctx.engine, ctx.conn,
                               QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                   .arg(quoteIdent(tableCopy.name), names.join(','), marks.join(',')),
                               {}, {}};
    insertCtx.tokens = tokenize(insertCtx.sql);
    const QByteArray insertSql = prepassDml(insertCtx).toUtf8();

    std::vector<Target> targets;
    for (int k : loaded) targets.push_back(targetOf(tableCopy.columns[k]));
    const int ncols = int(targets.size());

    Savepoint sp(ctx.db(), "vix_load");
    // LOAD TABLE fires no triggers: the table's own are put aside while it loads (the server's
    // autoincrement triggers stay).
    const Result userTriggers = runSql(ctx.db(), QStringLiteral(
        "SELECT name, sql FROM main.sqlite_schema WHERE type = 'trigger' AND tbl_name = ?1 COLLATE NOCASE "
        "AND substr(name, 1, 6) <> '__vix_'"), {tableCopy.name}, ctx.sql);
    for (const QVariantList& r : userTriggers.rows)
        execSql(ctx.db(), QStringLiteral("DROP TRIGGER main.%1").arg(quoteIdent(r[0].toString())), ctx.sql);
    sqlite3_stmt* st = nullptr;
    const int prepared = sqlite3_prepare_v3(ctx.db(), insertSql.constData(), int(insertSql.size()),
                                            SQLITE_PREPARE_PERSISTENT, &st, nullptr);
    const QString prepareError = QString::fromUtf8(sqlite3_errmsg(ctx.db()));
    if (!failureState(prepared).isEmpty()) throw sqliteError(ctx.db(), prepared, ctx.sql);
    if (prepared != SQLITE_OK) ctx.fail(translateSqliteError(prepareError));
    struct Finalize {
        sqlite3_stmt* s;
        ~Finalize() { sqlite3_finalize(s); }
    } finalize{st};

    qint64 rows = 0;
    std::vector<loadfile::Field> fields;
    fields.reserve(size_t(nfields));
    const loadfile::Field noValue;
    try {
        while (reader->next(fields)) {
            if (int(fields.size()) != nfields)
                failRow(ctx, reader->line(),
                        clause.columns.isEmpty()
                            ? QStringLiteral("The row has %1 fields but table '%2' has %3 columns")
                                  .arg(fields.size()).arg(tableCopy.name).arg(nfields)
                            : QStringLiteral("The row has %1 fields but the statement lists %2 columns")
                                  .arg(fields.size()).arg(nfields));
            for (int k = 0; k < ncols; ++k)
                bindField(ctx, st, k + 1, fieldOf[k] >= 0 ? fields[size_t(fieldOf[k])] : noValue,
                          targets[size_t(k)], tableCopy.columns[loaded[k]], reader->line());
            if (const int rc = sqlite3_step(st); rc != SQLITE_DONE) {
                const Error failure = sqliteError(ctx.db(), sqlite3_reset(st), ctx.sql, st);
                if (!failure.sqlState().isEmpty()) throw failure;
                failRow(ctx, reader->line(), failure.message());
            }
            sqlite3_reset(st);
            // The connection's page cache fills as the rows go in: its pages mapped at once.
            if ((++rows & 255) == 0) mapHeapTopAfterGrowth();
        }
    } catch (const loadfile::ParseError& e) {
        failRow(ctx, e.line(), QString::fromUtf8(e.what()));
    } catch (const Error&) {
        throw;   // a row the server refused: its own message, not a file access failure
    } catch (const std::runtime_error& e) {
        ctx.fail(QStringLiteral("Cannot access file '%1' -- %2").arg(clause.path, QString::fromLocal8Bit(e.what())));
    }
    // Every row was checked while it was bound. Rows that triggers wrote (an autoincrement
    // number) were not, nor values a column took from its default: those the dispatcher checks
    // after the load.
    ctx.rowsChecked = loaded.size() == tableCopy.columns.size() && tableCopy.checks.isEmpty() &&
                      scalar(ctx.db(), QStringLiteral("SELECT count(*) FROM main.sqlite_schema WHERE "
                                                      "type = 'trigger' AND tbl_name = ?1 COLLATE NOCASE"),
                             {tableCopy.name})
                              .toInt() == 0;
    finalize.s = nullptr;
    sqlite3_finalize(st);
    for (const QVariantList& r : userTriggers.rows) execSql(ctx.db(), r[1].toString(), ctx.sql);
    sp.release();
    Result r;
    r.rowsAffected = rows;
    return r;
}

}  // namespace server
