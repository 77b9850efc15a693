// Exact decimal numbers: money, doses and percentages, and the server's NUMERIC arithmetic.
// SQL Anywhere computes NUMERIC and DECIMAL in decimal: 1.15 * 1500 is 1725.00, never
// 1724.999... A Decimal is a whole number of units of 10^-scale; GMP's integers carry the
// digits, so a product or a sum is never rounded.
//
// Between statements and functions a NUMERIC value travels as an SQLite number: an integer when
// it is whole, otherwise the double nearest to it. A decimal of up to 15 significant digits
// comes back from that double unchanged (fromDouble), so each operation reads its operands
// exactly, computes exactly and hands on the double nearest to the exact result. Two values
// that are equal as decimals are equal as doubles, and their order is kept.
#pragma once

#include <gmpxx.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct Decimal {
    mpz_class units;   // the value times 10^scale
    int scale = 0;

    // The decimal a double stands for: the one of at most 15 significant digits that reads
    // back as it. Nothing for infinity and NaN.
    static std::optional<Decimal> fromDouble(double d);
    static Decimal fromInteger(std::int64_t i);
    // A decimal text: blanks around it, a sign, digits with one point ("-12.50", ".5").
    // Nothing for any other text (an exponent included).
    static std::optional<Decimal> fromText(std::string_view text);

    bool whole() const;
    int sign() const { return sgn(units); }
    // The same value at `s` digits after the point; further digits cut toward zero.
    Decimal atScale(int s) const;
    // The same value at `s` digits after the point, halves rounded away from zero.
    Decimal rounded(int s) const;
    // The value without trailing zeros after the point.
    Decimal trimmed() const;
    // Digits before the point, leading zeros not counted.
    int wholeDigits() const;
    std::string text() const;   // "-12.50": the digits of its scale
    // The integer when whole and within 64 bits.
    std::optional<std::int64_t> toInt64() const;
    double toDouble() const;   // the nearest double
};

Decimal operator+(const Decimal& a, const Decimal& b);
Decimal operator-(const Decimal& a, const Decimal& b);
Decimal operator*(const Decimal& a, const Decimal& b);
// a / b cut toward zero at `scale` digits after the point; b must not be zero.
Decimal divide(const Decimal& a, const Decimal& b, int scale);
// MOD: the remainder of a / b with the sign of a, exact; b must not be zero.
Decimal remainder(const Decimal& a, const Decimal& b);
int compare(const Decimal& a, const Decimal& b);

}  // namespace platform
