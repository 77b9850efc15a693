// CREATE VIEW / DROP VIEW, and CREATE FUNCTION / DROP FUNCTION.
//
// A view is checked when it is created, as the server checks it: every table and column it
// reads must exist. Afterwards it names what it names: each use compiles it against the tables
// that then bear those names, and a schema change never rewrites it; one that no longer
// compiles is refused, named, when used. Stored functions are kept with their text and run
// when a statement calls them (stored_functions.h).
#include "server/dml_rewrite.h"
#include "server/expressions.h"
#include "server/extensions.h"
#include "server/schema_ops.h"
#include "server/stored_functions.h"
#include "server/trigger_translate.h"

#include <QRegularExpression>

#include <sqlite3.h>

namespace server {

namespace {

[[noreturn]] void syntaxAt(StatementContext& ctx, int i) {
    ctx.fail(QStringLiteral("Syntax error near '%1'")
                 .arg(i < ctx.tokens.size() ? ctx.tokens[i].text : QStringLiteral("end of statement")));
}

// [owner.]name at token i; moves i past it.
QString objectName(StatementContext& ctx, int& i) {
    const QList<Token>& t = ctx.tokens;
    if (i >= t.size() || !t[i].isName()) syntaxAt(ctx, i);
    QString name = t[i++].value();
    if (i < t.size() && t[i].isPunct(".")) {
        ++i;
        if (i >= t.size() || !t[i].isName()) syntaxAt(ctx, i);
        name = t[i++].value();
    }
    return name;
}

bool trailingEnd(const StatementContext& ctx, int i) {
    return i >= ctx.tokens.size() || (ctx.tokens[i].isPunct(";") && i + 1 == ctx.tokens.size());
}

QString storedView(sqlite3* db, const QString& name) {
    return scalar(db, QStringLiteral("SELECT name FROM main.sqlite_schema WHERE type = 'view' AND "
                                     "name = ?1 COLLATE NOCASE"),
                  {name})
        .toString();
}

// A view's columns as the catalogue views list them, each typed as its column of origin, or by
// its expression; compiled as a query reads the view now. Throws when it does not compile.
QList<ColumnInfo> viewColumns(StatementContext& ctx, const QString& name, const QString& select) {
    const QList<SelectItemType> items = selectListTypes(ctx, select);
    bool star = false;
    for (const SelectItemType& it : items) star = star || it.star;
    const QByteArray probe = QStringLiteral("SELECT * FROM main.%1").arg(quoteIdent(name)).toUtf8();
    sqlite3_stmt* st = nullptr;
    if (const int rc = sqlite3_prepare_v2(ctx.db(), probe.constData(), int(probe.size()), &st, nullptr); rc != SQLITE_OK)
        throw sqliteError(ctx.db(), rc, ctx.sql);
    QList<ColumnInfo> columns;
    const int n = sqlite3_column_count(st);
    for (int k = 0; k < n; ++k) {
        ColumnInfo c;
        const char* table = sqlite3_column_table_name(st, k);
        const char* origin = sqlite3_column_origin_name(st, k);
        const TableInfo* t = table ? ctx.table(QString::fromUtf8(table)) : nullptr;
        const ColumnInfo* from = t && origin ? t->column(QString::fromUtf8(origin)) : nullptr;
        if (from) {
            c = *from;
            c.defaultText.reset();
            c.inPrimaryKey = false;
            c.shortRows = false;
        } else if (!star && k < items.size()) {
            c.type = items[k].type;
            c.width = items[k].width;
            c.scale = items[k].scale;
        } else {
            c.type = QStringLiteral("long varchar");
            c.width = 32767;
        }
        c.name = QString::fromUtf8(sqlite3_column_name(st, k));
        columns << c;
    }
    sqlite3_finalize(st);
    return columns;
}

// The view as the catalogue views list it: a row of SYSTABLE (type VIEW, its text as
// view_def) and its columns.
void listView(StatementContext& ctx, const QString& name, const QString& select) {
    TableInfo view;
    view.name = name;
    view.type = QStringLiteral("VIEW");
    view.columns = viewColumns(ctx, name, select);
    Catalog& cat = ctx.catalog();
    view.id = std::max(cat.nextTableId,
                       scalar(ctx.db(), QStringLiteral("SELECT coalesce(max(table_id), 0) + 1 FROM main.__vix_table"))
                           .toLongLong());
    Catalog::saveTable(ctx.db(), view);
    runSql(ctx.db(), QStringLiteral("INSERT OR REPLACE INTO main.__vix_meta(key, value) VALUES (?1, ?2)"),
           {QStringLiteral("view_def:%1").arg(view.id), ctx.sql.trimmed()}, ctx.sql);
}

void unlistView(StatementContext& ctx, const QString& name) {
    const QVariant id = scalar(ctx.db(), QStringLiteral("SELECT table_id FROM main.__vix_table WHERE table_name = ?1 "
                                                        "AND table_type = 'VIEW'"), {name});
    if (!id.isValid() || id.isNull()) return;   // a view made before views were listed
    Catalog::deleteTable(ctx.db(), id.toLongLong());
    runSql(ctx.db(), QStringLiteral("DELETE FROM main.__vix_meta WHERE key = ?1"),
           {QStringLiteral("view_def:%1").arg(id.toLongLong())}, ctx.sql);
}

}  // namespace

// CREATE VIEW [owner.]name [(col, ...)] AS select
Result handleCreateView(StatementContext& ctx) {
    const QList<Token>& t = ctx.tokens;
    int i = 2;  // CREATE VIEW
    const QString name = objectName(ctx, i);
    QString columns;
    if (i < t.size() && t[i].isPunct("(")) {
        QStringList cols;
        ++i;
        while (i < t.size() && !t[i].isPunct(")")) {
            if (!t[i].isName()) syntaxAt(ctx, i);
            cols << quoteIdent(t[i++].value());
            if (i < t.size() && t[i].isPunct(",")) ++i;
        }
        if (i >= t.size()) syntaxAt(ctx, i);
        ++i;
        columns = '(' + cols.join(',') + ')';
    }
    if (i >= t.size() || !t[i].is("as")) syntaxAt(ctx, i);
    ++i;
    if (i >= t.size()) syntaxAt(ctx, i);
    if (isPrivateName(name)) ctx.fail(QStringLiteral("View name '%1' is reserved").arg(name));
    if (ctx.catalog().find(name) || !storedView(ctx.db(), name).isEmpty())
        ctx.fail(QStringLiteral("Item '%1' already exists").arg(name));

    int last = int(t.size()) - 1;
    if (last >= 0 && t[last].isPunct(";")) --last;
    if (last >= 2 && t[last - 2].is("with") && t[last - 1].is("check") && t[last].is("option"))
        ctx.fail(QStringLiteral("WITH CHECK OPTION is not supported by the embedded server"));
    const QString select = ctx.sql.mid(t[i].pos);
    const QString body = rewriteQueryText(ctx, select);
    Savepoint sp(ctx.db());
    execSql(ctx.db(), QStringLiteral("CREATE VIEW %1%2 AS %3").arg(quoteIdent(name), columns, body), ctx.sql);
    // SQLite keeps a view without looking at it; reading it once finds what is missing.
    const QByteArray probe = QStringLiteral("SELECT * FROM %1").arg(quoteIdent(name)).toUtf8();
    sqlite3_stmt* st = nullptr;
    const int rc = sqlite3_prepare_v2(ctx.db(), probe.constData(), int(probe.size()), &st, nullptr);
    const QString msg = rc == SQLITE_OK ? QString() : QString::fromUtf8(sqlite3_errmsg(ctx.db()));
    sqlite3_finalize(st);
    if (!failureState(rc).isEmpty()) throw sqliteError(ctx.db(), rc, ctx.sql);
    if (rc != SQLITE_OK) ctx.fail(translateSqliteError(msg));
    listView(ctx, name, select);
    sp.release();
    const qint64 next = scalar(ctx.db(), QStringLiteral("SELECT max(table_id) + 1 FROM main.__vix_table")).toLongLong();
    ctx.engine.viewsCommitted(ctx.db());
    Catalog& cat = ctx.catalog();
    cat.nextTableId = std::max(cat.nextTableId, next);   // the view's number is taken
    return Result{};
}

// DROP VIEW [owner.]name
Result handleDropView(StatementContext& ctx) {
    int i = 2;
    const QString name = objectName(ctx, i);
    if (!trailingEnd(ctx, i)) syntaxAt(ctx, i);
    const QString stored = isPrivateName(name) ? QString() : storedView(ctx.db(), name);
    if (stored.isEmpty()) ctx.fail(QStringLiteral("View '%1' not found").arg(name));
    Savepoint sp(ctx.db());
    execSql(ctx.db(), QStringLiteral("DROP VIEW main.%1").arg(quoteIdent(stored)), ctx.sql);
    unlistView(ctx, stored);
    sp.release();
    ctx.engine.viewsCommitted(ctx.db());
    return Result{};
}

// CREATE FUNCTION [owner.]name (...) RETURNS type ... BEGIN ... END: kept, and run when a data
// statement calls it (stored_functions.h).
Result handleCreateFunction(StatementContext& ctx) {
    int i = 2;
    const QString name = objectName(ctx, i);
    if (i >= ctx.tokens.size() || !ctx.tokens[i].isPunct("(")) syntaxAt(ctx, i);
    bool returns = false;
    for (int k = i; k < ctx.tokens.size(); ++k) returns = returns || ctx.tokens[k].is("returns");
    if (!returns) ctx.fail(QStringLiteral("Syntax error: a function needs RETURNS"));
    if (isPrivateName(name)) ctx.fail(QStringLiteral("Function name '%1' is reserved").arg(name));
    // A body the server could not run is refused now, not at every call.
    checkStoredFunction(ctx.sql);
    Savepoint sp(ctx.db());
    createProcedureTable(ctx.db());
    if (!storedFunction(ctx.db(), name).isEmpty())
        ctx.fail(QStringLiteral("Item '%1' already exists").arg(name));
    runSql(ctx.db(),
           QStringLiteral("INSERT INTO main.__vix_procedure (proc_name, proc_defn, creator) "
                          "VALUES (?1, ?2, ?3)"),
           {name, ctx.sql, ctx.conn.userid}, ctx.sql);
    storedFunctionsChanged(ctx.engine);
    try {
        checkStoredFunctionRuns(ctx);
    } catch (...) {
        storedFunctionsChanged(ctx.engine);   // read again once the savepoint has undone the row
        throw;
    }
    sp.release();
    storedFunctionsChanged(ctx.engine);
    return Result{};
}

// DROP FUNCTION [owner.]name
Result handleDropFunction(StatementContext& ctx) {
    int i = 2;
    const QString name = objectName(ctx, i);
    if (!trailingEnd(ctx, i)) syntaxAt(ctx, i);
    const QString stored = storedFunction(ctx.db(), name);
    if (stored.isEmpty()) ctx.fail(QStringLiteral("Procedure '%1' not found").arg(name));
    runSql(ctx.db(), QStringLiteral("DELETE FROM main.__vix_procedure WHERE proc_name = ?1"), {stored},
           ctx.sql);
    storedFunctionsChanged(ctx.engine);
    return Result{};
}

namespace {

// The names a text holds, lower case.
QSet<QString> namesIn(const QString& text) {
    QSet<QString> out;
    try {
        for (const Token& t : tokenize(text))
            if (t.isName()) out.insert(t.value().toLower());
    } catch (const Error&) {
    }
    return out;
}

// The select of a CREATE VIEW statement: what follows its AS.
QString viewSelect(const QString& createSql) {
    const QList<Token> t = tokenize(createSql);
    int depth = 0;
    for (int k = 0; k < t.size(); ++k) {
        if (t[k].isPunct("(")) ++depth;
        else if (t[k].isPunct(")")) --depth;
        else if (depth == 0 && t[k].is("as")) return k + 1 < t.size() ? createSql.mid(t[k + 1].pos) : QString();
    }
    return {};
}

bool sameColumns(const QList<ColumnInfo>& a, const QList<ColumnInfo>& b) {
    if (a.size() != b.size()) return false;
    for (int k = 0; k < a.size(); ++k)
        if (a[k].name != b[k].name || a[k].type != b[k].type || a[k].width != b[k].width || a[k].scale != b[k].scale ||
            a[k].nullable != b[k].nullable)
            return false;
    return true;
}

struct Dependent {
    QString kind;    // "view" or "trigger"
    QString name;
    QString table;   // a trigger's table
    QString sql;
    QSet<QString> names;
};

// The views whose texts name one of `names`, and the views over those, in that order.
QList<Dependent> viewsNaming(sqlite3* db, QSet<QString> names) {
    QList<Dependent> all, out;
    const Result views = runSql(db, QStringLiteral("SELECT name, sql FROM main.sqlite_schema WHERE type = 'view'"));
    for (const QVariantList& r : views.rows)
        if (!isPrivateName(r[0].toString()))
            all << Dependent{QStringLiteral("view"), r[0].toString(), {}, r[1].toString(), namesIn(r[1].toString())};
    QSet<int> taken;
    for (bool more = true; more;) {
        more = false;
        for (int k = 0; k < all.size(); ++k) {
            if (taken.contains(k) || !all[k].names.intersects(names)) continue;
            taken.insert(k);
            out << all[k];
            names.insert(all[k].name.toLower());
            more = true;
        }
    }
    return out;
}

// The views and triggers a statement naming `names` reaches, in the order it reaches them: a
// view it names (or a reached text names), and for a statement that `writes`, a trigger of a
// table it names.
QList<Dependent> reachedFrom(Engine& engine, sqlite3* db, QSet<QString> names, bool writes) {
    QList<Dependent> all;
    if (!engine.viewNames(db).isEmpty()) {
        const Result views = runSql(db, QStringLiteral("SELECT name, sql FROM main.sqlite_schema WHERE type = 'view'"));
        for (const QVariantList& r : views.rows)
            if (!isPrivateName(r[0].toString()))
                all << Dependent{QStringLiteral("view"), r[0].toString(), {}, r[1].toString(), namesIn(r[1].toString())};
    }
    if (writes)
        for (const Engine::TriggerText& t : engine.userTriggers(db))
            all << Dependent{QStringLiteral("trigger"), t.name, t.table, t.sql, namesIn(t.sql)};
    QList<Dependent> reached;
    QSet<int> taken;
    for (bool more = true; more;) {
        more = false;
        for (int k = 0; k < all.size(); ++k) {
            const Dependent& d = all[k];
            if (taken.contains(k) || !names.contains((d.kind == QLatin1String("view") ? d.name : d.table).toLower()))
                continue;
            taken.insert(k);
            reached << d;
            names.unite(d.names);
            more = true;
        }
    }
    return reached;
}

// Compiles `sql`; the server's words when it does not compile, empty when it does.
QString compileFailure(sqlite3* db, const QString& sql) {
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* st = nullptr;
    const int rc = sqlite3_prepare_v2(db, text.constData(), int(text.size()), &st, nullptr);
    const QString m = rc == SQLITE_OK ? QString() : translateSqliteError(QString::fromUtf8(sqlite3_errmsg(db)));
    sqlite3_finalize(st);
    return m;
}

// A statement that fires the trigger (compiled, never run).
QString firingStatement(sqlite3* db, const Dependent& trigger) {
    const QString table = quoteIdent(trigger.table);
    QList<Token> t;
    try {
        t = tokenize(trigger.sql);
    } catch (const Error&) {
        return {};
    }
    for (int k = 0; k < t.size() && !t[k].is("on"); ++k) {
        if (t[k].is("insert")) return QStringLiteral("INSERT INTO %1 SELECT * FROM %1 WHERE 0").arg(table);
        if (t[k].is("delete")) return QStringLiteral("DELETE FROM %1 WHERE 0").arg(table);
        if (t[k].is("update")) {
            QString column;
            if (k + 2 < t.size() && t[k + 1].is("of") && t[k + 2].isName()) column = t[k + 2].value();
            else column = scalar(db, QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid LIMIT 1"),
                                 {trigger.table}).toString();
            return QStringLiteral("UPDATE %1 SET %2 = %2 WHERE 0").arg(table, quoteIdent(column));
        }
    }
    return {};
}

}  // namespace

void relistDependentViews(StatementContext& ctx) {
    sqlite3* db = ctx.db();
    if (ctx.engine.viewNames(db).isEmpty()) return;
    // The table or view the statement makes, changes or drops; a table's new name.
    const QList<Token>& t = ctx.tokens;
    QSet<QString> names;
    int k = 0;
    while (k < t.size() && k < 4 && !t[k].is("table") && !t[k].is("view")) ++k;
    if (k + 1 >= t.size() || !(t[k].is("table") || t[k].is("view")) || !t[k + 1].isName()) return;
    k += k + 3 < t.size() && t[k + 2].isPunct(".") && t[k + 3].isName() ? 3 : 1;
    names.insert(t[k].value().toLower());
    if (t[0].is("alter") && k + 2 < t.size() && t[k + 1].is("rename") && t[k + 2].isName() &&
        !t[k + 2].is("column") && !(k + 3 < t.size() && t[k + 3].is("to")))
        names.insert(t[k + 2].value().toLower());
    const QList<Dependent> dependents = viewsNaming(db, names);
    if (dependents.isEmpty()) return;
    // They compile against the tables' present forms.
    refreshSchema(ctx.conn);
    ctx.named.reset();
    for (const Dependent& v : dependents) {
        const TableInfo* listed = ctx.table(v.name, true);
        if (!listed) continue;   // made before views were listed
        const QString def = scalar(db, QStringLiteral("SELECT value FROM main.__vix_meta WHERE key = ?1"),
                                   {QStringLiteral("view_def:%1").arg(listed->id)}).toString();
        QList<ColumnInfo> columns;
        try {
            columns = viewColumns(ctx, v.name, viewSelect(def));
        } catch (const Error& e) {
            if (!e.sqlState().isEmpty()) throw;   // a failure of the server
            continue;   // invalid: it keeps the columns it had, and is refused by name when used
        }
        if (sameColumns(columns, listed->columns)) continue;
        TableInfo view = *listed;
        view.columns = columns;
        Catalog::saveTable(db, view);
        // The views over this one, and the statements after, read its new columns.
        ctx.engine.viewsRelisted(db);
        ctx.named.reset();
    }
}

QString namingDependent(StatementContext& ctx, const QString& statement, const QString& message) {
    static const QRegularExpression notFound(
        QStringLiteral("^(?:Table '([^']+)' not found|Column '([^']+)' not found(?: in table '[^']+')?)$"));
    const QRegularExpressionMatch m = notFound.match(message);
    if (!m.hasMatch()) return message;
    // Only a data statement reads views and fires triggers; a schema statement's own table or
    // column was not found.
    QList<Token> tokens;
    try {
        tokens = tokenize(statement);
    } catch (const Error&) {
        return message;
    }
    int first = 0;
    while (first < tokens.size() && tokens[first].isPunct("(")) ++first;
    if (first >= tokens.size()) return message;
    const bool writes = tokens[first].is("insert") || tokens[first].is("update") || tokens[first].is("delete");
    if (!writes && !tokens[first].is("select") && !tokens[first].is("with")) return message;
    QString missing = m.captured(1).isEmpty() ? m.captured(2) : m.captured(1);
    if (m.captured(1).isEmpty()) missing = missing.mid(missing.lastIndexOf('.') + 1);   // NEW.c, t.c
    missing = missing.toLower();
    QSet<QString> names;
    for (const Token& t : tokens)
        if (t.isName()) names.insert(t.value().toLower());
    // A table the statement names itself is looked up, and found missing, before any view or
    // trigger it reaches.
    if (!m.captured(1).isEmpty() && names.contains(missing)) return message;
    sqlite3* db = ctx.db();
    if (ctx.engine.viewNames(db).isEmpty() && (!writes || ctx.engine.userTriggers(db).isEmpty())) return message;
    try {
        const QList<Dependent> reached = reachedFrom(ctx.engine, db, names, writes);
        for (const Dependent& d : reached) {
            if (!d.names.contains(missing)) continue;
            const bool view = d.kind == QLatin1String("view");
            const QString probe = view ? QStringLiteral("SELECT * FROM main.%1").arg(quoteIdent(d.name))
                                       : firingStatement(db, d);
            if (probe.isEmpty()) continue;
            if ((view ? compileFailure(db, probe) : triggerCompileFailure(db, d.sql, probe)) != message) continue;
            return QStringLiteral("%1 (named by %2 '%3')").arg(message, d.kind, d.name);
        }
    } catch (const Error&) {
    }
    return message;
}

}  // namespace server
