#include "server/group_check.h"

#include "server/lexer.h"

#include <QHash>
#include <QSet>
#include <deque>

namespace server {

namespace {

bool isAggregateName(const Token& t) {
    static const char* const names[] = {"count", "sum", "avg", "min", "max", "list", "stddev", "stddev_pop",
                                        "stddev_samp", "variance", "var_pop", "var_samp", "count_big"};
    if (t.kind != TokenKind::Identifier) return false;
    for (const char* n : names)
        if (t.is(n)) return true;
    return false;
}

struct Src {
    QString name;          // correlation name
    QSet<QString> columns; // lower case
    QStringList order;     // the same, in the source's order
    bool known = false;    // the columns are known
    void add(const QString& c) {
        if (!columns.contains(c)) order << c;
        columns.insert(c);
    }
};

struct Block {
    Block* parent = nullptr;
    QList<Src> sources;
    bool grouping = false;
    QList<QStringList> grouped;   // the GROUP BY expressions, as canonical elements
};

// One element of an expression: a column reference (its parts), an aggregate call, a
// subquery, or any other token.
struct Elem {
    enum Kind { Token, Column, Aggregate, Subquery } kind = Token;
    int from = 0, to = 0;     // tokens [from, to)
    QString canon;
    Block* owner = nullptr;   // of a column: the query it belongs to
    bool uncertain = false;   // of a column: a source whose columns are not known may hold it
    QString name;             // of a column: as written, without qualifier
};

class Checker {
public:
    Checker(StatementContext& ctx, const QString& sql, const QList<Token>& tokens)
        : ctx_(ctx), sql_(sql), t_(tokens) {
        match_.fill(-1, t_.size());
        QList<int> open;
        for (int k = 0; k < t_.size(); ++k) {
            if (t_[k].isPunct("(")) open.append(k);
            else if (t_[k].isPunct(")") && !open.isEmpty()) match_[open.takeLast()] = k;
        }
        end_ = int(t_.size());
        while (end_ > 0 && t_[end_ - 1].isPunct(";")) --end_;
    }

    void run() {
        if (end_ == 0) return;
        if (kw(0, "select") || kw(0, "with") || punct(0, "(")) {
            query(0, end_, nullptr, {});
            return;
        }
        // INSERT, UPDATE, DELETE: the queries they hold.
        for (int k = 0; k < end_; ++k) {
            if (punct(k, "(") && startsQuery(k + 1) && close(k) > k) {
                query(k + 1, close(k), nullptr, {});
                k = close(k);
            } else if (kw(k, "select")) {
                query(k, end_, nullptr, {});
                return;
            }
        }
    }

private:
    const Token& tok(int i) const {
        static const Token none;
        return i >= 0 && i < end_ ? t_[i] : none;
    }
    bool kw(int i, const char* w) const { return i >= 0 && i < end_ && t_[i].is(w); }
    bool punct(int i, const char* p) const { return i >= 0 && i < end_ && t_[i].isPunct(p); }
    int close(int open) const { return open >= 0 && open < match_.size() && match_[open] >= 0 ? match_[open] : end_; }
    bool startsQuery(int k) const {
        while (punct(k, "(")) ++k;
        return kw(k, "select") || kw(k, "with");
    }

    [[noreturn]] void refuse(const QString& name) const {
        throw Error(QStringLiteral("Function or column reference to '%1' must also appear in a GROUP BY").arg(name), sql_);
    }

    // --- queries -----------------------------------------------------------------------------

    void query(int from, int to, Block* parent, const QList<Block*>& constraints) {
        int i = from;
        if (kw(i, "with")) i = withClause(i, to, parent, constraints);
        // The parts of UNION, EXCEPT and INTERSECT, at the level of the query.
        QList<std::pair<int, int>> parts;
        int start = i;
        for (int k = i; k < to; ++k) {
            if (punct(k, "(")) { k = close(k); continue; }
            if (kw(k, "union") || kw(k, "except") || kw(k, "intersect") || kw(k, "minus")) {
                parts.append({start, k});
                start = k + 1;
                if (kw(start, "all") || kw(start, "distinct")) ++start;
            }
        }
        parts.append({start, to});
        for (int p = 0; p < parts.size(); ++p) {
            auto [a, b] = parts[p];
            if (punct(a, "(")) {
                const int c = close(a);
                query(a + 1, c, parent, constraints);
                continue;
            }
            if (!kw(a, "select")) continue;
            // The ORDER BY of the last part orders the whole set, by its columns.
            block(a, b, parent, constraints, parts.size() > 1);
        }
    }

