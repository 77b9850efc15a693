#include "server/sa_functions.h"

#include "server/date_text.h"
#include "server/decimal_functions.h"
#include "server/row_checks.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <sqlite3.h>

namespace server {

namespace {

// --- values ------------------------------------------------------------------------------------

QString textOf(sqlite3_value* v) {
    const unsigned char* t = sqlite3_value_text(v);
    return QString::fromUtf8(t ? reinterpret_cast<const char*>(t) : "", sqlite3_value_bytes(v));
}

bool isNull(sqlite3_value* v) { return sqlite3_value_type(v) == SQLITE_NULL; }

void resultText(sqlite3_context* ctx, const QString& s) {
    const QByteArray b = s.toUtf8();
    sqlite3_result_text(ctx, b.constData(), int(b.size()), SQLITE_TRANSIENT);
}

void fail(sqlite3_context* ctx, const QString& message) {
    const QByteArray b = message.toUtf8();
    sqlite3_result_error(ctx, b.constData(), int(b.size()));
}

// A value as SQL Anywhere shows it in a message: a text in quotes, a number as it is.
QString shown(sqlite3_value* v) {
    if (sqlite3_value_type(v) == SQLITE_TEXT) return '\'' + textOf(v) + '\'';
    return textOf(v);
}

// A number read from a text the way SQL Anywhere converts a string used in a numeric
// expression: blanks around it allowed, a sign, digits with one point, an exponent.
struct Number {
    bool isInteger = false;
    qint64 i = 0;
    double d = 0;
};

std::optional<Number> parseNumber(const QString& text) {
    static const QRegularExpression re(
        QStringLiteral("^\\s*([+-]?)(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?\\s*$"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch()) return std::nullopt;
    Number n;
    const QString body = m.captured(1) + m.captured(2) + m.captured(3);
    if (!m.captured(2).contains('.') && m.captured(3).isEmpty()) {
        bool ok = false;
        n.i = body.toLongLong(&ok);
        if (ok) {
            n.isInteger = true;
            n.d = double(n.i);
            return n;
        }
    }
    bool ok = false;
    n.d = body.toDouble(&ok);
    if (!ok || !std::isfinite(n.d)) return std::nullopt;
    return n;
}

// The numeric value of an argument; false (with the error set) when a text is no number.
bool numberOf(sqlite3_context* ctx, sqlite3_value* v, Number* out) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        out->isInteger = true;
        out->i = sqlite3_value_int64(v);
        out->d = double(out->i);
        return true;
    case SQLITE_FLOAT:
        out->isInteger = false;
        out->d = sqlite3_value_double(v);
        return true;
    default: {
        const std::optional<Number> n = parseNumber(textOf(v));
        if (!n) {
            fail(ctx, QStringLiteral("Cannot convert %1 to a numeric").arg(shown(v)));
            return false;
        }
        *out = *n;
        return true;
    }
    }
}

void resultNumber(sqlite3_context* ctx, const Number& n) {
    if (n.isInteger) sqlite3_result_int64(ctx, n.i);
    else sqlite3_result_double(ctx, n.d);
}

// --- dates and times ---------------------------------------------------------------------------

struct DateTime {
    bool hasDate = false, hasTime = false;
    QDate date;
    qint64 usec = 0;   // of the day
};

using datetext::digitsAt;

// A date at the start of s: its length, or 0.
int parseDate(const QString& s, QDate* out) { return int(datetext::dateAt(s, out)); }

// A time filling s: "HH:MM[:SS[.ffffff]]" with an optional AM or PM.
bool parseTime(QString s, qint64* usec) {
    s = s.trimmed();
    int ampm = 0;
    if (s.endsWith(QLatin1String("am"), Qt::CaseInsensitive)) ampm = 1;
    else if (s.endsWith(QLatin1String("pm"), Qt::CaseInsensitive)) ampm = 2;
    if (ampm) s = s.left(s.size() - 2).trimmed();
    int h = 0, mi = 0, sec = 0;
    int n = 0;
    while (n < s.size() && n < 2 && s[n] >= '0' && s[n] <= '9') ++n;
    if (n == 0 || !digitsAt(s, 0, n, &h)) return false;
    int i = n;
    if (i >= s.size() || s[i] != ':' || !digitsAt(s, i + 1, 2, &mi) || mi > 59) return false;
    i += 3;
    qint64 frac = 0;
    if (i < s.size()) {
        if (s[i] != ':' || !digitsAt(s, i + 1, 2, &sec) || sec > 59) return false;
        i += 3;
        if (i < s.size()) {
            if (s[i] != '.') return false;
            int f = 0;
            while (i + 1 + f < s.size() && s[i + 1 + f] >= '0' && s[i + 1 + f] <= '9') ++f;
            if (f < 1 || f > 6 || i + 1 + f != s.size()) return false;
            int digits = 0;
            digitsAt(s, i + 1, f, &digits);
            frac = digits;
            for (int k = f; k < 6; ++k) frac *= 10;
        }
    }
    if (ampm) {
        if (h < 1 || h > 12) return false;
        if (ampm == 1 && h == 12) h = 0;
        if (ampm == 2 && h != 12) h += 12;
    }
    if (h > 23) return false;
    *usec = ((qint64(h) * 60 + mi) * 60 + sec) * 1000000 + frac;
    return true;
}

std::optional<DateTime> parseDateTime(QString s) {
    s = s.trimmed();
    DateTime dt;
    QDate date;
    const int d = parseDate(s, &date);
    if (d > 0) {
        dt.hasDate = true;
        dt.date = date;
        if (d == s.size()) return dt;
        if (s[d] != ' ' && s[d] != 'T') return std::nullopt;
        if (!parseTime(s.mid(d + 1), &dt.usec)) {
            // After a date, a time may be written with periods.
            const QString rest = s.mid(d + 1).trimmed();
            const int periods = datetext::periodTime(rest);
            if (periods == 0 || !parseTime(datetext::periodTimeWithColons(rest, periods), &dt.usec)) return std::nullopt;
        }
        dt.hasTime = true;
        return dt;
    }
    if (!parseTime(s, &dt.usec)) return std::nullopt;
    dt.hasTime = true;
    return dt;
}

QString kindName(DateTimeKind k) {
    switch (k) {
    case DateTimeKind::Date: return QStringLiteral("date");
    case DateTimeKind::Time: return QStringLiteral("time");
    case DateTimeKind::Timestamp: return QStringLiteral("timestamp");
    }
    return {};
}

QString formatDate(const QDate& d) {
    return QStringLiteral("%1-%2-%3").arg(d.year(), 4, 10, QChar('0')).arg(d.month(), 2, 10, QChar('0'))
        .arg(d.day(), 2, 10, QChar('0'));
}

// SQL Anywhere shows times to the millisecond by default ("HH:NN:SS.SSS") and keeps them to
// the microsecond: a time with microseconds shows all six digits, so that the text, which is
// what the file keeps, stands for the value whole and sorts and compares as the value does.
QString formatTime(qint64 usec) {
    const qint64 ms = usec / 1000;
    const QString head = QStringLiteral("%1:%2:%3.").arg(ms / 3600000, 2, 10, QChar('0'))
                             .arg(ms / 60000 % 60, 2, 10, QChar('0')).arg(ms / 1000 % 60, 2, 10, QChar('0'));
    if (usec % 1000 != 0) return head + QStringLiteral("%1").arg(usec % 1000000, 6, 10, QChar('0'));
    return head + QStringLiteral("%1").arg(ms % 1000, 3, 10, QChar('0'));
}

QString format(const DateTime& dt, DateTimeKind kind) {
    switch (kind) {
    case DateTimeKind::Date: return formatDate(dt.date);
    case DateTimeKind::Time: return formatTime(dt.usec);
    case DateTimeKind::Timestamp: return formatDate(dt.date) + ' ' + formatTime(dt.usec);
    }
    return {};
}

DateTime now() {
    const QDateTime n = QDateTime::currentDateTime();
    DateTime dt;
    dt.hasDate = dt.hasTime = true;
    dt.date = n.date();
    dt.usec = qint64(n.time().msecsSinceStartOfDay()) * 1000;
    return dt;
}

// A value as a date or time of `kind`: a time alone gets today's date (as SQL Anywhere gives
// it), a date alone midnight. Errors for what is no date or time. Nothing for NULL and for an
// empty text (the server's "no value").
std::optional<DateTime> dateTimeOf(sqlite3_context* ctx, sqlite3_value* v, DateTimeKind kind, bool* failed) {
    *failed = false;
    if (isNull(v)) return std::nullopt;
    const int type = sqlite3_value_type(v);
    const QString text = textOf(v);
    if (type == SQLITE_TEXT && text.trimmed().isEmpty()) return std::nullopt;
    std::optional<DateTime> dt;
    if (type == SQLITE_TEXT) dt = parseDateTime(text);
    if (!dt) {
        fail(ctx, QStringLiteral("Cannot convert %1 to a %2").arg(shown(v), kindName(kind)));
        *failed = true;
        return std::nullopt;
    }
    if (!dt->hasDate) {
        dt->date = QDate::currentDate();
        dt->hasDate = true;
    }
    return dt;
}

// __vix_dt(value, kind): the value converted to a date, time or timestamp, as canonical text.
void dtFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const auto kind = DateTimeKind(sqlite3_value_int(argv[1]));
    bool failed = false;
    const std::optional<DateTime> dt = dateTimeOf(ctx, argv[0], kind, &failed);
    if (failed) return;
    if (!dt) { sqlite3_result_null(ctx); return; }
    resultText(ctx, format(*dt, kind));
}

