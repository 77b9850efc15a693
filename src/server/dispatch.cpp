#include "server/auto_index.h"
#include "server/engine.h"
#include "server/expressions.h"
#include "server/extensions.h"
#include "server/heap_top.h"
#include "server/row_checks.h"
#include "server/schema_ops.h"
#include "server/statement_cache.h"
#include "server/stored_functions.h"
#include "server/stored_numerics.h"
#include "server/temporary_use.h"

#include <sqlite3.h>

namespace server {

namespace {

bool isOwnerWord(const Token& t) {
    if (!t.isName()) return false;
    const QString v = t.value();
    return v.compare(QLatin1String("DBA"), Qt::CaseInsensitive) == 0 ||
           v.compare(QLatin1String("SYS"), Qt::CaseInsensitive) == 0 ||
           v.compare(QLatin1String("dbo"), Qt::CaseInsensitive) == 0;
}

// Makes this connection's private copy of each global temporary table the statement names,
// and drops copies whose table changed since they were made.
void prepareTempCopies(StatementContext& ctx, const QList<Token>& tokens) {
    ConnectionState& c = ctx.conn;
    // Stale copies first: their table was altered, renamed or dropped.
    for (auto it = c.tempCopies.begin(); it != c.tempCopies.end();) {
        const TableInfo* t = ctx.table(it.key());
        if (!t || !t->isGlobalTemporary() || ctx.engine.tempGeneration(it.key()) != it.value()) {
            execSql(c.db, QStringLiteral("DROP TABLE IF EXISTS temp.%1").arg(quoteIdent(it.key())));
            it = c.tempCopies.erase(it);
        } else {
            ++it;
        }
    }
    const QSet<QString> temporary = ctx.engine.globalTemporaryTables(ctx.db());
    if (temporary.isEmpty()) return;
    // The named tables alone, read as other statements read them: the whole catalogue made a
    // site with any global temporary table read all of its tables at the start.
    for (const Token& tok : tokens) {
        if (!tok.isName() || !temporary.contains(tok.value().toLower())) continue;
        ctx.cacheable = false;
        const TableInfo* t = ctx.table(tok.value());
        if (!t || !t->isGlobalTemporary()) continue;
        const QString key = t->name.toLower();
        if (c.tempCopies.contains(key)) continue;
        noteTemporaryUse(ctx, key);
        TableInfo copy = *t;
        copy.foreignKeys.clear();
        QString sql = physicalCreateSql(copy);
        sql.replace(0, int(strlen("CREATE TABLE")), QStringLiteral("CREATE TEMP TABLE"));
        execSql(c.db, sql);
        if (const IndexInfo* pk = t->primaryKey()) {
            QStringList cols;
            for (const IndexColumn& ic : pk->columns) cols << quoteIdent(ic.name);
            execSql(c.db, QStringLiteral("CREATE UNIQUE INDEX temp.%1 ON %2(%3)")
                              .arg(quoteIdent(pk->internalName), quoteIdent(t->name), cols.join(',')));
        }
        c.tempCopies.insert(key, ctx.engine.tempGeneration(key));
    }
}

}  // namespace

QString prepassDml(StatementContext& ctx) {
    if (ctx.tokens.isEmpty()) ctx.tokens = tokenize(ctx.sql);
    const QList<Token>& toks = ctx.tokens;
    Splicer out(ctx.sql);
    for (int i = 0; i < toks.size(); ++i) {
        const Token& t = toks[i];
        if (isOwnerWord(t) && i + 2 < toks.size() && toks[i + 1].isPunct(".") && toks[i + 2].isName() &&
            (i == 0 || !toks[i - 1].isPunct("."))) {
            out.replace(t.pos, toks[i + 2].pos - t.pos, QString());
            i += 1;
        } else if (t.kind == TokenKind::String && t.text.contains('\\')) {
            out.replace(t, quoteString(t.value()));
        }
    }
    prepareTempCopies(ctx, toks);
    return out.result();
}

namespace {

// Runs a statement that writes rows, inside the write transaction of the dispatcher (which
// undoes it whole when it fails): its rows are checked before it commits.
template <typename Fn>
Result writingRows(StatementContext& ctx, Fn&& fn) {
    RowCheck check(ctx);
    Result r = fn();
    if (!ctx.rowsChecked) check.validate();
    return r;
}

// The handle's triggers off while it lives: what is compiled and run then fires none.
class TriggersOff {
public:
    explicit TriggersOff(sqlite3* db) : db_(db) { sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr); }
    ~TriggersOff() { sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_TRIGGER, 1, nullptr); }
    TriggersOff(const TriggersOff&) = delete;
    TriggersOff& operator=(const TriggersOff&) = delete;

private:
    sqlite3* db_;
};

