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

// A date at the start of `s` ("YYYY-MM-DD", "YYYY/M/D" or "YYYYMMDD"): its length, or 0.
template <class Text>
qsizetype dateAt(const Text& s, QDate* out) {
    const qsizetype size = qsizetype(s.size());
    int y = 0, m = 0, d = 0;
    if (!digitsAt(s, 0, 4, &y)) return 0;
    qsizetype len = 0;
    if (size > 4 && (codeOf(s[4]) == '-' || codeOf(s[4]) == '/')) {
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

}  // namespace server::datetext
