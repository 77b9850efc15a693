// The date form the server reads from text, shared by the value checks of a table and the date
// functions, so that a text one of them takes as a date the other takes too.
#pragma once

#include <QDate>
#include <QString>
#include <string_view>

namespace server::datetext {

inline int codeOf(char c) { return static_cast<unsigned char>(c); }
inline int codeOf(QChar c) { return c.unicode(); }

// `n` ASCII digits of `s` from `at`, as a number.
template <class Text>
bool digitsAt(const Text& s, qsizetype at, qsizetype n, int* value) {
    if (at < 0 || at + n > qsizetype(s.size())) return false;
    int v = 0;
    for (qsizetype k = at; k < at + n; ++k) {
        const int c = codeOf(s[k]);
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    *value = v;
    return true;
}

// A separator of a year-first date: '-' or '/', and the others the server takes as well
// (blank, comma, question mark).
inline bool dateSeparator(int c) { return c == '-' || c == '/' || c == ' ' || c == ',' || c == '?'; }

// A date at the start of `s` ("YYYY-MM-DD", "YYYY/M/D", "YYYY MM DD", "YYYY,MM,DD" or
// "YYYYMMDD"): its length, or 0.
template <class Text>
qsizetype dateAt(const Text& s, QDate* out) {
    const qsizetype size = qsizetype(s.size());
    int y = 0, m = 0, d = 0;
    if (!digitsAt(s, 0, 4, &y)) return 0;
    qsizetype len = 0;
    if (size > 4 && dateSeparator(codeOf(s[4]))) {
        const int sep = codeOf(s[4]);
        qsizetype i = 5;
        auto number = [&](int* v) {
            qsizetype n = 0;
            while (i + n < size && n < 2 && codeOf(s[i + n]) >= '0' && codeOf(s[i + n]) <= '9') ++n;
            if (n == 0 || !digitsAt(s, i, n, v)) return false;
            i += n;
            return true;
        };
        if (!number(&m) || i >= size || codeOf(s[i]) != sep) return 0;
        ++i;
        if (!number(&d)) return 0;
        len = i;
    } else {
        if (!digitsAt(s, 4, 2, &m) || !digitsAt(s, 6, 2, &d)) return 0;
        if (size > 8 && codeOf(s[8]) >= '0' && codeOf(s[8]) <= '9') return 0;
        len = 8;
    }
    if (!QDate::isValid(y, m, d)) return 0;
    *out = QDate(y, m, d);
    return len;
}

// A time written with periods, "HH.MM[.SS[.ffffff]]", which the server reads after a date:
// how many of its periods stand for colons (1 or 2), or 0 when `s` is no such time.
template <class Text>
int periodTime(const Text& s) {
    const qsizetype size = qsizetype(s.size());
    auto digit = [&](qsizetype k) { return k < size && codeOf(s[k]) >= '0' && codeOf(s[k]) <= '9'; };
    int v = 0;
    qsizetype i = 0;
    while (i < 2 && digit(i)) ++i;
    if (i == 0 || i >= size || codeOf(s[i]) != '.' || !digitsAt(s, i + 1, 2, &v)) return 0;
    i += 3;
    if (i == size) return 1;
    if (codeOf(s[i]) != '.' || !digitsAt(s, i + 1, 2, &v)) return 0;
    i += 3;
    if (i == size) return 2;
    if (codeOf(s[i]) != '.') return 0;
    qsizetype f = 0;
    while (digit(i + 1 + f)) ++f;
    return f >= 1 && f <= 6 && i + 1 + f == size ? 2 : 0;
}

// `s` with the periods periodTime() counts made colons.
template <class Text>
Text periodTimeWithColons(Text s, int periods) {
    for (qsizetype k = 0; k < qsizetype(s.size()) && periods > 0; ++k)
        if (codeOf(s[k]) == '.') {
            s[k] = ':';
            --periods;
        }
    return s;
}

}  // namespace server::datetext
