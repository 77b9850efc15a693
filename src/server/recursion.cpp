/*
 * Rewrites a statement's SQLite text so that every recursive common table expression counts its
 * levels and raises an error once a row lies deeper than kMaxRecursiveIterations. Bounder's
 * constructor tokenizes the text, pairs brackets and records each token's bracket depth; result()
 * finds each WITH RECURSIVE list and hands every expression to bound(), which checks its shape and
 * splices edits into a Splicer positioned on the original tokens. The rewritten text calls
 * __vix_recursion, so registerRecursionFunction must have run on the connection before it is
 * executed.
 */
#include "server/recursion.h"

#include "server/lexer.h"
#include "server/server.h"

#include <sqlite3.h>

namespace server {

namespace {

// The extra column added to the hidden expression: 0 in the initial select, and one more per
// recursive step.
constexpr char kLevel[] = "__vix_level";

// Passes the level through as the column's value; 100 is still allowed, while 101 makes SQLite
// stop the statement with this error.
void checkLevel(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const sqlite3_int64 level = sqlite3_value_int64(argv[0]);
    if (level > kMaxRecursiveIterations) {
        // Built once, on the first overflow, and kept for the life of the process.
        static const QByteArray message =
            QStringLiteral("A recursive query went deeper than %1 levels (max_recursive_iterations)")
                .arg(kMaxRecursiveIterations)
                .toUtf8();
        sqlite3_result_error(ctx, message.constData(), int(message.size()));
        return;
    }
    sqlite3_result_int64(ctx, level);
}

class Bounder {
public:
    // Members initialize in declaration order, so t_ is filled before match_ and depth_ are sized
    // from it.
    Bounder(const QString& text, const QString& statement)
        : statement_(statement), t_(tokenize(text)), out_(text), match_(t_.size(), -1), depth_(t_.size(), 0) {
        // A ")" pops before its depth is recorded, so it gets the same depth as its "(". In "( a
        // )" the brackets are at depth 0 and a is at 1. An unmatched ")" is ignored, and an
        // unclosed "(" keeps match_ -1.
        QList<int> open;
        for (int k = 0; k < t_.size(); ++k) {
            if (t_[k].isPunct(")") && !open.isEmpty()) {
                match_[open.last()] = k;
                open.removeLast();
            }
            depth_[k] = int(open.size());
            if (t_[k].isPunct("(")) open << k;
        }
    }

    QString result() {
        const int n = int(t_.size());
        for (int w = 0; w + 1 < n; ++w) {
            if (!t_[w].is("with") || !t_[w + 1].is("recursive")) continue;
            // Walks `name [(columns)] AS ( query ) [, ...]` and stops at the first token that does
            // not fit.
            for (int i = w + 2; i < n && t_[i].isName();) {
                const int name = i++;
                int columns = -1;
                if (i < n && t_[i].isPunct("(") && match_[i] > 0) {
                    columns = i;
                    i = match_[i] + 1;
                }
                // match_ below 0 means the query's bracket never closes, so nothing after it is
                // touched.
                if (i + 1 >= n || !t_[i].is("as") || !t_[i + 1].isPunct("(") || match_[i + 1] < 0) break;
                const int open = i + 1;
                i = match_[open] + 1;
                bound(name, columns, open);
                if (i >= n || !t_[i].isPunct(",")) break;
                ++i;
            }
        }
        return out_.result();
    }

private:
    [[noreturn]] void fail(const QString& message) const { throw Error(message, statement_); }
    [[noreturn]] void unsupported(const QString& what) const {
        fail(QStringLiteral("%1 is not supported by the embedded server").arg(what));
    }

    // The end of the select list of the SELECT at `from`, before `to`.
    int selectListEnd(int from, int to) const {
        // Only clause words at the SELECT's own depth count, so a FROM inside a subquery of the
        // select list is passed over.
        for (int k = from + 1; k < to; ++k) {
            if (depth_[k] != depth_[from]) continue;
            const Token& w = t_[k];
            if (w.is("from") || w.is("where") || w.is("group") || w.is("having") || w.is("order") || w.is("limit") ||
                w.is("window"))
                return k;
        }
        return to;
    }

    // Inserts `text` at the end of a select list: before the clause at `end`, or after the last
    // token of its select when the list ends the select (`end` is then `to`).
    void appendToList(int end, int to, const QString& text) {
        if (end < to) out_.insert(t_[end].pos, text + QLatin1Char(' '));
        else out_.insert(t_[to - 1].end(), text);
    }

