// Recursive queries (WITH RECURSIVE) with the server's limit on their depth: SQLite runs one
// until it makes no more rows, for ever on a cycle; the server stops it with an error once a row
// lies deeper than max_recursive_iterations (100, its default) levels below the initial select.
#pragma once

#include <QString>

struct sqlite3;

namespace server {

inline constexpr int kMaxRecursiveIterations = 100;

// The statement's SQLite text with each recursive common table expression counting its levels:
// `c (n) AS ( initial UNION ALL recursive )` becomes a hidden `c` with a level column (0 in the
// initial select, one more in the recursive one, checked there) and `c (n)` reading it without
// that column. Throws Error, naming `statement`, for a recursive expression joined by another set
// operator than UNION ALL (the server refuses it), and for the forms not served here: no column
// list, more than two selects, or a * in the recursive select list. Text without WITH RECURSIVE
// is returned as it is.
QString boundRecursion(const QString& sqliteText, const QString& statement);

// Registers __vix_recursion(level), which the bounded text calls.
void registerRecursionFunction(sqlite3* db);

}  // namespace server
