#include "server/stored_functions.h"

#include "server/dml_rewrite.h"
#include "server/expressions.h"
#include "server/extensions.h"
#include "server/lexer.h"
#include "server/statement_cache.h"
#include "server/token_cursor.h"

#include <QRegularExpression>
#include <QSet>
#include <functional>
#include <memory>
#include <sqlite3.h>

namespace server {

namespace {

// SQL Anywhere text of one expression, query or statement of the body, each variable
// replaced by a marker; `uses` holds the variables' numbers in the markers' order. `sqlite`
// is the text as compiled for a connection.
struct Piece {
    QString text;
    QList<int> uses;
    QString sqlite;
};

struct Step {
    enum Kind { Assign, Return, Query, Exec, If, Block } kind = Exec;
    Piece piece;                 // Assign, Return, Query, Exec
    QList<int> targets;          // Assign: one; Query: the INTO list
    QList<Piece> conditions;     // If: one for each branch with a condition
    QList<QList<Step>> branches; // If: one for each condition, then the ELSE; Block: one
};

struct Definition {
    QString name;
    QStringList variables;       // lower case: the parameters first
    int parameters = 0;
    QString returnType;
    QList<Step> body;
};

class FunctionParser : TokenCursor {
public:
    explicit FunctionParser(const QString& sql) : TokenCursor(sql) {
        refuseTooDeep(t_, sql);   // a body kept by an earlier build included
        while (!t_.isEmpty() && t_.last().isPunct(";")) t_.removeLast();
    }

    Definition parse() {
        expect("create");
        expect("function");
        d_.name = name();
        if (punct(".")) d_.name = name();
        if (!punct("(")) syntax();
        if (!punct(")")) {
            do {
                if (word("out") || word("inout")) unsupported(QStringLiteral("An OUT parameter"));
                word("in");
                addVariable(name());
                skipType({",", ")"}, {"default"});
                if (at().is("default")) unsupported(QStringLiteral("A parameter's DEFAULT"));
            } while (punct(","));
            if (!punct(")")) syntax();
        }
        d_.parameters = int(d_.variables.size());
        expect("returns");
        const int typeStart = i_;
        skipType({}, {"begin", "deterministic", "not", "on", "as", "external", "language", "url"});
        if (i_ == typeStart) syntax();
        d_.returnType = sliceText(sql_, t_, typeStart, i_);
        if (word("not")) expect("deterministic");
        else word("deterministic");
        if (at().is("on") && at(1).is("exception")) unsupported(QStringLiteral("ON EXCEPTION RESUME"));
        if (!word("begin")) unsupported(QStringLiteral("A function body other than BEGIN ... END"));
        word("atomic");
        d_.body = list();
        expect("end");
        if (i_ < t_.size()) syntax();
        return d_;
    }

private:
    [[noreturn]] void unsupported(const QString& what) const {
        throw Error(QStringLiteral("%1 in a stored function is not supported by the embedded server").arg(what), sql_);
    }

    void addVariable(const QString& v) {
        if (d_.variables.contains(v.toLower())) throw Error(QStringLiteral("Item '%1' already exists").arg(v), sql_);
        d_.variables << v.toLower();
    }
    int variable(const QString& v) const {
        const int k = int(d_.variables.indexOf(v.toLower()));
        if (k < 0) throw Error(QStringLiteral("Variable '%1' not found").arg(v), sql_);
        return k;
    }

    // A data type: words and one parenthesised size, up to one of `stops` (punctuation, at
    // the outer level) or `words`.
    void skipType(std::initializer_list<const char*> stops, std::initializer_list<const char*> words) {
        for (; !atEnd(); ++i_) {
            for (const char* s : stops)
                if (at().isPunct(s)) return;
            for (const char* w : words)
                if (at().is(w)) return;
            if (at().isPunct(";") || at().isPunct("=")) return;
            if (at().isPunct("(")) i_ = matchParen(i_);
        }
    }