    // The common table expression named at `name` (its column list at `columns`, its query in
    // the brackets opened at `open`), when its query names it.
    void bound(int name, int columns, int open) {
        const int close = match_[open];
        const QString cte = t_[name].value();
        // Hidden expressions made here start with __vix_, so bounding never applies twice.
        if (cte.startsWith(QLatin1String("__vix_"), Qt::CaseInsensitive)) return;   // the server's own, bounded already
        // A name after "." is a column of some other table, not this expression. k - 1 is at least
        // open, so it is always valid.
        auto self = [&](int k) {
            return t_[k].isName() && t_[k].value().compare(cte, Qt::CaseInsensitive) == 0 && !t_[k - 1].isPunct(".");
        };
        bool recursive = false;
        for (int k = open + 1; k < close && !recursive; ++k) recursive = self(k);
        if (!recursive) return;
        if (columns < 0) unsupported(QStringLiteral("A recursive query without its column list ('%1')").arg(cte));
        QList<int> operators;
        for (int k = open + 1; k < close; ++k)
            if (depth_[k] == depth_[open] + 1 && (t_[k].is("union") || t_[k].is("except") || t_[k].is("intersect")))
                operators << k;
        // k + 1 is at most close, so reading the ALL is in range.
        for (int k : operators)
            if (!t_[k].is("union") || !t_[k + 1].is("all"))
                fail(QStringLiteral("The initial and the recursive select of the recursive query '%1' must be joined by "
                                    "UNION ALL").arg(cte));
        if (operators.isEmpty())
            fail(QStringLiteral("The initial and the recursive select of the recursive query '%1' must be joined by "
                                "UNION ALL").arg(cte));
        if (operators.size() > 1) unsupported(QStringLiteral("A recursive query of more than two selects ('%1')").arg(cte));
        // Skips UNION ALL to reach the recursive SELECT.
        const int initial = open + 1, recursiveFrom = operators[0] + 2;
        if (!t_[initial].is("select") || recursiveFrom >= close || !t_[recursiveFrom].is("select"))
            unsupported(QStringLiteral("A recursive query of other than two plain selects ('%1')").arg(cte));
        const int recursiveList = selectListEnd(recursiveFrom, close);
        // A * after SELECT, DISTINCT, ALL, a comma or a dot is a select-list star, not a product.
        for (int k = recursiveFrom + 1; k < recursiveList; ++k)
            if (t_[k].isPunct("*") && (t_[k - 1].is("select") || t_[k - 1].is("distinct") || t_[k - 1].is("all") ||
                                       t_[k - 1].isPunct(",") || t_[k - 1].isPunct(".")))
                unsupported(QStringLiteral("A * in the recursive select of '%1'").arg(cte));

        // The recursive select reads the hidden expression, once, and counts one level more.
        const QString hidden = quoteIdent(QStringLiteral("__vix_rec_") + cte);
        QString rows;
        for (int k = recursiveFrom + 1; k < close; ++k) {
            if (!self(k)) continue;
            const bool qualifier = k + 1 < close && t_[k + 1].isPunct(".");
            // A comma counts as a table separator only after the select list ends; before that, it
            // separates select items.
            const bool table = t_[k - 1].is("from") || t_[k - 1].is("join") || (t_[k - 1].isPunct(",") && k > recursiveList);
            if (!qualifier && !table) continue;
            out_.replace(t_[k], hidden);
            if (!table) continue;
            // The level is read from exactly one row, so only one table reference is allowed.
            if (!rows.isEmpty()) unsupported(QStringLiteral("A recursive select naming '%1' more than once").arg(cte));
            int alias = k + 1;
            if (alias < close && t_[alias].is("as")) ++alias;
            // Reserved words are excluded so that in `FROM c WHERE` the WHERE is not taken as an
            // alias; with an alias p, the level is read as p.__vix_level.
            rows = alias < close && t_[alias].isName() && !isReservedWord(t_[alias]) ? quoteIdent(t_[alias].value()) : hidden;
        }
        if (rows.isEmpty()) unsupported(QStringLiteral("A recursive select naming '%1' other than in its FROM clause").arg(cte));

        QStringList names;
        for (int k = columns + 1; k < match_[columns]; ++k)
            if (t_[k].isName()) names << quoteIdent(t_[k].value());
        // For `c (n) AS (SELECT 1 UNION ALL SELECT n+1 FROM c WHERE n < 5)` the result is hidden
        // `(n, __vix_level) AS (SELECT 1, 0 UNION ALL SELECT n+1,
        // __vix_recursion(hidden.__vix_level + 1) FROM hidden WHERE n < 5), c (n) AS (SELECT n
        // FROM hidden)`.
        out_.replace(t_[name], hidden);
        out_.insert(t_[match_[columns]].pos, QStringLiteral(", %1").arg(QLatin1String(kLevel)));
        appendToList(selectListEnd(initial, operators[0]), operators[0], QStringLiteral(", 0"));
        appendToList(recursiveList, close,
                     QStringLiteral(", __vix_recursion(%1.%2 + 1)").arg(rows, QLatin1String(kLevel)));
        out_.insert(t_[close].end(), QStringLiteral(", %1 (%2) AS (SELECT %2 FROM %3)")
                                         .arg(quoteIdent(cte), names.join(QStringLiteral(", ")), hidden));
    }

    // Held by reference: the Bounder must not outlive the caller's statement.
    const QString& statement_;
    const QList<Token> t_;
    Splicer out_;
    QList<int> match_, depth_;
};

}  // namespace

QString boundRecursion(const QString& sqliteText, const QString& statement) {
    // A cheap filter; text that merely contains the word elsewhere still passes through unchanged,
    // since only a WITH token followed by a RECURSIVE token is acted on.
    if (!sqliteText.contains(QLatin1String("recursive"), Qt::CaseInsensitive)) return sqliteText;
    return Bounder(sqliteText, statement).result();
}

// Deterministic, with one argument, matching the single call the rewritten text makes per
// recursive row.
void registerRecursionFunction(sqlite3* db) {
    sqlite3_create_function_v2(db, "__vix_recursion", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, checkLevel, nullptr,
                               nullptr, nullptr);
}

}  // namespace server
