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
// of the table (staleTables) until refreshSchema. `autoincrementBefore`: whether the table had
// an autoincrement column before the edit (without one before or after, it has no triggers to
// make again). `addedColumn`: a column the edit adds, which the older form lacks.
void rewriteTableSchemaDeferred(ConnectionState& conn, const TableInfo& t, bool autoincrementBefore,
                                const QString& addedColumn = {});

bool hasAutoincrement(const TableInfo& t);

// Counts an edit of a table in the header (user_version), so that other handles, which compare
// the count before each statement, read the table again.
void countTextEdit(ConnectionState& conn);

// Before a statement, with the file's count of text edits (textEditsOf): when another handle
// edited a table's text since this one last looked, this handle parses the schema again.
void takeTextEdits(ConnectionState& conn, int edits);

// Whether no other connection has committed since this handle added its first column that
// its older forms lack (dataVersionAtAddition): every row then still reads such a column's
// default.
bool noWriteSinceAdditions(ConnectionState& conn);

// This handle parses the schema again when it holds an older form of a table (of `table`, or
// of any when it is empty).
void refreshSchema(ConnectionState& conn, const QString& table = {});

// The same before a statement that only reads these columns of `table` (or makes an index on
// them): the older form serves unless it lacks one of them. Rows keep their values in either
// form; a change of a column's type or of a default that rows read from the schema writes the
// rows, and so parses the schema first.
void refreshSchemaToRead(ConnectionState& conn, const QString& table, const QStringList& columns);

// Can a statement that writes rows of these tables (names as written; names that are no table
// are passed over) run on this handle's older forms? Yes when every table it can reach (the
// named ones, their parents and the children their keys' actions can write) is held in its
// present form, or in an older one with the same columns, types, collations, NULL rules and
// foreign keys, and with the same defaults where rows can take them (`inserts`, or a column
// that rows written before its addition read from the schema). A table it writes that has
// triggers reaches the tables their bodies name, in every column: a body naming a view needs
// the present forms.
// `named`: for an UPDATE or DELETE, every name it holds (lower case), when those are all the
// columns it can write. Then an older form may also lack the columns added since it was parsed,
// while every row still reads their defaults and the statement names none of them, and may
// differ in the NULL rule of a column the statement does not name and no foreign key writes.
// The tables are those of the file before the statement, read as the statement reads the
// tables it names (StatementContext::table).
bool olderFormsServe(StatementContext& ctx, const QStringList& tables, bool inserts,
                     const QSet<QString>* named = nullptr);

// Creates the table's autoincrement triggers anew (dropping the old ones).
void syncAutoincrementTriggers(sqlite3* db, const TableInfo& t);
// Deletes the counters of a table's autoincrement columns (the table goes, or its id is new).
void forgetAutoincrementCounters(sqlite3* db, qint64 tableId);
// Makes the autoincrement triggers of a database made by an earlier build keep counting; their
// counters start from the greatest value present.
void upgradeAutoincrementTriggers(sqlite3* db);

// CREATE [UNIQUE] INDEX for an index of the catalogue (the primary key is a unique index).
QString createIndexSql(const TableInfo& t, const IndexInfo& ix);

// Makes the index of the catalogue over the table's rows (CREATE [UNIQUE] INDEX).
void buildIndex(sqlite3* db, const TableInfo& t, const IndexInfo& ix, const QString& statement);

// DROP INDEX of an index's SQLite name. Its pages are freed without being overwritten: an index
// holds only copies of its table's values, which stay in the table.
void dropIndex(sqlite3* db, const QString& table, const QString& internalName, const QString& statement = {});

// Renames write the texts SQLite keeps for the table themselves, never through SQLite's own
// ALTER TABLE RENAME: that rewrites every view and trigger naming the table or column to the
// new name, and fails when any view or trigger of the schema no longer compiles. The server
// binds views, trigger bodies and functions by name: after a rename they name what they named
// and read what bears that name when they are used.

// A column renamed (already in `t`, its index entries and its children's keys; `from` its
// name before) by writing the texts that name it anew: the table's, its indexes', its child
// tables' and the heads of its triggers (UPDATE OF and the conditions made from it). A column
// edit as rewriteTableSchemaDeferred: this handle keeps the older forms until it needs them.
void renameColumnInTexts(ConnectionState& conn, const TableInfo& t, const QString& from, const QString& column,
                         const QList<const TableInfo*>& children);

// A table renamed (already in `t` and in its children's keys; `old` its name before) by
// writing its row of SQLite's schema, its indexes', its triggers' (the ON clause; the counter
// triggers of its autoincrement columns whole) and its children's texts anew, then one new
// schema version: every handle parses the schema at its next statement.
void renameTableInTexts(sqlite3* db, const TableInfo& t, const QString& old, const QList<const TableInfo*>& children);

// Runs `fn` with the table's own (user) triggers taken away, so that rewriting rows in place
// does not fire them; the triggers are put back as they were.
void withoutUserTriggers(Engine& engine, sqlite3* db, const QString& table, const std::function<void()>& fn);

// Writes every row's value of a column added while the table held rows, so that a later change
// of its default does not change what those rows read.
void materializeColumn(Engine& engine, sqlite3* db, TableInfo& t, int column);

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