// __vix_dtnorm(value, kind): a value written into a date or time column, in the canonical
// form when it is a date or time; anything else unchanged, for the row checks to judge.
void dtNormFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_TEXT) {
        const QString c = canonicalDateTime(textOf(argv[0]), DateTimeKind(sqlite3_value_int(argv[1])));
        if (!c.isEmpty()) {
            resultText(ctx, c);
            return;
        }
    }
    sqlite3_result_value(ctx, argv[0]);
}

// __vix_now(kind)
void nowFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    resultText(ctx, format(now(), DateTimeKind(sqlite3_value_int(argv[0]))));
}

// A whole number argument (a count of days, months, ...).
bool wholeNumber(sqlite3_context* ctx, sqlite3_value* v, qint64* out) {
    Number n;
    if (!numberOf(ctx, v, &n)) return false;
    if (!n.isInteger) {
        if (n.d != std::floor(n.d) || std::fabs(n.d) > 1e15) {
            fail(ctx, QStringLiteral("Value %1 out of range for destination").arg(textOf(v)));
            return false;
        }
        n.i = qint64(n.d);
    }
    *out = n.i;
    return true;
}

DateTime addMicroseconds(DateTime dt, qint64 usec) {
    const qint64 day = 86400LL * 1000000;
    qint64 total = dt.usec + usec;
    qint64 days = total / day;
    total %= day;
    if (total < 0) { total += day; --days; }
    dt.date = dt.date.addDays(days);
    dt.usec = total;
    return dt;
}

