// The SQL functions behind NUMERIC arithmetic (expressions.cpp writes calls to them): + - * /,
// MOD, SUM and AVG computed in exact decimal (decimal.h), each result handed on as an SQLite
// integer when whole, else as the double nearest to it.
#pragma once

struct sqlite3;
struct sqlite3_context;
struct sqlite3_value;

namespace server {

// The digits after the point a NUMERIC quotient and average keep at least: SQL Anywhere's
// `scale` option, 6 by default.
constexpr int kMinimumDivisionScale = 6;

void registerDecimalFunctions(sqlite3* db);

// a + b (op '+') or a - b (op '-') of two numbers of any kind, exactly; for the operators whose
// operand types are known only from the values. Sets the error "Cannot convert ..." for a text
// that is no number.
void decimalArithmetic(sqlite3_context* ctx, sqlite3_value* a, sqlite3_value* b, char op);

}  // namespace server