// A data statement: planned, compiled and kept for its next run where the plan allows.
Result runDml(StatementContext& ctx) {
    // A query that calls a stored function writes what the function writes.
    const bool writes = (!ctx.tokens[0].is("SELECT") && !ctx.tokens[0].isPunct("(")) || callsStoredFunction(ctx);
    // TRUNCATE TABLE fires no trigger, of its table or of those its keys' actions write. Its
    // DELETE is not kept: a run compiled again after a schema change would fire them.
    const bool truncates = ctx.tokens[0].is("TRUNCATE");
    const QString received = ctx.sql;   // the key it is kept by
    ctx.runsStoredFunctions = true;
    prepareStoredFunctions(ctx);
    // SQL Anywhere's expression rules first; errors still name the statement as received.
    if (const QString translated = translateExpressions(ctx, ctx.sql); translated != ctx.sql) {
        ctx.sql = translated;
        ctx.tokens = tokenize(translated);
    }
    auto run = [&]() -> Result {
        const DmlPlan plan = planDml(ctx);
        std::optional<TriggersOff> off;
        if (truncates) {
            off.emplace(ctx.db());
            ctx.cacheable = false;
        }
        auto prepared = std::make_unique<PreparedStatement>(ctx, plan, writes);
        if (!ctx.cacheable || !ctx.conn.staleTables.isEmpty()) return prepared->run(ctx);
        prepared->schemaVersion = schemaVersionOf(ctx.db());
        prepared->generation = ctx.engine.generation();
        return cacheOf(ctx.conn).insert(received, std::move(prepared))->run(ctx);
    };
    return writes ? writingRows(ctx, run) : run();
}

Result classify(StatementContext& ctx) {
    const QList<Token>& t = ctx.tokens;
    if (t.isEmpty()) ctx.fail(QStringLiteral("Syntax error: empty statement"));
    auto at = [&](int i, const char* word) { return i < t.size() && t[i].is(word); };

    if (at(0, "SELECT") || at(0, "INSERT") || at(0, "UPDATE") || at(0, "DELETE") ||
        at(0, "TRUNCATE") || at(0, "WITH") || (t[0].isPunct("(") && at(1, "SELECT")))
        return runDml(ctx);
    if (at(0, "CREATE")) {
        int i = 1;
        if (at(i, "GLOBAL") || at(i, "LOCAL")) ++i;
        if (at(i, "TEMPORARY")) ++i;
        if (at(i, "TABLE")) return handleCreateTable(ctx);
        i = 1;
        if (at(i, "UNIQUE")) ++i;
        if (at(i, "CLUSTERED") || at(i, "NONCLUSTERED") || at(i, "VIRTUAL")) ++i;
        if (at(i, "INDEX")) return handleCreateIndex(ctx);
        if (at(1, "TRIGGER")) return handleCreateTrigger(ctx);
        if (at(1, "VIEW")) return handleCreateView(ctx);
        if (at(1, "FUNCTION")) return handleCreateFunction(ctx);
    } else if (at(0, "DROP")) {
        if (at(2, "IF") && at(3, "EXISTS"))
            ctx.fail(QStringLiteral("DROP %1 IF EXISTS is not supported by the embedded server").arg(t[1].text.toUpper()));
        if (at(1, "TABLE")) return handleDropTable(ctx);
        if (at(1, "INDEX")) return handleDropIndex(ctx);
        if (at(1, "TRIGGER")) return handleDropTrigger(ctx);
        if (at(1, "VIEW")) return handleDropView(ctx);
        if (at(1, "FUNCTION")) return handleDropFunction(ctx);
        if (at(1, "CONNECTION")) return handleDropConnection(ctx);
    } else if (at(0, "ALTER")) {
        if (at(1, "TABLE")) return handleAlterTable(ctx);
        if (at(1, "TRIGGER")) return handleAlterTrigger(ctx);
        if (at(1, "DBSPACE")) return handleAlterDbspace(ctx);
    } else if (at(0, "LOAD") && (at(1, "TABLE") || at(1, "INTO"))) {
        return writingRows(ctx, [&] { return handleLoadTable(ctx); });
    } else if (at(0, "BACKUP")) {
        return handleBackup(ctx);
    } else if (at(0, "sa_conn_info") || (at(0, "CALL") && at(1, "sa_conn_info"))) {
        return handleConnInfo(ctx);
    } else if (at(0, "COMMIT") && t.size() <= 2) {
        return {};  // every statement is committed on its own already
    }
    // Named by its leading words: "ROLLBACK", "SET OPTION", "CREATE PROCEDURE", ...
    QString what = t[0].text.toUpper();
    if (t.size() > 1 && t[1].kind == TokenKind::Identifier &&
        (at(0, "CREATE") || at(0, "DROP") || at(0, "ALTER") || at(0, "SET") || at(0, "GRANT") ||
         at(0, "REVOKE") || at(0, "DECLARE") || at(0, "LOAD") || at(0, "UNLOAD")))
        what += ' ' + t[1].text.toUpper();
    ctx.fail(QStringLiteral("%1 is not supported by the embedded server").arg(what));
}

