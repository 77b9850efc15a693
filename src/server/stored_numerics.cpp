#include "server/stored_numerics.h"

#include "platform/run_report.h"
#include "server/catalog.h"
#include "server/engine.h"
#include "server/lexer.h"
#include "server/row_checks.h"
#include "server/schema_ops.h"

#include <QHash>
#include <QLocale>
#include <QSet>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <mutex>
#include <sqlite3.h>

namespace server {

namespace {

const char kDoneKey[] = "numeric values exact";
// The values of a key that stay as stored, by the group of key columns they belong to.
const char kKept[] = "temp.__vix_kept_numerics";
// The rows one write of decimals changes, with the values they held and whether the server
// refused them before (__vix_refused 1) or refuses them only once mended (2).
const char kRows[] = "temp.__vix_mend_rows";
// Made on a handle whose tables' NUMERIC values are read through views (readNumericsAsDecimals).
const char kReadAsDecimals[] = "temp.__vix_numerics_as_decimals";
// Rows named on stderr for one column; the rest are counted.
constexpr int kNamedRows = 20;

bool done(sqlite3* db) {
    return !runSql(db, QStringLiteral("SELECT 1 FROM main.__vix_meta WHERE key = ?"), {QString::fromLatin1(kDoneKey)})
                .rows.isEmpty();
}

bool isNumeric(const ColumnInfo* c) { return c && c->type == QLatin1String("numeric"); }

QString inexact(const QString& col) { return QStringLiteral("(typeof(%1) = 'real' AND %1 <> __vix_canon(%1))").arg(col); }

QString keptValues(int group) { return QStringLiteral("(SELECT v FROM %1 WHERE grp = %2)").arg(QLatin1String(kKept)).arg(group); }

// A value as stored, for a message: every digit of a binary number (the server's reads show 15).
QString storedText(const QString& col) {
    return QStringLiteral("(CASE WHEN typeof(%1) = 'real' THEN printf('%!.17g', %1) ELSE quote(%1) END)").arg(col);
}

QString shown(const QVariant& v) {
    bool number = false;
    const double d = v.toString().toDouble(&number);
    return number ? QString::number(d, 'g', QLocale::FloatingPointShortest) : v.toString();
}

// A failure of the server (lock, I/O, disk) ends the open; a refusal of a row is the row's.
bool isRefusal(const Error& e) { return e.sqlState().isEmpty(); }

struct Column {
    const TableInfo* table;
    QString name;
};

// Key columns linked by foreign keys and unique indexes are mended together, group by group:
// a value changes in all of them or in none, so a child keeps its parent. A value that would
// make two rows of a key equal stays as stored in every column of its group.
class Mend {
public:
    explicit Mend(StatementContext& ctx)
        : ctx_(ctx), engine_(ctx.engine), db_(ctx.db()), catalog_(Catalog::load(ctx.db())) {}

    void run() {
        findGroups();
        QSet<QString> touched;
        for (const TableInfo& t : catalog_.tables)
            for (const ColumnInfo& c : t.columns)
                if ((isNumeric(&c) || groupOf_.contains(key(t.name, c.name))) && holdsInexact(t, c.name))
                    touched.insert(t.name);
        if (touched.isEmpty()) return;
        // Neither the site's triggers nor a key's actions (ON UPDATE SET NULL) may fire: the
        // rows keep what they hold, written as the decimals they stand for.
        QList<Engine::TriggerText> triggers;
        for (const QString& t : touched) triggers << engine_.userTriggersOn(db_, t);
        for (const Engine::TriggerText& t : triggers) execSql(db_, QStringLiteral("DROP TRIGGER main.%1").arg(quoteIdent(t.name)));
        execSql(db_, QStringLiteral("CREATE TEMP TABLE %1(grp INTEGER NOT NULL, v NOT NULL, refused INTEGER NOT NULL "
                                    "DEFAULT 0, PRIMARY KEY (grp, v))").arg(QLatin1String(kKept)));
        execSql(db_, QStringLiteral("CREATE TEMP TABLE %1(__vix_rid INTEGER PRIMARY KEY, __vix_v, __vix_refused INTEGER)")
                         .arg(QLatin1String(kRows)));
        for (const TableInfo& t : catalog_.tables)
            for (const ColumnInfo& c : t.columns)
                if (isNumeric(&c) && !groupOf_.contains(key(t.name, c.name))) mendFree(t, c.name);
        for (int g = 0; g < groups_.size(); ++g) mendGroup(g);
        execSql(db_, QStringLiteral("DROP TABLE %1; DROP TABLE %2").arg(QLatin1String(kKept), QLatin1String(kRows)));
        for (const Engine::TriggerText& t : triggers) execSql(db_, t.sql);
    }

private:
    static QString key(const QString& table, const QString& column) { return table.toLower() + '\x1f' + column.toLower(); }
    static QString tableRef(const TableInfo& t) { return QStringLiteral("main.") + quoteIdent(t.name); }

