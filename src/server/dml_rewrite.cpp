/*
 * Translates data-changing statements from the server's dialect into SQLite text. It covers UPDATE
 * over several tables or with qualified SET columns, DELETE with its own FROM list or a row limit,
 * TOP/FIRST, bare and key joins, TRUNCATE, and scalar subqueries that must yield at most one row.
 * planDml is the entry point: it picks a rewrite by the statement's first keyword, then sends the
 * result through finish, which runs the remaining text rewrites and then prepassDml. An UPDATE
 * assigning columns of more than one table becomes a snapshot SELECT plus one UPDATE per table,
 * each reading the snapshot from temp.__vix_upd. At static initialisation the file tunes SQLite
 * and glibc malloc and installs an auto-extension, so each connection opened afterwards gets
 * __vix_one, __vix_into and the other server functions.
 */
#include "server/dml_rewrite.h"
#include "server/file_guard.h"

#include "server/expressions.h"
#include "server/extensions.h"
#include "server/recursion.h"
#include "server/sa_functions.h"
#include "server/row_checks.h"
#include "server/trigger_translate.h"

#include <QHash>
#include <QSet>
#include <mutex>
#include <malloc.h>
#include <sqlite3.h>

namespace server {

namespace {

// Nesting level of every token; a parenthesis has the level outside it.
QList<int> levels(const QList<Token>& t) {
    QList<int> d;
    d.reserve(t.size());
    int depth = 0;
    for (const Token& tk : t) {
        // A ')' lowers the depth before its own level is recorded, and a '(' raises it only after,
        // so both parentheses get the outer level: "f ( x )" gives 0 0 1 0.
        if (tk.isPunct(")")) --depth;
        d.append(depth);
        if (tk.isPunct("(")) ++depth;
    }
    return d;
}

// Index of the ')' closing the parenthesis at `open`, counting nested pairs, or -1 when the list
// ends first.
int matchingParen(const QList<Token>& t, int open) {
    int depth = 0;
    for (int k = open; k < t.size(); ++k) {
        if (t[k].isPunct("(")) ++depth;
        else if (t[k].isPunct(")") && --depth == 0) return k;
    }
    return -1;
}

// Index just past the statement's last token, a final ';' left out.
int statementEnd(const QList<Token>& t) {
    int n = int(t.size());
    while (n > 0 && t[n - 1].isPunct(";")) --n;
    return n;
}

// [owner.]name starting at token i: the name's index (the owner skipped), or -1.
int nameAt(const QList<Token>& t, int i) {
    if (i >= t.size() || !t[i].isName()) return -1;
    // The owner form needs a name after the dot; "a." followed by anything else gives just `i`.
    if (i + 2 < t.size() && t[i + 1].isPunct(".") && t[i + 2].isName()) return i + 2;
    return i;
}

// Words that end a table reference, so aliasAt does not take "emp WHERE" as table emp with alias
// WHERE.
bool isClauseWord(const Token& t) {
    return isAnyWord(t, {"set", "from", "where", "join", "inner", "left", "right", "full", "outer",
                         "cross", "natural", "key", "on", "group", "order", "having", "union",
                         "except", "intersect", "limit", "into", "values", "select", "update", "delete",
                         "using"});
}

// An optional [AS] alias at token i; moves i past it.
QString aliasAt(const QList<Token>& t, int& i, int end) {
    // AS counts only with a name after it; otherwise `i` is left alone and no alias is returned.
    if (i < end && t[i].is("as") && i + 1 < end && t[i + 1].isName()) {
        i += 2;
        return t[i - 1].value();
    }
    // A bare alias must not be a clause word: "emp e WHERE" gives "e", "emp WHERE" gives an empty
    // string.
    if (i < end && t[i].isName() && !isClauseWord(t[i])) return t[i++].value();
    return {};
}

// Table, alias and role names are compared without regard to case.
bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// --- the function behind the scalar-subquery check ------------------------------------------

struct OneValue {
    // A copy of the first row's value, kept until the final step; `rows` counts every row seen.
    sqlite3_value* value;
    qint64 rows;
};

// SQLite zero-fills the aggregate context when first allocating it, so `rows` starts at 0; only
// the first row's argument is duplicated, later rows are just counted.
void oneStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
    auto* acc = static_cast<OneValue*>(sqlite3_aggregate_context(ctx, sizeof(OneValue)));
    // A null context means the allocation failed; the row is then neither counted nor kept.
    if (!acc) return;
    if (++acc->rows == 1) acc->value = sqlite3_value_dup(argv[0]);
}

// With size 0 the aggregate context is null when no step ever ran, so an empty subquery yields
// NULL. Two or more rows raise the message passed as user data; exactly one row returns its value.
void oneFinal(sqlite3_context* ctx) {
    auto* acc = static_cast<OneValue*>(sqlite3_aggregate_context(ctx, 0));
    if (!acc || acc->rows == 0) {
        sqlite3_result_null(ctx);
        return;
    }
    if (acc->rows > 1) sqlite3_result_error(ctx, static_cast<const char*>(sqlite3_user_data(ctx)), -1);
    else sqlite3_result_value(ctx, acc->value);
    // The duplicate is freed on both the error and the value path; sqlite3_result_value has
    // already copied it.
    sqlite3_value_free(acc->value);
}

// Auto-extension entry point: returning SQLITE_OK lets the connection open go on.
int registerOnOpen(sqlite3* db, char**, const struct sqlite3_api_routines*) {
    registerServerFunctions(db);
    return SQLITE_OK;
}

// Every handle the process opens gets the functions, so that views and triggers using them
// work on every connection. SQLite's settings go first: registering initialises it.
const bool kFunctionsRegistered = [] {
    // Without this SQLite counts every allocation under one global mutex; nothing reads the
    // counts, and a conversion allocates for every value it binds and every page past the cache.
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    // SQLite frees the whole parsed schema before it parses it again after some schema
    // changes (megabytes on a site of a thousand tables): glibc would hand the top of the heap
    // back to the system each time and take the page faults to get it back.
    mallopt(M_TRIM_THRESHOLD, 128 * 1024 * 1024);
    // Each growth of the heap also requests 4 MB more than needed, so a heap growing in small
    // steps makes fewer system calls.
    mallopt(M_TOP_PAD, 4 * 1024 * 1024);
    // Setting either fixes glibc's threshold for blocks of their own mapping at 128 KB, where
    // it would rise to the largest block freed: every packed query result, sort buffer and
    // long statement text would take a fresh mapping and fault in each of its pages, every
    // time. From the heap, a freed block's pages are taken again as they are.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    guardDatabaseFileOpens();
    // From here on, each connection the process opens runs registerOnOpen while it is opened.
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(registerOnOpen));
    // planDml names this constant, which keeps the initialiser and its settings tied to this
    // file's use.
    return true;
}();

}  // namespace