    int withClause(int i, int to, Block* parent, const QList<Block*>& constraints) {
        ++i;
        if (kw(i, "recursive")) ++i;
        while (i < to && tok(i).isName()) {
            const QString name = tok(i).value().toLower();
            ++i;
            Src s;
            if (punct(i, "(")) {
                s = columnList(i);
                i = close(i) + 1;
            }
            if (!kw(i, "as") || !punct(i + 1, "(")) return i;
            const int c = close(i + 1);
            if (!s.known) s = outputColumns(i + 2, c);
            query(i + 2, c, parent, constraints);
            ctes_.insert(name, s);
            i = c + 1;
            if (!punct(i, ",")) break;
            ++i;
        }
        return i;
    }

    // The names in a parenthesised list at `open`.
    Src columnList(int open) const {
        Src s;
        s.known = true;
        for (int k = open + 1; k < close(open); ++k)
            if (tok(k).isName()) s.add(tok(k).value().toLower());
        return s;
    }

    // The column names of the query in [from, to), as far as its first select list tells them.
    Src outputColumns(int from, int to) const {
        Src s;
        int i = from;
        while (punct(i, "(") && close(i) < to) {
            to = close(i);
            ++i;
        }
        if (!kw(i, "select")) return s;
        const int listFrom = selectListStart(i + 1);
        int listTo = to;
        for (int k = listFrom; k < to; ++k) {
            if (punct(k, "(")) { k = close(k); continue; }
            if (kw(k, "from") || kw(k, "into") || kw(k, "where") || kw(k, "union") || kw(k, "except") ||
                kw(k, "intersect")) {
                listTo = k;
                break;
            }
        }
        s.known = true;
        for (const Item& it : items(listFrom, listTo)) {
            if (it.star) return Src{};
            if (!it.alias.isEmpty()) s.add(it.alias.toLower());
            else if (tok(it.to - 1).isName()) s.add(tok(it.to - 1).value().toLower());
            else s.add(sql_.mid(tok(it.from).pos, tok(it.to - 1).end() - tok(it.from).pos).toLower());
        }
        return s;
    }

    int selectListStart(int i) const {
        return server::selectListStart(t_, i, end_, [this](int k) { return close(k); });
    }

    struct Item {
        int from, to;       // the expression
        QString alias;
        bool star = false;  // * or t.*
    };

    QList<Item> items(int from, int to) const {
        QList<Item> out;
        int a = from;
        for (int k = from; k <= to; ++k) {
            if (k < to && punct(k, "(")) { k = close(k); continue; }
            if (k < to && !punct(k, ",")) continue;
            if (k > a) {
                Item it{a, k, {}, false};
                if (punct(k - 1, "*") && (k - 1 == a || punct(k - 2, "."))) it.star = true;
                else if (k - a >= 3 && kw(k - 2, "as") && (tok(k - 1).isName() || tok(k - 1).kind == TokenKind::String)) {
                    it.alias = tok(k - 1).value();
                    it.to = k - 2;
                } else if (k - a >= 2 && (tok(k - 1).kind == TokenKind::QuotedIdentifier ||
                                          (tok(k - 1).kind == TokenKind::Identifier && !isReservedWord(tok(k - 1)))) &&
                           !punct(k - 2, ".") && endsOperand(k - 2)) {
                    it.alias = tok(k - 1).value();
                    it.to = k - 1;
                }
                out << it;
            }
            a = k + 1;
        }
        return out;
    }

