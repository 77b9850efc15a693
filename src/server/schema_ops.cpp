#include "server/schema_ops.h"

#include "server/trigger_translate.h"

#include <QRegularExpression>

#include <algorithm>
#include <limits>
#include <thread>

#include <sqlite3.h>

namespace server {

namespace {

// The table's row in SQLite's schema: its rowid and CREATE text. With the engine's hints it is
// read by its rowid; the schema has no index by name, and a site has thousands of rows.
struct SchemaRow {
    qint64 rowid = 0;
    QVariant sql;   // invalid: no such table
};

SchemaRow tableRow(sqlite3* db, Engine* engine, const QString& table) {
    SchemaRow row;
    if (!engine) {
        const Result r = runSql(db, QStringLiteral(
            "SELECT rowid, sql FROM main.sqlite_schema WHERE type='table' AND name=? COLLATE NOCASE"), {table});
        if (!r.rows.isEmpty()) row = {r.rows[0][0].toLongLong(), r.rows[0][1]};
        return row;
    }
    auto byRowid = [&](qint64 rowid) {
        if (rowid <= 0) return false;
        const Result r = runSql(db, QStringLiteral(
            "SELECT name, sql FROM main.sqlite_schema WHERE rowid=? AND type='table'"), {rowid});
        if (r.rows.isEmpty() || r.rows[0][0].toString().compare(table, Qt::CaseInsensitive) != 0) return false;
        row = {rowid, r.rows[0][1]};
        return true;
    };
    if (byRowid(engine->schemaRowHint(table))) return row;
    QHash<QString, qint64> hints;
    const Result all = runSql(db, QStringLiteral("SELECT name, rowid FROM main.sqlite_schema WHERE type='table'"));
    for (const QVariantList& r : all.rows) hints.insert(r[0].toString().toLower(), r[1].toLongLong());
    const qint64 rowid = hints.value(table.toLower(), 0);
    engine->setSchemaRowHints(std::move(hints));
    byRowid(rowid);
    return row;
}

// Writes the table's new CREATE text into SQLite's schema; false when the text is as it was.
bool writeTableText(sqlite3* db, Engine* engine, const TableInfo& t, const QString& sql) {
    const SchemaRow row = tableRow(db, engine, t.name);
    if (!row.sql.isValid()) throw Error(QStringLiteral("Table '%1' not found").arg(t.name));
    if (row.sql.toString() == sql) return false;
    execSql(db, QStringLiteral("PRAGMA writable_schema=ON"));
    try {
        runSql(db, QStringLiteral("UPDATE main.sqlite_schema SET sql=? WHERE rowid=?"), {sql, row.rowid});
    } catch (...) {
        execSql(db, QStringLiteral("PRAGMA writable_schema=OFF"));
        throw;
    }
    execSql(db, QStringLiteral("PRAGMA writable_schema=OFF"));
    return true;
}

}  // namespace

void rewriteTableSchema(sqlite3* db, const TableInfo& t) {
    const QString sql = physicalCreateSql(t);
    if (writeTableText(db, nullptr, t, sql)) {
        // A new schema version makes every handle, this one too, parse the schema again.
        const int version = scalar(db, QStringLiteral("PRAGMA main.schema_version")).toInt();
        execSql(db, QStringLiteral("PRAGMA main.schema_version=%1").arg(version + 1));
        // The new text must parse; a failure here undoes the statement.
        runSql(db, QStringLiteral("SELECT 1 FROM main.%1 WHERE 0").arg(quoteIdent(t.name)));
    }
    syncAutoincrementTriggers(db, t);
}

// Counts the edit in the database header, in the statement's transaction: SQLite's schema
// version stays (moving it makes SQLite scan its whole schema table, and other handles parse
// the whole schema); the other handles compare the count before their next statement.
void countTextEdit(ConnectionState& conn) {
    const int before = textEditsOf(conn.db);
    const int edits = before == std::numeric_limits<int>::max() ? 0 : before + 1;
    execSql(conn.db, QStringLiteral("PRAGMA main.user_version=%1").arg(edits));
    if (conn.knownTextEdits == before) conn.knownTextEdits = edits;
    conn.engine->ownTextEdit(before, edits);
}

namespace {

// The handle parses the whole schema at its next statement: it holds no older form then.
void parseSchemaAgain(ConnectionState& conn) {
    execSql(conn.db, QStringLiteral("PRAGMA writable_schema=RESET"));
    conn.staleTables.clear();
    conn.unknownColumns.clear();
    conn.renamedColumns.clear();
}

}  // namespace

void takeTextEdits(ConnectionState& conn, int edits) {
    if (edits == conn.knownTextEdits) return;
    // Another handle edited a table's text, or a rollback undid one of this handle's edits:
    // any table may be held in an older form.
    parseSchemaAgain(conn);
    conn.knownTextEdits = edits;
}

bool noWriteSinceAdditions(ConnectionState& conn) {
    return scalar(conn.db, QStringLiteral("PRAGMA main.data_version")).toLongLong() == conn.dataVersionAtAddition;
}

bool hasAutoincrement(const TableInfo& t) {
    for (const ColumnInfo& c : t.columns)
        if (c.autoincrement()) return true;
    return false;
}

void rewriteTableSchemaDeferred(ConnectionState& conn, const TableInfo& t, bool autoincrementBefore,
                                const QString& addedColumn) {
    sqlite3* db = conn.db;
    const QString sql = physicalCreateSql(t);
    // The new text must parse; a failure here undoes the statement. Compiled under another
    // name and never run, so that nothing is made.
    const QString probe = QStringLiteral("CREATE TEMP TABLE \"__vix_probe\"") + sql.mid(sql.indexOf('('));
    const QByteArray probeUtf8 = probe.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    const int rc = sqlite3_prepare_v2(db, probeUtf8.constData(), int(probeUtf8.size()), &stmt, nullptr);
    const QString message = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(stmt);
    if (rc != SQLITE_OK) throw Error(translateSqliteError(message));
    if (writeTableText(db, conn.engine, t, sql)) {
        countTextEdit(conn);
        conn.staleTables.insert(t.name.toLower());
        if (!addedColumn.isEmpty()) {
            if (conn.unknownColumns.isEmpty())
                conn.dataVersionAtAddition = scalar(db, QStringLiteral("PRAGMA main.data_version")).toLongLong();
            conn.unknownColumns[t.name.toLower()].insert(addedColumn.toLower());
        }
    }
    if (autoincrementBefore || hasAutoincrement(t)) syncAutoincrementTriggers(db, t);
}

void refreshSchemaToRead(ConnectionState& conn, const QString& table, const QStringList& columns) {
    const QSet<QString> unknown = conn.unknownColumns.value(table.toLower());
    for (const QString& c : columns)
        if (unknown.contains(c.toLower())) return refreshSchema(conn, table);
}

void refreshSchema(ConnectionState& conn, const QString& table) {
    if (conn.staleTables.isEmpty()) return;
    if (!table.isEmpty() && !conn.staleTables.contains(table.toLower())) return;
    parseSchemaAgain(conn);
}

namespace {

bool inForeignKey(const TableInfo& t, const QString& column) {
    for (const ForeignKeyInfo& fk : t.foreignKeys)
        for (const QString& c : fk.columns)
            if (c.compare(column, Qt::CaseInsensitive) == 0) return true;
    return false;
}

// This handle's form of a stale table against the catalogue's, without the columns `unknown`
// (added since the form was parsed, so at its end). `named`: see olderFormsServe.
bool olderFormServes(sqlite3* db, const TableInfo& t, bool inserts, const QSet<QString>& unknown,
                     const QSet<QString>* named) {
    QList<const ColumnInfo*> columns;
    for (const ColumnInfo& c : t.columns)
        if (!unknown.contains(c.name.toLower())) columns << &c;
    const Result info = runSql(db, QStringLiteral("PRAGMA main.table_info(%1)").arg(quoteIdent(t.name)));
    if (info.rows.size() != columns.size()) return false;
    const QByteArray table = t.name.toUtf8();
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const ColumnInfo& c = *columns[i];
        const QVariantList& r = info.rows[i];   // cid, name, type, notnull, dflt_value, pk
        if (r[1].toString().compare(c.name, Qt::CaseInsensitive) != 0) return false;
        if (r[2].toString().compare(affinityType(c), Qt::CaseInsensitive) != 0) return false;
        // A NULL rule matters to the rows a statement writes in that column.
        if ((r[3].toInt() != 0) != (!c.nullable && !c.autoincrement()) &&
            (inserts || !named || named->contains(c.name.toLower()) || inForeignKey(t, c.name)))
            return false;
        if (r[5].toInt() != 0) return false;
        if ((inserts || c.shortRows) && r[4].toString() != physicalDefault(c)) return false;
        const char* collation = nullptr;
        if (sqlite3_table_column_metadata(db, "main", table.constData(), c.name.toUtf8().constData(), nullptr,
                                          &collation, nullptr, nullptr, nullptr) != SQLITE_OK)
            return false;
        if (QString::fromUtf8(collation).compare(c.isText() ? QLatin1String("NOCASE") : QLatin1String("BINARY"),
                                                 Qt::CaseInsensitive) != 0)
            return false;
    }
    QStringList have, want;
    const Result keys = runSql(db, QStringLiteral("PRAGMA main.foreign_key_list(%1)").arg(quoteIdent(t.name)));
    for (const QVariantList& r : keys.rows)   // id, seq, table, from, to, on_update, on_delete, match
        have << QStringList{r[2].toString(), r[3].toString(), r[4].toString(), r[5].toString(), r[6].toString()}
                    .join('|')
                    .toLower();
    auto action = [](const QString& a) { return a.isEmpty() ? QStringLiteral("NO ACTION") : a; };
    for (const ForeignKeyInfo& fk : t.foreignKeys)
        for (qsizetype k = 0; k < fk.columns.size(); ++k)
            want << QStringList{fk.parentTable, fk.columns[k], fk.parentColumns.value(k), action(fk.onUpdate),
                                action(fk.onDelete)}
                        .join('|')
                        .toLower();
    have.sort();
    want.sort();
    return have == want;
}

}  // namespace

