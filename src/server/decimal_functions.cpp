#include "server/decimal_functions.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <sqlite3.h>
#include <string>

namespace server {

namespace {

using platform::Decimal;

bool isNull(sqlite3_value* v) { return sqlite3_value_type(v) == SQLITE_NULL; }

void fail(sqlite3_context* ctx, const QString& message) {
    const QByteArray b = message.toUtf8();
    sqlite3_result_error(ctx, b.constData(), int(b.size()));
}

std::string textOf(sqlite3_value* v) {
    const unsigned char* t = sqlite3_value_text(v);
    return std::string(t ? reinterpret_cast<const char*>(t) : "", size_t(sqlite3_value_bytes(v)));
}

QString qtext(const std::string& s) { return QString::fromUtf8(s.data(), int(s.size())); }

// A text as a number the way the server converts a string used as one: a decimal exactly
// ("1.15"), one with an exponent approximately ("1.5e3").
std::optional<Decimal> decimalOfText(const std::string& t) {
    if (std::optional<Decimal> d = Decimal::fromText(t)) return d;
    const size_t e = t.find_first_of("eE");
    if (e != std::string::npos && e > 0) {
        char* end = nullptr;
        const double x = std::strtod(t.c_str(), &end);
        while (end && (*end == ' ' || *end == '\t')) ++end;
        if (end && *end == '\0') return Decimal::fromDouble(x);
    }
    return std::nullopt;
}

// The exact value of an argument, as the server converts it. Nothing, with the error set,
// when it is no number.
// `scaleHint`: the digits after the point of the last value the caller read there, which the
// values of a column mostly share.
std::optional<Decimal> decimalOf(sqlite3_context* ctx, sqlite3_value* v, int& scaleHint) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: return Decimal::fromInteger(sqlite3_value_int64(v));
    case SQLITE_FLOAT:
        if (std::optional<Decimal> d = Decimal::fromDouble(sqlite3_value_double(v), scaleHint)) return d;
        break;
    default: {
        const std::string t = textOf(v);
        if (std::optional<Decimal> d = decimalOfText(t)) return d;
        fail(ctx, "Cannot convert '" + qtext(t) + "' to a numeric");
        return std::nullopt;
    }
    }
    fail(ctx, "Cannot convert " + qtext(textOf(v)) + " to a numeric");
    return std::nullopt;
}

std::optional<Decimal> decimalOf(sqlite3_context* ctx, sqlite3_value* v) {
    thread_local int scaleHint = 2;
    return decimalOf(ctx, v, scaleHint);
}

// The hints of a function's first and second argument.
struct Hints {
    int first = 2, second = 2;
};

// Money's fast path: a value read as a whole number of units of 10^-scale within 64 bits,
// without the general decimal's work. Every double that stands for a decimal of at most 15
// digits, and every integer, reads so; anything else takes the general path.
struct Fixed {
    std::int64_t units;
    int scale;
};

constexpr double kPow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                             1e16, 1e17, 1e18};
constexpr std::int64_t kPow10i[] = {1LL, 10LL, 100LL, 1000LL, 10000LL, 100000LL, 1000000LL, 10000000LL,
                                    100000000LL, 1000000000LL, 10000000000LL, 100000000000LL, 1000000000000LL,
                                    10000000000000LL, 100000000000000LL, 1000000000000000LL, 10000000000000000LL,
                                    100000000000000000LL, 1000000000000000000LL};

// n / 10^s == a, for the nearest whole n to a * 10^s below 10^15: its trailing zeros dropped.
inline bool fixedAt(double a, int s, Fixed* out) {
    const double scaled = a * kPow10[s];
    if (!(scaled < 1e15)) return false;
    std::int64_t n = std::int64_t(scaled + 0.5);
    if (double(n) / kPow10[s] != a) return false;
    while (s > 0 && n % 10 == 0) {
        n /= 10;
        --s;
    }
    out->units = n;
    out->scale = s;
    return true;
}

inline bool fixedOf(sqlite3_value* v, int type, int& hint, Fixed* out) {
    if (type == SQLITE_INTEGER) {
        out->units = sqlite3_value_int64(v);
        out->scale = 0;
        return true;
    }
    if (type != SQLITE_FLOAT) return false;
    const double d = sqlite3_value_double(v);
    const double a = d < 0 ? -d : d;
    if (!(a < 1e15)) return false;   // NaN too
    bool found = hint >= 0 && hint <= 15 && fixedAt(a, hint, out);
    for (int s = 0; !found && s <= 15; ++s) {
        if (fixedAt(a, s, out)) {
            found = true;
            hint = out->scale;
        }
    }
    if (found && d < 0) out->units = -out->units;
    return found;
}

