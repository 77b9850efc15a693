// Tokenizer for SQL Anywhere statement text. Tokens keep their position in the original
// text so that rewrites can splice replacement text without disturbing the rest.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>

namespace server {

enum class TokenKind {
    Identifier,        // plain word: names and keywords (letters, digits, _ $ # @, Hangul)
    QuotedIdentifier,  // "name" with "" for an embedded quote
    String,            // 'text' with '' for an embedded quote; backslash escapes decoded by value()
    Number,            // 12, 1.5, .5, 1e3
    Parameter,         // ?
    Punct,             // ( ) , . ; = < > <= >= <> != || + - * / % and any other single character
};

struct Token {
    TokenKind kind = TokenKind::Punct;
    int pos = 0;       // offset in the statement text
    int len = 0;       // length in the statement text
    QString text;      // the raw text as written

    // Identifier or quoted identifier, compared ignoring case with `word` (a keyword test
    // accepts only plain identifiers).
    bool is(const char* keyword) const;
    bool isPunct(const char* p) const { return kind == TokenKind::Punct && text == QLatin1String(p); }
    bool isName() const { return kind == TokenKind::Identifier || kind == TokenKind::QuotedIdentifier; }
    int end() const { return pos + len; }

    // The meaning: a name without its quotes, a string's text with '' and the backslash
    // escapes \\ \n \xHH decoded, otherwise the raw text.
    QString value() const;
};

// Whether the token is one of the keywords (Token::is).
bool isAnyWord(const Token& t, std::initializer_list<const char*> words);

// Splits a statement into tokens, skipping blanks and comments (-- and // to the end of the
// line, /* ... */). Throws server::Error for an unterminated string, name or comment.
QList<Token> tokenize(const QString& sql);

// Turns the // comments of a statement into -- comments of the same length, for SQLite.
// Returns whether there was one.
bool slashCommentsAsDashes(QString& sql, const QList<Token>& tokens);

// Decodes the body of an SQL Anywhere string literal (without the outer quotes).
QString decodeStringLiteral(const QString& body);

// Text for SQLite: a name always in double quotes, a text as a literal with '' doubled.
QString quoteIdent(const QString& name);
QString quoteString(const QString& text);

// Collects replacements at token positions and applies them in one pass. Replacements must
// not overlap; their order of registration does not matter.
class Splicer {
public:
    explicit Splicer(QString text) : text_(std::move(text)) {}
    void replace(int pos, int len, const QString& with);
    void replace(const Token& t, const QString& with) { replace(t.pos, t.len, with); }
    void remove(const Token& t) { replace(t.pos, t.len, QString()); }
    void insert(int pos, const QString& what) { replace(pos, 0, what); }
    QString result() const;
    bool changed() const { return !edits_.isEmpty(); }

private:
    struct Edit { int pos, len; QString with; };
    QString text_;
    QList<Edit> edits_;
};

// The text of tokens [from, to) as written in `sql`, blanks between them included.
QString sliceText(const QString& sql, const QList<Token>& tokens, int from, int to);

// How deep a statement nests: brackets, CASE, IF and BEGIN blocks, and runs of prefix operators
// (NOT, - + ~) counted together. SQLite's parser stops far below kMaxNesting; the server's
// translators recurse once or more for each level, and are kept well within their stack.
inline constexpr int kMaxNesting = 100;
int nestingDepth(const QList<Token>& tokens);
// Throws Error naming `statement` when it nests deeper than kMaxNesting, before any
// translator reads it.
void refuseTooDeep(const QList<Token>& tokens, const QString& statement);

// Words after which a name is no alias, and which are no alias themselves.
bool isReservedWord(const Token& t);

// The first token of a select list, from the token after SELECT at `i`: past ALL or DISTINCT,
// TOP n [START AT m] and FIRST, before `end`. `closeOf` gives the ")" of a "(".
int selectListStart(const QList<Token>& tokens, int i, int end, const std::function<int(int)>& closeOf);

}  // namespace server
