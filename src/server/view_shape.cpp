/*
 * Reads a view's SQL text and returns its shape when the view is a plain select list of *, x.* and
 * column references (each with an optional alias) over named sources joined by commas or JOIN ...
 * ON; for any other form it returns none. viewShapeOf tokenizes the text and passes the tokens to
 * a ShapeParser, which walks them with one cursor. A tokenizer Error also gives none. The parser
 * first finds the top-level FROM, then splits the select list at commas before it, then reads
 * sources until a clause word, and last refuses any set operation or WINDOW at parenthesis depth
 * zero.
 */
#include "server/view_shape.h"

#include "server/lexer.h"
#include "server/server.h"

namespace server {

namespace {

// A word that ends the FROM clause or makes the view another form.
bool endsFrom(const Token& t) {
    return isAnyWord(t, {"where", "group", "having", "order", "limit", "offset", "window", "union", "except", "intersect"});
}

bool joinWord(const Token& t) {
    return isAnyWord(t, {"join", "inner", "left", "right", "full", "outer", "cross"});
}

bool plainName(const Token& t) {
    // A plain name is a name token that is none of the clause, join or other listed keywords, so a
    // keyword such as WHERE is never taken as a source or an alias.
    return t.isName() && !endsFrom(t) && !joinWord(t) && !isAnyWord(t, {"on", "as", "natural", "using", "key"});
}

class ShapeParser {
public:
    // Trailing semicolons are cut off through end_, so every later bound check stops before them.
    explicit ShapeParser(const QList<Token>& t) : t_(t), end_(int(t.size())) {
        while (end_ > 0 && t_[end_ - 1].isPunct(";")) --end_;
    }

    std::optional<ViewShape> parse() {
        ViewShape s;
        if (!word("create") || !word("view") || !at().isName()) return std::nullopt;
        ++i_;
        if (punct("(")) {
            while (at().isName()) {
                s.columnNames << t_[i_++].value();
                if (!punct(",")) break;
            }
            if (!punct(")")) return std::nullopt;
        }
        if (!word("as") || !word("select")) return std::nullopt;
        if (!word("distinct")) word("all");
        // The select list, item by item, up to its FROM.
        int from = -1;
        // Depth counts parentheses, so a FROM inside a subquery is passed over and only the first
        // FROM at depth zero ends the list.
        for (int k = i_, depth = 0; k < end_; ++k) {
            if (t_[k].isPunct("(")) ++depth;
            else if (t_[k].isPunct(")")) --depth;
            else if (depth == 0 && t_[k].is("from")) { from = k; break; }
        }
        if (from < 0) return std::nullopt;
        for (int start = i_; start < from;) {
            int stop = start;
            while (stop < from && !t_[stop].isPunct(",")) ++stop;
            const std::optional<ViewShape::Item> item = itemOf(start, stop);
            if (!item) return std::nullopt;
            s.items << *item;
            start = stop + 1;
            // A comma just before FROM, as in "SELECT a, FROM t", leaves an empty last item and is
            // refused.
            if (stop < from && start == from) return std::nullopt;
        }
        if (s.items.isEmpty()) return std::nullopt;
        // The FROM list: sources joined by commas or JOIN ... ON, up to the next clause.
        i_ = from + 1;
        for (;;) {
            if (!plainName(at())) return std::nullopt;
            // The first name goes into table; after a dot the second name replaces it, so "o.t"
            // keeps only t.
            ViewShape::Source src{t_[i_++].value(), {}};
            if (punct(".")) {
                if (!plainName(at())) return std::nullopt;
                src.table = t_[i_++].value();
            }
            const bool as = word("as");
            if (plainName(at())) src.alias = t_[i_++].value();
            else if (as) return std::nullopt;
            s.sources << src;
            // The ON condition is stepped over and not recorded in the shape.
            if (word("on")) skipCondition();
            if (i_ >= end_ || endsFrom(at())) break;
            if (punct(",")) continue;
            if (!joinWord(at())) return std::nullopt;
            while (joinWord(at()) && !at().is("join")) ++i_;
            if (!word("join")) return std::nullopt;
        }
        // Nothing after the FROM list makes another form of the view but a set operation.
        for (int k = i_, depth = 0; k < end_; ++k) {
            if (t_[k].isPunct("(")) ++depth;
            else if (t_[k].isPunct(")")) --depth;
            else if (depth == 0 && isAnyWord(t_[k], {"union", "except", "intersect", "window"})) return std::nullopt;
        }
        return s;
    }

private:
    const Token& at() const {
        static const Token none;
        // Past end_, a default-constructed token stands for the end, so callers need no bound
        // check of their own.
        return i_ < end_ ? t_[i_] : none;
    }
    bool word(const char* w) {
        if (i_ < end_ && t_[i_].is(w)) { ++i_; return true; }
        return false;
    }
    bool punct(const char* p) {
        if (i_ < end_ && t_[i_].isPunct(p)) { ++i_; return true; }
        return false;
    }

    // An ON condition: up to the next source's separator or the end of the FROM list.
    void skipCondition() {
        for (int depth = 0; i_ < end_; ++i_) {
            if (t_[i_].isPunct("(")) ++depth;
            else if (t_[i_].isPunct(")")) --depth;
            else if (depth == 0 && (t_[i_].isPunct(",") || joinWord(t_[i_]) || endsFrom(t_[i_]))) return;
        }
    }

    // *, x.*, c, x.c, each of the last two with [AS] alias; none for anything else.
    std::optional<ViewShape::Item> itemOf(int from, int to) const {
        ViewShape::Item it;
        const int n = to - from;
        if (n == 1 && t_[from].isPunct("*")) {
            it.kind = ViewShape::Item::Star;
            return it;
        }
        if (n == 3 && plainName(t_[from]) && t_[from + 1].isPunct(".") && t_[from + 2].isPunct("*")) {
            it.kind = ViewShape::Item::SourceStar;
            it.qualifier = t_[from].value();
            return it;
        }
        int k = from;
        if (k >= to || !plainName(t_[k])) return std::nullopt;
        it.column = t_[k++].value();
        // "x.c" becomes qualifier x and column c.
        if (k + 1 < to && t_[k].isPunct(".") && plainName(t_[k + 1])) {
            it.qualifier = it.column;
            it.column = t_[k + 1].value();
            k += 2;
        }
        if (k < to && t_[k].is("as")) {
            ++k;
            if (k >= to) return std::nullopt;
        }
        if (k < to) {
            // An alias of kind Identifier must also be a plain name; a name token of another kind
            // is taken as it is.
            if (!t_[k].isName() || (t_[k].kind == TokenKind::Identifier && !plainName(t_[k]))) return std::nullopt;
            it.alias = t_[k++].value();
        }
        // Any token left over, as in "a + b", leaves k short of to and refuses the item.
        if (k != to) return std::nullopt;
        return it;
    }

    // Only a reference is held: the token list must outlive the parser, as the local list in
    // viewShapeOf does.
    const QList<Token>& t_;
    int end_;
    int i_ = 0;
};

}  // namespace

std::optional<ViewShape> viewShapeOf(const QString& sqliteSql) {
    try {
        const QList<Token> tokens = tokenize(sqliteSql);
        return ShapeParser(tokens).parse();
    } catch (const Error&) {
        return std::nullopt;
    }
}

}  // namespace server
