// Number, date and text routines shared by the fee engine, the price conversions, the tariff
// tasks and the backup. Texts are UTF-8; where widths and positions count bytes of the Korean
// double-byte code page, an ASCII character counts 1 and any other character 2.
// A conversion error is a form::RunError: the run that called the routine ends with its text.
#pragma once

#include <QDate>
#include <QString>
#include <cstdint>

namespace platform {
struct Decimal;
}

namespace form {

// Nearest integer, halves away from zero (2.5 -> 3, -2.5 -> -3). Outside the 32-bit range,
// or not a number: a conversion error.
int32_t Round_Int(double x);
// Round_Int of an exact decimal (a price times a dose and days): halves away from zero.
int32_t Round_Int(const platform::Decimal& x);
// A dose (a decimal) or a number of days (whole) of an order line, read exactly. Anything else
// is a conversion error naming `what` and the text.
platform::Decimal OrderLineNumber(const QString& text, const QString& what, bool whole);

// Round_Int after adding 0.1 when the first decimal of x's 15-digit text is 5, so -2.5 -> -2.
int32_t Round_HalfUp(double x);

// S read as a 32-bit integer: leading blanks, an optional sign, then digits only. Anything else
// (an empty text, "12.5", a trailing blank): a conversion error.
int32_t StrToInt(const QString& S);

// x truncated toward zero. Outside the 64-bit range, or not a number: a conversion error.
int64_t Trunc_Float(double x);

// The leading digits of S cut to whole tens ("1234.7" -> "1230"); "0" with fewer than two.
QString Trunc_To10(const QString& S);

// As Trunc_To10, but a negative text of fewer than two leading digits goes down to the tens
// ("-123" -> "-120", "-9" -> "-10").
QString Trunc_To10Signed(const QString& S);

// S with its last two characters made "00", read as an integer ("250" -> "200", "-50" -> "0").
QString Trunc_To100(const QString& S);

// 'YYYYMMDD' -> 'YYYY-MM-DD'; empty stays empty, a short text gives short parts.
QString Format_YmdDash(const QString& Ymd);

// 'YYYYMMDD' -> date; non-digit parts or an invalid date: a conversion error.
QDate Decode_Ymd(const QString& Ymd);

// The date Days after Year-Month-Day as 'yyyymmdd' (a fraction lands in the day the sum falls
// into); empty for a part not above zero or an invalid date.
QString Shift_YmdDays(int Year, int Month, int Day, double Days);

// Count width units of S from unit position From (1-based); never ends, and never begins, in
// half a two-unit character.
QString Copy_Hangul(const QString& S, int From, int Count);

// Value padded with PadChar on the left ("L") or right ("R") up to Width units; the number of
// repetitions is Width minus Value's width, so a longer PadChar gives a longer result.
QString Pad_Str(const QString& Value, const QString& Side, const QString& PadChar, int Width);

// Creates the folder of a Windows path (or a path under the drive folder) with its missing
// parents, each as written. Never fails: a folder that cannot be made is skipped.
void Make_Dirs(const QString& Path);

// The width of a text: 1 for each ASCII character, 2 for any other.
int TextWidth(const QString& s);

}  // namespace form