bool olderFormsServe(StatementContext& ctx, const QStringList& tables, bool inserts, const QSet<QString>* named) {
    ConnectionState& conn = ctx.conn;
    if (conn.staleTables.isEmpty()) return true;
    // The tables a write can reach: the named ones, the parents their keys check, the children
    // their keys' actions write (and theirs in turn), and what the triggers of any table it
    // writes name: a trigger's body is compiled with the statement, against the forms this
    // handle holds, and may write or read any column of them (`bodies`, its own table's
    // through NEW and OLD). A child a key sets to its default takes that default from the form.
    const QList<Engine::TriggerText> triggers = conn.engine->userTriggers(conn.db);
    QSet<QString> reach, expanded, takeDefaults, bodies;
    QStringList todo;
    for (const QString& name : tables)
        if (ctx.table(name)) todo << name.toLower();
    while (!todo.isEmpty()) {
        const QString name = todo.takeLast();
        reach.insert(name);
        if (expanded.contains(name)) continue;
        expanded.insert(name);
        const TableInfo* t = ctx.table(name);
        if (!t) continue;
        for (const ForeignKeyInfo& fk : t->foreignKeys) reach.insert(fk.parentTable.toLower());
        for (const QString& child : ctx.childTables(name)) {
            const TableInfo* other = ctx.table(child);
            if (!other) continue;
            for (const ForeignKeyInfo& fk : other->foreignKeys) {
                if (fk.parentTable.compare(name, Qt::CaseInsensitive) != 0) continue;
                todo << other->name.toLower();
                if (fk.onUpdate == QLatin1String("SET DEFAULT") || fk.onDelete == QLatin1String("SET DEFAULT"))
                    takeDefaults.insert(other->name.toLower());
            }
        }
        for (const Engine::TriggerText& trigger : triggers) {
            if (trigger.table.compare(name, Qt::CaseInsensitive) != 0) continue;
            bodies.insert(name);
            for (const Token& tk : tokenize(trigger.sql)) {
                if (!tk.isName()) continue;
                const QString n = tk.value().toLower();
                if (bodies.contains(n)) continue;
                // A view its body names may read any table.
                if (conn.engine->viewNames(conn.db).contains(n)) return false;
                if (!mainTableExists(conn.db, n.toUtf8().constData())) continue;
                bodies.insert(n);
                todo << n;
            }
        }
    }
    // A table held in an older form may still have a key the present form lost, which SQLite
    // would check or act on when the write reaches that key's parent.
    for (const QString& stale : conn.staleTables) {
        if (reach.contains(stale)) continue;
        const Result keys = runSql(conn.db, QStringLiteral("PRAGMA main.foreign_key_list(%1)").arg(quoteIdent(stale)));
        for (const QVariantList& r : keys.rows)
            if (reach.contains(r[2].toString().toLower())) {
                reach.insert(stale);
                break;
            }
    }
    bool anyStale = false;
    for (const QString& name : reach) anyStale = anyStale || conn.staleTables.contains(name);
    if (!anyStale) return true;
    conn.olderFormsLackColumns = false;
    bool rowsReadDefaults = false;   // asked once: whether another connection wrote since
    for (const QString& name : reach) {
        if (!conn.staleTables.contains(name)) continue;
        const bool body = bodies.contains(name);
        const QSet<QString> unknown = conn.unknownColumns.value(name);
        if (!unknown.isEmpty()) {
            // A row written on the older form lacks those columns and reads their defaults, as
            // every row does while no other connection has written since they were added.
            if (inserts || !named || body) return false;
            for (const QString& c : unknown)
                if (named->contains(c)) return false;
            if (!rowsReadDefaults) {
                if (!noWriteSinceAdditions(conn)) return false;
                rowsReadDefaults = true;
            }
        }
        const TableInfo* t = ctx.table(name);
        if (!t || !olderFormServes(conn.db, *t, inserts || body || takeDefaults.contains(name), unknown,
                                   body ? nullptr : named))
            return false;
    }
    conn.olderFormsLackColumns = rowsReadDefaults;
    return true;
}