DateTime addMonths(DateTime dt, qint64 months) {
    // QDate::addMonths keeps the day, or takes the month's last day where it has fewer.
    dt.date = dt.date.addMonths(int(months));
    return dt;
}

enum class Part { Year, Quarter, Month, Week, Day, DayOfYear, Weekday, Hour, Minute, Second, Millisecond, None };

Part partOf(const QString& name) {
    const QString n = name.trimmed().toLower();
    if (n == "year" || n == "yy" || n == "yyyy") return Part::Year;
    if (n == "quarter" || n == "qq" || n == "q") return Part::Quarter;
    if (n == "month" || n == "mm" || n == "m") return Part::Month;
    if (n == "week" || n == "wk" || n == "ww") return Part::Week;
    if (n == "day" || n == "dd" || n == "d") return Part::Day;
    if (n == "dayofyear" || n == "dy" || n == "y") return Part::DayOfYear;
    if (n == "weekday" || n == "dw") return Part::Weekday;
    if (n == "hour" || n == "hh") return Part::Hour;
    if (n == "minute" || n == "mi" || n == "n") return Part::Minute;
    if (n == "second" || n == "ss" || n == "s") return Part::Second;
    if (n == "millisecond" || n == "ms") return Part::Millisecond;
    return Part::None;
}

void unsupportedPart(sqlite3_context* ctx, const char* function, sqlite3_value* part) {
    fail(ctx, QStringLiteral("%1 with the date part '%2' is not supported by the embedded server")
                  .arg(QLatin1String(function), textOf(part)));
}

// __vix_dateadd(part, n, value): SQL Anywhere's DATEADD, a timestamp.
void dateAddFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[1]) || isNull(argv[2])) { sqlite3_result_null(ctx); return; }
    qint64 n = 0;
    if (!wholeNumber(ctx, argv[1], &n)) return;
    bool failed = false;
    std::optional<DateTime> dt = dateTimeOf(ctx, argv[2], DateTimeKind::Timestamp, &failed);
    if (failed) return;
    if (!dt) { sqlite3_result_null(ctx); return; }
    const qint64 second = 1000000;
    switch (partOf(textOf(argv[0]))) {
    case Part::Year: *dt = addMonths(*dt, n * 12); break;
    case Part::Quarter: *dt = addMonths(*dt, n * 3); break;
    case Part::Month: *dt = addMonths(*dt, n); break;
    case Part::Week: *dt = addMicroseconds(*dt, n * 7 * 86400 * second); break;
    case Part::Day: case Part::DayOfYear: case Part::Weekday: *dt = addMicroseconds(*dt, n * 86400 * second); break;
    case Part::Hour: *dt = addMicroseconds(*dt, n * 3600 * second); break;
    case Part::Minute: *dt = addMicroseconds(*dt, n * 60 * second); break;
    case Part::Second: *dt = addMicroseconds(*dt, n * second); break;
    case Part::Millisecond: *dt = addMicroseconds(*dt, n * 1000); break;
    case Part::None: unsupportedPart(ctx, "DATEADD", argv[0]); return;
    }
    resultText(ctx, format(*dt, DateTimeKind::Timestamp));
}