// `SELECT * FROM t WHERE 1 = 0`, the question for a table's column names, of a table whose
// older form this handle still holds: answered from the catalogue, which has the new form.
std::optional<Result> columnsOfStaleTable(StatementContext& ctx) {
    const QList<Token>& t = ctx.tokens;
    int i = 3;
    if (t.size() < 8 || !t[0].is("SELECT") || !t[1].isPunct("*") || !t[2].is("FROM") || !t[i].isName())
        return std::nullopt;
    if (i + 2 < t.size() && t[i + 1].isPunct(".") && isOwnerWord(t[i]) && t[i + 2].isName()) i += 2;
    const QString name = t[i].value();
    if (t.size() != i + 5 || !t[i + 1].is("WHERE") || t[i + 2].text != QLatin1String("1") ||
        !t[i + 3].isPunct("=") || t[i + 4].text != QLatin1String("0"))
        return std::nullopt;
    if (!ctx.conn.staleTables.contains(name.toLower())) return std::nullopt;
    const TableInfo* table = ctx.table(name);
    if (!table || table->isGlobalTemporary()) return std::nullopt;
    Result r;
    for (const ColumnInfo& c : table->columns) r.columns << c.name;
    return r;
}

// Does the statement need this handle to know every table's present form? ALTER TABLE and
// CREATE INDEX see to it themselves (alter_table.cpp, tables.cpp), DROP INDEX needs none; a
// statement that calls a stored function always; a query when it names a table held in an
// older form, or a view (which may read one); an INSERT, UPDATE or DELETE when an older form it
// can reach, through its keys and the triggers it fires, differs from the present one where it
// matters (olderFormsServe); any other statement always.
bool needsCurrentSchema(StatementContext& ctx) {
    const QList<Token>& t = ctx.tokens;
    if (t.isEmpty()) return false;
    auto at = [&](int i, const char* word) { return i < t.size() && t[i].is(word); };
    if (at(0, "ALTER") && at(1, "TABLE")) return false;
    if (at(0, "CREATE")) {
        int i = 1;
        if (at(i, "UNIQUE")) ++i;
        if (at(i, "CLUSTERED") || at(i, "NONCLUSTERED")) ++i;
        if (at(i, "INDEX")) return false;
    }
    if (at(0, "DROP") && at(1, "INDEX")) return false;   // an index goes whatever its table's form
    // A stored function's body may read or write any table: it is compiled on this handle.
    if (callsStoredFunction(ctx)) return true;
    const QSet<QString> views = ctx.engine.viewNames(ctx.db());
    if (!t[0].is("SELECT")) {
        // A write runs on the older forms when they hold what it can reach as the present ones.
        const bool inserts = t[0].is("INSERT");
        if (!inserts && !t[0].is("UPDATE") && !t[0].is("DELETE")) return true;
        QStringList names;
        QSet<QString> named;
        bool star = false;   // a * reads every column the form has
        for (const Token& tok : t) {
            star = star || tok.isPunct("*");
            if (!tok.isName()) continue;
            if (views.contains(tok.value().toLower())) return true;
            names << tok.value();
            named.insert(tok.value().toLower());
        }
        return !olderFormsServe(ctx, names, inserts, star ? nullptr : &named);
    }
    for (const Token& tok : t) {
        if (!tok.isName()) continue;
        const QString name = tok.value().toLower();
        if (ctx.conn.staleTables.contains(name) || views.contains(name)) return true;
    }
    return false;
}

