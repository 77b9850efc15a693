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

using i128 = __int128;
using u128 = unsigned __int128;

constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The powers of ten within 128 bits: 10^0 to 10^38.
constexpr int kMaxSmallPower = 38;
const std::array<i128, kMaxSmallPower + 1>& smallPowers() {
    static const std::array<i128, kMaxSmallPower + 1> table = [] {
        std::array<i128, kMaxSmallPower + 1> t{};
        t[0] = 1;
        for (size_t k = 1; k < t.size(); ++k) t[k] = t[k - 1] * 10;
        return t;
    }();
    return table;
}
i128 p10(int n) { return smallPowers()[size_t(n)]; }

// 10^n as a GMP integer; the powers a NUMERIC meets are made once.
const mpz_class& pow10(int n) {
    static const std::array<mpz_class, 80> table = [] {
        std::array<mpz_class, 80> t;
        t[0] = 1;
        for (size_t k = 1; k < t.size(); ++k) t[k] = t[k - 1] * 10;
        return t;
    }();
    if (n >= 0 && n < int(table.size())) return table[size_t(n)];
    thread_local mpz_class r;
    mpz_ui_pow_ui(r.get_mpz_t(), 10, unsigned(std::max(n, 0)));
    return r;
}

// u * 10^k, when it fits in 128 bits.
bool scaledUp(i128 u, int k, i128* out) {
    if (k == 0 || u == 0) {
        *out = u;
        return true;
    }
    if (k < 0 || k > kMaxSmallPower) return false;
    return !__builtin_mul_overflow(u, p10(k), out);
}

u128 magnitude(i128 v) { return v < 0 ? u128(0) - u128(v) : u128(v); }

mpz_class toMpz(i128 v) {
    const u128 m = magnitude(v);
    mpz_class z = static_cast<unsigned long>(std::uint64_t(m >> 64));
    z <<= 64;
    z += static_cast<unsigned long>(std::uint64_t(m));
    if (v < 0) z = -z;
    return z;
}

// Within 126 bits, so that a sum of two never leaves 128.
bool fromMpz(const mpz_class& z, i128* out) {
    if (z == 0) {
        *out = 0;
        return true;
    }
    if (mpz_sizeinbase(z.get_mpz_t(), 2) > 126) return false;
    const size_t n = mpz_size(z.get_mpz_t());
    const u128 lo = std::uint64_t(mpz_getlimbn(z.get_mpz_t(), 0));
    const u128 hi = n > 1 ? std::uint64_t(mpz_getlimbn(z.get_mpz_t(), 1)) : 0;
    const i128 m = i128((hi << 64) | lo);
    *out = sgn(z) < 0 ? -m : m;
    return true;
}

std::string digitsOf(u128 m) {
    if (m == 0) return "0";
    char buf[48];
    int i = int(sizeof buf);
    while (m > 0) {
        buf[--i] = char('0' + int(m % 10));
        m /= 10;
    }
    return std::string(buf + i, sizeof buf - size_t(i));
}

int digitCount(u128 m) {
    if (m == 0) return 0;
    // From the bits: log10(2) is about 1233 / 4096; one more when m reaches the next power.
    const int bits = (m >> 64) ? 128 - __builtin_clzll(std::uint64_t(m >> 64)) : 64 - __builtin_clzll(std::uint64_t(m));
    int n = (bits * 1233) >> 12;   // 10^n <= 2^bits, n at most 38
    if (n <= kMaxSmallPower && m >= u128(p10(n))) ++n;
    return n;
}

bool fits64(i128 v) { return v >= std::numeric_limits<std::int64_t>::min() && v <= std::numeric_limits<std::int64_t>::max(); }

int sign128(i128 v) { return (v > 0) - (v < 0); }

}  // namespace

Decimal Decimal::made(i128 units, int scale) {
    Decimal d;
    d.small_ = units;
    d.scale = scale;
    return d;
}