// __vix_adddays(value, n, kind): a date or timestamp plus n days (the + and - operators).
void addDaysFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[0]) || isNull(argv[1])) { sqlite3_result_null(ctx); return; }
    const auto kind = DateTimeKind(sqlite3_value_int(argv[2]));
    qint64 n = 0;
    if (!wholeNumber(ctx, argv[1], &n)) return;
    bool failed = false;
    std::optional<DateTime> dt = dateTimeOf(ctx, argv[0], kind, &failed);
    if (failed) return;
    if (!dt) { sqlite3_result_null(ctx); return; }
    dt->date = dt->date.addDays(n);
    resultText(ctx, format(*dt, kind));
}

// __vix_daysbetween(a, b): the date b minus the date a, in days.
void daysBetweenFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    bool failed = false;
    const std::optional<DateTime> a = dateTimeOf(ctx, argv[0], DateTimeKind::Date, &failed);
    if (failed) return;
    const std::optional<DateTime> b = dateTimeOf(ctx, argv[1], DateTimeKind::Date, &failed);
    if (failed) return;
    if (!a || !b) { sqlite3_result_null(ctx); return; }
    sqlite3_result_int64(ctx, a->date.daysTo(b->date));
}

// __vix_combine(date, time): date + time, a timestamp.
void combineFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    bool failed = false;
    const std::optional<DateTime> d = dateTimeOf(ctx, argv[0], DateTimeKind::Date, &failed);
    if (failed) return;
    const std::optional<DateTime> t = dateTimeOf(ctx, argv[1], DateTimeKind::Time, &failed);
    if (failed) return;
    if (!d || !t) { sqlite3_result_null(ctx); return; }
    DateTime out = *d;
    out.usec = t->usec;
    resultText(ctx, format(out, DateTimeKind::Timestamp));
}

qint64 microsOf(const DateTime& dt) { return dt.date.toJulianDay() * 86400LL * 1000000 + dt.usec; }

// __vix_datediff(part, a, b): SQL Anywhere's DATEDIFF for the date parts its documentation
// describes: day counts midnights, week Sundays and month first days of a month between the
// two (the second counted, the first not); hour, minute, second and millisecond are the
// difference truncated.
void dateDiffFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    bool failed = false;
    const std::optional<DateTime> a = dateTimeOf(ctx, argv[1], DateTimeKind::Timestamp, &failed);
    if (failed) return;
    const std::optional<DateTime> b = dateTimeOf(ctx, argv[2], DateTimeKind::Timestamp, &failed);
    if (failed) return;
    if (!a || !b) { sqlite3_result_null(ctx); return; }
    const qint64 span = microsOf(*b) - microsOf(*a);
    switch (partOf(textOf(argv[0]))) {
    case Part::Day:
        sqlite3_result_int64(ctx, a->date.daysTo(b->date));
        return;
    case Part::Month:
        sqlite3_result_int64(ctx, (qint64(b->date.year()) * 12 + b->date.month()) -
                                      (qint64(a->date.year()) * 12 + a->date.month()));
        return;
    case Part::Week: {
        // Sundays up to a day: the weeks that began on or before it, counted from a fixed Sunday.
        auto sundays = [](const QDate& d) {
            const qint64 j = d.toJulianDay() - QDate(2000, 1, 2).toJulianDay();   // a Sunday
            return j >= 0 ? j / 7 : -((-j + 6) / 7);
        };
        sqlite3_result_int64(ctx, sundays(b->date) - sundays(a->date));
        return;
    }
    case Part::Hour: sqlite3_result_int64(ctx, span / (3600LL * 1000000)); return;
    case Part::Minute: sqlite3_result_int64(ctx, span / (60LL * 1000000)); return;
    case Part::Second: sqlite3_result_int64(ctx, span / 1000000); return;
    case Part::Millisecond: sqlite3_result_int64(ctx, span / 1000); return;
    default: unsupportedPart(ctx, "DATEDIFF", argv[0]); return;
    }
}

const char* const kMonthNames[] = {"January", "February", "March", "April", "May", "June", "July",
                                   "August", "September", "October", "November", "December"};
const char* const kDayNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

int weekday(const QDate& d) { return d.dayOfWeek() % 7 + 1; }   // Sunday 1 ... Saturday 7

