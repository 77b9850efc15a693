// Passwords in statement texts: the one place that finds them, for every log line, message and
// box that shows a statement or the server's words about one.
#include "server/server.h"

#include <QRegularExpression>
#include <algorithm>

namespace server {

namespace {

// One password as written after IDENTIFIED BY: a quoted string (an unterminated one runs to the
// end), or a bare word (which a comment ends, as it ends any token).
const QString kValue =
    QStringLiteral("'(?:[^']|'')*'?|\"(?:[^\"]|\"\")*\"?|(?:[^\\s;,'\"()/-]|/(?![*/])|-(?!-))+");
// What may stand between two words: blanks and comments (/* */, and -- or // to the line's end),
// each taken whole once found.
const QString kGap = QStringLiteral("(?>\\s|/\\*[\\s\\S]*?\\*/|(?:--|//)[^\\n]*)");

// A password found in a statement: where it stands and its text as the server may quote it.
struct Found {
    qsizetype start = 0;
    qsizetype length = 0;
    QStringList texts;
};

// The end of the quoted run opening at `at`: past its closing quote, a doubled quote standing
// for one; an unterminated one runs to `end`.
qsizetype quotedEnd(const QString& s, qsizetype at, qsizetype end) {
    const QChar quote = s[at];
    for (qsizetype k = at + 1; k < end; ++k) {
        if (s[k] != quote) continue;
        if (k + 1 < end && s[k + 1] == quote) ++k;
        else return k + 1;
    }
    return end;
}

// The end of a braced value of a connection string: past its closing brace, "}}" standing for one.
qsizetype bracedEnd(const QString& s, qsizetype at, qsizetype end) {
    for (qsizetype k = at + 1; k < end; ++k) {
        if (s[k] != '}') continue;
        if (k + 1 < end && s[k + 1] == '}') ++k;
        else return k + 1;
    }
    return end;
}

// The texts a password written as `v` may be quoted by: as written, and what its quotes or
// braces stand for.
QStringList textsOf(const QString& v) {
    QStringList out{v};
    if (v.size() < 2) return out;
    QString inner;
    if (v[0] == '\'' || v[0] == '"') {
        const QChar quote = v[0];
        inner = v.mid(1, v.endsWith(quote) ? v.size() - 2 : v.size() - 1);
        inner.replace(QString(2, quote), QString(quote));
    } else if (v[0] == '{') {
        inner = v.mid(1, v.endsWith('}') ? v.size() - 2 : v.size() - 1);
        inner.replace(QStringLiteral("}}"), QStringLiteral("}"));
    }
    if (!inner.isEmpty() && inner != v) out.prepend(inner);   // the quotes stay
    return out;
}

// A string literal of a statement, its quotes included: [open, close).
struct Literal {
    qsizetype open = 0;
    qsizetype close = 0;
};

// The statement's string literals ('...' and "..."), passing over comments: a quote in a
// comment opens none.
QList<Literal> literalsOf(const QString& s) {
    QList<Literal> out;
    const qsizetype n = s.size();
    for (qsizetype k = 0; k < n;) {
        const QChar c = s[k];
        const QChar next = k + 1 < n ? s[k + 1] : QChar();
        if (c == '\'' || c == '"') {
            const qsizetype e = quotedEnd(s, k, n);
            out << Literal{k, e};
            k = e;
        } else if (c == '/' && next == '*') {
            const qsizetype e = s.indexOf(QLatin1String("*/"), k + 2);
            k = e < 0 ? n : e + 2;
        } else if ((c == '-' && next == '-') || (c == '/' && next == '/')) {
            const qsizetype e = s.indexOf('\n', k);
            k = e < 0 ? n : e;
        } else {
            ++k;
        }
    }
    return out;
}

const Literal* literalAt(const QList<Literal>& literals, qsizetype at) {
    for (const Literal& l : literals)
        if (at >= l.open && at < l.close) return &l;
    return nullptr;
}

// A value of a connection string from `at`: braced to its closing brace, quoted to its closing
// quote, else to the next ';' or `end`, without the blanks before it.
qsizetype connectionValueEnd(const QString& s, qsizetype at, qsizetype end) {
    if (at >= end) return at;
    if (s[at] == '{') return bracedEnd(s, at, end);
    if (s[at] == '\'' || s[at] == '"') return quotedEnd(s, at, end);
    qsizetype e = s.indexOf(';', at);
    if (e < 0 || e > end) e = end;
    while (e > at && s[e - 1].isSpace()) --e;
    return e;
}

// PWD=/PASSWORD= of a connection string: a keyword at the string's start or after a ';'.
QList<Found> connectionSecrets(const QString& s) {
    static const QRegularExpression key(QStringLiteral("(?:^|;)\\s*(?:PWD|PASSWORD)\\s*=\\s*"),
                                        QRegularExpression::CaseInsensitiveOption);
    QList<Found> out;
    for (auto it = key.globalMatch(s); it.hasNext();) {
        const qsizetype at = it.next().capturedEnd();
        const qsizetype e = connectionValueEnd(s, at, s.size());
        if (e > at) out << Found{at, e - at, textsOf(s.mid(at, e - at))};
    }
    return out;
}

bool opensStatement(const QString& s) {
    static const QRegularExpression word(QStringLiteral("^\\s*(?:GRANT|CREATE|ALTER)\\b"), QRegularExpression::CaseInsensitiveOption);
    return word.match(s).hasMatch();
}

QList<Found> secretsOf(const QString& sql);

// The passwords of a string literal, placed in the statement: a literal that holds a statement
// (EXECUTE IMMEDIATE 'CREATE USER ...') has those of that statement, any other those of a
// connection string. A path that holds the words has none.
QList<Found> literalSecrets(const QString& sql, const Literal& l) {
    const QChar quote = sql[l.open];
    const bool closed = l.close - l.open >= 2 && sql[l.close - 1] == quote;
    const qsizetype innerEnd = closed ? l.close - 1 : l.close;
    // The literal's text, each of its characters with where it stands in the statement.
    QString text;
    QList<qsizetype> from, to;
    for (qsizetype k = l.open + 1; k < innerEnd; ++k) {
        from << k;
        text += sql[k];
        if (sql[k] == quote && k + 1 < innerEnd && sql[k + 1] == quote) ++k;
        to << k + 1;
    }
    QList<Found> out;
    for (const Found& f : opensStatement(text) ? secretsOf(text) : connectionSecrets(text)) {
        const qsizetype start = from[f.start], end = to[f.start + f.length - 1];
        Found placed{start, end - start, f.texts};
        if (!placed.texts.contains(sql.mid(start, end - start))) placed.texts << sql.mid(start, end - start);
        out << placed;
    }
    return out;
}

// Every password of the statement, in order of place: IDENTIFIED BY p (GRANT CONNECT, CREATE
// USER, ALTER USER, CREATE EXTERNLOGIN), with GRANT's list "p1, p2" and an ENCRYPTED value;
// PWD=/PASSWORD= of a connection string, in a string literal or in a driver's message.
QList<Found> secretsOf(const QString& sql) {
    QList<Found> out;
    if (!sql.contains(QLatin1String("IDENTIFIED"), Qt::CaseInsensitive) &&
        !sql.contains(QLatin1String("PWD"), Qt::CaseInsensitive) &&
        !sql.contains(QLatin1String("PASSWORD"), Qt::CaseInsensitive))
        return out;
    // A quoted value may follow a keyword without a blank; a bare one may not. Words after the
    // list, up to the statement's end, are taken too (a password typed unquoted in two words),
    // but for the clauses that may follow it (LOGIN POLICY, FORCE PASSWORD CHANGE).
    static const QRegularExpression identified(
        QStringLiteral("\\bIDENTIFIED%2+BY(?:%2+|(?=['\"]))(?:ENCRYPTED(?:%2+|(?=['\"]))(?=['\"]|0x))?"
                       "((?:%1)(?:%2*,%2*(?:%1))*(?:%2+(?!(?:LOGIN|FORCE)\\b)(?:%1))*)")
            .arg(kValue, kGap),
        QRegularExpression::CaseInsensitiveOption);
    // In the list, a comment is passed over, never taken for a password.
    static const QRegularExpression value(QStringLiteral("%2|(%1)").arg(kValue, kGap));
    static const QRegularExpression pwd(QStringLiteral("\\b(?:PWD|PASSWORD)\\s*=\\s*"), QRegularExpression::CaseInsensitiveOption);
    const QList<Literal> literals = literalsOf(sql);
    // The words of the statement itself, not those in a string literal.
    for (qsizetype at = 0;;) {
        const QRegularExpressionMatch list = identified.match(sql, at);
        if (!list.hasMatch()) break;
        if (const Literal* l = literalAt(literals, list.capturedStart())) {
            at = l->close;
            continue;
        }
        const qsizetype base = list.capturedStart(1);
        for (auto v = value.globalMatch(list.captured(1)); v.hasNext();) {
            const QRegularExpressionMatch one = v.next();
            if (one.capturedStart(1) >= 0) out << Found{base + one.capturedStart(1), one.capturedLength(1), textsOf(one.captured(1))};
        }
        at = list.capturedEnd();
    }
    for (auto it = pwd.globalMatch(sql); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (literalAt(literals, m.capturedStart())) continue;
        const qsizetype at = m.capturedEnd();
        if (at >= sql.size()) continue;
        // The end: a value's own quotes or braces; a string literal's start; in a connection
        // string of a message (after a ';' or at the start) the next ';' or line's end, else
        // the word's end.
        qsizetype e = at;
        if (sql[at] == '{' || sql[at] == '\'' || sql[at] == '"') {
            e = connectionValueEnd(sql, at, sql.size());
        } else {
            qsizetype before = m.capturedStart() - 1;
            while (before >= 0 && (sql[before] == ' ' || sql[before] == '\t')) --before;
            qsizetype limit = sql.size();
            for (const Literal& l : literals)
                if (l.open > at) { limit = l.open; break; }
            if (const qsizetype nl = sql.indexOf('\n', at); nl >= 0 && nl < limit) limit = nl;
            if (before < 0 || sql[before] == ';') {
                e = connectionValueEnd(sql, at, limit);
            } else {
                while (e < limit && !sql[e].isSpace() && sql[e] != ';') ++e;
            }
        }
        if (e > at) out << Found{at, e - at, textsOf(sql.mid(at, e - at))};
    }
    for (const Literal& l : literals) out << literalSecrets(sql, l);
    std::sort(out.begin(), out.end(), [](const Found& a, const Found& b) { return a.start < b.start; });
    return out;
}

bool wordChar(QChar c) { return c.isLetterOrNumber() || c == '_'; }

}  // namespace
QString maskSecrets(const QString& sql) {
    const QList<Found> found = secretsOf(sql);
    QString out = sql;
    qsizetype end = -1;
    for (auto f = found.crbegin(); f != found.crend(); ++f) {   // from the back: places stay valid
        if (end >= 0 && f->start + f->length > end) continue;  // overlaps one already masked
        out.replace(f->start, f->length, QStringLiteral("****"));
        end = f->start;
    }
    return out;
}

QString maskSecrets(const QString& text, const QString& sql) {
    QString out = maskSecrets(text);
    for (const Found& f : secretsOf(sql)) {
        for (const QString& secret : f.texts) {
            // Only where the password stands as a whole: "near 'abc'" loses abc, "abcd" stays.
            for (qsizetype at = out.indexOf(secret); at >= 0; at = out.indexOf(secret, at)) {
                const qsizetype after = at + secret.size();
                const bool whole = (at == 0 || !wordChar(out[at - 1]) || !wordChar(secret.front())) &&
                                   (after >= out.size() || !wordChar(out[after]) || !wordChar(secret.back()));
                if (whole) {
                    out.replace(at, secret.size(), QStringLiteral("****"));
                    at += 4;
                } else {
                    at = after;
                }
            }
        }
    }
    return out;
}

}  // namespace server