// Statements that only read: they run without the write lock.
bool onlyReads(const QList<Token>& t) {
    if (t.isEmpty()) return true;
    auto at = [&](int i, const char* word) { return i < t.size() && t[i].is(word); };
    // DROP CONNECTION changes no row: it must not wait for the lock that the connection it
    // drops may hold.
    return at(0, "SELECT") || at(0, "WITH") || (t[0].isPunct("(") && at(1, "SELECT")) ||
           at(0, "sa_conn_info") || (at(0, "CALL") && at(1, "sa_conn_info")) || at(0, "COMMIT") ||
           at(0, "BACKUP") || (at(0, "DROP") && at(1, "CONNECTION"));
}

std::function<Fault(const QString&)>& faultHook() {
    static std::function<Fault(const QString&)> hook;
    return hook;
}

// A statement that writes holds the database's write lock from its first step to its commit.
// Taking it first, outside any transaction, is what lets SQLite wait for another connection's
// lock (up to the lock timeout) instead of failing at once when a read turns into a write.
// Inside a transaction of the client (Connection::begin) the lock is held already, and the
// statement is a savepoint of it: undone alone when it fails, kept until the client commits.
class WriteTransaction {
public:
    explicit WriteTransaction(StatementContext& ctx)
        : ctx_(ctx), tempCopies_(ctx.conn.tempCopies), nested_(ctx.conn.transactionDepth > 0) {
        // Its tables are read through views: a write would be refused as a view's.
        if (readsNumericsAsDecimals(ctx_.db()))
            throw Error(QStringLiteral("attempt to write a readonly database: %1 cannot be written here, and the one-time "
                                       "mend of the NUMERIC values an earlier build wrote needs write access too")
                            .arg(ctx_.engine.file()),
                        ctx_.sql, QLatin1String(kStateSystem));
        cacheOf(ctx_.conn).control(nested_ ? StatementCache::Control::Savepoint : StatementCache::Control::BeginImmediate, ctx_.sql);
        // What another connection committed before the lock was taken: its edits of tables'
        // texts, its changes of what the engine keeps; a write of another connection to the
        // columns older forms lack, when the statement was let run on them. Inside the
        // client's transaction the lock was held already when the statement read the version.
        version_ = nested_ && ctx_.schemaVersion >= 0 ? ctx_.schemaVersion : schemaVersionOf(ctx_.db());
        ctx_.engine.writeBegins(version_, ctx_.named);
        seenAtStart_ = ctx_.engine.textEditsSeen();
        if (!nested_) {
            takeTextEdits(ctx_.conn, int(quint32(version_)));
            if (ctx_.conn.olderFormsLackColumns && !noWriteSinceAdditions(ctx_.conn)) refreshSchema(ctx_.conn);
        }
        ctx_.conn.olderFormsLackColumns = false;
        textEdits_ = ctx_.conn.knownTextEdits;
        viewChanges_ = ctx_.engine.viewChanges();
    }
    // The file's version when the lock was taken.
    qint64 version() const { return version_; }
    ~WriteTransaction() {
        if (done_) return;
        sqlite3* db = ctx_.db();
        // A failure the server met (disk full, I/O) may have ended the transaction already.
        if (!sqlite3_get_autocommit(db))
            sqlite3_exec(db, nested_ ? "ROLLBACK TO vix_stmt; RELEASE vix_stmt" : "ROLLBACK", nullptr, nullptr, nullptr);
        ctx_.conn.tempCopies = tempCopies_;   // private copies made by the statement are gone
        if (ctx_.conn.knownTextEdits != textEdits_) ctx_.conn.knownTextEdits.reset();   // its edits are undone
        // The count the engine took for its own may come back as another process's edit.
        if (ctx_.engine.textEditsSeen() != seenAtStart_) ctx_.engine.forgetTextEditsSeen();
        ctx_.engine.forgetUserTriggers();
        // The views it did not list again stand as they were read.
        qint64 version = -1;
        try {
            if (ctx_.engine.viewChanges() == viewChanges_) version = schemaVersionOf(db);
        } catch (...) {
        }
        ctx_.engine.forgetNamedTables(version >= 0, version);
    }
    void commit() {
        try {
            meetInjectedFault(ctx_.sql);
            cacheOf(ctx_.conn).control(nested_ ? StatementCache::Control::Release : StatementCache::Control::Commit, ctx_.sql);
        } catch (...) {
            // The handler already took its change for committed.
            ctx_.engine.invalidateCatalog();
            throw;
        }
        done_ = true;
    }
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;

private:
    StatementContext& ctx_;
    QHash<QString, int> tempCopies_;
    bool nested_;
    std::optional<int> textEdits_;
    qint64 version_ = -1;
    std::optional<int> seenAtStart_;
    quint64 viewChanges_ = 0;
    bool done_ = false;
};

