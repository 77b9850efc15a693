// Exact decimals: what a double stands for, and arithmetic that never rounds.
#include "platform/decimal.h"

#include <gmpxx.h>
#include <gtest/gtest.h>
#include <random>

namespace {

using platform::Decimal;

std::string of(double d) { return Decimal::fromDouble(d)->text(); }
Decimal dec(const char* t) { return *Decimal::fromText(t); }

TEST(Decimal, ADoubleStandsForItsDecimalOfFifteenDigits) {
    const struct {
        double value;
        const char* text;
    } cases[] = {{0.1, "0.1"},        {1.15, "1.15"},          {1724.9999999999998, "1725"},
                 {0.1 + 0.2, "0.3"},  {770.0000000000001, "770"}, {-2.5, "-2.5"},
                 {1e20, "100000000000000000000"}, {1.5e-20, "0.000000000000000000015"},
                 {123456789.123456, "123456789.123456"}, {0, "0"}};
    for (const auto& c : cases) EXPECT_EQ(of(c.value), c.text) << c.value;
    EXPECT_FALSE(Decimal::fromDouble(1.0 / 0.0));
}

TEST(Decimal, TextIsReadExactlyAndOnlyWhenItIsADecimal) {
    EXPECT_EQ(dec(" -12.50 ").text(), "-12.50");
    EXPECT_EQ(dec(".5").text(), "0.5");
    EXPECT_EQ(dec("+7").text(), "7");
    for (const char* bad : {"", "-", "1.2.3", "1e3", "abc", "1 2"}) EXPECT_FALSE(Decimal::fromText(bad)) << bad;
}

TEST(Decimal, ArithmeticIsExact) {
    EXPECT_EQ((dec("1500") * dec("1.15")).text(), "1725.00");
    EXPECT_EQ((dec("0.1") + dec("0.2")).text(), "0.3");
    EXPECT_EQ((dec("0.10") - dec("0.3")).text(), "-0.20");
    EXPECT_EQ(divide(dec("1"), dec("3"), 6).text(), "0.333333");
    EXPECT_EQ(divide(dec("-10"), dec("4"), 6).text(), "-2.500000");
    EXPECT_EQ(remainder(dec("-7.5"), dec("2")).text(), "-1.5");
    EXPECT_EQ(dec("4.235").atScale(2).text(), "4.23");
    EXPECT_EQ(dec("-2.789").atScale(2).text(), "-2.78");
    EXPECT_EQ(compare(dec("0.30"), dec("0.3")), 0);
    EXPECT_LT(compare(dec("-1"), dec("0.5")), 0);
    // Far beyond a double's digits, still exact.
    EXPECT_EQ((dec("99999999999999999999.99") + dec("0.01")).text(), "100000000000000000000.00");
}

TEST(Decimal, TheResultTravelsAsTheNearestDoubleOrAnInteger) {
    EXPECT_EQ((dec("1500") * dec("1.15")).toInt64(), 1725);
    EXPECT_FALSE(dec("4.5").toInt64());
    EXPECT_EQ(dec("0.3").toDouble(), 0.3);
    EXPECT_EQ((dec("0.1") * dec("3")).toDouble(), 0.3);
    EXPECT_EQ(dec("12345678901234567.5").toDouble(), 12345678901234567.5);
}


// Money is computed in 128 bits and anything larger in GMP's integers; both must give the
// exact result at every size, also where a value or a step crosses from one to the other.
TEST(Decimal, AllSizesAgreeWithPlainIntegerArithmetic) {
    struct Ref {
        mpz_class units;
        int scale;
    };
    auto ref = [](const Decimal& d) {
        std::string t = d.text();
        const size_t point = t.find('.');
        int scale = 0;
        if (point != std::string::npos) {
            scale = int(t.size() - point - 1);
            t.erase(point, 1);
        }
        return Ref{mpz_class(t, 10), scale};
    };
    auto text = [](const mpz_class& units, int scale) {
        mpz_class m = abs(units);
        std::string d = m.get_str();
        if (scale > 0) {
            if (int(d.size()) <= scale) d.insert(0, size_t(scale + 1 - int(d.size())), '0');
            d.insert(d.size() - size_t(scale), 1, '.');
        }
        return units < 0 ? "-" + d : d;
    };
    auto pow10 = [](int n) {
        mpz_class r;
        mpz_ui_pow_ui(r.get_mpz_t(), 10, unsigned(n));
        return r;
    };
    auto at = [&](const Ref& r, int s) {
        if (s >= r.scale) return mpz_class(r.units * pow10(s - r.scale));
        mpz_class q;
        mpz_tdiv_q(q.get_mpz_t(), r.units.get_mpz_t(), pow10(r.scale - s).get_mpz_t());
        return q;
    };
    std::mt19937_64 rng(70);
    auto randomDecimal = [&] {
        // 1 to 45 digits: within 64 bits, near 2^126 and beyond it.
        const int n = 1 + int(rng() % 45);
        std::string t = rng() % 2 ? "-" : "";
        for (int k = 0; k < n; ++k) t += char('0' + (k == 0 && n > 1 ? 1 + rng() % 9 : rng() % 10));
        const int scale = int(rng() % 21) % n;
        if (scale > 0) t.insert(t.size() - size_t(scale), 1, '.');
        return dec(t.c_str());
    };
    for (int round = 0; round < 20000; ++round) {
        const Decimal a = randomDecimal(), b = randomDecimal();
        const Ref x = ref(a), y = ref(b);
        const int s = std::max(x.scale, y.scale);
        const std::string where = a.text() + " and " + b.text();
        ASSERT_EQ((a + b).text(), text(at(x, s) + at(y, s), s)) << where;
        ASSERT_EQ((a - b).text(), text(at(x, s) - at(y, s), s)) << where;
        ASSERT_EQ((a * b).text(), text(x.units * y.units, x.scale + y.scale)) << where;
        ASSERT_EQ(compare(a, b), cmp(at(x, s), at(y, s)) < 0 ? -1 : cmp(at(x, s), at(y, s)) > 0 ? 1 : 0) << where;
        if (y.units != 0) {
            const int q = int(rng() % 12);
            mpz_class num = x.units * pow10(q + y.scale), den = y.units * pow10(x.scale), quotient, rest;
            mpz_tdiv_q(quotient.get_mpz_t(), num.get_mpz_t(), den.get_mpz_t());
            ASSERT_EQ(divide(a, b, q).text(), text(quotient, q)) << where;
            const mpz_class ax = at(x, s), by = at(y, s);
            mpz_tdiv_r(rest.get_mpz_t(), ax.get_mpz_t(), by.get_mpz_t());
            ASSERT_EQ(remainder(a, b).text(), text(rest, s)) << where;
        }
        const int to = int(rng() % 25);
        ASSERT_EQ(a.atScale(to).text(), text(at(x, to), to)) << where;
        if (to < x.scale) {
            mpz_class q, r;
            mpz_tdiv_qr(q.get_mpz_t(), r.get_mpz_t(), x.units.get_mpz_t(), pow10(x.scale - to).get_mpz_t());
            if (2 * abs(r) >= pow10(x.scale - to)) q += sgn(x.units);
            ASSERT_EQ(a.rounded(to).text(), text(q, to)) << where;
        }
        const mpz_class w = at(x, 0);
        const bool whole = at(x, 0) * pow10(x.scale) == x.units;
        ASSERT_EQ(a.whole(), whole) << where;
        ASSERT_EQ(a.toInt64().has_value(), whole && w.fits_slong_p()) << where;
        ASSERT_EQ(a.sign(), sgn(x.units)) << where;
        const std::string m = mpz_class(abs(x.units)).get_str();
        ASSERT_EQ(a.digits(), x.units == 0 ? 0 : int(m.size())) << where;
        const size_t last = m.find_last_not_of('0');
        ASSERT_EQ(a.significantDigits(), x.units == 0 ? 0 : int(last + 1)) << where;
    }
}

}  // namespace
