// Exact decimal numbers: money, doses and percentages, and the server's NUMERIC arithmetic.
// SQL Anywhere computes NUMERIC and DECIMAL in decimal: 1.15 * 1500 is 1725.00, never
// 1724.999... A Decimal is a whole number of units of 10^-scale. Money fits in 128 bits as such
// a number, and is computed there without allocating; GMP's integers carry what does not, so a
// product or a sum is never rounded.
//
// Between statements and functions a NUMERIC value travels as an SQLite number: an integer when
// it is whole, otherwise the double nearest to it. A decimal of up to 15 significant digits
// comes back from that double unchanged (fromDouble), so each operation reads its operands
// exactly, computes exactly and hands on the double nearest to the exact result. Two values
// that are equal as decimals are equal as doubles, and their order is kept.
#pragma once

#include <gmpxx.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class Decimal {
public:
    int scale = 0;   // digits after the point

    // The decimal a double stands for: the one of at most 15 significant digits that reads
    // back as it. Nothing for infinity and NaN.
    static std::optional<Decimal> fromDouble(double d);
    // The same, trying first the digits after the point of `scaleHint`, which it sets to those
    // it found: the values of one column mostly have as many, so one try finds most.
    static std::optional<Decimal> fromDouble(double d, int& scaleHint);
    static Decimal fromInteger(std::int64_t i);
    // units / 10^scale.
    static Decimal fromUnits(__int128 units, int scale);
    // A decimal text: blanks around it, a sign, digits with one point ("-12.50", ".5").
    // Nothing for any other text (an exponent included).
    static std::optional<Decimal> fromText(std::string_view text);

    bool whole() const;
    int sign() const;
    // The same value at `s` digits after the point; further digits cut toward zero.
    Decimal atScale(int s) const;
    // The same value at `s` digits after the point, halves rounded away from zero.
    Decimal rounded(int s) const;
    // The value without trailing zeros after the point.
    Decimal trimmed() const;
    // Digits before the point, leading zeros not counted.
    int wholeDigits() const;
    // Digits of the value as it is written at its scale, leading zeros not counted (12.50: 4,
    // 0.05: 1, 0: 0).
    int digits() const;
    // Digits from the first to the last that is not zero (1200: 2, 0.050: 1, 0: 0).
    int significantDigits() const;
    // The text a NUMERIC of `numericScale` digits after the point shows for this value: zeros
    // after the value's own digits up to that scale ("12.50" for 12.5 of scale 2), the value's
    // digits never cut. `fromBinary`: the value was read from a double, whose digits end at the
    // 15th significant one, so no zero is shown beyond it as if it were one of its digits.
    std::string shownAtScale(int numericScale, bool fromBinary) const;
    std::string text() const;   // "-12.50": the digits of its scale
    // The integer when whole and within 64 bits.
    std::optional<std::int64_t> toInt64() const;
    double toDouble() const;   // the nearest double

    friend Decimal operator+(const Decimal& a, const Decimal& b);
    friend Decimal operator-(const Decimal& a, const Decimal& b);
    friend Decimal operator*(const Decimal& a, const Decimal& b);
    friend Decimal divide(const Decimal& a, const Decimal& b, int scale);
    friend Decimal remainder(const Decimal& a, const Decimal& b);
    friend int compare(const Decimal& a, const Decimal& b);

private:
    // The value times 10^scale: in `small_` while it fits, else in `big_`.
    __int128 small_ = 0;
    std::shared_ptr<const mpz_class> big_;

    mpz_class units() const;
    static Decimal made(__int128 units, int scale);
    static Decimal made(mpz_class units, int scale);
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