    // Whether the server refuses a row of the table as it stands (its CHECKs, its columns'
    // types); empty when there is nothing to check, or a CHECK the server cannot evaluate (its
    // writes are refused then anyway).
    QString refusedTest(const TableInfo& t) {
        auto it = refusedTests_.constFind(&t);
        if (it != refusedTests_.constEnd()) return *it;
        QString test;
        try {
            test = rowRefusedSql(ctx_, t);
        } catch (const Error& e) {
            if (!isRefusal(e)) throw;
        }
        refusedTests_.insert(&t, test);
        return test;
    }

    // Writes the decimals of the column's values in the rows `where` selects, then puts back
    // as they were those of the rows the server refuses once mended and did not before: the
    // mend must not leave a row that no later UPDATE can write. Returns how many it put back
    // (kRows holds them, with __vix_refused 2).
    qint64 writeDecimals(const TableInfo& t, const QString& column, const QString& where) {
        const QString col = quoteIdent(column), table = tableRef(t);
        const QString test = refusedTest(t);
        if (test.isEmpty()) {
            execSql(db_, QStringLiteral("UPDATE %1 SET %2 = __vix_canon(%2) WHERE %3").arg(table, col, where));
            return 0;
        }
        const QString rows = QLatin1String(kRows);
        execSql(db_, QStringLiteral("DELETE FROM %1").arg(rows));
        execSql(db_, QStringLiteral("INSERT INTO %1 SELECT rowid, %2, %3 FROM %4 WHERE %5").arg(rows, col, test, table, where));
        execSql(db_, QStringLiteral("UPDATE %1 SET %2 = __vix_canon(%2) WHERE rowid IN (SELECT __vix_rid FROM %3)")
                         .arg(table, col, rows));
        execSql(db_, QStringLiteral("UPDATE %1 SET __vix_refused = 2 WHERE __vix_rid IN (SELECT rowid FROM %2 WHERE rowid IN "
                                    "(SELECT __vix_rid FROM %1 WHERE __vix_refused = 0) AND %3)").arg(rows, table, test));
        const qint64 putBack = sqlite3_changes64(db_);
        if (putBack > 0)
            execSql(db_, QStringLiteral("UPDATE %1 SET %2 = (SELECT __vix_v FROM %3 WHERE __vix_rid = %4.rowid) "
                                        "WHERE rowid IN (SELECT __vix_rid FROM %3 WHERE __vix_refused = 2)")
                             .arg(table, col, rows, quoteIdent(t.name)));
        return putBack;
    }

    bool holdsInexact(const TableInfo& t, const QString& column, const QString& also = {}) {
        const QString sql = QStringLiteral("SELECT 1 FROM %1 WHERE %2%3 LIMIT 1")
                                .arg(tableRef(t), inexact(quoteIdent(column)), also);
        return !runSql(db_, sql).rows.isEmpty();
    }