    // Token k can end an operand (so that a name after it is an alias).
    bool endsOperand(int k) const {
        const Token& t = tok(k);
        if (t.isPunct(")")) return true;
        if (t.kind == TokenKind::Number || t.kind == TokenKind::String || t.kind == TokenKind::Parameter) return true;
        if (t.kind == TokenKind::QuotedIdentifier) return true;
        if (t.kind == TokenKind::Identifier) return !isReservedWord(t) || t.is("end");
        return false;
    }

    // --- one SELECT ----------------------------------------------------------------------------

    void block(int from, int to, Block* parent, const QList<Block*>& constraints, bool setPart) {
        blocks_.emplace_back();
        Block* b = &blocks_.back();
        b->parent = parent;
        int fromK = -1, where = -1, group = -1, having = -1, order = -1, stop = to;
        QList<int> starts;
        for (int k = from + 1; k < to; ++k) {
            if (punct(k, "(")) { k = close(k); continue; }
            int* slot = nullptr;
            if (kw(k, "from")) slot = &fromK;
            else if (kw(k, "where")) slot = &where;
            else if (kw(k, "group") && kw(k + 1, "by")) slot = &group;
            else if (kw(k, "having")) slot = &having;
            else if (kw(k, "order") && kw(k + 1, "by")) slot = &order;
            else if (kw(k, "limit") || kw(k, "offset") || kw(k, "for") || kw(k, "into")) {
                if (stop == to) { stop = k; starts << k; }
                continue;
            }
            if (slot && *slot < 0) {
                *slot = k;
                starts << k;
            }
        }
        // ROLLUP, CUBE and GROUPING SETS are refused as such later.
        if (group >= 0 && (kw(group + 2, "rollup") || kw(group + 2, "cube") || kw(group + 2, "grouping"))) return;
        auto clauseEnd = [&](int at) {
            int best = to;
            for (int s : starts)
                if (s > at && s < best) best = s;
            return best;
        };
        const int listFrom = selectListStart(from + 1);
        const int listTo = clauseEnd(from);
        QList<std::pair<int, int>> ons;
        if (fromK >= 0) fromList(fromK + 1, clauseEnd(fromK), b, constraints, ons);

        const QList<Item> list = items(listFrom, listTo);
        QList<QList<Elem>> listElems;
        for (const Item& it : list) listElems << (it.star ? QList<Elem>() : elems(it.from, it.to, b));
        const QList<Elem> havingElems = having >= 0 ? elems(having + 1, clauseEnd(having), b) : QList<Elem>();
        QList<QList<Elem>> orderElems;
        QList<std::pair<int, int>> orderItems;
        if (order >= 0) {
            int a = order + 2;
            const int e = clauseEnd(order);
            for (int k = a; k <= e; ++k) {
                if (k < e && punct(k, "(")) { k = close(k); continue; }
                if (k < e && !punct(k, ",")) continue;
                int z = k;
                if (kw(z - 2, "nulls")) z -= 2;
                if (kw(z - 1, "asc") || kw(z - 1, "desc")) --z;
                if (z > a) orderItems.append({a, z});
                a = k + 1;
            }
            for (const auto& [x, y] : orderItems) orderElems << elems(x, y, b);
        }
        auto aggregates = [](const QList<Elem>& es) {
            for (const Elem& e : es)
                if (e.kind == Elem::Aggregate) return true;
            return false;
        };
        b->grouping = group >= 0 || having >= 0 || aggregates(havingElems);
        for (const QList<Elem>& es : listElems) b->grouping = b->grouping || aggregates(es);
        for (const QList<Elem>& es : orderElems) b->grouping = b->grouping || aggregates(es);

        QHash<QString, int> aliases;   // lower case: the item
        for (int n = 0; n < list.size(); ++n)
            if (!list[n].alias.isEmpty()) aliases.insert(list[n].alias.toLower(), n);
        if (group >= 0) {
            const int e = clauseEnd(group);
            int a = group + 2;
            for (int k = a; k <= e; ++k) {
                if (k < e && punct(k, "(")) { k = close(k); continue; }
                if (k < e && !punct(k, ",")) continue;
                if (k > a) {
                    const QList<Elem> g = elems(a, k, b);
                    QStringList canon;
                    for (const Elem& x : g) canon << x.canon;
                    b->grouped << canon;
                    // GROUP BY a select-list alias groups by its expression.
                    if (g.size() == 1 && g[0].kind == Elem::Token && tok(a).isName() &&
                        aliases.contains(tok(a).value().toLower())) {
                        QStringList c;
                        for (const Elem& x : listElems[aliases.value(tok(a).value().toLower())]) c << x.canon;
                        b->grouped << c;
                    }
                    walk(g, b, constraints, false);
                }
                a = k + 1;
            }
        }

        // The select list: * stands for every column of every source.
        for (int n = 0; n < list.size(); ++n) {
            if (list[n].star) {
                if (b->grouping) starColumns(list[n], b);
                continue;
            }
            walk(listElems[n], b, constraints, true);
        }
        for (const auto& [x, y] : ons) walk(elems(x, y, b), b, constraints, false);
        if (where >= 0) walk(elems(where + 1, clauseEnd(where), b), b, constraints, false);
        walk(havingElems, b, constraints, true);
        for (int n = 0; n < orderItems.size(); ++n) {
            // A position or a select-list alias orders by that item, checked as such.
            const auto [x, y] = orderItems[n];
            if (y == x + 1 && (tok(x).kind == TokenKind::Number ||
                               (tok(x).isName() && aliases.contains(tok(x).value().toLower()))))
                continue;
            walk(orderElems[n], b, constraints, !setPart);
        }
        (void)stop;
    }