// u * 10^k within 64 bits.
inline bool fixedUp(std::int64_t u, int k, std::int64_t* out) {
    if (k == 0) {
        *out = u;
        return true;
    }
    return k > 0 && k <= 18 && !__builtin_mul_overflow(u, kPow10i[k], out);
}

// Hands on units / 10^scale when it is kept exactly without the general path: whole, or of at
// most 15 digits. False for anything else.
inline bool resultFixed(sqlite3_context* ctx, std::int64_t units, int scale) {
    if (scale == 0) {
        sqlite3_result_int64(ctx, units);
        return true;
    }
    if (scale > 18) return false;
    if (units % kPow10i[scale] == 0) {
        sqlite3_result_int64(ctx, units / kPow10i[scale]);
        return true;
    }
    if (units <= -1000000000000000LL || units >= 1000000000000000LL) return false;
    // Both exact doubles: one rounding, as reading the decimal text would give.
    sqlite3_result_double(ctx, double(units) / kPow10[scale]);
    return true;
}

// What a result of more than 15 significant digits becomes: refused (a sum, a product, a value
// written or cast: the digits are the value's), or cut to 15 (a quotient or an average, which
// the server itself cuts at its scale).
enum class Beyond { Refuse, Cut };

// Hands on a result: an integer when whole within 64 bits, else the double nearest to it.
void resultDecimal(sqlite3_context* ctx, const Decimal& d, Beyond beyond = Beyond::Refuse) {
    if (const std::optional<std::int64_t> i = d.toInt64()) {
        sqlite3_result_int64(ctx, *i);
        return;
    }
    if (d.digits() <= kKeptDigits) {
        sqlite3_result_double(ctx, d.toDouble());
        return;
    }
    Decimal t = d.trimmed();
    const int excess = t.significantDigits() - kKeptDigits;
    if (excess > 0) {
        if (beyond == Beyond::Refuse || t.scale < excess) {
            fail(ctx, tooManyDigits(qtext(t.text())));
            return;
        }
        t = t.atScale(t.scale - excess);
    }
    sqlite3_result_double(ctx, t.toDouble());
}

// Two whole numbers within 64 bits: SQLite's own integer arithmetic is exact there.
bool bothIntegers(sqlite3_value* a, sqlite3_value* b) {
    return sqlite3_value_type(a) == SQLITE_INTEGER && sqlite3_value_type(b) == SQLITE_INTEGER;
}

void binary(sqlite3_context* ctx, sqlite3_value** argv, char op, Hints& hints) {
    const int ta = sqlite3_value_type(argv[0]), tb = sqlite3_value_type(argv[1]);
    if (ta == SQLITE_NULL || tb == SQLITE_NULL) { sqlite3_result_null(ctx); return; }
    // Two whole numbers within 64 bits, as SQLite's own integer arithmetic, and money, are
    // worked out as scaled whole numbers; the rest as general decimals.
    Fixed x, y;
    if (fixedOf(argv[0], ta, hints.first, &x) && fixedOf(argv[1], tb, hints.second, &y)) {
        std::int64_t u = 0, v = 0, r = 0;
        if (op == '*') {
            if (!__builtin_mul_overflow(x.units, y.units, &r) && resultFixed(ctx, r, x.scale + y.scale)) return;
        } else {
            const int scale = std::max(x.scale, y.scale);
            if (fixedUp(x.units, scale - x.scale, &u) && fixedUp(y.units, scale - y.scale, &v) &&
                !(op == '+' ? __builtin_add_overflow(u, v, &r) : __builtin_sub_overflow(u, v, &r)) &&
                resultFixed(ctx, r, scale))
                return;
        }
    }
    const std::optional<Decimal> a = decimalOf(ctx, argv[0], hints.first);
    if (!a) return;
    const std::optional<Decimal> b = decimalOf(ctx, argv[1], hints.second);
    if (!b) return;
    resultDecimal(ctx, op == '+' ? *a + *b : op == '-' ? *a - *b : *a * *b);
}

// __vix_dadd(a, b), __vix_dsub(a, b), __vix_dmul(a, b)
void addFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    thread_local Hints hints;
    binary(ctx, argv, '+', hints);
}
void subFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    thread_local Hints hints;
    binary(ctx, argv, '-', hints);
}
void mulFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    thread_local Hints hints;
    binary(ctx, argv, '*', hints);
}

// The precision of a value of unknown type: its digits, at least its scale.
int precisionOf(const Decimal& d) { return std::max({d.digits(), d.scale, 1}); }

