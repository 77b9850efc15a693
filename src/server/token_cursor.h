#pragma once

#include "server/lexer.h"
#include "server/server.h"

namespace server {

// A statement's tokens read left to right, for the hand-written parsers of statements whose
// bodies hold other statements (triggers, stored functions).
class TokenCursor {
protected:
    explicit TokenCursor(const QString& sql) : sql_(sql), t_(tokenize(sql)) {}

    const Token& at(int k = 0) const {
        static const Token none;
        return i_ + k < t_.size() ? t_[i_ + k] : none;
    }
    bool atEnd() const { return i_ >= t_.size(); }
    bool word(const char* w) {
        if (!atEnd() && t_[i_].is(w)) { ++i_; return true; }
        return false;
    }
    bool punct(const char* p) {
        if (!atEnd() && t_[i_].isPunct(p)) { ++i_; return true; }
        return false;
    }
    void expect(const char* w) {
        if (!word(w)) syntax();
    }
    QString name() {
        if (atEnd() || !t_[i_].isName()) syntax();
        return t_[i_++].value();
    }
    // The token that closes the bracket opened at `open`.
    int matchParen(int open) const {
        int depth = 0;
        for (int k = open; k < t_.size(); ++k) {
            if (t_[k].isPunct("(")) ++depth;
            else if (t_[k].isPunct(")") && --depth == 0) return k;
        }
        throw Error(QStringLiteral("Syntax error: unbalanced parentheses"), sql_);
    }
    [[noreturn]] void syntax() const {
        throw Error(QStringLiteral("Syntax error near '%1'").arg(atEnd() ? QStringLiteral("end of statement") : t_[i_].text),
                    sql_);
    }

    const QString& sql_;
    QList<Token> t_;
    int i_ = 0;
};

}  // namespace server