namespace {

// The greatest value each autoincrement column was ever given or written, so that a deleted
// greatest value is not given again (the server keeps counting, as SQL Anywhere 8 and later do).
void createCounterTable(sqlite3* db) {
    execSql(db, QStringLiteral("CREATE TABLE IF NOT EXISTS main.__vix_autoinc (table_id INTEGER NOT NULL, "
                               "column_name TEXT NOT NULL COLLATE NOCASE, top INTEGER NOT NULL, "
                               "PRIMARY KEY (table_id, column_name))"));
}

// Fills the column after the insert with one more than the greatest of the counter, the
// values present (a database made before the counter, a value set by an update) and 0 (a
// negative value written is no count); the key's unique index lets the NULL in until then.
// Every value written counts.
QString autoincrementTriggerSql(const QString& trigger, const QString& table, const QString& column, qint64 id) {
    const QString tq = quoteIdent(table), cq = quoteIdent(column), name = quoteString(column.toLower());
    return QStringLiteral(
               "CREATE TRIGGER main.%1 AFTER INSERT ON %2 FOR EACH ROW BEGIN "
               "UPDATE %2 SET %3 = max(coalesce((SELECT top FROM __vix_autoinc WHERE table_id = %4 AND column_name = %5), 0), "
               "coalesce((SELECT max(%3) FROM %2), 0), 0) + 1 WHERE NEW.%3 IS NULL AND rowid = NEW.rowid; "
               "INSERT INTO __vix_autoinc (table_id, column_name, top) SELECT %4, %5, %3 FROM %2 "
               "WHERE rowid = NEW.rowid AND %3 > 0 ON CONFLICT (table_id, column_name) DO UPDATE SET top = max(top, excluded.top); "
               "END")
        .arg(quoteIdent(trigger), tq, cq)
        .arg(id)
        .arg(name);
}

// The counter starts from the greatest value present (a database made before the counter).
void seedCounter(sqlite3* db, const QString& table, const QString& column, qint64 id) {
    // A column an ALTER adds is not in the table yet: its rows are numbered after.
    if (scalar(db, QStringLiteral("SELECT count(*) FROM pragma_table_info(?) WHERE name = ? COLLATE NOCASE"),
               {table, column}).toInt() == 0)
        return;
    runSql(db, QStringLiteral("INSERT INTO main.__vix_autoinc (table_id, column_name, top) "
                              "SELECT ?, ?, m FROM (SELECT max(%2) AS m FROM main.%1) WHERE m > 0 "
                              "ON CONFLICT (table_id, column_name) DO UPDATE SET top = max(top, excluded.top)")
                   .arg(quoteIdent(table), quoteIdent(column)),
           {id, column.toLower()});
}

}  // namespace

