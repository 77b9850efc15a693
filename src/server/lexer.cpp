#include "server/lexer.h"
#include "server/server.h"

#include <algorithm>

namespace server {

namespace {

bool isIdentStart(QChar c) {
    return c.isLetter() || c == '_' || c == '$' || c == '#' || c == '@';
}
bool isIdentPart(QChar c) { return isIdentStart(c) || c.isDigit(); }

int hexValue(QChar c) {
    if (c >= '0' && c <= '9') return c.unicode() - '0';
    if (c >= 'a' && c <= 'f') return c.unicode() - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c.unicode() - 'A' + 10;
    return -1;
}

}  // namespace

bool Token::is(const char* keyword) const {
    return kind == TokenKind::Identifier && text.compare(QLatin1String(keyword), Qt::CaseInsensitive) == 0;
}

QString Token::value() const {
    switch (kind) {
    case TokenKind::QuotedIdentifier: {
        const QChar q = text[0];
        QString body = text.mid(1, text.size() - 2);
        if (q == '"') body.replace(QStringLiteral("\"\""), QStringLiteral("\""));
        return body;
    }
    case TokenKind::String:
        return decodeStringLiteral(text.mid(1, text.size() - 2));
    default:
        return text;
    }
}

QString decodeStringLiteral(const QString& body) {
    QString out;
    out.reserve(body.size());
    const int n = body.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = body[i];
        if (c == '\'' && i + 1 < n && body[i + 1] == '\'') {
            out += '\'';
            ++i;
        } else if (c == '\\' && i + 1 < n) {
            const QChar d = body[i + 1];
            if (d == '\\') {
                out += '\\';
                ++i;
            } else if (d == 'n') {
                out += '\n';
                ++i;
            } else if ((d == 'x' || d == 'X') && i + 3 < n && hexValue(body[i + 2]) >= 0 &&
                       hexValue(body[i + 3]) >= 0) {
                out += QChar(hexValue(body[i + 2]) * 16 + hexValue(body[i + 3]));
                i += 3;
            } else {
                out += c;  // any other backslash is an ordinary character (paths)
            }
        } else {
            out += c;
        }
    }
    return out;
}

bool isAnyWord(const Token& t, std::initializer_list<const char*> words) {
    for (const char* w : words)
        if (t.is(w)) return true;
    return false;
}

QList<Token> tokenize(const QString& sql) {
    QList<Token> out;
    const int n = sql.size();
    // A token and the blank after it take about four characters: the list seldom grows.
    out.reserve(n / 4 + 8);
    int i = 0;
    auto unterminated = [&](const char* what) {
        throw Error(QStringLiteral("Syntax error: unterminated %1").arg(QLatin1String(what)), sql);
    };
    while (i < n) {
        const QChar c = sql[i];
        if (c.isSpace()) { ++i; continue; }
        if ((c == '-' && i + 1 < n && sql[i + 1] == '-') || (c == '/' && i + 1 < n && sql[i + 1] == '/')) {
            while (i < n && sql[i] != '\n') ++i;
            continue;
        }
        if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
            const int e = sql.indexOf(QStringLiteral("*/"), i + 2);
            if (e < 0) unterminated("comment");
            i = e + 2;
            continue;
        }
        Token t;
        t.pos = i;
        if (c == '\'' || c == '"') {
            int j = i + 1;
            bool closed = false;
            while (j < n) {
                if (sql[j] == c) {
                    if (j + 1 < n && sql[j + 1] == c) { j += 2; continue; }
                    closed = true;
                    break;
                }
                ++j;
            }
            if (!closed) unterminated(c == '\'' ? "string" : "name");
            t.kind = c == '\'' ? TokenKind::String : TokenKind::QuotedIdentifier;
            t.len = j + 1 - i;
        } else if (c == '[') {
            const int e = sql.indexOf(']', i + 1);
            if (e < 0) unterminated("name");
            t.kind = TokenKind::QuotedIdentifier;
            t.len = e + 1 - i;
        } else if (c.isDigit() || (c == '.' && i + 1 < n && sql[i + 1].isDigit())) {
            int j = i;
            while (j < n && sql[j].isDigit()) ++j;
            if (j < n && sql[j] == '.') {
                ++j;
                while (j < n && sql[j].isDigit()) ++j;
            }
            if (j < n && (sql[j] == 'e' || sql[j] == 'E')) {
                int k = j + 1;
                if (k < n && (sql[k] == '+' || sql[k] == '-')) ++k;
                if (k < n && sql[k].isDigit()) {
                    while (k < n && sql[k].isDigit()) ++k;
                    j = k;
                }
            }
            t.kind = TokenKind::Number;
            t.len = j - i;
        } else if (isIdentStart(c)) {
            int j = i + 1;
            while (j < n && isIdentPart(sql[j])) ++j;
            t.kind = TokenKind::Identifier;
            t.len = j - i;
        } else if (c == '?') {
            t.kind = TokenKind::Parameter;
            t.len = 1;
        } else {
            t.kind = TokenKind::Punct;
            t.len = 1;
            if (i + 1 < n) {
                // <= >= <> != || *= =* !< !>
                const char16_t a = c.unicode(), b = sql[i + 1].unicode();
                if (((a == '<' || a == '>' || a == '!' || a == '*') && b == '=') || (a == '<' && b == '>') ||
                    (a == '|' && b == '|') || (a == '=' && b == '*') || (a == '!' && (b == '<' || b == '>')))
                    t.len = 2;
            }
        }
        t.text = sql.mid(t.pos, t.len);
        out.append(t);
        i = t.pos + t.len;
    }
    return out;
}