// --- stored functions ------------------------------------------------------------------------

QSet<QString> storedFunctionNames(StatementContext& ctx) { return ctx.engine.storedFunctionNames(ctx.db()); }

namespace {

// --- key joins ---------------------------------------------------------------------------------

// The ON terms of "a KEY JOIN b": the one foreign key between the two tables (a key named like
// a correlation name decides between several), child columns matched to parent columns.
QStringList keyJoinTerms(const Catalog& catalog, const QString& leftTable, const QString& leftAlias,
                         const QString& rightTable, const QString& rightAlias, const QString& sql) {
    // Both tables must be in the catalog; the lookups use the names as written in the join,
    // without owners.
    const TableInfo* a = catalog.find(leftTable);
    const TableInfo* b = catalog.find(rightTable);
    if (!a) throw Error(QStringLiteral("Table '%1' not found").arg(leftTable), sql);
    if (!b) throw Error(QStringLiteral("Table '%1' not found").arg(rightTable), sql);
    // A candidate foreign key, and whether the left table is the child holding it, so the terms
    // can be written in either direction.
    struct Link { const ForeignKeyInfo* fk; bool leftIsChild; };
    QList<Link> links;
    // Keys in both directions are gathered: left to right and right to left.
    for (const ForeignKeyInfo& fk : a->foreignKeys)
        if (sameName(fk.parentTable, b->name)) links.append({&fk, true});
    for (const ForeignKeyInfo& fk : b->foreignKeys)
        if (sameName(fk.parentTable, a->name)) links.append({&fk, false});
    // With several candidates, only keys whose role equals either correlation name survive. Two
    // keys from emp to dept with roles "home" and "work" and "dept work" on the right keep just
    // the "work" key; if none matches, the list becomes empty and the no-way error follows.
    if (links.size() > 1) {
        QList<Link> named;
        for (const Link& l : links)
            if ((!leftAlias.isEmpty() && sameName(l.fk->role, leftAlias)) ||
                (!rightAlias.isEmpty() && sameName(l.fk->role, rightAlias)))
                named.append(l);
        links = named;
    }
    if (links.isEmpty())
        throw Error(QStringLiteral("There is no way to join '%1' to '%2'").arg(a->name, b->name), sql);
    if (links.size() > 1)
        throw Error(QStringLiteral("Key join of '%1' and '%2' is ambiguous").arg(a->name, b->name), sql);
    const Link& l = links.first();
    // Each side is referred to by its alias when it has one, else by its table name.
    const QString leftRef = quoteIdent(leftAlias.isEmpty() ? a->name : leftAlias);
    const QString rightRef = quoteIdent(rightAlias.isEmpty() ? b->name : rightAlias);
    const QString childRef = l.leftIsChild ? leftRef : rightRef;
    const QString parentRef = l.leftIsChild ? rightRef : leftRef;
    QStringList terms;
    // Columns are paired by position up to the shorter list: child column dept_id against parent
    // id, with aliases e and d, gives e.dept_id = d.id with both names quoted.
    for (int c = 0; c < l.fk->columns.size() && c < l.fk->parentColumns.size(); ++c)
        terms << QStringLiteral("%1.%2 = %3.%4").arg(childRef, quoteIdent(l.fk->columns[c]), parentRef,
                                                   quoteIdent(l.fk->parentColumns[c]));
    return terms;
}

// --- multi-table UPDATE ------------------------------------------------------------------------

struct UpdateEntry {
    QString table;  // without owner
    QString alias;
    QString text;   // as written: [owner.]table [AS alias]
    // The name the rewritten statements use for this table: its alias when present, else the
    // table.
    QString ref() const { return quoteIdent(alias.isEmpty() ? table : alias); }
};

struct SetItem {
    // One SET assignment: qualifier only for "q.col = expr"; expr is the right-hand text as
    // written.
    QString qualifier, column, expr;
    // Index into the entries list of the table that owns the column; -1 until resolved below.
    int entry = -1;
};

// The statements that carry out an UPDATE naming several tables, or with qualified SET
// columns; empty when the statement is SQLite's as it is.
QStringList planUpdate(StatementContext& ctx, bool* snapshot) {
    const QList<Token>& t = ctx.tokens;
    const QString& sql = ctx.sql;
    const int end = statementEnd(t);
    const QList<int> d = levels(t);
    QList<UpdateEntry> entries;
    QStringList joinTerms;   // of "a KEY JOIN b" and "a JOIN b ON ...": they go to the WHERE
    enum class Join { None, Key, On } join = Join::None;
    // Token 0 is UPDATE; the table list starts right after it.
    int i = 1;
    for (;;) {
        // Anything that is not a table reference here ends the rewrite, leaving the statement for
        // SQLite.
        const int n = nameAt(t, i);
        if (n < 0) return {};
        UpdateEntry e;
        e.table = t[n].value();
        int k = n + 1;
        e.alias = aliasAt(t, k, end);
        e.text = sliceText(sql, t, i, k);
        entries.append(e);
        i = k;
        // A key join links the entry just added to the one before it only, so "a KEY JOIN b KEY
        // JOIN c" links a-b and b-c.
        if (join == Join::Key) {
            const UpdateEntry& left = entries[entries.size() - 2];
            joinTerms << keyJoinTerms(ctx.catalog(), left.table, left.alias, e.table, e.alias, sql);
        } else if (join == Join::On) {
            // The ON condition runs to the next SET, JOIN, KEY, INNER or comma at its own level:
            // "a JOIN b ON a.k = b.k SET ..." adds "(a.k = b.k)".
            if (i >= end || !t[i].is("on")) return {};
            int c = ++i;
            while (c < end && !(d[c] == d[i] && (t[c].is("set") || t[c].is("join") || t[c].is("key") ||
                                                 t[c].is("inner") || t[c].isPunct(","))))
                ++c;
            joinTerms << QStringLiteral("(") + sliceText(sql, t, i, c) + QStringLiteral(")");
            i = c;
        }
        join = Join::None;
        if (i < end && t[i].isPunct(",")) { ++i; continue; }
        if (i + 1 < end && t[i].is("key") && t[i + 1].is("join")) { i += 2; join = Join::Key; continue; }
        if (i + 1 < end && t[i].is("inner") && t[i + 1].is("join")) { i += 2; join = Join::On; continue; }
        if (i < end && t[i].is("join")) { ++i; join = Join::On; continue; }
        break;
    }
    // An UPDATE without SET is left for SQLite to report.
    if (i >= end || !t[i].is("set")) return {};
    ++i;
    int fromIdx = -1, whereIdx = -1;
    QList<SetItem> items;
    int itemStart = i;
    bool qualified = false;
    // The loop goes up to `end` inclusive so the last item is closed at the end; items split at
    // top-level commas and stop at a top-level FROM or WHERE.
    for (int k = i; k <= end; ++k) {
        const bool stop = k == end || (d[k] == 0 && (t[k].is("from") || t[k].is("where")));
        if (stop || (d[k] == 0 && t[k].isPunct(","))) {
            SetItem s;
            const int a = itemStart;
            // The qualified shape is tested first, since "q.col = x" would otherwise fail the
            // plain "col =" test.
            if (a + 3 < k && t[a].isName() && t[a + 1].isPunct(".") && t[a + 2].isName() &&
                t[a + 3].isPunct("=")) {
                s.qualifier = t[a].value();
                s.column = t[a + 2].value();
                s.expr = sliceText(sql, t, a + 4, k);
                qualified = true;
            } else if (a + 1 < k && t[a].isName() && t[a + 1].isPunct("=")) {
                s.column = t[a].value();
                s.expr = sliceText(sql, t, a + 2, k);
            } else {
                return {};  // not a shape this rewrite knows: SQLite reports it
            }
            items.append(s);
            itemStart = k + 1;
        }
        if (stop) {
            if (k < end && t[k].is("from")) fromIdx = k;
            if (k < end && t[k].is("where")) whereIdx = k;
            break;
        }
    }
    // A WHERE following a FROM list is searched for at the top level only, so a subquery's WHERE
    // does not end the list.
    if (fromIdx >= 0) {
        for (int k = fromIdx; k < end; ++k)
            if (d[k] == 0 && t[k].is("where")) { whereIdx = k; break; }
    }
    // One table with plain column names is already valid SQLite.
    if (entries.size() == 1 && !qualified) return {};

    // Which table each SET column belongs to.
    for (SetItem& s : items) {
        QList<int> owners;
        for (int e = 0; e < entries.size(); ++e) {
            // A qualifier matches an entry's alias, or its table name when that entry has no
            // alias; a plain column belongs to each listed table that has it.
            if (!s.qualifier.isEmpty()) {
                if (sameName(s.qualifier, entries[e].alias) ||
                    (entries[e].alias.isEmpty() && sameName(s.qualifier, entries[e].table)))
                    owners << e;
            } else if (const TableInfo* ti = ctx.table(entries[e].table)) {
                if (ti->columnIndex(s.column) >= 0) owners << e;
            }
        }
        // A column with no owner, or with several, is reported through ctx.fail before an owner is
        // picked.
        if (owners.isEmpty()) ctx.fail(QStringLiteral("Column '%1' not found").arg(s.column));
        if (owners.size() > 1)
            ctx.fail(QStringLiteral("Column '%1' found in more than one table -- need a correlation name")
                         .arg(s.column));
        s.entry = owners.first();
    }
    // The distinct tables receiving assignments, in the order their first SET item appears.
    QList<int> targets;
    for (const SetItem& s : items)
        if (!targets.contains(s.entry)) targets << s.entry;

    const QString fromExtra = fromIdx >= 0 ? sliceText(sql, t, fromIdx + 1, whereIdx >= 0 ? whereIdx : end) : QString();
    QString where = whereIdx >= 0 ? QStringLiteral(" ") + sliceText(sql, t, whereIdx, end) : QString();
    // Join conditions become the WHERE, with any written WHERE joined after them: term "(a.k =
    // b.k)" and "WHERE x = 1" give " WHERE (a.k = b.k) AND (x = 1)".
    if (!joinTerms.isEmpty())
        where = QStringLiteral(" WHERE ") + joinTerms.join(QStringLiteral(" AND ")) +
                (whereIdx >= 0 ? QStringLiteral(" AND (") + sliceText(sql, t, whereIdx + 1, end) + ')' : QString());

    // One updated table: SQLite's UPDATE ... FROM does it in one statement. "UPDATE a, b SET a.x =
    // b.y WHERE a.k = b.k" becomes roughly "UPDATE a SET x = b.y FROM b WHERE a.k = b.k", the
    // qualifier dropped from the column.
    if (targets.size() == 1) {
        const int target = targets.first();
        QStringList sets, from;
        for (const SetItem& s : items) sets << quoteIdent(s.column) + QStringLiteral(" = ") + s.expr;
        for (int e = 0; e < entries.size(); ++e)
            if (e != target) from << entries[e].text;
        if (!fromExtra.isEmpty()) from << fromExtra;
        const UpdateEntry& te = entries[target];
        QString out = QStringLiteral("UPDATE ") + quoteIdent(te.table) +
                      (te.alias.isEmpty() ? QString() : QStringLiteral(" AS ") + quoteIdent(te.alias)) +
                      QStringLiteral(" SET ") + sets.join(QStringLiteral(", "));
        if (!from.isEmpty()) out += QStringLiteral(" FROM ") + from.join(QStringLiteral(", "));
        *snapshot = false;
        return {out + where};
    }

    // Columns of several tables: every new value is computed from the rows as they were,
    // then each table is updated from that snapshot.
    QStringList cols, from;
    // The snapshot holds each target's rowid as __r<j> and each SET value as __v<m>: two targets
    // and three items give __r0, __r1, __v0, __v1, __v2.
    for (int j = 0; j < targets.size(); ++j)
        cols << entries[targets[j]].ref() + QStringLiteral(".rowid AS __r%1").arg(j);
    for (int m = 0; m < items.size(); ++m)
        cols << QStringLiteral("(%1) AS __v%2").arg(items[m].expr).arg(m);
    for (const UpdateEntry& e : entries) from << e.text;
    if (!fromExtra.isEmpty()) from << fromExtra;
    QStringList out;
    // The first statement is the snapshot SELECT; the UPDATEs below read its rows back from
    // temp.__vix_upd by those column names.
    out << QStringLiteral("SELECT ") + cols.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") +
               from.join(QStringLiteral(", ")) + where;
    for (int j = 0; j < targets.size(); ++j) {
        const QString table = quoteIdent(entries[targets[j]].table);
        QStringList sets;
        for (int m = 0; m < items.size(); ++m) {
            if (items[m].entry != targets[j]) continue;
            // Each column takes the snapshot value for its row; LIMIT 1 picks one value when the
            // join produced that row more than once.
            sets << QStringLiteral("%1 = (SELECT __v%2 FROM temp.__vix_upd WHERE __r%3 = %4.rowid LIMIT 1)")
                        .arg(quoteIdent(items[m].column)).arg(m).arg(j).arg(table);
        }
        // Only rows that appear in the snapshot are touched, so rows left out by the join keep
        // their values.
        out << QStringLiteral("UPDATE %1 SET %2 WHERE rowid IN (SELECT __r%3 FROM temp.__vix_upd)")
                   .arg(table, sets.join(QStringLiteral(", "))).arg(j);
    }
    *snapshot = true;
    return out;
}

// The remaining text rewrites, then the common pre-pass: SQLite text.
QString finish(StatementContext& ctx, QString text) {
    // A token scan decides which rewrites are needed, so text without KEY JOIN, TOP/FIRST or
    // "(SELECT" is spared those passes.
    const QList<Token> t = tokenize(text);
    bool keyJoin = false, top = false, subquery = false;
    for (int k = 0; k < t.size(); ++k) {
        if (t[k].is("key") && k + 1 < t.size() && t[k + 1].is("join")) keyJoin = true;
        if ((t[k].is("top") || t[k].is("first")) && k > 0 &&
            (t[k - 1].is("select") || t[k - 1].is("distinct") || t[k - 1].is("all")))
            top = true;
        if (k > 0 && t[k].isPunct("(") && k + 1 < t.size() && t[k + 1].is("select")) subquery = true;
    }
    // Key joins were given their ON terms with the expressions (expressions.cpp), which sees
    // the tables of both sides; a KEY JOIN left here is one that pass did not see.
    if (keyJoin) text = rewriteKeyJoin(text, ctx.catalog());
    // The subquery guard runs before rewriteTop because it skips subqueries that still start with
    // TOP or FIRST; once rewriteTop turns them into LIMIT they would look scalar.
    if (subquery) text = guardScalarSubqueries(text);
    if (top) text = rewriteTop(text);
    // prepassDml gets a fresh context over the rewritten text and new tokens; the caller's context
    // keeps the text it came with.
    StatementContext sub{ctx.engine, ctx.conn, text, ctx.params, tokenize(text)};
    QString out = prepassDml(sub);
    // A statement the pre-pass marks uncacheable makes the whole statement uncacheable.
    if (!sub.cacheable) ctx.cacheable = false;
    return out;
}

}  // namespace

