/*
 * Rewrites a statement in SQL Anywhere's dialect into text SQLite can run, while working out the
 * type of every value it reads. The Translator tokenizes once, records each token's parenthesis
 * depth and matching parenthesis, then reads the statement top down: queries, FROM sources, select
 * items and conditions, down through a precedence ladder of expression readers. Each reader
 * returns an Expr holding the token span, the inferred type and, when the text must differ, the
 * replacement text. Enclosing readers either splice changed parts back into their own span or
 * replace it whole, and statement-level readers collect those replacements as Edits that render()
 * applies to the original text. Column types come from Scopes of Sources chained outward through
 * parent links, so correlated names resolve, and anything unsupported or malformed is thrown as
 * Error through fail(). The three free functions at the end are the entry points for whole
 * statements, select-list types and lone conditions.
 */
#include "server/expressions.h"

#include "server/stored_functions.h"

#include "server/decimal_functions.h"
#include "server/function_names.h"
#include "server/dml_rewrite.h"
#include "server/group_check.h"
#include "server/recursion.h"
#include "server/sa_functions.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <limits>
#include <algorithm>

namespace server {

namespace {

// The types SQL Anywhere gives an expression, as far as the rules below need them.
enum class Ty { Unknown, Null, String, Integer, Numeric, Float, Date, Time, Timestamp, Bool };

bool isNumber(Ty t) { return t == Ty::Integer || t == Ty::Numeric || t == Ty::Float; }
bool isDateLike(Ty t) { return t == Ty::Date || t == Ty::Time || t == Ty::Timestamp; }

// Maps a date type to the DateTimeKind number passed to the date helpers; Date and Time map to
// their own kinds and every other type, not only Timestamp, falls to the timestamp kind.
int kindNumber(Ty t) {
    return t == Ty::Date ? int(DateTimeKind::Date) : t == Ty::Time ? int(DateTimeKind::Time)
                                                                    : int(DateTimeKind::Timestamp);
}

// The word used for a type in error messages: all three number types read "number", a condition
// reads "condition", and Unknown and Null read "value", as in "Adding a date and a value".
QString typeWord(Ty t) {
    switch (t) {
    case Ty::String: return QStringLiteral("string");
    case Ty::Integer: case Ty::Numeric: case Ty::Float: return QStringLiteral("number");
    case Ty::Date: return QStringLiteral("date");
    case Ty::Time: return QStringLiteral("time");
    case Ty::Timestamp: return QStringLiteral("timestamp");
    case Ty::Bool: return QStringLiteral("condition");
    default: return QStringLiteral("value");
    }
}

// One parsed expression: the tokens it spans, and the SQLite text that replaces them when the
// expression must change.
struct Expr {
    // A half-open token span [from, to) in the statement; replace() and slice() turn it into the
    // character range of the original text from the first token's start to the last token's end.
    int from = 0, to = 0;
    // The replacement SQL, read only when changed is set; otherwise textOf() takes the original
    // slice of the span, so an unchanged node costs no copying.
    QString text;
    bool changed = false;
    bool atomic = false;    // reads as one operand wherever it is put
    // Unknown where the type cannot be told, as for a parameter or a column of a source whose
    // columns are not typed; many rules below then defer the choice to a run-time helper.
    Ty type = Ty::Unknown;
    int scale = -1;         // digits after the point of a NUMERIC, when known
    int precision = -1;     // all its digits (of an integer, as SQL Anywhere counts them), when known
    QStringList factors;    // an exact product's two operands, which SUM multiplies as it adds
    // A quotient or an average (or a value made of one), kept to 15 significant digits: where
    // its type has more, the digits beyond are not known.
    bool cut = false;
    bool column = false;    // a column (SQLite compares it with the column's collation)
    bool literal = false;   // a string or number written in the statement
    // Set only for a parameter token read by primary(), whose type stays Unknown.
    bool param = false;
    QString value;          // a literal's value
};

// One item of a select list: the column it makes, named as a query outside reads it.
struct Item {
    QString name;
    Expr e;
    bool star = false;   // * or t.*, whose columns are not counted here
    // What a * stands for, where every column of its tables is known.
    std::optional<QList<Expr>> starColumns{};
};

// One entry of a FROM clause as the scope sees it, found by its correlation name when a column is
// resolved, when * is expanded and when key joins look for foreign keys.
struct Source {
    QString name;                      // correlation name
    const TableInfo* info = nullptr;   // a table of the catalogue; null for derived tables
    bool opaque = false;               // derived table, view, CTE: its columns' types unknown
    QString table{};                   // the table or view named in FROM, when one is
    // A derived table's or common table expression's columns, when its select list names
    // them all (no *).
    QList<Item> columns{};
    // Set by derivedSource() only when columns holds one entry per select item with no *;
    // resolveColumn() and starColumns() read columns only then.
    bool typedColumns = false;
};

// SQL Anywhere's catalogue views that the server does not list, lower case.
bool unlistedCatalogueView(const QString& name) {
    // The set is built once, on the first call, as a function-local static; the name is lowercased
    // before lookup, so SYSTAB and systab match alike.
    static const QSet<QString> names = [] {
        QSet<QString> out;
        const char* const all[] = {
            "sysarticle", "sysarticlecol", "sysarticlecols", "sysarticles", "syscapabilities", "syscapability",
            "syscapabilityname", "syscatalog", "syscheck", "syscolauth", "syscollation", "syscollationmappings",
            "syscolperm", "syscolstat", "syscolstats", "sysconstraint", "sysdbfile", "sysdbspace",
            "sysdbspaceperm", "sysdependency", "sysdomain", "sysevent", "syseventtype", "sysexternenv",
            "sysexternenvobject", "sysexternlogin", "sysfile", "sysfkcol", "sysfkey", "sysforeignkey",
            "sysgroup", "sysgroups", "syshistory", "sysidx", "sysidxcol", "sysindex", "sysinfo", "sysixcol",
            "sysjar", "sysjarcomponent", "sysjavaclass", "sysloginmap", "sysmvoption", "sysmvoptionname",
            "sysobject", "sysoption", "sysoptions", "sysoptstat", "sysphysidx", "sysprocauth", "sysprocedure",
            "sysprocparm", "sysprocparms", "sysprocperm", "sysprocs", "sysproxytab", "syspublication",
            "syspublications", "sysremark", "sysremoteoption", "sysremoteoptions", "sysremoteoptiontype",
            "sysremotetype", "sysremotetypes", "sysremoteuser", "sysremoteusers", "sysschedule", "syssequence",
            "sysserver", "sysservers", "syssource", "syssqlservertype", "sysstatistics", "syssubscription",
            "syssubscriptions", "syssync", "syssyncs", "syssyncscript", "syssyncscripts", "systab", "systabauth",
            "systableperm", "systextconfig", "systextidx", "systextidxtab", "systriggers", "systypemap",
            "sysuser", "sysuserauth", "sysuserauthority", "sysuserlist", "sysusermessage", "sysuseroptions",
            "sysusertype", "sysview", "sysviews", "syswebservice"};
        for (const char* n : all) out.insert(QString::fromLatin1(n));
        return out;
    }();
    return names.contains(name.toLower());
}

// Columns of SQL Anywhere's SYSTRIGGER that the server's SYSTRIGGER lacks.
bool unlistedTriggerColumn(const QString& column) {
    static const QSet<QString> names = {"trigger_id", "object_id", "event", "trigger_time", "trigger_order",
                                        "foreign_table_id", "foreign_key_id", "referential_action", "source"};
    return names.contains(column.toLower());
}

// One query level's name space: resolveColumn() searches its sources, then its aliases, then the
// parent's, so a subquery can name a column of the query around it.
struct Scope {
    Scope* parent = nullptr;
    QList<Source> sources;
    // Filled by selectItem() as each aliased item is read, before WHERE, GROUP BY, HAVING and
    // ORDER BY are read, so those clauses can type an alias; an item sees only the aliases of
    // items before it.
    QHash<QString, Expr> aliases;      // select-list aliases, lower case
};

// Tables joined on one side of a KEY JOIN: the scope's sources, and whether they were
// written as a list in parentheses ("(A, B) KEY JOIN C" joins each of them).
struct Joined {
    QList<int> sources;
    bool list = false;
};

// The case-insensitive comparison used for every correlation, table, column, key and role name
// below.
bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Reads one statement's tokens and rewrites them; root_, items_, ctes_ and the insert fields fill
// as the text is read, so each call of the entry points builds its own instance.
class Translator {
public:
    // The statement's own text comes with its tokens already (dispatch): a batch's text has
    // thousands, each a text of its own.
    Translator(StatementContext& ctx, const QString& sql, const QList<RowName>& rows)
        : ctx_(ctx), sql_(sql), t_(&sql == &ctx.sql && !ctx.tokens.isEmpty() ? ctx.tokens : tokenize(sql)) {
        refuseTooDeep(t_, sql_);   // before any recursion: a stored body or a trigger's text too
        // depth_[k] is the nesting level of token k: a '(' is recorded before the level rises and
        // a ')' after it falls, so a pair shares the depth of the tokens around it; match_ maps
        // each '(' to its ')', and stays -1 where none closes it.
        depth_.reserve(t_.size());
        match_.fill(-1, t_.size());
        QList<int> open;
        int d = 0;
        for (int k = 0; k < t_.size(); ++k) {
            if (t_[k].isPunct(")")) {
                --d;
                if (!open.isEmpty()) match_[open.takeLast()] = k;
            }
            depth_.append(d);
            if (t_[k].isPunct("(")) {
                ++d;
                open.append(k);
            }
        }
        // The given row names become sources of root_, typed by their own TableInfo or else by the
        // table they name, so every query level reaches them through its parent chain.
        for (const RowName& r : rows) root_.sources.append({r.name, r.info ? r.info : ctx_.table(r.table), false});
        // end_ leaves out trailing semicolons: readers stop before them, and statement() copies
        // everything after the last token it reads as written.
        end_ = int(t_.size());
        while (end_ > 0 && t_[end_ - 1].isPunct(";")) --end_;
    }

    // Dispatches on the first token; any other kind of statement, or one that needs no edit, comes
    // back as the same text, and only the tokens before end_ are rendered with the text around
    // them kept.
    QString statement() {
        if (end_ == 0) return sql_;
        QList<Edit> edits;
        // The query reader is given &items_, so numericScales() and selectTypes() can read the
        // result columns' types afterwards.
        if (kw(0, "select") || kw(0, "with") || punct(0, "(")) edits = query(0, end_, &root_, &items_);
        else if (kw(0, "insert")) edits = insertStatement();
        else if (kw(0, "update")) edits = updateStatement();
        else if (kw(0, "delete")) edits = deleteStatement();
        else return sql_;
        if (edits.isEmpty()) return sql_;
        return sql_.left(t_[0].pos) + render(0, end_, edits) + sql_.mid(t_[end_ - 1].end());
    }

    // The digits after the point of each NUMERIC column of the statement's query; -1 for any
    // other column, and for one whose scale is not known.
    // Whether the statement holds a WITH RECURSIVE (its levels are bounded after translation).
    bool recursive() const { return recursive_; }

    // One entry per result column, in order; a * whose columns are not all known empties the list,
    // since no later position can be counted. A cut value carries kNumericScaleCut OR-ed into its
    // scale, so a quotient kept at scale 6 reports 6 | kNumericScaleCut.
    QList<int> numericScales() const {
        QList<int> out;
        auto scaleOf = [](const Expr& e) {
            if (e.type != Ty::Numeric || e.scale < 0) return -1;
            return e.cut ? e.scale | kNumericScaleCut : e.scale;
        };
        for (const Item& it : items_) {
            if (!it.star) {
                out << scaleOf(it.e);
            } else if (it.starColumns) {
                for (const Expr& e : *it.starColumns) out << scaleOf(e);
            } else {
                return {};
            }
        }
        return out;
    }

    // Reads the query itself and discards its edits, since statement() need not have run; reading
    // again overwrites items_ with the first part's items. A * stays one entry marked star. A
    // NUMERIC of unknown scale reports scale 6 in width 30, and Unknown, strings and conditions
    // all report long varchar.
    QList<SelectItemType> selectTypes() {
        if (end_ > 0 && (kw(0, "select") || kw(0, "with") || punct(0, "("))) query(0, end_, &root_, &items_);
        QList<SelectItemType> out;
        for (const Item& it : items_) {
            const Expr& e = it.e;
            SelectItemType t;
            if (it.star) {
                t.star = true;
            } else {
                switch (e.type) {
                case Ty::Integer: t.type = QStringLiteral("integer"); t.width = 4; break;
                case Ty::Numeric: t.type = QStringLiteral("numeric"); t.width = 30; t.scale = e.scale >= 0 ? e.scale : 6; break;
                case Ty::Float: t.type = QStringLiteral("double"); t.width = 8; break;
                case Ty::Date: t.type = QStringLiteral("date"); t.width = 4; break;
                case Ty::Time: t.type = QStringLiteral("time"); t.width = 8; break;
                case Ty::Timestamp: t.type = QStringLiteral("timestamp"); t.width = 8; break;
                default: t.type = QStringLiteral("long varchar"); t.width = 32767; break;
                }
            }
            out << t;
        }
        return out;
    }

    // Reads the whole text as one search condition against root_, whose sources are the given
    // rows; tokens left after the condition are a syntax error.
    QString condition() {
        if (end_ == 0) return sql_;
        int i = 0;
        const Expr e = orExpr(i, end_, root_);
        if (i != end_) syntax(i);
        return e.changed ? e.text : sql_;
    }

private:
    // A replacement of len characters at character offset pos of sql_ (character offsets, not
    // token indexes); an insertion has len 0.
    struct Edit {
        int pos, len;
        QString text;
    };

    // --- tokens ------------------------------------------------------------------------------

    const Token& tok(int i) const {
        // Out-of-range indexes give a default token, so look-ahead such as tok(i + 1) past the end
        // needs no bounds check and simply matches nothing.
        static const Token none;
        return i >= 0 && i < t_.size() ? t_[i] : none;
    }
    bool kw(int i, const char* w) const { return i >= 0 && i < t_.size() && t_[i].is(w); }
    bool punct(int i, const char* p) const { return i >= 0 && i < t_.size() && t_[i].isPunct(p); }
    // Throws on a token that is no '(' or whose '(' never closed; every reader that skips a
    // parenthesised part goes through here.
    int closeOf(int open) const {
        const int c = open >= 0 && open < match_.size() ? match_[open] : -1;
        if (c < 0) fail(QStringLiteral("Syntax error: unbalanced parentheses"));
        return c;
    }
    // The original characters from token from's start to token to-1's end, so whitespace and
    // comments between those tokens are kept; an empty span gives an empty string.
    QString slice(int from, int to) const {
        if (from >= to) return {};
        return sql_.mid(t_[from].pos, t_[to - 1].end() - t_[from].pos);
    }
    // Copies the span and splices edits in by position; stable_sort keeps edits at the same offset
    // (an insertion and a replacement starting there) in the order they were added. The cursor
    // only moves forward, so edits are expected to lie inside the span and not overlap.
    QString render(int from, int to, QList<Edit> edits) const {
        if (from >= to) return {};
        std::stable_sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.pos < b.pos; });
        const int start = t_[from].pos;
        const int stop = t_[to - 1].end();
        QString out;
        int at = start;
        for (const Edit& e : edits) {
            out += QStringView(sql_).mid(at, e.pos - at);
            out += e.text;
            at = e.pos + e.len;
        }
        out += QStringView(sql_).mid(at, stop - at);
        return out;
    }
    // Turns a token range into the Edit that replaces its characters, from the start of token from
    // to the end of token to-1.
    Edit replace(int from, int to, const QString& text) const {
        return {t_[from].pos, t_[to - 1].end() - t_[from].pos, text};
    }

    // Every error throws Error carrying the statement text, so reading stops at the first problem
    // and no partial rewrite is returned.
    [[noreturn]] void fail(const QString& message) const { throw Error(message, sql_); }
    [[noreturn]] void syntax(int i) const {
        fail(QStringLiteral("Syntax error near '%1'").arg(i < t_.size() ? t_[i].text : QStringLiteral("end of statement")));
    }
    [[noreturn]] void unsupported(const QString& what) const {
        fail(QStringLiteral("%1 is not supported by the embedded server").arg(what));
    }

    // --- statements --------------------------------------------------------------------------

    static bool isClauseWord(const Token& t) {
        // Words that end a table name: aliasAt() does not take them as an alias, so "FROM t WHERE
        // ..." keeps WHERE as a clause.
        static const char* const words[] = {
            "on", "using", "join", "key", "natural", "cross", "inner", "left", "right", "full", "outer",
            "where", "group", "order", "having", "union", "except", "intersect", "minus", "set", "for",
            "limit", "offset", "with", "window", "into", "from", "values", "select", "update", "delete"};
        for (const char* w : words)
            if (t.is(w)) return true;
        return false;
    }

    // [AS] name at i (and a derived table's column list); empty when there is none.
    QString aliasAt(int& i, int end) {
        // Advances i past the alias only when there is one, and past a derived table's column list
        // in parentheses after it; AS followed by no name is a syntax error. tablePrimary() reads
        // that column list from the tokens stepped over.
        int k = i;
        const bool as = kw(k, "as");
        if (as) ++k;
        if (k < end && (t_[k].kind == TokenKind::QuotedIdentifier ||
                        (t_[k].kind == TokenKind::Identifier && !isClauseWord(t_[k])))) {
            i = k + 1;
            if (punct(i, "(") && i < end) i = closeOf(i) + 1;
            return t_[k].value();
        }
        if (as) syntax(k);
        return {};
    }