void syncAutoincrementTriggers(sqlite3* db, const TableInfo& t) {
    const QString prefix = QStringLiteral("__vix_ai_%1_").arg(t.id);
    const Result old = runSql(db, QStringLiteral(
        "SELECT name FROM main.sqlite_schema WHERE type='trigger' AND substr(name,1,?)=?"),
        {prefix.size(), prefix});
    for (const QVariantList& r : old.rows)
        execSql(db, QStringLiteral("DROP TRIGGER main.%1").arg(quoteIdent(r[0].toString())));
    for (int i = 0; i < t.columns.size(); ++i) {
        const ColumnInfo& c = t.columns[i];
        if (!c.autoincrement()) continue;
        createCounterTable(db);
        seedCounter(db, t.name, c.name, t.id);
        execSql(db, autoincrementTriggerSql(prefix + QString::number(i + 1), t.name, c.name, t.id));
    }
}

void forgetAutoincrementCounters(sqlite3* db, qint64 tableId) {
    if (mainTableExists(db, "__vix_autoinc"))
        runSql(db, QStringLiteral("DELETE FROM main.__vix_autoinc WHERE table_id = ?"), {tableId});
}

void upgradeAutoincrementTriggers(sqlite3* db) {
    // Triggers made by an earlier build gave a deleted greatest value again.
    const QString oldTriggers = QStringLiteral(
        "SELECT name, tbl_name, sql FROM main.sqlite_schema WHERE type = 'trigger' AND name GLOB '__vix_ai_*' "
        "AND sql NOT LIKE '%__vix_autoinc%'");
    if (runSql(db, oldTriggers).rows.isEmpty()) return;
    // The write lock first, waited for as any statement waits: another program that opened the
    // database at the same moment may be bringing them up to date; read them again under it.
    execSql(db, QStringLiteral("BEGIN IMMEDIATE"));
    struct Undo {
        sqlite3* db;
        ~Undo() {
            if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        }
    } undo{db};
    const Result old = runSql(db, oldTriggers);
    static const QRegularExpression idOf(QStringLiteral("^__vix_ai_(\\d+)_\\d+$"));
    static const QRegularExpression columnOf(QStringLiteral("WHEN NEW\\.(\"(?:[^\"]|\"\")*\") IS NULL"));
    Savepoint sp(db, "vix_autoinc");
    createCounterTable(db);
    for (const QVariantList& r : old.rows) {
        const QString trigger = r[0].toString();
        const QRegularExpressionMatch id = idOf.match(trigger);
        const QRegularExpressionMatch column = columnOf.match(r[2].toString());
        if (!id.hasMatch() || !column.hasMatch()) continue;
        QString name = column.captured(1);
        name = name.mid(1, name.size() - 2).replace(QLatin1String("\"\""), QLatin1String("\""));
        execSql(db, QStringLiteral("DROP TRIGGER main.%1").arg(quoteIdent(trigger)));
        seedCounter(db, r[1].toString(), name, id.captured(1).toLongLong());
        execSql(db, autoincrementTriggerSql(trigger, r[1].toString(), name, id.captured(1).toLongLong()));
    }
    sp.release();
    execSql(db, QStringLiteral("COMMIT"));
}

