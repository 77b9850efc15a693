#include "server/trigger_translate.h"

#include "server/dml_rewrite.h"
#include "server/lexer.h"
#include "server/server.h"
#include "server/token_cursor.h"

#include <QHash>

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

struct BodyStatement {
    QString text;       // SQLite text of one data statement
    QString condition;  // the IF condition it runs under, empty when none
};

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
            if (at().kind != TokenKind::Number) syntax();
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

        // The body's statements and conditions evaluate by SQL Anywhere's rules.
        auto expression = [&](const QString& text, bool condition) {
            return expressions_ ? expressions_(text, condition, d.table) : text;
        };
        for (BodyStatement& s : body) {
            s.text = expression(s.text, false);
            if (!s.condition.isEmpty()) s.condition = expression(s.condition, true);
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
        if (ifBlocks == 1 && !plainStatements && !body.isEmpty()) {
            // The whole body is one IF: its condition, evaluated once, decides for the row.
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
        if (!conditions.isEmpty()) out += QStringLiteral(" WHEN ") + conditions.join(QStringLiteral(" AND "));
        out += QStringLiteral(" BEGIN ");
        if (body.isEmpty()) out += QStringLiteral("SELECT 1; ");
        for (const BodyStatement& s : body)
            out += (s.condition.isEmpty() ? s.text : conditioned(s.text, s.condition)) + QStringLiteral("; ");
        out += QStringLiteral("END");
        // A value taken from a subquery fails on several rows here too, as on the server.
        d.sqliteSql = guardScalarSubqueries(out);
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
                       !(k + 1 < t_.size() && t_[k + 1].isPunct("(")) &&
                       vars_.contains(tk.text.toLower())) {
                out += '(' + vars_.value(tk.text.toLower()) + ')';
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
            const QString v = name().toLower();
            i_ = statementEnd();
            vars_[v] = QStringLiteral("NULL");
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
            const QString value = render(i_, e);
            vars_[v] = value;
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
            const QString v = t_[into + 1].value().toLower();
            const QString value = QStringLiteral("SELECT ") + render(start, into) + ' ' + render(into + 2, e);
            vars_[v] = value;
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
            parseBlock(out, cond, ifBlocks, plain);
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
        unsupported(QStringLiteral("the statement '%1' in its body").arg(at().text));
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

    TableColumns columns_;
    TriggerExpressions expressions_;
    QString oldName_, newName_;
    QHash<QString, QString> vars_;  // lower-case name -> SQLite expression
};

}  // namespace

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