Result runStatement(StatementContext& ctx) {
    if (onlyReads(ctx.tokens) && !callsStoredFunction(ctx)) {
        meetInjectedFault(ctx.sql);
        return classify(ctx);
    }
    WriteTransaction tx(ctx);
    const QList<Token>& t = ctx.tokens;
    if (t[0].is("ALTER") || t[0].is("CREATE") || t[0].is("LOAD") || (t[0].is("DROP") && !(t.size() > 1 && t[1].is("CONNECTION"))))
        dropAutoIndexes(ctx);
    // A schema statement other than a view's leaves the views' texts as they were, whatever it
    // did to SQLite's schema version: they are not read again.
    const bool schema = t[0].is("ALTER") || t[0].is("CREATE") || t[0].is("DROP");
    bool views = false;
    for (int k = 1; schema && k < t.size() && k < 4; ++k) views = views || t[k].is("view");
    const int viewsAt = schema && !views ? sqliteSchemaVersionOf(ctx.db()) : 0;
    Result r = classify(ctx);
    if (schema) {
        if (!views) ctx.engine.viewTextsKept(ctx.db(), viewsAt);
        try {
            relistDependentViews(ctx);
        } catch (...) {
            ctx.engine.invalidateCatalog();   // the handler took its change for committed
            throw;
        }
    }
    tx.commit();
    return r;
}

// The handle's schema version before a statement: read once inside the client's transaction
// (ConnectionState::headerVersion).
qint64 headerVersionOf(ConnectionState& c) {
    if (c.transactionDepth > 0 && c.headerVersion >= 0) return c.headerVersion;
    const qint64 v = schemaVersionOf(c.db);
    if (c.transactionDepth > 0) c.headerVersion = v;
    return v;
}

// A data statement this connection ran before, under the same schema (`version`): run as
// compiled then.
std::optional<Result> runPrepared(StatementContext& ctx, qint64 version) {
    if (!ctx.conn.staleTables.isEmpty()) return std::nullopt;
    PreparedStatement* p = cacheOf(ctx.conn).find(ctx.sql, version, ctx.engine.generation());
    if (!p) return std::nullopt;
    if (!p->writes()) {
        meetInjectedFault(ctx.sql);
        Result r = p->run(ctx);
        if (p->wantsIndex()) {
            ctx.conn.headerVersion = -1;   // the index changes the schema
            indexRepeatedScan(ctx);
        }
        return r;
    }
    if (ctx.conn.transactionDepth > 0) ctx.schemaVersion = version;   // the row check's too
    WriteTransaction tx(ctx);
    // Another connection changed the schema since the statement was looked up: it is planned
    // again, under the lock (the empty transaction is undone).
    if (tx.version() != version) return std::nullopt;
    Result r = writingRows(ctx, [&] { return p->run(ctx); });
    tx.commit();
    return r;
}

