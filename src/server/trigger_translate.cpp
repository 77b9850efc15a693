#include "server/trigger_translate.h"

#include "server/dml_rewrite.h"
#include "server/lexer.h"
#include "server/server.h"
#include "server/token_cursor.h"

#include <QSet>

#include <cstring>

namespace server {

namespace {

// The condition of an AFTER UPDATE OF trigger: one of its columns changed.
QString listedChangeCondition(const QStringList& columns) {
    QStringList changed;
    for (const QString& c : columns) changed << QStringLiteral("OLD.%1 IS NOT NEW.%1").arg(quoteIdent(c));
    return '(' + changed.join(QStringLiteral(" OR ")) + ')';
}

// The position of the ON of a stored trigger's (or index's) head; -1 when there is none.
int onClauseOf(const QList<Token>& t) {
    for (int k = 0; k < t.size(); ++k) {
        if (t[k].is("begin")) return -1;
        if (t[k].is("on")) return k + 1 < t.size() && t[k + 1].isName() ? k : -1;
    }
    return -1;
}

// An ORDER other than 1 in a trigger's SQLite text: "/*__vix_order n*/" after its head.
constexpr const char* kOrderMark = "/*__vix_order ";

struct BodyStatement {
    QString text;       // SQLite text of one data statement
    QString condition;  // the IF condition it runs under, empty when none
    int variable = -1;  // an assignment: the variable it sets (text between kValueHead and kValueTail)
    int block = 0;      // the IF it stands under, numbered from 1; 0 for none
    bool into = false;  // the assignment is a SELECT ... INTO: its query's rows decide
};

// An assignment's value as a query for the expression rules: "SELECT CAST( value AS type ) AS
// __vix_value", whose select item becomes __vix_var_set's argument.
constexpr const char* kValueHead = "SELECT ";
constexpr const char* kValueTail = " AS __vix_value";

class TriggerParser : TokenCursor {
public:
    TriggerParser(const QString& sql, const TableColumns& columns, const TriggerExpressions& expressions)
        : TokenCursor(sql), columns_(columns), expressions_(expressions) {}

