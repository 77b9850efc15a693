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

// Whether a number fits NUMERIC(precision, scale): more digits after the point than the scale,
// or more whole digits than precision - scale ("Value ... out of range for destination").
enum class NumericFit { Fits = 0, TooManyDecimals = 1, OutOfRange = 2 };
NumericFit numericFit(double value, int precision, int scale);
NumericFit numericFit(qint64 value, int precision, int scale);

// A number converted to a NUMERIC of that scale: the digits after the point beyond the scale
// are cut, not rounded, as the Sybase servers convert to a lower scale (1.005 is 1.00,
// -2.789 is -2.78). The digits are those of the value in 15 significant digits.
double numericAtScale(double value, int scale);
// The same for a number as written ("1.005" is "1.00"); the text itself when nothing is cut.
QString decimalAtScale(const QString& literal, int scale);

// A binary number as a query gives it: the number its 15 significant digits stand for, so
// that a NUMERIC shows the decimal it holds (3.85, not 3.8500000000000005).
double shownNumber(double value);

}  // namespace server