// A transaction of the client that the server ended on its own (SQLite rolls back the whole
// transaction after some failures): every statement fails until the client rolls it back,
// so that nothing after it runs as if the earlier statements had stayed.
void checkTransaction(StatementContext& ctx) {
    if (ctx.conn.transactionDepth > 0 && sqlite3_get_autocommit(ctx.db()))
        throw Error(QStringLiteral("The transaction was rolled back by the server after a failure"), ctx.sql,
                    QLatin1String(kStateRolledBack));
}

}  // namespace

void meetInjectedFault(const QString& sql) {
    if (!faultHook()) return;
    switch (faultHook()(sql)) {
    case Fault::None: return;
    case Fault::DiskFull: throw sqliteError(nullptr, SQLITE_FULL, sql);
    case Fault::IoError: throw sqliteError(nullptr, SQLITE_IOERR, sql);
    case Fault::LockTimeout: throw sqliteError(nullptr, SQLITE_BUSY, sql);
    }
}

void setFaultHook(std::function<Fault(const QString& sql)> hook) { faultHook() = std::move(hook); }

namespace {

// The statement, under the engine's lock.
Result dispatchLocked(StatementContext& ctx, const QString& received) {
    checkTransaction(ctx);
    const qint64 version = headerVersionOf(ctx.conn);
    // Its low half is the count of text edits (schemaVersionOf).
    ctx.engine.takeTextEditsOfOthers(int(quint32(version)));
    if (int(quint32(version)) != ctx.conn.knownTextEdits) takeTextEdits(ctx.conn, int(quint32(version)));
    if (std::optional<Result> r = runPrepared(ctx, version)) {
        logStatement(ctx.conn.number, ctx.sql, true, {});
        return *r;
    }
    ctx.conn.headerVersion = -1;   // any other statement may change the schema
    ctx.tokens = tokenize(ctx.sql);
    refuseTooDeep(ctx.tokens, ctx.sql);
    slashCommentsAsDashes(ctx.sql, ctx.tokens);
    if (!ctx.conn.staleTables.isEmpty()) {
        if (std::optional<Result> r = columnsOfStaleTable(ctx)) {
            logStatement(ctx.conn.number, ctx.sql, true, {});
            return *r;
        }
        if (needsCurrentSchema(ctx)) refreshSchema(ctx.conn);
    }
    Result r = runStatement(ctx);
    logStatement(ctx.conn.number, received, true, {});
    return r;
}

}  // namespace

Result dispatch(StatementContext& ctx) {
    mapHeapTopAfterGrowth();   // what the last statement left of the heap's growth, mapped at once
    const QString received = ctx.sql;   // handlers may work on a rewritten text
    try {
        std::lock_guard lock(ctx.engine.mutex());
        try {
            return dispatchLocked(ctx, received);
        } catch (const Error& e) {
            // A view or trigger that names what is not there is named, once the statement is undone.
            if (!e.sqlState().isEmpty()) throw;
            const QString named = namingDependent(ctx, received, e.message());
            if (named == e.message()) throw;
            throw Error(named, e.statement(), e.sqlState());
        }
    } catch (const Error& e) {
        ctx.conn.headerVersion = -1;
        // Handlers change the cached catalogue only after their statement committed, so a
        // refused statement leaves it as it was.
        logStatement(ctx.conn.number, received, false, e.message());
        if (e.statement() != received) throw Error(e.message(), received, e.sqlState());
        throw;
    } catch (const std::exception& e) {
        ctx.conn.headerVersion = -1;
        ctx.engine.invalidateCatalog();
        const QString m = QString::fromUtf8(e.what());
        logStatement(ctx.conn.number, received, false, m);
        throw Error(m, received, QLatin1String(kStateSystem));   // out of memory and the like
    }
}

}  // namespace server