    // `items`: the select list's items, their types those of the rows of every part.
    QList<Edit> query(int from, int to, Scope* parent, QList<Item>* items = nullptr) {
        QList<Edit> edits;
        int i = from;
        // A leading WITH is read first, so its common table expressions are in ctes_ before any
        // part of the query names them.
        if (kw(i, "with")) i = withClause(i, to, parent, edits);
        // d is the depth of this query's own set operators; an operator inside a subquery or a
        // parenthesised part has a greater depth and is not counted here.
        const int d = depth_.value(i);
        // UNION, EXCEPT and INTERSECT tell rows apart as DISTINCT does.
        bool distinctSet = false;
        // One UNION, EXCEPT, INTERSECT or MINUS without ALL marks every part as distinct: in
        // SELECT a UNION ALL SELECT b UNION SELECT c, all three parts compare their strings with
        // the case rule.
        for (int k = i; k < to; ++k)
            if (depth_[k] == d && (kw(k, "union") || kw(k, "except") || kw(k, "intersect") || kw(k, "minus")) &&
                !kw(k + 1, "all"))
                distinctSet = true;
        // The outer query's flag is saved and restored at the end, so a subquery's set operators
        // do not change how the query around it reads its items.
        const bool outer = distinctSet_;
        distinctSet_ = distinctSet;
        int start = i;
        bool firstPart = true;
        // k runs one past the last token, so the last part, which ends at to rather than at an
        // operator, is read in the same step as the others.
        for (int k = i; k <= to; ++k) {
            const bool setOp = k < to && depth_[k] == d &&
                               (kw(k, "union") || kw(k, "except") || kw(k, "intersect") || kw(k, "minus"));
            if (k < to && !setOp) continue;
            QList<Item> part;
            queryPart(start, k, parent, edits, items ? &part : nullptr);
            if (items && firstPart) {
                *items = part;
            } else if (items) {
                // Later parts widen each column's type with together(); a part with a different
                // number of columns adds one star item, after which numericScales() gives up on
                // counting positions.
                for (int n = 0; n < items->size() && n < part.size(); ++n) {
                    (*items)[n].star = (*items)[n].star || part[n].star;
                    (*items)[n].e = together((*items)[n].e, part[n].e);
                }
                if (part.size() != items->size()) items->append(Item{QString(), Expr(), true});
            }
            distinctSet_ = distinctSet;
            firstPart = false;
            if (k < to) {
                start = k + 1;
                // ALL or DISTINCT after the operator belongs to the operator, so the next part
                // starts after it.
                if (kw(start, "all") || kw(start, "distinct")) ++start;
            }
        }
        distinctSet_ = outer;
        return edits;
    }

    // A part is a SELECT block or a parenthesised query; after the parentheses only ORDER BY (with
    // LIMIT or OFFSET) may follow, applying to the whole.
    void queryPart(int from, int to, Scope* parent, QList<Edit>& edits, QList<Item>* items) {
        if (from >= to) syntax(from);
        if (punct(from, "(")) {
            const int close = closeOf(from);
            if (close >= to) syntax(from);
            edits += query(from + 1, close, parent, items);
            if (close + 1 < to) {
                // "(SELECT ...) ORDER BY ..." : the order of the whole
                Scope none;
                none.parent = parent;
                tailClauses(close + 1, to, none, edits);
            }
            return;
        }
        selectBlock(from, to, parent, edits, items);
    }

    // Returns the token after the last common table expression; a WITH followed by nothing is a
    // syntax error, and each name's column list renames its items by position.
    int withClause(int i, int to, Scope* parent, QList<Edit>& edits) {
        ++i;
        if (kw(i, "recursive")) {
            ++i;
            recursive_ = true;
        }
        for (;;) {
            if (!tok(i).isName()) syntax(i);
            const QString name = tok(i).value().toLower();
            ++i;
            const int columnList = punct(i, "(") ? i : -1;
            if (punct(i, "(")) i = closeOf(i) + 1;
            if (!kw(i, "as") || !punct(i + 1, "(")) syntax(i);
            const int open = i + 1;
            const int close = closeOf(open);
            // Untyped while its own query (a recursive one) names it.
            ctes_.insert(name, {Item{QString(), Expr(), true}});
            QList<Item> items;
            edits += query(open + 1, close, parent, &items);
            if (columnList >= 0) named(items, columnList);
            // The placeholder is replaced by the typed items, which later common table expressions
            // and the main query see through ctes_.
            ctes_.insert(name, items);
            i = close + 1;
            if (punct(i, ",")) { ++i; continue; }
            break;
        }
        if (i >= to) syntax(i);
        return i;
    }

    // Clause keywords of one SELECT at its own level.
    struct Clauses {
        // Each field is the token of the first such keyword at the SELECT's own depth, -1 where
        // the clause is absent.
        int from = -1, into = -1, where = -1, group = -1, having = -1, order = -1, limit = -1, forClause = -1, window = -1;
    };

    // A WINDOW clause names the windows of window functions, which the server does not
    // evaluate: refused naming the first function over one, as OVER ( ... ) is.
    [[noreturn]] void refuseNamedWindow(int from, int window) const {
        // The function is found by scanning back from OVER for the '(' whose match is the ')' just
        // before it, with a name before that '('; where none is found the clause itself is
        // refused.
        for (int k = from; k < window; ++k) {
            if (!kw(k, "over") || !punct(k - 1, ")")) continue;
            for (int open = k - 2; open > from; --open)
                if (punct(open, "(") && match_[open] == k - 1 && tok(open - 1).isName())
                    unsupported(QStringLiteral("The window function %1( ... ) OVER").arg(tok(open - 1).value().toUpper()));
        }
        unsupported(QStringLiteral("The WINDOW clause of a query"));
    }

    // The end of a clause is the nearest clause start after it, or to: with starts {5, 12, 20},
    // the clause at 5 ends at 12.
    int nextClause(const QList<int>& starts, int after, int to) const {
        int best = to;
        for (int s : starts)
            if (s > after && s < best) best = s;
        return best;
    }

    void selectBlock(int from, int to, Scope* parent, QList<Edit>& edits, QList<Item>* items) {
        if (!kw(from, "select")) syntax(from);
        const int d = depth_[from];
        int i = from + 1;
        // A part of a distinct set operation counts as DISTINCT, so its string items get the case
        // rule as a DISTINCT list's do.
        const bool distinct = kw(i, "distinct") || distinctSet_;
        // selectListStart() gives the token where the list begins, stepping over what may come
        // between SELECT and it with closeOf() for parentheses.
        i = selectListStart(t_, i, int(t_.size()), [this](int k) { return closeOf(k); });
        Clauses c;
        QList<int> starts;
        // Only tokens at this SELECT's depth count, so keywords inside subqueries and function
        // arguments are not taken for clauses, and only the first of each keyword is kept.
        for (int k = i; k < to; ++k) {
            if (depth_[k] != d) continue;
            int* slot = nullptr;
            if (kw(k, "from")) slot = &c.from;
            else if (kw(k, "into")) slot = &c.into;
            else if (kw(k, "where")) slot = &c.where;
            else if (kw(k, "group") && kw(k + 1, "by")) slot = &c.group;
            else if (kw(k, "having")) slot = &c.having;
            else if (kw(k, "order") && kw(k + 1, "by")) slot = &c.order;
            else if (kw(k, "limit") || kw(k, "offset")) slot = &c.limit;
            else if (kw(k, "for")) slot = &c.forClause;
            else if (kw(k, "window")) slot = &c.window;
            if (slot && *slot < 0) {
                *slot = k;
                starts << k;
            }
        }
        if (c.forClause >= 0) unsupported(QStringLiteral("The FOR clause of a query"));
        if (c.window >= 0) refuseNamedWindow(i, c.window);
        if (c.into >= 0) unsupported(QStringLiteral("SELECT ... INTO"));
        // The select list runs from its first token to the first clause after it, or to the end of
        // the block.
        const int listEnd = nextClause(starts, i - 1, to);

        Scope scope;
        scope.parent = parent;
        QList<PendingOn> ons;
        // FROM is read before the select list so item columns can be typed from its sources; ON
        // conditions wait until the whole FROM is read, when every source, including ones joined
        // after them, is in scope.
        if (c.from >= 0) fromList(c.from + 1, nextClause(starts, c.from, to), scope, edits, ons);
        for (const PendingOn& on : ons) condition(on.from, on.to, scope, edits);

        // The select list. The rows of INSERT ... SELECT take their date and time values in the
        // form the server keeps them in.
        const bool inserting = d == insertDepth_ && !insertTargets_.isEmpty();
        // The list is split at this level's commas; item counts positions, so the nth item is
        // converted to the nth target column of an INSERT ... SELECT.
        int itemStart = i;
        int item = 0;
        for (int k = i; k <= listEnd; ++k) {
            if (k < listEnd && !(depth_[k] == d && punct(k, ","))) continue;
            const Expr target = inserting && item < insertTargets_.size() ? insertTargets_[item] : Expr();
            const Item it = selectItem(itemStart, k, scope, edits, target, distinct);
            // A * hides how many columns come before later values, so insertDepth_ becomes -2,
            // which matches no depth; blocks read after this one, such as further UNION parts,
            // stop converting to the target columns.
            if (it.star) insertDepth_ = -2;
            if (items) *items << it;
            ++item;
            itemStart = k + 1;
        }
        // WHERE, GROUP BY, HAVING and ORDER BY are read after the select list, so its aliases are
        // already in scope.aliases for them.
        if (c.where >= 0) condition(c.where + 1, nextClause(starts, c.where, to), scope, edits);
        if (c.group >= 0) expressionList(c.group + 2, nextClause(starts, c.group, to), scope, edits, false);
        if (c.having >= 0) condition(c.having + 1, nextClause(starts, c.having, to), scope, edits);
        if (c.order >= 0) expressionList(c.order + 2, nextClause(starts, c.order, to), scope, edits, true);
        if (c.having >= 0 && c.group < 0 && c.from >= 0 && !aggregatesIn(i, listEnd)) {
            // HAVING without GROUP BY makes the rows one group, whatever the select list holds
            // (it can hold no column of them); SQLite wants an aggregate in the list. The group
            // becomes a derived table of its count: one row when HAVING holds, none otherwise.
            edits << replace(c.from, c.from + 1, QStringLiteral("FROM (SELECT count(*) FROM"));
            const int end = nextClause(starts, c.having, to);
            // The closing parenthesis goes after HAVING: SELECT 1 FROM t HAVING count(*) > 2
            // becomes SELECT 1 FROM (SELECT count(*) FROM t HAVING count(*) > 2) AS __vix_having.
            edits << Edit{t_[end - 1].end(), 0, QStringLiteral(") AS __vix_having")};
        }
    }

    // Whether tokens [from, to) call an aggregate at their own level (not in a subquery).
    bool aggregatesIn(int from, int to) const {
        // Parenthesised subqueries are stepped over with closeOf(); a quoted name or one after
        // '.', such as owner.sum(...), is not taken for an aggregate.
        for (int k = from; k < to; ++k) {
            if (punct(k, "(") && startsQuery(k + 1)) {
                k = closeOf(k);
                continue;
            }
            static const char* const names[] = {"count", "sum", "avg", "min", "max", "list"};
            for (const char* n : names)
                if (tok(k).kind == TokenKind::Identifier && kw(k, n) && punct(k + 1, "(") && !punct(k - 1, ".")) return true;
        }
        return false;
    }

    // ORDER BY after a parenthesised query.
    void tailClauses(int from, int to, Scope& scope, QList<Edit>& edits) {
        // Only ORDER BY is rewritten; a LIMIT or OFFSET after it at the same depth ends the list
        // and stays as written.
        if (kw(from, "order") && kw(from + 1, "by")) {
            int end = to;
            for (int k = from + 2; k < to; ++k)
                if (depth_[k] == depth_[from] && (kw(k, "limit") || kw(k, "offset"))) { end = k; break; }
            expressionList(from + 2, end, scope, edits, true);
        }
    }

    Item selectItem(int from, int to, Scope& scope, QList<Edit>& edits, const Expr& target, bool distinct) {
        if (from >= to) syntax(from);
        // A bare * or t.* becomes a star item carrying whatever columns starColumns() can list for
        // it.
        if (punct(from, "*") && to == from + 1) return Item{QString(), Expr(), true, starColumns(scope, QString())};
        if (to - from >= 3 && punct(to - 1, "*") && punct(to - 2, "."))   // t.* and owner.t.*
            return Item{QString(), Expr(), true, starColumns(scope, tok(to - 3).value())};
        int i = from;
        Expr e = orExpr(i, to, scope);
        // target is the INSERT ... SELECT column at this position, or an empty Expr, for which
        // storedAs() returns e unchanged.
        e = storedAs(e, target);
        // A string item carries the database's case rule: DISTINCT and UNION tell rows apart
        // with it, and a derived table, view or common table expression passes it on to
        // every comparison, sort, grouping and aggregate of its column.
        if (comparedExactly(e) && e.type != Ty::Unknown) e = ignoringCase(e);
        else if (distinct && comparedExactly(e)) e = ignoringCase(e);
        int k = i;
        QString alias;
        if (k < to) {
            if (kw(k, "as")) ++k;
            // The alias may be a name or a string literal; any other token after the expression,
            // or AS with nothing after it, is a syntax error.
            if (k < to && (tok(k).isName() || tok(k).kind == TokenKind::String)) alias = tok(k++).value();
            if (k != to || alias.isEmpty()) syntax(i);
        }
        if (!alias.isEmpty()) scope.aliases.insert(alias.toLower(), e);
        // A column named as written keeps its own name outside; any other item the text as written.
        QString name = alias;
        // A column keeps its last name part: t.price is named price, while price * 2 is named by
        // its original text, "price * 2".
        if (name.isEmpty()) name = e.column && tok(e.to - 1).isName() ? tok(e.to - 1).value() : slice(from, e.to);
        const Item it{name, e, false};
        if (!e.changed) return it;
        QString text = e.text;
        // The column keeps the name SQLite would give the expression as written.
        if (alias.isEmpty()) text += QStringLiteral(" AS ") + quoteIdent(slice(from, e.to));
        edits << replace(from, e.to, text);
        return it;
    }

    // The columns * (or t.* for `qualifier`) stands for, in the order of the FROM clause.
    static std::optional<QList<Expr>> starColumns(const Scope& scope, const QString& qualifier) {
        // Sources are taken in FROM order; a catalogue table or view contributes its columns
        // typed, a derived source its typed columns, and any source whose columns are not known
        // makes the result nullopt.
        QList<Expr> out;
        for (const Source& src : scope.sources) {
            if (!qualifier.isEmpty() && !sameName(src.name, qualifier)) continue;
            if (src.info && !src.opaque) {
                for (const ColumnInfo& c : src.info->columns) out << typed(c);
            } else if (src.typedColumns) {
                for (const Item& c : src.columns) out << c.e;
            } else {
                return std::nullopt;
            }
        }
        return out;
    }

    // The names a column list gives a derived table's or common table expression's columns.
    void named(QList<Item>& items, int open) const {
        // Renames items by position from the names inside the list at open; names beyond the items
        // are ignored and items beyond the names keep theirs.
        int n = 0;
        for (int k = open + 1; k < closeOf(open); ++k)
            if (tok(k).isName() && n < items.size()) items[n++].name = tok(k).value();
    }

    // A value written into a column typed as `column` (typed()), in the form the server keeps.
    Expr storedAs(const Expr& e, const Expr& column) const {
        if (isDateLike(column.type)) return stored(e, column.type);
        if (column.type == Ty::Numeric && column.scale >= 0) return storedNumber(e, column.scale);
        // A NUMERIC written into a text column keeps the digits of its scale, as CAST and STRING
        // show it ('2.50').
        if (column.type == Ty::String && e.type == Ty::Numeric && e.scale >= 0)
            return made(e.from, e.to, asString(e), Ty::String);
        return e;
    }

    // A value written into a NUMERIC column, its digits beyond the column's scale cut.
    Expr storedNumber(const Expr& e, int scale) const {
        // NULL, integers, conditions and NUMERICs already within the column's scale pass
        // unchanged. A written NUMERIC literal is cut by decimalAtScale() during translation, so
        // 2.345 into a column of scale 2 becomes a literal of scale 2; any other value is wrapped
        // in __vix_numstore at run time.
        if (e.type == Ty::Null || e.type == Ty::Integer || e.type == Ty::Bool) return e;
        if (e.type == Ty::Numeric && e.scale >= 0 && e.scale <= scale) return e;
        if (e.literal && !e.changed && e.type == Ty::Numeric) {
            Expr d = e;
            d.value = decimalAtScale(e.value, scale);
            d.text = d.value;
            d.changed = true;
            d.scale = scale;
            return d;
        }
        return made(e.from, e.to, QStringLiteral("__vix_numstore(%1, %2)").arg(textOf(e)).arg(scale), Ty::Numeric, scale);
    }

    // A value written into a date or time column, in the form the server keeps: a date
    // "YYYY-MM-DD", a time "HH:MM:SS.SSS", a timestamp both. What is no date stays as it is, for
    // the row checks to refuse with the column's name.
    Expr stored(const Expr& e, Ty kind) const {
        // A literal that canonicalDateTime() cannot read, or whose canonical form equals it, stays
        // as written; any value not written as a literal is normalised at run time by
        // __vix_dtnorm.
        if (e.type == Ty::Null || isNumber(e.type)) return e;
        if (e.literal && e.type == Ty::String) {
            const QString c = canonicalDateTime(e.value, DateTimeKind(kindNumber(kind)));
            if (c.isEmpty() || c == e.value) return e;
            Expr d = made(e.from, e.to, quoteString(c), kind);
            d.literal = true;
            d.value = c;
            return d;
        }
        return made(e.from, e.to, QStringLiteral("__vix_dtnorm(%1, %2)").arg(textOf(e)).arg(kindNumber(kind)), kind);
    }

    // The whole span is replaced when anything inside changed; tokens left over after the
    // condition are a syntax error.
    void condition(int from, int to, Scope& scope, QList<Edit>& edits) {
        if (from >= to) syntax(from);
        int i = from;
        const Expr e = orExpr(i, to, scope);
        if (i != to) syntax(i);
        if (e.changed) edits << replace(from, to, e.text);
    }

    // GROUP BY and ORDER BY lists (ORDER BY items may carry ASC, DESC, NULLS FIRST/LAST).
    void expressionList(int from, int to, Scope& scope, QList<Edit>& edits, bool order) {
        // ASC, DESC and NULLS FIRST/LAST are stepped over and kept, since only each expression's
        // own span is replaced.
        int i = from;
        while (i < to) {
            const int start = i;
            Expr e = orExpr(i, to, scope);
            // Strings group and sort ignoring case; a column says so itself.
            if (e.type == Ty::String && !e.column && !e.literal)
                e = made(e.from, e.to, operand(e) + QStringLiteral(" COLLATE NOCASE"), Ty::String);
            if (e.changed) edits << replace(start, e.to, e.text);
            if (order) {
                if (kw(i, "asc") || kw(i, "desc")) ++i;
                if (kw(i, "nulls") && (kw(i + 1, "first") || kw(i + 1, "last"))) i += 2;
            }
            if (i >= to) break;
            if (!punct(i, ",")) syntax(i);
            ++i;
        }
    }

    // --- FROM ----------------------------------------------------------------------------------

    struct PendingOn {
        // The token range of one ON condition, read once the whole FROM clause has filled the
        // scope.
        int from, to;
    };

    // Items are split at commas of this depth; each must be read exactly to its comma by
    // tableExpression(), or the token where it stopped is a syntax error.
    void fromList(int from, int to, Scope& scope, QList<Edit>& edits, QList<PendingOn>& ons) {
        if (from >= to) syntax(from);
        const int d = depth_[from];
        int start = from;
        for (int k = from; k <= to; ++k) {
            if (k < to && !(depth_[k] == d && punct(k, ","))) continue;
            int i = start;
            tableExpression(i, k, scope, edits, ons);
            if (i != k) syntax(i);
            start = k + 1;
        }
    }