Decimal Decimal::made(mpz_class units, int scale) {
    Decimal d;
    d.scale = scale;
    if (!fromMpz(units, &d.small_)) d.big_ = std::make_shared<const mpz_class>(std::move(units));
    return d;
}

mpz_class Decimal::units() const { return big_ ? *big_ : toMpz(small_); }

Decimal Decimal::fromInteger(std::int64_t i) { return made(i128(i), 0); }

Decimal Decimal::fromUnits(i128 units, int scale) { return made(units, scale); }

std::optional<Decimal> Decimal::fromDouble(double d) {
    int hint = -1;
    return fromDouble(d, hint);
}

std::optional<Decimal> Decimal::fromDouble(double d, int& scaleHint) {
    if (!std::isfinite(d)) return std::nullopt;
    if (scaleHint >= 0 && scaleHint <= 15) {
        // A decimal of at most that many digits after the point that reads back as d is the
        // only one of fewer than 16 digits that does; its trailing zeros dropped, it is the
        // shortest.
        const double a = std::fabs(d);
        const double scaled = a * kPow10[scaleHint];
        if (scaled < 1e15) {
            std::int64_t n = std::int64_t(scaled + 0.5);
            if (double(n) / kPow10[scaleHint] == a) {
                int s = scaleHint;
                while (s > 0 && n % 10 == 0) {
                    n /= 10;
                    --s;
                }
                return made(i128(d < 0 ? -n : n), s);
            }
        }
    }
    if (d == 0) return Decimal{};
    const double a = std::fabs(d);
    // The fewest digits after the point whose decimal reads back as this double: n / 10^s is
    // rounded once, as a decimal text is when it is read, since both are exact doubles.
    if (a < 1e15) {
        for (int s = 0; s <= 15; ++s) {
            const double scaled = a * kPow10[s];
            if (scaled >= 1e15) break;
            // Below 2^53: the nearest whole number, exactly.
            const std::int64_t n = std::int64_t(scaled + 0.5);
            if (double(n) / kPow10[s] == a) {
                scaleHint = s;
                return made(i128(d < 0 ? -n : n), s);
            }
        }
    }
    // Otherwise its 15 significant digits, as the server shows it.
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.14e", d);
    const char* e = std::strchr(buf, 'e');
    if (!e) return std::nullopt;
    i128 digits = 0;
    for (const char* p = buf; p < e; ++p)
        if (*p >= '0' && *p <= '9') digits = digits * 10 + (*p - '0');
    if (d < 0) digits = -digits;
    const int exponent = std::atoi(e + 1);
    // digits = m0 m1 ... m14, the value m0.m1...m14 * 10^exponent
    const int scale = 14 - exponent;
    if (scale >= 0) return made(digits, scale).trimmed();
    i128 up = 0;
    if (scaledUp(digits, -scale, &up)) return made(up, 0);
    return made(toMpz(digits) * pow10(-scale), 0);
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
    if (digits.size() <= size_t(kMaxSmallPower)) {
        i128 u = 0;
        for (char c : digits) u = u * 10 + (c - '0');
        return made(negative ? -u : u, scale);
    }
    mpz_class u(digits, 10);
    if (negative) u = -u;
    return made(std::move(u), scale);
}

bool Decimal::whole() const {
    if (scale <= 0) return true;
    if (big_) return mpz_divisible_p(big_->get_mpz_t(), pow10(scale).get_mpz_t()) != 0;
    if (small_ == 0) return true;
    if (scale <= 18 && fits64(small_)) return std::int64_t(small_) % std::int64_t(p10(scale)) == 0;
    return scale <= kMaxSmallPower && small_ % p10(scale) == 0;
}

int Decimal::sign() const { return big_ ? sgn(*big_) : sign128(small_); }

