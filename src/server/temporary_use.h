// Which connections use a global temporary table. A connection uses one from its first
// statement that names it (it then holds its own rows, dispatch.cpp) until it ends; while
// another connection does, ALTER TABLE, DROP TABLE, CREATE INDEX and DROP INDEX on the table are
// refused, as the server prevents them, so that no connection's rows or layout change under it.
//
// The connections of this engine are known from the engine. Those of other processes (or of
// another engine of this one: the file reached by another path) are known from the private
// table __vix_temp_use, a row for each table and engine that uses it, written at the first use
// and deleted when the engine's last connection using it ends. A row of an engine whose process
// ended (a crash, a lock that kept the delete out) is passed over and deleted when next read.
#pragma once

#include "server/engine.h"

namespace server {

// Before the connection makes its own copy of the global temporary table `table`: the use is
// written down for other processes, in the statement's transaction, or in one of its own when
// none is open. Nothing is written to a database this handle cannot write.
void noteTemporaryUse(StatementContext& ctx, const QString& table);

// Refuses (Error naming the table) a change of the global temporary table `t` that another
// connection uses; a table of another kind passes.
void refuseTemporaryInUse(StatementContext& ctx, const TableInfo& t);

// When a connection ends or is dropped: its rows go (a transaction it left open is lost), and
// the tables only it used in its engine are no longer used by the engine. Never fails: a row
// left is passed over once this process ends.
void endTemporaryUse(Engine& engine, ConnectionState& conn);

}  // namespace server
