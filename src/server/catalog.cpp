#include "server/catalog.h"

#include "server/engine.h"

#include <sqlite3.h>

namespace server {

bool isPrivateName(const QString& name) {
    return name.startsWith(QLatin1String(kPrivatePrefix), Qt::CaseInsensitive) ||
           name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive);
}

// ---------------------------------------------------------------------------------------
// ColumnInfo

bool ColumnInfo::autoincrement() const {
    return defaultText && defaultText->compare(QLatin1String("autoincrement"), Qt::CaseInsensitive) == 0;
}

bool ColumnInfo::isText() const {
    return type == QLatin1String("char") || type == QLatin1String("varchar") ||
           type == QLatin1String("long varchar");
}

QString ColumnInfo::domainName() const {
    if (type == QLatin1String("datetime")) return QStringLiteral("timestamp");
    return type;
}

QString ColumnInfo::baseTypeStr() const {
    const QString d = domainName();
    if (d == QLatin1String("char") || d == QLatin1String("varchar"))
        return QStringLiteral("%1(%2)").arg(d).arg(width);
    if (d == QLatin1String("numeric") || d == QLatin1String("decimal"))
        return QStringLiteral("%1(%2,%3)").arg(d).arg(width).arg(scale);
    return d;
}

QString IndexInfo::colnames() const {
    QStringList parts;
    for (const IndexColumn& c : columns)
        parts << c.name + (c.descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
    return parts.join(',');
}

// ---------------------------------------------------------------------------------------
// TableInfo and Catalog lookups

int TableInfo::columnIndex(const QString& name) const {
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

const ColumnInfo* TableInfo::column(const QString& name) const {
    const int i = columnIndex(name);
    return i < 0 ? nullptr : &columns[i];
}

const IndexInfo* TableInfo::primaryKey() const {
    for (const IndexInfo& ix : indexes)
        if (ix.kind == IndexInfo::PrimaryKey) return &ix;
    return nullptr;
}

int TableInfo::indexIndex(const QString& name) const {
    for (int i = 0; i < indexes.size(); ++i)
        if (indexes[i].kind != IndexInfo::PrimaryKey &&
            indexes[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int TableInfo::foreignKeyIndex(const QString& role) const {
    for (int i = 0; i < foreignKeys.size(); ++i)
        if (foreignKeys[i].role.compare(role, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

TableInfo* Catalog::find(const QString& name) {
    for (TableInfo& t : tables)
        if (t.name.compare(name, Qt::CaseInsensitive) == 0) return &t;
    return nullptr;
}

const TableInfo* Catalog::find(const QString& name) const {
    for (const TableInfo& t : tables)
        if (t.name.compare(name, Qt::CaseInsensitive) == 0) return &t;
    return nullptr;
}

QStringList Catalog::tableNames() const {
    QStringList out;
    for (const TableInfo& t : tables) out << t.name;
    return out;
}

QList<TableInfo*> Catalog::childrenOf(const QString& table) {
    QList<TableInfo*> out;
    for (TableInfo& t : tables) {
        for (const ForeignKeyInfo& fk : t.foreignKeys) {
            if (fk.parentTable.compare(table, Qt::CaseInsensitive) == 0) {
                out << &t;
                break;
            }
        }
    }
    return out;
}

// ---------------------------------------------------------------------------------------
// Storage in the private tables

namespace {

QList<IndexColumn> parseColnames(const QString& text) {
    QList<IndexColumn> out;
    for (const QString& part : text.split(',', Qt::SkipEmptyParts)) {
        IndexColumn c;
        const QString p = part.trimmed();
        const int sp = p.lastIndexOf(' ');
        c.name = sp < 0 ? p : p.left(sp);
        c.descending = sp >= 0 && p.mid(sp + 1).compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0;
        out << c;
    }
    return out;
}

const char* const kPrivateTables =
    "CREATE TABLE IF NOT EXISTS main.__vix_table("
    " table_id INTEGER PRIMARY KEY, table_name TEXT NOT NULL COLLATE NOCASE UNIQUE,"
    " table_type TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS main.__vix_column("
    " table_id INTEGER NOT NULL, column_id INTEGER NOT NULL, column_name TEXT NOT NULL COLLATE NOCASE,"
    " type TEXT NOT NULL, coltype TEXT NOT NULL, base_type_str TEXT NOT NULL, domain_id INTEGER,"
    " width INTEGER NOT NULL, scale INTEGER NOT NULL, nulls TEXT NOT NULL, default_text TEXT,"
    " pkey TEXT NOT NULL, short_rows INTEGER NOT NULL DEFAULT 0, PRIMARY KEY(table_id, column_id));"
    "CREATE TABLE IF NOT EXISTS main.__vix_index("
    " table_id INTEGER NOT NULL, seq INTEGER NOT NULL, index_name TEXT NOT NULL COLLATE NOCASE,"
    " internal_name TEXT NOT NULL, kind TEXT NOT NULL, colnames TEXT NOT NULL,"
    " PRIMARY KEY(table_id, seq));"
    "CREATE TABLE IF NOT EXISTS main.__vix_fkey("
    " table_id INTEGER NOT NULL, seq INTEGER NOT NULL, role TEXT NOT NULL COLLATE NOCASE,"
    " parent_table TEXT NOT NULL COLLATE NOCASE, columns TEXT NOT NULL, parent_columns TEXT NOT NULL,"
    " on_update TEXT NOT NULL, on_delete TEXT NOT NULL, PRIMARY KEY(table_id, seq));"
    "CREATE TABLE IF NOT EXISTS main.__vix_meta(key TEXT PRIMARY KEY, value);";

int domainId(const QString& domain) {
    static const QHash<QString, int> ids = {
        {"smallint", 1}, {"integer", 2}, {"numeric", 3}, {"float", 4}, {"double", 5},
        {"date", 6}, {"char", 7}, {"varchar", 9}, {"long varchar", 10}, {"binary", 11},
        {"long binary", 12}, {"timestamp", 13}, {"time", 14}, {"tinyint", 19}, {"bigint", 20},
    };
    return ids.value(domain, 0);
}

}  // namespace

void Catalog::createPrivateTables(sqlite3* db) { execSql(db, QString::fromLatin1(kPrivateTables)); }

Catalog Catalog::load(sqlite3* db) {
    Catalog c;
    QHash<qint64, int> pos;
    const Result tables = runSql(db, QStringLiteral(
        "SELECT table_id, table_name, table_type FROM main.__vix_table ORDER BY table_id"));
    for (const QVariantList& r : tables.rows) {
        TableInfo t;
        t.id = r[0].toLongLong();
        t.name = r[1].toString();
        t.type = r[2].toString();
        pos[t.id] = int(c.tables.size());
        c.tables << t;
        c.nextTableId = std::max(c.nextTableId, t.id + 1);
    }
    const Result cols = runSql(db, QStringLiteral(
        "SELECT table_id, column_name, type, width, scale, nulls, default_text, pkey, short_rows "
        "FROM main.__vix_column ORDER BY table_id, column_id"));
    for (const QVariantList& r : cols.rows) {
        auto it = pos.find(r[0].toLongLong());
        if (it == pos.end()) continue;
        ColumnInfo col;
        col.name = r[1].toString();
        col.type = r[2].toString();
        col.width = r[3].toInt();
        col.scale = r[4].toInt();
        col.nullable = r[5].toString() != QLatin1String("N");
        if (!r[6].isNull()) col.defaultText = r[6].toString();
        col.inPrimaryKey = r[7].toString() == QLatin1String("Y");
        col.shortRows = r[8].toInt() != 0;
        c.tables[*it].columns << col;
    }
    const Result ixs = runSql(db, QStringLiteral(
        "SELECT table_id, index_name, internal_name, kind, colnames FROM main.__vix_index "
        "ORDER BY table_id, seq"));
    for (const QVariantList& r : ixs.rows) {
        auto it = pos.find(r[0].toLongLong());
        if (it == pos.end()) continue;
        IndexInfo ix;
        ix.name = r[1].toString();
        ix.internalName = r[2].toString();
        ix.kind = IndexInfo::Kind(r[3].toString().at(0).toLatin1());
        ix.columns = parseColnames(r[4].toString());
        c.tables[*it].indexes << ix;
    }
    const Result fks = runSql(db, QStringLiteral(
        "SELECT table_id, role, parent_table, columns, parent_columns, on_update, on_delete "
        "FROM main.__vix_fkey ORDER BY table_id, seq"));
    for (const QVariantList& r : fks.rows) {
        auto it = pos.find(r[0].toLongLong());
        if (it == pos.end()) continue;
        ForeignKeyInfo fk;
        fk.role = r[1].toString();
        fk.parentTable = r[2].toString();
        fk.columns = r[3].toString().split(',');
        fk.parentColumns = r[4].toString().split(',');
        fk.onUpdate = r[5].toString();
        fk.onDelete = r[6].toString();
        c.tables[*it].foreignKeys << fk;
    }
    c.nextIndexNo = std::max<qint64>(1, scalar(db, QStringLiteral(
        "SELECT value FROM main.__vix_meta WHERE key='next_index'")).toLongLong());
    return c;
}

void Catalog::deleteTable(sqlite3* db, qint64 id) {
    const QVariantList p{id};
    runSql(db, QStringLiteral("DELETE FROM main.__vix_table WHERE table_id=?"), p);
    runSql(db, QStringLiteral("DELETE FROM main.__vix_column WHERE table_id=?"), p);
    runSql(db, QStringLiteral("DELETE FROM main.__vix_index WHERE table_id=?"), p);
    runSql(db, QStringLiteral("DELETE FROM main.__vix_fkey WHERE table_id=?"), p);
}

void Catalog::saveTable(sqlite3* db, const TableInfo& t) {
    deleteTable(db, t.id);
    runSql(db, QStringLiteral("INSERT INTO main.__vix_table(table_id, table_name, table_type) VALUES (?,?,?)"),
           {t.id, t.name, t.type});
    for (int i = 0; i < t.columns.size(); ++i) {
        const ColumnInfo& c = t.columns[i];
        runSql(db, QStringLiteral(
                   "INSERT INTO main.__vix_column(table_id, column_id, column_name, type, coltype,"
                   " base_type_str, domain_id, width, scale, nulls, default_text, pkey, short_rows)"
                   " VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)"),
               {t.id, i + 1, c.name, c.type, c.domainName(), c.baseTypeStr(), domainId(c.domainName()),
                c.width, c.scale, c.nullable ? QStringLiteral("Y") : QStringLiteral("N"),
                c.defaultText ? QVariant(*c.defaultText) : QVariant(),
                c.inPrimaryKey ? QStringLiteral("Y") : QStringLiteral("N"), c.shortRows ? 1 : 0});
    }
    for (int i = 0; i < t.indexes.size(); ++i) {
        const IndexInfo& ix = t.indexes[i];
        runSql(db, QStringLiteral(
                   "INSERT INTO main.__vix_index(table_id, seq, index_name, internal_name, kind, colnames)"
                   " VALUES (?,?,?,?,?,?)"),
               {t.id, i + 1, ix.name, ix.internalName, QString(QChar(char(ix.kind))), ix.colnames()});
    }
    for (int i = 0; i < t.foreignKeys.size(); ++i) {
        const ForeignKeyInfo& fk = t.foreignKeys[i];
        runSql(db, QStringLiteral(
                   "INSERT INTO main.__vix_fkey(table_id, seq, role, parent_table, columns,"
                   " parent_columns, on_update, on_delete) VALUES (?,?,?,?,?,?,?,?)"),
               {t.id, i + 1, fk.role, fk.parentTable, fk.columns.join(','), fk.parentColumns.join(','),
                fk.onUpdate, fk.onDelete});
    }
}

// ---------------------------------------------------------------------------------------
// The physical form

namespace {

bool isIntegerType(const QString& t) {
    return t == QLatin1String("integer") || t == QLatin1String("smallint") ||
           t == QLatin1String("tinyint") || t == QLatin1String("bigint");
}

}  // namespace

QString affinityType(const ColumnInfo& c) {
    if (isIntegerType(c.type)) return QStringLiteral("INTEGER");
    if (c.type == QLatin1String("numeric") || c.type == QLatin1String("decimal"))
        return QStringLiteral("NUMERIC");
    if (c.type == QLatin1String("float") || c.type == QLatin1String("double") ||
        c.type == QLatin1String("real"))
        return QStringLiteral("REAL");
    return QStringLiteral("TEXT");
}

namespace {

QString quotedList(const QStringList& names) {
    QStringList q;
    for (const QString& n : names) q << quoteIdent(n);
    return q.join(',');
}

}  // namespace

QString physicalDefault(const ColumnInfo& c) {
    if (!c.defaultText || c.autoincrement()) return {};
    const QString d = c.defaultText->trimmed();
    const QString lower = d.toLower().simplified();
    const bool dateLike = c.type == QLatin1String("timestamp") || c.type == QLatin1String("datetime");
    if (lower == QLatin1String("current time"))
        return dateLike ? QStringLiteral("(strftime('%Y-%m-%d %H:%M:%f','now','localtime'))")
                        : QStringLiteral("(strftime('%H:%M:%f','now','localtime'))");
    if (lower == QLatin1String("current timestamp") || lower == QLatin1String("timestamp"))
        return QStringLiteral("(strftime('%Y-%m-%d %H:%M:%f','now','localtime'))");
    if (lower == QLatin1String("current date"))
        return QStringLiteral("(date('now','localtime'))");
    if (lower == QLatin1String("null")) return QStringLiteral("NULL");
    if (d.startsWith('\'') && d.endsWith('\'') && d.size() >= 2) {
        const QString value = decodeStringLiteral(d.mid(1, d.size() - 2));
        // The empty string converted to a whole number is 0 (the catalogue keeps '').
        if (value.isEmpty() && isIntegerType(c.type)) return QStringLiteral("0");
        return quoteString(value);
    }
    return d;  // a number as written
}

// Physical column definition: affinity, collation, NOT NULL, default. Widths and number ranges
// are checked on the rows a statement writes (row_checks.cpp), not by CHECK constraints: SQLite
// parses the whole schema again after every schema change, and checks would double that cost.
QString physicalColumnSql(const ColumnInfo& c) {
    QString s = quoteIdent(c.name) + ' ' + affinityType(c);
    if (c.isText()) s += QStringLiteral(" COLLATE NOCASE");
    // An autoincrement column is filled after the insert, so SQLite must let NULL in.
    if (!c.nullable && !c.autoincrement()) s += QStringLiteral(" NOT NULL");
    const QString d = physicalDefault(c);
    if (!d.isEmpty()) s += QStringLiteral(" DEFAULT ") + d;
    return s;
}

QString physicalCreateSql(const TableInfo& t) {
    QStringList items;
    for (const ColumnInfo& c : t.columns) items << physicalColumnSql(c);
    for (const ForeignKeyInfo& fk : t.foreignKeys) {
        QString s = QStringLiteral("CONSTRAINT %1 FOREIGN KEY(%2) REFERENCES %3(%4)")
                        .arg(quoteIdent(fk.role), quotedList(fk.columns), quoteIdent(fk.parentTable),
                             quotedList(fk.parentColumns));
        if (!fk.onUpdate.isEmpty()) s += QStringLiteral(" ON UPDATE ") + fk.onUpdate;
        if (!fk.onDelete.isEmpty()) s += QStringLiteral(" ON DELETE ") + fk.onDelete;
        items << s;
    }
    return QStringLiteral("CREATE TABLE %1(%2)").arg(quoteIdent(t.name), items.join(QStringLiteral(", ")));
}

}  // namespace server
