#include "server/auto_index.h"

#include "server/catalog.h"
#include "server/lexer.h"
#include "server/schema_ops.h"
#include "server/statement_cache.h"

#include <sqlite3.h>

namespace server {

namespace {

constexpr char kAutoPrefix[] = "__vix_auto_";

bool isClauseEnd(const Token& t) {
    return t.is("GROUP") || t.is("ORDER") || t.is("HAVING") || t.is("UNION") || t.is("EXCEPT") ||
           t.is("INTERSECT") || t.is("FOR") || t.is("LIMIT") || t.isPunct(";");
}

// The table of a query on one table, and the columns its WHERE clause compares, at its top
// level and joined by AND only, with a parameter: the lookups an index on them answers.
struct Lookup {
    QString table;
    QStringList columns;
};

std::optional<Lookup> lookupOf(const QList<Token>& t) {
    if (t.isEmpty() || !t[0].is("SELECT")) return std::nullopt;
    int depth = 0, from = -1;
    for (int i = 0; i < t.size(); ++i) {
        if (t[i].isPunct("(")) ++depth;
        else if (t[i].isPunct(")")) --depth;
        else if (depth == 0 && (t[i].is("UNION") || t[i].is("EXCEPT") || t[i].is("INTERSECT"))) return std::nullopt;
        else if (depth == 0 && t[i].is("FROM")) {
            if (from >= 0) return std::nullopt;
            from = i;
        }
    }
    if (from < 0 || from + 1 >= t.size() || !t[from + 1].isName()) return std::nullopt;
    int i = from + 1;
    if (i + 2 < t.size() && t[i + 1].isPunct(".") && t[i + 2].isName()) i += 2;   // owner
    Lookup out{t[i].value(), {}};
    ++i;
    if (i < t.size() && t[i].is("AS")) ++i;
    if (i < t.size() && t[i].isName() && !t[i].is("WHERE")) ++i;   // alias
    if (i >= t.size() || !t[i].is("WHERE")) return std::nullopt;
    depth = 0;
    for (++i; i < t.size(); ++i) {
        const Token& k = t[i];
        if (k.isPunct("(")) ++depth;
        else if (k.isPunct(")")) --depth;
        if (depth != 0) continue;
        if (isClauseEnd(k)) break;
        if (k.is("OR")) return std::nullopt;
        if (!k.isPunct("=")) continue;
        // name = ?, alias.name = ? or ? = name, not a part of a longer expression
        const bool paramAfter = i + 1 < t.size() && t[i + 1].kind == TokenKind::Parameter &&
                                (i + 2 >= t.size() || t[i + 2].is("AND") || isClauseEnd(t[i + 2]));
        const bool paramBefore = i >= 1 && t[i - 1].kind == TokenKind::Parameter && i >= 2 &&
                                 (t[i - 2].is("AND") || t[i - 2].is("WHERE"));
        if (paramAfter && i >= 1 && t[i - 1].isName()) {
            const int start = i >= 3 && t[i - 2].isPunct(".") ? i - 3 : i - 1;
            if (start >= 1 && (t[start - 1].is("AND") || t[start - 1].is("WHERE")))
                out.columns << t[i - 1].value();
        } else if (paramBefore && i + 1 < t.size() && t[i + 1].isName()) {
            int end = i + 1;
            if (end + 2 < t.size() && t[end + 1].isPunct(".") && t[end + 2].isName()) end += 2;
            if (end + 1 >= t.size() || t[end + 1].is("AND") || isClauseEnd(t[end + 1])) out.columns << t[end].value();
        }
    }
    if (out.columns.isEmpty()) return std::nullopt;
    return out;
}

bool leadsAnIndex(sqlite3* db, const QString& table, const QString& column) {
    return scalar(db, QStringLiteral("SELECT count(*) FROM pragma_index_list(?1) l, pragma_index_info(l.name) i"
                                     " WHERE i.seqno = 0 AND i.name = ?2 COLLATE NOCASE"),
                  {table, column})
               .toInt() > 0;
}

// The server's own indexes that the file holds.
Result autoIndexNames(sqlite3* db) {
    return runSql(db, QStringLiteral("SELECT name FROM main.sqlite_schema WHERE type = 'index'"
                                     " AND name LIKE '\\_\\_vix\\_auto\\_%' ESCAPE '\\'"));
}

}  // namespace

void indexRepeatedScan(StatementContext& ctx) {
    if (!ctx.conn.staleTables.isEmpty()) return;
    sqlite3* db = ctx.db();
    try {
        const std::optional<Lookup> lookup = lookupOf(tokenize(ctx.sql));
        if (!lookup) return;
        const TableInfo* t = ctx.table(lookup->table);
        if (!t || t->isGlobalTemporary()) return;
        for (const QString& c : lookup->columns) {
            const int col = t->columnIndex(c);
            if (col < 0) continue;
            const QString column = t->columns[col].name;
            if (leadsAnIndex(db, t->name, column)) return;   // the scan is not for want of an index
            const QString name = (QLatin1String(kAutoPrefix) + t->name + '_' + column).toLower();
            // A savepoint of its own: a failure leaves the client's transaction as it was.
            execSql(db, QStringLiteral("SAVEPOINT vix_auto_index"));
            bool current = false;
            try {
                // Read in the savepoint: an index made on a snapshot another connection wrote
                // after fails, and the catalogue is not taken for the file's.
                current = ctx.engine.catalogCurrent(db);
                execSql(db, QStringLiteral("CREATE INDEX main.%1 ON %2(%3)")
                                .arg(quoteIdent(name), quoteIdent(t->name), quoteIdent(column)));
                // Other processes learn of it by the count, before their next schema statement.
                countTextEdit(ctx.conn);
                execSql(db, QStringLiteral("RELEASE vix_auto_index"));
            } catch (...) {
                if (!sqlite3_get_autocommit(db))
                    sqlite3_exec(db, "ROLLBACK TO vix_auto_index; RELEASE vix_auto_index", nullptr, nullptr, nullptr);
                return;
            }
            ctx.engine.autoIndexes = 1;
            if (current) ctx.engine.catalogCommitted(db);   // the catalogue holds no such index
            return;
        }
    } catch (const Error&) {
        // only a quicker way to the same rows
    }
}

void dropAutoIndexes(StatementContext& ctx) {
    if (ctx.engine.autoIndexes == 0) return;
    sqlite3* db = ctx.db();
    const Result r = autoIndexNames(db);
    // A cached catalogue current before the drops stays so after them (it holds no such index).
    const bool current = !r.rows.isEmpty() && ctx.engine.catalogCurrent(db);
    for (const QVariantList& row : r.rows)
        execSql(db, QStringLiteral("DROP INDEX main.%1").arg(quoteIdent(row[0].toString())), ctx.sql);
    if (current) ctx.engine.catalogCommitted(db);
    // After a drop, unknown: the statement may yet be undone.
    ctx.engine.autoIndexes = r.rows.isEmpty() ? 0 : -1;
}

void dropAutoIndexesAtClose(Engine& engine, sqlite3* db) {
    if (engine.autoIndexes != 1 || !sqlite3_get_autocommit(db)) return;
    try {
        const Result r = autoIndexNames(db);
        for (const QVariantList& row : r.rows)
            execSql(db, QStringLiteral("DROP INDEX IF EXISTS main.%1").arg(quoteIdent(row[0].toString())));
        engine.autoIndexes = 0;
    } catch (const Error&) {
        // left for the next schema statement to drop
    }
}

}  // namespace server