    TriggerDefinition parse() {
        TriggerDefinition d;
        if (!word("create") && !word("alter")) syntax();
        expect("trigger");
        d.name = qualifiedName();
        if (word("after")) d.timing = QStringLiteral("AFTER");
        else if (word("before")) d.timing = QStringLiteral("BEFORE");
        else unsupported(QStringLiteral("a time other than BEFORE or AFTER"));
        if (word("insert")) d.event = QStringLiteral("INSERT");
        else if (word("delete")) d.event = QStringLiteral("DELETE");
        else if (word("update")) {
            d.event = QStringLiteral("UPDATE");
            if (word("of")) {
                do {
                    d.updateColumns << name();
                } while (punct(","));
            }
        } else {
            syntax();
        }
        if (at().isPunct(",")) unsupported(QStringLiteral("several events"));
        if (word("order")) {
            bool whole = false;
            d.order = at().text.toInt(&whole);
            if (at().kind != TokenKind::Number || !whole || d.order < 1) syntax();
            ++i_;
        }
        expect("on");
        d.table = qualifiedName();
        if (word("referencing")) {
            for (;;) {
                if (word("old")) {
                    word("as");
                    oldName_ = name();
                } else if (word("new")) {
                    word("as");
                    newName_ = name();
                } else {
                    break;
                }
            }
        }
        // Without FOR EACH ROW, SQL Anywhere makes a statement-level trigger.
        if (!word("for")) unsupported(QStringLiteral("no FOR EACH ROW (a statement-level trigger)"));
        expect("each");
        if (word("statement")) unsupported(QStringLiteral("FOR EACH STATEMENT"));
        expect("row");
        QString when;
        if (word("when")) {
            if (!at().isPunct("(")) syntax();
            const int open = i_;
            const int close = matchParen(open);
            when = render(open, close + 1);
            i_ = close + 1;
        }

        name_ = d.name.toLower();
        QList<BodyStatement> body;
        int ifBlocks = 0;
        bool plainStatements = false;
        if (word("begin")) {
            parseBlock(body, QString(), &ifBlocks, &plainStatements);
            // parseBlock stops at the END of BEGIN ... END
            expect("end");
        } else {
            parseStatement(body, QString(), &ifBlocks, &plainStatements);
        }
        while (punct(";")) {}
        if (i_ < t_.size()) syntax();
        // The whole body is one IF: its condition, evaluated once, decides for the row.
        const bool wholeBodyIf = ifBlocks == 1 && !plainStatements && !body.isEmpty();
        if (!wholeBodyIf) holdConditions(body);

        // The body's statements and conditions evaluate by SQL Anywhere's rules.
        auto expression = [&](const QString& text, bool condition) {
            return expressions_ ? expressions_(text, condition, d.table, vars_) : text;
        };
        for (BodyStatement& s : body) {
            s.text = expression(s.text, false);
            if (!s.condition.isEmpty()) s.condition = expression(s.condition, true);
            if (s.variable >= 0) s.text = s.into ? intoAssignment(s.text, s.variable) : assignment(s.text, s.variable);
        }
        if (!when.isEmpty()) when = '(' + expression(when, true) + ')';

        QStringList conditions;
        if (d.timing == QLatin1String("AFTER") && d.event == QLatin1String("UPDATE")) {
            // The server fires an AFTER UPDATE trigger only when a value really changed: one
            // of the listed columns, or any column of a plain AFTER UPDATE trigger.
            if (!d.updateColumns.isEmpty()) {
                conditions << listedChangeCondition(d.updateColumns);
            } else {
                conditions << QLatin1String(kAnyChangeBegin) +
                                  anyChangeCondition(columns_ ? columns_(d.table) : QStringList()) +
                                  QLatin1String(kAnyChangeEnd);
            }
        }
        if (!when.isEmpty()) conditions << when;
        if (wholeBodyIf) {
            conditions << '(' + body.first().condition + ')';
            for (BodyStatement& s : body) s.condition.clear();
        }

        QString out = QStringLiteral("CREATE TRIGGER %1 %2 %3").arg(quoteIdent(d.name), d.timing, d.event);
        if (!d.updateColumns.isEmpty()) {
            QStringList cols;
            for (const QString& c : d.updateColumns) cols << quoteIdent(c);
            out += QStringLiteral(" OF ") + cols.join(',');
        }
        out += QStringLiteral(" ON %1 FOR EACH ROW").arg(quoteIdent(d.table));
        if (d.order != 1) out += QStringLiteral(" %1%2*/").arg(QLatin1String(kOrderMark)).arg(d.order);
        if (!conditions.isEmpty()) out += QStringLiteral(" WHEN ") + conditions.join(QStringLiteral(" AND "));
        out += QStringLiteral(" BEGIN ");
        if (body.isEmpty()) out += QStringLiteral("SELECT 1; ");
        for (const BodyStatement& s : body)
            out += (s.condition.isEmpty() ? s.text : conditioned(s.text, s.condition)) + QStringLiteral("; ");
        out += QStringLiteral("END");
        // A value taken from a subquery fails on several rows here too, as on the server.
        d.sqliteSql = guardScalarSubqueries(variableReads(out));
        return d;
    }

private:
    [[noreturn]] void unsupported(const QString& what) const {
        throw Error(QStringLiteral("A trigger with %1 is not supported by the embedded server").arg(what), sql_);
    }
    // [owner.]name: the name without its owner.
    QString qualifiedName() {
        QString n = name();
        if (punct(".")) n = name();
        return n;
    }
    bool isOwner(int k) const {
        if (k + 2 >= t_.size() || !t_[k].isName() || !t_[k + 1].isPunct(".") || !t_[k + 2].isName())
            return false;
        const QString v = t_[k].value();
        return v.compare(QLatin1String("dba"), Qt::CaseInsensitive) == 0 ||
               v.compare(QLatin1String("sys"), Qt::CaseInsensitive) == 0;
    }