Decimal Decimal::atScale(int s) const {
    if (s == scale) return *this;
    if (!big_) {
        if (s > scale) {
            i128 up = 0;
            if (scaledUp(small_, s - scale, &up)) return made(up, s);
        } else {
            const int k = scale - s;
            return made(k > kMaxSmallPower ? i128(0) : small_ / p10(k), s);
        }
    }
    if (s > scale) return made(units() * pow10(s - scale), s);
    mpz_class q;
    mpz_tdiv_q(q.get_mpz_t(), units().get_mpz_t(), pow10(scale - s).get_mpz_t());
    return made(std::move(q), s);
}

Decimal Decimal::rounded(int s) const {
    if (s >= scale) return atScale(s);
    const int k = scale - s;
    if (!big_) {
        if (k > kMaxSmallPower) return made(i128(0), s);   // |units| < 10^39 / 2
        const i128 unit = p10(k);
        i128 q = small_ / unit;
        const i128 r = small_ % unit;
        const i128 rest = r < 0 ? -r : r;
        if (rest >= unit - rest) q += sign128(small_);
        return made(q, s);
    }
    const mpz_class& unit = pow10(k);
    mpz_class q, r;
    mpz_tdiv_qr(q.get_mpz_t(), r.get_mpz_t(), big_->get_mpz_t(), unit.get_mpz_t());
    if (2 * abs(r) >= unit) q += sgn(*big_);
    return made(std::move(q), s);
}

Decimal Decimal::trimmed() const {
    if (!big_) {
        if (small_ == 0) return Decimal{};
        Decimal d = *this;
        while (d.scale > 0 && d.small_ % 10 == 0) {
            d.small_ /= 10;
            --d.scale;
        }
        return d;
    }
    mpz_class u = *big_;
    int s = scale;
    while (s > 0 && mpz_divisible_ui_p(u.get_mpz_t(), 10)) {
        mpz_divexact_ui(u.get_mpz_t(), u.get_mpz_t(), 10);
        --s;
    }
    return made(std::move(u), s);
}

int Decimal::wholeDigits() const {
    const Decimal w = atScale(0);
    if (!w.big_) return digitCount(magnitude(w.small_));
    return int(mpz_class(abs(*w.big_)).get_str().size());
}

int Decimal::digits() const {
    if (!big_) return digitCount(magnitude(small_));
    return *big_ == 0 ? 0 : int(mpz_class(abs(*big_)).get_str().size());
}

int Decimal::significantDigits() const {
    const Decimal t = trimmed();
    int n = t.digits();
    if (n == 0 || t.scale > 0) return n;
    if (!t.big_) {
        for (i128 u = t.small_; u % 10 == 0; u /= 10) --n;
        return n;
    }
    mpz_class u = *t.big_;
    while (mpz_divisible_ui_p(u.get_mpz_t(), 10)) {
        mpz_divexact_ui(u.get_mpz_t(), u.get_mpz_t(), 10);
        --n;
    }
    return n;
}

std::string Decimal::shownAtScale(int numericScale, bool fromBinary) const {
    const Decimal own = trimmed();
    if (numericScale <= own.scale) return own.text();
    int s = numericScale;
    if (fromBinary && own.sign() != 0) {
        // The digits a double stands for end 15 significant digits from the first.
        const int first = own.wholeDigits() > 0 ? own.wholeDigits() : -(own.scale - own.digits());
        s = std::max(own.scale, std::min(s, 15 - first));
    }
    return own.atScale(s).text();
}

std::string Decimal::text() const {
    std::string digits = big_ ? mpz_class(abs(*big_)).get_str() : digitsOf(magnitude(small_));
    if (scale > 0) {
        if (int(digits.size()) <= scale) digits.insert(0, size_t(scale + 1 - int(digits.size())), '0');
        digits.insert(digits.size() - size_t(scale), 1, '.');
    }
    return sign() < 0 ? '-' + digits : digits;
}