    // A join operator begins at token i ("KEY JOIN", "LEFT OUTER JOIN", "JOIN", ...).
    bool joinStarts(int i) const {
        // A word after '.' is part of a qualified name, not a join. KEY, NATURAL, CROSS and INNER
        // start one only before JOIN or another join word; LEFT, RIGHT and FULL only before JOIN
        // or OUTER.
        if (punct(i - 1, ".")) return false;
        if (kw(i, "join")) return true;
        if ((kw(i, "key") || kw(i, "natural") || kw(i, "cross") || kw(i, "inner")) &&
            (kw(i + 1, "join") || kw(i + 1, "inner") || kw(i + 1, "left") || kw(i + 1, "right") || kw(i + 1, "full")))
            return true;
        return (kw(i, "left") || kw(i, "right") || kw(i, "full")) && (kw(i + 1, "join") || kw(i + 1, "outer"));
    }

    // Joins are read left to right, each adding its right side's sources to the left's, so in A
    // JOIN B JOIN C the second join looks for keys from both A and B to C.
    Joined tableExpression(int& i, int end, Scope& scope, QList<Edit>& edits, QList<PendingOn>& ons) {
        Joined left = tablePrimary(i, end, scope, edits, ons);
        while (i < end && joinStarts(i)) {
            bool key = false, natural = false, cross = false, outer = false;
            const int keyTok = i;
            if (kw(i, "key")) { key = true; ++i; }
            else if (kw(i, "natural")) { natural = true; ++i; }
            else if (kw(i, "cross")) { cross = true; ++i; }
            if (kw(i, "inner")) {
                ++i;
            } else if (kw(i, "left") || kw(i, "right") || kw(i, "full")) {
                outer = true;
                ++i;
                if (kw(i, "outer")) ++i;
            }
            if (!kw(i, "join")) {
                if (i == keyTok) break;
                syntax(i);
            }
            ++i;
            const int rightStart = i;
            Joined right = tablePrimary(i, end, scope, edits, ons);
            (void)outer;
            // An ON condition runs to the next join operator at its own depth and is queued for
            // selectBlock() to read later; KEY JOIN with ON is a syntax error.
            if (kw(i, "on")) {
                const int c = i + 1;
                int e = c;
                while (e < end && !(depth_[e] == depth_[c] && joinStarts(e))) ++e;
                if (key) syntax(i);
                ons.append({c, e});
                i = e;
            } else if (kw(i, "using")) {
                // USING (...) is kept as written; its parentheses are stepped over.
                if (!punct(i + 1, "(")) syntax(i + 1);
                i = closeOf(i + 1) + 1;
            } else if (natural) {
                // A NATURAL JOIN is the join ON each pair of columns of the same name (SQLite's
                // would show each pair once, and join tables without one as a cross product).
                const QString terms = naturalJoinTerms(left, right, scope);
                edits << replace(keyTok, keyTok + 1, QString());
                edits << Edit{t_[i - 1].end(), 0, QStringLiteral(" ON (") + terms + ')'};
            } else if (!cross) {
                // A KEY JOIN, or a JOIN without ON, which SQL Anywhere takes for one.
                const QString terms = keyJoinTerms(left, right, scope);
                // KEY JOIN, or a JOIN with neither ON nor USING, loses the KEY word and gets ON
                // (...) built from foreign keys after the right side's last token; a CROSS JOIN is
                // left as written.
                if (key) edits << replace(keyTok, keyTok + 1, QString());
                edits << Edit{t_[i - 1].end(), 0, QStringLiteral(" ON (") + terms + ')'};
            }
            (void)rightStart;
            // After a join the accumulated side is no longer a parenthesised list, so a later key
            // join needs one key across all of its sources.
            left.sources += right.sources;
            left.list = false;
        }
        return left;
    }

    // Reads one table reference: a derived table, a parenthesised join or list, a procedure call,
    // or a named table, view or common table expression, appending its sources to the scope.
    Joined tablePrimary(int& i, int end, Scope& scope, QList<Edit>& edits, QList<PendingOn>& ons) {
        Joined j;
        if (punct(i, "(")) {
            const int open = i;
            const int close = closeOf(open);
            if (close >= end) syntax(open);
            // A '(' followed by SELECT, WITH, or further parentheses that open a query is a
            // derived table; any other parentheses hold a join or a list of tables.
            if (kw(open + 1, "select") || kw(open + 1, "with") || (punct(open + 1, "(") && startsQuery(open + 1))) {
                // A column list after the alias renames the columns, by their places: SQLite
                // takes such a list after the name of a common table expression, so the query
                // becomes one, read whole by the derived table.
                int afterAlias = close + 1;
                // aliasAt() moves afterAlias past the alias and its column list; list becomes that
                // list's '(' when there is one.
                const QString alias = aliasAt(afterAlias, end);
                int list = -1;
                for (int k = close + 1; k < afterAlias && list < 0; ++k)
                    if (punct(k, "(")) list = k;
                if (list >= 0) {
                    // With a column list, (SELECT a, b FROM t) AS d (x, y) becomes (WITH
                    // __vix_columns(x, y) AS (SELECT a, b FROM t) SELECT * FROM __vix_columns) AS
                    // d.
                    edits << Edit{t_[open + 1].pos, 0,
                                  QStringLiteral("WITH __vix_columns%1 AS (").arg(render(list, afterAlias, {}))};
                }
                QList<Item> items;
                // The derived table's query resolves names against the outer scope, not against
                // the other sources of this FROM clause.
                edits += query(open + 1, close, scope.parent, &items);
                if (list >= 0) {
                    int names = 0;
                    // The list's names are counted and compared with the items only when no *
                    // hides how many columns the query makes.
                    for (int k = list + 1; k < afterAlias - 1; ++k)
                        if (tok(k).isName()) ++names;
                    const bool counted = std::none_of(items.begin(), items.end(), [](const Item& it) { return it.star; });
                    if (counted && names != items.size())
                        fail(QStringLiteral("The derived table '%1' has %2 columns, its column list names %3")
                                 .arg(alias).arg(items.size()).arg(names));
                    edits << Edit{t_[close].pos, 0, QStringLiteral(") SELECT * FROM __vix_columns")};
                    edits << Edit{t_[list].pos, t_[afterAlias - 1].end() - t_[list].pos, QString()};
                    named(items, list);
                }
                i = afterAlias;
                scope.sources.append(derivedSource(alias, items));
                j.sources << int(scope.sources.size()) - 1;
                return j;
            }
            // A parenthesised join, or a list of tables.
            int k = open + 1;
            // Items of the list are split at commas of the depth of the first inner token; more
            // than one item marks a list, as in (A, B) KEY JOIN C.
            const int d = depth_[k];
            int items = 0;
            while (k < close) {
                const Joined part = tableExpression(k, close, scope, edits, ons);
                j.sources += part.sources;
                ++items;
                if (k < close) {
                    if (!(depth_[k] == d && punct(k, ","))) syntax(k);
                    ++k;
                }
            }
            j.list = items > 1;
            i = close + 1;
            return j;
        }
        if (!tok(i).isName() || isClauseWord(tok(i))) syntax(i);
        const int nameStart = i;
        QString owner, name = tok(i).value();
        ++i;
        if (punct(i, ".") && tok(i + 1).isName()) {
            owner = name;
            name = tok(i + 1).value();
            i += 2;
        }
        const int nameEnd = i;
        // Only sa_conn_info is read as a procedure: its call is replaced by rows built from the
        // engine's connections during translation.
        if (punct(i, "(")) {
            // A procedure in the FROM clause.
            const int close = closeOf(i);
            if (!sameName(name, QStringLiteral("sa_conn_info")))
                unsupported(QStringLiteral("The procedure '%1' in a FROM clause").arg(name));
            qint64 only = -1;
            // sa_conn_info(3) keeps only connection 3; with no argument every connection is
            // listed, and any other argument is a syntax error.
            if (close == i + 2 && tok(i + 1).kind == TokenKind::Number) only = tok(i + 1).text.toLongLong();
            else if (close != i + 1) syntax(i + 1);
            i = close + 1;
            const QString alias = aliasAt(i, end);
            edits << replace(nameStart, close + 1,
                             connInfoTable(only) + (alias.isEmpty() ? QStringLiteral(" AS sa_conn_info") : QString()));
            // The replacement's column types are not tracked, so the source is opaque and its
            // columns read as Unknown.
            scope.sources.append({alias.isEmpty() ? name : alias, nullptr, true});
            j.sources << int(scope.sources.size()) - 1;
            return j;
        }
        QString alias = aliasAt(i, end);
        if (kw(i, "with") && punct(i + 1, "(")) {
            // Table hints change how the server reads, not what it finds.
            const int close = closeOf(i + 1);
            edits << replace(i, close + 1, QString());
            i = close + 1;
        }
        // A common table expression's name, when unqualified, takes precedence over a table; then
        // a table, then a view, is looked up; an unlisted catalogue view is refused, and DUMMY and
        // RowGenerator are replaced by subqueries.
        const TableInfo* info = nullptr;
        const bool cte = owner.isEmpty() && ctes_.contains(name.toLower());
        if (!cte) info = ctx_.table(name);
        // A view's columns have the types the catalogue lists for them.
        if (!info && !cte) info = ctx_.table(name, true);
        if (!info && !cte && unlistedCatalogueView(name))
            unsupported(QStringLiteral("The catalogue view %1").arg(name.toUpper()));
        if (!info && !cte && sameName(name, QStringLiteral("dummy")) &&
            (owner.isEmpty() || sameName(owner, QStringLiteral("sys")))) {
            // SYS.DUMMY: the one-row table of the system catalogue.
            edits << replace(nameStart, nameEnd,
                             QStringLiteral("(SELECT 0 AS dummy_col)") + (alias.isEmpty() ? QStringLiteral(" AS dummy") : QString()));
            scope.sources.append({alias.isEmpty() ? QStringLiteral("dummy") : alias, nullptr, true});
        } else if (!info && !cte && sameName(name, QStringLiteral("rowgenerator")) &&
                   (owner.isEmpty() || sameName(owner, QStringLiteral("dbo")) || sameName(owner, QStringLiteral("sys")))) {
            // dbo.RowGenerator: 255 rows numbered 1 to 255 in row_num.
            edits << replace(nameStart, nameEnd,
                             QStringLiteral("(WITH RECURSIVE __vix_rows(row_num) AS (SELECT 1 UNION ALL SELECT row_num + 1 "
                                            "FROM __vix_rows WHERE row_num < 255) SELECT row_num FROM __vix_rows)") +
                                 (alias.isEmpty() ? QStringLiteral(" AS RowGenerator") : QString()));
            scope.sources.append({alias.isEmpty() ? QStringLiteral("RowGenerator") : alias, nullptr, true});
        } else if (cte) {
            scope.sources.append(derivedSource(alias.isEmpty() ? name : alias, ctes_.value(name.toLower())));
        } else {
            // A name not found stays a source with no info and opaque set, so its columns read as
            // Unknown; the name is kept in table for lackingCatalogueColumn().
            scope.sources.append({alias.isEmpty() ? name : alias, info, info == nullptr, name});
        }
        j.sources << int(scope.sources.size()) - 1;
        return j;
    }

    // A derived table or common table expression as a source: its columns typed where its
    // select list names them all. Only a NUMERIC's type is carried out of it.
    static Source derivedSource(const QString& name, const QList<Item>& items) {
        Source src{name, nullptr, true};
        // An empty select list or any * leaves the columns untyped and cleared, so resolveColumn()
        // treats the source as opaque.
        src.typedColumns = !items.isEmpty();
        for (const Item& it : items) {
            if (it.star) {
                src.typedColumns = false;
                break;
            }
            Item c{it.name, Expr(), false};
            if (it.e.type == Ty::Numeric) {
                c.e.type = Ty::Numeric;
                c.e.scale = it.e.scale;
                c.e.precision = it.e.precision;
            }
            src.columns << c;
        }
        if (!src.typedColumns) src.columns.clear();
        return src;
    }
    // The first column whose name matches ignoring case, or null; the pointer points into
    // src.columns.
    static const Item* derivedColumn(const Source& src, const QString& col) {
        for (const Item& c : src.columns)
            if (sameName(c.name, col)) return &c;
        return nullptr;
    }

    // Any number of '(' is stepped over, so ((SELECT ...)) counts as a query.
    bool startsQuery(int open) const {
        int k = open;
        while (punct(k, "(")) ++k;
        return kw(k, "select") || kw(k, "with");
    }

    // Each connection not dropped becomes a one-row SELECT of fixed columns; with none, one SELECT
    // ... WHERE 0 keeps the columns with no rows, so the derived table still has its shape.
    QString connInfoTable(qint64 only) const {
        QStringList rows;
        for (const ConnectionState* c : ctx_.engine.connections()) {
            if (c->dropped || (only >= 0 && c->number != only)) continue;
            rows << QStringLiteral("SELECT %1 AS \"Number\", %2 AS \"Name\", %3 AS \"Userid\", 0 AS \"DBNumber\", "
                                   "'local' AS \"CommLink\", '' AS \"NodeAddr\", 0 AS \"BlockedOn\", 0 AS \"UncommitOps\"")
                        .arg(c->number)
                        .arg(quoteString(c->name), quoteString(c->userid));
        }
        if (rows.isEmpty())
            rows << QStringLiteral("SELECT 0 AS \"Number\", '' AS \"Name\", '' AS \"Userid\", 0 AS \"DBNumber\", "
                                   "'' AS \"CommLink\", '' AS \"NodeAddr\", 0 AS \"BlockedOn\", 0 AS \"UncommitOps\" WHERE 0");
        return '(' + rows.join(QStringLiteral(" UNION ALL ")) + ')';
    }

    // The ON terms of a key join: the one foreign key between the tables of the two sides (a
    // key named like a correlation name decides between several); for a parenthesised list on
    // the left, one key for each of its tables.
    QString naturalJoinTerms(const Joined& left, const Joined& right, const Scope& scope) {
        // Both sides must be one catalogue table each; every column name of the left that the
        // right also has gives one equality, so columns id and name in both tables give a.id =
        // b.id AND a.name = b.name.
        if (left.sources.size() != 1 || right.sources.size() != 1 || !scope.sources[left.sources[0]].info ||
            !scope.sources[right.sources[0]].info)
            unsupported(QStringLiteral("A NATURAL JOIN of a join, a list, a view or a derived table"));
        const Source& a = scope.sources[left.sources[0]];
        const Source& b = scope.sources[right.sources[0]];
        QStringList terms;
        for (const ColumnInfo& c : a.info->columns)
            if (b.info->column(c.name))
                terms << QStringLiteral("%1.%2 = %3.%2").arg(quoteIdent(a.name), quoteIdent(c.name), quoteIdent(b.name));
        if (terms.isEmpty())
            fail(QStringLiteral("There is no way to join '%1' to '%2'").arg(a.info->name, b.info->name));
        return terms.join(QStringLiteral(" AND "));
    }

    // A list on the left makes each of its tables a group needing its own key to the right side;
    // otherwise all left sources form one group. Foreign keys in either direction between a left
    // and a right catalogue table are candidates.
    QString keyJoinTerms(const Joined& left, const Joined& right, const Scope& scope) {
        QList<QList<int>> groups;
        if (left.list) {
            for (int s : left.sources) groups.append(QList<int>{s});
        } else {
            groups.append(left.sources);
        }
        QStringList all;
        for (const QList<int>& group : groups) {
            struct Link { const ForeignKeyInfo* fk; int child, parent; };
            QList<Link> links;
            for (int l : group) {
                for (int r : right.sources) {
                    const Source& a = scope.sources[l];
                    const Source& b = scope.sources[r];
                    if (!a.info || !b.info) continue;
                    for (const ForeignKeyInfo& fk : a.info->foreignKeys)
                        if (sameName(fk.parentTable, b.info->name)) links.append({&fk, l, r});
                    for (const ForeignKeyInfo& fk : b.info->foreignKeys)
                        if (sameName(fk.parentTable, a.info->name)) links.append({&fk, r, l});
                }
            }
            QList<Link> named;
            for (const Link& k : links)
                if (sameName(k.fk->role, scope.sources[k.parent].name)) named.append(k);
            if (!named.isEmpty()) links = named;
            auto names = [&](const QList<int>& ids) {
                QStringList n;
                for (int id : ids) n << (scope.sources[id].info ? scope.sources[id].info->name : scope.sources[id].name);
                return n.join(QStringLiteral(", "));
            };
            if (links.isEmpty())
                fail(QStringLiteral("There is no way to join '%1' to '%2'").arg(names(group), names(right.sources)));
            if (links.size() > 1)
                fail(QStringLiteral("Key join of '%1' and '%2' is ambiguous").arg(names(group), names(right.sources)));
            const Link& k = links.first();
            const QString child = quoteIdent(scope.sources[k.child].name);
            const QString parent = quoteIdent(scope.sources[k.parent].name);
            // One equality per column pair of the chosen key, child column = parent column, each
            // side qualified by its correlation name; a two-column key gives two terms joined by
            // AND.
            for (int c = 0; c < k.fk->columns.size() && c < k.fk->parentColumns.size(); ++c)
                all << QStringLiteral("%1.%2 = %3.%4").arg(child, quoteIdent(k.fk->columns[c]), parent,
                                                           quoteIdent(k.fk->parentColumns[c]));
        }
        return all.join(QStringLiteral(" AND "));
    }

    // --- INSERT, UPDATE, DELETE ----------------------------------------------------------------