    // Where the statement or condition from i_ ends: a ';', or END, ELSE or ELSEIF of the
    // body (not of a CASE or an IF expression within it), or THEN when `then`.
    int extentEnd(bool then) const {
        int depth = 0;
        QList<char> open;   // 'c' CASE ... END, 'i' IF ... ENDIF | END IF
        for (int k = i_; k < t_.size(); ++k) {
            const Token& tk = t_[k];
            if (tk.isPunct("(")) ++depth;
            else if (tk.isPunct(")")) --depth;
            if (depth > 0) continue;
            if (tk.is("case")) { open << 'c'; continue; }
            if (tk.is("if") && k > i_) { open << 'i'; continue; }
            if (!open.isEmpty()) {
                if (tk.is("endif") && open.last() == 'i') open.removeLast();
                else if (tk.is("end") && open.last() == 'i' && k + 1 < t_.size() && t_[k + 1].is("if")) { open.removeLast(); ++k; }
                else if (tk.is("end") && open.last() == 'c') open.removeLast();
                continue;
            }
            if (tk.isPunct(";") || tk.is("end") || tk.is("else") || tk.is("elseif")) return k;
            if (then && tk.is("then")) return k;
        }
        return int(t_.size());
    }

    // Tokens [from, to) as SQL Anywhere text, each variable replaced by a marker.
    Piece piece(int from, int to) const {
        Piece p;
        for (int k = from; k < to; ++k) {
            const Token& tk = t_[k];
            if (k > from) {
                const QStringView gap = QStringView(sql_).mid(t_[k - 1].end(), tk.pos - t_[k - 1].end());
                p.text += gap.trimmed().isEmpty() ? gap.toString() : QStringLiteral(" ");
            }
            const bool dotted = (k > 0 && t_[k - 1].isPunct(".")) || (k + 1 < t_.size() && t_[k + 1].isPunct("."));
            const bool called = k + 1 < t_.size() && t_[k + 1].isPunct("(");
            if (tk.kind == TokenKind::Identifier && !dotted && !called && d_.variables.contains(tk.text.toLower())) {
                p.text += QLatin1Char('?');
                p.uses << int(d_.variables.indexOf(tk.text.toLower()));
            } else {
                if (tk.kind == TokenKind::Parameter) throw Error(QStringLiteral("Syntax error near '?'"), sql_);
                p.text += tk.text;
            }
        }
        return p;
    }
    Piece wrapped(const QString& before, int from, int to, const QString& after) const {
        Piece p = piece(from, to);
        p.text = before + p.text + after;
        return p;
    }

    QList<Step> list() {
        QList<Step> out;
        for (;;) {
            while (punct(";")) {}
            if (atEnd()) syntax();
            if (at().is("end") || at().is("else") || at().is("elseif")) return out;
            statement(out);
        }
    }

    void statement(QList<Step>& out) {
        Step s;
        if (word("declare")) {
            if (at(1).is("cursor") || at(1).is("exception") || at().is("local"))
                unsupported(QStringLiteral("DECLARE of a cursor, an exception or a table"));
            const QString v = name();
            addVariable(v);
            skipType({}, {"default", "end", "else", "elseif"});
            if (punct("=") || word("default")) {
                const int e = extentEnd(false);
                s.kind = Step::Assign;
                s.piece = wrapped(QStringLiteral("SELECT "), i_, e, {});
                s.targets << variable(v);
                i_ = e;
                out << s;
            }
            return;
        }
        if (word("set")) {
            const QString v = name();
            if (!punct("=")) syntax();
            const int e = extentEnd(false);
            if (e == i_) syntax();
            s.kind = Step::Assign;
            s.targets << variable(v);
            s.piece = wrapped(QStringLiteral("SELECT "), i_, e, {});
            i_ = e;
            out << s;
            return;
        }
        if (word("return")) {
            const int e = extentEnd(false);
            s.kind = Step::Return;
            s.piece = e == i_ ? Piece{QStringLiteral("SELECT NULL"), {}, {}}
                              : wrapped(QStringLiteral("SELECT CAST( "), i_, e, QStringLiteral(" AS ") + d_.returnType + QStringLiteral(" )"));
            i_ = e;
            out << s;
            return;
        }
        if (at().is("select")) {
            const int e = extentEnd(false);
            int into = -1, depth = 0;
            for (int k = i_; k < e; ++k) {
                if (t_[k].isPunct("(")) ++depth;
                else if (t_[k].isPunct(")")) --depth;
                else if (depth == 0 && t_[k].is("into")) { into = k; break; }
            }
            if (into < 0) unsupported(QStringLiteral("A SELECT without INTO"));
            int k = into + 1;
            for (;;) {
                if (k >= e || !t_[k].isName()) syntax();
                s.targets << variable(t_[k].value());
                ++k;
                if (k < e && t_[k].isPunct(",")) { ++k; continue; }
                break;
            }
            s.kind = Step::Query;
            Piece head = piece(i_, into), tail = piece(k, e);
            s.piece.text = head.text + QLatin1Char(' ') + tail.text;
            s.piece.uses = head.uses + tail.uses;
            i_ = e;
            out << s;
            return;
        }
        if (at().is("insert") || at().is("update") || at().is("delete")) {
            const int e = extentEnd(false);
            s.kind = Step::Exec;
            s.piece = piece(i_, e);
            i_ = e;
            out << s;
            return;
        }
        if (word("if")) {
            s.kind = Step::If;
            for (;;) {
                const int e = extentEnd(true);
                if (e == i_ || e >= t_.size() || !t_[e].is("then")) syntax();
                s.conditions << wrapped(QStringLiteral("SELECT CASE WHEN ( "), i_, e, QStringLiteral(" ) THEN 1 ELSE 0 END"));
                i_ = e + 1;
                s.branches << list();
                if (word("elseif")) continue;
                if (word("else")) s.branches << list();
                break;
            }
            expect("end");
            expect("if");
            out << s;
            return;
        }
        if (word("begin")) {
            s.kind = Step::Block;
            s.branches << list();
            expect("end");
            out << s;
            return;
        }
        // A label ("lbl: LOOP"): the statement it labels is the one refused.
        const int labelled = at().isName() && at(1).isPunct(":") ? 2 : 0;
        unsupported(QStringLiteral("The statement '%1'").arg(at(labelled).text.toUpper()));
    }

