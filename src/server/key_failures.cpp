#include "server/key_failures.h"

#include "server/engine.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <cstring>
#include <sqlite3.h>

namespace server {

namespace {

QString text(sqlite3_stmt* st, int column) {
    const unsigned char* t = sqlite3_column_text(st, column);
    return QString::fromUtf8(t ? reinterpret_cast<const char*>(t) : "");
}

// The rows of a query without parameters, each column as text; nothing when it fails.
std::optional<QList<QStringList>> rowsOf(sqlite3* db, const QString& sql) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        return std::nullopt;
    }
    QList<QStringList> rows;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        QStringList row;
        for (int c = 0; c < sqlite3_column_count(st); ++c) row << text(st, c);
        rows << row;
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) return std::nullopt;
    return rows;
}

QString quoted(const QString& s) { return '\'' + QString(s).replace('\'', QLatin1String("''")) + '\''; }

QSet<QString> lowerSet(const QStringList& names) {
    QSet<QString> out;
    for (const QString& n : names) out.insert(n.trimmed().toLower());
    return out;
}

// The rows a statement writes, by table (as SQLite names it) and rowid.
struct Written {
    QHash<QString, QSet<qint64>> rows;
    static void hook(void* p, int, const char* schema, const char* table, sqlite3_int64 rowid) {
        if (std::strcmp(schema, "main") != 0) return;
        static_cast<Written*>(p)->rows[QString::fromUtf8(table).toLower()].insert(rowid);
    }
    bool wrote(const QString& table, qint64 rowid) const {
        const auto t = rows.constFind(table.toLower());
        return t != rows.constEnd() && t->contains(rowid);
    }
};

// The tables with a foreign key whose own table or parent table the statement wrote.
std::optional<QStringList> checkedTables(sqlite3* db, const Written& written) {
    QStringList names;
    for (auto t = written.rows.constBegin(); t != written.rows.constEnd(); ++t)
        if (!t.key().startsWith(QLatin1String("__vix_")) && !t.key().startsWith(QLatin1String("sqlite_")))
            names << quoted(t.key());
    if (names.isEmpty()) return QStringList();
    const QString list = names.join(QLatin1String(", "));
    const std::optional<QList<QStringList>> rows = rowsOf(
        db, QStringLiteral("SELECT DISTINCT t.table_name FROM main.__vix_fkey f JOIN main.__vix_table t ON t.table_id = f.table_id "
                           "WHERE lower(t.table_name) IN (%1) OR lower(f.parent_table) IN (%1) ORDER BY t.table_id")
                .arg(list));
    if (!rows) return std::nullopt;
    QStringList out;
    for (const QStringList& r : *rows) out << r[0];
    return out;
}

// SQLite's foreign key check of these tables: table, rowid, parent, fkid of each row whose
// parent is missing.
std::optional<QList<QStringList>> violations(sqlite3* db, const QStringList& tables) {
    QList<QStringList> out;
    for (const QString& t : tables) {
        const std::optional<QList<QStringList>> rows =
            rowsOf(db, QStringLiteral("PRAGMA main.foreign_key_check(%1)").arg(quoteIdent(t)));
        if (!rows) return std::nullopt;
        out += *rows;
    }
    return out;
}

// The child's columns of its foreign key `fkid` (SQLite's number of it).
std::optional<QStringList> keyColumns(sqlite3* db, const QString& child, const QString& fkid) {
    const std::optional<QList<QStringList>> rows =
        rowsOf(db, QStringLiteral("SELECT \"from\" FROM pragma_foreign_key_list(%1) WHERE id = %2 ORDER BY seq")
                       .arg(quoted(child), QString::number(fkid.toLongLong())));
    if (!rows || rows->isEmpty()) return std::nullopt;
    QStringList out;
    for (const QStringList& c : *rows) out << c[0];
    return out;
}

// The values of those columns in the row; no row when it is not there.
std::optional<QList<QStringList>> keyOfRow(sqlite3* db, const QString& table, const QStringList& columns,
                                            const QString& rowid) {
    QStringList quotedColumns;
    for (const QString& c : columns) quotedColumns << quoteIdent(c);
    return rowsOf(db, QStringLiteral("SELECT %1 FROM main.%2 WHERE rowid = %3")
                          .arg(quotedColumns.join(QLatin1String(", ")), quoteIdent(table),
                               QString::number(rowid.toLongLong())));
}

}  // namespace

QString keyFailureMessage(sqlite3* db, const QString& m) {
    static const QRegularExpression unique(QStringLiteral("^UNIQUE constraint failed: (.+)$"));
    const QRegularExpressionMatch mm = unique.match(m);
    if (!db || !mm.hasMatch()) return translateSqliteError(m);
    const bool primary = sqlite3_extended_errcode(db) == SQLITE_CONSTRAINT_PRIMARYKEY;
    // "t.a, t.b": the table and the columns of the key; "index 'x'": SQLite's name of it.
    QString table, internal;
    QStringList columns;
    static const QRegularExpression byName(QStringLiteral("^index '(.+)'$"));
    if (const QRegularExpressionMatch n = byName.match(mm.captured(1)); n.hasMatch()) {
        internal = n.captured(1);
    } else {
        for (const QString& part : mm.captured(1).split(QLatin1String(", "))) {
            const int dot = part.lastIndexOf('.');
            if (dot < 0) return translateSqliteError(m);
            table = part.left(dot);
            columns << part.mid(dot + 1);
        }
    }
    const std::optional<QList<QStringList>> keys = rowsOf(
        db, QStringLiteral("SELECT t.table_name, i.index_name, i.kind, i.colnames, i.internal_name FROM main.__vix_index i "
                           "JOIN main.__vix_table t ON t.table_id = i.table_id WHERE i.kind IN ('P', 'U', 'C') AND %1")
                .arg(internal.isEmpty() ? QStringLiteral("t.table_name = %1").arg(quoted(table))
                                        : QStringLiteral("i.internal_name = %1").arg(quoted(internal))));
    if (!keys) return translateSqliteError(m);
    const QStringList* found = nullptr;
    for (const QStringList& k : *keys) {
        if (internal.isEmpty()) {
            QStringList names;
            for (const QString& c : k[3].split(',')) names << c.trimmed().section(' ', 0, 0);
            if (lowerSet(names) != lowerSet(columns)) continue;
        }
        // A primary key and a unique index of the same columns: SQLite's code tells which.
        if (!found || (k[2] == QLatin1String("P")) == primary) found = &k;
    }
    if (!found) return translateSqliteError(m);
    if ((*found)[2] == QLatin1String("P")) return QStringLiteral("Primary key for table '%1' is not unique").arg((*found)[0]);
    return QStringLiteral("Index '%1' for table '%2' would not be unique").arg((*found)[1], (*found)[0]);
}