// --- pure rewrites ---------------------------------------------------------------------------

namespace {

// Builds " LIMIT n [OFFSET m-1]" from TOP at `top` and returns the token after the clause: "TOP 10
// START AT 5" gives " LIMIT 10 OFFSET 4", and "TOP ALL" gives " LIMIT -1", which SQLite reads as
// no limit.
int rowLimitation(const QString& sql, const QList<Token>& t, int top, int end, QString* limit) {
    // TOP { ALL | n } [ START AT m ]: n and m whole numbers, m from 1.
    auto number = [&](int k, const char* what) {
        // The token must be a number with no decimal point or exponent; a parameter or expression
        // is rejected too.
        if (k >= end || t[k].kind != TokenKind::Number || t[k].text.contains('.') || t[k].text.contains('e') ||
            t[k].text.contains('E'))
            throw Error(QStringLiteral("%1 other than a whole number is not supported by the embedded server").arg(QLatin1String(what)),
                        sql);
        bool ok = false;
        const qint64 v = t[k].text.toLongLong(&ok);
        // toLongLong fails for numbers beyond 64 bits, which is reported as out of range.
        if (!ok) throw Error(QStringLiteral("Value %1 out of range for %2").arg(t[k].text, QLatin1String(what)), sql);
        return v;
    };
    int k = top + 1;
    *limit = QStringLiteral(" LIMIT ");
    if (k < end && t[k].is("all")) {
        *limit += QStringLiteral("-1");
    } else {
        *limit += QString::number(number(k, "TOP"));
    }
    // Steps past the number, or past ALL.
    ++k;
    if (k + 1 < end && t[k].is("start") && t[k + 1].is("at")) {
        const qint64 at = number(k + 2, "START AT");
        if (at < 1) throw Error(QStringLiteral("START AT %1: the first row to return must be 1 or later").arg(at), sql);
        *limit += QStringLiteral(" OFFSET %1").arg(at - 1);
        k += 3;
    }
    return k;
}

// FIRST or TOP ... after DELETE or UPDATE: its LIMIT text, and the token after it.
int dmlRowLimitation(const QString& sql, const QList<Token>& t, int end, QString* limit) {
    // TOP or FIRST counts only right after the keyword. With neither, 1 is returned so the caller
    // reads on from token 1 with an empty limit; FIRST gives " LIMIT 1" and token 2.
    if (1 < end && t[1].is("top")) return rowLimitation(sql, t, 1, end, limit);
    if (1 < end && t[1].is("first")) {
        *limit = QStringLiteral(" LIMIT 1");
        return 2;
    }
    return 1;
}

// ORDER BY at the statement's own level, from `from`; `end` when there is none.
int orderByAt(const QList<Token>& t, const QList<int>& d, int from, int end) {
    // Only level 0 counts, so an ORDER BY inside a subquery is ignored.
    for (int k = from; k + 1 < end; ++k)
        if (d[k] == 0 && t[k].is("order") && t[k + 1].is("by")) return k;
    return end;
}

}  // namespace