// __vix_datepart(part, value, asName): DATEPART, or DATENAME when asName is 1.
void datePartFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    bool failed = false;
    const std::optional<DateTime> dt = dateTimeOf(ctx, argv[1], DateTimeKind::Timestamp, &failed);
    if (failed) return;
    if (!dt) { sqlite3_result_null(ctx); return; }
    const bool asName = sqlite3_value_int(argv[2]) != 0;
    qint64 v = 0;
    switch (partOf(textOf(argv[0]))) {
    case Part::Year: v = dt->date.year(); break;
    case Part::Quarter: v = (dt->date.month() - 1) / 3 + 1; break;
    case Part::Month:
        if (asName) { resultText(ctx, QLatin1String(kMonthNames[dt->date.month() - 1])); return; }
        v = dt->date.month();
        break;
    case Part::Day: v = dt->date.day(); break;
    case Part::DayOfYear: v = dt->date.dayOfYear(); break;
    case Part::Weekday:
        if (asName) { resultText(ctx, QLatin1String(kDayNames[weekday(dt->date) - 1])); return; }
        v = weekday(dt->date);
        break;
    case Part::Hour: v = dt->usec / 3600000000LL; break;
    case Part::Minute: v = dt->usec / 60000000LL % 60; break;
    case Part::Second: v = dt->usec / 1000000 % 60; break;
    case Part::Millisecond: v = dt->usec / 1000 % 1000; break;
    default: unsupportedPart(ctx, asName ? "DATENAME" : "DATEPART", argv[0]); return;
    }
    if (asName) resultText(ctx, QString::number(v));
    else sqlite3_result_int64(ctx, v);
}

// __vix_dateformat(value, format): DATEFORMAT with the symbols of the timestamp_format option:
// YYYY YY, MM (minutes after a colon), MMM..., D (day of the week, 0 for Sunday), DD, DDD...,
// HH NN SS, JJJ and S after "SS." for fractions. A number written in one case is padded with
// zeros, in mixed case ("Mm", "Dd") not; a name has as many letters as the symbol (up to the
// whole name), in capitals for "MMM", in small letters for "mmm", as written for "Mmm". The
// 12-hour symbols AA and PP are not served: their text is not documented.
void dateFormatFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[1])) { sqlite3_result_null(ctx); return; }
    bool failed = false;
    const std::optional<DateTime> dt = dateTimeOf(ctx, argv[0], DateTimeKind::Timestamp, &failed);
    if (failed) return;
    if (!dt) { sqlite3_result_null(ctx); return; }
    const QString f = textOf(argv[1]);
    QString out;
    int i = 0;
    while (i < f.size()) {
        const QChar c = f[i].toUpper();
        int n = 1;
        while (i + n < f.size() && f[i + n].toUpper() == c) ++n;
        const QString run = f.mid(i, n);
        const bool upper = run == run.toUpper(), lower = run == run.toLower();
        const bool mixed = !upper && !lower;
        auto number = [&](qint64 v, int w) { return mixed ? QString::number(v) : QStringLiteral("%1").arg(v, w, 10, QChar('0')); };
        auto name = [&](const char* full) {
            const QString s = QLatin1String(full).left(n);
            return upper ? s.toUpper() : lower ? s.toLower() : s;
        };
        if (!f[i].isLetter()) {
            out += run;
        } else if (c == 'Y' && (n == 4 || n == 2)) {
            out += n == 4 ? number(dt->date.year(), 4) : number(dt->date.year() % 100, 2);
        } else if (c == 'M' && n == 2) {
            const bool minutes = i > 0 && f[i - 1] == ':';
            out += minutes ? number(dt->usec / 60000000LL % 60, 2) : number(dt->date.month(), 2);
        } else if (c == 'M' && n >= 3) {
            out += name(kMonthNames[dt->date.month() - 1]);
        } else if (c == 'D' && n == 1) {
            out += QString::number(weekday(dt->date) - 1);
        } else if (c == 'D' && n == 2) {
            out += number(dt->date.day(), 2);
        } else if (c == 'D' && n >= 3) {
            out += name(kDayNames[weekday(dt->date) - 1]);
        } else if (c == 'H' && n == 2) {
            out += number(dt->usec / 3600000000LL, 2);
        } else if (c == 'N' && n == 2) {
            out += number(dt->usec / 60000000LL % 60, 2);
        } else if (c == 'S' && n == 2) {
            out += number(dt->usec / 1000000 % 60, 2);
        } else if (c == 'S' && n <= 6 && i > 0 && f[i - 1] == '.') {
            qint64 frac = dt->usec % 1000000;
            for (int k = n; k < 6; ++k) frac /= 10;
            out += QStringLiteral("%1").arg(frac, n, 10, QChar('0'));
        } else if (c == 'J' && n == 3) {
            out += number(dt->date.dayOfYear(), 3);
        } else {
            fail(ctx, QStringLiteral("DATEFORMAT with the format '%1' is not supported by the embedded server").arg(run));
            return;
        }
        i += n;
    }
    resultText(ctx, out);
}

// --- numbers -----------------------------------------------------------------------------------