// __vix_ddiv(a, b, scale): a quotient cut at `scale` digits after the point, or at the
// operands' own scale when that is larger (the rule of the views and triggers made by an
// earlier build). __vix_dquot(a, b, scale): a quotient cut at `scale` digits, or, for -1, at
// the scale the operands' own digits give it. A zero divisor is an error.
void quotient(sqlite3_context* ctx, sqlite3_value** argv, bool typed) {
    if (isNull(argv[0]) || isNull(argv[1])) { sqlite3_result_null(ctx); return; }
    const std::optional<Decimal> a = decimalOf(ctx, argv[0]);
    if (!a) return;
    const std::optional<Decimal> b = decimalOf(ctx, argv[1]);
    if (!b) return;
    if (b->sign() == 0) { fail(ctx, QStringLiteral("Division by zero")); return; }
    int scale = sqlite3_value_int(argv[2]);
    if (!typed) scale = std::max({scale, a->scale, b->scale});
    else if (scale < 0) scale = quotientType({precisionOf(*a), a->scale}, {precisionOf(*b), b->scale}).scale;
    resultDecimal(ctx, divide(*a, *b, scale), Beyond::Cut);
}
void divFunction(sqlite3_context* ctx, int, sqlite3_value** argv) { quotient(ctx, argv, false); }
void quotFunction(sqlite3_context* ctx, int, sqlite3_value** argv) { quotient(ctx, argv, true); }

// __vix_mod(a, b): MOD, the remainder with the sign of a; exact for NUMERIC operands.
void modFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[0]) || isNull(argv[1])) { sqlite3_result_null(ctx); return; }
    if (bothIntegers(argv[0], argv[1])) {
        const sqlite3_int64 x = sqlite3_value_int64(argv[0]), y = sqlite3_value_int64(argv[1]);
        if (y == 0) { fail(ctx, QStringLiteral("Division by zero")); return; }
        sqlite3_result_int64(ctx, y == -1 ? 0 : x % y);
        return;
    }
    const std::optional<Decimal> a = decimalOf(ctx, argv[0]);
    if (!a) return;
    const std::optional<Decimal> b = decimalOf(ctx, argv[1]);
    if (!b) return;
    if (b->sign() == 0) { fail(ctx, QStringLiteral("Division by zero")); return; }
    resultDecimal(ctx, remainder(*a, *b));
}

// SUM and AVG of NUMERIC values: the sum kept exactly, in 128 bits while it fits, else as a
// general decimal. The state lives in SQLite's aggregate context, which starts zeroed; SQLite
// calls the final step whenever a step ran, also when the statement ends early, so the sum is
// always freed.
// SQLite's aggregate context is aligned for 8 bytes only.
typedef __int128 Units128 __attribute__((aligned(8)));

struct Sum {
    Units128 units;   // the sum so far, of `scale`, while `total` is null
    int scale;
    int averageScale;   // AVG: the digits after the point its quotient keeps at least
    Decimal* total;
    sqlite3_int64 count;
};

// The sum so far as a general decimal.
bool spill(sqlite3_context* ctx, Sum* s) {
    if (s->total) return true;
    s->total = new (std::nothrow) Decimal(Decimal::fromUnits(s->units, s->scale));
    if (!s->total) sqlite3_result_error_nomem(ctx);
    return s->total != nullptr;
}

// Adds units / 10^scale to the sum kept in 128 bits; false, the sum unchanged, when it does
// not fit there.
bool addUnits(Sum* s, __int128 units, int scale) {
    __int128 total = s->units, v = units;
    if (scale > s->scale) {
        const int k = scale - s->scale;
        if (k > 18 || __builtin_mul_overflow(total, __int128(kPow10i[k]), &total)) return false;
    } else if (scale < s->scale) {
        const int k = s->scale - scale;
        if (k > 18 || __builtin_mul_overflow(v, __int128(kPow10i[k]), &v)) return false;
    }
    if (__builtin_add_overflow(total, v, &total)) return false;
    s->units = total;
    s->scale = std::max(scale, s->scale);
    return true;
}