QString quoteIdent(const QString& name) {
    QString s = name;
    s.replace('"', QStringLiteral("\"\""));
    return '"' + s + '"';
}

QString quoteString(const QString& text) {
    QString s = text;
    s.replace('\'', QStringLiteral("''"));
    return '\'' + s + '\'';
}

void Splicer::replace(int pos, int len, const QString& with) { edits_.append({pos, len, with}); }

QString Splicer::result() const {
    QList<Edit> sorted = edits_;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Edit& a, const Edit& b) { return a.pos < b.pos; });
    QString out;
    out.reserve(text_.size() + 16);
    int at = 0;
    for (const Edit& e : sorted) {
        if (e.pos < at) throw Error(QStringLiteral("internal error: overlapping rewrite"), text_);
        out += QStringView(text_).mid(at, e.pos - at);
        out += e.with;
        at = e.pos + e.len;
    }
    out += QStringView(text_).mid(at);
    return out;
}

QString sliceText(const QString& sql, const QList<Token>& tokens, int from, int to) {
    if (from >= to || from >= tokens.size()) return {};
    const int start = tokens[from].pos;
    const int end = tokens[std::min<int>(to, tokens.size()) - 1].end();
    return sql.mid(start, end - start);
}

// SQLite knows -- and /* */ comments but not //: each // between the tokens becomes --, of
// the same length, so the tokens keep their positions.
bool slashCommentsAsDashes(QString& sql, const QList<Token>& tokens) {
    if (!sql.contains(QLatin1String("//"))) return false;
    bool changed = false;
    int from = 0;
    for (int k = 0; k <= tokens.size(); ++k) {
        const int to = k < tokens.size() ? tokens[k].pos : int(sql.size());
        for (int i = sql.indexOf(QLatin1String("//"), from); i >= 0 && i + 1 < to; i = sql.indexOf(QLatin1String("//"), i + 2)) {
            sql[i] = '-';
            sql[i + 1] = '-';
            changed = true;
        }
        if (k < tokens.size()) from = tokens[k].end();
    }
    return changed;
}

// Words after which a name is no alias, and which are no alias themselves.
bool isReservedWord(const Token& t) {
    static const char* const words[] = {
        "on", "using", "join", "key", "natural", "cross", "inner", "left", "right", "full", "outer", "where",
        "group", "order", "having", "union", "except", "intersect", "minus", "for", "limit", "offset", "with",
        "window", "into", "from", "select", "and", "or", "not", "is", "like", "in", "between", "then", "else",
        "when", "case", "distinct", "all", "as", "current", "escape", "similar", "end", "by", "asc", "desc"};
    if (t.kind != TokenKind::Identifier) return false;
    for (const char* w : words)
        if (t.is(w)) return true;
    return false;
}

int selectListStart(const QList<Token>& tokens, int i, int end, const std::function<int(int)>& closeOf) {
    const auto kw = [&](int k, const char* w) { return k >= 0 && k < end && tokens[k].is(w); };
    const auto open = [&](int k) { return k >= 0 && k < end && tokens[k].isPunct("("); };
    if (kw(i, "all") || kw(i, "distinct")) ++i;
    if (kw(i, "top")) {
        ++i;
        i = open(i) ? closeOf(i) + 1 : i + 1;
        if (kw(i, "start") && kw(i + 1, "at")) {
            i += 2;
            i = open(i) ? closeOf(i) + 1 : i + 1;
        }
    } else if (kw(i, "first")) {
        ++i;
    }
    return i;
}

int nestingDepth(const QList<Token>& tokens) {
    int brackets = 0, blocks = 0, prefixes = 0, deepest = 0;
    for (int i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        const bool prefix = t.is("NOT") || t.isPunct("~") ||
                            ((t.isPunct("-") || t.isPunct("+")) && (i == 0 || tokens[i - 1].kind == TokenKind::Punct ||
                                                                     tokens[i - 1].is("NOT")));
        prefixes = prefix ? prefixes + 1 : 0;
        if (t.isPunct("(")) {
            ++brackets;
        } else if (t.isPunct(")")) {
            brackets = std::max(0, brackets - 1);
        } else if (t.is("CASE") || t.is("BEGIN") || (t.is("IF") && !(i > 0 && tokens[i - 1].is("END")))) {
            ++blocks;
        } else if (t.is("END") || t.is("ENDIF")) {
            blocks = std::max(0, blocks - 1);
        }
        deepest = std::max(deepest, brackets + blocks + prefixes);
    }
    return deepest;
}

void refuseTooDeep(const QList<Token>& tokens, const QString& statement) {
    if (tokens.size() <= kMaxNesting) return;   // too few tokens to nest that deep
    if (nestingDepth(tokens) > kMaxNesting)
        throw Error(QStringLiteral("A statement nested more than %1 levels deep (brackets, CASE, IF, subqueries) is not "
                                   "supported by the embedded server").arg(kMaxNesting),
                    statement);
}

}  // namespace server