// Each SELECT with TOP or FIRST, after an optional DISTINCT or ALL, loses that clause and gets its
// LIMIT at the end of its own query.
QString rewriteTop(const QString& sql) {
    const QList<Token> t = tokenize(sql);
    const QList<int> d = levels(t);
    const int end = statementEnd(t);
    Splicer out(sql);
    for (int k = 0; k < end; ++k) {
        if (!t[k].is("select")) continue;
        int j = k + 1;
        if (j < end && (t[j].is("distinct") || t[j].is("all"))) ++j;
        QString limit;
        int to = j;
        if (j < end && t[j].is("top")) {
            to = rowLimitation(sql, t, j, end, &limit);
        } else if (j < end && t[j].is("first")) {
            limit = QStringLiteral(" LIMIT 1");
            to = j + 1;
        } else {
            continue;
        }
        // The removed span runs from TOP or FIRST through the clause's last token.
        out.replace(t[j].pos, t[to - 1].end() - t[j].pos, QString());
        int e = to;
        while (e < end && d[e] >= d[k]) ++e;
        out.insert(t[e - 1].end(), limit);
    }
    return out.result();
}

// Wraps a scalar subquery's single result column in __vix_one, so that more rows than one raise an
// error where SQLite would quietly use the first.
QString guardScalarSubqueries(const QString& sql) {
    const QList<Token> t = tokenize(sql);
    // The server's own exact SUM and AVG of NUMERIC values are aggregates too.
    static const std::initializer_list<const char*> aggregates = {
        "count", "sum", "min", "max", "avg", "list", "group_concat", "total", "stddev", "variance",
        "__vix_dsum", "__vix_davg"};
    Splicer out(sql);
    // One flag per open parenthesis, true while the tokens at that level are in a FROM list; the
    // outermost entry is never removed.
    QList<bool> inFrom{false};
    for (int k = 0; k < t.size(); ++k) {
        const Token& tk = t[k];
        if (tk.isPunct(")")) {
            if (inFrom.size() > 1) inFrom.removeLast();
            continue;
        }
        // FROM starts a table list at the current level; a later clause word or ';' ends it.
        if (tk.is("from")) { inFrom.last() = true; continue; }
        if (tk.isPunct(";")) { inFrom.last() = false; continue; }
        if (isAnyWord(tk, {"where", "group", "having", "order", "union", "except", "intersect", "limit"})) {
            inFrom.last() = false;
            continue;
        }
        if (!tk.isPunct("(")) continue;
        const bool fromList = inFrom.last();
        // Every '(' opens a level, subquery or not, so the ')' that pops it stays paired.
        inFrom.append(false);
        if (k == 0 || k + 1 >= t.size() || !t[k + 1].is("select")) continue;
        const Token& prev = t[k - 1];
        // Left alone where a subquery may return many rows: after IN, EXISTS, ANY, ALL or SOME, as
        // a derived table after FROM, JOIN or a comma in a FROM list, after AS, after a set
        // operator or ')', and after "INTO name".
        if (isAnyWord(prev, {"in", "exists", "any", "all", "some", "from", "join", "as", "union",
                             "intersect", "except"}) ||
            prev.isPunct(")") || (prev.isPunct(",") && fromList) ||
            (prev.isName() && k >= 2 && t[k - 2].is("into")))
            continue;
        const int close = matchingParen(t, k);
        if (close < 0) continue;
        // The subquery's own top level.
        int j = k + 2;
        int distinctTok = -1;
        if (j < close && t[j].is("distinct")) distinctTok = j++;
        else if (j < close && t[j].is("all")) ++j;
        // TOP, FIRST, '*' and an empty select list are not wrapped.
        if (j >= close || t[j].is("top") || t[j].is("first") || t[j].isPunct("*")) continue;
        int fromIdx = close, depth = 0;
        bool simple = true;
        // Depth here is relative to the subquery, so 0 is its own top level. Several columns, an
        // aggregate call or '*' in the select list, or a GROUP, HAVING, set operator, ORDER or
        // LIMIT after FROM, leave the subquery as it is.
        for (int m = j; m < close; ++m) {
            if (t[m].isPunct("(")) ++depth;
            else if (t[m].isPunct(")")) --depth;
            if (depth == 0 && fromIdx == close && t[m].is("from")) fromIdx = m;
            if (fromIdx == close) {  // in the select list
                if (depth == 0 && t[m].isPunct(",")) simple = false;
                if (t[m].kind == TokenKind::Identifier && m + 1 < close && t[m + 1].isPunct("(") &&
                    isAnyWord(t[m], aggregates))
                    simple = false;
                if (t[m].isPunct("*")) simple = false;
            } else if (depth == 0 && isAnyWord(t[m], {"group", "having", "union", "except", "intersect",
                                                      "order", "limit"})) {
                simple = false;
            }
        }
        // A SELECT with FROM straight after it has no item to wrap; one without FROM runs to the
        // ')', so "(SELECT 1)" is wrapped whole.
        if (!simple || fromIdx == j) continue;
        // The item's alias stays outside the call: "AS name", or a name after an operand.
        int itemEnd = fromIdx;
        auto aliasName = [&](const Token& a) {
            return a.kind == TokenKind::QuotedIdentifier || (a.kind == TokenKind::Identifier && !isReservedWord(a));
        };
        // "e.name AS n" ends the call before AS, giving "__vix_one(e.name) AS n"; "price p" ends
        // it before p. A single-token item is never shortened.
        if (itemEnd - 2 >= j && aliasName(t[itemEnd - 1])) {
            const Token& before = t[itemEnd - 2];
            if (before.is("as")) {
                // AS needs at least one token before it to leave something inside the call.
                if (itemEnd - 3 >= j) itemEnd -= 2;
            } else if (before.isPunct(")") || before.kind == TokenKind::Number || before.kind == TokenKind::String ||
                       before.kind == TokenKind::Parameter || before.is("end") || aliasName(before)) {
                itemEnd -= 1;
            }
        }
        // DISTINCT moves inside the call, so the aggregate sees each value once: three rows that
        // all hold 5 count as one and return 5.
        if (distinctTok >= 0) out.remove(t[distinctTok]);
        out.insert(t[j].pos, distinctTok >= 0 ? QStringLiteral("__vix_one(DISTINCT ") : QStringLiteral("__vix_one("));
        out.insert(t[itemEnd - 1].end(), QStringLiteral(")"));
    }
    return out.result();
}