std::optional<std::int64_t> Decimal::toInt64() const {
    if (!whole()) return std::nullopt;
    const Decimal w = atScale(0);
    if (w.big_) return std::nullopt;   // beyond 126 bits
    if (w.small_ < std::numeric_limits<std::int64_t>::min() || w.small_ > std::numeric_limits<std::int64_t>::max())
        return std::nullopt;
    return std::int64_t(w.small_);
}

double Decimal::toDouble() const {
    // Both exact doubles: one rounding, as reading the decimal text would give.
    if (!big_ && scale >= 0 && scale <= 22) {
        constexpr i128 exact = i128(1) << 53;
        if (small_ > -exact && small_ < exact) return double(std::int64_t(small_)) / kPow10[scale];
    }
    return std::strtod(text().c_str(), nullptr);
}

Decimal operator+(const Decimal& a, const Decimal& b) {
    const int s = std::max(a.scale, b.scale);
    if (!a.big_ && !b.big_) {
        i128 x = 0, y = 0, r = 0;
        if (scaledUp(a.small_, s - a.scale, &x) && scaledUp(b.small_, s - b.scale, &y) && !__builtin_add_overflow(x, y, &r))
            return Decimal::made(r, s);
    }
    return Decimal::made(a.atScale(s).units() + b.atScale(s).units(), s);
}

Decimal operator-(const Decimal& a, const Decimal& b) {
    const int s = std::max(a.scale, b.scale);
    if (!a.big_ && !b.big_) {
        i128 x = 0, y = 0, r = 0;
        if (scaledUp(a.small_, s - a.scale, &x) && scaledUp(b.small_, s - b.scale, &y) && !__builtin_sub_overflow(x, y, &r))
            return Decimal::made(r, s);
    }
    return Decimal::made(a.atScale(s).units() - b.atScale(s).units(), s);
}

Decimal operator*(const Decimal& a, const Decimal& b) {
    if (!a.big_ && !b.big_) {
        i128 r = 0;
        if (!__builtin_mul_overflow(a.small_, b.small_, &r)) return Decimal::made(r, a.scale + b.scale);
    }
    return Decimal::made(a.units() * b.units(), a.scale + b.scale);
}

Decimal divide(const Decimal& a, const Decimal& b, int scale) {
    // (a.units / 10^a.scale) / (b.units / 10^b.scale) * 10^scale, cut toward zero.
    if (!a.big_ && !b.big_) {
        i128 num = 0, den = 0;
        if (scaledUp(a.small_, scale + b.scale, &num) && scaledUp(b.small_, a.scale, &den) && den != -1)
            return Decimal::made(num / den, scale);
    }
    const mpz_class num = a.units() * pow10(scale + b.scale);
    const mpz_class den = b.units() * pow10(a.scale);
    mpz_class q;
    mpz_tdiv_q(q.get_mpz_t(), num.get_mpz_t(), den.get_mpz_t());
    return Decimal::made(std::move(q), scale);
}

Decimal remainder(const Decimal& a, const Decimal& b) {
    const int s = std::max(a.scale, b.scale);
    if (!a.big_ && !b.big_) {
        i128 x = 0, y = 0;
        if (scaledUp(a.small_, s - a.scale, &x) && scaledUp(b.small_, s - b.scale, &y))
            return Decimal::made(y == -1 ? i128(0) : x % y, s);
    }
    const mpz_class x = a.atScale(s).units(), y = b.atScale(s).units();
    mpz_class r;
    mpz_tdiv_r(r.get_mpz_t(), x.get_mpz_t(), y.get_mpz_t());
    return Decimal::made(std::move(r), s);
}

int compare(const Decimal& a, const Decimal& b) {
    const int s = std::max(a.scale, b.scale);
    if (!a.big_ && !b.big_) {
        i128 x = 0, y = 0;
        if (scaledUp(a.small_, s - a.scale, &x) && scaledUp(b.small_, s - b.scale, &y)) return (x > y) - (x < y);
    }
    return cmp(a.atScale(s).units(), b.atScale(s).units());
}

}  // namespace platform
