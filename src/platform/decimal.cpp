#include "platform/decimal.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace platform {

namespace {

constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// 10^n as a GMP integer; the powers a NUMERIC meets are made once.
mpz_class pow10(int n) {
    static const std::array<mpz_class, 80> table = [] {
        std::array<mpz_class, 80> t;
        t[0] = 1;
        for (size_t k = 1; k < t.size(); ++k) t[k] = t[k - 1] * 10;
        return t;
    }();
    if (n >= 0 && n < int(table.size())) return table[size_t(n)];
    mpz_class r;
    mpz_ui_pow_ui(r.get_mpz_t(), 10, unsigned(std::max(n, 0)));
    return r;
}

Decimal make(mpz_class units, int scale) {
    Decimal d;
    d.units = std::move(units);
    d.scale = scale;
    return d;
}

// Both values at the larger scale of the two.
void align(const Decimal& a, const Decimal& b, mpz_class& x, mpz_class& y, int& scale) {
    scale = std::max(a.scale, b.scale);
    x = a.scale == scale ? a.units : a.units * pow10(scale - a.scale);
    y = b.scale == scale ? b.units : b.units * pow10(scale - b.scale);
}

}  // namespace

Decimal Decimal::fromInteger(std::int64_t i) {
    Decimal d;
    if (i >= std::numeric_limits<long>::min() && i <= std::numeric_limits<long>::max()) d.units = long(i);
    else d.units = mpz_class(std::to_string(i), 10);
    return d;
}

std::optional<Decimal> Decimal::fromDouble(double d) {
    if (!std::isfinite(d)) return std::nullopt;
    if (d == 0) return Decimal{};
    const double a = std::fabs(d);
    // The fewest digits after the point whose decimal reads back as this double: n / 10^s is
    // rounded once, as a decimal text is when it is read, since both are exact doubles.
    if (a < 1e15) {
        for (int s = 0; s <= 15; ++s) {
            const double scaled = a * kPow10[s];
            if (scaled >= 1e15) break;
            const double n = std::nearbyint(scaled);
            if (n / kPow10[s] == a) return make(mpz_class(long(d < 0 ? -n : n)), s);
        }
    }
    // Otherwise its 15 significant digits, as the server shows it.
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.14e", d);
    const char* e = std::strchr(buf, 'e');
    if (!e) return std::nullopt;
    std::string digits;
    for (const char* p = buf; p < e; ++p)
        if (*p >= '0' && *p <= '9') digits += *p;
    const int exponent = std::atoi(e + 1);
    Decimal r;
    r.units = mpz_class(digits, 10);
    if (d < 0) r.units = -r.units;
    // digits = m0 m1 ... m14, the value m0.m1...m14 * 10^exponent
    const int scale = 14 - exponent;
    if (scale >= 0) r.scale = scale;
    else r.units *= pow10(-scale);
    return r.trimmed();
}

std::optional<Decimal> Decimal::fromText(std::string_view text) {
    size_t i = 0, n = text.size();
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (i < n && blank(text[i])) ++i;
    while (n > i && blank(text[n - 1])) --n;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    std::string digits;
    int scale = 0;
    bool point = false;
    for (; i < n; ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            digits += c;
            if (point) ++scale;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return std::nullopt;
        }
    }
    if (digits.empty()) return std::nullopt;
    Decimal d;
    d.units = mpz_class(digits, 10);
    if (negative) d.units = -d.units;
    d.scale = scale;
    return d;
}

bool Decimal::whole() const {
    if (scale <= 0 || units == 0) return true;
    return mpz_divisible_p(units.get_mpz_t(), pow10(scale).get_mpz_t()) != 0;
}

Decimal Decimal::atScale(int s) const {
    if (s == scale) return *this;
    if (s > scale) return make(units * pow10(s - scale), s);
    mpz_class q;
    mpz_tdiv_q(q.get_mpz_t(), units.get_mpz_t(), pow10(scale - s).get_mpz_t());
    return make(std::move(q), s);
}

Decimal Decimal::rounded(int s) const {
    if (s >= scale) return atScale(s);
    const mpz_class unit = pow10(scale - s);
    mpz_class q, r;
    mpz_tdiv_qr(q.get_mpz_t(), r.get_mpz_t(), units.get_mpz_t(), unit.get_mpz_t());
    if (2 * abs(r) >= unit) q += sgn(units);
    return make(std::move(q), s);
}

Decimal Decimal::trimmed() const {
    Decimal d = *this;
    while (d.scale > 0 && mpz_divisible_ui_p(d.units.get_mpz_t(), 10)) {
        mpz_divexact_ui(d.units.get_mpz_t(), d.units.get_mpz_t(), 10);
        --d.scale;
    }
    return d;
}

int Decimal::wholeDigits() const {
    mpz_class w = abs(atScale(0).units);
    if (w == 0) return 0;
    return int(w.get_str().size());
}

std::string Decimal::text() const {
    std::string digits = mpz_class(abs(units)).get_str();
    if (scale > 0) {
        if (int(digits.size()) <= scale) digits.insert(0, size_t(scale + 1 - int(digits.size())), '0');
        digits.insert(digits.size() - size_t(scale), 1, '.');
    }
    return units < 0 ? '-' + digits : digits;
}

std::optional<std::int64_t> Decimal::toInt64() const {
    if (!whole()) return std::nullopt;
    const mpz_class w = atScale(0).units;
    if (!w.fits_slong_p()) return std::nullopt;
    return std::int64_t(w.get_si());
}

double Decimal::toDouble() const {
    // Both exact doubles: one rounding, as reading the decimal text would give.
    if (scale >= 0 && scale <= 22 && units.fits_slong_p()) {
        const long u = units.get_si();
        if (u > -(1L << 53) && u < (1L << 53)) return double(u) / kPow10[scale];
    }
    return std::strtod(text().c_str(), nullptr);
}

Decimal operator+(const Decimal& a, const Decimal& b) {
    mpz_class x, y;
    int s = 0;
    align(a, b, x, y, s);
    return make(x + y, s);
}

Decimal operator-(const Decimal& a, const Decimal& b) {
    mpz_class x, y;
    int s = 0;
    align(a, b, x, y, s);
    return make(x - y, s);
}

Decimal operator*(const Decimal& a, const Decimal& b) { return make(a.units * b.units, a.scale + b.scale); }

Decimal divide(const Decimal& a, const Decimal& b, int scale) {
    // (a.units / 10^a.scale) / (b.units / 10^b.scale) * 10^scale, cut toward zero.
    const mpz_class num = a.units * pow10(scale + b.scale);
    const mpz_class den = b.units * pow10(a.scale);
    mpz_class q;
    mpz_tdiv_q(q.get_mpz_t(), num.get_mpz_t(), den.get_mpz_t());
    return make(std::move(q), scale);
}

Decimal remainder(const Decimal& a, const Decimal& b) {
    mpz_class x, y, r;
    int s = 0;
    align(a, b, x, y, s);
    mpz_tdiv_r(r.get_mpz_t(), x.get_mpz_t(), y.get_mpz_t());
    return make(std::move(r), s);
}

int compare(const Decimal& a, const Decimal& b) {
    mpz_class x, y;
    int s = 0;
    align(a, b, x, y, s);
    return cmp(x, y);
}

}  // namespace platform