// __vix_num(value): the value as a number, a text converted as SQL Anywhere converts it.
void numFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[0])) { sqlite3_result_null(ctx); return; }
    Number n;
    if (numberOf(ctx, argv[0], &n)) resultNumber(ctx, n);
}

// __vix_plus(a, b) where the types are known only from the values: two texts are
// concatenated (SQL Anywhere's + of two strings), otherwise a text is converted to a number.
void plusFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[0]) || isNull(argv[1])) { sqlite3_result_null(ctx); return; }
    if (sqlite3_value_type(argv[0]) == SQLITE_TEXT && sqlite3_value_type(argv[1]) == SQLITE_TEXT) {
        resultText(ctx, textOf(argv[0]) + textOf(argv[1]));
        return;
    }
    decimalArithmetic(ctx, argv[0], argv[1], '+');
}

void minusFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[0]) || isNull(argv[1])) { sqlite3_result_null(ctx); return; }
    decimalArithmetic(ctx, argv[0], argv[1], '-');
}

// __vix_div(a, b): division, an error on a zero divisor (divide_by_zero_error is on by
// default); two whole numbers give a whole number, as on the server.
void divFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[0]) || isNull(argv[1])) { sqlite3_result_null(ctx); return; }
    Number a, b;
    if (!numberOf(ctx, argv[0], &a) || !numberOf(ctx, argv[1], &b)) return;
    if ((b.isInteger && b.i == 0) || (!b.isInteger && b.d == 0)) {
        fail(ctx, QStringLiteral("Division by zero"));
        return;
    }
    if (a.isInteger && b.isInteger && !(a.i == std::numeric_limits<qint64>::min() && b.i == -1)) {
        sqlite3_result_int64(ctx, a.i / b.i);
        return;
    }
    sqlite3_result_double(ctx, a.d / b.d);
}

// __vix_int(x, lo, hi): CAST to an integer type: the fraction cut off, the range checked.
void intFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[0])) { sqlite3_result_null(ctx); return; }
    Number x;
    if (!numberOf(ctx, argv[0], &x)) return;
    const qint64 lo = sqlite3_value_int64(argv[1]), hi = sqlite3_value_int64(argv[2]);
    if (!x.isInteger) {
        const double t = std::trunc(x.d);
        if (!(t >= -9.2e18 && t <= 9.2e18)) {
            fail(ctx, QStringLiteral("Value %1 out of range for destination").arg(textOf(argv[0])));
            return;
        }
        x.i = qint64(t);
    }
    if (x.i < lo || x.i > hi) {
        fail(ctx, QStringLiteral("Value %1 out of range for destination").arg(textOf(argv[0])));
        return;
    }
    sqlite3_result_int64(ctx, x.i);
}

// __vix_numfit(x, precision, scale): numericFit of a stored number, 0 when it fits (and for
// what is no number: the row checks refuse that on their own).
void numFitFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const int precision = sqlite3_value_int(argv[1]);
    const int scale = sqlite3_value_int(argv[2]);
    NumericFit fit = NumericFit::Fits;
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER) fit = numericFit(sqlite3_value_int64(argv[0]), precision, scale);
    else if (sqlite3_value_type(argv[0]) == SQLITE_FLOAT) fit = numericFit(sqlite3_value_double(argv[0]), precision, scale);
    sqlite3_result_int(ctx, int(fit));
}

// __vix_isnumeric(x)
void isNumericFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[0])) { sqlite3_result_int(ctx, 0); return; }
    if (sqlite3_value_type(argv[0]) != SQLITE_TEXT) { sqlite3_result_int(ctx, 1); return; }
    sqlite3_result_int(ctx, parseNumber(textOf(argv[0])).has_value() ? 1 : 0);
}

// __vix_isdate(x)
void isDateFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[0]) || sqlite3_value_type(argv[0]) != SQLITE_TEXT) { sqlite3_result_int(ctx, 0); return; }
    sqlite3_result_int(ctx, parseDateTime(textOf(argv[0])).has_value() ? 1 : 0);
}

// --- strings -----------------------------------------------------------------------------------

// __vix_concat(a, b, ...): ||, a NULL taken as the empty string.
void concatFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    QByteArray out;
    for (int k = 0; k < argc; ++k) {
        if (isNull(argv[k])) continue;
        const unsigned char* t = sqlite3_value_text(argv[k]);
        out.append(reinterpret_cast<const char*>(t), sqlite3_value_bytes(argv[k]));
    }
    sqlite3_result_text(ctx, out.constData(), int(out.size()), SQLITE_TRANSIENT);
}

// __vix_string(a, ...): STRING, NULLs taken as empty strings, NULL when all are NULL.
void stringFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    bool any = false;
    for (int k = 0; k < argc; ++k) any = any || !isNull(argv[k]);
    if (!any) { sqlite3_result_null(ctx); return; }
    concatFunction(ctx, argc, argv);
}

