#include "server/decimal_functions.h"

#include "platform/decimal.h"

#include <cstdlib>
#include <new>
#include <sqlite3.h>
#include <string>

namespace server {

namespace {

using platform::Decimal;

bool isNull(sqlite3_value* v) { return sqlite3_value_type(v) == SQLITE_NULL; }

void fail(sqlite3_context* ctx, const std::string& message) {
    sqlite3_result_error(ctx, message.c_str(), int(message.size()));
}

std::string textOf(sqlite3_value* v) {
    const unsigned char* t = sqlite3_value_text(v);
    return std::string(t ? reinterpret_cast<const char*>(t) : "", size_t(sqlite3_value_bytes(v)));
}

// The exact value of an argument, as the server converts it: a text must be a number ("1.15"
// is exactly 1.15; one with an exponent is approximate). Nothing, with the error set, when it
// is no number.
std::optional<Decimal> decimalOf(sqlite3_context* ctx, sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: return Decimal::fromInteger(sqlite3_value_int64(v));
    case SQLITE_FLOAT:
        if (std::optional<Decimal> d = Decimal::fromDouble(sqlite3_value_double(v))) return d;
        break;
    default: {
        const std::string t = textOf(v);
        if (std::optional<Decimal> d = Decimal::fromText(t)) return d;
        // An exponent ("1.5e3") makes an approximate number.
        const size_t e = t.find_first_of("eE");
        if (e != std::string::npos && e > 0) {
            char* end = nullptr;
            const double x = std::strtod(t.c_str(), &end);
            while (end && (*end == ' ' || *end == '\t')) ++end;
            if (end && *end == '\0') {
                if (std::optional<Decimal> d = Decimal::fromDouble(x)) return d;
            }
        }
        fail(ctx, "Cannot convert '" + t + "' to a numeric");
        return std::nullopt;
    }
    }
    fail(ctx, "Cannot convert " + textOf(v) + " to a numeric");
    return std::nullopt;
}

void resultDecimal(sqlite3_context* ctx, const Decimal& d) {
    if (const std::optional<std::int64_t> i = d.toInt64()) sqlite3_result_int64(ctx, *i);
    else sqlite3_result_double(ctx, d.toDouble());
}

// Two whole numbers within 64 bits: SQLite's own integer arithmetic is exact there.
bool bothIntegers(sqlite3_value* a, sqlite3_value* b) {
    return sqlite3_value_type(a) == SQLITE_INTEGER && sqlite3_value_type(b) == SQLITE_INTEGER;
}

void binary(sqlite3_context* ctx, sqlite3_value** argv, char op) {
    if (isNull(argv[0]) || isNull(argv[1])) { sqlite3_result_null(ctx); return; }
    if (bothIntegers(argv[0], argv[1])) {
        const sqlite3_int64 x = sqlite3_value_int64(argv[0]), y = sqlite3_value_int64(argv[1]);
        sqlite3_int64 r = 0;
        const bool over = op == '+' ? __builtin_add_overflow(x, y, &r)
                        : op == '-' ? __builtin_sub_overflow(x, y, &r)
                                    : __builtin_mul_overflow(x, y, &r);
        if (!over) { sqlite3_result_int64(ctx, r); return; }
    }
    const std::optional<Decimal> a = decimalOf(ctx, argv[0]);
    if (!a) return;
    const std::optional<Decimal> b = decimalOf(ctx, argv[1]);
    if (!b) return;
    resultDecimal(ctx, op == '+' ? *a + *b : op == '-' ? *a - *b : *a * *b);
}

// __vix_dadd(a, b), __vix_dsub(a, b), __vix_dmul(a, b)
void addFunction(sqlite3_context* ctx, int, sqlite3_value** argv) { binary(ctx, argv, '+'); }
void subFunction(sqlite3_context* ctx, int, sqlite3_value** argv) { binary(ctx, argv, '-'); }
void mulFunction(sqlite3_context* ctx, int, sqlite3_value** argv) { binary(ctx, argv, '*'); }

// __vix_ddiv(a, b, scale): a NUMERIC quotient, cut at `scale` digits after the point, or at
// the operands' own scale when that is larger; a zero divisor is an error.
void divFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[0]) || isNull(argv[1])) { sqlite3_result_null(ctx); return; }
    const std::optional<Decimal> a = decimalOf(ctx, argv[0]);
    if (!a) return;
    const std::optional<Decimal> b = decimalOf(ctx, argv[1]);
    if (!b) return;
    if (b->sign() == 0) { fail(ctx, "Division by zero"); return; }
    const int scale = std::max({sqlite3_value_int(argv[2]), a->scale, b->scale});
    resultDecimal(ctx, divide(*a, *b, scale));
}

