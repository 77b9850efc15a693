// Stored functions: CREATE FUNCTION name (parameters) RETURNS type BEGIN ... END, kept as
// written and run when a data statement calls them.
//
// A body may hold DECLARE of variables (with an initial value or not), SET v = expr,
// SELECT ... INTO v, ... FROM ..., INSERT, UPDATE and DELETE, IF ... THEN ... [ELSEIF ...]
// [ELSE ...] END IF, BEGIN ... END and RETURN [expr]. Anything else is refused when the function
// is created, so that no function is kept that would fail when it is called.
//
// A call is a function of SQLite registered on the calling connection's handle: the body's
// statements, translated like the connection's own (the tables as they are when the calling
// statement is compiled), run on that handle with the variables bound to their markers.
#pragma once

#include "server/engine.h"

#include <QString>
#include <optional>

namespace server {

// Refuses (Error naming the statement) a CREATE FUNCTION whose body or heading the server
// cannot run.
void checkStoredFunction(const QString& createSql);
// Refuses, with SQLite's own reason, a function whose body does not compile as a call will
// compile it (too deep for SQLite's parser, more parameters than a function of SQLite takes):
// run after its row is written, inside the statement's savepoint, so that a call of itself
// is known. What is not found yet (a table made later) is left to the call.
void checkStoredFunctionRuns(StatementContext& ctx);

struct StoredFunctionSignature {
    QString name;          // as created
    int parameters = 0;
    QString returnType;    // as written after RETURNS
};
// The stored function of this name (ignoring case), or none.
std::optional<StoredFunctionSignature> storedFunctionSignature(StatementContext& ctx, const QString& name);

// The name a translated statement calls the function by (never one of SQLite's own).
QString storedFunctionCallName(const QString& name);

// Whether the statement calls a stored function: it then writes, whatever its kind.
bool callsStoredFunction(StatementContext& ctx);

// Before a statement that calls stored functions is compiled: each of them (and those their
// bodies call) made callable on the connection's handle.
void prepareStoredFunctions(StatementContext& ctx);

}  // namespace server