// __vix_substr(s, start [, length]) with ansi_substring on (SQL Anywhere 12's default): a
// start before the first character counts positions before the string, a negative length is
// an error.
void substrFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    for (int k = 0; k < argc; ++k)
        if (isNull(argv[k])) { sqlite3_result_null(ctx); return; }
    const QString s = textOf(argv[0]);
    const int n = int(s.size());
    qint64 start = 0, length = 0;
    if (!wholeNumber(ctx, argv[1], &start)) return;
    qint64 end = qint64(n) + 1;   // one past the last position taken
    if (argc > 2) {
        if (!wholeNumber(ctx, argv[2], &length)) return;
        if (length < 0) {
            fail(ctx, QStringLiteral("Value %1 out of range for destination").arg(length));
            return;
        }
        end = std::min<qint64>(end, start + length);
    }
    const qint64 from = std::max<qint64>(start, 1);
    if (end <= from) { resultText(ctx, QString()); return; }
    resultText(ctx, s.mid(int(from - 1), int(end - from)));
}

// __vix_left(s, n) and __vix_right(s, n)
void leftRight(sqlite3_context* ctx, sqlite3_value** argv, bool right) {
    if (isNull(argv[0]) || isNull(argv[1])) { sqlite3_result_null(ctx); return; }
    qint64 n = 0;
    if (!wholeNumber(ctx, argv[1], &n)) return;
    if (n < 0) {
        fail(ctx, QStringLiteral("Value %1 out of range for destination").arg(n));
        return;
    }
    const QString s = textOf(argv[0]);
    resultText(ctx, right ? s.right(int(std::min<qint64>(n, s.size()))) : s.left(int(std::min<qint64>(n, s.size()))));
}
void leftFunction(sqlite3_context* ctx, int, sqlite3_value** argv) { leftRight(ctx, argv, false); }
void rightFunction(sqlite3_context* ctx, int, sqlite3_value** argv) { leftRight(ctx, argv, true); }

// Whether SQL Anywhere's case rules could change a search: the answers with and without case
// differ. The server then refuses instead of guessing which one the database's collation gives.
bool caseMatters(const QString& hay, const QString& needle) {
    return hay.indexOf(needle, 0, Qt::CaseSensitive) != hay.indexOf(needle, 0, Qt::CaseInsensitive) ||
           hay.count(needle, Qt::CaseSensitive) != hay.count(needle, Qt::CaseInsensitive);
}

// __vix_locate(s, sub [, start])
void locateFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    for (int k = 0; k < argc; ++k)
        if (isNull(argv[k])) { sqlite3_result_null(ctx); return; }
    const QString s = textOf(argv[0]);
    const QString sub = textOf(argv[1]);
    qint64 start = 1;
    if (argc > 2 && !wholeNumber(ctx, argv[2], &start)) return;
    if (caseMatters(s, sub)) {
        fail(ctx, QStringLiteral("LOCATE of a text whose letters differ in case is not supported by the embedded server"));
        return;
    }
    if (sub.isEmpty()) { sqlite3_result_int64(ctx, 1); return; }
    if (start < 0) {
        // The last match, with (-start - 1) characters of the end left out.
        const QString hay = s.left(int(std::max<qint64>(0, s.size() - (-start - 1))));
        sqlite3_result_int64(ctx, hay.lastIndexOf(sub) + 1);
        return;
    }
    const qint64 from = std::max<qint64>(start, 1) - 1;
    sqlite3_result_int64(ctx, from > s.size() ? 0 : s.indexOf(sub, int(from)) + 1);
}

// __vix_replace(s, from, to)
void replaceFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    for (int k = 0; k < 3; ++k)
        if (isNull(argv[k])) { sqlite3_result_null(ctx); return; }
    QString s = textOf(argv[0]);
    const QString from = textOf(argv[1]);
    if (from.isEmpty()) { resultText(ctx, s); return; }
    if (caseMatters(s, from)) {
        fail(ctx, QStringLiteral("REPLACE of a text whose letters differ in case is not supported by the embedded server"));
        return;
    }
    resultText(ctx, s.replace(from, textOf(argv[2])));
}

// __vix_repeat(s, n)
void repeatFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[0]) || isNull(argv[1])) { sqlite3_result_null(ctx); return; }
    qint64 n = 0;
    if (!wholeNumber(ctx, argv[1], &n)) return;
    const QString s = textOf(argv[0]);
    if (n <= 0) { resultText(ctx, QString()); return; }
    if (n * s.size() > 32767 * 1024) { fail(ctx, QStringLiteral("Value %1 out of range for destination").arg(n)); return; }
    resultText(ctx, s.repeated(int(n)));
}