    Definition d_;
};

QString keptDefinition(StatementContext& ctx, const QString& name) {
    if (!storedFunctionNames(ctx).contains(name.toLower())) return {};
    return scalar(ctx.db(), QStringLiteral("SELECT proc_defn FROM main.__vix_procedure WHERE proc_name = ?1"), {name})
        .toString();
}

// --- compiling for a connection ------------------------------------------------------------

// Names being compiled on this thread: a function that calls itself is registered once its
// own compilation ends.
thread_local QSet<QString> compiling;

void compilePiece(StatementContext& ctx, const Definition& d, Piece& p) {
    StatementContext sub{ctx.engine, ctx.conn, p.text, {}, tokenize(p.text)};
    sub.runsStoredFunctions = true;
    // A variable named like a column of a table the piece reads would be taken for that
    // column on the server; this server does not tell them apart.
    for (const Token& tk : sub.tokens) {
        if (!tk.isName()) continue;
        if (const TableInfo* table = ctx.table(tk.value()))
            for (const QString& v : d.variables)
                if (table->column(v))
                    throw Error(QStringLiteral("The variable '%1' of the stored function '%2', named like a column of '%3', is "
                                               "not supported by the embedded server").arg(v, d.name, table->name),
                                p.text);
    }
    prepareStoredFunctions(sub);
    const QString translated = translateExpressions(sub, p.text);
    sub.sql = translated;
    sub.tokens = tokenize(translated);
    const DmlPlan plan = planDml(sub);
    if (!plan.snapshot.isEmpty())
        throw Error(QStringLiteral("An UPDATE setting columns of several tables in a stored function is not supported by "
                                   "the embedded server"), p.text);
    p.sqlite = plan.text;
    if (!sub.cacheable) ctx.cacheable = false;
}

void compileSteps(StatementContext& ctx, const Definition& d, QList<Step>& steps) {
    for (Step& s : steps) {
        if (s.kind != Step::If && s.kind != Step::Block) compilePiece(ctx, d, s.piece);
        for (Piece& c : s.conditions) compilePiece(ctx, d, c);
        for (QList<Step>& b : s.branches) compileSteps(ctx, d, b);
    }
}

// --- running ---------------------------------------------------------------------------------

struct Frame {
    QVariantList values;
    bool returned = false;
    QVariant result;
};

Result run(sqlite3* db, const Piece& p, const Frame& f) {
    QVariantList params;
    for (int u : p.uses) params << f.values.value(u);
    return runSql(db, p.sqlite, params, p.text);
}

QVariant first(const Result& r) { return r.rows.isEmpty() || r.rows[0].isEmpty() ? QVariant() : r.rows[0][0]; }

void runSteps(sqlite3* db, const QList<Step>& steps, Frame& f) {
    for (const Step& s : steps) {
        if (f.returned) return;
        switch (s.kind) {
        case Step::Assign: f.values[s.targets[0]] = first(run(db, s.piece, f)); break;
        case Step::Return:
            f.result = first(run(db, s.piece, f));
            f.returned = true;
            return;
        case Step::Query: {
            const Result r = run(db, s.piece, f);
            if (r.rows.size() > 1) throw Error(QStringLiteral("SELECT returns more than one row"), s.piece.text);
            if (r.rows.isEmpty()) break;   // no row: the variables keep their values
            if (r.rows[0].size() != s.targets.size())
                throw Error(QStringLiteral("Wrong number of variables in FETCH or SELECT INTO"), s.piece.text);
            for (int k = 0; k < s.targets.size(); ++k) f.values[s.targets[k]] = r.rows[0][k];
            break;
        }
        case Step::Exec: run(db, s.piece, f); break;
        case Step::If: {
            int taken = -1;
            for (int c = 0; c < s.conditions.size() && taken < 0; ++c)
                if (first(run(db, s.conditions[c], f)).toLongLong() != 0) taken = c;
            if (taken < 0 && s.branches.size() > s.conditions.size()) taken = int(s.conditions.size());
            if (taken >= 0) runSteps(db, s.branches[taken], f);
            break;
        }
        case Step::Block: runSteps(db, s.branches[0], f); break;
        }
    }
}

thread_local int callDepth = 0;

void callFunction(sqlite3_context* c, int argc, sqlite3_value** argv) {
    const auto& d = **static_cast<std::shared_ptr<const Definition>*>(sqlite3_user_data(c));
    sqlite3* db = sqlite3_context_db_handle(c);
    if (callDepth >= 32) {
        sqlite3_result_error(c, "Stored functions called within each other too deeply", -1);
        return;
    }
    Frame f;
    for (int k = 0; k < d.variables.size(); ++k) {
        QVariant v;
        if (k < argc) {
            switch (sqlite3_value_type(argv[k])) {
            case SQLITE_INTEGER: v = qint64(sqlite3_value_int64(argv[k])); break;
            case SQLITE_FLOAT: v = sqlite3_value_double(argv[k]); break;
            case SQLITE_TEXT:
                v = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(argv[k])), sqlite3_value_bytes(argv[k]));
                break;
            case SQLITE_BLOB:
                v = QByteArray(static_cast<const char*>(sqlite3_value_blob(argv[k])), sqlite3_value_bytes(argv[k]));
                break;
            default: break;
            }
        }
        f.values << v;
    }
    ++callDepth;
    try {
        runSteps(db, d.body, f);
    } catch (const Error& e) {
        --callDepth;
        // A table or column its body names and nothing bears now: the function is named.
        static const QRegularExpression notFound(
            QStringLiteral("^(?:Table '[^']+' not found|Column '[^']+' not found(?: in table '[^']+')?)$"));
        QString message = e.message();
        if (e.sqlState().isEmpty() && notFound.match(message).hasMatch())
            message += QStringLiteral(" (named by function '%1')").arg(d.name);
        const QByteArray m = message.toUtf8();
        sqlite3_result_error(c, m.constData(), int(m.size()));
        const QString state = e.sqlState();
        if (state == QLatin1String(kStateLockTimeout)) sqlite3_result_error_code(c, SQLITE_BUSY);
        else if (state == QLatin1String(kStateDiskFull)) sqlite3_result_error_code(c, SQLITE_FULL);
        else if (state == QLatin1String(kStateNoMemory)) sqlite3_result_error_nomem(c);
        else if (state == QLatin1String(kStateIo)) sqlite3_result_error_code(c, SQLITE_IOERR);
        return;
    }
    --callDepth;
    const QVariant& r = f.result;
    if (r.isNull() || !r.isValid()) sqlite3_result_null(c);
    else if (r.typeId() == QMetaType::Double) sqlite3_result_double(c, r.toDouble());
    else if (r.typeId() == QMetaType::QString) {
        const QByteArray u = r.toString().toUtf8();
        sqlite3_result_text(c, u.constData(), int(u.size()), SQLITE_TRANSIENT);
    } else if (r.typeId() == QMetaType::QByteArray) {
        const QByteArray b = r.toByteArray();
        sqlite3_result_blob(c, b.constData(), int(b.size()), SQLITE_TRANSIENT);
    } else {
        sqlite3_result_int64(c, r.toLongLong());
    }
}

