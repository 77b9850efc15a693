// The grouping rule of a query: in a SELECT that groups (GROUP BY, HAVING or an aggregate), a
// select-list, HAVING or ORDER BY expression is made of grouped expressions, aggregates,
// constants and outer references only. SQLite would answer any other column with the value of
// some row of the group; the server refuses the query, naming the column.
#pragma once

#include "server/engine.h"

#include <QList>
#include <QString>

namespace server {

// Throws Error ("Function or column reference to 'x' must also appear in a GROUP BY") for the
// first such column of any query in the statement (SQL Anywhere text), and refuses, naming
// them, the query forms the server does not evaluate as SQL Anywhere does (SIMILAR TO, REGEXP,
// EXCEPT ALL, INTERSECT ALL, PI(*)). `tokens` are the statement's, or empty to tokenize it here.
void checkGrouping(StatementContext& ctx, const QString& sql, const QList<Token>& tokens);

}  // namespace server