    // SQLite text of tokens [from, to): owners dropped, row names as OLD/NEW, variables
    // replaced by their expressions, strings re-quoted without escapes.
    QString render(int from, int to) const {
        QString out;
        int gapAt = -1;  // the token whose leading blank decides the blank before the next one
        for (int k = from; k < to; ++k) {
            const Token& tk = t_[k];
            if (gapAt < 0) gapAt = k;
            if (isOwner(k)) { ++k; continue; }  // skips the owner and its dot
            if (!out.isEmpty() && gapAt > 0 && t_[gapAt - 1].end() < t_[gapAt].pos) out += ' ';
            gapAt = -1;
            const bool dotAfter = k + 1 < t_.size() && t_[k + 1].isPunct(".");
            const bool dotBefore = k > from && t_[k - 1].isPunct(".");
            if (tk.isName() && dotAfter && !oldName_.isEmpty() &&
                tk.value().compare(oldName_, Qt::CaseInsensitive) == 0) {
                out += QStringLiteral("OLD");
            } else if (tk.isName() && dotAfter && !newName_.isEmpty() &&
                       tk.value().compare(newName_, Qt::CaseInsensitive) == 0) {
                out += QStringLiteral("NEW");
            } else if (tk.kind == TokenKind::Identifier && !dotAfter && !dotBefore &&
                       !(k + 1 < t_.size() && t_[k + 1].isPunct("(")) && variable(tk.text) >= 0) {
                // Read before any assignment, a variable is NULL.
                const int v = variable(tk.text);
                out += assigned_.contains(v) ? read(v) : QStringLiteral("NULL");
            } else if (tk.kind == TokenKind::String) {
                out += quoteString(tk.value());
            } else {
                out += tk.text;
            }
        }
        return out;
    }

    // The end of the statement starting at i_: the next ';' outside parentheses, or an END.
    int statementEnd() const {
        int depth = 0;
        for (int k = i_; k < t_.size(); ++k) {
            if (t_[k].isPunct("(")) ++depth;
            else if (t_[k].isPunct(")")) --depth;
            else if (depth == 0 && (t_[k].isPunct(";") || t_[k].is("end"))) return k;
        }
        return int(t_.size());
    }

    void parseBlock(QList<BodyStatement>& out, const QString& condition, int* ifBlocks, bool* plain) {
        for (;;) {
            while (punct(";")) {}
            if (atEnd()) syntax();
            if (at().is("end") || at().is("else") || at().is("elseif")) return;
            parseStatement(out, condition, ifBlocks, plain);
        }
    }