    QList<Edit> insertStatement() {
        // Reads INSERT [INTO] table [(columns)] followed by VALUES, a query, or DEFAULT VALUES,
        // converting values to the form their columns keep.
        QList<Edit> edits;
        int i = 1;
        if (kw(i, "into")) ++i;
        if (!tok(i).isName()) syntax(i);
        QString name = tok(i).value();
        ++i;
        // An owner before the table name is stepped over; the table is looked up by its name
        // alone.
        if (punct(i, ".") && tok(i + 1).isName()) {
            name = tok(i + 1).value();
            i += 2;
        }
        Scope scope;
        scope.parent = &root_;
        // The type of each value's column.
        QList<Expr> targets;
        QStringList targetNames;   // as SQL text
        const TableInfo* table = ctx_.table(name);
        int listOpen = -1, listClose = -1;
        // A column list fixes the target types by name, with an untyped Expr for a name the table
        // lacks; without a list, every column of the table in order. A '(' that opens a query is
        // INSERT ... SELECT, not a column list.
        if (punct(i, "(") && !startsQuery(i)) {
            const int close = closeOf(i);
            listOpen = i;
            listClose = close;
            for (int k = i + 1; k < close; ++k) {
                if (!tok(k).isName()) continue;
                const ColumnInfo* c = table ? table->column(tok(k).value()) : nullptr;
                targets << (c ? typed(*c) : Expr());
                targetNames << tok(k).text;
            }
            i = close + 1;
        } else if (table) {
            for (const ColumnInfo& c : table->columns) {
                targets << typed(c);
                targetNames << quoteIdent(c.name);
            }
        }
        // ON EXISTING anywhere at the top level is refused before any value is read.
        for (int k = i; k < end_; ++k)
            if (depth_[k] == 0 && kw(k, "on") && kw(k + 1, "existing"))
                unsupported(QStringLiteral("INSERT ... ON EXISTING"));
        if (kw(i, "values")) {
            const int valuesTok = i;
            ++i;
            // Each row's values; DEFAULT stands for the column's default, as if the column
            // were left out, so such columns leave the column list and every row.
            struct Row { int open, close; QList<Expr> items; QList<bool> isDefault; };
            QList<Row> rows;
            for (;;) {
                if (!punct(i, "(")) syntax(i);
                Row row{i, closeOf(i), {}, {}};
                int k = i + 1;
                int item = 0;
                while (k < row.close) {
                    const int start = k;
                    Expr e;
                    // DEFAULT counts only as a whole value, followed by ',' or the row's end, so a
                    // DEFAULT inside an expression is read as an expression.
                    const bool dflt = kw(k, "default") && (punct(k + 1, ",") || k + 1 == row.close);
                    if (dflt) {
                        e.from = k;
                        e.to = ++k;
                    } else {
                        e = orExpr(k, row.close, scope);
                        // Values are converted to their target column's stored form by position;
                        // values beyond the known targets are left as they are.
                        if (item < targets.size()) e = storedAs(e, targets[item]);
                    }
                    e.from = start;
                    row.items << e;
                    row.isDefault << dflt;
                    ++item;
                    if (k < row.close) {
                        if (!punct(k, ",")) syntax(k);
                        ++k;
                    }
                }
                i = row.close + 1;
                rows << row;
                if (punct(i, ",")) { ++i; continue; }
                break;
            }
            if (i != end_) syntax(i);
            // Without DEFAULT, each changed value is replaced in place; with one, every row and
            // the column list are rewritten.
            const bool defaults = std::any_of(rows.begin(), rows.end(), [](const Row& r) { return r.isDefault.contains(true); });
            if (!defaults) {
                for (const Row& r : rows)
                    for (const Expr& e : r.items)
                        if (e.changed) edits << replace(e.from, e.to, e.text);
            } else {
                if (!table) fail(QStringLiteral("Table '%1' not found").arg(name));
                for (const Row& r : rows) {
                    if (r.items.size() != targetNames.size())
                        fail(QStringLiteral("Wrong number of values for INSERT"));
                    // One column list serves every row, so each row must hold DEFAULT in the same
                    // positions.
                    if (r.isDefault != rows[0].isDefault)
                        unsupported(QStringLiteral("DEFAULT in some rows only of a VALUES list"));
                }
                QStringList kept;
                for (int c = 0; c < targetNames.size(); ++c)
                    if (!rows[0].isDefault[c]) kept << targetNames[c];
                // When every value is DEFAULT, INSERT INTO t (a) VALUES (DEFAULT) becomes INSERT
                // INTO t DEFAULT VALUES.
                if (kept.isEmpty()) {
                    if (rows.size() > 1) unsupported(QStringLiteral("DEFAULT for every column of several rows"));
                    const int from = listOpen >= 0 ? listOpen : valuesTok;
                    edits << replace(from, rows[0].close + 1, QStringLiteral("DEFAULT VALUES"));
                } else {
                    // Columns given DEFAULT leave the list: INSERT INTO t VALUES (1, DEFAULT, 'x')
                    // on columns a, b, c becomes INSERT INTO t (a, c) VALUES (1, 'x'), with the
                    // names as quoteIdent() writes them.
                    const QString list = '(' + kept.join(QStringLiteral(", ")) + ')';
                    if (listOpen >= 0) edits << replace(listOpen, listClose + 1, list);
                    else edits << Edit{tok(valuesTok).pos, 0, list + ' '};
                    for (const Row& r : rows) {
                        QStringList values;
                        for (int c = 0; c < r.items.size(); ++c)
                            if (!r.isDefault[c]) values << textOf(r.items[c]);
                        edits << replace(r.open, r.close + 1, '(' + values.join(QStringLiteral(", ")) + ')');
                    }
                }
            }
        } else if (kw(i, "select") || kw(i, "with") || punct(i, "(")) {
            // The targets and the query's depth tell selectBlock() which select list to convert to
            // the target column types.
            insertTargets_ = targets;
            insertDepth_ = depth_[i];
            edits += query(i, end_, &root_);
        } else if (!(kw(i, "default") && kw(i + 1, "values"))) {
            syntax(i);
        }
        return edits;
    }

    // FIRST or TOP ... [START AT ...] after DELETE or UPDATE.
    int afterRowLimitation() const {
        // Returns the token after a TOP or FIRST row limit, found by selectListStart(), or 1 when
        // there is none.
        return kw(1, "top") || kw(1, "first") ? selectListStart(t_, 1, end_, [&](int k) { return closeOf(k); }) : 1;
    }

    QList<Edit> updateStatement() {
        QList<Edit> edits;
        int i = afterRowLimitation();
        int set = -1;
        // SET at the top level separates the updated tables from the assignments; without one the
        // statement is a syntax error at its end.
        for (int k = i; k < end_; ++k)
            if (depth_[k] == 0 && kw(k, "set")) { set = k; break; }
        if (set < 0) syntax(end_);
        Scope scope;
        scope.parent = &root_;
        QList<PendingOn> ons;
        fromList(i, set, scope, edits, ons);
        // The number of sources before any FROM; the DEFAULT TIMESTAMP rule below applies only
        // when exactly one table is updated.
        const int updatedTables = int(scope.sources.size());
        int from = -1, where = -1, order = -1;
        for (int k = set + 1; k < end_; ++k) {
            if (depth_[k] != 0) continue;
            // A FROM after WHERE is not taken for the FROM clause; only the first of each keyword
            // at the top level counts.
            if (kw(k, "from") && from < 0 && where < 0) from = k;
            else if (kw(k, "where") && where < 0) where = k;
            else if (kw(k, "order") && kw(k + 1, "by") && order < 0) order = k;
        }
        // The assignments end at the first of FROM, WHERE or ORDER BY, or at the statement's end.
        const int setEnd = from >= 0 ? from : where >= 0 ? where : order >= 0 ? order : end_;
        if (from >= 0) {
            const int updated = int(scope.sources.size());
            fromList(from + 1, where >= 0 ? where : order >= 0 ? order : end_, scope, edits, ons);
            // SQL Anywhere takes the updated table named again in FROM as that same table;
            // SQLite would join a second copy of it.
            for (int k = updated; k < scope.sources.size(); ++k)
                for (int u = 0; u < updated; ++u)
                    if (sameName(scope.sources[k].name, scope.sources[u].name))
                        unsupported(QStringLiteral("UPDATE ... FROM naming the updated table '%1' again")
                                        .arg(scope.sources[u].name));
        }
        for (const PendingOn& on : ons) condition(on.from, on.to, scope, edits);
        // SET [qualifier.]column = expression, ...
        int k = set + 1;
        QSet<QString> setColumns;
        while (k < setEnd) {
            // A target is every token up to '='; its names form the [qualifier.]column path, so
            // t.price = ... gives t and price.
            int c = k;
            while (c < setEnd && !punct(c, "=")) ++c;
            if (c >= setEnd || c == k) syntax(k);
            int v = c + 1;
            QStringList target;
            for (int n = k; n < c; ++n)
                if (tok(n).isName()) target << tok(n).value();
            // The set column's name, lower case, so the timestamp rule below leaves alone any
            // column the statement sets itself.
            if (!target.isEmpty()) setColumns.insert(target.last().toLower());
            Expr e;
            if (kw(v, "default") && (v + 1 == setEnd || punct(v + 1, ","))) {
                e = columnDefault(v, target, scope);
                ++v;
            } else {
                e = orExpr(v, setEnd, scope);
            }
            // The target column's type decides the stored form of the value, as for INSERT.
            e = storedAs(e, resolveColumn(target, scope));
            // Only the value's span is replaced; the target and '=' stay as written.
            if (e.changed) edits << replace(c + 1, e.to, e.text);
            k = v;
            if (k < setEnd) {
                if (!punct(k, ",")) syntax(k);
                ++k;
            }
        }
        // A DEFAULT TIMESTAMP column the statement does not set takes the current time in every
        // row it updates ("TIMESTAMP special value"; DEFAULT CURRENT TIMESTAMP only at insert).
        if (updatedTables == 1 && scope.sources[0].info) {
            QString stamps;
            for (const ColumnInfo& col : scope.sources[0].info->columns)
                if (col.defaultText && *col.defaultText == QLatin1String("timestamp") &&
                    !setColumns.contains(col.name.toLower()))
                    stamps += QStringLiteral(", %1 = %2").arg(
                        quoteIdent(col.name), textOf(storedAs(specialValue(set, set + 1, QStringLiteral("timestamp")), typed(col))));
            // The extra assignments go after the last one: SET qty = 1 on a table whose changed
            // column has DEFAULT TIMESTAMP becomes SET qty = 1, changed = __vix_now(...) in the
            // stored form.
            if (!stamps.isEmpty()) edits << Edit{int(t_[setEnd - 1].end()), 0, stamps};
        }
        if (where >= 0) condition(where + 1, order >= 0 ? order : end_, scope, edits);
        if (order >= 0) expressionList(order + 2, end_, scope, edits, true);
        return edits;
    }

    // SET column = DEFAULT (the token at `at`): the column's default, NULL where it has none.
    Expr columnDefault(int at, const QStringList& target, Scope& scope) {
        // The column's last name part is looked up in catalogue tables, narrowed to one
        // correlation name when qualified; finding it in two tables is an error.
        const QString col = target.value(target.size() - 1);
        const QString qual = target.size() >= 2 ? target[target.size() - 2] : QString();
        const ColumnInfo* column = nullptr;
        for (const Source& src : scope.sources) {
            if (!src.info || (!qual.isEmpty() && !sameName(src.name, qual))) continue;
            if (const ColumnInfo* c = src.info->column(col)) {
                if (column) fail(QStringLiteral("Column '%1' found in more than one table -- need a correlation name").arg(col));
                column = c;
            }
        }
        if (!column) fail(QStringLiteral("Column '%1' not found").arg(col));
        // A column without a default text takes NULL; CURRENT DATE, TIME and TIMESTAMP defaults
        // become the current value of their kind.
        const QString d = column->defaultText.value_or(QString());
        if (d.isEmpty()) return made(at, at + 1, QStringLiteral("NULL"), Ty::Null);
        if (d == QLatin1String("current date")) return specialValue(at, at + 1, QStringLiteral("date"));
        if (d == QLatin1String("current time")) return specialValue(at, at + 1, QStringLiteral("time"));
        if (d == QLatin1String("current timestamp") || d == QLatin1String("timestamp"))
            return specialValue(at, at + 1, QStringLiteral("timestamp"));
        // An autoincrement column is refused only after the special values, so a timestamp default
        // on it is still served.
        if (column->autoincrement())
            unsupported(QStringLiteral("SET %1 = DEFAULT of an autoincrement column").arg(column->name));
        // A string or a number, as the catalogue keeps it.
        const QList<Token> w = tokenize(d);
        // A default typed Integer unless it tokenizes to one string, holds an exponent (Float) or
        // a point (Numeric): '12.50' gives scale 5 - 2 - 1 = 2.
        Expr e = made(at, at + 1, d, Ty::Integer);
        e.literal = true;
        if (w.size() == 1 && w[0].kind == TokenKind::String) {
            e.type = Ty::String;
            e.value = w[0].value();
            e.text = quoteString(e.value);
        } else {
            e.value = d;
            e.precision = literalPrecision(d);
            if (d.contains('e') || d.contains('E')) {
                e.type = Ty::Float;
            } else if (d.contains('.')) {
                e.type = Ty::Numeric;
                e.scale = int(d.size() - d.indexOf('.') - 1);
            }
        }
        return e;
    }

    // Reads DELETE [FROM] t [FROM ...] [WHERE ...] [ORDER BY ...]: tokens before a top-level FROM
    // form one from-list and tokens after it another, all in one scope, so the WHERE can name
    // both.
    QList<Edit> deleteStatement() {
        QList<Edit> edits;
        int i = afterRowLimitation();
        if (kw(i, "from")) ++i;
        Scope scope;
        scope.parent = &root_;
        QList<PendingOn> ons;
        int from = -1, where = -1, order = -1;
        for (int k = i; k < end_; ++k) {
            if (depth_[k] != 0) continue;
            if (kw(k, "from") && from < 0 && where < 0 && order < 0) from = k;
            else if (kw(k, "where") && where < 0 && order < 0) where = k;
            else if (kw(k, "order") && kw(k + 1, "by") && order < 0) order = k;
        }
        const int tail = order >= 0 ? order : end_;
        fromList(i, from >= 0 ? from : where >= 0 ? where : tail, scope, edits, ons);
        if (from >= 0) fromList(from + 1, where >= 0 ? where : tail, scope, edits, ons);
        for (const PendingOn& on : ons) condition(on.from, on.to, scope, edits);
        if (where >= 0) condition(where + 1, tail, scope, edits);
        if (order >= 0) expressionList(order + 2, end_, scope, edits, true);
        return edits;
    }

    // --- column types --------------------------------------------------------------------------

    static Expr typed(const ColumnInfo& c) {
        // Text types come first; integers record their digit count (TINYINT 3, SMALLINT 5, INTEGER
        // 10, BIGINT 19), NUMERIC its declared scale and width, and any type not listed stays
        // Unknown.
        Expr e;
        const QString t = c.type.toLower();
        if (c.isText()) e.type = Ty::String;
        else if (t == "integer" || t == "int" || t == "smallint" || t == "tinyint" || t == "bigint") {
            e.type = Ty::Integer;
            e.precision = t == "tinyint" ? 3 : t == "smallint" ? 5 : t == "bigint" ? 19 : 10;
        } else if (t == "numeric" || t == "decimal") {
            e.type = Ty::Numeric;
            e.scale = c.scale;
            e.precision = c.width;
        }
        else if (t == "double" || t == "float" || t == "real") e.type = Ty::Float;
        else if (t == "date") e.type = Ty::Date;
        else if (t == "time") e.type = Ty::Time;
        else if (t == "timestamp" || t == "datetime") e.type = Ty::Timestamp;
        return e;
    }

    // The type of a column named by `parts` (column, table.column, owner.table.column).
    void lackingCatalogueColumn(const Source& src, const QString& col) const {
        // A SYSTRIGGER column the server lacks is refused by name rather than read as an unknown
        // column.
        if (sameName(src.table, QStringLiteral("systrigger")) && unlistedTriggerColumn(col))
            unsupported(QStringLiteral("The column %1 of SYSTRIGGER").arg(col.toLower()));
    }

    Expr resolveColumn(const QStringList& parts, Scope& scope) {
        const QString col = parts.last();
        const QString qual = parts.size() >= 2 ? parts[parts.size() - 2] : QString();
        // Scopes are searched from the innermost outward; a qualified name stops at the first
        // scope with a source of that correlation name, and is Unknown there when the column is
        // not found.
        for (Scope* s = &scope; s; s = s->parent) {
            if (!qual.isEmpty()) {
                for (const Source& src : s->sources) {
                    if (!sameName(src.name, qual)) continue;
                    if (!src.info) {
                        lackingCatalogueColumn(src, col);
                        if (const Item* c = src.typedColumns ? derivedColumn(src, col) : nullptr) return c->e;
                        return Expr{};
                    }
                    if (const ColumnInfo* c = src.info->column(col)) return typed(*c);
                    return Expr{};
                }
                continue;
            }
            // An unqualified name counts matches in this scope's sources; a source with typed
            // derived columns is searched by name, and any other source without catalogue columns
            // might hold it and sets opaque.
            int found = 0;
            Expr e;
            bool opaque = false;
            for (const Source& src : s->sources) {
                if ((src.opaque || !src.info) && src.typedColumns) {
                    if (const Item* c = derivedColumn(src, col)) {
                        ++found;
                        e = c->e;
                    }
                    continue;
                }
                if (src.opaque || !src.info) { opaque = true; continue; }
                if (const ColumnInfo* c = src.info->column(col)) {
                    ++found;
                    e = typed(*c);
                }
            }
            // Typed only when exactly one source has the column and no opaque source could; two
            // matches, or one beside an opaque source, give Unknown without looking further out.
            if (found == 1 && !opaque) return e;
            if (found == 0 && !s->aliases.contains(col.toLower()))
                for (const Source& src : s->sources) lackingCatalogueColumn(src, col);
            if (found > 0 || opaque) return Expr{};
            // With no source column in this scope, an alias of its select list gives the type;
            // with neither, the search moves to the parent scope.
            if (auto a = s->aliases.constFind(col.toLower()); a != s->aliases.constEnd()) {
                Expr r;
                r.type = a->type;
                r.scale = a->scale;
                r.precision = a->precision;
                return r;
            }
        }
        return Expr{};
    }

    // --- expressions ---------------------------------------------------------------------------

    QString textOf(const Expr& e) const { return e.changed ? e.text : slice(e.from, e.to); }
    // Parenthesises unless atomic, so a - b used as a factor keeps its grouping in the new text.
    QString operand(const Expr& e) const { return e.atomic ? textOf(e) : '(' + textOf(e) + ')'; }

    // A fresh, changed, atomic expression: every helper call and replacement text below is built
    // here.
    Expr made(int from, int to, const QString& text, Ty type, int scale = -1, int precision = -1) const {
        Expr e;
        e.from = from;
        e.to = to;
        e.text = text;
        e.changed = true;
        e.atomic = true;
        e.type = type;
        e.scale = scale;
        e.precision = precision;
        return e;
    }

    // The node as written, with the texts of its changed parts put in.
    Expr rebuilt(int from, int to, std::initializer_list<const Expr*> parts, Ty type, bool atomic,
                 const QList<Expr>* more = nullptr) const {
        // Keeps the node's own tokens and puts in only the changed parts, each parenthesised
        // unless atomic; with no changed part the result is unchanged, so the enclosing span stays
        // as written. A changed node that is not atomic is wrapped in parentheses.
        Expr e;
        e.from = from;
        e.to = to;
        e.type = type;
        e.atomic = atomic;
        QList<Edit> edits;
        auto put = [&](const Expr& p) {
            if (p.changed) edits << replace(p.from, p.to, operand(p));
        };
        for (const Expr* p : parts) put(*p);
        if (more)
            for (const Expr& p : *more) put(p);
        if (!edits.isEmpty()) {
            e.changed = true;
            e.text = render(from, to, edits);
            if (!atomic) e.text = '(' + e.text + ')', e.atomic = true;
        }
        return e;
    }

