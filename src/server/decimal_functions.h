// The SQL functions behind NUMERIC arithmetic (expressions.cpp writes calls to them): + - * /,
// MOD, SUM and AVG computed in exact decimal (decimal.h), ROUND and TRUNCNUM, CAST to NUMERIC,
// a value stored into a NUMERIC column and a NUMERIC shown as text. Each result is handed on
// as an SQLite integer when whole, else as the double nearest to it, which reads back as the
// decimal when it has at most 15 significant digits.
#pragma once

#include "platform/decimal.h"

#include <QString>

struct sqlite3;
struct sqlite3_context;
struct sqlite3_value;

namespace server {

// The digits after the point a NUMERIC quotient and average keep at least: SQL Anywhere's
// `scale` option, 6 by default.
constexpr int kMinimumDivisionScale = 6;
// The most digits of an arithmetic result: SQL Anywhere's `precision` option, 30 by default.
constexpr int kMaximumPrecision = 30;
// The most significant digits a NUMERIC value keeps here: what a double carries exactly.
constexpr int kKeptDigits = 15;
// Added to the scale of a NUMERIC that is kept to kKeptDigits where its type has more (a
// quotient, an average), in a query's numericScales (server.h) and in __vix_fmtnum: zeros
// beyond its 15th significant digit are not its digits, and shownValue does not show them.
constexpr int kNumericScaleCut = 1 << 16;

void registerDecimalFunctions(sqlite3* db);

// a + b (op '+') or a - b (op '-') of two numbers of any kind, exactly; for the operators whose
// operand types are known only from the values. Sets the error "Cannot convert ..." for a text
// that is no number.
void decimalArithmetic(sqlite3_context* ctx, sqlite3_value* a, sqlite3_value* b, char op);

// The type of a quotient of NUMERIC(p1,s1) by NUMERIC(p2,s2), as SQL Anywhere works it out:
// the scale max(s1 + p2 + 1, scale option), the precision that scale plus p1 - s1 + s2; a
// precision beyond the precision option is cut to it, the scale losing as many digits but
// keeping at least the scale option's (or its own, when smaller).
struct NumericType {
    int precision = 0, scale = 0;
};
NumericType quotientType(NumericType dividend, NumericType divisor);
// The same cut for any result of more digits than the precision option.
NumericType limitedType(NumericType t);

// Whether the server keeps the value exactly: a whole number within 64 bits, or one of at most
// 15 significant digits.
bool keptExactly(const platform::Decimal& d);
// The refusal of a value it does not keep.
QString tooManyDigits(const QString& value);

}  // namespace server