    void parseStatement(QList<BodyStatement>& out, const QString& condition, int* ifBlocks, bool* plain) {
        if (word("declare")) {
            if (at(1).is("cursor") || at(1).is("exception") || at().is("local"))
                unsupported(QStringLiteral("DECLARE of a cursor, an exception or a table"));
            QStringList names{name()};
            while (punct(",")) names << name();
            const int e = statementEnd();
            int typeEnd = i_;
            while (typeEnd < e && !t_[typeEnd].isPunct("=") && !t_[typeEnd].is("default")) ++typeEnd;
            if (typeEnd == i_) syntax();
            const QString type = sliceText(sql_, t_, i_, typeEnd);
            QList<int> declared;
            for (const QString& n : names) declared << declare(n, type);
            if (typeEnd < e) {
                if (!condition.isEmpty()) unsupported(QStringLiteral("assignments inside IF"));
                if (typeEnd + 1 == e) syntax();
                const QString value = '(' + render(typeEnd + 1, e) + ')';
                for (int v : declared) assign(out, v, value, plain);
            }
            i_ = e;
            return;
        }
        if (at().is("set")) {
            if (!condition.isEmpty()) unsupported(QStringLiteral("assignments inside IF"));
            ++i_;
            const QString v = name().toLower();
            if (at().isPunct(".")) unsupported(QStringLiteral("an assignment to a column of a row (SET %1.%2 = ...)")
                                                   .arg(v, t_.value(i_ + 1).text));
            if (!punct("=")) syntax();
            const int e = statementEnd();
            if (e == i_) syntax();
            assign(out, declared(v), '(' + render(i_, e) + ')', plain);
            i_ = e;
            return;
        }
        if (at().is("select")) {
            if (!condition.isEmpty()) unsupported(QStringLiteral("SELECT ... INTO inside IF"));
            const int start = i_ + 1;
            const int e = statementEnd();
            int into = -1;
            int depth = 0;
            for (int k = start; k < e; ++k) {
                if (t_[k].isPunct("(")) ++depth;
                else if (t_[k].isPunct(")")) --depth;
                else if (depth == 0 && t_[k].is("into")) { into = k; break; }
            }
            if (into < 0 || into + 1 >= e || !t_[into + 1].isName())
                unsupported(QStringLiteral("a SELECT that does not fill one variable"));
            if (into + 2 < e && t_[into + 2].isPunct(","))
                unsupported(QStringLiteral("SELECT ... INTO several variables"));
            // The query's one column, converted to the variable's type, is what it assigns.
            const int v = declared(t_[into + 1].value());
            const QString query = QStringLiteral("SELECT %1 %2").arg(render(start, into), render(into + 2, e));
            // Declared without a value, the variable is NULL at each firing until assigned: a
            // query that finds no row leaves it so, not as an earlier firing left it.
            if (!assigned_.contains(v)) assign(out, v, QStringLiteral("NULL"), plain);
            BodyStatement s;
            s.text = QStringLiteral("SELECT CAST( __vix_v AS %1 ) AS __vix_value FROM ( %2 ) AS __vix_q ( __vix_v )")
                         .arg(vars_[v].type, query);
            s.variable = v;
            s.into = true;
            out.append(s);
            assigned_.insert(v);
            *plain = true;
            i_ = e;
            return;
        }
        if (word("if")) {
            if (!condition.isEmpty()) unsupported(QStringLiteral("nested IF"));
            const int condStart = i_;
            int depth = 0;
            while (!atEnd() && !(depth == 0 && at().is("then"))) {
                if (at().isPunct("(")) ++depth;
                else if (at().isPunct(")")) --depth;
                ++i_;
            }
            if (atEnd()) syntax();
            const QString cond = render(condStart, i_);
            expect("then");
            ++*ifBlocks;
            const int first = int(out.size());
            parseBlock(out, cond, ifBlocks, plain);
            for (int k = first; k < out.size(); ++k) out[k].block = *ifBlocks;
            if (at().is("else") || at().is("elseif")) unsupported(QStringLiteral("ELSE"));
            expect("end");
            expect("if");
            return;
        }
        if (at().is("update") || at().is("insert") || at().is("delete")) {
            const int e = statementEnd();
            out.append({render(i_, e), condition});
            if (condition.isEmpty()) *plain = true;
            i_ = e;
            return;
        }
        const int labelled = at().isName() && at(1).isPunct(":") ? 2 : 0;   // "lbl: LOOP" is a LOOP
        unsupported(QStringLiteral("the statement '%1' in its body").arg(at(labelled).text));
    }

    // A data statement that runs only where `condition` holds.
    QString conditioned(const QString& statement, const QString& condition) const {
        const QList<Token> t = tokenize(statement);
        int depth = 0, where = -1, values = -1, select = -1;
        for (int k = 0; k < t.size(); ++k) {
            if (t[k].isPunct("(")) ++depth;
            else if (t[k].isPunct(")")) --depth;
            else if (depth == 0 && t[k].is("where") && where < 0) where = k;
            else if (depth == 0 && t[k].is("values") && values < 0) values = k;
            else if (depth == 0 && t[k].is("select") && select < 0) select = k;
        }
        const QString cond = '(' + condition + ')';
        if (t.first().is("insert")) {
            if (values >= 0 && values + 1 < t.size() && t[values + 1].isPunct("(") &&
                t.last().isPunct(")")) {
                return statement.left(t[values].pos) + QStringLiteral("SELECT ") +
                       statement.mid(t[values + 1].end(), t.last().pos - t[values + 1].end()) +
                       QStringLiteral(" WHERE ") + cond;
            }
            if (select >= 0)
                return statement.left(t[select].pos) + QStringLiteral("SELECT * FROM (") +
                       statement.mid(t[select].pos) + QStringLiteral(") WHERE ") + cond;
            unsupported(QStringLiteral("this INSERT inside IF"));
        }
        if (where >= 0)
            return statement.left(t[where].end()) + QStringLiteral(" (") +
                   statement.mid(t[where].end()) + QStringLiteral(") AND ") + cond;
        return statement + QStringLiteral(" WHERE ") + cond;
    }

    // --- variables ---------------------------------------------------------------------------