    void starColumns(const Item& it, Block* b) {
        QString only;
        if (it.to - it.from >= 3) only = tok(it.to - 3).value();
        for (int s = 0; s < b->sources.size(); ++s) {
            const Src& src = b->sources[s];
            if (!only.isEmpty() && src.name.compare(only, Qt::CaseInsensitive) != 0) continue;
            if (!src.known) continue;
            for (const QString& c : src.order) {
                const QString canon = columnCanon(b, s, c);
                bool found = false;
                for (const QStringList& g : b->grouped)
                    if (g.size() == 1 && g[0] == canon) found = true;
                if (!found) refuse(c);
            }
        }
    }

    // The FROM clause: its sources into b; ON conditions into `ons`, read once every source is known.
    void fromList(int from, int to, Block* b, const QList<Block*>& constraints, QList<std::pair<int, int>>& ons) {
        int k = from;
        while (k < to) {
            if (punct(k, "(")) {
                const int c = close(k);
                if (startsQuery(k + 1)) {
                    Src s = outputColumns(k + 1, c);
                    query(k + 1, c, b->parent, constraints);
                    k = c + 1;
                    s.name = alias(k, to, &s);
                    b->sources << s;
                } else {
                    fromList(k + 1, c, b, constraints, ons);
                    k = c + 1;
                }
                continue;
            }
            if (kw(k, "on")) {
                const int a = ++k;
                while (k < to && !punct(k, ",") && !joinWord(k)) {
                    if (punct(k, "(")) k = close(k);
                    ++k;
                }
                ons.append({a, k});
                continue;
            }
            if (kw(k, "using") && punct(k + 1, "(")) { k = close(k + 1) + 1; continue; }
            if (punct(k, ",") || joinWord(k)) { ++k; continue; }
            if (!tok(k).isName()) { ++k; continue; }
            QString owner, name = tok(k).value();
            ++k;
            if (punct(k, ".") && tok(k + 1).isName()) {
                owner = name;
                name = tok(k + 1).value();
                k += 2;
            }
            Src s;
            if (punct(k, "(")) {
                k = close(k) + 1;   // a procedure: its columns are not known here
            } else if (owner.isEmpty() && ctes_.contains(name.toLower())) {
                s = ctes_.value(name.toLower());
            } else if (const TableInfo* t = ctx_.table(name) ? ctx_.table(name) : ctx_.table(name, true)) {
                s.known = true;
                for (const ColumnInfo& c : t->columns) s.add(c.name.toLower());
            } else if (name.compare(QLatin1String("dummy"), Qt::CaseInsensitive) == 0) {
                s.known = true;
                s.add(QStringLiteral("dummy_col"));
            } else if (name.compare(QLatin1String("rowgenerator"), Qt::CaseInsensitive) == 0) {
                s.known = true;
                s.add(QStringLiteral("row_num"));
            }
            const QString a = alias(k, to, &s);
            s.name = a.isEmpty() ? name : a;
            if (kw(k, "with") && punct(k + 1, "(")) k = close(k + 1) + 1;   // table hints
            b->sources << s;
        }
    }