namespace {

QString indexSql(const TableInfo& t, const IndexInfo& ix, const QString& schema) {
    QStringList cols;
    for (const IndexColumn& c : ix.columns)
        cols << quoteIdent(c.name) + (c.descending ? QStringLiteral(" DESC") : QString());
    const bool unique = ix.kind != IndexInfo::Index;
    return QStringLiteral("CREATE %1INDEX %2%3 ON %4(%5)")
        .arg(unique ? QStringLiteral("UNIQUE ") : QString(), schema, quoteIdent(ix.internalName),
             quoteIdent(t.name), cols.join(','));
}

}  // namespace

QString createIndexSql(const TableInfo& t, const IndexInfo& ix) { return indexSql(t, ix, QStringLiteral("main.")); }

namespace {

// Runs `run` between the settings `set` and `restore`; `restore` runs after a failure too, and
// the failure is the one reported.
template <class Run>
void withSettings(sqlite3* db, const QString& set, const QString& restore, Run run) {
    execSql(db, set);
    try {
        run();
    } catch (...) {
        try {
            execSql(db, restore);
        } catch (...) {
        }
        throw;
    }
    execSql(db, restore);
}

// Runs one statement that reads every row of a table or every page of one of its indexes. Over a
// large table it runs with a page cache of 1 MB instead of the connection's 4 MB, which is there
// for the schema's pages: streaming a table through it only fills it with fresh memory. SQLite
// also sorts an index's entries in runs of the page cache's size: runs of 1 MB sorted by worker
// threads while the table is still being read take less time than larger runs sorted one after
// another. A small table keeps the cache and sorts in one run.
void runOverTable(sqlite3* db, const QString& table, const QString& sql, const QString& statement, bool sorts) {
    const bool large =
        scalar(db, QStringLiteral("SELECT max(_rowid_) FROM main.%1").arg(quoteIdent(table))).toLongLong() > 131072;
    if (!large) {
        execSql(db, sql, statement);
        return;
    }
    const int workers = sorts ? std::max(0, std::min(4, int(std::thread::hardware_concurrency()) - 1)) : 0;
    withSettings(db, QStringLiteral("PRAGMA main.cache_size=-1024; PRAGMA threads=%1").arg(workers),
                 QStringLiteral("PRAGMA main.cache_size=-%1; PRAGMA threads=0").arg(kPageCacheKiB),
                 [&] { execSql(db, sql, statement); });
}

}  // namespace