    int variable(const QString& name) const {
        const QString n = name.toLower();
        for (int k = 0; k < vars_.size(); ++k)
            if (vars_[k].name == n) return k;
        return -1;
    }
    int declared(const QString& name) const {
        const int v = variable(name);
        if (v < 0) throw Error(QStringLiteral("Variable '%1' not found").arg(name), sql_);
        return v;
    }
    int declare(const QString& name, const QString& type) {
        if (variable(name) >= 0) throw Error(QStringLiteral("Item '%1' already exists").arg(name), sql_);
        // A string keeps its whole value: the width of a string variable is not applied here.
        const QList<Token> w = tokenize(type);
        const bool text = !w.isEmpty() && (w[0].is("char") || w[0].is("character") || w[0].is("varchar") ||
                                           w[0].is("text") || (w[0].is("long") && w.size() > 1 && w[1].is("varchar")));
        vars_.append({name.toLower(), text ? QStringLiteral("long varchar") : type});
        return int(vars_.size()) - 1;
    }
    // The variable as the expression rules read it.
    static QString read(int v) { return QStringLiteral("%1.v%2").arg(QLatin1String(kTriggerVariableRow)).arg(v); }
    // The variable's key among the connection's kept values.
    QString key(int v) const { return quoteString(name_ + '.' + vars_[v].name); }

    // SET v = value: a statement of the body, converting to the variable's type.
    void assign(QList<BodyStatement>& out, int v, const QString& value, bool* plain) {
        BodyStatement s;
        s.text = QLatin1String(kValueHead) + QStringLiteral("CAST( %1 AS %2 )").arg(value, vars_[v].type) +
                 QLatin1String(kValueTail);
        s.variable = v;
        out.append(s);
        assigned_.insert(v);
        *plain = true;
    }
    // The assignment's query, with its expression made by the rules, as the statement keeping it.
    QString assignment(const QString& query, int v) const {
        const QLatin1String head(kValueHead), tail(kValueTail);
        if (!query.startsWith(head) || !query.endsWith(tail))
            throw Error(QStringLiteral("The assignment to '%1' could not be translated").arg(vars_[v].name), sql_);
        return QStringLiteral("SELECT __vix_var_set(%1, %2)")
            .arg(key(v), query.mid(head.size(), query.size() - head.size() - tail.size()));
    }
    // SELECT ... INTO: a row assigns its value; no row leaves the variable as it was (the
    // server's "Row not found" warning), several fail.
    QString intoAssignment(const QString& query, int v) const {
        return QStringLiteral("SELECT __vix_var_set(%1, __vix_into(__vix_value)) FROM (%2) HAVING count(*) > 0")
            .arg(key(v), query);
    }
    // Several statements under one IF: its condition is evaluated once, before the first of
    // them, as the server evaluates it, not again after each statement has changed the tables.
    void holdConditions(QList<BodyStatement>& body) {
        for (int k = 0; k < body.size(); ++k) {
            const int b = body[k].block;
            int n = k;
            while (n < body.size() && b != 0 && body[n].block == b) ++n;
            if (n - k < 2) continue;
            const int v = declare(QStringLiteral("#if%1").arg(b), QStringLiteral("integer"));
            QList<BodyStatement> held;
            bool plain = false;
            assign(held, v, QStringLiteral("CASE WHEN ( %1 ) THEN 1 ELSE 0 END").arg(body[k].condition), &plain);
            for (int j = k; j < n; ++j) body[j].condition = read(v) + QStringLiteral(" = 1");
            body.insert(k, held.first());
            k = n;
        }
    }
    // Each variable read in the trigger's text as the function reading its kept value.
    QString variableReads(const QString& text) const {
        if (vars_.isEmpty()) return text;
        const QList<Token> t = tokenize(text);
        QString out;
        int copied = 0;
        for (int k = 0; k + 2 < t.size(); ++k) {
            if (!t[k].is(kTriggerVariableRow) || !t[k + 1].isPunct(".")) continue;
            bool ok = false;
            const int v = t[k + 2].text.mid(1).toInt(&ok);
            if (!ok || v < 0 || v >= vars_.size()) continue;
            out += text.mid(copied, t[k].pos - copied) + QStringLiteral("__vix_var(%1)").arg(key(v));
            copied = t[k + 2].end();
            k += 2;
        }
        return out + text.mid(copied);
    }

