#include "server/temporary_use.h"

#include <QFile>
#include <utility>
#include <sqlite3.h>
#include <unistd.h>

namespace server {

namespace {

// The start time of process `pid` (field 22 of /proc/<pid>/stat, after the command name, which
// may hold blanks and brackets); empty when there is no such process.
QByteArray startTimeOf(qint64 pid) {
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray stat = f.readAll();
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0) return {};
    const QList<QByteArray> fields = stat.mid(close + 1).simplified().split(' ');
    return fields.size() > 19 ? fields[19] : QByteArray();
}

// This process as the rows name it: its boot, its number and its start time (a number is used
// again by a later process, which starts at another time).
struct Self {
    QByteArray boot, pid, start;
};
const Self& self() {
    static const Self s = [] {
        QFile f(QStringLiteral("/proc/sys/kernel/random/boot_id"));
        const QByteArray boot = f.open(QIODevice::ReadOnly) ? f.readAll().trimmed() : QByteArray();
        return Self{boot, QByteArray::number(qint64(::getpid())), startTimeOf(::getpid())};
    }();
    return s;
}

QString holderOf(const Engine& engine) {
    const Self& s = self();
    return QString::fromLatin1(s.boot + ' ' + s.pid + ' ' + s.start + ' ' + QByteArray::number(engine.serial()));
}

// Whether the engine a row names may still have connections using the table.
bool holderLive(const QString& holder) {
    const QList<QByteArray> f = holder.toLatin1().split(' ');
    if (f.size() != 4) return false;
    const Self& s = self();
    if (f[0] != s.boot || f[2].isEmpty()) return false;   // a process of an earlier boot
    if (f[1] == s.pid) return f[2] == s.start && Engine::live(f[3].toInt());
    bool number = false;
    const qint64 pid = f[1].toLongLong(&number);
    return number && startTimeOf(pid) == f[2];
}

constexpr const char* kTable = "__vix_temp_use";

}  // namespace

void noteTemporaryUse(StatementContext& ctx, const QString& table) {
    sqlite3* db = ctx.db();
    if (sqlite3_db_readonly(db, "main") == 1) return;
    const bool own = sqlite3_get_autocommit(db);
    if (own) execSql(db, QStringLiteral("BEGIN IMMEDIATE"), ctx.sql);
    try {
        if (!mainTableExists(db, kTable))
            execSql(db, QStringLiteral("CREATE TABLE main.%1 (table_name TEXT NOT NULL COLLATE NOCASE, holder TEXT NOT NULL, "
                                       "PRIMARY KEY (table_name, holder))").arg(QLatin1String(kTable)),
                    ctx.sql);
        runSql(db, QStringLiteral("INSERT OR IGNORE INTO main.%1 (table_name, holder) VALUES (?1, ?2)").arg(QLatin1String(kTable)),
               {table.toLower(), holderOf(ctx.engine)}, ctx.sql);
        if (own) execSql(db, QStringLiteral("COMMIT"), ctx.sql);
    } catch (...) {
        if (own && !sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

void refuseTemporaryInUse(StatementContext& ctx, const TableInfo& t) {
    if (!t.isGlobalTemporary()) return;
    const QString key = t.name.toLower();
    const auto inUse = [&] { ctx.fail(QStringLiteral("Table '%1' is in use by another connection").arg(t.name)); };
    for (const ConnectionState* c : ctx.engine.connections())
        if (c != &ctx.conn && !c->dropped && c->tempCopies.contains(key)) inUse();
    sqlite3* db = ctx.db();
    if (!mainTableExists(db, kTable)) return;
    const QString own = holderOf(ctx.engine);
    const Result r = runSql(db, QStringLiteral("SELECT holder FROM main.%1 WHERE table_name = ?1").arg(QLatin1String(kTable)),
                            {key}, ctx.sql);
    for (const QVariantList& row : r.rows) {
        const QString holder = row[0].toString();
        if (holder == own) continue;   // this engine's connections are known above
        if (holderLive(holder)) inUse();
        runSql(db, QStringLiteral("DELETE FROM main.%1 WHERE table_name = ?1 AND holder = ?2").arg(QLatin1String(kTable)),
               {key, holder}, ctx.sql);
    }
}

void endTemporaryUse(Engine& engine, ConnectionState& conn) {
    const QHash<QString, int> copies = std::exchange(conn.tempCopies, {});
    if (copies.isEmpty() || !conn.db) return;
    sqlite3* db = conn.db;
    // The connection ends: a transaction it left open is lost, as at its close, and so are its
    // rows. A writer that holds the lock is waited for a moment only.
    if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    for (auto it = copies.cbegin(); it != copies.cend(); ++it)
        sqlite3_exec(db, QStringLiteral("DROP TABLE IF EXISTS temp.%1").arg(quoteIdent(it.key())).toUtf8().constData(),
                     nullptr, nullptr, nullptr);
    QStringList alone;
    for (auto it = copies.cbegin(); it != copies.cend(); ++it) {
        bool shared = false;
        for (const ConnectionState* c : engine.connections()) shared = shared || (c != &conn && c->tempCopies.contains(it.key()));
        if (!shared) alone << it.key();
    }
    if (alone.isEmpty() || sqlite3_db_readonly(db, "main") == 1) return;
    int timeoutMs = 30000;
    try {
        timeoutMs = lockTimeoutMs();
    } catch (const Error&) {
    }
    sqlite3_busy_timeout(db, 1000);
    try {
        if (mainTableExists(db, kTable)) {
            execSql(db, QStringLiteral("BEGIN IMMEDIATE"));
            for (const QString& table : alone)
                runSql(db, QStringLiteral("DELETE FROM main.%1 WHERE table_name = ?1 AND holder = ?2").arg(QLatin1String(kTable)),
                       {table, holderOf(engine)});
            execSql(db, QStringLiteral("COMMIT"));
        }
    } catch (const Error&) {
        if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    sqlite3_busy_timeout(db, timeoutMs);
}

}  // namespace server
