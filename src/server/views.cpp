// CREATE VIEW / DROP VIEW, and CREATE FUNCTION / DROP FUNCTION.
//
// A view is checked when it is created, as the server checks it: every table and column it
// reads must exist. Afterwards it names what it names: each use compiles it against the tables
// that then bear those names, and a schema change never rewrites it; one that no longer
// compiles is refused, named, when used. Stored functions are kept with their text and run
// when a statement calls them (stored_functions.h).
#include "server/dml_rewrite.h"
#include "server/expressions.h"
#include "server/extensions.h"
#include "server/schema_ops.h"
#include "server/stored_functions.h"
#include "server/trigger_translate.h"

#include <QRegularExpression>
#include <algorithm>
#include <optional>

#include <sqlite3.h>

namespace server {

namespace {

[[noreturn]] void syntaxAt(StatementContext& ctx, int i) {
    ctx.fail(QStringLiteral("Syntax error near '%1'")
                 .arg(i < ctx.tokens.size() ? ctx.tokens[i].text : QStringLiteral("end of statement")));
}

// [owner.]name at token i; moves i past it.
QString objectName(StatementContext& ctx, int& i) {
    const QList<Token>& t = ctx.tokens;
    if (i >= t.size() || !t[i].isName()) syntaxAt(ctx, i);
    QString name = t[i++].value();
    if (i < t.size() && t[i].isPunct(".")) {
        ++i;
        if (i >= t.size() || !t[i].isName()) syntaxAt(ctx, i);
        name = t[i++].value();
    }
    return name;
}

bool trailingEnd(const StatementContext& ctx, int i) {
    return i >= ctx.tokens.size() || (ctx.tokens[i].isPunct(";") && i + 1 == ctx.tokens.size());
}

QString storedView(sqlite3* db, const QString& name) {
    return scalar(db, QStringLiteral("SELECT name FROM main.sqlite_schema WHERE type = 'view' AND "
                                     "name = ?1 COLLATE NOCASE"),
                  {name})
        .toString();
}

// A view's columns as the catalogue views list them, each typed as its column of origin, or by
// its expression; compiled on `db` (the connection's handle, or one holding the present forms of
// the tables the view reads) as a query reads the view now. Throws when it does not compile.
QList<ColumnInfo> viewColumns(StatementContext& ctx, sqlite3* db, const QString& name, const QString& select) {
    const QList<SelectItemType> items = selectListTypes(ctx, select);
    bool star = false;
    for (const SelectItemType& it : items) star = star || it.star;
    const QByteArray probe = QStringLiteral("SELECT * FROM main.%1").arg(quoteIdent(name)).toUtf8();
    sqlite3_stmt* st = nullptr;
    if (const int rc = sqlite3_prepare_v2(db, probe.constData(), int(probe.size()), &st, nullptr); rc != SQLITE_OK)
        throw sqliteError(db, rc, ctx.sql);
    QList<ColumnInfo> columns;
    const int n = sqlite3_column_count(st);
    // A * reads a table's columns in their order: each is looked for after the one before first.
    QByteArray lastTable;
    const TableInfo* t = nullptr;
    qsizetype next = 0;
    for (int k = 0; k < n; ++k) {
        ColumnInfo c;
        const char* table = sqlite3_column_table_name(st, k);
        const char* origin = sqlite3_column_origin_name(st, k);
        if (!table) {
            t = nullptr;
            lastTable.clear();
        } else if (lastTable != table) {
            lastTable = table;
            t = ctx.table(QString::fromUtf8(table));
            next = 0;
        }
        const ColumnInfo* from = nullptr;
        if (t && origin) {
            const QString name = QString::fromUtf8(origin);
            from = next < t->columns.size() && t->columns[next].name.compare(name, Qt::CaseInsensitive) == 0
                       ? &t->columns[next]
                       : t->column(name);
            if (from) next = from - t->columns.data() + 1;
        }
        if (from) {
            c = *from;
            c.defaultText.reset();
            c.inPrimaryKey = false;
            c.shortRows = false;
        } else if (!star && k < items.size()) {
            c.type = items[k].type;
            c.width = items[k].width;
            c.scale = items[k].scale;
        } else {
            c.type = QStringLiteral("long varchar");
            c.width = 32767;
        }
        c.name = QString::fromUtf8(sqlite3_column_name(st, k));
        columns << c;
    }
    sqlite3_finalize(st);
    return columns;
}

// The view as the catalogue views list it: a row of SYSTABLE (type VIEW, its text as
// view_def) and its columns.
void listView(StatementContext& ctx, const QString& name, const QString& select) {
    TableInfo view;
    view.name = name;
    view.type = QStringLiteral("VIEW");
    view.columns = viewColumns(ctx, ctx.db(), name, select);
    Catalog& cat = ctx.catalog();
    view.id = std::max(cat.nextTableId,
                       scalar(ctx.db(), QStringLiteral("SELECT coalesce(max(table_id), 0) + 1 FROM main.__vix_table"))
                           .toLongLong());
    Catalog::saveTable(ctx.db(), view);
    runSql(ctx.db(), QStringLiteral("INSERT OR REPLACE INTO main.__vix_meta(key, value) VALUES (?1, ?2)"),
           {QStringLiteral("view_def:%1").arg(view.id), ctx.sql.trimmed()}, ctx.sql);
}

void unlistView(StatementContext& ctx, const QString& name) {
    const QVariant id = scalar(ctx.db(), QStringLiteral("SELECT table_id FROM main.__vix_table WHERE table_name = ?1 "
                                                        "AND table_type = 'VIEW'"), {name});
    if (!id.isValid() || id.isNull()) return;   // a view made before views were listed
    Catalog::deleteTable(ctx.db(), id.toLongLong());
    runSql(ctx.db(), QStringLiteral("DELETE FROM main.__vix_meta WHERE key = ?1"),
           {QStringLiteral("view_def:%1").arg(id.toLongLong())}, ctx.sql);
}

}  // namespace

// CREATE VIEW [owner.]name [(col, ...)] AS select
Result handleCreateView(StatementContext& ctx) {
    const QList<Token>& t = ctx.tokens;
    int i = 2;  // CREATE VIEW
    const QString name = objectName(ctx, i);
    QString columns;
    if (i < t.size() && t[i].isPunct("(")) {
        QStringList cols;
        ++i;
        while (i < t.size() && !t[i].isPunct(")")) {
            if (!t[i].isName()) syntaxAt(ctx, i);
            cols << quoteIdent(t[i++].value());
            if (i < t.size() && t[i].isPunct(",")) ++i;
        }
        if (i >= t.size()) syntaxAt(ctx, i);
        ++i;
        columns = '(' + cols.join(',') + ')';
    }
    if (i >= t.size() || !t[i].is("as")) syntaxAt(ctx, i);
    ++i;
    if (i >= t.size()) syntaxAt(ctx, i);
    if (isPrivateName(name)) ctx.fail(QStringLiteral("View name '%1' is reserved").arg(name));
    if (ctx.catalog().find(name) || !storedView(ctx.db(), name).isEmpty())
        ctx.fail(QStringLiteral("Item '%1' already exists").arg(name));

    int last = int(t.size()) - 1;
    if (last >= 0 && t[last].isPunct(";")) --last;
    if (last >= 2 && t[last - 2].is("with") && t[last - 1].is("check") && t[last].is("option"))
        ctx.fail(QStringLiteral("WITH CHECK OPTION is not supported by the embedded server"));
    const QString select = ctx.sql.mid(t[i].pos);
    const QString body = rewriteQueryText(ctx, select);
    Savepoint sp(ctx.db());
    execSql(ctx.db(), QStringLiteral("CREATE VIEW %1%2 AS %3").arg(quoteIdent(name), columns, body), ctx.sql);
    // SQLite keeps a view without looking at it; reading it once finds what is missing.
    const QByteArray probe = QStringLiteral("SELECT * FROM %1").arg(quoteIdent(name)).toUtf8();
    sqlite3_stmt* st = nullptr;
    const int rc = sqlite3_prepare_v2(ctx.db(), probe.constData(), int(probe.size()), &st, nullptr);
    const QString msg = rc == SQLITE_OK ? QString() : QString::fromUtf8(sqlite3_errmsg(ctx.db()));
    sqlite3_finalize(st);
    if (!failureState(rc).isEmpty()) throw sqliteError(ctx.db(), rc, ctx.sql);
    if (rc != SQLITE_OK) ctx.fail(translateSqliteError(msg));
    listView(ctx, name, select);
    sp.release();
    const qint64 next = scalar(ctx.db(), QStringLiteral("SELECT max(table_id) + 1 FROM main.__vix_table")).toLongLong();
    ctx.engine.viewsCommitted(ctx.db());
    Catalog& cat = ctx.catalog();
    cat.nextTableId = std::max(cat.nextTableId, next);   // the view's number is taken
    return Result{};
}

// DROP VIEW [owner.]name
Result handleDropView(StatementContext& ctx) {
    int i = 2;
    const QString name = objectName(ctx, i);
    if (!trailingEnd(ctx, i)) syntaxAt(ctx, i);
    const QString stored = isPrivateName(name) ? QString() : storedView(ctx.db(), name);
    if (stored.isEmpty()) ctx.fail(QStringLiteral("View '%1' not found").arg(name));
    Savepoint sp(ctx.db());
    execSql(ctx.db(), QStringLiteral("DROP VIEW main.%1").arg(quoteIdent(stored)), ctx.sql);
    unlistView(ctx, stored);
    sp.release();
    ctx.engine.viewsCommitted(ctx.db());
    return Result{};
}

// CREATE FUNCTION [owner.]name (...) RETURNS type ... BEGIN ... END: kept, and run when a data
// statement calls it (stored_functions.h).
Result handleCreateFunction(StatementContext& ctx) {
    int i = 2;
    const QString name = objectName(ctx, i);
    if (i >= ctx.tokens.size() || !ctx.tokens[i].isPunct("(")) syntaxAt(ctx, i);
    bool returns = false;
    for (int k = i; k < ctx.tokens.size(); ++k) returns = returns || ctx.tokens[k].is("returns");
    if (!returns) ctx.fail(QStringLiteral("Syntax error: a function needs RETURNS"));
    if (isPrivateName(name)) ctx.fail(QStringLiteral("Function name '%1' is reserved").arg(name));
    // A body the server could not run is refused now, not at every call.
    checkStoredFunction(ctx.sql);
    Savepoint sp(ctx.db());
    createProcedureTable(ctx.db());
    if (!storedFunction(ctx.db(), name).isEmpty())
        ctx.fail(QStringLiteral("Item '%1' already exists").arg(name));
    runSql(ctx.db(),
           QStringLiteral("INSERT INTO main.__vix_procedure (proc_name, proc_defn, creator) "
                          "VALUES (?1, ?2, ?3)"),
           {name, ctx.sql, ctx.conn.userid}, ctx.sql);
    storedFunctionsChanged(ctx.engine);
    try {
        checkStoredFunctionRuns(ctx);
    } catch (...) {
        storedFunctionsChanged(ctx.engine);   // read again once the savepoint has undone the row
        throw;
    }
    // Other processes' connections learn of it by the count, before their next statement.
    countTextEdit(ctx.conn);
    sp.release();
    storedFunctionsChanged(ctx.engine);
    ctx.engine.catalogCommitted(ctx.db());
    return Result{};
}

// DROP FUNCTION [owner.]name
Result handleDropFunction(StatementContext& ctx) {
    int i = 2;
    const QString name = objectName(ctx, i);
    if (!trailingEnd(ctx, i)) syntaxAt(ctx, i);
    const QString stored = storedFunction(ctx.db(), name);
    if (stored.isEmpty()) ctx.fail(QStringLiteral("Procedure '%1' not found").arg(name));
    runSql(ctx.db(), QStringLiteral("DELETE FROM main.__vix_procedure WHERE proc_name = ?1"), {stored},
           ctx.sql);
    countTextEdit(ctx.conn);
    storedFunctionsChanged(ctx.engine);
    ctx.engine.catalogCommitted(ctx.db());
    return Result{};
}

namespace {

// The names a text holds, lower case.
QSet<QString> namesIn(const QString& text) {
    QSet<QString> out;
    try {
        for (const Token& t : tokenize(text))
            if (t.isName()) out.insert(t.value().toLower());
    } catch (const Error&) {
    }
    return out;
}

// The select of a CREATE VIEW statement: what follows its AS.
QString viewSelect(const QString& createSql) {
    const QList<Token> t = tokenize(createSql);
    int depth = 0;
    for (int k = 0; k < t.size(); ++k) {
        if (t[k].isPunct("(")) ++depth;
        else if (t[k].isPunct(")")) --depth;
        else if (depth == 0 && t[k].is("as")) return k + 1 < t.size() ? createSql.mid(t[k + 1].pos) : QString();
    }
    return {};
}

bool sameColumns(const QList<ColumnInfo>& a, const QList<ColumnInfo>& b) {
    if (a.size() != b.size()) return false;
    for (int k = 0; k < a.size(); ++k)
        if (a[k].name != b[k].name || a[k].type != b[k].type || a[k].width != b[k].width || a[k].scale != b[k].scale ||
            a[k].nullable != b[k].nullable)
            return false;
    return true;
}

struct Dependent {
    QString kind;    // "view" or "trigger"
    QString name;
    QString table;   // a trigger's table
    QString sql;
    QSet<QString> names;
};

// The views and triggers a statement naming `names` reaches, in the order it reaches them: a
// view it names (or a reached text names), and for a statement that writes (`verb` INSERT,
// UPDATE or DELETE), a trigger of a table it names that fires for that verb, or of a table a
// reached trigger's body names.
QList<Dependent> reachedFrom(Engine& engine, sqlite3* db, QSet<QString> names, const QString& verb) {
    QList<Dependent> all;
    if (!engine.viewNames(db).isEmpty()) {
        const Result views = runSql(db, QStringLiteral("SELECT name, sql FROM main.sqlite_schema WHERE type = 'view'"));
        for (const QVariantList& r : views.rows)
            if (!isPrivateName(r[0].toString()))
                all << Dependent{QStringLiteral("view"), r[0].toString(), {}, r[1].toString(), namesIn(r[1].toString())};
    }
    const QSet<QString> statementNames = names;
    if (!verb.isEmpty())
        for (const Engine::TriggerText& t : engine.userTriggers(db)) {
            // Of the statement's own tables, only a trigger of its verb fires.
            if (statementNames.contains(t.table.toLower()) && !triggerSlotOf(t.sql).event.startsWith(verb)) continue;
            all << Dependent{QStringLiteral("trigger"), t.name, t.table, t.sql, namesIn(t.sql)};
        }
    QList<Dependent> reached;
    QSet<int> taken;
    for (bool more = true; more;) {
        more = false;
        for (int k = 0; k < all.size(); ++k) {
            const Dependent& d = all[k];
            if (taken.contains(k) || !names.contains((d.kind == QLatin1String("view") ? d.name : d.table).toLower()))
                continue;
            taken.insert(k);
            reached << d;
            names.unite(d.names);
            more = true;
        }
    }
    return reached;
}

// Compiles `sql`; the server's words when it does not compile, empty when it does.
QString compileFailure(sqlite3* db, const QString& sql) {
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* st = nullptr;
    const int rc = sqlite3_prepare_v2(db, text.constData(), int(text.size()), &st, nullptr);
    const QString m = rc == SQLITE_OK ? QString() : translateSqliteError(QString::fromUtf8(sqlite3_errmsg(db)));
    sqlite3_finalize(st);
    return m;
}

// A statement that fires the trigger (compiled, never run).
QString firingStatement(sqlite3* db, const Dependent& trigger) {
    const QString table = quoteIdent(trigger.table);
    QList<Token> t;
    try {
        t = tokenize(trigger.sql);
    } catch (const Error&) {
        return {};
    }
    for (int k = 0; k < t.size() && !t[k].is("on"); ++k) {
        if (t[k].is("insert")) return QStringLiteral("INSERT INTO %1 SELECT * FROM %1 WHERE 0").arg(table);
        if (t[k].is("delete")) return QStringLiteral("DELETE FROM %1 WHERE 0").arg(table);
        if (t[k].is("update")) {
            QString column;
            if (k + 2 < t.size() && t[k + 1].is("of") && t[k + 2].isName()) column = t[k + 2].value();
            else column = scalar(db, QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid LIMIT 1"),
                                 {trigger.table}).toString();
            return QStringLiteral("UPDATE %1 SET %2 = %2 WHERE 0").arg(table, quoteIdent(column));
        }
    }
    return {};
}

}  // namespace

namespace {

// What a schema statement changed that a view may read: the table or view it makes, changes or
// drops (and a table's new name), and when it changed some of a table's columns only, those
// (lower case; empty for the whole table).
struct Change {
    QSet<QString> objects;
    QSet<QString> columns;
};

// None for a statement no view's columns follow: on no table or view, or on a table's foreign
// keys, unique constraints or checks.
std::optional<Change> changeOf(const QList<Token>& t) {
    int k = 0;
    while (k < t.size() && k < 4 && !t[k].is("table") && !t[k].is("view")) ++k;
    if (k + 1 >= t.size() || !(t[k].is("table") || t[k].is("view")) || !t[k + 1].isName()) return std::nullopt;
    k += k + 3 < t.size() && t[k + 2].isPunct(".") && t[k + 3].isName() ? 3 : 1;
    Change c;
    c.objects.insert(t[k].value().toLower());
    if (!t[0].is("alter")) return c;
    auto name = [&](int i) { return i < t.size() && t[i].isName(); };
    auto word = [&](int i, const char* w) { return i < t.size() && t[i].is(w); };
    int i = k + 1;
    if (word(i, "rename")) {
        if (name(i + 1) && word(i + 2, "to") && name(i + 3))
            c.columns = {t[i + 1].value().toLower(), t[i + 3].value().toLower()};
        else if (name(i + 1) && !word(i + 1, "column"))
            c.objects.insert(t[i + 1].value().toLower());   // the table's new name
        return c;
    }
    const bool adds = word(i, "add");
    if (!adds && !word(i, "modify") && !word(i, "alter") && !word(i, "delete") && !word(i, "drop")) return c;
    ++i;
    if (word(i, "constraint")) {
        if (!adds) return c;   // which key it names is not read here
        i += 2;
    }
    if (word(i, "foreign") || word(i, "unique") || word(i, "check")) return std::nullopt;
    if (word(i, "primary")) {
        // An added key's columns take NOT NULL; a deleted key's are not named.
        if (!adds || !word(i + 1, "key") || i + 2 >= t.size() || !t[i + 2].isPunct("(")) return c;
        for (int j = i + 3; j < t.size() && !t[j].isPunct(")"); ++j)
            if (t[j].isName()) c.columns.insert(t[j].value().toLower());
        return c;
    }
    if (word(i, "column") && name(i + 1)) ++i;
    if (name(i)) c.columns.insert(t[i].value().toLower());
    return c;
}

// The present forms of tables and the views over them, made in the engine's scratch database
// for as long as this lives.
class ScratchSchema {
public:
    explicit ScratchSchema(Engine& engine) : engine_(engine) {}
    ~ScratchSchema() {
        if (!db_) return;
        for (const QString& v : views_) sqlite3_exec(db_, ("DROP VIEW " + quoteIdent(v)).toUtf8().constData(), nullptr, nullptr, nullptr);
        for (const QString& t : tables_) sqlite3_exec(db_, ("DROP TABLE " + quoteIdent(t)).toUtf8().constData(), nullptr, nullptr, nullptr);
    }
    ScratchSchema(const ScratchSchema&) = delete;
    ScratchSchema& operator=(const ScratchSchema&) = delete;

