// Refusal or failure: the one place that decides what an error of a statement means for a run.
#pragma once

#include "db/database.h"

#include <exception>

namespace db {

// A refusal: the schema or the data says no to the statement (exists already, not found,
// duplicate key, truncation, syntax). A failure: the server could not do what it was asked
// (lock timeout, I/O error, disk full, out of memory, lost or dropped connection). Guarded
// steps ignore refusals only; a failure ends the run as an unguarded error does.
enum class ErrorClass { Refusal, Failure };

// Decided by the error's SQLSTATE, from the embedded server or from the ODBC driver alike.
ErrorClass classify(const Error& e);
ErrorClass classifyState(const QString& sqlState);

// True only for a db::Error that is a refusal: any other exception counts as a failure.
// The habit of every step that ignores its error:
//   catch (const std::exception& e) { if (!db::isRefusal(e)) throw; ... }
bool isRefusal(const std::exception& e);

}  // namespace db
