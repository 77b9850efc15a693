#include "server/stored_numerics.h"

#include "server/catalog.h"
#include "server/engine.h"
#include "server/lexer.h"
#include "server/schema_ops.h"

#include <sqlite3.h>

namespace server {

namespace {

const char kDoneKey[] = "numeric values exact";

}  // namespace

void storeNumericsExactly(Engine& engine, sqlite3* db) {
    if (!mainTableExists(db, "__vix_meta")) return;
    if (!runSql(db, QStringLiteral("SELECT 1 FROM main.__vix_meta WHERE key = ?"), {QString::fromLatin1(kDoneKey)})
             .rows.isEmpty())
        return;
    Savepoint save(db, "exact_numerics");
    const Catalog catalog = Catalog::load(db);
    for (const TableInfo& t : catalog.tables) {
        QStringList columns;
        for (const ColumnInfo& c : t.columns)
            if (c.type == QLatin1String("numeric")) columns << quoteIdent(c.name);
        if (columns.isEmpty()) continue;
        for (const QString& col : columns) {
            const QString inexact = QStringLiteral("typeof(%1) = 'real' AND %1 <> __vix_canon(%1)").arg(col);
            const QString table = QStringLiteral("main.") + quoteIdent(t.name);
            if (runSql(db, QStringLiteral("SELECT 1 FROM %1 WHERE %2 LIMIT 1").arg(table, inexact)).rows.isEmpty())
                continue;
            withoutUserTriggers(engine, db, t.name, [&] {
                execSql(db, QStringLiteral("UPDATE %1 SET %2 = __vix_canon(%2) WHERE %3").arg(table, col, inexact));
            });
        }
    }
    markNumericsExact(db);
    save.release();
}

void markNumericsExact(sqlite3* db) {
    runSql(db, QStringLiteral("INSERT INTO main.__vix_meta(key, value) VALUES (?, 1)"), {QString::fromLatin1(kDoneKey)});
}

}  // namespace server