void buildIndex(sqlite3* db, const TableInfo& t, const IndexInfo& ix, const QString& statement) {
    runOverTable(db, t.name, createIndexSql(t, ix), statement, true);
}

void dropIndex(sqlite3* db, const QString& table, const QString& internalName, const QString& statement) {
    const QString before = scalar(db, QStringLiteral("PRAGMA main.secure_delete")).toString();
    withSettings(db, QStringLiteral("PRAGMA main.secure_delete=0"),
                 QStringLiteral("PRAGMA main.secure_delete=%1").arg(before.toInt()), [&] {
                     runOverTable(db, table, QStringLiteral("DROP INDEX main.%1").arg(quoteIdent(internalName)),
                                  statement, false);
                 });
}

namespace {

// Writes rows of SQLite's schema table; the caller makes the new texts take effect.
template <class Edit>
void editSchemaRows(sqlite3* db, Edit edit) {
    execSql(db, QStringLiteral("PRAGMA writable_schema=ON"));
    try {
        edit();
    } catch (...) {
        execSql(db, QStringLiteral("PRAGMA writable_schema=OFF"));
        throw;
    }
    execSql(db, QStringLiteral("PRAGMA writable_schema=OFF"));
}

}  // namespace

void renameColumnInTexts(ConnectionState& conn, const TableInfo& t, const QString& from, const QString& column,
                         const QList<const TableInfo*>& children) {
    sqlite3* db = conn.db;
    QStringList columns;
    for (const ColumnInfo& c : t.columns) columns << c.name;
    editSchemaRows(db, [&] {
        for (const IndexInfo& ix : t.indexes) {
            bool names = false;
            for (const IndexColumn& c : ix.columns) names = names || c.name.compare(column, Qt::CaseInsensitive) == 0;
            if (!names) continue;
            // The text SQLite keeps: the statement without the schema's name.
            runSql(db, QStringLiteral("UPDATE main.sqlite_schema SET sql = ? WHERE type = 'index' AND name = ?"),
                   {indexSql(t, ix, QString()), ix.internalName});
        }
        // The table's own triggers fire on its columns under their new names; what their bodies
        // name is left as written.
        const Result triggers = runSql(db, QStringLiteral(
            "SELECT name, sql FROM main.sqlite_schema WHERE type = 'trigger' AND tbl_name = ? COLLATE NOCASE "
            "AND substr(name, 1, 6) <> '__vix_'"), {t.name});
        for (const QVariantList& r : triggers.rows) {
            const QString sql = r[1].toString();
            const QString renamed = triggerColumnRenamed(sql, from, column, columns);
            if (renamed == sql) continue;
            runSql(db, QStringLiteral("UPDATE main.sqlite_schema SET sql = ? WHERE type = 'trigger' AND name = ?"),
                   {renamed, r[0]});
            conn.engine->forgetUserTriggers();   // their texts are kept by SQLite's schema version
        }
    });
    for (const TableInfo* child : children) rewriteTableSchemaDeferred(conn, *child, hasAutoincrement(*child));
    rewriteTableSchemaDeferred(conn, t, hasAutoincrement(t), column);
    conn.renamedColumns[t.name.toLower()].insert(column.toLower());
}