void destroyDefinition(void* p) { delete static_cast<std::shared_ptr<const Definition>*>(p); }

// What a compiled function registered on a handle consists of: its texts.
QString compiledKey(const QList<Step>& steps) {
    QString key;
    for (const Step& s : steps) {
        key += s.piece.sqlite + QLatin1Char('\x1f');
        for (const Piece& c : s.conditions) key += c.sqlite + QLatin1Char('\x1f');
        for (const QList<Step>& b : s.branches) key += QLatin1Char('{') + compiledKey(b) + QLatin1Char('}');
    }
    return key;
}

void prepareOne(StatementContext& ctx, const QString& name) {
    const QString key = name.toLower();
    if (compiling.contains(key)) return;
    const QString text = keptDefinition(ctx, name);
    if (text.isEmpty()) return;
    compiling.insert(key);
    try {
        auto d = std::make_shared<Definition>(FunctionParser(text).parse());
        compileSteps(ctx, *d, d->body);
        compiling.remove(key);
        const QString compiled = QString::number(d->parameters) + QLatin1Char('\x1e') + compiledKey(d->body);
        if (ctx.conn.storedFunctions.value(key) == compiled) return;
        auto* holder = new std::shared_ptr<const Definition>(d);
        const QByteArray fn = storedFunctionCallName(d->name).toUtf8();
        const int rc = sqlite3_create_function_v2(ctx.db(), fn.constData(), d->parameters, SQLITE_UTF8 | SQLITE_DIRECTONLY,
                                                  holder, callFunction, nullptr, nullptr, destroyDefinition);
        if (rc != SQLITE_OK) throw sqliteError(ctx.db(), rc, ctx.sql);
        ctx.conn.storedFunctions.insert(key, compiled);
    } catch (...) {
        compiling.remove(key);
        throw;
    }
}

}  // namespace