// "DELETE [TOP n | FIRST] [FROM] t [alias] [FROM list] [WHERE] [ORDER BY]" becomes a plain DELETE
// choosing rowids through a subquery, which carries the list, the condition, the order and the
// limit.
QString rewriteDeleteFrom(const QString& sql) {
    const QList<Token> t = tokenize(sql);
    const int end = statementEnd(t);
    if (end == 0 || !t[0].is("delete")) return sql;
    QString limit;
    int i = dmlRowLimitation(sql, t, end, &limit);
    if (i < end && t[i].is("from")) ++i;
    const int n = nameAt(t, i);
    if (n < 0) return sql;
    const QString table = t[n].value();
    i = n + 1;
    const QString alias = aliasAt(t, i, end);
    const QList<int> d = levels(t);
    const int orderIdx = orderByAt(t, d, i, end);
    const bool listed = i < end && t[i].is("from");
    // No FROM list, limit or ORDER BY: the statement is already SQLite's.
    if (!listed && limit.isEmpty() && orderIdx == end) return sql;  // a plain DELETE
    const int listStart = listed ? i + 1 : i;
    int whereIdx = orderIdx;
    for (int k = listStart; k < orderIdx; ++k)
        if (d[k] == 0 && t[k].is("where")) { whereIdx = k; break; }
    // Without a FROM list only WHERE or ORDER BY may follow the table and alias.
    if (!listed && whereIdx != i) return sql;  // not a shape known here: SQLite reports it

    // Is the deleted table one of the joined ones? Then that instance is the one deleted.
    QString ref, list;
    if (listed) {
        for (int k = listStart; k < whereIdx && ref.isEmpty(); ++k) {
            // An entry starts at the list's start or after a top-level comma or JOIN; the loop
            // stops at the first entry matching the deleted table.
            const bool entryStart = k == listStart || (d[k] == 0 && (t[k - 1].isPunct(",") || t[k - 1].is("join")));
            if (!entryStart) continue;
            const int nm = nameAt(t, k);
            if (nm < 0) continue;
            int a = nm + 1;
            const QString entryAlias = aliasAt(t, a, whereIdx);
            // An entry matches by alias, or by table name when either side lacks an alias or both
            // aliases agree.
            if ((!alias.isEmpty() && sameName(entryAlias, alias)) ||
                (sameName(t[nm].value(), table) && (alias.isEmpty() || entryAlias.isEmpty() || sameName(entryAlias, alias))))
                ref = entryAlias.isEmpty() ? t[nm].value() : entryAlias;
        }
        list = sliceText(sql, t, listStart, whereIdx);
    }
    // A deleted table absent from the list is put first in it: "DELETE t FROM u WHERE ..." selects
    // t.rowid FROM t, u.
    if (ref.isEmpty()) {
        const QString own = quoteIdent(table) + (alias.isEmpty() ? QString() : QStringLiteral(" ") + quoteIdent(alias));
        list = list.isEmpty() ? own : own + QStringLiteral(", ") + list;
        ref = alias.isEmpty() ? table : alias;
    }
    QString out = QStringLiteral("DELETE FROM %1 WHERE rowid IN (SELECT %2.rowid FROM %3")
                      .arg(quoteIdent(table), quoteIdent(ref), list);
    if (whereIdx < orderIdx) out += QStringLiteral(" ") + sliceText(sql, t, whereIdx, orderIdx);
    if (orderIdx < end) out += QStringLiteral(" ") + sliceText(sql, t, orderIdx, end);
    // The limit goes inside the subquery after ORDER BY: "DELETE TOP 2 FROM t ORDER BY id" gives
    // "DELETE FROM t WHERE rowid IN (SELECT t.rowid FROM t ORDER BY id LIMIT 2)", names quoted.
    return out + limit + QStringLiteral(")");
}