    // Groups: union of the key columns that a foreign key links (one side NUMERIC) and the
    // NUMERIC columns of primary keys and unique indexes.
    void findGroups() {
        QHash<QString, QString> parent;
        std::function<QString(const QString&)> root = [&](const QString& k) {
            QString r = k;
            while (parent.value(r, r) != r) r = parent.value(r);
            return r;
        };
        QHash<QString, Column> columns;
        auto add = [&](const TableInfo& t, const QString& c) {
            const QString k = key(t.name, c);
            if (!parent.contains(k)) {
                parent.insert(k, k);
                columns.insert(k, Column{&t, t.column(c) ? t.column(c)->name : c});
            }
            return k;
        };
        for (const TableInfo& t : catalog_.tables) {
            for (const IndexInfo& ix : t.indexes) {
                if (ix.kind == IndexInfo::Index) continue;
                for (const IndexColumn& ic : ix.columns)
                    if (isNumeric(t.column(ic.name))) add(t, ic.name);
            }
            for (const ForeignKeyInfo& fk : t.foreignKeys) {
                const TableInfo* p = catalog_.find(fk.parentTable);
                if (!p) continue;
                for (int i = 0; i < fk.columns.size() && i < fk.parentColumns.size(); ++i) {
                    if (!t.column(fk.columns[i]) || !p->column(fk.parentColumns[i])) continue;
                    if (!isNumeric(t.column(fk.columns[i])) && !isNumeric(p->column(fk.parentColumns[i]))) continue;
                    const QString a = root(add(t, fk.columns[i]));
                    const QString b = root(add(*p, fk.parentColumns[i]));
                    if (a != b) parent[a] = b;
                }
            }
        }
        QHash<QString, int> groupOfRoot;
        for (auto it = parent.cbegin(); it != parent.cend(); ++it) {
            const QString r = root(it.key());
            if (!groupOfRoot.contains(r)) {
                groupOfRoot.insert(r, int(groups_.size()));
                groups_.append(QList<Column>());
            }
            const int g = groupOfRoot.value(r);
            groupOf_.insert(it.key(), g);
            groups_[g].append(columns.value(it.key()));
        }
        // In the catalogue's order, so that a run names what it keeps in the same order.
        QHash<const TableInfo*, int> position;
        for (int k = 0; k < catalog_.tables.size(); ++k) position.insert(&catalog_.tables[k], k);
        for (QList<Column>& g : groups_)
            std::sort(g.begin(), g.end(), [&](const Column& a, const Column& b) {
                if (a.table != b.table) return position.value(a.table) < position.value(b.table);
                return a.table->columnIndex(a.name) < b.table->columnIndex(b.name);
            });
        std::sort(groups_.begin(), groups_.end(), [&](const QList<Column>& a, const QList<Column>& b) {
            return position.value(a.first().table) < position.value(b.first().table) ||
                   (a.first().table == b.first().table &&
                    a.first().table->columnIndex(a.first().name) < b.first().table->columnIndex(b.first().name));
        });
        for (int g = 0; g < groups_.size(); ++g)
            for (const Column& c : groups_[g]) groupOf_.insert(key(c.table->name, c.name), g);
    }

    // A column of a group, as its rows will hold it once mended.
    QString mapped(const TableInfo& t, const QString& column) const {
        const QString col = quoteIdent(column);
        const int g = groupOf_.value(key(t.name, column), -1);
        if (g < 0) return col;
        return QStringLiteral("(CASE WHEN typeof(%1) = 'real' AND %1 NOT IN %2 THEN __vix_canon(%1) ELSE %1 END)")
            .arg(col, keptValues(g));
    }

    // Adds to the kept values those that would make two rows of a unique index of the group
    // equal; again until none is added (a kept value leaves its rows as they were).
    void findCollisions(int g) {
        QSet<const TableInfo*> tables;
        for (const Column& c : groups_[g]) tables.insert(c.table);
        for (bool added = true; added;) {
            added = false;
            for (const TableInfo* t : tables) {
                for (const IndexInfo& ix : t->indexes) {
                    if (ix.kind == IndexInfo::Index) continue;
                    QStringList mappedCols, present, ours;
                    for (const IndexColumn& ic : ix.columns) {
                        mappedCols << mapped(*t, ic.name);
                        present << quoteIdent(ic.name) + QStringLiteral(" IS NOT NULL");
                        if (groupOf_.value(key(t->name, ic.name), -1) == g) ours << ic.name;
                    }
                    if (ours.isEmpty()) continue;
                    const QString tuple = mappedCols.size() == 1 ? mappedCols.first() : '(' + mappedCols.join(", ") + ')';
                    for (const QString& c : ours) {
                        const QString col = quoteIdent(c);
                        runSql(db_, QStringLiteral(
                            "INSERT OR IGNORE INTO %1(grp, v) SELECT %2, %3 FROM %4 WHERE %5 AND %3 NOT IN %6 AND %7 IN "
                            "(SELECT %8 FROM %4 WHERE %9 GROUP BY %8 HAVING count(*) > 1)")
                                   .arg(QLatin1String(kKept)).arg(g)
                                   .arg(col, tableRef(*t), inexact(col), keptValues(g), tuple, mappedCols.join(", "),
                                        present.join(QStringLiteral(" AND "))));
                        if (sqlite3_changes(db_) > 0) added = true;
                    }
                }
            }
        }
    }