std::optional<QString> foreignKeyFailure(sqlite3* db, sqlite3_stmt* failed) {
    if (!db || !failed || sqlite3_extended_errcode(db) != SQLITE_CONSTRAINT_FOREIGNKEY) return std::nullopt;
    if (sqlite3_exec(db, "SAVEPOINT __vix_fk", nullptr, nullptr, nullptr) != SQLITE_OK) return std::nullopt;
    struct Undo {
        sqlite3* db;
        ~Undo() {
            sqlite3_update_hook(db, nullptr, nullptr);
            sqlite3_exec(db, "ROLLBACK TO __vix_fk; PRAGMA defer_foreign_keys = OFF; RELEASE __vix_fk", nullptr, nullptr,
                         nullptr);
        }
    } undo{db};
    if (sqlite3_exec(db, "PRAGMA defer_foreign_keys = ON", nullptr, nullptr, nullptr) != SQLITE_OK) return std::nullopt;
    // The rows the statement writes, its triggers' and its keys' actions included (the hook
    // of the statement's own row checks is not needed again: the statement failed).
    Written written;
    sqlite3_update_hook(db, &Written::hook, &written);
    sqlite3_reset(failed);
    int rc;
    while ((rc = sqlite3_step(failed)) == SQLITE_ROW) {
    }
    sqlite3_reset(failed);
    sqlite3_update_hook(db, nullptr, nullptr);
    if (rc != SQLITE_DONE) return std::nullopt;
    // Only a table written, or one with a key to a table written, can hold a row the
    // statement left without its parent: the others are not checked.
    const std::optional<QStringList> tables = checkedTables(db, written);
    if (!tables) return std::nullopt;
    const std::optional<QList<QStringList>> after = violations(db, *tables);
    if (!after) return std::nullopt;
    // The key a written row holds now, to compare with the one it held before.
    QHash<QString, QStringList> keysNow;
    for (const QStringList& v : *after) {
        if (!written.wrote(v[0], v[1].toLongLong())) continue;
        const std::optional<QStringList> from = keyColumns(db, v[0], v[3]);
        if (!from) return std::nullopt;
        const std::optional<QList<QStringList>> key = keyOfRow(db, v[0], *from, v[1]);
        if (!key) return std::nullopt;
        keysNow.insert(v.join(QChar(0x1f)), key->value(0));
    }
    if (sqlite3_exec(db, "ROLLBACK TO __vix_fk", nullptr, nullptr, nullptr) != SQLITE_OK) return std::nullopt;
    // Rows already without their parent (a load or an earlier mend may have left some) are
    // not the statement's.
    const std::optional<QList<QStringList>> before = violations(db, *tables);
    if (!before) return std::nullopt;
    QSet<QString> old;
    for (const QStringList& v : *before) old.insert(v.join(QChar(0x1f)));
    for (const QStringList& v : *after) {
        if (old.contains(v.join(QChar(0x1f)))) continue;
        // table, rowid, parent, fkid: the child row and the key's columns in it.
        const QString& child = v[0];
        const QString& parent = v[2];
        const std::optional<QStringList> from = keyColumns(db, child, v[3]);
        if (!from) return std::nullopt;
        const std::optional<QList<QStringList>> roles = rowsOf(
            db, QStringLiteral("SELECT f.role, f.columns FROM main.__vix_fkey f JOIN main.__vix_table t ON t.table_id = f.table_id "
                               "WHERE t.table_name = %1 AND f.parent_table = %2 COLLATE NOCASE")
                    .arg(quoted(child), quoted(parent)));
        if (!roles) return std::nullopt;
        QString role;
        for (const QStringList& r : *roles)
            if (lowerSet(r[1].split(',')) == lowerSet(*from)) role = r[0];
        if (role.isEmpty()) return std::nullopt;
        // The side: a child row that held the same key before the statement lost its parent.
        bool sameKey = true;
        if (const auto now = keysNow.constFind(v.join(QChar(0x1f))); now != keysNow.constEnd()) {
            const std::optional<QList<QStringList>> then = keyOfRow(db, child, *from, v[1]);
            if (!then) return std::nullopt;
            sameKey = !then->isEmpty() && then->first() == *now;
        }
        if (sameKey)
            return QStringLiteral("Primary key for row in table '%1' is referenced by foreign key '%2' in table '%3'")
                .arg(parent, role, child);
        return QStringLiteral("No primary key value for foreign key '%1' in table '%2'").arg(role, child);
    }
    return std::nullopt;
}

}  // namespace server