// An UPDATE with TOP, FIRST or ORDER BY becomes one choosing its rows by rowid, as
// rewriteDeleteFrom does for DELETE.
QString rewriteLimitedUpdate(const QString& sql) {
    const QList<Token> t = tokenize(sql);
    const int end = statementEnd(t);
    if (end == 0 || !t[0].is("update")) return sql;
    const QList<int> d = levels(t);
    QString limit;
    const int first = dmlRowLimitation(sql, t, end, &limit);
    int set = end;
    // Only a top-level SET counts, so the search is not misled by a SET inside parentheses before
    // it.
    for (int k = first; k < end; ++k)
        if (d[k] == 0 && t[k].is("set")) { set = k; break; }
    const int orderIdx = orderByAt(t, d, set, end);
    if (limit.isEmpty() && orderIdx == end) return sql;
    const int n = nameAt(t, first);
    int i = n + 1;
    const QString alias = n < 0 ? QString() : aliasAt(t, i, end);
    int fromIdx = -1, whereIdx = orderIdx;
    for (int k = set; k < orderIdx; ++k) {
        if (d[k] != 0) continue;
        if (t[k].is("from") && fromIdx < 0) fromIdx = k;
        if (t[k].is("where")) { whereIdx = k; break; }
    }
    // Accepted only when a single table and its alias come right before SET and no FROM list
    // follows.
    if (n < 0 || i != set || fromIdx >= 0)
        throw Error(QStringLiteral("UPDATE with TOP, FIRST or ORDER BY of more than one table is not supported by the embedded server"),
                    sql);
    const QString table = quoteIdent(t[n].value());
    const QString ref = alias.isEmpty() ? table : quoteIdent(alias);
    // "UPDATE TOP 1 emp SET pay = 0 ORDER BY pay DESC" becomes "UPDATE emp SET pay = 0 WHERE rowid
    // IN (SELECT emp.rowid FROM emp ORDER BY pay DESC LIMIT 1)"; the SET text is copied through
    // the WHERE, and an alias is used both outside and inside.
    QString out = QStringLiteral("UPDATE %1%2 %3 WHERE rowid IN (SELECT %4.rowid FROM %1%5")
                      .arg(table, alias.isEmpty() ? QString() : QStringLiteral(" AS ") + ref,
                           sliceText(sql, t, set, whereIdx), ref, alias.isEmpty() ? QString() : QStringLiteral(" ") + ref);
    if (whereIdx < orderIdx) out += QStringLiteral(" ") + sliceText(sql, t, whereIdx, orderIdx);
    if (orderIdx < end) out += QStringLiteral(" ") + sliceText(sql, t, orderIdx, end);
    return out + limit + QStringLiteral(")");
}

