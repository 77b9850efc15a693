// Refusal or failure: the one place that decides what an error of a statement means for a run.
#pragma once

#include "db/database.h"

#include <exception>

namespace db {

// A refusal: the schema or the data says no to the statement because what it makes exists
// already, what it names is not there, a key would be duplicated, or a row or a value does
// not fit (NULL where none is allowed, a foreign key without its row, a text too long, a value
// of another type or out of range). A failure: everything else, above all what the server
// could not do (lock timeout, I/O error, disk full, out of memory, lost or dropped connection,
// a statement it cannot parse or does not support, an internal error). Guarded steps ignore
// refusals only; a failure ends the run as an unguarded error does.
enum class ErrorClass { Refusal, Failure };

// Decided by the error's SQLSTATE (ODBC 3 and 2 states, and SQL Anywhere's own), and for the
// generic states HY000 and S1000 by the driver's words. The embedded server names no state
// for its refusals: without a state, only its own words for the refusals above make one.
ErrorClass classify(const Error& e);
ErrorClass classifyState(const QString& sqlState, const QString& message = {});

// True only for a db::Error that is a refusal: any other exception counts as a failure.
// The habit of every step that ignores its error:
//   catch (const std::exception& e) { if (!db::isRefusal(e)) throw; ... }
bool isRefusal(const std::exception& e);

// What went wrong, for the words a box says about it.
enum class FailureKind {
    Refusal,         // exists already, not found, duplicate
    LockTimeout,     // waited for another connection's lock in vain
    Timeout,         // the statement or the login ran past its time
    DiskFull,
    NoMemory,
    Io,              // reading or writing the database file
    Damaged,         // corrupt, read-only or not a database
    ConnectionLost,
    Interrupted,
    Other,           // the server did not carry the statement out (syntax, a value refused, ...)
};
FailureKind failureKind(const Error& e);

}  // namespace db
