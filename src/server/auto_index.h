// Indexes the server makes on its own for a query that reads a whole table again and again
// to find rows by a value it is given (the conversions look codes up row by row by a column
// no index of the site holds). Such an index is the server's, not the site's: it bears a
// private name, the catalogue knows nothing of it, it is dropped before any schema statement
// (so that no column edit meets it) and when the last connection of the database closes.
#pragma once

#include "server/engine.h"

namespace server {

// After a kept query ran: makes the index that would answer its equality on a bound value
// when it keeps reading every row of its table. Never fails the statement: an index that
// cannot be made is simply not made.
void indexRepeatedScan(StatementContext& ctx);

// Drops the server's own indexes, inside the schema statement's transaction.
void dropAutoIndexes(StatementContext& ctx);

// Before the last connection of a database closes its handle.
void dropAutoIndexesAtClose(Engine& engine, sqlite3* db);

}  // namespace server