QString rewriteTruncate(const QString& sql) {
    const QList<Token> t = tokenize(sql);
    const int end = statementEnd(t);
    // Only "TRUNCATE TABLE [owner.]name" with nothing after it is rewritten; the owner is dropped.
    if (end < 3 || !t[0].is("truncate") || !t[1].is("table")) return sql;
    const int n = nameAt(t, 2);
    if (n < 0 || n + 1 != end) return sql;
    return QStringLiteral("DELETE FROM ") + quoteIdent(t[n].value());
}

namespace {

// A JOIN written without ON or USING, and without KEY, NATURAL or CROSS before it: the real
// server takes it for a key join. Answers the index of such a JOIN from `from`, or -1.
int bareJoinAt(const QList<Token>& t, int from, int end) {
    // Starts at 1 or later because the token before JOIN is looked at.
    for (int k = std::max(from, 1); k < end; ++k) {
        if (!t[k].is("join")) continue;
        int before = k - 1;
        // OUTER is stepped over, so the check reaches the word before it.
        if (t[before].is("outer")) --before;
        if (before >= 0 && (t[before].is("key") || t[before].is("natural") || t[before].is("cross"))) continue;
        const int rn = nameAt(t, k + 1);
        if (rn < 0) return k;   // a join of a parenthesised part: checked by the caller
        int q = rn + 1;
        // The alias is only skipped, to reach an ON or USING after it.
        aliasAt(t, q, end);
        if (q < end && (t[q].is("on") || t[q].is("using"))) continue;
        return k;
    }
    return -1;
}

}  // namespace

// True when the statement has a join that rewriteBareJoins would turn into a key join.
bool hasBareJoin(const QString& sql) {
    const QList<Token> t = tokenize(sql);
    return bareJoinAt(t, 1, statementEnd(t)) >= 0;
}

QString rewriteBareJoins(const QString& sql) {
    const QList<Token> t = tokenize(sql);
    const int end = statementEnd(t);
    Splicer out(sql);
    // Each bare join found is handled, and the search resumes after it.
    for (int k = bareJoinAt(t, 1, end); k >= 0; k = bareJoinAt(t, k + 1, end)) {
        // A join word before JOIN decides the case: INNER is replaced by KEY, while LEFT, RIGHT,
        // FULL or OUTER raise an error, so "LEFT OUTER JOIN b" is rejected.
        const bool inner = t[k - 1].is("inner");
        if (!inner && (t[k - 1].is("outer") || t[k - 1].is("left") || t[k - 1].is("right") || t[k - 1].is("full")))
            throw Error(QStringLiteral("An outer join without ON is a key join on SQL Anywhere and is not served "
                                       "here: name its join condition with ON"),
                        sql);
        if (nameAt(t, k + 1) < 0)
            throw Error(QStringLiteral("A join without ON of a parenthesised part is not served: name its "
                                       "join condition with ON"),
                        sql);
        // "a JOIN b" and "a INNER JOIN b" become "a KEY JOIN b".
        if (inner) out.replace(t[k - 1], QStringLiteral("KEY"));
        else out.insert(t[k].pos, QStringLiteral("KEY "));
    }
    return out.result();
}

