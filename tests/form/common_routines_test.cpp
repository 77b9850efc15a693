#include "form/common_routines.h"

#include "form/form1.h"
#include "platform/decimal.h"
#include "support/test_support.h"

#include <QDir>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace form;

namespace {

TEST(Rounding, RoundIntGoesAwayFromZeroAtHalves) {
    struct Case { double x; int32_t expected; } cases[] = {
        {0.5, 1}, {1.5, 2}, {2.5, 3}, {-0.5, -1}, {-2.5, -3}, {1.49999, 1}, {-0.4, 0},
        {0.49999999999999994, 0}, {2147483647.4, 2147483647}, {-2147483648.4, -2147483647 - 1},
    };
    for (const Case& c : cases) EXPECT_EQ(Round_Int(c.x), c.expected) << c.x;
}

// A line's amount, price x dose x days, is exact before it is rounded: in binary 25 x 2.3 is
// 57.49999999999999 and rounds to 57.
TEST(Rounding, ALinesAmountIsTheExactProductRounded) {
    struct Case { int price; const char* dose; const char* days; int32_t expected; } cases[] = {
        {25, "2.3", "1", 58}, {45, "0.7", "3", 95}, {1500, "1.15", "1", 1725}, {3, " 0.5 ", "1", 2},
        {-5, "0.5", "1", -3}, {100, ".333", "3", 100},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Round_Int(platform::Decimal::fromInteger(c.price) * OrderLineNumber(c.dose, "dose", false) *
                            OrderLineNumber(c.days, "day", true)),
                  c.expected)
            << c.price << " x " << c.dose << " x " << c.days;
    for (const char* bad : {"", "1e2", "abc", "1.5.1"}) EXPECT_THROW(OrderLineNumber(bad, "dose", false), RunError) << bad;
    EXPECT_THROW(OrderLineNumber("1.5", "day", true), RunError);
    EXPECT_THROW(Round_Int(*platform::Decimal::fromText("2147483647.5")), RunError);
}

TEST(Rounding, RoundHalfUpAddsATenthWhenTheFirstDecimalIsFive) {
    struct Case { double x; int32_t expected; } cases[] = {
        {2.5, 3}, {2.45, 2}, {1.55, 2}, {2.05, 2}, {-2.5, -2}, {-1.5, -1}, {-2.6, -3},
        {2.4999999999999996, 3},   // its 15-digit text is "2.5"
        {0.00015, 0}, {7, 7}, {1234567.5, 1234568},
    };
    for (const Case& c : cases) EXPECT_EQ(Round_HalfUp(c.x), c.expected) << c.x;
}

TEST(Rounding, OutOfRangeIsAConversionError) {
    for (double x : {2147483647.5, -2147483648.5, 1e20, std::nan(""), std::numeric_limits<double>::infinity()})
        EXPECT_THROW(Round_Int(x), RunError) << x;
    EXPECT_THROW(Round_HalfUp(3e9), RunError);
    try {
        Round_Int(3e9);
    } catch (const RunError& e) {
        EXPECT_EQ(e.text(), "'3000000000' is not a valid integer value");
    }
}

TEST(Rounding, TruncFloatCutsTowardZero) {
    EXPECT_EQ(Trunc_Float(2.9), 2);
    EXPECT_EQ(Trunc_Float(-2.9), -2);
    EXPECT_EQ(Trunc_Float(1e15 + 0.5), int64_t(1000000000000000));
    EXPECT_THROW(Trunc_Float(1e19), RunError);
    EXPECT_THROW(Trunc_Float(std::nan("")), RunError);
}

TEST(NumberTexts, CutToTensAndHundreds) {
    struct Case { const char* routine; QString (*fn)(const QString&); const char* in; const char* out; } cases[] = {
        {"10", Trunc_To10, "1234.7", "1230"}, {"10", Trunc_To10, "0123", "120"},
        {"10", Trunc_To10, "7", "0"}, {"10", Trunc_To10, "-50", "0"}, {"10", Trunc_To10, "", "0"},
        {"10", Trunc_To10, "99x9", "90"}, {"10", Trunc_To10, "3000000000", "3000000000"},
        {"10s", Trunc_To10Signed, "-123", "-120"}, {"10s", Trunc_To10Signed, "-9", "-10"},
        {"10s", Trunc_To10Signed, "-10", "-10"}, {"10s", Trunc_To10Signed, "-5", "-10"},
        {"10s", Trunc_To10Signed, "-0", "-10"}, {"10s", Trunc_To10Signed, "5", "0"},
        {"10s", Trunc_To10Signed, "125", "120"}, {"10s", Trunc_To10Signed, "", "0"},
        {"10s", Trunc_To10Signed, "-", "-10"},
        {"100", Trunc_To100, "12345", "12300"}, {"100", Trunc_To100, "250", "200"},
        {"100", Trunc_To100, "99", "0"}, {"100", Trunc_To100, "-150", "-100"},
        {"100", Trunc_To100, "-50", "0"}, {"100", Trunc_To100, "", "0"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.fn(c.in), c.out) << c.routine << " of '" << c.in << "'";
}

TEST(NumberTexts, DigitsThatAreNoIntegerAreAConversionError) {
    EXPECT_THROW(Trunc_To10Signed("-12.5"), RunError);   // "12." is read
    EXPECT_THROW(Trunc_To100("123.45"), RunError);       // "123.00" is read
    EXPECT_THROW(Trunc_To100("abc"), RunError);
    EXPECT_THROW(Trunc_To10("999999999999"), RunError);  // beyond 32 bits
    try {
        Trunc_To100("12a45");
    } catch (const RunError& e) {
        EXPECT_EQ(e.text(), "'12a00' is not a valid integer value");
    }
}

TEST(DateTexts, FormatAndDecode) {
    EXPECT_EQ(Format_YmdDash("20110701"), "2011-07-01");
    EXPECT_EQ(Format_YmdDash(""), "");
    EXPECT_EQ(Format_YmdDash("201107"), "2011-07-");
    EXPECT_EQ(Decode_Ymd("20120229"), QDate(2012, 2, 29));
    for (const char* bad : {"20110229", "2011ab01", "", "20111301", "00000101"})
        EXPECT_THROW(Decode_Ymd(bad), RunError) << bad;
}

TEST(DateTexts, ShiftYmdDays) {
    struct Case { int y, m, d; double days; const char* expected; } cases[] = {
        {2011, 2, 29, 1, ""}, {2011, 0, 1, 1, ""}, {0, 1, 1, 1, ""}, {2011, 1, -1, 1, ""},
        {2010, 3, 1, -1, "20100228"}, {2010, 3, 1, -0.5, "20100228"}, {2010, 3, 1, 0.5, "20100301"},
        {2011, 12, 31, 1, "20120101"}, {2012, 2, 28, 1, "20120229"}, {2011, 10, 1, 0, "20111001"},
        {9999, 12, 31, 1, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Shift_YmdDays(c.y, c.m, c.d, c.days), c.expected) << c.y << "-" << c.m << "-" << c.d << " + " << c.days;
}

TEST(Texts, CopyHangulNeverCutsASyllable) {
    struct Case { const char* s; int from, count; const char* expected; } cases[] = {
        {"가나다", 1, 4, "가나"},
        {"가나다", 1, 3, "가"},       // the cut falls inside 나: one unit less than asked
        {"AB가나", 1, 3, "AB"},
        {"AB가나", 2, 3, "B가"},
        {"가나다", 2, 4, "나"},       // a piece starting inside 가 leaves it out whole
        {"가나다", 5, 10, "다"},
        {"가나다", 0, 2, "가"},
        {"가나다", 7, 2, ""},
        {"가나다", 1, 0, ""},
        {"ABC", 2, 1, "B"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Copy_Hangul(QString::fromUtf8(c.s), c.from, c.count), QString::fromUtf8(c.expected))
            << c.s << " " << c.from << "," << c.count;
}

TEST(Texts, PadStrCountsWidthsAndRepeatsAFixedNumberOfTimes) {
    struct Case { const char* value; const char* side; const char* pad; int width; const char* expected; } cases[] = {
        {"AB", "L", " ", 5, "   AB"}, {"AB", "L", " ", 2, "AB"}, {"AB", "R", "0", 4, "AB00"},
        {"AB", "X", " ", 5, "AB"}, {"AB", "L", "xy", 4, "xyxyAB"}, {"가", "L", " ", 3, " 가"},
        {"가나", "R", " ", 3, "가나"}, {"AB", "l", " ", 5, "AB"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Pad_Str(QString::fromUtf8(c.value), c.side, c.pad, c.width), QString::fromUtf8(c.expected))
            << c.value << " " << c.side << " " << c.width;
}

TEST(Folders, MakeDirsCreatesEveryMissingFolderFromTheTop) {
    testing_support::TempDrive drive;
    QDir().mkpath(drive.root() + "/Tavix/DB");
    Make_Dirs("C:\\Tavix\\Db\\Backup\\20111001\\");
    EXPECT_TRUE(QDir(drive.root() + "/Tavix/DB/Backup/20111001").exists());
    EXPECT_FALSE(QDir(drive.root() + "/Tavix/Db").exists());   // the existing folder is reused
    Make_Dirs("");
    Make_Dirs("c:\\");
    Make_Dirs(drive.root() + "/local/below");
    EXPECT_TRUE(QDir(drive.root() + "/local/below").exists());
}

TEST(Folders, MakeDirsNeverRaises) {
    testing_support::TempDrive drive;
    drive.writeFile("c:\\file", "x");
    EXPECT_NO_THROW(Make_Dirs("c:\\file\\sub\\"));
    EXPECT_FALSE(QDir(drive.root() + "/file/sub").exists());
}

}  // namespace
