// The SQL functions behind SQL Anywhere's operators and built-in functions where SQLite's own
// give another result (expressions.cpp writes calls to them). Each raises the server's error
// where SQL Anywhere raises one ("Cannot convert 'a' to a numeric", "Division by zero").
#pragma once

#include <QString>
#include <QtGlobal>

struct sqlite3;

namespace server {

// Registers the functions on a handle.
void registerSaFunctions(sqlite3* db);

// Kinds of date and time values, as the functions take them (their number is the argument).
enum class DateTimeKind { Date = 1, Time = 2, Timestamp = 3 };

// The canonical text of a date or time value written as SQL Anywhere reads it: a date
// "YYYY-MM-DD", "YYYY/MM/DD" or "YYYYMMDD", a time "HH:MM[:SS[.ffffff]]" (AM/PM allowed), a
// timestamp a date with an optional time. Empty when the text is not one.
QString canonicalDateTime(const QString& text, DateTimeKind kind);

// Whether a number fits NUMERIC(precision, scale): more digits after the point than the scale
// (whether SQL Anywhere rounds or cuts them is not documented, so the server refuses them),
// or more whole digits than precision - scale ("Value ... out of range for destination").
enum class NumericFit { Fits = 0, TooManyDecimals = 1, OutOfRange = 2 };
NumericFit numericFit(double value, int precision, int scale);
NumericFit numericFit(qint64 value, int precision, int scale);

}  // namespace server
