// Exact decimals: what a double stands for, and arithmetic that never rounds.
#include "platform/decimal.h"

#include <gtest/gtest.h>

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

}  // namespace
