// CREATE TRIGGER, ALTER TRIGGER and DROP TRIGGER. SQLite stores a trigger without looking at
// its body; the server refuses one whose body names a missing table or column, so every new
// trigger is compiled once, by itself, inside the statement's savepoint, before it is kept.
#include "server/ddl_parse.h"
#include "server/expressions.h"
#include "server/extensions.h"
#include "server/trigger_translate.h"

#include <sqlite3.h>

namespace server {

namespace {

// The stored name of a trigger, found ignoring case; empty when there is none.
QString existingTrigger(sqlite3* db, const QString& name) {
    return scalar(db, QStringLiteral("SELECT name FROM main.sqlite_schema WHERE type = 'trigger' "
                                     "AND name = ?1 COLLATE NOCASE"),
                  {name})
        .toString();
}

// Compiles a statement that fires the trigger (alone: another trigger of its table that no
// longer compiles refuses nothing but its own firing).
void compileFiringStatement(StatementContext& ctx, const TriggerDefinition& d, const TableInfo& table) {
    const QString t = quoteIdent(table.name);
    QString probe;
    if (d.event == QLatin1String("INSERT")) {
        probe = QStringLiteral("INSERT INTO %1 SELECT * FROM %1 WHERE 0").arg(t);
    } else if (d.event == QLatin1String("DELETE")) {
        probe = QStringLiteral("DELETE FROM %1 WHERE 0").arg(t);
    } else {
        const QString col = quoteIdent(d.updateColumns.isEmpty() ? table.columns.first().name
                                                                 : d.updateColumns.first());
        probe = QStringLiteral("UPDATE %1 SET %2 = %2 WHERE 0").arg(t, col);
    }
    const QString refused = triggerCompileFailure(ctx.db(), d.sqliteSql, probe);
    if (!refused.isEmpty()) ctx.fail(refused);
}

const TableInfo& triggerTable(StatementContext& ctx, const TriggerDefinition& d) {
    const TableInfo* table = ctx.catalog().find(d.table);
    if (!table) ctx.fail(QStringLiteral("Table '%1' not found").arg(d.table));
    for (const QString& c : d.updateColumns)
        if (table->columnIndex(c) < 0) ctx.fail(QStringLiteral("Column '%1' not found").arg(c));
    return *table;
}

TriggerDefinition translate(StatementContext& ctx) {
    auto columns = [&](const QString& table) {
        QStringList names;
        if (const TableInfo* t = ctx.catalog().find(table))
            for (const ColumnInfo& c : t->columns) names << c.name;
        return names;
    };
    TableInfo variables;   // the body's variables, as the columns of a row
    auto expressions = [&](const QString& text, bool condition, const QString& table,
                           const QList<TriggerVariable>& declared) {
        variables.columns.resize(declared.size());
        for (int k = 0; k < declared.size(); ++k) {
            ColumnInfo& c = variables.columns[k];
            if (c.name.isEmpty()) {
                c.name = QStringLiteral("v%1").arg(k);
                StatementContext type{ctx.engine, ctx.conn, declared[k].type, {}, tokenize(declared[k].type)};
                Parser p(type);
                if (!parseType(p, c) || !p.atEnd())
                    ctx.fail(QStringLiteral("Syntax error near '%1' (the type of the variable '%2')")
                                 .arg(declared[k].type, declared[k].name));
            }
        }
        const QList<RowName> rows{{QStringLiteral("OLD"), table},
                                  {QStringLiteral("NEW"), table},
                                  {QLatin1String(kTriggerVariableRow), QString(), &variables}};
        return condition ? translateCondition(ctx, text, rows) : translateExpressions(ctx, text, rows);
    };
    try {
        TriggerDefinition d = translateTrigger(ctx.sql, columns, expressions);
        if (isPrivateName(d.name)) ctx.fail(QStringLiteral("Trigger name '%1' is reserved").arg(d.name));
        return d;
    } catch (const Error& e) {
        ctx.fail(e.message());
    }
}

// Creates the trigger (the table checked, the body compiled) inside the open savepoint.
void install(StatementContext& ctx, const TriggerDefinition& d) {
    const TableInfo table = triggerTable(ctx, d);  // a copy: the cache may reload below
    if (table.isGlobalTemporary())
        ctx.fail(QStringLiteral("A trigger on the global temporary table '%1' is not supported by the embedded server")
                     .arg(table.name));
    execSql(ctx.db(), d.sqliteSql, ctx.sql);
    compileFiringStatement(ctx, d, table);
    // The server keeps one trigger of a table for each time, event and ORDER (a unique index
    // of its catalogue on them).
    const TriggerSlot slot = triggerSlotOf(d);
    for (const Engine::TriggerText& other : ctx.engine.userTriggersOn(ctx.db(), table.name))
        if (other.name.compare(d.name, Qt::CaseInsensitive) != 0 && triggerSlotOf(other.sql) == slot)
            ctx.fail(QStringLiteral("Trigger '%1' of table '%2' fires %3 %4 with ORDER %5, as trigger '%6' does")
                         .arg(d.name, table.name, slot.timing, slot.event).arg(slot.order).arg(other.name));
}

// The table's triggers whose condition names every column (an UPDATE trigger without OF).
QList<Engine::TriggerText> changeTriggers(Engine& engine, sqlite3* db, const QString& table) {
    QList<Engine::TriggerText> out;
    for (const Engine::TriggerText& t : engine.userTriggersOn(db, table))
        if (t.sql.contains(QLatin1String(kAnyChangeBegin))) out << t;
    return out;
}

}  // namespace

QString triggerCompileFailure(sqlite3* db, const QString& sqliteSql, const QString& firing) {
    // A TEMP copy of the trigger, compiled while the database's own triggers are off: SQLite
    // then builds TEMP triggers only, so neither the table's other triggers nor those of the
    // tables the body writes are compiled with it.
    const QString copy = temporaryTriggerCopy(sqliteSql, QStringLiteral("__vix_compiled_alone"));
    if (copy.isEmpty()) return {};
    execSql(db, copy);
    int enabled = 1;
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, -1, &enabled);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    const QByteArray text = firing.toUtf8();
    sqlite3_stmt* st = nullptr;
    const int rc = sqlite3_prepare_v2(db, text.constData(), int(text.size()), &st, nullptr);
    sqlite3_finalize(st);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, enabled, nullptr);
    // A failure of the server ends the statement, whose rollback takes the copy away.
    if (!failureState(rc).isEmpty()) throw sqliteError(db, rc, firing);
    const QString msg = rc == SQLITE_OK ? QString() : translateSqliteError(QString::fromUtf8(sqlite3_errmsg(db)));
    execSql(db, QStringLiteral("DROP TRIGGER temp.\"__vix_compiled_alone\""));
    return msg;
}

