// Hooks for the statements whose handlers live in their own files of this folder. The
// dispatcher (dispatch.cpp) calls them; extensions_stub.cpp holds a temporary definition of
// each hook not yet written, which fails loudly.
//
// Which file implements which hook:
//   handleLoadTable                      load_table.cpp   (LOAD TABLE ... FROM '...')
//   handleBackup                         backup.cpp       (BACKUP DATABASE DIRECTORY '...')
//   handleConnInfo, handleDropConnection,
//   handleAlterDbspace                   conn_admin.cpp   (sa_conn_info, DROP CONNECTION n,
//                                                         ALTER DBSPACE ...)
//   handleCreateTrigger, handleAlterTrigger,
//   handleDropTrigger                    triggers.cpp     (+ trigger_translate.cpp)
//   handleCreateView, handleDropView,
//   handleCreateFunction, handleDropFunction   views.cpp
//   planDml                              dml_rewrite.cpp  (SELECT/INSERT/UPDATE/DELETE/TRUNCATE
//                                                         shapes beyond the common pre-pass)
#pragma once

#include "server/engine.h"
#include "server/statement_cache.h"

#include <optional>

namespace server {

Result handleLoadTable(StatementContext& ctx);
Result handleBackup(StatementContext& ctx);

Result handleConnInfo(StatementContext& ctx);        // a statement that is just "sa_conn_info"
Result handleDropConnection(StatementContext& ctx);
Result handleAlterDbspace(StatementContext& ctx);

Result handleCreateTrigger(StatementContext& ctx);
Result handleAlterTrigger(StatementContext& ctx);
Result handleDropTrigger(StatementContext& ctx);

Result handleCreateView(StatementContext& ctx);
Result handleDropView(StatementContext& ctx);
Result handleCreateFunction(StatementContext& ctx);
Result handleDropFunction(StatementContext& ctx);

// Views, trigger bodies and functions name tables and columns, and are compiled when used
// (views.cpp). After a schema statement, the listed views over the table or view it made,
// changed or dropped are compiled again: one that compiles is listed with its columns as it now
// reads them; one that does not keeps the columns it had until it compiles again.
void relistDependentViews(StatementContext& ctx);
// A data statement refused for a table or column not found (`message`) that a view it reads, or a
// trigger it fires, names: the message with that view or trigger named. Otherwise `message`.
QString namingDependent(StatementContext& ctx, const QString& statement, const QString& message);

// A data statement (SELECT, INSERT, UPDATE, DELETE, TRUNCATE) as SQLite runs it: the shapes
// SQLite does not take as written (TOP, multi-table UPDATE, DELETE ... FROM, KEY JOIN,
// TRUNCATE ...) rewritten, and the common pre-pass done.
DmlPlan planDml(StatementContext& ctx);

}  // namespace server
