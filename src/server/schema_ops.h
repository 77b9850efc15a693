// Physical steps shared by the schema statements. Each runs inside the statement's savepoint.
#pragma once

#include "server/catalog.h"
#include "server/engine.h"

#include <functional>

namespace server {

// Replaces the table's CREATE text in SQLite's schema by the one the catalogue gives (no row is
// touched: types, defaults, NOT NULL, checks and foreign keys have no on-disk form), and makes
// the table's autoincrement triggers match its columns.
void rewriteTableSchema(sqlite3* db, const TableInfo& t);

// The same edit for a column addition or modify, without this handle parsing the whole schema
// again: other handles and processes do at their next statement; this one keeps its older form
// of the table (staleTables) until refreshSchema.
void rewriteTableSchemaDeferred(ConnectionState& conn, const TableInfo& t);

// This handle parses the schema again when it holds an older form of a table (of `table`, or
// of any when it is empty).
void refreshSchema(ConnectionState& conn, const QString& table = {});

// Creates the table's autoincrement triggers anew (dropping the old ones).
void syncAutoincrementTriggers(sqlite3* db, const TableInfo& t);

// CREATE [UNIQUE] INDEX for an index of the catalogue (the primary key is a unique index).
QString createIndexSql(const TableInfo& t, const IndexInfo& ix);

// Runs `fn` with the table's own (user) triggers taken away, so that rewriting rows in place
// does not fire them; the triggers are put back as they were.
void withoutUserTriggers(sqlite3* db, const QString& table, const std::function<void()>& fn);

// Writes every row's value of a column added while the table held rows, so that a later change
// of its default does not change what those rows read.
void materializeColumn(sqlite3* db, TableInfo& t, int column);

// A new private index name.
QString newInternalIndexName(Catalog& cat, sqlite3* db);

// Any schema object (table, view, index, trigger) of SQLite with that name, ignoring case.
bool sqliteObjectExists(sqlite3* db, const QString& name, const char* type = nullptr);

bool tableHasRows(sqlite3* db, const QString& table);

// Tables whose foreign keys reference `parent` lose those keys (their CREATE text rewritten
// and their catalogue rows saved); `except` (the parent itself) is skipped. Returns how many
// keys were removed.
int removeForeignKeysTo(sqlite3* db, Catalog& cat, const QString& parent, const QString& except = {});

// Commit of a schema statement: release the savepoint, then the engine's cached catalogue
// becomes `changed` (the handler's working copy).
void commitSchemaChange(StatementContext& ctx, Savepoint& sp, Catalog&& changed);

}  // namespace server
