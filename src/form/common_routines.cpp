/*
 * Number, text and date helpers shared by the fee code. The integer parsing and rounding helpers
 * raise RunError with an invalid-integer message naming the value. Amounts are cut to tens or
 * hundreds by trimming digits off their text. The width helpers count each character at or above
 * 0x80 as two columns, both for padding and for cutting out pieces. The date helpers read and
 * shift 'YYYYMMDD' texts.
 */
#include "form/common_routines.h"

#include "platform/decimal.h"
#include "platform/private_files.h"
#include "platform/drive.h"
#include "form/form1.h"

#include <QDir>
#include <QList>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>

namespace form {

namespace {

[[noreturn]] void notAnInteger(const QString& s) {
    throw RunError(QStringLiteral("'%1' is not a valid integer value").arg(s));
}

// A text read as a 32-bit integer: leading blanks, an optional sign, then digits only.
int32_t strToInt(const QString& s) {
    int i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    // Only blanks before the number are skipped. An empty text, a lone sign or any trailing blank
    // fails.
    if (i >= s.size()) notAnInteger(s);
    int64_t v = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') notAnInteger(s);
        v = v * 10 + (s[i].unicode() - '0');
        // The bound is one above the int32 maximum, so -2147483648 can be built before the sign is
        // applied; 2147483648 without '-' fails at the check after it.
        if (v > int64_t(std::numeric_limits<int32_t>::max()) + 1) notAnInteger(s);
    }
    if (negative) v = -v;
    if (v > std::numeric_limits<int32_t>::max()) notAnInteger(s);
    return static_cast<int32_t>(v);
}

int leadingDigits(const QString& s) {
    int n = 0;
    while (n < s.size() && s[n] >= '0' && s[n] <= '9') ++n;
    return n;
}

// x as a general decimal text of up to 15 significant digits: fixed notation unless the
// exponent is large or the value tiny ("2.5", "0.00015", "1.5E-5", "1E16").
QString generalText15(double x) {
    if (x == 0) return QStringLiteral("0");
    char buf[64];
    // %.14e gives 15 significant digits. Those digits, without the point and trailing zeros, and
    // the exponent then decide the layout.
    std::snprintf(buf, sizeof buf, "%.14e", x);
    QString t = QString::fromLatin1(buf);
    const bool negative = t.startsWith('-');
    if (negative) t.remove(0, 1);
    const int e = t.indexOf('e');
    const int exp10 = t.mid(e + 1).toInt();
    QString digits = t.left(e).remove('.');
    while (digits.size() > 1 && digits.endsWith('0')) digits.chop(1);
    // 2.5 gives digits "25", exponent 0 and point 1, so the text is "2.5". 1.5e-5 gives point -4,
    // so it is written "1.5E-5".
    const int point = exp10 + 1;   // digits before the decimal point
    QString out;
    if (point > 15 || point < -3) {
        out = digits.left(1);
        if (digits.size() > 1) out += '.' + digits.mid(1);
        out += 'E' + QString::number(exp10);
    } else if (point <= 0) {
        out = QStringLiteral("0.") + QString(-point, '0') + digits;
    } else if (digits.size() <= point) {
        out = digits + QString(point - digits.size(), '0');
    } else {
        out = digits.left(point) + '.' + digits.mid(point);
    }
    return negative ? '-' + out : out;
}

int charWidth(char32_t c) { return c < 0x80 ? 1 : 2; }

}  // namespace

int32_t StrToInt(const QString& S) { return strToInt(S); }

int TextWidth(const QString& s) {
    int w = 0;
    for (char32_t c : s.toUcs4()) w += charWidth(c);
    return w;
}

int32_t Round_Int(double x) {
    // std::round takes halves away from zero (2.5 gives 3, -2.5 gives -3). NaN, infinity and
    // values outside int32 raise RunError naming the value padded to eight characters.
    const double r = std::round(x);
    if (!std::isfinite(r) || r < std::numeric_limits<int32_t>::min() ||
        r > std::numeric_limits<int32_t>::max()) {
        QString text = std::isnan(r) ? QStringLiteral("NAN")
                     : std::isinf(r) ? (r < 0 ? QStringLiteral("-INF") : QStringLiteral("INF"))
                                     : QString::number(r, 'f', 0);
        notAnInteger(text.rightJustified(8, ' '));
    }
    return static_cast<int32_t>(r);
}

int32_t Round_Int(const platform::Decimal& x) {
    const platform::Decimal r = x.rounded(0);
    const std::optional<std::int64_t> i = r.toInt64();
    if (!i || *i < std::numeric_limits<int32_t>::min() || *i > std::numeric_limits<int32_t>::max())
        notAnInteger(QString::fromStdString(r.text()).rightJustified(8, ' '));
    return static_cast<int32_t>(*i);
}

// With whole set, only a 64-bit integer text is accepted, blanks trimmed; otherwise
// Decimal::fromText decides. The error names `what` and the untrimmed text.
platform::Decimal OrderLineNumber(const QString& text, const QString& what, bool whole) {
    const QString t = text.trimmed();
    std::optional<platform::Decimal> v;
    if (whole) {
        bool ok = false;
        const qint64 n = t.toLongLong(&ok);
        if (ok) v = platform::Decimal::fromInteger(n);
    } else {
        v = platform::Decimal::fromText(t.toStdString());
    }
    if (!v) throw RunError(QStringLiteral("%1 '%2'은(는) 올바른 숫자가 아닙니다.").arg(what, text));
    return *v;
}

