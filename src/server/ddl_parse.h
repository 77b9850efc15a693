// A cursor over a statement's tokens for the schema statements' parsers.
#pragma once

#include "server/catalog.h"
#include "server/engine.h"

namespace server {

struct QualifiedName {
    QString owner;  // empty when not written
    QString name;
};

class Parser {
public:
    explicit Parser(StatementContext& ctx, int start = 0) : ctx_(ctx), t_(ctx.tokens), i_(start) {}

    bool atEnd() const { return i_ >= t_.size() || (t_[i_].isPunct(";") && i_ + 1 == t_.size()); }
    const Token& peek(int k = 0) const;
    bool peekIs(const char* kw, int k = 0) const { return i_ + k < t_.size() && t_[i_ + k].is(kw); }
    bool peekPunct(const char* p, int k = 0) const { return i_ + k < t_.size() && t_[i_ + k].isPunct(p); }
    int position() const { return i_; }
    void seek(int i) { i_ = i; }

    bool accept(const char* kw);
    void expect(const char* kw);
    bool acceptPunct(const char* p);
    void expectPunct(const char* p);
    const Token& next();

    // A name (plain or quoted) as its value.
    QString name(const char* what = "name");
    // [owner.]name; the owner must be one of the server's users (DBA).
    QualifiedName qualifiedName(const char* what = "table name");
    // ( a, b, c )
    QStringList nameList();
    // ( ... ): the tokens inside the parentheses as written, joined by blanks.
    QString parenthesized();
    void expectEnd();

    [[noreturn]] void syntaxError() const;
    [[noreturn]] void fail(const QString& message) const { ctx_.fail(message); }

private:
    StatementContext& ctx_;
    const QList<Token>& t_;
    int i_;
};

// A column definition: name type[(w[,s])] [NULL | NOT NULL] [DEFAULT d] ...
struct ColumnDef {
    ColumnInfo column;
    bool nullWritten = false;       // NULL or NOT NULL was written
    bool defaultWritten = false;
    bool typeWritten = false;
    bool primaryKey = false;        // column-level PRIMARY KEY
    bool unique = false;            // column-level UNIQUE
    QList<CheckInfo> checks;        // [CONSTRAINT name] CHECK (condition)
};

// [CONSTRAINT name] CHECK (condition) at the cursor; none (the cursor unmoved) otherwise.
std::optional<CheckInfo> parseCheck(Parser& p);

// Parses a type word at the cursor into column.type/width/scale. Returns false when the
// cursor is not at a type word.
bool parseType(Parser& p, ColumnInfo& c);
// Parses the attributes after the type (NULL, NOT NULL, DEFAULT ..., PRIMARY KEY, UNIQUE).
void parseColumnAttributes(Parser& p, ColumnDef& def);
ColumnDef parseColumnDef(Parser& p);
// ALTER column SET DEFAULT d | DROP DEFAULT; false when the cursor is at neither.
bool parseDefaultChange(Parser& p, ColumnDef& def);

// Refuses a default the column cannot take (autoincrement on a text column, a time default on
// a number ...).
void checkDefaultFits(const StatementContext& ctx, const ColumnInfo& c);

// True when `text` (a default as written) converts to the column's type.
bool defaultConverts(const ColumnInfo& c);

}  // namespace server
