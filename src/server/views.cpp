// CREATE VIEW / DROP VIEW, and CREATE FUNCTION / DROP FUNCTION.
//
// A view is checked when it is created, as the server checks it: every table and column it
// reads must exist. Stored functions are kept with their text so that they exist, show in
// the private list and can be dropped; this server does not run them, and a statement that
// calls one fails with a message that says so (see dml_rewrite.cpp).
#include "server/dml_rewrite.h"
#include "server/expressions.h"
#include "server/extensions.h"
#include "server/stored_functions.h"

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

// The view as the catalogue views list it: a row of SYSTABLE (type VIEW, its text as
// view_def) and its columns, each typed as its column of origin, or by its expression.
void listView(StatementContext& ctx, const QString& name, const QString& select) {
    const QList<SelectItemType> items = selectListTypes(ctx, select);
    bool star = false;
    for (const SelectItemType& it : items) star = star || it.star;
    TableInfo view;
    view.name = name;
    view.type = QStringLiteral("VIEW");
    const QByteArray probe = QStringLiteral("SELECT * FROM main.%1").arg(quoteIdent(name)).toUtf8();
    sqlite3_stmt* st = nullptr;
    if (const int rc = sqlite3_prepare_v2(ctx.db(), probe.constData(), int(probe.size()), &st, nullptr); rc != SQLITE_OK)
        throw sqliteError(ctx.db(), rc, ctx.sql);
    const int n = sqlite3_column_count(st);
    for (int k = 0; k < n; ++k) {
        ColumnInfo c;
        const char* table = sqlite3_column_table_name(st, k);
        const char* origin = sqlite3_column_origin_name(st, k);
        const TableInfo* t = table ? ctx.catalog().find(QString::fromUtf8(table)) : nullptr;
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
        view.columns << c;
    }
    sqlite3_finalize(st);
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

}  // namespace server