    TableColumns columns_;
    TriggerExpressions expressions_;
    QString oldName_, newName_;
    QString name_;                    // the trigger's, lower case
    QList<TriggerVariable> vars_;
    QSet<int> assigned_;              // the variables assigned so far, in the body's order
};

}  // namespace

TriggerSlot triggerSlotOf(const QString& sqliteSql) {
    TriggerSlot slot;
    QList<Token> t;
    try {
        t = tokenize(sqliteSql);
    } catch (const Error&) {
        return slot;
    }
    if (t.size() > 4) {
        slot.timing = t[3].text.toUpper();
        slot.event = t[4].text.toUpper();
        if (t.size() > 5 && t[5].is("of")) slot.event += QStringLiteral(" OF");
    }
    const qsizetype mark = sqliteSql.indexOf(QLatin1String(kOrderMark));
    const qsizetype begin = sqliteSql.indexOf(QLatin1String(" BEGIN "));
    if (mark >= 0 && (begin < 0 || mark < begin)) {
        const qsizetype from = mark + qsizetype(strlen(kOrderMark));
        slot.order = sqliteSql.mid(from, sqliteSql.indexOf('*', from) - from).toInt();
    }
    return slot;
}

TriggerSlot triggerSlotOf(const TriggerDefinition& d) {
    return {d.timing, d.updateColumns.isEmpty() ? d.event : d.event + QStringLiteral(" OF"), d.order};
}

QString anyChangeCondition(const QStringList& columns) {
    QStringList changed;
    for (const QString& c : columns) changed << QStringLiteral("OLD.%1 IS NOT NEW.%1").arg(quoteIdent(c));
    if (changed.isEmpty()) changed << QStringLiteral("1");
    return '(' + changed.join(QStringLiteral(" OR ")) + ')';
}

QString triggerOnTable(const QString& sqliteSql, const QString& table) {
    const QList<Token> t = tokenize(sqliteSql);
    const int on = onClauseOf(t);
    if (on < 0) return sqliteSql;
    const Token& name = t[on + 1];
    return sqliteSql.left(name.pos) + quoteIdent(table) + sqliteSql.mid(name.end());
}

QString temporaryTriggerCopy(const QString& sqliteSql, const QString& name) {
    const QList<Token> t = tokenize(sqliteSql);
    const int on = onClauseOf(t);
    if (on < 0 || t.size() < 3 || !t[0].is("create") || !t[1].is("trigger")) return {};
    const Token& table = t[on + 1];
    return QStringLiteral("CREATE TEMP TRIGGER ") + quoteIdent(name) + sqliteSql.mid(t[2].end(), table.pos - t[2].end()) +
           QStringLiteral("main.") + sqliteSql.mid(table.pos);
}

QString triggerColumnRenamed(const QString& sqliteSql, const QString& from, const QString& to,
                             const QStringList& columns) {
    const QList<Token> t = tokenize(sqliteSql);
    const int on = onClauseOf(t);
    if (on < 0) return sqliteSql;
    int of = -1;
    for (int k = 0; k < on && of < 0; ++k)
        if (t[k].is("of")) of = k;
    Splicer head(sqliteSql);
    QStringList before, after;
    for (int k = of < 0 ? on : of + 1; k < on; ++k) {
        if (!t[k].isName()) continue;
        before << t[k].value();
        const bool renamed = t[k].value().compare(from, Qt::CaseInsensitive) == 0;
        after << (renamed ? to : t[k].value());
        if (renamed) head.replace(t[k], quoteIdent(to));
    }
    QString out = head.result();
    if (before != after) {
        const QString was = QStringLiteral(" WHEN ") + listedChangeCondition(before);
        if (const qsizetype at = out.indexOf(was); at >= 0)
            out.replace(at, was.size(), QStringLiteral(" WHEN ") + listedChangeCondition(after));
    }
    const qsizetype b = out.indexOf(QLatin1String(kAnyChangeBegin));
    if (b >= 0) {
        const qsizetype start = b + qsizetype(strlen(kAnyChangeBegin));
        const qsizetype e = out.indexOf(QLatin1String(kAnyChangeEnd), start);
        if (e >= 0) out = out.left(start) + anyChangeCondition(columns) + out.mid(e);
    }
    return out;
}

TriggerDefinition translateTrigger(const QString& sql, const TableColumns& columns,
                                   const TriggerExpressions& expressions) {
    return TriggerParser(sql, columns, expressions).parse();
}

}  // namespace server