void renameTableInTexts(sqlite3* db, const TableInfo& t, const QString& old, const QList<const TableInfo*>& children) {
    QHash<QString, const IndexInfo*> indexes;
    for (const IndexInfo& ix : t.indexes) indexes.insert(ix.internalName.toLower(), &ix);
    const QString counters = QStringLiteral("__vix_ai_%1_").arg(t.id);
    editSchemaRows(db, [&] {
        const Result objects = runSql(db, QStringLiteral(
            "SELECT type, name, sql FROM main.sqlite_schema WHERE tbl_name = ? COLLATE NOCASE"), {old});
        for (const QVariantList& r : objects.rows) {
            const QString type = r[0].toString(), name = r[1].toString(), sql = r[2].toString();
            QString newName = name, newSql = sql;
            if (type == QLatin1String("table")) {
                if (name.compare(old, Qt::CaseInsensitive) != 0) continue;
                newName = t.name;
                newSql = physicalCreateSql(t);
            } else if (type == QLatin1String("index")) {
                if (const IndexInfo* ix = indexes.value(name.toLower())) newSql = indexSql(t, *ix, QString());
                else if (r[2].isNull() && name.startsWith(QLatin1String("sqlite_autoindex_")))
                    newName = QStringLiteral("sqlite_autoindex_") + t.name + name.mid(17 + old.size());
                else newSql = triggerOnTable(sql, t.name);   // CREATE INDEX ... ON table (...)
            } else if (type == QLatin1String("trigger")) {
                // The counter triggers name the table in their bodies too; a trigger of the
                // site stays on its table, and its body names what it named.
                bool counter = false;
                const int column = name.startsWith(counters) ? name.mid(counters.size()).toInt(&counter) : 0;
                if (counter && column >= 1 && column <= t.columns.size())
                    newSql = autoincrementTriggerSql(name, t.name, t.columns[column - 1].name, t.id)
                                 .replace(QLatin1String("CREATE TRIGGER main."), QLatin1String("CREATE TRIGGER "));
                else newSql = triggerOnTable(sql, t.name);
            } else {
                continue;
            }
            runSql(db, QStringLiteral("UPDATE main.sqlite_schema SET name = ?, tbl_name = ?, sql = ? "
                                      "WHERE type = ? AND name = ?"),
                   {newName, t.name, r[2].isNull() ? QVariant() : QVariant(newSql), type, name});
        }
        for (const TableInfo* child : children)
            runSql(db, QStringLiteral("UPDATE main.sqlite_schema SET sql = ? WHERE type = 'table' AND name = ? COLLATE NOCASE"),
                   {physicalCreateSql(*child), child->name});
    });
    const int version = scalar(db, QStringLiteral("PRAGMA main.schema_version")).toInt();
    execSql(db, QStringLiteral("PRAGMA main.schema_version=%1").arg(version + 1));
    // The new texts must parse; a failure here undoes the statement.
    runSql(db, QStringLiteral("SELECT 1 FROM main.%1 WHERE 0").arg(quoteIdent(t.name)));
}