    void mendGroup(int g) {
        bool any = false;
        for (const Column& c : groups_[g]) any = any || holdsInexact(*c.table, c.name);
        if (!any) return;
        // Again while a row refuses a decimal: that value stays as stored in the whole group,
        // so that a child keeps its parent.
        for (bool again = true; again;) {
            findCollisions(g);
            // The rows that refused, by rowid (a value read into the program is no longer the
            // same binary number): their values are kept once the savepoint has undone the writes.
            const Column* refusedIn = nullptr;
            QStringList ids;
            bool sqliteRefused = false;
            {
                Savepoint sp(db_, "exact_key_group");
                try {
                    for (const Column& c : groups_[g]) {
                        const QString col = quoteIdent(c.name);
                        if (writeDecimals(*c.table, c.name, QStringLiteral("%1 AND %2 NOT IN %3").arg(inexact(col), col, keptValues(g))) > 0) {
                            refusedIn = &c;
                            for (const QVariantList& r : runSql(db_, QStringLiteral("SELECT __vix_rid FROM %1 WHERE __vix_refused = 2")
                                                                         .arg(QLatin1String(kRows))).rows)
                                ids << QString::number(r[0].toLongLong());
                            break;
                        }
                    }
                    if (!refusedIn) sp.release();
                } catch (const Error& e) {
                    if (!isRefusal(e)) throw;
                    sqliteRefused = true;
                }
            }
            const QString keep = QStringLiteral("INSERT OR IGNORE INTO %1(grp, v, refused) SELECT %2, %3, 1 FROM %4 WHERE %5")
                                     .arg(QLatin1String(kKept)).arg(g);
            if (refusedIn)
                runSql(db_, QString(keep).arg(quoteIdent(refusedIn->name), tableRef(*refusedIn->table),
                                              QStringLiteral("rowid IN (%1)").arg(ids.join(','))));
            // What SQLite itself refuses: the group stays whole.
            if (sqliteRefused)
                for (const Column& c : groups_[g])
                    runSql(db_, QString(keep).arg(quoteIdent(c.name), tableRef(*c.table), inexact(quoteIdent(c.name))));
            again = refusedIn != nullptr;
        }
        for (const Column& c : groups_[g]) {
            const QString col = quoteIdent(c.name);
            for (const bool byRow : {false, true}) {
                const QString where = QStringLiteral("%1 IN (SELECT v FROM %2 WHERE grp = %3 AND refused = %4)")
                                          .arg(col, QLatin1String(kKept)).arg(g).arg(byRow ? 1 : 0);
                name(*c.table, c.name,
                     runSql(db_, QStringLiteral("SELECT %1%2 FROM %3 WHERE %4").arg(keySelect(*c.table), storedText(col), tableRef(*c.table), where)),
                     byRow ? "a row that holds it refuses the decimal it stands for"
                           : "as the decimal it stands for it would equal another row's key");
            }
        }
    }

    // A column outside every key: all of its rows at once, or, when SQLite refuses a row's
    // decimal, row by row. A row that refuses its decimal keeps what it holds.
    void mendFree(const TableInfo& t, const QString& column) {
        const QString col = quoteIdent(column);
        if (!holdsInexact(t, column)) return;
        const QString kept = QStringLiteral("rowid IN (SELECT __vix_rid FROM %1 WHERE __vix_refused = 2)").arg(QLatin1String(kRows));
        auto nameKept = [&](const QString& where) {
            name(t, column, runSql(db_, QStringLiteral("SELECT %1%2 FROM %3 WHERE %4").arg(keySelect(t), storedText(col), tableRef(t), where)),
                 "the row refuses the decimal it stands for");
        };
        {
            Savepoint sp(db_, "exact_column");
            try {
                if (writeDecimals(t, column, inexact(col)) > 0) nameKept(kept);
                sp.release();
                return;
            } catch (const Error& e) {
                if (!isRefusal(e)) throw;
            }
        }
        const Result rows = runSql(db_, QStringLiteral("SELECT rowid FROM %1 WHERE %2").arg(tableRef(t), inexact(col)));
        QStringList ids;
        for (const QVariantList& r : rows.rows) {
            const QString id = QString::number(r[0].toLongLong());
            Savepoint sp(db_, "exact_row");
            try {
                if (writeDecimals(t, column, QStringLiteral("rowid = ") + id) > 0) ids << id;
                sp.release();
            } catch (const Error& e) {
                if (!isRefusal(e)) throw;
                ids << id;
            }
        }
        if (!ids.isEmpty()) nameKept(QStringLiteral("rowid IN (%1)").arg(ids.join(',')));
    }

    // The primary key's columns, each followed by a comma; none without a key.
    static QString keySelect(const TableInfo& t) {
        QString out;
        if (const IndexInfo* pk = t.primaryKey())
            for (const IndexColumn& ic : pk->columns) out += storedText(quoteIdent(ic.name)) + QStringLiteral(", ");
        return out;
    }