    sqlite3* db() {
        if (!db_) db_ = engine_.scratchHandle();
        return db_;
    }
    void table(const TableInfo& t) {
        if (tables_.contains(t.name)) return;
        execSql(db(), physicalCreateSql(t));
        tables_.insert(t.name);
    }
    // SQLite compiles a view when it is used, so the views come in any order.
    void view(const Engine::ViewText& v) {
        if (views_.contains(v.name)) return;
        execSql(db(), v.sql);
        views_.insert(v.name);
    }

private:
    Engine& engine_;
    sqlite3* db_ = nullptr;
    QSet<QString> tables_, views_;
};

// Whether a change of `columns` of `object` (lower case) may change what a view of this shape
// lists: a * over it, or a column of its select list named like one of them.
bool shapeReads(const ViewShape& shape, const QString& object, const QSet<QString>& columns) {
    auto isObject = [&](const ViewShape::Source& s) { return s.table.compare(object, Qt::CaseInsensitive) == 0; };
    auto qualified = [&](const QString& q) {
        for (const ViewShape::Source& s : shape.sources)
            if ((s.alias.isEmpty() ? s.table : s.alias).compare(q, Qt::CaseInsensitive) == 0) return isObject(s);
        return true;   // unknown: a compile tells
    };
    for (const ViewShape::Item& it : shape.items) {
        switch (it.kind) {
        case ViewShape::Item::Star:
            for (const ViewShape::Source& s : shape.sources)
                if (isObject(s)) return true;
            break;
        case ViewShape::Item::SourceStar:
            if (qualified(it.qualifier)) return true;
            break;
        case ViewShape::Item::Column:
            if (columns.contains(it.column.toLower()) && (it.qualifier.isEmpty() || qualified(it.qualifier))) return true;
            break;
        }
    }
    return false;
}

// The columns of a view of a known shape as a compile would list them now: each column of the
// table or listed view its item reads, as the catalogue holds it, named by its alias, by the
// view's column list or as it is. None where a name does not lead to exactly one column (a
// compile then finds the view invalid) or two columns would share a name (SQLite numbers them).
std::optional<QList<ColumnInfo>> shapeColumns(StatementContext& ctx, const ViewShape& shape) {
    struct Source {
        const ViewShape::Source* shape;
        const TableInfo* info;
        bool view;
    };
    QList<Source> sources;
    for (const ViewShape::Source& s : shape.sources) {
        if (isPrivateName(s.table)) return std::nullopt;
        const TableInfo* t = ctx.table(s.table);
        const bool view = !t;
        if (view) t = ctx.table(s.table, true);
        if (!t) return std::nullopt;
        sources << Source{&s, t, view};
    }
    auto qualifies = [](const Source& s, const QString& q) {
        return (s.shape->alias.isEmpty() ? s.shape->table : s.shape->alias).compare(q, Qt::CaseInsensitive) == 0;
    };
    // A table's column as a view lists it; a listed view's as it lists it.
    auto taken = [](const Source& s, const ColumnInfo& c) {
        ColumnInfo out = c;
        if (!s.view) {
            out.defaultText.reset();
            out.inPrimaryKey = false;
            out.shortRows = false;
        }
        return out;
    };
    QList<ColumnInfo> out;
    for (const ViewShape::Item& it : shape.items) {
        if (it.kind != ViewShape::Item::Column) {
            bool found = false;
            for (const Source& s : sources) {
                if (it.kind == ViewShape::Item::SourceStar && !qualifies(s, it.qualifier)) continue;
                found = true;
                for (const ColumnInfo& c : s.info->columns) out << taken(s, c);
            }
            if (!found) return std::nullopt;
            continue;
        }
        const ColumnInfo* column = nullptr;
        const Source* from = nullptr;
        for (const Source& s : sources) {
            if (!it.qualifier.isEmpty() && !qualifies(s, it.qualifier)) continue;
            if (const ColumnInfo* c = s.info->column(it.column)) {
                if (column) return std::nullopt;   // ambiguous
                column = c;
                from = &s;
            }
        }
        if (!column) return std::nullopt;
        ColumnInfo c = taken(*from, *column);
        if (!it.alias.isEmpty()) c.name = it.alias;
        out << c;
    }
    if (!shape.columnNames.isEmpty()) {
        if (shape.columnNames.size() != out.size()) return std::nullopt;
        for (int k = 0; k < out.size(); ++k) out[k].name = shape.columnNames[k];
    }
    // A table's columns have names of their own: only what several items list is compared.
    if (out.size() > 1 && (shape.items.size() > 1 || sources.size() > 1 || !shape.columnNames.isEmpty())) {
        std::vector<QString> names;
        names.reserve(size_t(out.size()));
        for (const ColumnInfo& c : out) names.push_back(c.name.toCaseFolded());
        std::sort(names.begin(), names.end());
        if (std::adjacent_find(names.begin(), names.end()) != names.end()) return std::nullopt;
    }
    return out;
}

// The columns of view `v` as it reads the tables now (viewColumns). Compiled on the connection's
// handle, unless that holds an older form of a table the view reads (itself or through the views
// it reads) lacking a column added or renamed since: then in the scratch database, with the
// present forms of those tables; where the scratch database cannot compile it, on the handle
// once it has parsed the whole schema again.
QList<ColumnInfo> presentColumns(StatementContext& ctx, ScratchSchema& scratch, const Engine::ViewTexts& views,
                                 int v, const QString& select) {
    const QString& name = views.views[v].name;
    QList<int> read{v};
    QStringList tables;
    bool older = false;
    for (int i = 0; i < read.size(); ++i)
        for (const QString& n : views.views[read[i]].names) {
            if (const int w = views.at.value(n, -1); w >= 0) {
                if (!read.contains(w)) read << w;
            } else {
                tables << n;
                older = older || (ctx.conn.staleTables.contains(n) && !ctx.conn.unknownColumns.value(n).isEmpty());
            }
        }
    if (!older) return viewColumns(ctx, ctx.db(), name, select);
    try {
        for (const QString& n : tables)
            if (const TableInfo* t = ctx.table(n)) scratch.table(*t);
        for (int w : read) scratch.view(views.views[w]);
        return viewColumns(ctx, scratch.db(), name, select);
    } catch (const Error& e) {
        if (!e.sqlState().isEmpty()) throw;   // a failure of the server
    }
    refreshSchema(ctx.conn);
    return viewColumns(ctx, ctx.db(), name, select);
}

}  // namespace

void relistDependentViews(StatementContext& ctx) {
    sqlite3* db = ctx.db();
    const std::optional<Change> change = changeOf(ctx.tokens);
    if (!change || ctx.engine.viewNames(db).isEmpty()) return;
    const std::shared_ptr<const Engine::ViewTexts> views = ctx.engine.viewTexts(db);
    // The views over what changed that may read it otherwise now (for a change of some columns,
    // those that name one of them or select a *), and the views over those, in that order.
    QList<int> relist;
    QSet<int> taken;
    auto over = [&](const QString& object, const QSet<QString>& columns) {
        for (int k : views->naming.value(object)) {
            const Engine::ViewText& v = views->views[k];
            // A view's text names the view itself, which it does not read (one just made was
            // listed by its compile).
            if (taken.contains(k) || v.name.compare(object, Qt::CaseInsensitive) == 0) continue;
            if (!columns.isEmpty()) {
                const std::shared_ptr<const ViewShape> shape = ctx.engine.viewShape(v.sql);
                if (shape ? !shapeReads(*shape, object, columns) : !v.star && !v.names.intersects(columns)) continue;
            }
            taken.insert(k);
            relist << k;
        }
    };
    for (const QString& object : change->objects) over(object, change->columns);
    if (relist.isEmpty()) return;
    ctx.named.reset();   // the tables as the statement left them
    ScratchSchema scratch(ctx.engine);
    // The views over a view whose columns changed follow it.
    for (int i = 0; i < relist.size(); ++i) {
        const int k = relist[i];
        const Engine::ViewText& text = views->views[k];
        const TableInfo* listed = ctx.table(text.name, true);
        if (!listed) continue;   // made before views were listed
        QList<ColumnInfo> columns;
        try {
            // A view whose columns the catalogue gives is not compiled.
            const std::shared_ptr<const ViewShape> shape = ctx.engine.viewShape(text.sql);
            const std::optional<QList<ColumnInfo>> known = shape ? shapeColumns(ctx, *shape) : std::nullopt;
            columns = known ? *known
                            : presentColumns(ctx, scratch, *views, k, viewSelect(Catalog::viewDefinition(db, listed->id)));
        } catch (const Error& e) {
            if (!e.sqlState().isEmpty()) throw;   // a failure of the server
            continue;   // invalid: it keeps the columns it had, and is refused by name when used
        }
        if (sameColumns(columns, listed->columns)) continue;
        Catalog::saveColumns(db, listed->id, listed->columns, columns);
        TableInfo view = *listed;
        view.columns = columns;
        // The views over this one, and the statements after, read its new columns.
        ctx.engine.viewRelisted(view);
        over(text.name.toLower(), {});
    }
}

QString namingDependent(StatementContext& ctx, const QString& statement, const QString& message) {
    static const QRegularExpression notFound(
        QStringLiteral("^(?:Table '([^']+)' not found|Column '([^']+)' not found(?: in table '[^']+')?)$"));
    const QRegularExpressionMatch m = notFound.match(message);
    if (!m.hasMatch()) return message;
    // Only a data statement reads views and fires triggers; a schema statement's own table or
    // column was not found.
    QList<Token> tokens;
    try {
        tokens = tokenize(statement);
    } catch (const Error&) {
        return message;
    }
    int first = 0;
    while (first < tokens.size() && tokens[first].isPunct("(")) ++first;
    if (first >= tokens.size()) return message;
    const bool writes = tokens[first].is("insert") || tokens[first].is("update") || tokens[first].is("delete");
    const QString verb = writes ? tokens[first].value().toUpper() : QString();
    if (!writes && !tokens[first].is("select") && !tokens[first].is("with")) return message;
    QString missing = m.captured(1).isEmpty() ? m.captured(2) : m.captured(1);
    if (m.captured(1).isEmpty()) missing = missing.mid(missing.lastIndexOf('.') + 1);   // NEW.c, t.c
    missing = missing.toLower();
    QSet<QString> names;
    for (const Token& t : tokens)
        if (t.isName()) names.insert(t.value().toLower());
    // A table the statement names itself is looked up, and found missing, before any view or
    // trigger it reaches.
    if (!m.captured(1).isEmpty() && names.contains(missing)) return message;
    sqlite3* db = ctx.db();
    if (ctx.engine.viewNames(db).isEmpty() && (!writes || ctx.engine.userTriggers(db).isEmpty())) return message;
    try {
        const QList<Dependent> reached = reachedFrom(ctx.engine, db, names, verb);
        for (const Dependent& d : reached) {
            if (!d.names.contains(missing)) continue;
            const bool view = d.kind == QLatin1String("view");
            const QString probe = view ? QStringLiteral("SELECT * FROM main.%1").arg(quoteIdent(d.name))
                                       : firingStatement(db, d);
            if (probe.isEmpty()) continue;
            if ((view ? compileFailure(db, probe) : triggerCompileFailure(db, d.sql, probe)) != message) continue;
            return QStringLiteral("%1 (named by %2 '%3')").arg(message, d.kind, d.name);
        }
    } catch (const Error&) {
    }
    return message;
}

}  // namespace server