// __vix_mod(a, b): MOD, the remainder with the sign of a; exact for NUMERIC operands.
void modFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[0]) || isNull(argv[1])) { sqlite3_result_null(ctx); return; }
    if (bothIntegers(argv[0], argv[1])) {
        const sqlite3_int64 x = sqlite3_value_int64(argv[0]), y = sqlite3_value_int64(argv[1]);
        if (y == 0) { fail(ctx, "Division by zero"); return; }
        sqlite3_result_int64(ctx, y == -1 ? 0 : x % y);
        return;
    }
    const std::optional<Decimal> a = decimalOf(ctx, argv[0]);
    if (!a) return;
    const std::optional<Decimal> b = decimalOf(ctx, argv[1]);
    if (!b) return;
    if (b->sign() == 0) { fail(ctx, "Division by zero"); return; }
    resultDecimal(ctx, remainder(*a, *b));
}

// SUM and AVG of NUMERIC values: the sum kept exactly. The state lives in SQLite's aggregate
// context, which starts zeroed; SQLite calls the final step whenever a step ran, also when the
// statement ends early, so the sum is always freed.
struct Sum {
    Decimal* total;
    sqlite3_int64 count;
};

void sumStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[0])) return;
    Sum* s = static_cast<Sum*>(sqlite3_aggregate_context(ctx, sizeof(Sum)));
    if (!s) { sqlite3_result_error_nomem(ctx); return; }
    const std::optional<Decimal> d = decimalOf(ctx, argv[0]);
    if (!d) return;
    if (!s->total) {
        s->total = new (std::nothrow) Decimal(*d);
        if (!s->total) { sqlite3_result_error_nomem(ctx); return; }
    } else {
        *s->total = *s->total + *d;
    }
    ++s->count;
}

Sum* finalState(sqlite3_context* ctx) { return static_cast<Sum*>(sqlite3_aggregate_context(ctx, 0)); }

void sumFinal(sqlite3_context* ctx) {
    Sum* s = finalState(ctx);
    if (!s || !s->total) { sqlite3_result_null(ctx); return; }
    resultDecimal(ctx, *s->total);
    delete s->total;
    s->total = nullptr;
}

// __vix_davg(x, scale): the average cut at `scale` digits after the point, or at the values'
// own scale when that is larger.
void avgFinal(sqlite3_context* ctx) {
    Sum* s = finalState(ctx);
    if (!s || !s->total) { sqlite3_result_null(ctx); return; }
    // The steps raised the sum's scale to the average's.
    resultDecimal(ctx, divide(*s->total, Decimal::fromInteger(s->count), s->total->scale));
    delete s->total;
    s->total = nullptr;
}

void avgStep(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    sumStep(ctx, 1, argv);
    Sum* s = finalState(ctx);
    const int scale = argc > 1 ? sqlite3_value_int(argv[1]) : kMinimumDivisionScale;
    if (s && s->total && s->total->scale < scale) *s->total = s->total->atScale(scale);
}

// __vix_canon(x): a stored number as the decimal it stands for (what an earlier build may have
// written as 770.0000000000001 becomes 770).
void canonFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) != SQLITE_FLOAT) { sqlite3_result_value(ctx, argv[0]); return; }
    const std::optional<Decimal> d = Decimal::fromDouble(sqlite3_value_double(argv[0]));
    if (!d) { sqlite3_result_value(ctx, argv[0]); return; }
    resultDecimal(ctx, *d);
}

}  // namespace

void decimalArithmetic(sqlite3_context* ctx, sqlite3_value* a, sqlite3_value* b, char op) {
    sqlite3_value* argv[2] = {a, b};
    binary(ctx, argv, op);
}

void registerDecimalFunctions(sqlite3* db) {
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function_v2(db, "__vix_dadd", 2, flags, nullptr, addFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "__vix_dsub", 2, flags, nullptr, subFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "__vix_dmul", 2, flags, nullptr, mulFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "__vix_ddiv", 3, flags, nullptr, divFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "__vix_mod", 2, flags, nullptr, modFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "__vix_canon", 1, flags, nullptr, canonFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "__vix_dsum", 1, flags, nullptr, nullptr, sumStep, sumFinal, nullptr);
    sqlite3_create_function_v2(db, "__vix_davg", 2, flags, nullptr, nullptr, avgStep, avgFinal, nullptr);
}

}  // namespace server