// __vix_bytelen(s): BYTE_LENGTH in the database's code page.
void byteLengthFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[0])) { sqlite3_result_null(ctx); return; }
    const unsigned char* t = sqlite3_value_text(argv[0]);
    sqlite3_result_int64(ctx, codePageLength(std::string_view(reinterpret_cast<const char*>(t),
                                                                size_t(sqlite3_value_bytes(argv[0])))));
}

// __vix_nocase_eq(a, b): whether two texts are equal as the database compares them.
struct Registration {
    const char* name;
    int args;
    void (*fn)(sqlite3_context*, int, sqlite3_value**);
    bool deterministic;
};

const Registration kFunctions[] = {
    {"__vix_dt", 2, dtFunction, true},
    {"__vix_now", 1, nowFunction, false},
    {"__vix_dtnorm", 2, dtNormFunction, true},
    {"__vix_dateadd", 3, dateAddFunction, true},
    {"__vix_adddays", 3, addDaysFunction, true},
    {"__vix_daysbetween", 2, daysBetweenFunction, true},
    {"__vix_combine", 2, combineFunction, true},
    {"__vix_datediff", 3, dateDiffFunction, true},
    {"__vix_datepart", 3, datePartFunction, true},
    {"__vix_dateformat", 2, dateFormatFunction, true},
    {"__vix_num", 1, numFunction, true},
    {"__vix_plus", 2, plusFunction, true},
    {"__vix_minus", 2, minusFunction, true},
    {"__vix_div", 2, divFunction, true},
    {"__vix_int", 3, intFunction, true},
    {"__vix_numfit", 3, numFitFunction, true},
    {"__vix_isnumeric", 1, isNumericFunction, true},
    {"__vix_isdatetext", 1, isDateFunction, true},
    {"__vix_concat", -1, concatFunction, true},
    {"__vix_string", -1, stringFunction, true},
    {"__vix_substr", 2, substrFunction, true},
    {"__vix_substr", 3, substrFunction, true},
    {"__vix_left", 2, leftFunction, true},
    {"__vix_right", 2, rightFunction, true},
    {"__vix_locate", 2, locateFunction, true},
    {"__vix_locate", 3, locateFunction, true},
    {"__vix_replace", 3, replaceFunction, true},
    {"__vix_repeat", 2, repeatFunction, true},
    {"__vix_bytelen", 1, byteLengthFunction, true},
};

}  // namespace

double numericAtScale(double value, int scale) {
    const std::optional<platform::Decimal> d = platform::Decimal::fromDouble(value);
    if (!d) return value;
    // What fits is kept as the decimal it stands for: 770.0000000000001 is 770.
    return (d->scale > scale ? d->atScale(scale) : *d).toDouble();
}

QString decimalAtScale(const QString& literal, int scale) {
    const int point = int(literal.indexOf('.'));
    if (point < 0 || literal.contains('e') || literal.contains('E') || literal.size() - point - 1 <= scale) return literal;
    return scale == 0 ? literal.left(point) : literal.left(point + 1 + scale);
}

double shownNumber(double value) {
    const std::optional<platform::Decimal> d = platform::Decimal::fromDouble(value);
    return d ? d->toDouble() : value;
}

// The decimal digits of the value as it reads in 15 significant digits (what a binary number
// written in decimal stands for): the whole digits without leading zeros, the fraction
// without trailing zeros.
NumericFit numericFit(double v, int precision, int scale) {
    const std::optional<platform::Decimal> d = platform::Decimal::fromDouble(v);
    if (!d) return NumericFit::OutOfRange;
    if (d->scale > scale) return NumericFit::TooManyDecimals;
    if (d->wholeDigits() > precision - scale) return NumericFit::OutOfRange;
    return NumericFit::Fits;
}

NumericFit numericFit(qint64 v, int precision, int scale) {
    const int digits = v == 0 ? 0 : int(QString::number(v).remove('-').size());
    return digits > precision - scale ? NumericFit::OutOfRange : NumericFit::Fits;
}

QString canonicalDateTime(const QString& text, DateTimeKind kind) {
    std::optional<DateTime> dt = parseDateTime(text);
    if (!dt) return {};
    if (!dt->hasDate) {
        dt->date = QDate::currentDate();
        dt->hasDate = true;
    }
    return format(*dt, kind);
}

void registerSaFunctions(sqlite3* db) {
    for (const Registration& r : kFunctions)
        sqlite3_create_function_v2(db, r.name, r.args,
                                   SQLITE_UTF8 | (r.deterministic ? SQLITE_DETERMINISTIC : 0), nullptr, r.fn,
                                   nullptr, nullptr, nullptr);
    registerDecimalFunctions(db);
}

}  // namespace server
