// Compiled statements of one connection. The tasks send the same few texts again and again with
// other values (a conversion sends a million statements): a text seen before is neither
// tokenized, rewritten nor compiled again, and the check of a table's written rows is built
// once for each form of the table.
//
// An entry serves while the schema it was made for holds: the handle's schema version and the
// engine's generation (catalogue, views, stored functions, global temporary tables) are those
// it was made under. At most kMaxEntries statements are kept; the least recently used goes.
#pragma once

#include "server/engine.h"

#include <QString>
#include <memory>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace server {

// How a data statement runs on SQLite: one statement, or, for an UPDATE that sets columns of
// several tables, a snapshot of the matched rows with their new values (a SELECT that binds
// the client's parameters), then one UPDATE per table that reads the snapshot from the
// temporary table named kSnapshotTable in its text.
struct DmlPlan {
    QString text;
    QString snapshot;
    QStringList updates;
};
inline constexpr char kSnapshotTable[] = "__vix_upd";

// One SQLite statement of a plan, compiled once.
struct PreparedStep {
    sqlite3_stmt* stmt = nullptr;
    bool bindsParams = false;   // the client's parameters bind to its markers
    bool counts = false;        // its changed rows are the statement's
    // A query's column names, read once for each compiling of the statement (SQLite compiles
    // it again after a schema change, which may name other columns).
    QStringList columns{};
    int columnsCompiling = -1;
};

// A client's data statement made ready to run.
class PreparedStatement {
public:
    // Compiles `plan` on the connection's handle; throws Error as the server words a refusal
    // of `ctx.sql`. A snapshot plan gets a temporary table of its own, made here.
    PreparedStatement(StatementContext& ctx, const DmlPlan& plan, bool writes);
    ~PreparedStatement();
    PreparedStatement(const PreparedStatement&) = delete;
    PreparedStatement& operator=(const PreparedStatement&) = delete;

    bool writes() const { return writes_; }
    // Runs the steps with the statement's parameters: the rows of a query, or the rows changed.
    Result run(StatementContext& ctx);

    qint64 schemaVersion = 0;
    quint64 generation = 0;
    quint64 lastUse = 0;

    // A query that keeps reading its whole table, which an index would spare (asked once).
    bool wantsIndex();

private:
    // Finalizes the steps and drops the snapshot table.
    void release();

    int runs_ = 0;
    qint64 fullScanSteps_ = 0;
    QString updatedTable_;          // a one-table UPDATE: its table and the columns it sets
    QStringList updatedColumns_;
    bool indexAsked_ = false;
    sqlite3* db_;
    bool writes_;
    std::vector<PreparedStep> steps_;
    QString snapshotTable_;   // dropped with the statement
    QList<int> numericScales_;   // a query's (Result)
};

// The compiled check of the rows written into one table: a CASE over its checked columns by
// rowid (row_checks.h), or none when no column of the table needs one.
struct RowCheckStatement {
    RowCheckStatement() = default;
    ~RowCheckStatement();
    RowCheckStatement(const RowCheckStatement&) = delete;
    RowCheckStatement& operator=(const RowCheckStatement&) = delete;

    sqlite3_stmt* stmt = nullptr;
    // The first row of rowid ?1 to ?2 that does not fit: its CASE result and rowid.
    sqlite3_stmt* range = nullptr;
    QString test;             // the CASE expression, for a pass over the whole table
    QList<int> columns;       // catalogue index of the column each CASE result names (-k: check k)
    qint64 schemaVersion = 0;
    quint64 generation = 0;
    // What it checks, as the update hook names the table: the schema, the table, the columns
    // (empty: all); `whole` when made of the table's present form (no column unknown to it).
    QByteArray schema{}, table{};
    QStringList only{};
    bool whole = false;
};

class StatementCache {
public:
    static constexpr size_t kMaxEntries = 256;

    explicit StatementCache(sqlite3* db);
    ~StatementCache();
    StatementCache(const StatementCache&) = delete;
    StatementCache& operator=(const StatementCache&) = delete;

    // The statement prepared for `sql` under this schema, or null.
    PreparedStatement* find(const QString& sql, qint64 schemaVersion, quint64 generation);
    // Keeps `p` for `sql`, the least recently used entry going when the cache is full.
    PreparedStatement* insert(const QString& sql, std::unique_ptr<PreparedStatement> p);
    // Forgets every entry (after a rollback, whose undone schema the entries may name).
    void clear();

    // The check of `schema`.`table` under this schema, or null when none was made yet.
    RowCheckStatement* rowCheck(const QString& key, qint64 schemaVersion, quint64 generation);
    RowCheckStatement* insertRowCheck(const QString& key, std::unique_ptr<RowCheckStatement> c);
    // The same for a table in its present form, among the checks used last: found without
    // making the key. Null when none of them is.
    RowCheckStatement* recentRowCheck(const char* schema, const char* table, const QStringList& only,
                                      qint64 schemaVersion, quint64 generation);

    // A statement of the server's own, compiled once and run; throws Error naming `statement`
    // as execSql does.
    enum class Control { BeginImmediate, Commit, Savepoint, Release };
    void control(Control which, const QString& statement);

private:
    sqlite3* db_;
    quint64 uses_ = 0;
    std::unordered_map<QString, std::unique_ptr<PreparedStatement>> entries_;
    std::unordered_map<QString, std::unique_ptr<RowCheckStatement>> rowChecks_;
    // Of those, the ones used last (the most recent first); emptied whenever one goes.
    static constexpr size_t kRecentChecks = 8;
    std::vector<RowCheckStatement*> recentChecks_;
    void usedRowCheck(RowCheckStatement* c);
    sqlite3_stmt* controls_[4] = {};
};

// The connection's cache, made on first use.
StatementCache& cacheOf(ConnectionState& conn);

}  // namespace server
