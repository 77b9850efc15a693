// The server's words for a key a statement broke: the primary key or the unique index it
// would make not unique, and the foreign key a row would break, on the side it breaks.
#pragma once

#include <QString>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;

namespace server {

// SQLite's message of a failed call on `db` (its extended code still the last one) in the
// server's words: a duplicate names the primary key or the unique index of its columns.
QString keyFailureMessage(sqlite3* db, const QString& sqliteMessage);

// A statement `failed` on a foreign key, run again with its keys' checks deferred to see which
// key and which side: "No primary key value for foreign key ..." for a row it wrote without
// its parent, "Primary key for row in table ... is referenced by foreign key ..." for a row it
// left without one. All it did the second time is undone. Nothing when `db`'s last failure is
// no foreign key's or the run cannot tell.
std::optional<QString> foreignKeyFailure(sqlite3* db, sqlite3_stmt* failed);

}  // namespace server
