// The server's connection statements: sa_conn_info, DROP CONNECTION n, ALTER DBSPACE.
#include "server/extensions.h"
#include "server/temporary_use.h"

#include <sqlite3.h>

namespace server {

namespace {

[[noreturn]] void syntaxError(StatementContext& ctx, int i) {
    ctx.fail(QStringLiteral("Syntax error near '%1'")
                 .arg(i < ctx.tokens.size() ? ctx.tokens[i].text : QStringLiteral("end of statement")));
}

bool atEnd(const StatementContext& ctx, int i) {
    return i >= ctx.tokens.size() || (ctx.tokens[i].isPunct(";") && i + 1 == ctx.tokens.size());
}

// An integer literal at token i, or -1.
qint64 integerAt(const StatementContext& ctx, int i) {
    if (i >= ctx.tokens.size() || ctx.tokens[i].kind != TokenKind::Number) return -1;
    bool ok = false;
    const qint64 v = ctx.tokens[i].text.toLongLong(&ok);
    return ok ? v : -1;
}

}  // namespace

// [CALL] sa_conn_info [( [connection-number] )]: one row per live connection of the
// database, or only the one asked for.
Result handleConnInfo(StatementContext& ctx) {
    int i = 0;
    if (i < ctx.tokens.size() && ctx.tokens[i].is("call")) ++i;
    if (i >= ctx.tokens.size() || !ctx.tokens[i].is("sa_conn_info")) syntaxError(ctx, i);
    ++i;
    qint64 only = -1;
    if (i < ctx.tokens.size() && ctx.tokens[i].isPunct("(")) {
        ++i;
        if (i < ctx.tokens.size() && ctx.tokens[i].kind == TokenKind::Number) only = integerAt(ctx, i++);
        if (i >= ctx.tokens.size() || !ctx.tokens[i].isPunct(")")) syntaxError(ctx, i);
        ++i;
    }
    if (!atEnd(ctx, i)) syntaxError(ctx, i);

    Result r;
    r.isQuery = true;
    r.columns = {QStringLiteral("Number"), QStringLiteral("Name"), QStringLiteral("Userid"),
                 QStringLiteral("DBNumber"), QStringLiteral("CommLink"), QStringLiteral("NodeAddr"),
                 QStringLiteral("BlockedOn"), QStringLiteral("UncommitOps")};
    for (const ConnectionState* c : ctx.engine.connections()) {
        if (c->dropped || (only >= 0 && c->number != only)) continue;
        r.rows.append(QVariantList{c->number, c->name, c->userid, 0, QStringLiteral("local"),
                                   QString(), 0, 0});
    }
    return r;
}

// DROP CONNECTION n: the connection's next statement fails; its owner must connect again.
// A connection cannot drop itself, as the server insists on another connection for that.
Result handleDropConnection(StatementContext& ctx) {
    int i = 0;
    if (!(i < ctx.tokens.size() && ctx.tokens[i].is("drop"))) syntaxError(ctx, i);
    ++i;
    if (!(i < ctx.tokens.size() && ctx.tokens[i].is("connection"))) syntaxError(ctx, i);
    ++i;
    const qint64 number = integerAt(ctx, i);
    if (number < 0) syntaxError(ctx, i);
    ++i;
    if (!atEnd(ctx, i)) syntaxError(ctx, i);
    if (number == ctx.conn.number)
        ctx.fail(QStringLiteral("Cannot drop the current connection (%1)").arg(number));
    ConnectionState* target = ctx.engine.findConnection(int(number));
    if (!target || target->dropped)
        ctx.fail(QStringLiteral("Connection %1 does not exist").arg(number));
    target->dropped = true;
    if (target->transactionDepth > 0) {
        // The dropped connection's transaction is rolled back and its lock let go, as the
        // server does; its owner learns of it at its next statement.
        if (!sqlite3_get_autocommit(target->db)) sqlite3_exec(target->db, "ROLLBACK", nullptr, nullptr, nullptr);
        target->transactionDepth = 0;
        ctx.engine.invalidateCatalog();
    }
    // Its rows of global temporary tables go with it: those tables are no longer in use by it.
    endTemporaryUse(ctx.engine, *target);
    return Result{};
}

// ALTER DBSPACE <name> ADD n [PAGES|KB|MB|GB|TB]: the database file grows by itself as it
// fills, so preallocating changes nothing here; the statement is checked and accepted.
Result handleAlterDbspace(StatementContext& ctx) {
    int i = 0;
    auto word = [&](const char* w) { return i < ctx.tokens.size() && ctx.tokens[i].is(w) ? (++i, true) : false; };
    if (!word("alter") || !word("dbspace")) syntaxError(ctx, i);
    if (i >= ctx.tokens.size() || !ctx.tokens[i].isName()) syntaxError(ctx, i);
    const QString space = ctx.tokens[i++].value();
    if (space.compare(QLatin1String("system"), Qt::CaseInsensitive) != 0)
        ctx.fail(QStringLiteral("Dbspace '%1' not found").arg(space));
    if (!word("add")) syntaxError(ctx, i);
    if (integerAt(ctx, i) < 0) syntaxError(ctx, i);
    ++i;
    if (!atEnd(ctx, i) && !(word("pages") || word("kb") || word("mb") || word("gb") || word("tb")))
        syntaxError(ctx, i);
    if (!atEnd(ctx, i)) syntaxError(ctx, i);
    return Result{};
}

}  // namespace server