bool hasChangeConditions(Engine& engine, sqlite3* db, const QString& table) {
    return !changeTriggers(engine, db, table).isEmpty();
}

void syncChangeConditions(Engine& engine, sqlite3* db, const QString& table, const QStringList& columns) {
    for (const Engine::TriggerText& t : changeTriggers(engine, db, table)) {
        const QString& sql = t.sql;
        const int b = int(sql.indexOf(QLatin1String(kAnyChangeBegin))) + int(strlen(kAnyChangeBegin));
        const int e = int(sql.indexOf(QLatin1String(kAnyChangeEnd), b));
        if (e < 0) continue;
        const QString changed = sql.left(b) + anyChangeCondition(columns) + sql.mid(e);
        if (changed == sql) continue;
        execSql(db, QStringLiteral("DROP TRIGGER main.%1").arg(quoteIdent(t.name)));
        execSql(db, changed);
    }
}

Result handleCreateTrigger(StatementContext& ctx) {
    const TriggerDefinition d = translate(ctx);
    if (!existingTrigger(ctx.db(), d.name).isEmpty())
        ctx.fail(QStringLiteral("Trigger '%1' already exists").arg(d.name));
    Savepoint sp(ctx.db());
    install(ctx, d);
    sp.release();
    ctx.engine.catalogCommitted(ctx.db());
    return Result{};
}

// ALTER TRIGGER replaces a trigger's whole definition; it never creates one.
Result handleAlterTrigger(StatementContext& ctx) {
    const TriggerDefinition d = translate(ctx);
    const QString stored = existingTrigger(ctx.db(), d.name);
    if (stored.isEmpty()) ctx.fail(QStringLiteral("Trigger '%1' not found").arg(d.name));
    Savepoint sp(ctx.db());
    execSql(ctx.db(), QStringLiteral("DROP TRIGGER main.%1").arg(quoteIdent(stored)), ctx.sql);
    install(ctx, d);
    sp.release();
    ctx.engine.catalogCommitted(ctx.db());
    return Result{};
}

// DROP TRIGGER [owner.][table.]name
Result handleDropTrigger(StatementContext& ctx) {
    const QList<Token>& t = ctx.tokens;
    int i = 0;
    if (!(i < t.size() && t[i].is("drop"))) ctx.fail(QStringLiteral("Syntax error"));
    ++i;
    if (!(i < t.size() && t[i].is("trigger"))) ctx.fail(QStringLiteral("Syntax error"));
    ++i;
    QString name;
    for (;;) {
        if (i >= t.size() || !t[i].isName())
            ctx.fail(QStringLiteral("Syntax error near '%1'").arg(i < t.size() ? t[i].text : QString()));
        name = t[i++].value();
        if (i < t.size() && t[i].isPunct(".")) { ++i; continue; }
        break;
    }
    if (i < t.size() && !(t[i].isPunct(";") && i + 1 == t.size()))
        ctx.fail(QStringLiteral("Syntax error near '%1'").arg(t[i].text));
    const QString stored = isPrivateName(name) ? QString() : existingTrigger(ctx.db(), name);
    if (stored.isEmpty()) ctx.fail(QStringLiteral("Trigger '%1' not found").arg(name));
    execSql(ctx.db(), QStringLiteral("DROP TRIGGER main.%1").arg(quoteIdent(stored)), ctx.sql);
    ctx.engine.catalogCommitted(ctx.db());
    return Result{};
}

}  // namespace server