// __vix_dsum(x); __vix_dsum(a, b): SUM(a * b), each product added as it is made.
void sumStep(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    const int type = sqlite3_value_type(argv[0]);
    const int type2 = argc > 1 ? sqlite3_value_type(argv[1]) : SQLITE_INTEGER;
    if (type == SQLITE_NULL || type2 == SQLITE_NULL) return;
    Sum* s = static_cast<Sum*>(sqlite3_aggregate_context(ctx, sizeof(Sum)));
    if (!s) { sqlite3_result_error_nomem(ctx); return; }
    thread_local int scaleHint = 2, secondHint = 2;
    Fixed x, y{1, 0};
    if (!s->total && fixedOf(argv[0], type, scaleHint, &x) && (argc == 1 || fixedOf(argv[1], type2, secondHint, &y)) &&
        addUnits(s, __int128(x.units) * y.units, x.scale + y.scale)) {
        ++s->count;
        return;
    }
    if (!spill(ctx, s)) return;
    const std::optional<Decimal> a = decimalOf(ctx, argv[0], scaleHint);
    if (!a) return;
    if (argc > 1) {
        const std::optional<Decimal> b = decimalOf(ctx, argv[1], secondHint);
        if (!b) return;
        *s->total = *s->total + *a * *b;
    } else {
        *s->total = *s->total + *a;
    }
    ++s->count;
}

Sum* finalState(sqlite3_context* ctx) { return static_cast<Sum*>(sqlite3_aggregate_context(ctx, 0)); }

// The sum of the steps, the state freed; nothing when no step took a value.
std::optional<Decimal> takeSum(Sum* s) {
    if (!s) return std::nullopt;
    std::optional<Decimal> d;
    if (s->count > 0) d = s->total ? *s->total : Decimal::fromUnits(s->units, s->scale);
    delete s->total;
    s->total = nullptr;
    return d;
}

void sumFinal(sqlite3_context* ctx) {
    const std::optional<Decimal> total = takeSum(finalState(ctx));
    if (!total) { sqlite3_result_null(ctx); return; }
    resultDecimal(ctx, *total);
}

// __vix_davg(x, scale): the average cut at `scale` digits after the point, or at the values'
// own scale when that is larger.
void avgStep(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    Sum* s = static_cast<Sum*>(sqlite3_aggregate_context(ctx, sizeof(Sum)));
    if (!s) { sqlite3_result_error_nomem(ctx); return; }
    s->averageScale = argc > 1 ? sqlite3_value_int(argv[1]) : kMinimumDivisionScale;
    sumStep(ctx, 1, argv);
}

void avgFinal(sqlite3_context* ctx) {
    Sum* s = finalState(ctx);
    const sqlite3_int64 count = s ? s->count : 0;
    const int scale = s ? s->averageScale : 0;
    const std::optional<Decimal> total = takeSum(s);
    if (!total) { sqlite3_result_null(ctx); return; }
    resultDecimal(ctx, divide(*total, Decimal::fromInteger(count), std::max(scale, total->scale)), Beyond::Cut);
}

// __vix_canon(x): a stored number as the decimal it stands for (what an earlier build may have
// written as 770.0000000000001 becomes 770).
void canonFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) != SQLITE_FLOAT) { sqlite3_result_value(ctx, argv[0]); return; }
    const std::optional<Decimal> d = Decimal::fromDouble(sqlite3_value_double(argv[0]));
    if (!d) { sqlite3_result_value(ctx, argv[0]); return; }
    resultDecimal(ctx, *d);
}

// A whole number argument (the places of ROUND).
bool wholeArgument(sqlite3_context* ctx, sqlite3_value* v, std::int64_t* out) {
    const std::optional<Decimal> d = decimalOf(ctx, v);
    if (!d) return false;
    const std::optional<std::int64_t> i = d->toInt64();
    if (!i || *i < -1000000 || *i > 1000000) {
        fail(ctx, "Value " + qtext(textOf(v)) + " out of range for destination");
        return false;
    }
    *out = *i;
    return true;
}

// __vix_round(x, places, truncate): ROUND (halves away from zero) and TRUNCNUM; places may be
// negative (ROUND(655, -2) is 700).
void roundFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[0]) || isNull(argv[1])) { sqlite3_result_null(ctx); return; }
    const std::optional<Decimal> x = decimalOf(ctx, argv[0]);
    if (!x) return;
    std::int64_t places = 0;
    if (!wholeArgument(ctx, argv[1], &places)) return;
    const bool truncate = sqlite3_value_int(argv[2]) != 0;
    if (places >= 0) {
        if (places >= x->scale) { resultDecimal(ctx, *x); return; }
        resultDecimal(ctx, truncate ? x->atScale(int(places)) : x->rounded(int(places)));
        return;
    }
    // To tens, hundreds, ...: the value in those units, rounded or cut to a whole number.
    const int k = int(std::min<std::int64_t>(-places, 60));
    const Decimal unit = *Decimal::fromText("1" + std::string(size_t(k), '0'));
    const Decimal units = divide(*x, unit, x->scale + k);
    resultDecimal(ctx, (truncate ? units.atScale(0) : units.rounded(0)) * unit);
}