    bool joinWord(int k) const {
        return kw(k, "join") || kw(k, "key") || kw(k, "natural") || kw(k, "cross") || kw(k, "inner") ||
               kw(k, "left") || kw(k, "right") || kw(k, "full") || kw(k, "outer");
    }

    // [AS] alias [(columns)] at k.
    QString alias(int& k, int to, Src* s) const {
        int i = k;
        const bool as = kw(i, "as");
        if (as) ++i;
        if (i < to && (tok(i).kind == TokenKind::QuotedIdentifier ||
                       (tok(i).kind == TokenKind::Identifier && !isReservedWord(tok(i)) && !joinWord(i)))) {
            const QString name = tok(i).value();
            k = i + 1;
            if (punct(k, "(")) {
                const Src listed = columnList(k);
                s->columns = listed.columns;
                s->order = listed.order;
                s->known = true;
                k = close(k) + 1;
            }
            return name;
        }
        return {};
    }

    // --- expressions ---------------------------------------------------------------------------

    QString columnCanon(const Block* owner, int src, const QString& column) const {
        return QStringLiteral("#%1:%2:%3").arg(quintptr(owner)).arg(src).arg(column);
    }

    // The elements of tokens [from, to) in query b.
    QList<Elem> elems(int from, int to, Block* b) {
        QList<Elem> out;
        for (int k = from; k < to;) {
            Elem e;
            e.from = k;
            const Token& t = tok(k);
            if (t.isPunct("(") && startsQuery(k + 1)) {
                e.kind = Elem::Subquery;
                e.to = close(k) + 1;
                e.canon = QStringLiteral("(subquery)");
            } else if (isAggregateName(t) && punct(k + 1, "(") && !punct(k - 1, ".")) {
                e.kind = Elem::Aggregate;
                e.to = close(k + 1) + 1;
                if (kw(e.to, "over") && (punct(e.to + 1, "(") || tok(e.to + 1).isName())) {
                    // A window function (over a window of its own or a named one): a value of
                    // each row, not of the group.
                    e.kind = Elem::Token;
                    e.to = punct(e.to + 1, "(") ? close(e.to + 1) + 1 : e.to + 2;
                }
                e.canon = sql_.mid(t.pos, tok(e.to - 1).end() - t.pos).toLower();
            } else if (t.isName() && !punct(k - 1, ".") && !kw(k - 1, "as") && !kw(k - 1, "current") && !punct(k + 1, "(")) {
                QStringList parts{t.value()};
                int n = k + 1;
                while (punct(n, ".") && tok(n + 1).isName() && parts.size() < 3) {
                    parts << tok(n + 1).value();
                    n += 2;
                }
                e.to = n;
                if (!resolve(parts, b, &e)) {
                    e.kind = Elem::Token;
                    e.to = k + 1;
                    e.canon = t.value().toLower();
                }
            } else {
                e.to = k + 1;
                e.canon = t.kind == TokenKind::String ? QLatin1Char('\'') + t.value() : t.kind == TokenKind::Identifier
                                                                                          ? t.text.toLower()
                                                                                          : t.text;
            }
            out << e;
            k = e.to;
        }
        return out;
    }

    // The column `parts` names, seen from query b: e becomes its element. False when it names none.
    bool resolve(const QStringList& parts, Block* b, Elem* e) const {
        const QString column = parts.last().toLower();
        const QString qualifier = parts.size() >= 2 ? parts[parts.size() - 2] : QString();
        for (Block* q = b; q; q = q->parent) {
            bool uncertain = false;
            for (int s = 0; s < q->sources.size(); ++s) {
                const Src& src = q->sources[s];
                if (!qualifier.isEmpty() && src.name.compare(qualifier, Qt::CaseInsensitive) != 0) continue;
                if (!src.known) {
                    uncertain = true;
                    if (!qualifier.isEmpty()) break;
                    continue;
                }
                if (!src.columns.contains(column)) {
                    if (!qualifier.isEmpty()) return false;
                    continue;
                }
                e->kind = Elem::Column;
                e->owner = q;
                e->name = parts.last();
                e->canon = columnCanon(q, s, column);
                return true;
            }
            if (uncertain) {
                e->kind = Elem::Column;
                e->owner = q;
                e->uncertain = true;
                e->name = parts.last();
                e->canon = QStringLiteral("#%1:?:%2").arg(quintptr(q)).arg(column);
                return true;
            }
        }
        return false;
    }