    // Strings the database compares ignoring case: SQLite compares a column with its own
    // collation (NOCASE for every text column, and for a derived table's column made from a
    // string below) but any other string exactly.
    static bool comparedExactly(const Expr& e) {
        return (e.type == Ty::String || e.type == Ty::Unknown) && !e.column;
    }
    Expr ignoringCase(const Expr& e) const {
        return made(e.from, e.to, operand(e) + QStringLiteral(" COLLATE NOCASE"), e.type, e.scale, e.precision);
    }

    // A value in a string context: a NUMERIC shows its scale, a date its canonical form.
    QString asString(const Expr& e) const {
        if (e.type == Ty::Numeric && e.scale >= 0)
            return QStringLiteral("__vix_fmtnum(%1, %2)").arg(textOf(e)).arg(e.cut ? e.scale | kNumericScaleCut : e.scale);
        if (isDateLike(e.type)) return QStringLiteral("__vix_dt(%1, %2)").arg(textOf(e)).arg(kindNumber(e.type));
        return textOf(e);
    }

    // A value in a numeric context: a string converted as the server converts it.
    Expr asNumber(const Expr& e) const {
        // Dates and conditions are refused. A string literal is checked during translation and
        // written as a number: ' +12.50 ' gives 12.50, a NUMERIC of scale 2 and precision 4, and
        // '-3' is written (-3). Any other value goes through __vix_num at run time as a DOUBLE.
        if (isNumber(e.type) || e.type == Ty::Null) return e;
        if (isDateLike(e.type) || e.type == Ty::Bool)
            unsupported(QStringLiteral("A %1 used as a number").arg(typeWord(e.type)));
        if (e.literal && e.type == Ty::String) {
            const QString v = e.value.trimmed();
            bool ok = false;
            v.toDouble(&ok);
            static const QRegularExpression re(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
            if (!ok || !re.match(v).hasMatch())
                fail(QStringLiteral("Cannot convert %1 to a numeric").arg(quoteString(e.value)));
            Expr n = made(e.from, e.to, v.startsWith('+') ? v.mid(1) : v,
                          v.contains('e') || v.contains('E') ? Ty::Float : v.contains('.') ? Ty::Numeric : Ty::Integer);
            if (v.startsWith('-')) n.text = '(' + n.text + ')';
            n.literal = true;
            n.value = v;
            if (n.type == Ty::Numeric) n.scale = int(v.size() - v.indexOf('.') - 1);
            if (n.type != Ty::Float) n.precision = literalPrecision(v);
            return n;
        }
        Expr n = made(e.from, e.to, QStringLiteral("__vix_num(%1)").arg(textOf(e)), Ty::Float);
        return n;
    }

    // A value converted to a date, time or timestamp of `kind`.
    Expr asDateTime(const Expr& e, Ty kind) const {
        // A string literal is made canonical during translation, an empty or blank string becoming
        // NULL and an unreadable one an error; numbers and conditions are refused; anything else
        // goes through __vix_dt at run time.
        if (e.type == Ty::Null) return e;
        if (e.literal && e.type == Ty::String) {
            const QString c = canonicalDateTime(e.value, DateTimeKind(kindNumber(kind)));
            if (c.isEmpty() && !e.value.trimmed().isEmpty())
                fail(QStringLiteral("Cannot convert %1 to a %2").arg(quoteString(e.value), typeWord(kind)));
            Expr d = made(e.from, e.to, c.isEmpty() ? QStringLiteral("NULL") : quoteString(c), kind);
            d.literal = true;
            d.value = c;
            return d;
        }
        if (isNumber(e.type) || e.type == Ty::Bool)
            unsupported(QStringLiteral("Comparing a %1 with a %2").arg(typeWord(e.type), typeWord(kind)));
        return made(e.from, e.to, QStringLiteral("__vix_dt(%1, %2)").arg(textOf(e)).arg(kindNumber(kind)), kind);
    }

    // The readers run from loosest to tightest: orExpr, andExpr, notExpr, predicate, concatExpr,
    // additive, multiplicative, bitwise, tilde, unary, primary. Each advances i past what it
    // reads; a single operand passes through untouched, and a chain keeps its own text with
    // changed operands put in.
    Expr orExpr(int& i, int end, Scope& s) {
        const int from = i;
        Expr l = andExpr(i, end, s);
        if (!(i < end && kw(i, "or"))) return l;
        QList<Expr> parts{l};
        while (i < end && kw(i, "or")) {
            ++i;
            parts << andExpr(i, end, s);
        }
        return rebuilt(from, i, {}, Ty::Bool, false, &parts);
    }

    Expr andExpr(int& i, int end, Scope& s) {
        const int from = i;
        Expr l = notExpr(i, end, s);
        if (!(i < end && kw(i, "and"))) return l;
        QList<Expr> parts{l};
        while (i < end && kw(i, "and")) {
            ++i;
            parts << notExpr(i, end, s);
        }
        return rebuilt(from, i, {}, Ty::Bool, false, &parts);
    }

    Expr notExpr(int& i, int end, Scope& s) {
        if (i < end && kw(i, "not")) {
            const int from = i++;
            const Expr e = notExpr(i, end, s);
            return rebuilt(from, i, {&e}, Ty::Bool, false);
        }
        return predicate(i, end, s);
    }

    static bool isComparison(const Token& t) {
        for (const char* op : {"=", "<", ">", "<=", ">=", "<>", "!=", "!<", "!>"})
            if (t.isPunct(op)) return true;
        return false;
    }

    // Reads EXISTS, comparisons, IS, BETWEEN, IN and LIKE after one operand; an operand followed
    // by none of them is returned as it is.
    Expr predicate(int& i, int end, Scope& s) {
        const int from = i;
        if (i < end && kw(i, "exists")) {
            ++i;
            if (!punct(i, "(")) syntax(i);
            const Expr q = subquery(i, s);
            return rebuilt(from, i, {&q}, Ty::Bool, false);
        }
        Expr l = concatExpr(i, end, s);
        if (i < end && (punct(i, "*=") || punct(i, "=*")))
            unsupported(QStringLiteral("The outer join operator %1").arg(tok(i).text));
        if (i < end && isComparison(tok(i))) {
            const QString op = tok(i).text;
            ++i;
            // = ANY (subquery) and = SOME (subquery) become IN (subquery); any other operator with
            // them, and ALL, are refused.
            if (kw(i, "any") || kw(i, "some") || kw(i, "all")) {
                if (op != QLatin1String("=") || kw(i, "all"))
                    unsupported(QStringLiteral("A comparison with ANY, SOME or ALL"));
                const int anyTok = i++;
                if (!punct(i, "(")) syntax(i);
                const Expr q = subquery(i, s);
                Expr e = made(from, i, operand(l) + QStringLiteral(" IN ") + textOf(q), Ty::Bool);
                e.text = '(' + e.text + ')';
                (void)anyTok;
                return e;
            }
            Expr r = concatExpr(i, end, s);
            return comparison(from, i, l, op, r);
        }
        if (i < end && kw(i, "is")) {
            ++i;
            const bool negated = kw(i, "not");
            if (negated) ++i;
            // IS [NOT] NULL, TRUE and FALSE keep their text with changed operands put in; IS [NOT]
            // UNKNOWN becomes IS [NOT] NULL.
            if (kw(i, "null")) {
                ++i;
                return rebuilt(from, i, {&l}, Ty::Bool, false);
            }
            if (kw(i, "true") || kw(i, "false")) {
                ++i;
                return rebuilt(from, i, {&l}, Ty::Bool, false);
            }
            if (kw(i, "unknown")) {
                ++i;
                return made(from, i, QStringLiteral("(%1 IS %2NULL)").arg(operand(l), negated ? "NOT " : ""), Ty::Bool);
            }
            syntax(i);
        }
        // A NOT here must precede BETWEEN, IN or LIKE; a NOT before none of them is a syntax error
        // at the NOT.
        const int notTok = i;
        const bool negated = i < end && kw(i, "not");
        if (negated) ++i;
        if (i < end && kw(i, "between")) {
            ++i;
            Expr lo = concatExpr(i, end, s);
            if (!kw(i, "and")) syntax(i);
            ++i;
            Expr hi = concatExpr(i, end, s);
            return between(from, i, l, lo, hi, negated);
        }
        if (i < end && kw(i, "in")) {
            ++i;
            if (!punct(i, "(")) syntax(i);
            // IN with a subquery keeps its form; a list of values goes through inList() so the
            // subject and items meet in one type.
            if (startsQuery(i + 1)) {
                const Expr q = subquery(i, s);
                return rebuilt(from, i, {&l, &q}, Ty::Bool, false);
            }
            const int close = closeOf(i);
            QList<Expr> items;
            int k = i + 1;
            while (k < close) {
                items << concatExpr(k, close, s);
                if (k < close) {
                    if (!punct(k, ",")) syntax(k);
                    ++k;
                }
            }
            if (items.isEmpty()) syntax(close);
            i = close + 1;
            return inList(from, i, l, items, negated);
        }
        if (i < end && kw(i, "like")) {
            ++i;
            Expr pattern = concatExpr(i, end, s);
            // Only a pattern written as a literal is checked for '['; a pattern built at run time
            // is passed on as it is.
            if (pattern.literal && pattern.type == Ty::String && pattern.value.contains('['))
                unsupported(QStringLiteral("A LIKE pattern with [ ]"));
            Expr escape;
            bool hasEscape = false;
            if (kw(i, "escape")) {
                ++i;
                escape = concatExpr(i, end, s);
                hasEscape = true;
            }
            Expr subject = l;
            // A NUMERIC of known scale or a date is matched in its string form, so a NUMERIC(10,2)
            // column holding 2.5 matches '2.50'.
            if ((l.type == Ty::Numeric && l.scale >= 0) || isDateLike(l.type))
                subject = made(l.from, l.to, asString(l), Ty::String);
            if (hasEscape) return rebuilt(from, i, {&subject, &pattern, &escape}, Ty::Bool, false);
            return rebuilt(from, i, {&subject, &pattern}, Ty::Bool, false);
        }
        if (negated) syntax(notTok);
        return l;
    }

    // Both sides of a comparison brought to the type SQL Anywhere compares them in.
    void compatible(Expr& l, Expr& r) const {
        const Ty a = l.type, b = r.type;
        if (a == Ty::Null || b == Ty::Null) return;
        // A string beside a number becomes a number, so '5' = qty compares 5 = qty and a string
        // that is no number is an error.
        if ((a == Ty::String && isNumber(b)) || (isNumber(a) && b == Ty::String)) {
            if (a == Ty::String) l = asNumber(l);
            else r = asNumber(r);
            return;
        }
        if (isDateLike(a) || isDateLike(b)) {
            const Ty other = isDateLike(a) ? b : a;
            if (other == Ty::Unknown || other == Ty::Null) return;
            // Two of one kind compare as that kind; a time with a string as times; anything
            // else as timestamps (a date with a string holding no time compares as dates,
            // which is the same).
            Ty kind = Ty::Timestamp;
            auto dateOnly = [](const Expr& e) {
                return e.literal && e.type == Ty::String && !e.value.contains(':');
            };
            // Two values of one kind compare as it; a DATE column against a string without ':'
            // compares as dates, against one with a time both become timestamps.
            if (a == b) kind = a;
            else if ((a == Ty::Time && b == Ty::String) || (a == Ty::String && b == Ty::Time)) kind = Ty::Time;
            else if ((a == Ty::Date && dateOnly(r)) || (b == Ty::Date && dateOnly(l))) kind = Ty::Date;
            l = asDateTime(l, kind);
            r = asDateTime(r, kind);
        }
    }

    // Whether a string comparison needs the database's case rule said: SQLite compares with a
    // column's collation (NOCASE for every text column) but two other strings exactly.
    bool needsNocase(const Expr& l, const Expr& r) const {
        if (l.column || r.column) return false;
        return (l.type == Ty::String && (r.type == Ty::String || r.type == Ty::Unknown)) ||
               (r.type == Ty::String && l.type == Ty::Unknown);
    }

    Expr comparison(int from, int to, Expr l, QString op, Expr r) {
        const Expr l0 = l, r0 = r;
        compatible(l, r);
        const bool nocase = needsNocase(l, r);
        // !<, !> and != are rewritten as >=, <= and <>; the operator token sits right after the
        // left operand's original span.
        if (op == QLatin1String("!<")) op = QStringLiteral(">=");
        else if (op == QLatin1String("!>")) op = QStringLiteral("<=");
        else if (op == QLatin1String("!=")) op = QStringLiteral("<>");
        const bool opChanged = op != tok(l0.to).text;
        // Without the case rule and with the operator as written, only changed operands are put
        // into the original text.
        if (!nocase && !opChanged) return rebuilt(from, to, {&l, &r}, Ty::Bool, false);
        return made(from, to,
                    QStringLiteral("(%1%2 %3 %4)").arg(operand(l), nocase ? QStringLiteral(" COLLATE NOCASE") : QString(),
                                                       op, operand(r)),
                    Ty::Bool);
    }

    Expr between(int from, int to, Expr l, Expr lo, Expr hi, bool negated) {
        Expr l1 = l, l2 = l;
        compatible(l1, lo);
        compatible(l2, hi);
        if (l1.changed != l2.changed || (l1.changed && l1.text != l2.text)) {
            // The bounds want the subject in different types: compare each on its own.
            return made(from, to, QStringLiteral("(%1(%2 >= %3 AND %4 <= %5))")
                                      .arg(negated ? "NOT " : "", operand(l1), operand(lo), operand(l2), operand(hi)),
                        Ty::Bool);
        }
        const bool nocase = needsNocase(l1, lo) || needsNocase(l1, hi);
        // The case rule applies to the whole BETWEEN when either bound needs it, and goes once
        // after the subject.
        if (!nocase) return rebuilt(from, to, {&l1, &lo, &hi}, Ty::Bool, false);
        return made(from, to, QStringLiteral("(%1 COLLATE NOCASE %2BETWEEN %3 AND %4)")
                                  .arg(operand(l1), negated ? "NOT " : "", operand(lo), operand(hi)),
                    Ty::Bool);
    }

    // Each item is probed against the subject: an item's conversion by compatible() is kept, the
    // last item that changes the subject decides its form, and any item needing the case rule puts
    // COLLATE NOCASE on the subject for the whole list.
    Expr inList(int from, int to, Expr l, QList<Expr> items, bool negated) {
        Expr subject = l;
        bool nocase = false;
        for (Expr& item : items) {
            Expr probe = l;
            compatible(probe, item);
            if (probe.changed) subject = probe;
            nocase = nocase || needsNocase(probe, item);
        }
        QStringList texts;
        bool changed = subject.changed || nocase;
        for (const Expr& item : items) {
            texts << textOf(item);
            changed = changed || item.changed;
        }
        if (!changed) return rebuilt(from, to, {&l}, Ty::Bool, false);
        return made(from, to, QStringLiteral("(%1%2 %3IN (%4))")
                                  .arg(operand(subject), nocase ? QStringLiteral(" COLLATE NOCASE") : QString(),
                                       negated ? "NOT " : "", texts.join(QStringLiteral(", "))),
                    Ty::Bool);
    }

    // Every operand of || takes its string form and the chain becomes one __vix_concat call.
    Expr concatExpr(int& i, int end, Scope& s) {
        const int from = i;
        Expr first = additive(i, end, s);
        if (!(i < end && punct(i, "||"))) return first;
        QStringList parts{asString(first)};
        while (i < end && punct(i, "||")) {
            ++i;
            parts << asString(additive(i, end, s));
        }
        // A function of SQLite takes at most 127 arguments: a longer chain is joined in calls
        // of at most that many, each of them an argument of the next level.
        constexpr int kMostArguments = 127;
        // 300 parts become three calls of 127, 127 and 46 arguments, and one outer call takes
        // those three.
        while (parts.size() > kMostArguments) {
            QStringList level;
            for (int k = 0; k < parts.size(); k += kMostArguments)
                level << QStringLiteral("__vix_concat(%1)").arg(parts.mid(k, kMostArguments).join(QStringLiteral(", ")));
            parts = level;
        }
        return made(from, i, QStringLiteral("__vix_concat(%1)").arg(parts.join(QStringLiteral(", "))), Ty::String);
    }

    // Left-associative: each + or - builds on the expression so far, so a - b + c is (a - b) + c.
    Expr additive(int& i, int end, Scope& s) {
        const int from = i;
        Expr l = multiplicative(i, end, s);
        while (i < end && (punct(i, "+") || punct(i, "-"))) {
            const bool minus = punct(i, "-");
            ++i;
            Expr r = multiplicative(i, end, s);
            l = minus ? subtract(from, i, l, r) : add(from, i, l, r);
        }
        return l;
    }

    // DOUBLE outranks NUMERIC, two integers stay integer, and any other mix, such as a string or
    // Unknown beside a number, counts as DOUBLE.
    static Ty wider(const Expr& a, const Expr& b) {
        if (a.type == Ty::Float || b.type == Ty::Float) return Ty::Float;
        if (a.type == Ty::Numeric || b.type == Ty::Numeric) return Ty::Numeric;
        if (a.type == Ty::Integer && b.type == Ty::Integer) return Ty::Integer;
        return Ty::Float;
    }

    // NUMERIC arithmetic is exact decimal: an operand that is NUMERIC, or whose kind only its
    // value tells (a parameter, a string), beside anything but a DOUBLE. Two integers stay
    // SQLite's integer arithmetic, a DOUBLE makes it approximate.
    static bool exactArithmetic(const Expr& l, const Expr& r) {
        // 1 + '2.5' is exact, an integer beside a string; '1' + '2' and 2 + 3 are not, since both
        // sides have the same type.
        auto kind = [](const Expr& e) { return isNumber(e.type) || e.type == Ty::String || e.type == Ty::Unknown; };
        if (!kind(l) || !kind(r) || l.type == Ty::Float || r.type == Ty::Float) return false;
        if (l.type == Ty::Numeric || r.type == Ty::Numeric) return true;
        return l.type != r.type && (l.type == Ty::Integer || r.type == Ty::Integer);
    }
    // An operand of the exact functions: they convert a value whose kind they alone can tell.
    Expr exactOperand(const Expr& e) const {
        if (e.type == Ty::Unknown || (e.type == Ty::String && !e.literal)) return e;
        return asNumber(e);
    }
    // The scale a rule can use: 0 for an integer, a NUMERIC's own (which may be -1), -1 for
    // anything else.
    static int scaleOf(const Expr& e) { return e.type == Ty::Integer ? 0 : e.type == Ty::Numeric ? e.scale : -1; }
    // All digits of a number's type: an integer's as SQL Anywhere counts them (INTEGER 10), a
    // NUMERIC whose precision was not worked out the most a result has. -1 for other values.
    static int precisionOf(const Expr& e) {
        // A NUMERIC of known scale without a precision is taken at kMaximumPrecision, so a rule
        // built on it stays within limitedType()'s bounds.
        if (e.precision > 0) return e.precision;
        return e.type == Ty::Integer ? 10 : e.type == Ty::Numeric && e.scale >= 0 ? kMaximumPrecision : -1;
    }
    // The type of a number written as `v` ("5.922733": 7 digits, "30": 2).
    static int literalPrecision(const QString& v) {
        // Leading zeros before the point are not counted but every digit after it is: "007" gives
        // 1, "0.05" gives scale 2 and digits 2, so 2.
        int digits = 0, scale = 0;
        bool point = false, leading = true;
        for (const QChar c : v) {
            if (c == '.') { point = true; continue; }
            if (!c.isDigit()) continue;
            if (point) ++scale;
            if (c != '0' || !leading || point) { ++digits; leading = false; }
        }
        return std::max({digits, scale, 1});
    }

    // The type of a NUMERIC sum, difference or product, as SQL Anywhere works it out: a sum
    // keeps the larger scale and one more whole digit, a product adds both.
    static NumericType arithmeticType(const Expr& a, const Expr& b, bool product) {
        // NUMERIC(5,2) + NUMERIC(7,3) gives scale 3 and max(3, 4) + 3 + 1 = 8 digits, (8,3) before
        // limitedType(); their product gives (12,5).
        const int sa = scaleOf(a), sb = scaleOf(b), pa = precisionOf(a), pb = precisionOf(b);
        if (sa < 0 || sb < 0 || pa < 0 || pb < 0) return {-1, -1};
        if (product) return limitedType({pa + pb, sa + sb});
        const int scale = std::max(sa, sb);
        return limitedType({std::max(pa - sa, pb - sb) + scale + 1, scale});
    }

    // Exact arithmetic calls the decimal helpers, a product recording its operand texts for SUM;
    // otherwise both sides go through asNumber() and SQLite's own operator, the text kept as
    // written when neither side changed.
    Expr numeric(int from, int to, const Expr& l, const char* op, const Expr& r) const {
        if (exactArithmetic(l, r)) {
            const Expr a = exactOperand(l), b = exactOperand(r);
            const bool product = op[0] == '*';
            const char* fn = product ? "__vix_dmul" : op[0] == '+' ? "__vix_dadd" : "__vix_dsub";
            const NumericType t = arithmeticType(a, b, product);
            Expr e = made(from, to, QStringLiteral("%1(%2, %3)").arg(QLatin1String(fn), textOf(a), textOf(b)), Ty::Numeric,
                          t.scale, t.precision);
            if (product) e.factors = {textOf(a), textOf(b)};
            e.cut = l.cut || r.cut;
            return e;
        }
        const Expr a = asNumber(l), b = asNumber(r);
        const Ty type = wider(a, b);
        Expr e = a.changed || b.changed
                     ? made(from, to, QStringLiteral("(%1 %2 %3)").arg(operand(a), QLatin1String(op), operand(b)), type)
                     : rebuilt(from, to, {&a, &b}, type, false);
        // Two integers keep the larger digit count of the two.
        if (type == Ty::Integer) e.precision = std::max(precisionOf(a), precisionOf(b));
        return e;
    }

    // NULL keeps the other side's type; two strings concatenate; numbers, or a number beside a
    // string or Unknown, use numeric(); a date or timestamp plus a number adds days; a date and a
    // time make a timestamp; strings and Unknown are left to __vix_plus; anything else is refused.
    Expr add(int from, int to, Expr l, Expr r) {
        const Ty a = l.type, b = r.type;
        if (a == Ty::Null || b == Ty::Null) {
            Expr e = rebuilt(from, to, {&l, &r}, a == Ty::Null ? b : a, false);
            return e;
        }
        if (a == Ty::String && b == Ty::String)
            return made(from, to, QStringLiteral("(%1 || %2)").arg(operand(l), operand(r)), Ty::String);
        if (isNumber(a) && isNumber(b)) return numeric(from, to, l, "+", r);
        if ((isNumber(a) && b == Ty::String) || (a == Ty::String && isNumber(b))) return numeric(from, to, l, "+", r);
        if ((a == Ty::Date || a == Ty::Timestamp) && (isNumber(b) || b == Ty::Unknown))
            return made(from, to, QStringLiteral("__vix_adddays(%1, %2, %3)").arg(textOf(l), textOf(asNumber(r))).arg(kindNumber(a)), a);
        if ((b == Ty::Date || b == Ty::Timestamp) && (isNumber(a) || a == Ty::Unknown))
            return made(from, to, QStringLiteral("__vix_adddays(%1, %2, %3)").arg(textOf(r), textOf(asNumber(l))).arg(kindNumber(b)), b);
        if (a == Ty::Date && b == Ty::Time)
            return made(from, to, QStringLiteral("__vix_combine(%1, %2)").arg(textOf(l), textOf(r)), Ty::Timestamp);
        if (a == Ty::Time && b == Ty::Date)
            return made(from, to, QStringLiteral("__vix_combine(%1, %2)").arg(textOf(r), textOf(l)), Ty::Timestamp);
        if (a == Ty::Unknown && isNumber(b)) return numeric(from, to, l, "+", r);
        if (b == Ty::Unknown && isNumber(a)) return numeric(from, to, l, "+", r);
        if ((a == Ty::Unknown || a == Ty::String) && (b == Ty::Unknown || b == Ty::String))
            return made(from, to, QStringLiteral("__vix_plus(%1, %2)").arg(textOf(l), textOf(r)), Ty::Unknown);
        unsupported(QStringLiteral("Adding a %1 and a %2").arg(typeWord(a), typeWord(b)));
    }

    // Numbers, strings and Unknown subtract through numeric(), two Unknowns through __vix_minus as
    // a DOUBLE.
    Expr subtract(int from, int to, Expr l, Expr r) {
        const Ty a = l.type, b = r.type;
        if (a == Ty::Null || b == Ty::Null) return rebuilt(from, to, {&l, &r}, a == Ty::Null ? b : a, false);
        if ((isNumber(a) || a == Ty::String || a == Ty::Unknown) && (isNumber(b) || b == Ty::String || b == Ty::Unknown)) {
            if (a == Ty::Unknown && b == Ty::Unknown)
                return made(from, to, QStringLiteral("__vix_minus(%1, %2)").arg(textOf(l), textOf(r)), Ty::Float);
            return numeric(from, to, l, "-", r);
        }
        // Subtracting n days from a date or timestamp adds -(n) days.
        if ((a == Ty::Date || a == Ty::Timestamp) && (isNumber(b) || b == Ty::Unknown))
            return made(from, to, QStringLiteral("__vix_adddays(%1, -(%2), %3)").arg(textOf(l), textOf(asNumber(r))).arg(kindNumber(a)), a);
        // DATE - DATE is a day count, __vix_daysbetween taking the right operand first.
        if (a == Ty::Date && b == Ty::Date)
            return made(from, to, QStringLiteral("__vix_daysbetween(%1, %2)").arg(textOf(r), textOf(l)), Ty::Integer);
        unsupported(QStringLiteral("Subtracting a %1 from a %2").arg(typeWord(b), typeWord(a)));
    }

    // % is refused in favour of MOD, and a date on either side of * or / is refused.
    Expr multiplicative(int& i, int end, Scope& s) {
        const int from = i;
        Expr l = bitwise(i, end, s);
        while (i < end && (punct(i, "*") || punct(i, "/") || punct(i, "%"))) {
            if (punct(i, "%")) unsupported(QStringLiteral("The operator % (use MOD)"));
            const bool divide = punct(i, "/");
            ++i;
            Expr r = bitwise(i, end, s);
            if (isDateLike(l.type) || isDateLike(r.type))
                unsupported(QStringLiteral("%1 a %2").arg(divide ? "Dividing" : "Multiplying", typeWord(isDateLike(l.type) ? l.type : r.type)));
            if (!divide) {
                l = numeric(from, i, l, "*", r);
                continue;
            }
            // Exact division of two values not both Unknown goes to __vix_dquot; where
            // quotientType() cannot be worked out, -1 is passed as the scale and the result is
            // marked cut.
            if (exactArithmetic(l, r) && !(l.type == Ty::Unknown && r.type == Ty::Unknown)) {
                // Cut at the scale SQL Anywhere gives the quotient's type, or, where an operand's
                // type is not known, at the one the values' own digits give it.
                const Expr a = exactOperand(l), b = exactOperand(r);
                const int sa = scaleOf(a), sb = scaleOf(b), pa = precisionOf(a), pb = precisionOf(b);
                NumericType t{-1, -1};
                if (sa >= 0 && sb >= 0 && pa > 0 && pb > 0) t = quotientType({pa, sa}, {pb, sb});
                l = made(from, i, QStringLiteral("__vix_dquot(%1, %2, %3)").arg(textOf(a), textOf(b)).arg(t.scale),
                         Ty::Numeric, t.scale, t.precision);
                l.cut = true;
                continue;
            }
            const Expr a = asNumber(l), b = asNumber(r);
            // A non-zero number literal divisor, with neither side changed, needs no run-time
            // helper: 7 / 2 stays as written, 7.0 / 2 becomes (7.0 * 1.0 / 2), and any other
            // divisor goes through __vix_div.
            const bool safeDivisor = b.literal && isNumber(b.type) && b.value.toDouble() != 0 && !a.changed && !b.changed;
            // A NUMERIC keeps a whole value as an SQLite integer: its quotient keeps the fraction.
            const bool fractional = a.type == Ty::Numeric || a.type == Ty::Float || b.type == Ty::Numeric ||
                                    b.type == Ty::Float;
            if (safeDivisor && isNumber(a.type) && !fractional) {
                l = rebuilt(from, i, {&a, &b}, wider(a, b), false);
            } else if (safeDivisor && isNumber(a.type)) {
                l = made(from, i, QStringLiteral("(%1 * 1.0 / %2)").arg(operand(a), operand(b)), wider(a, b));
            } else {
                l = made(from, i, QStringLiteral("__vix_div(%1%2, %3)").arg(operand(a), fractional ? " * 1.0" : "", textOf(b)),
                         wider(a, b));
            }
        }
        return l;
    }

    // &, | and ^ share one level, read left to right; ^ becomes (a | b) - (a & b), so 6 ^ 3 gives
    // 7 - 2 = 5.
    Expr bitwise(int& i, int end, Scope& s) {
        const int from = i;
        Expr l = tilde(i, end, s);
        while (i < end && (punct(i, "&") || punct(i, "|") || punct(i, "^"))) {
            const QString op = tok(i).text;
            ++i;
            const Expr r = tilde(i, end, s);
            const Expr a = asNumber(l), b = asNumber(r);
            if (op == QLatin1String("^"))
                l = made(from, i, QStringLiteral("((%1 | %2) - (%1 & %2))").arg(operand(a), operand(b)), Ty::Integer);
            else
                l = made(from, i, QStringLiteral("(%1 %2 %3)").arg(operand(a), op, operand(b)), Ty::Integer);
        }
        return l;
    }

    Expr tilde(int& i, int end, Scope& s) {
        if (i < end && punct(i, "~")) {
            const int from = i++;
            const Expr e = asNumber(tilde(i, end, s));
            return made(from, i, QStringLiteral("(~%1)").arg(operand(e)), Ty::Integer);
        }
        return unary(i, end, s);
    }

    // A leading - or + applies to the operand read recursively, so - - 5 reads as -(-5); a signed
    // date is refused.
    Expr unary(int& i, int end, Scope& s) {
        if (i < end && (punct(i, "-") || punct(i, "+"))) {
            const int from = i;
            const bool minus = punct(i, "-");
            ++i;
            // The least BIGINT is written as the negation of a number one beyond the greatest.
            if (minus && i < end && tok(i).kind == TokenKind::Number && tok(i).text == QLatin1String("9223372036854775808")) {
                ++i;
                Expr least = made(from, i, QStringLiteral("(-9223372036854775808)"), Ty::Integer, -1, 19);
                least.literal = true;
                least.value = QStringLiteral("-9223372036854775808");
                return least;
            }
            const Expr e = unary(i, end, s);
            if (isDateLike(e.type)) unsupported(QStringLiteral("A signed %1").arg(typeWord(e.type)));
            const Expr n = asNumber(e);
            // An unchanged operand keeps its span, and its literal value takes the sign, so -5
            // stays a literal whose value starts with '-' for the SUBSTR checks below.
            if (!n.changed) {
                Expr r = rebuilt(from, i, {&n}, n.type, false);
                r.scale = n.scale;
                r.precision = n.precision;
                r.literal = n.literal;
                r.value = (minus ? "-" : "") + n.value;
                r.cut = n.cut;
                return r;
            }
            Expr r = made(from, i, QStringLiteral("(%1%2)").arg(minus ? "-" : "+", operand(n)), n.type, n.scale, n.precision);
            r.cut = n.cut;
            return r;
        }
        return primary(i, end, s);
    }

    // The inner query sees the current scope as its parent, so its names can refer to the query
    // around it; the subquery takes its first item's type.
    Expr subquery(int& i, Scope& s) {
        const int open = i;
        const int close = closeOf(open);
        QList<Item> items;
        const QList<Edit> edits = query(open + 1, close, &s, &items);
        const Expr first = items.isEmpty() ? Expr() : items.first().e;
        i = close + 1;
        Expr e;
        e.from = open;
        e.to = i;
        e.atomic = true;
        e.type = first.type;
        e.scale = first.scale;
        e.precision = first.precision;
        if (!edits.isEmpty()) {
            e.changed = true;
            e.text = '(' + render(open + 1, close, edits) + ')';
        }
        return e;
    }

    // Reads one operand: a literal, parameter, parenthesised expression or subquery, a keyword
    // value, a function call or a column.
    Expr primary(int& i, int end, Scope& s) {
        if (i >= end) syntax(i);
        const Token& t = tok(i);
        const int from = i;
        Expr e;
        e.from = i;
        e.atomic = true;
        switch (t.kind) {
        case TokenKind::Number:
            ++i;
            e.to = i;
            e.literal = true;
            e.value = t.text;
            if (t.text.contains('e') || t.text.contains('E')) {
                e.type = Ty::Float;
                return e;
            }
            // SQLite reads a number it cannot hold exactly as the nearest double: refused rather
            // than changed.
            if (const std::optional<platform::Decimal> d = platform::Decimal::fromText(t.text.toStdString());
                d && (t.text.contains('.') ? d->significantDigits() > kKeptDigits : !keptExactly(*d)))
                fail(tooManyDigits(QString::fromStdString(d->trimmed().text())));
            // 12.345 is a NUMERIC of scale 3 and precision 5; 12 is an integer of precision 2.
            if (t.text.contains('.')) {
                e.type = Ty::Numeric;
                e.scale = int(t.text.size() - t.text.indexOf('.') - 1);
                e.precision = literalPrecision(t.text);
            } else {
                e.type = Ty::Integer;
                e.precision = literalPrecision(t.text);
            }
            return e;
        case TokenKind::String:
            ++i;
            e.to = i;
            e.literal = true;
            e.type = Ty::String;
            e.value = t.value();
            return e;
        // A parameter's type is Unknown until run time.
        case TokenKind::Parameter:
            ++i;
            e.to = i;
            e.param = true;
            return e;
        case TokenKind::Punct:
            if (t.isPunct("(")) {
                // A parenthesised expression keeps its inner type, and when changed its text is
                // wrapped again in parentheses.
                if (startsQuery(i + 1)) return subquery(i, s);
                const int close = closeOf(i);
                int k = i + 1;
                const Expr inner = orExpr(k, close, s);
                if (k != close) syntax(k);
                i = close + 1;
                e = inner;
                e.from = from;
                e.to = i;
                e.atomic = true;
                if (inner.changed) e.text = '(' + inner.text + ')';
                return e;
            }
            syntax(i);
        default:
            break;
        }
        // A name: keyword, function, special value or column.
        if (t.kind == TokenKind::Identifier) {
            if (t.is("null")) {
                ++i;
                e.to = i;
                e.type = Ty::Null;
                e.literal = true;
                return e;
            }
            if (t.is("case")) return caseExpr(i, end, s);
            // IF is always the expression (the server has no function of that name), also with
            // its condition in brackets: IF ( qty > 5 ) THEN ...
            if (t.is("if")) return ifExpr(i, end, s);
            if (t.is("current") && (kw(i + 1, "date") || kw(i + 1, "time") || kw(i + 1, "timestamp") ||
                                    kw(i + 1, "user") || kw(i + 1, "publisher"))) {
                const Token& w = tok(i + 1);
                i += 2;
                return specialValue(from, i, w.text.toLower());
            }
            if ((t.is("current_date") || t.is("current_time") || t.is("current_timestamp") || t.is("current_user")) &&
                !punct(i + 1, "(")) {
                ++i;
                // The word after "current_" names the special value: current_date gives "date".
                return specialValue(from, i, t.text.toLower().mid(8));
            }
            // USER is a reserved word: the special value, never a column.
            if (t.is("user") && !punct(i + 1, "(") && !punct(i + 1, ".")) {
                ++i;
                return specialValue(from, i, QStringLiteral("user"));
            }
            if (t.is("true") || t.is("false")) {
                ++i;
                e.to = i;
                e.type = Ty::Bool;
                return e;
            }
        }
        if (!t.isName()) syntax(i);
        if (t.kind == TokenKind::Identifier && t.text.startsWith(QLatin1String("@@")))
            unsupported(QStringLiteral("The global variable %1").arg(t.text));
        // [owner.]function( ... )
        if (punct(i + 1, "(")) {
            const int nameTok = i;
            i = closeOf(i + 1) + 1;
            return functionCall(from, nameTok, end, s, QString());
        }
        // owner.function(...) passes the owner on, which sends the call to the stored functions.
        if (punct(i + 1, ".") && tok(i + 2).isName() && punct(i + 3, "(")) {
            const int nameTok = i + 2;
            i = closeOf(i + 3) + 1;
            return functionCall(from, nameTok, end, s, t.value());
        }
        // A column: name, table.name or owner.table.name.
        QStringList parts{t.value()};
        ++i;
        while (punct(i, ".") && tok(i + 1).isName() && parts.size() < 3) {
            parts << tok(i + 1).value();
            i += 2;
        }
        const Expr typedCol = resolveColumn(parts, s);
        e.to = i;
        e.type = typedCol.type;
        e.scale = typedCol.scale;
        e.precision = typedCol.precision;
        e.column = true;
        return e;
    }

    // CURRENT DATE, TIME and TIMESTAMP read the clock at run time; CURRENT USER is the fixed
    // string 'DBA'; CURRENT PUBLISHER and any other word are refused.
    Expr specialValue(int from, int to, const QString& which) {
        if (which == QLatin1String("date"))
            return made(from, to, QStringLiteral("__vix_now(%1)").arg(int(DateTimeKind::Date)), Ty::Date);
        if (which == QLatin1String("time"))
            return made(from, to, QStringLiteral("__vix_now(%1)").arg(int(DateTimeKind::Time)), Ty::Time);
        if (which == QLatin1String("timestamp"))
            return made(from, to, QStringLiteral("__vix_now(%1)").arg(int(DateTimeKind::Timestamp)), Ty::Timestamp);
        if (which == QLatin1String("user")) return made(from, to, QStringLiteral("'DBA'"), Ty::String);
        unsupported(QStringLiteral("CURRENT %1").arg(which.toUpper()));
    }

    // The type of values that come together (CASE's branches, a UNION's rows): a NUMERIC of
    // the larger scale and whole digits where NUMERICs meet NUMERICs or whole numbers, the
    // first value's type otherwise.
    static Expr together(Expr a, const Expr& b) {
        // An Unknown first value leaves the whole Unknown; a NULL first value takes the second's
        // type.
        if (a.type == Ty::Unknown) return a;
        if (a.type == Ty::Null) {
            if (b.type == Ty::Null) return a;
            Expr r = a;
            r.type = b.type;
            r.scale = b.scale;
            r.precision = b.precision;
            r.cut = b.cut;
            return r;
        }
        a.cut = a.cut || b.cut;
        const bool numbers = (a.type == Ty::Numeric || a.type == Ty::Integer) && (b.type == Ty::Numeric || b.type == Ty::Integer);
        if (!numbers || (a.type == Ty::Integer && b.type == Ty::Integer)) {
            if (a.type == Ty::Integer && b.type == Ty::Integer) a.precision = std::max(precisionOf(a), precisionOf(b));
            return a;
        }
        // NUMERIC(5,2) beside an INTEGER of precision 10 gives scale 2 and min(kMaximumPrecision,
        // max(3, 10) + 2) = 12 digits.
        const int sa = scaleOf(a), sb = scaleOf(b), pa = precisionOf(a), pb = precisionOf(b);
        a.type = Ty::Numeric;
        if (sa < 0 || sb < 0 || pa < 0 || pb < 0) {
            a.scale = a.precision = -1;
        } else {
            a.scale = std::max(sa, sb);
            a.precision = std::min(kMaximumPrecision, std::max(pa - sa, pb - sb) + a.scale);
        }
        return a;
    }

    // Reads both CASE WHEN cond and CASE x WHEN v. The type comes from the THEN and ELSE values
    // that are not NULL, widened with together(). In the simple form each WHEN value is probed
    // against the subject; a subject already changed that would change differently again is
    // refused.
    Expr caseExpr(int& i, int end, Scope& s) {
        const int from = i++;
        QList<Expr> parts;
        Expr typedAs;   // the type of the branches' values
        bool simple = false;
        Expr subject;
        if (!kw(i, "when")) {
            subject = orExpr(i, end, s);
            simple = true;
        }
        bool first = true;
        while (kw(i, "when")) {
            ++i;
            Expr w = orExpr(i, end, s);
            if (simple) {
                Expr probe = subject;
                compatible(probe, w);
                if (probe.changed && (!subject.changed || probe.text != subject.text)) {
                    if (subject.changed) unsupported(QStringLiteral("A CASE whose WHEN values have different types"));
                }
                if (probe.changed) subject = probe;
            }
            parts << w;
            if (!kw(i, "then")) syntax(i);
            ++i;
            Expr v = orExpr(i, end, s);
            if (v.type != Ty::Null) typedAs = first ? v : together(typedAs, v);
            if (v.type != Ty::Null) first = false;
            parts << v;
        }
        if (kw(i, "else")) {
            ++i;
            Expr v = orExpr(i, end, s);
            typedAs = first ? v : together(typedAs, v);
            parts << v;
        }
        if (!kw(i, "end")) syntax(i);
        ++i;
        // A string subject gets COLLATE NOCASE, so WHEN values match it ignoring case.
        if (simple) {
            const bool nocase = subject.type == Ty::String && !subject.column;
            if (nocase) subject = made(subject.from, subject.to, operand(subject) + QStringLiteral(" COLLATE NOCASE"), Ty::String);
            parts.prepend(subject);
        }
        Expr e = rebuilt(from, i, {}, typedAs.type, true, &parts);
        e.scale = typedAs.scale;
        e.precision = typedAs.precision;
        e.cut = typedAs.cut;
        return e;
    }

    // IF condition THEN value [ELSE value] ENDIF: the ELSE value where the condition is FALSE,
    // NULL where it is UNKNOWN (unlike CASE, whose ELSE takes both). NOT gives 0 for TRUE, 1
    // for FALSE and NULL for UNKNOWN, and the condition is evaluated once.
    Expr ifExpr(int& i, int end, Scope& s) {
        // IF x > 5 THEN 'a' ELSE 'b' ENDIF becomes (CASE NOT (x > 5) WHEN 0 THEN 'a' WHEN 1 THEN
        // 'b' END); without ELSE, a FALSE condition gives NULL.
        const int from = i++;
        const Expr c = orExpr(i, end, s);
        if (!kw(i, "then")) syntax(i);
        ++i;
        const Expr a = orExpr(i, end, s);
        QString other;
        Expr typedAs = a;
        if (kw(i, "else")) {
            ++i;
            const Expr b = orExpr(i, end, s);
            other = QStringLiteral(" WHEN 1 THEN ") + textOf(b);
            typedAs = together(a, b);
        }
        if (kw(i, "endif")) ++i;
        else if (kw(i, "end") && kw(i + 1, "if")) i += 2;
        else syntax(i);
        // The condition's text is written once, and ENDIF or END IF both close the expression.
        Expr e = made(from, i, QStringLiteral("(CASE NOT (%1) WHEN 0 THEN %2%3 END)").arg(textOf(c), textOf(a), other),
                      typedAs.type, typedAs.scale, typedAs.precision);
        e.cut = typedAs.cut;
        return e;
    }

    // A data type in CAST and CONVERT: its kind, width and scale.
    struct TargetType {
        // Unknown until a type word is read; width and scale stay -1 where the type carries none.
        Ty type = Ty::Unknown;
        int width = -1, scale = -1;
        qint64 lo = 0, hi = 0;    // integer range
        QString written;
    };

    // Reads a type name with any size; NUMERIC without a size is (30,6) and with only a width has
    // scale 0; an unknown type is refused naming its text up to ')' or ','.
    TargetType targetType(int& i, int end) {
        TargetType tt;
        const int from = i;
        if (!tok(i).isName()) syntax(i);
        const QString w = tok(i).text.toLower();
        ++i;
        auto size = [&](bool two) {
            if (!punct(i, "(")) return;
            const int close = closeOf(i);
            if (tok(i + 1).kind == TokenKind::Number) tt.width = tok(i + 1).text.toInt();
            if (two && punct(i + 2, ",") && tok(i + 3).kind == TokenKind::Number) tt.scale = tok(i + 3).text.toInt();
            i = close + 1;
        };
        if (w == "char" || w == "character" || w == "varchar" || w == "nchar" || w == "nvarchar" || w == "text") {
            if (kw(i, "varying")) ++i;
            tt.type = Ty::String;
            size(false);
        } else if (w == "long" && (kw(i, "varchar") || kw(i, "nvarchar"))) {
            ++i;
            tt.type = Ty::String;
        } else if (w == "integer" || w == "int") {
            tt.type = Ty::Integer; tt.lo = -2147483648LL; tt.hi = 2147483647LL;
        } else if (w == "smallint") {
            tt.type = Ty::Integer; tt.lo = -32768; tt.hi = 32767;
        } else if (w == "tinyint") {
            tt.type = Ty::Integer; tt.lo = 0; tt.hi = 255;
        } else if (w == "bigint") {
            tt.type = Ty::Integer; tt.lo = std::numeric_limits<qint64>::min(); tt.hi = std::numeric_limits<qint64>::max();
        } else if (w == "numeric" || w == "decimal" || w == "dec") {
            tt.type = Ty::Numeric;
            size(true);
            if (tt.width < 0) tt.width = 30, tt.scale = 6;
            if (tt.scale < 0) tt.scale = 0;
        } else if (w == "double" || w == "float" || w == "real") {
            if (kw(i, "precision")) ++i;
            tt.type = Ty::Float;
            size(false);
        } else if (w == "date") {
            tt.type = Ty::Date;
        } else if (w == "time") {
            tt.type = Ty::Time;
        } else if (w == "timestamp" || w == "datetime" || w == "smalldatetime") {
            tt.type = Ty::Timestamp;
        } else {
            while (i < end && !punct(i, ")") && !punct(i, ",")) ++i;
            unsupported(QStringLiteral("Converting to %1").arg(slice(from, i).toUpper()));
        }
        tt.written = slice(from, i);
        return tt;
    }

    // NULL converts to NULL of the target type. A string with a width is cut with substr, so
    // CAST(x AS CHAR(3)) keeps three characters of x's string form; integers go through __vix_int
    // within the type's range, NUMERIC through __vix_numeric, dates through __vix_dt, refusing
    // numbers.
    Expr converted(int from, int to, const Expr& x, const TargetType& tt) {
        if (x.type == Ty::Null) return made(from, to, QStringLiteral("NULL"), tt.type, tt.scale);
        switch (tt.type) {
        case Ty::String: {
            const QString s = asString(x);
            if (tt.width > 0) return made(from, to, QStringLiteral("substr(%1, 1, %2)").arg(s).arg(tt.width), Ty::String);
            return made(from, to, QStringLiteral("CAST(%1 AS TEXT)").arg(s), Ty::String);
        }
        case Ty::Integer:
            if (isDateLike(x.type)) unsupported(QStringLiteral("Converting a %1 to a number").arg(typeWord(x.type)));
            return made(from, to, QStringLiteral("__vix_int(%1, %2, %3)").arg(textOf(x)).arg(tt.lo).arg(tt.hi), Ty::Integer);
        case Ty::Numeric:
            if (isDateLike(x.type)) unsupported(QStringLiteral("Converting a %1 to a number").arg(typeWord(x.type)));
            return made(from, to, QStringLiteral("__vix_numeric(%1, %2, %3)").arg(textOf(x)).arg(tt.width).arg(tt.scale),
                        Ty::Numeric, tt.scale, tt.width);
        case Ty::Float:
            if (isDateLike(x.type)) unsupported(QStringLiteral("Converting a %1 to a number").arg(typeWord(x.type)));
            return made(from, to, QStringLiteral("CAST(%1 AS REAL)").arg(textOf(asNumber(x))), Ty::Float);
        case Ty::Date: case Ty::Time: case Ty::Timestamp:
            if (isNumber(x.type)) fail(QStringLiteral("Cannot convert a number to a %1").arg(typeWord(tt.type)));
            return made(from, to, QStringLiteral("__vix_dt(%1, %2)").arg(textOf(x)).arg(kindNumber(tt.type)), tt.type);
        default:
            unsupported(QStringLiteral("This conversion"));
        }
    }

    // The arguments of a call: expressions separated by commas up to the closing parenthesis.
    QList<Expr> arguments(int open, int close, Scope& s) {
        // Reads expressions separated by commas from the token after open up to close; empty
        // parentheses give no arguments.
        QList<Expr> args;
        int k = open + 1;
        while (k < close) {
            args << orExpr(k, close, s);
            if (k < close) {
                if (!punct(k, ",")) syntax(k);
                ++k;
            }
        }
        return args;
    }

    [[noreturn]] void wrongCount(const QString& name) const {
        fail(QStringLiteral("Wrong number of parameters to function '%1'").arg(name));
    }

    // A date part written as a word (DATEADD(month, ...)) or as a string.
    QString datePart(int& k, int close) {
        // The part may be a word or a string and must be followed by a comma; it is written as a
        // quoted string, so month becomes a string literal.
        if (k >= close) syntax(k);
        const Token& p = tok(k);
        if (p.kind != TokenKind::Identifier && p.kind != TokenKind::String) syntax(k);
        ++k;
        if (!punct(k, ",")) syntax(k);
        ++k;
        return quoteString(p.value());
    }

    // Serves a function call: aggregates, CAST and CONVERT, date functions, the built-in functions
    // listed below, then stored functions.
    Expr functionCall(int from, int nameTok, int end, Scope& s, const QString& owner) {
        const QString written = tok(nameTok).value();
        const QString name = written.toLower();
        const int open = nameTok + 1;
        const int close = closeOf(open);
        if (close >= end) syntax(open);
        // A call followed by OVER is a window function, refused.
        if (kw(close + 1, "over"))
            unsupported(QStringLiteral("The window function %1( ... ) OVER").arg(written.toUpper()));
        const int to = close + 1;
        auto done = [&](const QString& text, Ty type, int scale = -1, int precision = -1) {
            return made(from, to, text, type, scale, precision);
        };

        // A call with an owner or a quoted name is read only as a stored function.
        if (!owner.isEmpty() || tok(nameTok).kind == TokenKind::QuotedIdentifier)
            return storedOrUnknown(from, to, open, close, s, written);

        // Calls whose arguments are not plain expressions.
        if (name == "count" || name == "sum" || name == "avg" || name == "min" || name == "max" || name == "list") {
            // count(*) stays as written, typed Integer.
            if (name == "count" && punct(open + 1, "*") && close == open + 2) {
                Expr e; e.from = from; e.to = to; e.atomic = true; e.type = Ty::Integer;
                return e;
            }
            int k = open + 1;
            const bool distinct = kw(k, "distinct");
            if (distinct || kw(k, "all")) ++k;
            QList<Expr> args;
            while (k < close) {
                // ORDER BY inside an aggregate's parentheses is refused, before or after an
                // argument.
                if (kw(k, "order") && kw(k + 1, "by")) unsupported(QStringLiteral("LIST with ORDER BY"));
                args << orExpr(k, close, s);
                if (k < close) {
                    if (kw(k, "order") && kw(k + 1, "by")) unsupported(QStringLiteral("LIST with ORDER BY"));
                    if (!punct(k, ",")) syntax(k);
                    ++k;
                }
            }
            if (args.isEmpty()) wrongCount(written);
            // MIN, MAX and DISTINCT compare strings with the database's case rule.
            const bool nocase = (distinct || name == "min" || name == "max") && comparedExactly(args[0]);
            if (nocase) args[0] = ignoringCase(args[0]);
            if (name == "list") {
                if (args.size() > 2) wrongCount(written);
                if (distinct && args.size() == 2) unsupported(QStringLiteral("LIST(DISTINCT ...) with a delimiter"));
                // NULL values and empty strings are left out; a group without any value lists
                // the empty string. DISTINCT compares the strings ignoring case, as a column's
                // collation did before NULLIF took it off.
                return done(QStringLiteral("IFNULL(group_concat(%1NULLIF(%2, '')%3%4), '')")
                                .arg(distinct ? "DISTINCT " : "", asString(args[0]),
                                     nocase || (distinct && (args[0].type == Ty::String || args[0].type == Ty::Unknown))
                                         ? QStringLiteral(" COLLATE NOCASE")
                                         : QString(),
                                     args.size() == 2 ? ", " + textOf(args[1]) : QString()),
                            Ty::String);
            }
            if (args.size() != 1) wrongCount(written);
            Expr a = args[0];
            if (name == "count") return rebuilt(from, to, {&a}, Ty::Integer, true);
            if ((name == "sum" && a.type == Ty::Unknown) || ((name == "sum" || name == "avg") && a.type == Ty::Numeric)) {
                // SUM of NUMERIC values is exact, and so is their AVG, cut at the division's scale;
                // a value whose kind only it tells (a derived table's column) may be one.
                const Expr n = exactOperand(a);
                const QString arg = (distinct ? QStringLiteral("DISTINCT ") : QString()) + textOf(n);
                // A product is summed as it is made, without handing each one on.
                if (name == "sum" && !distinct && n.factors.size() == 2)
                    return done(QStringLiteral("__vix_dsum(%1, %2)").arg(n.factors[0], n.factors[1]), Ty::Numeric, scaleOf(n),
                                kMaximumPrecision);
                if (name == "sum") return done(QStringLiteral("__vix_dsum(%1)").arg(arg), Ty::Numeric, scaleOf(n), kMaximumPrecision);
                // AVG of NUMERICs keeps at least kMinimumDivisionScale digits after the point,
                // more where its values have more.
                const int scale = std::max(kMinimumDivisionScale, scaleOf(n));
                Expr avg = done(QStringLiteral("__vix_davg(%1, %2)").arg(arg).arg(scale), Ty::Numeric, scale, kMaximumPrecision);
                avg.cut = true;
                return avg;
            }
            // SUM of other numbers keeps the argument's type and scale; AVG of them is a DOUBLE.
            if (name == "sum" || name == "avg") {
                const Expr n = asNumber(a);
                Expr e = rebuilt(from, to, {&n}, name == "sum" ? n.type : Ty::Float, true);
                if (name == "sum") e.scale = n.scale;
                return e;
            }
            // MIN and MAX keep the argument's type, scale and precision.
            Expr e = rebuilt(from, to, {&a}, a.type, true);
            e.scale = a.scale;
            e.precision = a.precision;
            return e;
        }
        if (name == "cast") {
            int k = open + 1;
            const Expr x = orExpr(k, close, s);
            if (!kw(k, "as")) syntax(k);
            ++k;
            const TargetType tt = targetType(k, close);
            if (k != close) syntax(k);
            return converted(from, to, x, tt);
        }
        if (name == "convert") {
            int k = open + 1;
            const TargetType tt = targetType(k, close);
            if (!punct(k, ",")) syntax(k);
            ++k;
            const Expr x = orExpr(k, close, s);
            if (k != close) unsupported(QStringLiteral("CONVERT with a format style"));
            return converted(from, to, x, tt);
        }
        // The part is the first argument, so DATEADD(month, 1, d) gives __vix_dateadd('month', 1,
        // d); the amount of DATEADD is made a number.
        if (name == "dateadd" || name == "datediff" || name == "datepart" || name == "datename") {
            int k = open + 1;
            const QString part = datePart(k, close);
            // datePart() leaves k after its comma, so k - 1 is that comma and the remaining
            // arguments are read from the token after it.
            QList<Expr> rest = arguments(k - 1, close, s);
            if (name == "dateadd") {
                if (rest.size() != 2) wrongCount(written);
                return done(QStringLiteral("__vix_dateadd(%1, %2, %3)").arg(part, textOf(asNumber(rest[0])), textOf(rest[1])),
                            Ty::Timestamp);
            }
            if (name == "datediff") {
                if (rest.size() != 2) wrongCount(written);
                return done(QStringLiteral("__vix_datediff(%1, %2, %3)").arg(part, textOf(rest[0]), textOf(rest[1])), Ty::Integer);
            }
            if (rest.size() != 1) wrongCount(written);
            return done(QStringLiteral("__vix_datepart(%1, %2, %3)").arg(part, textOf(rest[0])).arg(name == "datename" ? 1 : 0),
                        name == "datename" ? Ty::String : Ty::Integer);
        }
        // NOW(), TODAY() and GETDATE(), also written with (*), read the clock at run time; TODAY
        // gives a date, the others a timestamp.
        if ((name == "now" || name == "today" || name == "getdate") &&
            (close == open + 1 || (punct(open + 1, "*") && close == open + 2))) {
            return done(QStringLiteral("__vix_now(%1)").arg(int(name == "today" ? DateTimeKind::Date : DateTimeKind::Timestamp)),
                        name == "today" ? Ty::Date : Ty::Timestamp);
        }
        if (name == "number" || name == "identity" || name == "rowid")
            unsupported(QStringLiteral("The function %1").arg(written.toUpper()));

        QList<Expr> args = arguments(open, close, s);
        const int n = int(args.size());
        auto need = [&](int lo, int hi) {
            if (n < lo || n > hi) wrongCount(written);
        };
        auto str = [&](int k) { return asString(args[k]); };
        auto num = [&](int k) { return textOf(asNumber(args[k])); };

        // The value of a function that passes one of its arguments on has the type of them all:
        // a NUMERIC keeps the larger scale (IFNULL( 20.10, 0, 20.10 ) is 20.10).
        auto typedLike = [](Expr e, const Expr& type) {
            e.type = type.type;
            e.scale = type.scale;
            e.precision = type.precision;
            e.cut = type.cut;
            return e;
        };
        // IFNULL(a, b [, c]) gives b where a is NULL and c otherwise, NULL without c: IFNULL(x, 0)
        // is 0 where x is NULL and NULL elsewhere.
        if (name == "ifnull") {
            need(2, 3);
            const Expr type = n == 3 ? together(args[1], args[2]) : args[1];
            return typedLike(done(QStringLiteral("(CASE WHEN %1 IS NULL THEN %2 ELSE %3 END)")
                                      .arg(operand(args[0]), textOf(args[1]), n == 3 ? textOf(args[2]) : QStringLiteral("NULL")),
                                  Ty::Unknown),
                             type);
        }
        // ISNULL and COALESCE take two or more arguments, GREATER and LESSER exactly two.
        if (name == "isnull" || name == "coalesce" || name == "greater" || name == "lesser") {
            const bool pair = name == "greater" || name == "lesser";
            if (pair) need(2, 2);
            else need(2, 1000);
            // The value comes in the type all arguments compare in: strings among numbers
            // are converted to numbers (an error for one that is not).
            bool numbers = false, strings = false;
            for (const Expr& a : args) {
                numbers = numbers || isNumber(a.type);
                strings = strings || a.type == Ty::String;
                // A date may stand only beside values of its own type, NULL, Unknown values and
                // string literals.
                if (isDateLike(a.type) && args.size() > 1)
                    for (const Expr& b : args)
                        if (b.type != a.type && b.type != Ty::Null && b.type != Ty::Unknown && !(b.literal && b.type == Ty::String))
                            unsupported(QStringLiteral("%1 of a %2 and a %3").arg(written.toUpper(), typeWord(a.type), typeWord(b.type)));
            }
            if (numbers && strings)
                for (Expr& a : args)
                    if (a.type == Ty::String) a = asNumber(a);
            QStringList texts;
            Expr type;
            type.type = Ty::Null;
            for (const Expr& a : args) {
                texts << textOf(a);
                if (a.type != Ty::Null) type = type.type == Ty::Null ? a : together(type, a);
            }
            if (type.type == Ty::Null) type.type = Ty::Unknown;
            if (pair) {
                // NULL where either is NULL (SQLite's max and min of two); equal values give
                // the first, strings compare ignoring case.
                Expr a = args[0], b = args[1];
                if (comparedExactly(a) || comparedExactly(b)) a = ignoringCase(a), b = ignoringCase(b);
                const QString text = name == "greater" ? QStringLiteral("max(%1, %2)").arg(textOf(a), textOf(b))
                                                       : QStringLiteral("min(%1, %2)").arg(textOf(b), textOf(a));
                return typedLike(done(text, Ty::Unknown), type);
            }
            // COALESCE keeps its own text with changed arguments put in; ISNULL is written as
            // coalesce.
            if (name == "coalesce") return typedLike(rebuilt(from, to, {}, Ty::Unknown, true, &args), type);
            return typedLike(done(QStringLiteral("coalesce(%1)").arg(texts.join(QStringLiteral(", "))), Ty::Unknown), type);
        }
        // NULLIF compares as a comparison does, converting the arguments to one type and applying
        // the case rule where needed; the value given back is the first argument as written.
        if (name == "nullif") {
            need(2, 2);
            Expr a = args[0], b = args[1];
            compatible(a, b);
            if (!needsNocase(a, b) && !a.changed && !b.changed)
                return typedLike(rebuilt(from, to, {&args[0], &args[1]}, Ty::Unknown, true), args[0]);
            return typedLike(done(QStringLiteral("(CASE WHEN %1%2 = %3 THEN NULL ELSE %4 END)")
                                      .arg(operand(a), needsNocase(a, b) ? QStringLiteral(" COLLATE NOCASE") : QString(),
                                           operand(b), textOf(args[0])),
                                  Ty::Unknown),
                             args[0]);
        }
        // Kept as SQLite's substr when the start is a positive integer literal and any length a
        // non-negative one, and the string is no date or scaled NUMERIC: SUBSTR(name, 2, 3) stays,
        // SUBSTR(name, 0) or SUBSTR(name, -2) go to __vix_substr.
        if (name == "substring" || name == "substr") {
            need(2, 3);
            auto positive = [&](const Expr& e) {
                return e.literal && e.type == Ty::Integer && !e.value.startsWith('-') && e.value.toLongLong() > 0;
            };
            const bool plain = positive(args[1]) && (n == 2 || (args[2].literal && args[2].type == Ty::Integer &&
                                                                !args[2].value.startsWith('-')));
            if (plain && !isDateLike(args[0].type) && !(args[0].type == Ty::Numeric && args[0].scale >= 0))
                return rebuilt(from, to, {}, Ty::String, true, &args);
            return done(QStringLiteral("__vix_substr(%1, %2%3)").arg(str(0), num(1), n == 3 ? ", " + num(2) : QString()),
                        Ty::String);
        }
        if (name == "left" || name == "right") {
            need(2, 2);
            return done(QStringLiteral("__vix_%1(%2, %3)").arg(name, str(0), num(1)), Ty::String);
        }
        // The length of the value's string form, so a NUMERIC(10,2) holding 2.5 has the length of
        // '2.50'.
        if (name == "length" || name == "char_length" || name == "len") {
            need(1, 1);
            return done(QStringLiteral("length(%1)").arg(str(0)), Ty::Integer);
        }
        if (name == "byte_length") {
            need(1, 1);
            return done(QStringLiteral("__vix_bytelen(%1)").arg(str(0)), Ty::Integer);
        }
        // Kept as written when spelled upper or lower and the argument needs no string form; UCASE
        // and LCASE are renamed.
        if (name == "upper" || name == "ucase" || name == "lower" || name == "lcase") {
            need(1, 1);
            const QString fn = (name == "upper" || name == "ucase") ? QStringLiteral("upper") : QStringLiteral("lower");
            if (fn == name && !args[0].changed && args[0].type != Ty::Numeric && !isDateLike(args[0].type))
                return rebuilt(from, to, {}, Ty::String, true, &args);
            return done(QStringLiteral("%1(%2)").arg(fn, str(0)), Ty::String);
        }
        if (name == "trim" || name == "ltrim" || name == "rtrim") {
            need(1, 1);
            if (!args[0].changed && args[0].type != Ty::Numeric && !isDateLike(args[0].type))
                return rebuilt(from, to, {}, Ty::String, true, &args);
            return done(QStringLiteral("%1(%2)").arg(name, str(0)), Ty::String);
        }
        if (name == "replace") {
            need(3, 3);
            return done(QStringLiteral("__vix_replace(%1, %2, %3)").arg(str(0), str(1), str(2)), Ty::String);
        }
        if (name == "locate") {
            need(2, 3);
            return done(QStringLiteral("__vix_locate(%1, %2%3)").arg(str(0), str(1), n == 3 ? ", " + num(2) : QString()),
                        Ty::Integer);
        }
        // CHARINDEX(needle, text) is LOCATE(text, needle) with its arguments swapped.
        if (name == "charindex") {
            need(2, 2);
            return done(QStringLiteral("__vix_locate(%1, %2)").arg(str(1), str(0)), Ty::Integer);
        }
        if (name == "repeat" || name == "replicate") {
            need(2, 2);
            return done(QStringLiteral("__vix_repeat(%1, %2)").arg(str(0), num(1)), Ty::String);
        }
        if (name == "space") {
            need(1, 1);
            return done(QStringLiteral("__vix_repeat(' ', %1)").arg(num(0)), Ty::String);
        }
        if (name == "string") {
            need(1, 1000);
            QStringList texts;
            for (int k = 0; k < n; ++k) texts << str(k);
            return done(QStringLiteral("__vix_string(%1)").arg(texts.join(QStringLiteral(", "))), Ty::String);
        }
        // CEILING is renamed ceil; ABS and SIGN of an integer stay integers, ABS of a NUMERIC
        // keeps its type, and every other result is a DOUBLE.
        if (name == "abs" || name == "sign" || name == "ceiling" || name == "ceil" || name == "floor" || name == "sqrt") {
            need(1, 1);
            const QString fn = name == "ceiling" ? QStringLiteral("ceil") : name;
            const Ty type = (name == "abs" || name == "sign") ? (args[0].type == Ty::Integer ? Ty::Integer : Ty::Float)
                                                               : Ty::Float;
            const Expr a = asNumber(args[0]);
            // ABS of a NUMERIC is the NUMERIC of its type.
            const bool sameType = name == "abs" && a.type == Ty::Numeric;
            if (fn == name && !a.changed) {
                Expr e = rebuilt(from, to, {}, sameType ? Ty::Numeric : type, true, &args);
                if (name == "abs") e.scale = a.scale, e.precision = a.precision;
                return e;
            }
            if (sameType) return done(QStringLiteral("%1(%2)").arg(fn, textOf(a)), Ty::Numeric, a.scale, a.precision);
            return done(QStringLiteral("%1(%2)").arg(fn, textOf(a)), type);
        }
        if (name == "power") {
            need(2, 2);
            return done(QStringLiteral("power(%1, %2)").arg(num(0), num(1)), Ty::Float);
        }
        // The remainder's type is worked out like a sum's, so MOD(7.50, 2) has scale 2.
        if (name == "mod") {
            need(2, 2);
            const Ty type = wider(args[0], args[1]);
            if (type != Ty::Numeric) return done(QStringLiteral("__vix_mod(%1, %2)").arg(num(0), num(1)), type);
            // The remainder has the larger scale of the two.
            const NumericType t = arithmeticType(asNumber(args[0]), asNumber(args[1]), false);
            return done(QStringLiteral("__vix_mod(%1, %2)").arg(num(0), num(1)), type, t.scale, t.precision);
        }
        if (name == "round" || name == "truncnum") {
            need(2, 2);
            // The result has the type of the number: ROUND(123.234, 1) is the NUMERIC 123.200.
            const Expr x = asNumber(args[0]);
            const QString text = QStringLiteral("__vix_round(%1, %2, %3)").arg(textOf(x), num(1)).arg(name == "truncnum" ? 1 : 0);
            if (x.type == Ty::Integer || x.type == Ty::Numeric) return done(text, x.type, x.scale, x.precision);
            return done(text, Ty::Float);
        }
        if (name == "isnumeric") {
            need(1, 1);
            return done(QStringLiteral("__vix_isnumeric(%1)").arg(textOf(args[0])), Ty::Integer);
        }
        if (name == "isdate") {
            need(1, 1);
            return done(QStringLiteral("__vix_isdatetext(%1)").arg(textOf(args[0])), Ty::Integer);
        }
        if (name == "date" || name == "datetime") {
            need(1, 1);
            const Ty type = name == "date" ? Ty::Date : Ty::Timestamp;
            if (isNumber(args[0].type)) fail(QStringLiteral("Cannot convert a number to a %1").arg(typeWord(type)));
            return done(QStringLiteral("__vix_dt(%1, %2)").arg(textOf(args[0])).arg(kindNumber(type)), type);
        }
        // DOW and DAYNAME both read the weekday, MONTHNAME the month; the name forms ask the
        // helper for text.
        static const QHash<QString, QString> parts = {
            {"year", "year"}, {"month", "month"}, {"day", "day"}, {"hour", "hour"}, {"minute", "minute"},
            {"second", "second"}, {"quarter", "quarter"}, {"dow", "weekday"}, {"dayname", "weekday"},
            {"monthname", "month"}};
        if (parts.contains(name)) {
            need(1, 1);
            const bool asName = name == "dayname" || name == "monthname";
            return done(QStringLiteral("__vix_datepart('%1', %2, %3)").arg(parts.value(name), textOf(args[0])).arg(asName ? 1 : 0),
                        asName ? Ty::String : Ty::Integer);
        }
        if (name == "dateformat") {
            need(2, 2);
            return done(QStringLiteral("__vix_dateformat(%1, %2)").arg(textOf(args[0]), textOf(args[1])), Ty::String);
        }
        // The property must be a literal; its value comes from the connection during translation,
        // not at run time.
        if (name == "connection_property") {
            need(1, 2);
            if (!args[0].literal || args[0].type != Ty::String)
                unsupported(QStringLiteral("CONNECTION_PROPERTY of a computed property name"));
            const QString property = args[0].value.toLower();
            if (property == QLatin1String("number")) return done(QString::number(ctx_.conn.number), Ty::Integer);
            if (property == QLatin1String("name") || property == QLatin1String("appinfo"))
                return done(quoteString(ctx_.conn.name), Ty::String);
            if (property == QLatin1String("userid")) return done(quoteString(ctx_.conn.userid), Ty::String);
            unsupported(QStringLiteral("The connection property '%1'").arg(args[0].value));
        }
        return storedOrUnknown(from, to, open, close, s, written);
    }

    // A call of a stored function (stored_functions.h), typed by its RETURNS; a function of
    // SQL Anywhere's own that is not served here is refused as not supported, and any other
    // name is not found, in the server's words.
    Expr storedOrUnknown(int from, int to, int open, int close, Scope& s, const QString& name) {
        // A stored function is looked up before the built-in names, so a stored function of the
        // same name as one of SQL Anywhere's is called.
        const std::optional<StoredFunctionSignature> sig = storedFunctionSignature(ctx_, name);
        if (!sig && isSqlAnywhereFunction(name)) unsupported(QStringLiteral("The function '%1'").arg(name));
        if (!sig) fail(QStringLiteral("Procedure '%1' not found").arg(name));
        // Only a data statement runs one: a view or a trigger runs on handles it is not made for.
        if (!ctx_.runsStoredFunctions)
            unsupported(QStringLiteral("Calling the stored function '%1' from a view, a trigger or a check").arg(sig->name));
        const QList<Expr> args = arguments(open, close, s);
        // The argument count must equal the function's parameter count exactly.
        if (args.size() != sig->parameters) wrongCount(name);
        QStringList texts;
        for (const Expr& a : args) texts << textOf(a);
        // The result is typed by the function's RETURNS text, with its scale.
        const Expr type = typeOfWord(sig->returnType);
        return made(from, to, quoteIdent(storedFunctionCallName(sig->name)) + '(' + texts.join(QStringLiteral(", ")) + ')',
                    type.type, type.scale);
    }

    // The type a declaration writes ("char(10)", "numeric(10,2)", "integer").
    static Expr typeOfWord(const QString& written) {
        // The first word names the type after its synonyms are mapped; only the scale is read,
        // from a number after the first ',' inside parentheses.
        const QList<Token> w = tokenize(written);
        ColumnInfo c;
        QString word = w.isEmpty() ? QString() : w[0].text.toLower();
        if (word == QLatin1String("int")) word = QStringLiteral("integer");
        else if (word == QLatin1String("dec") || word == QLatin1String("decimal")) word = QStringLiteral("numeric");
        else if (word == QLatin1String("character")) word = QStringLiteral("char");
        else if (word == QLatin1String("long") && w.size() > 1 && w[1].is("varchar")) word = QStringLiteral("long varchar");
        c.type = word;
        for (int k = 0; k + 3 < w.size(); ++k)
            if (w[k].isPunct("(") && w[k + 2].isPunct(",") && w[k + 3].kind == TokenKind::Number) c.scale = w[k + 3].text.toInt();
        return typed(c);
    }

    StatementContext& ctx_;
    // A reference to the caller's string: that string must outlive the Translator.
    const QString& sql_;
    QList<Token> t_;
    // Each token's parenthesis depth; a pair of parentheses has the depth of the tokens around it.
    QList<int> depth_;
    QList<int> match_;
    int end_ = 0;
    // The outermost scope, holding the given row names; every statement's scope has it as parent.
    Scope root_;
    QHash<QString, QList<Item>> ctes_;   // lower case: the items of each common table expression
    bool distinctSet_ = false;  // the SELECT being read is part of a UNION, EXCEPT or INTERSECT
    bool recursive_ = false;
    QList<Item> items_;         // the items of the statement's query
    QList<Expr> insertTargets_;   // the column types of INSERT ... SELECT
    int insertDepth_ = -1;      // the level of its select lists
};

}  // namespace

// Builds the Translator first, whose constructor refuses text nested too deeply, then checks
// grouping, then rewrites; a WITH RECURSIVE result is bounded by boundRecursion(). Cached tokens
// are reused, and scales stored on the context, only when sql is the context's own text.
QString translateExpressions(StatementContext& ctx, const QString& sql, const QList<RowName>& rows) {
    Translator t(ctx, sql, rows);
    checkGrouping(ctx, sql, &sql == &ctx.sql ? ctx.tokens : QList<Token>());
    QString out = t.statement();
    if (t.recursive()) out = boundRecursion(out, sql);
    if (&sql == &ctx.sql) ctx.numericScales = t.numericScales();
    return out;
}

// The select list's types for a query read with no row names; its edits are not returned.
QList<SelectItemType> selectListTypes(StatementContext& ctx, const QString& query) {
    Translator t(ctx, query, {});
    return t.selectTypes();
}

// A lone search condition, rewritten against the given row names, or the same text when nothing
// changes.
QString translateCondition(StatementContext& ctx, const QString& condition, const QList<RowName>& rows) {
    Translator t(ctx, condition, rows);
    return t.condition();
}

}  // namespace server