// __vix_numeric(x, precision, scale): CAST to NUMERIC(p,s). Digits beyond the scale are cut;
// a value with too many whole digits is out of range, as on the server.
void numericFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[0])) { sqlite3_result_null(ctx); return; }
    const std::optional<Decimal> x = decimalOf(ctx, argv[0]);
    if (!x) return;
    const int precision = sqlite3_value_int(argv[1]);
    const int scale = sqlite3_value_int(argv[2]);
    const Decimal d = x->scale > scale ? x->atScale(scale) : *x;
    if (d.wholeDigits() > precision - scale) {
        fail(ctx, "Value " + qtext(textOf(argv[0])) + " out of range for destination");
        return;
    }
    resultDecimal(ctx, d);
}

// __vix_numstore(x, scale): a value written into a NUMERIC column of that scale, its digits
// beyond the scale cut. What is no number stays as it is, for the row checks to refuse.
void numStoreFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const int scale = sqlite3_value_int(argv[1]);
    std::optional<Decimal> d;
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_FLOAT: d = Decimal::fromDouble(sqlite3_value_double(argv[0])); break;
    case SQLITE_TEXT: d = decimalOfText(textOf(argv[0])); break;
    default: break;
    }
    if (!d) { sqlite3_result_value(ctx, argv[0]); return; }
    resultDecimal(ctx, d->scale > scale ? d->atScale(scale) : *d);
}

// __vix_fmtnum(x, scale): a number as SQL Anywhere shows a NUMERIC of that scale ("12.50");
// kNumericScaleCut added to the scale where x was kept to 15 significant digits (shownValue).
void fmtNumFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[0])) { sqlite3_result_null(ctx); return; }
    const std::optional<Decimal> x = decimalOf(ctx, argv[0]);
    if (!x) return;
    const int scale = sqlite3_value_int(argv[1]);
    const bool cut = scale & kNumericScaleCut;
    const std::string t = x->shownAtScale(std::clamp(scale & ~kNumericScaleCut, 0, 127),
                                          cut && sqlite3_value_type(argv[0]) == SQLITE_FLOAT);
    sqlite3_result_text(ctx, t.data(), int(t.size()), SQLITE_TRANSIENT);
}

}  // namespace

NumericType limitedType(NumericType t) {
    if (t.precision <= kMaximumPrecision) return t;
    const int excess = t.precision - kMaximumPrecision;
    return {kMaximumPrecision, std::max(std::min(t.scale, kMinimumDivisionScale), t.scale - excess)};
}

NumericType quotientType(NumericType dividend, NumericType divisor) {
    const int scale = std::max(dividend.scale + divisor.precision + 1, kMinimumDivisionScale);
    return limitedType({scale + dividend.precision - dividend.scale + divisor.scale, scale});
}

bool keptExactly(const Decimal& d) { return d.toInt64().has_value() || d.significantDigits() <= kKeptDigits; }

QString tooManyDigits(const QString& value) {
    return QStringLiteral("A NUMERIC value of more than %1 significant digits (%2) is not supported by the embedded server")
        .arg(kKeptDigits)
        .arg(value);
}

void decimalArithmetic(sqlite3_context* ctx, sqlite3_value* a, sqlite3_value* b, char op) {
    thread_local Hints hints;
    sqlite3_value* argv[2] = {a, b};
    binary(ctx, argv, op, hints);
}

void registerDecimalFunctions(sqlite3* db) {
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    struct Scalar {
        const char* name;
        int args;
        void (*fn)(sqlite3_context*, int, sqlite3_value**);
    };
    static const Scalar scalars[] = {
        {"__vix_dadd", 2, addFunction},         {"__vix_dsub", 2, subFunction},
        {"__vix_dmul", 2, mulFunction},         {"__vix_ddiv", 3, divFunction},
        {"__vix_dquot", 3, quotFunction},       {"__vix_mod", 2, modFunction},
        {"__vix_canon", 1, canonFunction},      {"__vix_round", 3, roundFunction},
        {"__vix_numeric", 3, numericFunction},  {"__vix_numstore", 2, numStoreFunction},
        {"__vix_fmtnum", 2, fmtNumFunction},
    };
    for (const Scalar& s : scalars) sqlite3_create_function_v2(db, s.name, s.args, flags, nullptr, s.fn, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "__vix_dsum", 1, flags, nullptr, nullptr, sumStep, sumFinal, nullptr);
    sqlite3_create_function_v2(db, "__vix_dsum", 2, flags, nullptr, nullptr, sumStep, sumFinal, nullptr);
    sqlite3_create_function_v2(db, "__vix_davg", 2, flags, nullptr, nullptr, avgStep, avgFinal, nullptr);
}

}  // namespace server