int32_t Round_HalfUp(double x) {
    const QString t = generalText15(x);
    const int point = t.indexOf('.');
    // When the first decimal digit of the 15-digit text is 5, 0.1 is added before rounding. So
    // 2.4999999999999996, printed as "2.5", becomes 3 instead of 2. On the negative side -2.5
    // becomes -2.4 and rounds to -2.
    if (point >= 0 && point + 1 < t.size() && t[point + 1] == '5') x += 0.1;
    return Round_Int(x);
}

int64_t Trunc_Float(double x) {
    const double t = std::trunc(x);
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    if (!std::isfinite(t) || t < -9223372036854775808.0 || t >= 9223372036854775808.0)
        throw RunError(QStringLiteral("Invalid floating point operation"));
    return static_cast<int64_t>(t);
}

QString Trunc_To10(const QString& S) {
    const int n = leadingDigits(S);
    // Drops the last of the leading digits and multiplies by ten: "123.9" reads "123" and gives
    // 120. Fewer than two leading digits give "0".
    if (n < 2) return QStringLiteral("0");
    // Multiplied in 64 bits: the original's 32-bit product wrapped for very long texts.
    return QString::number(int64_t(strToInt(S.left(n - 1))) * 10);
}

QString Trunc_To10Signed(const QString& S) {
    if (leadingDigits(S) >= 2) return Trunc_To10(S);
    // A positive one-digit text such as "5" gives "0". For a negative text every '-' is removed
    // and the last character dropped, so "-12345" gives "-12340".
    if (!S.startsWith('-')) return QStringLiteral("0");
    QString rest = S;
    rest.remove('-');
    rest.chop(1);
    if (rest.isEmpty()) return QStringLiteral("-10");
    return '-' + QString::number(int64_t(strToInt(rest)) * 10);
}

QString Trunc_To100(const QString& S) {
    // Replaces the last two characters with "00" and reads the result, so "12345" gives 12300. A
    // text under three characters gives 0; otherwise the result must read as an integer or
    // RunError is raised.
    const QString t = S.size() < 3 ? QStringLiteral("00") : S.left(S.size() - 2) + "00";
    return QString::number(strToInt(t));
}

QString Format_YmdDash(const QString& Ymd) {
    if (Ymd.isEmpty()) return {};
    return Ymd.mid(0, 4) + '-' + Ymd.mid(4, 2) + '-' + Ymd.mid(6, 2);
}

QDate Decode_Ymd(const QString& Ymd) {
    // Each part must read as an integer, and the date must be a real calendar date in years 1 to
    // 9999, else RunError; a 30th of February fails.
    const int y = strToInt(Ymd.mid(0, 4));
    const int m = strToInt(Ymd.mid(4, 2));
    const int d = strToInt(Ymd.mid(6, 2));
    const QDate date(y, m, d);
    if (y < 1 || y > 9999 || !date.isValid())
        throw RunError(QStringLiteral("Invalid argument to date encode"));
    return date;
}

QString Shift_YmdDays(int Year, int Month, int Day, double Days) {
    if (Year <= 0 || Month <= 0 || Day <= 0 || Year > 9999) return {};
    const QDate start(Year, Month, Day);
    if (!start.isValid() || !std::isfinite(Days)) return {};
    // Days may be fractional or negative, and the sum is floored: +1.5 moves one day forward, -0.5
    // one day back. An invalid start, a non-finite shift or a result outside years 1 to 9999 gives
    // an empty text.
    const double sum = std::floor(double(start.toJulianDay()) + Days);
    if (std::fabs(sum) > 1e9) return {};
    const QDate d = QDate::fromJulianDay(static_cast<qint64>(sum));
    if (!d.isValid() || d.year() < 1 || d.year() > 9999) return {};
    return QString::asprintf("%04d%02d%02d", d.year(), d.month(), d.day());
}

QString Copy_Hangul(const QString& S, int From, int Count) {
    // Positions count display columns from 1, two for each non-ASCII character. For one ASCII
    // character followed by a wide one, From 2 Count 1 returns nothing, since the wide character
    // covers columns 2 and 3.
    if (From < 1) From = 1;
    if (Count <= 0) return {};
    const int64_t last = int64_t(From) + Count - 1;
    QList<char32_t> out;
    int64_t pos = 1;
    for (char32_t c : S.toUcs4()) {
        const int w = charWidth(c);
        if (pos > last) break;
        // A character cut at either end of the piece is left out whole.
        if (pos >= From && pos + w - 1 <= last) out << c;
        pos += w;
    }
    return QString::fromUcs4(out.constData(), out.size());
}

QString Pad_Str(const QString& Value, const QString& Side, const QString& PadChar, int Width) {
    const int width = TextWidth(Value);
    // Widths are in display columns. A value already as wide is returned unchanged, and a Side
    // other than "L" or "R" adds no padding.
    if (Width <= width) return Value;
    const QString pad = PadChar.repeated(Width - width);
    if (Side == QLatin1String("L")) return pad + Value;
    if (Side == QLatin1String("R")) return Value + pad;
    return Value;
}

void Make_Dirs(const QString& Path) {
    if (Path.isEmpty()) return;
    QString p = Path;
    if (p.endsWith('\\') || p.endsWith('/')) p.chop(1);
    // A path of two characters or fewer, such as a drive "C:", or one that already exists ends the
    // recursion. Each missing parent is created first, then this directory.
    if (p.size() <= 2 || QDir(platform::localPath(p)).exists()) return;
    const int sep = std::max(p.lastIndexOf('\\'), p.lastIndexOf('/'));
    Make_Dirs(p.left(sep + 1));
    const QString local = platform::localPath(p);
    platform::makePrivateDir(local);
}

}  // namespace form