void withoutUserTriggers(Engine& engine, sqlite3* db, const QString& table, const std::function<void()>& fn) {
    const QList<Engine::TriggerText> triggers = engine.userTriggersOn(db, table);
    for (const Engine::TriggerText& t : triggers) execSql(db, QStringLiteral("DROP TRIGGER main.%1").arg(quoteIdent(t.name)));
    fn();
    for (const Engine::TriggerText& t : triggers) execSql(db, t.sql);
}

void materializeColumn(Engine& engine, sqlite3* db, TableInfo& t, int column) {
    ColumnInfo& c = t.columns[column];
    if (!c.shortRows) return;
    withoutUserTriggers(engine, db, t.name, [&] {
        execSql(db, QStringLiteral("UPDATE main.%1 SET %2 = %2").arg(quoteIdent(t.name), quoteIdent(c.name)));
    });
    c.shortRows = false;
}

QString newInternalIndexName(Catalog& cat, sqlite3* db) {
    for (;;) {
        const QString name = QStringLiteral("__vix_ix_%1").arg(cat.nextIndexNo++);
        runSql(db, QStringLiteral("INSERT OR REPLACE INTO main.__vix_meta(key, value) VALUES ('next_index', ?)"),
               {cat.nextIndexNo});
        if (!sqliteObjectExists(db, name)) return name;
    }
}

bool sqliteObjectExists(sqlite3* db, const QString& name, const char* type) {
    if (type)
        return scalar(db, QStringLiteral(
                   "SELECT count(*) FROM main.sqlite_schema WHERE type=? AND name=? COLLATE NOCASE"),
                      {QString::fromLatin1(type), name}).toInt() > 0;
    return scalar(db, QStringLiteral("SELECT count(*) FROM main.sqlite_schema WHERE name=? COLLATE NOCASE"),
                  {name}).toInt() > 0;
}

bool tableHasRows(sqlite3* db, const QString& table) {
    return scalar(db, QStringLiteral("SELECT EXISTS(SELECT 1 FROM main.%1)").arg(quoteIdent(table))).toInt() != 0;
}

int removeForeignKeysTo(sqlite3* db, Catalog& cat, const QString& parent, const QString& except) {
    int removed = 0;
    for (TableInfo* child : cat.childrenOf(parent)) {
        if (!except.isEmpty() && child->name.compare(except, Qt::CaseInsensitive) == 0) continue;
        for (int i = int(child->foreignKeys.size()) - 1; i >= 0; --i) {
            if (child->foreignKeys[i].parentTable.compare(parent, Qt::CaseInsensitive) == 0) {
                child->foreignKeys.removeAt(i);
                ++removed;
            }
        }
        rewriteTableSchema(db, *child);
        Catalog::saveTable(db, *child);
    }
    return removed;
}

void commitSchemaChange(StatementContext& ctx, Savepoint& sp, Catalog&& changed) {
    sp.release();
    ctx.engine.catalogCommitted(ctx.db(), std::move(changed));
}

}  // namespace server