    // Checks the elements of an expression of query b. `local`: a select-list, HAVING or
    // ORDER BY expression, which the grouping of b applies to.
    void walk(const QList<Elem>& es, Block* b, const QList<Block*>& constraints, bool local) {
        const bool grouped = local && b->grouping;
        QList<Block*> inner = constraints;
        if (grouped) inner << b;
        for (int i = 0; i < es.size();) {
            if (grouped) {
                int best = 0;
                for (const QStringList& g : b->grouped) {
                    if (g.isEmpty() || g.size() <= best || i + g.size() > es.size()) continue;
                    bool same = true;
                    for (int n = 0; n < g.size() && same; ++n) same = es[i + n].canon == g[n];
                    if (same) best = int(g.size());
                }
                if (best > 0) {
                    i += best;
                    continue;
                }
            }
            const Elem& e = es[i++];
            if (e.kind == Elem::Subquery) {
                query(e.from + 1, e.to - 1, b, inner);
            } else if (e.kind == Elem::Column && !e.uncertain) {
                if (grouped && e.owner == b) refuse(e.name);
                if (e.owner != b && constraints.contains(e.owner)) {
                    bool found = false;
                    for (const QStringList& g : e.owner->grouped)
                        if (g.size() == 1 && g[0] == e.canon) found = true;
                    if (!found) refuse(e.name);
                }
            }
        }
    }

    StatementContext& ctx_;
    const QString& sql_;
    const QList<Token>& t_;
    QList<int> match_;
    int end_ = 0;
    std::deque<Block> blocks_;
    QHash<QString, Src> ctes_;
};

// Refuses the forms of a search condition or query that the server does not serve; tells
// whether the statement may group at all (a word GROUP or HAVING, or an aggregate's name).
bool scan(const QString& sql, const QList<Token>& tokens) {
    bool group = false;
    auto at = [&](qsizetype k, const char* w) { return k < tokens.size() && tokens[k].is(w); };
    for (qsizetype k = 0; k < tokens.size(); ++k) {
        const Token& t = tokens[k];
        if (t.kind != TokenKind::Identifier) continue;
        if (t.is("group") || t.is("having") || isAggregateName(t)) group = true;
        const bool name = k > 0 && tokens[k - 1].isPunct(".");
        QString what;
        if (t.is("similar") && at(k + 1, "to")) what = QStringLiteral("SIMILAR TO");
        else if (t.is("regexp") && !name && !(k + 1 < tokens.size() && tokens[k + 1].isPunct("("))) what = QStringLiteral("REGEXP");
        else if ((t.is("except") || t.is("intersect")) && at(k + 1, "all")) what = t.text.toUpper() + QStringLiteral(" ALL");
        else if (t.is("pi") && !name && k + 3 < tokens.size() && tokens[k + 1].isPunct("(") && tokens[k + 2].isPunct("*") &&
                 tokens[k + 3].isPunct(")"))
            what = QStringLiteral("PI(*)");
        if (!what.isEmpty()) throw Error(QStringLiteral("%1 is not supported by the embedded server").arg(what), sql);
    }
    return group;
}

}  // namespace

void checkGrouping(StatementContext& ctx, const QString& sql, const QList<Token>& tokens) {
    if (!tokens.isEmpty()) {
        if (!scan(sql, tokens)) return;
        Checker(ctx, sql, tokens).run();
        return;
    }
    const QList<Token> own = tokenize(sql);
    if (!scan(sql, own)) return;
    Checker(ctx, sql, own).run();
}

}  // namespace server
