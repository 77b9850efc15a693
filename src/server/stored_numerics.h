// NUMERIC values written by an earlier build of the server, which computed NUMERIC arithmetic
// in binary: a stored 770.0000000000001 reads as 770 but is not equal to it.
#pragma once

struct sqlite3;

namespace server {

class Engine;

// Once per database: writes every stored NUMERIC value that is not the nearest double of the
// decimal it stands for as that decimal, without firing the site's triggers or a key's
// actions, and notes in __vix_meta that it is done. A key's value changes together in its
// parent and its children; one that would make two rows of a key equal stays as stored, named
// on stderr with its table and row. Holds the write lock throughout, waiting for it as any
// statement does. Cheap on every later open: one read of that note. On a file the handle
// cannot write, the values read as their decimals through TEMP views of the handle, and a note
// on stderr (once per file) says that the mend needs write access.
void storeNumericsExactly(Engine& engine, sqlite3* db);
// Whether the handle reads an earlier build's NUMERIC values through views: its file cannot be
// written here, and the mend is still to be done.
bool readsNumericsAsDecimals(sqlite3* db);
// Notes that a database holds its NUMERIC values exactly: one this build makes does from the start.
void markNumericsExact(sqlite3* db);

}  // namespace server