void checkStoredFunction(const QString& createSql) { FunctionParser(createSql).parse(); }

void checkStoredFunctionRuns(StatementContext& ctx) {
    Definition d = FunctionParser(ctx.sql).parse();
    const int most = sqlite3_limit(ctx.db(), SQLITE_LIMIT_FUNCTION_ARG, -1);
    if (d.parameters > most)
        throw Error(QStringLiteral("A stored function of more than %1 parameters is not supported by the embedded server").arg(most),
                    ctx.sql);
    std::function<void(QList<Step>&)> check = [&](QList<Step>& steps) {
        auto compiled = [&](Piece& p) {
            try {
                compilePiece(ctx, d, p);
                sqlite3_finalize(server::prepareOne(ctx.db(), p.sqlite, p.text, 0));
            } catch (const Error& e) {
                if (!e.sqlState().isEmpty()) throw;   // a failure of the server, not of the body
                // A table, column or function made after the function: SQL Anywhere leaves it to the call.
                if (e.message().contains(QLatin1String("not found"))) return;
                throw Error(e.message(), ctx.sql);
            }
        };
        for (Step& s : steps) {
            if (s.kind != Step::If && s.kind != Step::Block) compiled(s.piece);
            for (Piece& c : s.conditions) compiled(c);
            for (QList<Step>& b : s.branches) check(b);
        }
    };
    check(d.body);
}

std::optional<StoredFunctionSignature> storedFunctionSignature(StatementContext& ctx, const QString& name) {
    const QString text = keptDefinition(ctx, name);
    if (text.isEmpty()) return std::nullopt;
    const Definition d = FunctionParser(text).parse();
    return StoredFunctionSignature{d.name, d.parameters, d.returnType};
}

QString storedFunctionCallName(const QString& name) { return QStringLiteral("__vix_fn_") + name.toLower(); }

bool callsStoredFunction(StatementContext& ctx) {
    const QSet<QString> names = storedFunctionNames(ctx);
    if (names.isEmpty()) return false;
    const QList<Token>& t = ctx.tokens;
    for (int k = 0; k + 1 < t.size(); ++k)
        if (t[k].isName() && t[k + 1].isPunct("(") && names.contains(t[k].value().toLower())) return true;
    return false;
}

void prepareStoredFunctions(StatementContext& ctx) {
    const QSet<QString> names = storedFunctionNames(ctx);
    if (names.isEmpty()) return;
    const QList<Token>& t = ctx.tokens;
    QSet<QString> done;
    for (int k = 0; k + 1 < t.size(); ++k) {
        if (!t[k].isName() || !t[k + 1].isPunct("(")) continue;
        const QString n = t[k].value().toLower();
        if (!names.contains(n) || done.contains(n)) continue;
        done.insert(n);
        prepareOne(ctx, t[k].value());
    }
}

}  // namespace server