    void name(const TableInfo& t, const QString& column, const Result& rows, const char* why) {
        QStringList keyCols;
        if (const IndexInfo* pk = t.primaryKey())
            for (const IndexColumn& ic : pk->columns) keyCols << ic.name;
        const QString file = engine_.file();
        for (int r = 0; r < rows.rows.size() && r < kNamedRows; ++r) {
            const QVariantList& row = rows.rows[r];
            QStringList keyParts;
            for (int k = 0; k < keyCols.size(); ++k) keyParts << keyCols[k] + QStringLiteral(" = ") + shown(row[k]);
            const QString where = keyParts.isEmpty() ? QString() : QStringLiteral(", row ") + keyParts.join(", ");
            platform::reportToStderr(QStringLiteral("%1: table '%2'%3: the NUMERIC value %4 of column '%5' is kept as stored: %6")
                                         .arg(file, t.name, where, shown(row.last()), column, QString::fromUtf8(why)));
        }
        if (rows.rows.size() > kNamedRows)
            platform::reportToStderr(QStringLiteral("%1: table '%2': %3 more values of column '%4' are kept as stored")
                                         .arg(file, t.name, QString::number(rows.rows.size() - kNamedRows), column));
    }

    StatementContext& ctx_;
    Engine& engine_;
    sqlite3* db_;
    Catalog catalog_;
    QHash<QString, int> groupOf_;
    QList<QList<Column>> groups_;
    QHash<const TableInfo*, QString> refusedTests_;
};

}  // namespace

// A file this handle cannot write (a read-only copy or mount): its NUMERIC values read as the
// decimals they stand for through a view of each table that has such a column, made for this
// handle alone (TEMP, which a statement's unqualified name finds before the table); the mend
// itself is left to the first open that can write.
void readNumericsAsDecimals(Engine& engine, sqlite3* db) {
    const Catalog catalog = Catalog::load(db);
    execSql(db, QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS %1(x)").arg(QLatin1String(kReadAsDecimals)));
    for (const TableInfo& t : catalog.tables) {
        QStringList columns;
        bool numeric = false;
        for (const ColumnInfo& c : t.columns) {
            const QString col = quoteIdent(c.name);
            numeric = numeric || isNumeric(&c);
            columns << (isNumeric(&c) ? QStringLiteral("__vix_canon(%1) AS %1").arg(col) : col);
        }
        if (numeric)
            execSql(db, QStringLiteral("CREATE TEMP VIEW IF NOT EXISTS %1 AS SELECT %2 FROM main.%1").arg(quoteIdent(t.name), columns.join(", ")));
    }
    static std::mutex noted;
    static QSet<QString> files;
    std::lock_guard lock(noted);
    if (files.contains(engine.file())) return;
    files.insert(engine.file());
    platform::reportToStderr(engine.file() +
                             QStringLiteral(": the database cannot be written here: the NUMERIC values an earlier build "
                                            "wrote are read as the decimals they stand for; the one-time mend that stores "
                                            "them so needs write access, and is left to the first open that can write"));
}

void storeNumericsExactly(Engine& engine, sqlite3* db) {
    if (!mainTableExists(db, "__vix_meta") || done(db)) return;
    if (sqlite3_db_readonly(db, "main") == 1) {
        readNumericsAsDecimals(engine, db);
        return;
    }
    // The write lock first, waited for as any statement waits: a second program opening the
    // database at the same moment finds the mend done when it gets the lock. Foreign keys are
    // off only outside a transaction, so before it.
    execSql(db, QStringLiteral("PRAGMA foreign_keys=OFF"));
    try {
        execSql(db, QStringLiteral("BEGIN IMMEDIATE"));
        try {
            if (!done(db)) {
                // The row checks read the tables through a statement's context.
                ConnectionState state;
                state.db = db;
                state.engine = &engine;
                StatementContext ctx{engine, state, {}, {}, {}};
                Mend(ctx).run();
                markNumericsExact(db);
            }
            execSql(db, QStringLiteral("COMMIT"));
        } catch (...) {
            if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    } catch (...) {
        sqlite3_exec(db, "PRAGMA foreign_keys=ON", nullptr, nullptr, nullptr);
        throw;
    }
    execSql(db, QStringLiteral("PRAGMA foreign_keys=ON"));
}

bool readsNumericsAsDecimals(sqlite3* db) {
    return sqlite3_db_readonly(db, "main") == 1 &&
           sqlite3_table_column_metadata(db, "temp", kReadAsDecimals + 5, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr) ==
               SQLITE_OK;
}

void markNumericsExact(sqlite3* db) {
    runSql(db, QStringLiteral("INSERT INTO main.__vix_meta(key, value) VALUES (?, 1)"), {QString::fromLatin1(kDoneKey)});
}

}  // namespace server