QString rewriteKeyJoin(const QString& sql, const Catalog& catalog) {
    const QList<Token> t = tokenize(sql);
    const int end = statementEnd(t);
    Splicer out(sql);
    for (int k = 1; k + 2 < end; ++k) {
        if (!(t[k].is("key") && t[k + 1].is("join"))) continue;
        // Left side: table [[AS] alias] just before KEY.
        int p = k - 1;
        QString leftAlias, leftTable;
        if (!t[p].isName()) throw Error(QStringLiteral("Syntax error near 'KEY JOIN'"), sql);
        // "t AS a": the alias is the last name and the table is two tokens back.
        if (p >= 1 && t[p - 1].is("as") && p >= 2) {
            leftAlias = t[p].value();
            leftTable = t[p - 2].value();
        } else if (p >= 1 && t[p - 1].isName() && !isClauseWord(t[p - 1])) {
            leftAlias = t[p].value();
            leftTable = t[p - 1].value();
        } else {
            leftTable = t[p].value();
        }
        // Right side: [owner.]table [[AS] alias].
        const int rn = nameAt(t, k + 2);
        if (rn < 0) throw Error(QStringLiteral("Syntax error near 'KEY JOIN'"), sql);
        int q = rn + 1;
        const QString rightAlias = aliasAt(t, q, end);
        const QString rightTable = t[rn].value();

        const QStringList terms = keyJoinTerms(catalog, leftTable, leftAlias, rightTable, rightAlias, sql);
        // Dropping KEY leaves a plain JOIN, with the ON after the right side's alias: "emp e JOIN
        // dept d ON (e.dept_id = d.id)".
        out.remove(t[k]);
        out.insert(t[q - 1].end(), QStringLiteral(" ON (") + terms.join(QStringLiteral(" AND ")) + ')');
    }
    return out.result();
}

// --- glue ------------------------------------------------------------------------------------

void registerServerFunctions(sqlite3* db) {
    // The messages are static so the pointers passed as user data outlive every connection.
    static const char kSubquery[] = "Subquery cannot return more than one row";
    static const char kInto[] = "SELECT returns more than one row";
    // Both names share one aggregate; the user data alone picks the error message oneFinal raises.
    sqlite3_create_function_v2(db, "__vix_one", 1, SQLITE_UTF8, const_cast<char*>(kSubquery), nullptr, oneStep, oneFinal,
                               nullptr);
    // A trigger's SELECT ... INTO (trigger_translate.cpp).
    sqlite3_create_function_v2(db, "__vix_into", 1, SQLITE_UTF8, const_cast<char*>(kInto), nullptr, oneStep, oneFinal,
                               nullptr);
    registerDateFunction(db);
    registerSaFunctions(db);
    registerTriggerVariables(db);
    registerRecursionFunction(db);
}

void createProcedureTable(sqlite3* db) {
    // NOCASE on the primary key makes procedure names unique regardless of case.
    execSql(db, QStringLiteral("CREATE TABLE IF NOT EXISTS main.__vix_procedure ("
                               "proc_name TEXT NOT NULL PRIMARY KEY COLLATE NOCASE, "
                               "proc_defn TEXT NOT NULL, creator TEXT)"));
}

QString storedFunction(sqlite3* db, const QString& name) {
    // Empty when the table does not exist; the comparison uses the column's NOCASE collation, so
    // the name comes back as stored.
    if (!mainTableExists(db, "__vix_procedure")) return {};
    return scalar(db, QStringLiteral("SELECT proc_name FROM main.__vix_procedure WHERE proc_name = ?1"), {name})
        .toString();
}

void storedFunctionsChanged(Engine& engine) {
    // Clears the engine's stored-function names and advances its generation.
    engine.forgetStoredFunctionNames();
    engine.bumpGeneration();
}

QString rewriteQueryText(StatementContext& ctx, const QString& select) {
    // Expressions are translated first; that pass gives key joins their ON terms, and finish then
    // sees the text it produces.
    return finish(ctx, translateExpressions(ctx, select));
}

DmlPlan planDml(StatementContext& ctx) {
    (void)kFunctionsRegistered;
    const QList<Token>& t = ctx.tokens;
    // No tokens: the pre-pass alone.
    if (t.isEmpty()) return {prepassDml(ctx), {}, {}};

    QStringList statements;
    bool snapshot = false;
    if (t[0].is("update")) {
        // TOP, FIRST and ORDER BY choose the rows by their rowids; the rest as any UPDATE.
        if (const QString limited = rewriteLimitedUpdate(ctx.sql); limited != ctx.sql) {
            ctx.sql = limited;
            ctx.tokens = tokenize(limited);
        }
        statements = planUpdate(ctx, &snapshot);
    } else if (t[0].is("truncate")) {
        // TRUNCATE is always listed, even when its text is unchanged.
        statements << rewriteTruncate(ctx.sql);
    } else if (t[0].is("delete")) {
        const QString d = rewriteDeleteFrom(ctx.sql);
        if (d != ctx.sql) statements << d;
    }
    bool other = false;
    // A JOIN, TOP/FIRST or "(SELECT" means finish still has work on a statement no rewrite above
    // changed.
    for (int k = 0; k < t.size() && !other; ++k) {
        other = (t[k].is("join") && k > 0) ||
                ((t[k].is("top") || t[k].is("first")) && k > 0 &&
                 (t[k - 1].is("select") || t[k - 1].is("distinct") || t[k - 1].is("all"))) ||
                (k > 0 && t[k].isPunct("(") && k + 1 < t.size() && t[k + 1].is("select"));
    }
    // Neither a rewrite nor any such token: straight to the pre-pass.
    if (statements.isEmpty() && !other) return {prepassDml(ctx), {}, {}};
    if (statements.isEmpty()) statements << ctx.sql;
    // One statement: its text after finish is the whole plan.
    if (!snapshot) return {finish(ctx, statements.first()), {}, {}};

    // The snapshot (with the statement's parameters), then one UPDATE per table.
    DmlPlan plan;
    // Only the snapshot SELECT passes through finish, keeping the statement's parameters; the
    // UPDATEs are built from quoted names and snapshot columns.
    plan.snapshot = finish(ctx, statements.first());
    plan.updates = statements.mid(1);
    return plan;
}

}  // namespace server
