#include "server/statement_cache.h"

#include "server/heap_top.h"
#include "server/lexer.h"
#include "server/row_checks.h"
#include "server/sa_functions.h"

#include <algorithm>
#include <cstring>
#include <sqlite3.h>

namespace server {

namespace {

sqlite3_stmt* compile(sqlite3* db, const QString& sql, const QString& statement) {
    sqlite3_stmt* st = prepareOne(db, sql, statement, SQLITE_PREPARE_PERSISTENT);
    if (!st) throw Error(QStringLiteral("Syntax error: empty statement"), statement);
    return st;
}

// The statement reset whatever way the step leaves it.
struct Reset {
    sqlite3_stmt* st;
    ~Reset() {
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
    }
};

}  // namespace

// ---- PreparedStatement ---------------------------------------------------------------------

namespace {

// The table and the columns an UPDATE of SQLite's text sets, when it names one table and only
// plain columns; nothing otherwise.
void setColumnsOf(const QString& sql, QString* table, QStringList* columns) {
    QList<Token> t;
    try {
        t = tokenize(sql);
    } catch (const Error&) {
        return;   // SQLite's text the server's lexer does not read: every column is checked
    }
    int i = 0;
    if (t.isEmpty() || !t[0].is("UPDATE")) return;
    ++i;
    if (i + 1 < t.size() && t[i].is("OR")) i += 2;
    if (i >= t.size() || !t[i].isName()) return;
    QString name = t[i++].value();
    if (i + 1 < t.size() && t[i].isPunct(".") && t[i + 1].isName()) {
        name = t[i + 1].value();
        i += 2;
    }
    if (i < t.size() && t[i].is("AS")) ++i;
    if (i < t.size() && t[i].isName() && !t[i].is("SET")) ++i;   // an alias
    if (i >= t.size() || !t[i].is("SET")) return;
    ++i;
    QStringList set;
    int depth = 0;
    bool itemStart = true;
    for (; i < t.size(); ++i) {
        const Token& k = t[i];
        if (k.isPunct("(")) ++depth;
        else if (k.isPunct(")")) --depth;
        if (depth > 0) continue;
        if (k.isPunct(",")) {
            itemStart = true;
            continue;
        }
        if (k.is("FROM") || k.is("WHERE") || k.is("RETURNING") || k.is("ORDER") || k.is("LIMIT") || k.isPunct(";"))
            break;
        if (!itemStart) continue;
        if (!k.isName() || i + 1 >= t.size() || !t[i + 1].isPunct("=")) return;   // (a, b) = ..., and the like
        set << k.value().toLower();
        itemStart = false;
    }
    if (set.isEmpty()) return;
    *table = name;
    *columns = set;
}

}  // namespace

PreparedStatement::PreparedStatement(StatementContext& ctx, const DmlPlan& plan, bool writes)
    : db_(ctx.db()), writes_(writes), numericScales_(ctx.numericScales) {
    try {
        if (plan.snapshot.isEmpty()) {
            steps_.push_back({compile(db_, plan.text, ctx.sql), true, true});
            // A statement copying other rows: the columns a value may come into that does not
            // fit; any other UPDATE: the columns it sets.
            if (writes) {
                QString table;
                QStringList columns;
                if (columnsToCheck(ctx, plan.text, &table, &columns)) {
                    updatedTable_ = table;
                    updatedColumns_ = columns;
                } else {
                    setColumnsOf(plan.text, &updatedTable_, &updatedColumns_);
                }
            }
            return;
        }
        // Its own table, so that the statement can be kept while others of its kind run.
        static quint64 counter = 0;
        snapshotTable_ = QStringLiteral("%1_%2").arg(QLatin1String(kSnapshotTable)).arg(++counter);
        const QString table = QStringLiteral("temp.") + quoteIdent(snapshotTable_);
        execSql(db_, QStringLiteral("CREATE TEMP TABLE %1 AS SELECT * FROM (%2) WHERE 0")
                         .arg(quoteIdent(snapshotTable_), plan.snapshot),
                ctx.sql);
        steps_.push_back({compile(db_, QStringLiteral("DELETE FROM ") + table, ctx.sql), false, false});
        steps_.push_back({compile(db_, QStringLiteral("INSERT INTO %1 %2").arg(table, plan.snapshot), ctx.sql), true, false});
        for (QString update : plan.updates) {
            update.replace(QStringLiteral("temp.") + QLatin1String(kSnapshotTable), table);
            steps_.push_back({compile(db_, update, ctx.sql), false, true});
        }
        steps_.push_back({compile(db_, QStringLiteral("DELETE FROM ") + table, ctx.sql), false, false});
    } catch (...) {
        release();
        throw;
    }
}

PreparedStatement::~PreparedStatement() { release(); }

void PreparedStatement::release() {
    for (PreparedStep& s : steps_) sqlite3_finalize(s.stmt);
    steps_.clear();
    if (!snapshotTable_.isEmpty())
        sqlite3_exec(db_, QStringLiteral("DROP TABLE IF EXISTS temp.%1").arg(quoteIdent(snapshotTable_)).toUtf8().constData(),
                     nullptr, nullptr, nullptr);
    snapshotTable_.clear();
}

RowCheckStatement::~RowCheckStatement() {
    sqlite3_finalize(stmt);
    sqlite3_finalize(range);
}

Result PreparedStatement::run(StatementContext& ctx) {
    Result r;
    // The texts bound, kept until every step is reset and its bindings cleared.
    std::vector<QByteArray> texts;
    for (size_t k = 0; k < steps_.size(); ++k) {
        PreparedStep& step = steps_[k];
        sqlite3_stmt* st = step.stmt;
        Reset reset{st};
        if (step.bindsParams) bindParams(st, ctx.params, ctx.sql, &texts);
        const bool last = k + 1 == steps_.size() || (!snapshotTable_.isEmpty() && k + 2 == steps_.size());
        int ncol = -1;
        bool query = false;
        unsigned rowsRead = 0;
        for (;;) {
            const int rc = sqlite3_step(st);
            if (ncol < 0) {
                // Read after the first step: a statement compiled against an older schema is
                // compiled again there, and may name other columns.
                ncol = sqlite3_column_count(st);
                query = last && snapshotTable_.isEmpty() && ncol > 0 && sqlite3_stmt_readonly(st);
                if (query) {
                    r.isQuery = true;
                    const int compiling = sqlite3_stmt_status(st, SQLITE_STMTSTATUS_REPREPARE, 0);
                    if (step.columnsCompiling != compiling || step.columns.size() != ncol) {
                        QStringList names;
                        names.reserve(ncol);
                        for (int c = 0; c < ncol; ++c) names << QString::fromUtf8(sqlite3_column_name(st, c));
                        step.columns = std::move(names);
                        step.columnsCompiling = compiling;
                    }
                    r.columns = step.columns;
                }
            }
            if (rc == SQLITE_ROW) {
                if (!query) continue;
                // SQLite's pages and the rows read grow the heap within one statement.
                if ((++rowsRead & 255) == 0) mapHeapTopAfterGrowth();
                if (ctx.packRows) {
                    r.packed.beginRow();
                    for (int c = 0; c < ncol; ++c) {
                        switch (sqlite3_column_type(st, c)) {
                        case SQLITE_INTEGER: r.packed.addInt(sqlite3_column_int64(st, c)); break;
                        case SQLITE_FLOAT: r.packed.addDouble(shownNumber(sqlite3_column_double(st, c))); break;
                        case SQLITE_TEXT:
                            r.packed.addText(reinterpret_cast<const char*>(sqlite3_column_text(st, c)), sqlite3_column_bytes(st, c));
                            break;
                        case SQLITE_BLOB: r.packed.addBlob(sqlite3_column_blob(st, c), sqlite3_column_bytes(st, c)); break;
                        default: r.packed.addNull();
                        }
                    }
                    continue;
                }
                QVariantList row;
                row.reserve(ncol);
                for (int c = 0; c < ncol; ++c) row << columnValue(st, c);
                r.rows << row;
            } else if (rc == SQLITE_DONE) {
                break;
            } else {
                throw sqliteError(db_, rc, ctx.sql, st);
            }
        }
        if (step.counts && !sqlite3_stmt_readonly(st)) r.rowsAffected += sqlite3_changes64(db_);
        if (query) fullScanSteps_ += sqlite3_stmt_status(st, SQLITE_STMTSTATUS_FULLSCAN_STEP, 1);
    }
    ++runs_;
    if (r.isQuery) {
        r.rowsAffected = 0;
        if (numericScales_.size() == r.columns.size()) r.numericScales = numericScales_;
    }
    if (!updatedTable_.isEmpty()) {
        ctx.updatedTable = updatedTable_;
        ctx.updatedColumns = updatedColumns_;
        ctx.updatedRows = r.rowsAffected;
    }
    return r;
}

bool PreparedStatement::wantsIndex() {
    // Sixteen runs that read a thousand rows each: a lookup repeated over a large table.
    if (indexAsked_ || writes_ || runs_ < 16 || fullScanSteps_ < qint64(runs_) * 1000) return false;
    indexAsked_ = true;
    return true;
}

// ---- StatementCache ------------------------------------------------------------------------

StatementCache::StatementCache(sqlite3* db) : db_(db) {}

StatementCache::~StatementCache() {
    entries_.clear();
    rowChecks_.clear();
    for (sqlite3_stmt* st : controls_) sqlite3_finalize(st);
}

PreparedStatement* StatementCache::find(const QString& sql, qint64 schemaVersion, quint64 generation) {
    const auto it = entries_.find(sql);
    if (it == entries_.end()) return nullptr;
    PreparedStatement* p = it->second.get();
    if (p->schemaVersion != schemaVersion || p->generation != generation) {
        entries_.erase(it);
        return nullptr;
    }
    p->lastUse = ++uses_;
    return p;
}

PreparedStatement* StatementCache::insert(const QString& sql, std::unique_ptr<PreparedStatement> p) {
    if (entries_.size() >= kMaxEntries) {
        auto oldest = entries_.begin();
        for (auto it = entries_.begin(); it != entries_.end(); ++it)
            if (it->second->lastUse < oldest->second->lastUse) oldest = it;
        entries_.erase(oldest);
    }
    p->lastUse = ++uses_;
    PreparedStatement* kept = p.get();
    entries_[sql] = std::move(p);
    return kept;
}

void StatementCache::clear() {
    entries_.clear();
    recentChecks_.clear();
    rowChecks_.clear();
}

RowCheckStatement* StatementCache::rowCheck(const QString& key, qint64 schemaVersion, quint64 generation) {
    const auto it = rowChecks_.find(key);
    if (it == rowChecks_.end()) return nullptr;
    if (it->second->schemaVersion != schemaVersion || it->second->generation != generation) {
        recentChecks_.clear();
        rowChecks_.erase(it);
        return nullptr;
    }
    usedRowCheck(it->second.get());
    return it->second.get();
}

RowCheckStatement* StatementCache::insertRowCheck(const QString& key, std::unique_ptr<RowCheckStatement> c) {
    recentChecks_.clear();
    if (rowChecks_.size() >= kMaxEntries) rowChecks_.clear();
    RowCheckStatement* kept = c.get();
    rowChecks_[key] = std::move(c);   // replaces (and frees) an entry of the same key
    usedRowCheck(kept);
    return kept;
}

RowCheckStatement* StatementCache::recentRowCheck(const char* schema, const char* table, const QStringList& only,
                                                  qint64 schemaVersion, quint64 generation) {
    for (size_t i = 0; i < recentChecks_.size(); ++i) {
        RowCheckStatement* c = recentChecks_[i];
        if (!c->whole || c->schemaVersion != schemaVersion || c->generation != generation ||
            std::strcmp(c->table.constData(), table) != 0 || std::strcmp(c->schema.constData(), schema) != 0 ||
            c->only != only)
            continue;
        if (i > 0) std::rotate(recentChecks_.begin(), recentChecks_.begin() + qsizetype(i), recentChecks_.begin() + qsizetype(i) + 1);
        return c;
    }
    return nullptr;
}

void StatementCache::usedRowCheck(RowCheckStatement* c) {
    const auto it = std::find(recentChecks_.begin(), recentChecks_.end(), c);
    if (it != recentChecks_.end()) recentChecks_.erase(it);
    if (recentChecks_.size() >= kRecentChecks) recentChecks_.pop_back();
    recentChecks_.insert(recentChecks_.begin(), c);
}

void StatementCache::control(Control which, const QString& statement) {
    static const char* const texts[] = {"BEGIN IMMEDIATE", "COMMIT", "SAVEPOINT vix_stmt", "RELEASE vix_stmt"};
    const char* sql = texts[int(which)];
    sqlite3_stmt*& st = controls_[int(which)];
    if (!st) {
        const int rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr);
        if (rc != SQLITE_OK) {
            sqlite3_finalize(st);
            st = nullptr;
            throw sqliteError(db_, rc, statement);
        }
    }
    const int rc = sqlite3_step(st);
    sqlite3_reset(st);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) throw sqliteError(db_, rc, statement);
}

StatementCache& cacheOf(ConnectionState& conn) {
    if (!conn.cache) conn.cache = std::make_unique<StatementCache>(conn.db);
    return *conn.cache;
}

}  // namespace server
