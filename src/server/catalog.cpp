/*
 * Keeps the server's catalogue of tables, columns, indexes, foreign keys and checks in private
 * SQLite tables, and rebuilds the in-memory Catalog and TableInfo values from them. Catalog::load
 * reads every table's row and then all of their parts in one pass per private table. loadTable,
 * viewDefinition, childNames and readNextNumbers read single entries through statements kept per
 * handle, which stay compiled until releaseStatements finalizes them. saveTable rewrites every row
 * of one table, while saveColumns rewrites only the column rows that changed. The last part turns
 * a TableInfo into the CREATE TABLE text SQLite actually stores.
 */
#include "server/catalog.h"

#include "server/engine.h"

#include "server/lexer.h"
#include "server/sa_functions.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <mutex>
#include <sqlite3.h>

namespace server {

// The match ignores case, so "SQLITE_STAT1" counts as private just as "sqlite_stat1" does;
// loadViews uses this to leave internal views out of the view set.
bool isPrivateName(const QString& name) {
    return name.startsWith(QLatin1String(kPrivatePrefix), Qt::CaseInsensitive) ||
           name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive);
}

// ---------------------------------------------------------------------------------------
// ColumnInfo

bool ColumnInfo::autoincrement() const {
    // An autoincrement column has no flag of its own: it is marked by the default text
    // "autoincrement" in any case, and physicalDefault and physicalColumnSql treat that text
    // specially.
    return defaultText && defaultText->compare(QLatin1String("autoincrement"), Qt::CaseInsensitive) == 0;
}

// Only these three types count as text; physicalColumnSql gives exactly them NOCASE collation.
bool ColumnInfo::isText() const {
    return type == QLatin1String("char") || type == QLatin1String("varchar") ||
           type == QLatin1String("long varchar");
}

// "datetime" is reported as the domain "timestamp"; every other type is its own domain, and this
// is the value written to coltype and looked up by domainId.
QString ColumnInfo::domainName() const {
    if (type == QLatin1String("datetime")) return QStringLiteral("timestamp");
    return type;
}

// Worked values: varchar of width 40 gives "varchar(40)", numeric of width 10 and scale 2 gives
// "numeric(10,2)", datetime gives "timestamp".
QString ColumnInfo::baseTypeStr() const {
    const QString d = domainName();
    if (d == QLatin1String("char") || d == QLatin1String("varchar"))
        return QStringLiteral("%1(%2)").arg(d).arg(width);
    if (d == QLatin1String("numeric") || d == QLatin1String("decimal"))
        return QStringLiteral("%1(%2,%3)").arg(d).arg(width).arg(scale);
    return d;
}

// Every column gets an explicit direction, so columns a ascending and b descending give "a ASC,b
// DESC", the text parseColnames reads back from __vix_index.colnames.
QString IndexInfo::colnames() const {
    QStringList parts;
    for (const IndexColumn& c : columns)
        parts << c.name + (c.descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
    return parts.join(',');
}

// ---------------------------------------------------------------------------------------
// TableInfo and Catalog lookups

int TableInfo::columnIndex(const QString& name) const {
    // A linear scan, case-insensitive; the first match wins and -1 means absent.
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

// The pointer points into `columns` and is only good while that list is not changed.
const ColumnInfo* TableInfo::column(const QString& name) const {
    const int i = columnIndex(name);
    return i < 0 ? nullptr : &columns[i];
}

// Returns the first index of kind PrimaryKey, or null when the table has none.
const IndexInfo* TableInfo::primaryKey() const {
    for (const IndexInfo& ix : indexes)
        if (ix.kind == IndexInfo::PrimaryKey) return &ix;
    return nullptr;
}

// The primary key is skipped, so it can never be found by name here even when its name matches.
int TableInfo::indexIndex(const QString& name) const {
    for (int i = 0; i < indexes.size(); ++i)
        if (indexes[i].kind != IndexInfo::PrimaryKey &&
            indexes[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Foreign keys are found by role, ignoring case; -1 when none has it.
int TableInfo::foreignKeyIndex(const QString& role) const {
    for (int i = 0; i < foreignKeys.size(); ++i)
        if (foreignKeys[i].role.compare(role, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

// The name map is rebuilt whenever the list's buffer or size differs from the one it was built
// for, as after an append, removal or detach. When two tables fold to the same name, the later one
// replaces the earlier in the map.
qsizetype Catalog::position(const QString& name) const {
    if (byNameData_ != tables.constData() || byNameSize_ != tables.size()) {
        byName_.clear();
        byName_.reserve(tables.size());
        for (qsizetype i = 0; i < tables.size(); ++i) byName_.insert(tables[i].name.toCaseFolded(), i);
        byNameData_ = tables.constData();
        byNameSize_ = tables.size();
    }
    // The final comparison re-checks the entry against the table at that position, for example
    // after a rename in place that left the buffer and size unchanged, and gives -1 rather than a
    // different table.
    const qsizetype i = byName_.value(name.toCaseFolded(), -1);
    return i >= 0 && tables[i].name.compare(name, Qt::CaseInsensitive) == 0 ? i : -1;
}

// Returns a pointer that may be written through, so the list must own its buffer first.
TableInfo* Catalog::find(const QString& name) {
    // This copy writes its own list from here on; the positions stay those of the shared one.
    const TableInfo* shared = tables.constData();
    // After detach the list may own a new buffer holding the same tables in the same order.
    tables.detach();
    // The map built for the shared buffer is still right for the copy, so only its buffer pointer
    // is moved instead of rebuilding the map.
    if (byNameData_ == shared && byNameSize_ == tables.size()) byNameData_ = tables.constData();
    const qsizetype i = position(name);
    return i < 0 ? nullptr : &tables[i];
}

const TableInfo* Catalog::find(const QString& name) const {
    const qsizetype i = position(name);
    return i < 0 ? nullptr : &tables[i];
}

// Names are returned in list order, which after load is table id order.
QStringList Catalog::tableNames() const {
    QStringList out;
    for (const TableInfo& t : tables) out << t.name;
    return out;
}

// Each table that has at least one foreign key to `table` is listed once (the break), in list
// order. The pointers point into `tables` and are only good while it is not changed.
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

// For example, "a ASC, b DESC" gives {a, ascending} and {b, descending}. A part with no space is a
// name alone and counts as ascending, and empty parts are skipped. Splitting at the last space
// keeps a name that holds spaces whole.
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

// The five private tables. IF NOT EXISTS lets createPrivateTables run on a database that has them
// already. Names are COLLATE NOCASE, so both lookups and the UNIQUE table name ignore case.
// __vix_meta holds the 'next_index' counter, the 'checks <id>' rows and the 'view_def:<id>' rows.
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

// Any domain not listed, "decimal" among them, gets 0.
int domainId(const QString& domain) {
    static const QHash<QString, int> ids = {
        {"smallint", 1}, {"integer", 2}, {"numeric", 3}, {"float", 4}, {"double", 5},
        {"date", 6}, {"char", 7}, {"varchar", 9}, {"long varchar", 10}, {"binary", 11},
        {"long binary", 12}, {"timestamp", 13}, {"time", 14}, {"tinyint", 19}, {"bigint", 20},
    };
    return ids.value(domain, 0);
}

}  // namespace

// The whole multi-statement text is passed at once to execSql.
void Catalog::createPrivateTables(sqlite3* db) { execSql(db, QString::fromLatin1(kPrivateTables)); }

namespace {

// The reads of one table, compiled once per handle: a column edit reads its table again and
// a thousand-table site makes many.
std::mutex& keptMutex() {
    // Statics inside functions are built on first use in a thread-safe way; this mutex guards the
    // map below.
    static std::mutex m;
    return m;
}
// Maps each handle to its kept statements, keyed by their SQL text.
QHash<sqlite3*, QHash<QByteArray, sqlite3_stmt*>>& keptStatements() {
    static QHash<sqlite3*, QHash<QByteArray, sqlite3_stmt*>> kept;
    return kept;
}

// Says whether Rows keeps its statement in the per-handle map or finalizes it when done.
enum class Keep { No, Yes };

// Steps through a query's rows without copying them into a Result: the catalogue of a large
// site has tens of thousands of column rows. A kept query is compiled once per handle and
// reset after use; one kept query is never stepped by two readers at once.
class Rows {
public:
    // A kept statement is looked up under the lock and reused when found; otherwise it is compiled
    // with SQLITE_PREPARE_PERSISTENT and stored under its SQL text. On a failed compile the
    // statement is finalized and an error naming the SQL is thrown. Because the constructor then
    // throws, the destructor never runs for it.
    Rows(sqlite3* db, const QByteArray& sql, Keep keep = Keep::No) : db_(db), kept_(keep == Keep::Yes) {
        if (kept_) {
            std::lock_guard lock(keptMutex());
            st_ = keptStatements().value(db).value(sql);
            if (st_) return;
        }
        const unsigned flags = kept_ ? SQLITE_PREPARE_PERSISTENT : 0;
        if (const int rc = sqlite3_prepare_v3(db, sql.constData(), int(sql.size()), flags, &st_, nullptr); rc != SQLITE_OK) {
            sqlite3_finalize(st_);
            throw sqliteError(db, rc, QString::fromUtf8(sql));
        }
        if (kept_) {
            std::lock_guard lock(keptMutex());
            keptStatements()[db].insert(sql, st_);
        }
    }
    // A kept statement is not freed: it is reset and its parameters set back to NULL, so the next
    // Rows on the same SQL starts from the first row.
    ~Rows() {
        if (!kept_) {
            sqlite3_finalize(st_);
            return;
        }
        sqlite3_reset(st_);
        sqlite3_clear_bindings(st_);
    }
    Rows(const Rows&) = delete;
    Rows& operator=(const Rows&) = delete;

    // True for each row; false once the statement is done; any other result throws an error
    // carrying the statement's SQL.
    bool next() {
        const int rc = sqlite3_step(st_);
        if (rc == SQLITE_ROW) return true;
        if (rc != SQLITE_DONE) throw sqliteError(db_, rc, QString::fromUtf8(sqlite3_sql(st_)));
        return false;
    }
    void reset() { sqlite3_reset(st_); }
    void bind(int i, qint64 v) { sqlite3_bind_int64(st_, i, v); }
    void bindNull(int i) { sqlite3_bind_null(st_, i); }
    // SQLITE_TRANSIENT makes SQLite copy the bytes, because `b` is gone when this returns.
    void bind(int i, const QString& v) {
        const QByteArray b = v.toUtf8();
        sqlite3_bind_text(st_, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
    }
    qint64 integer(int i) const { return sqlite3_column_int64(st_, i); }
    bool isNull(int i) const { return sqlite3_column_type(st_, i) == SQLITE_NULL; }
    // The length comes from the column's byte count, so text holding NUL characters is read whole.
    // The pointer is only good until the next step.
    QString text(int i) const {
        const char* p = reinterpret_cast<const char*>(sqlite3_column_text(st_, i));
        return QString::fromUtf8(p, sqlite3_column_bytes(st_, i));
    }
    // A text that many rows hold (type words, flags): one string shared by all of them.
    QString shared(int i) {
        const char* p = reinterpret_cast<const char*>(sqlite3_column_text(st_, i));
        const QByteArray key = QByteArray::fromRawData(p, sqlite3_column_bytes(st_, i));
        auto it = shared_.constFind(key);
        if (it != shared_.constEnd()) return *it;
        const QString v = QString::fromUtf8(key);
        shared_.insert(QByteArray(key.constData(), key.size()), v);
        return v;
    }

private:
    sqlite3* db_;
    bool kept_;
    sqlite3_stmt* st_ = nullptr;
    QHash<QByteArray, QString> shared_;
};

}  // namespace

namespace {

// A column row: table id, name, type, width, scale and nulls, then (`full`) the default text,
// the key flag and whether rows read the default.
ColumnInfo columnOf(Rows& r, bool full) {
    // Positions follow the SELECT lists of readTableParts and readViewColumns: 0 is the table id,
    // which the callers read.
    ColumnInfo col;
    col.name = r.text(1);
    col.type = r.shared(2);
    col.width = int(r.integer(3));
    col.scale = int(r.integer(4));
    // Any value but "N" counts as nullable.
    col.nullable = r.shared(5) != QLatin1String("N");
    if (full) {
        if (!r.isNull(6)) col.defaultText = r.shared(6);
        col.inPrimaryKey = r.shared(7) == QLatin1String("Y");
        col.shortRows = r.integer(8) != 0;
    }
    return col;
}

// Reads the columns, indexes and keys of the tables at `pos` (positions in `out` by id):
// those of every table, or with `onlyId` set those of that one.
void readTableParts(sqlite3* db, QList<TableInfo>& out, const QHash<qint64, int>& pos,
                    std::optional<qint64> onlyId) {
    // This filter serves the index and foreign key queries; the column query picks its own filter
    // below.
    const QByteArray where = onlyId ? QByteArrayLiteral(" WHERE table_id = ?1") : QByteArray();
    // Done only on a full load, where each table would otherwise grow its column list row by row.
    if (!onlyId) {
        // The column lists at their size at once: a thousand tables hold tens of thousands.
        Rows counts(db, "SELECT table_id, count(*) FROM main.__vix_column GROUP BY table_id");
        while (counts.next())
            if (auto it = pos.constFind(counts.integer(0)); it != pos.constEnd())
                out[*it].columns.reserve(counts.integer(1));
    }
    // Only the single-table reads are kept: a full load runs each query once, while single-table
    // reads come again for every edit.
    const Keep keep = onlyId ? Keep::Yes : Keep::No;
    // The whole catalogue's tables: the listed views' columns are not read.
    Rows cols(db, "SELECT table_id, column_name, type, width, scale, nulls, default_text, pkey, short_rows "
                  "FROM main.__vix_column" +
                      (onlyId ? where
                              : QByteArrayLiteral(" WHERE table_id IN (SELECT table_id FROM main.__vix_table "
                                                  "WHERE table_type <> 'VIEW')")) +
                      " ORDER BY table_id, column_id",
              keep);
    if (onlyId) cols.bind(1, *onlyId);
    while (cols.next())
        if (auto it = pos.constFind(cols.integer(0)); it != pos.constEnd()) out[*it].columns << columnOf(cols, true);
    Rows ixs(db, "SELECT table_id, index_name, internal_name, kind, colnames FROM main.__vix_index" + where +
                 " ORDER BY table_id, seq", keep);
    if (onlyId) ixs.bind(1, *onlyId);
    while (ixs.next()) {
        auto it = pos.constFind(ixs.integer(0));
        if (it == pos.constEnd()) continue;
        IndexInfo ix;
        ix.name = ixs.text(1);
        ix.internalName = ixs.text(2);
        const QString kind = ixs.text(3);
        // The kind is stored as one character and its first letter becomes the enum value;
        // saveTable writes char(ix.kind) back, so the enum's values are character codes.
        ix.kind = IndexInfo::Kind(kind.at(0).toLatin1());
        ix.columns = parseColnames(ixs.text(4));
        out[*it].indexes << ix;
    }
    // The checks of a table are one row of __vix_meta ("checks <table id>"), which every
    // database has: older databases need no new private table.
    Rows checks(db, onlyId ? "SELECT key, value FROM main.__vix_meta WHERE key = 'checks ' || ?1"
                           : "SELECT key, value FROM main.__vix_meta WHERE key GLOB 'checks *'", keep);
    if (onlyId) checks.bind(1, *onlyId);
    while (checks.next()) {
        // The key "checks 42" loses its first seven characters ("checks "), which leaves 42.
        auto it = pos.constFind(checks.text(0).mid(7).toLongLong());
        if (it == pos.constEnd()) continue;
        // The value is a JSON array of objects with name, column and condition. Text that does not
        // parse as an array yields no checks.
        for (const QJsonValue& v : QJsonDocument::fromJson(checks.text(1).toUtf8()).array()) {
            const QJsonObject o = v.toObject();
            out[*it].checks << CheckInfo{o.value(QLatin1String("name")).toString(), o.value(QLatin1String("column")).toString(),
                                         o.value(QLatin1String("condition")).toString()};
        }
    }
    Rows fks(db, "SELECT table_id, role, parent_table, columns, parent_columns, on_update, on_delete "
                 "FROM main.__vix_fkey" + where + " ORDER BY table_id, seq", keep);
    if (onlyId) fks.bind(1, *onlyId);
    while (fks.next()) {
        auto it = pos.constFind(fks.integer(0));
        if (it == pos.constEnd()) continue;
        ForeignKeyInfo fk;
        fk.role = fks.text(1);
        fk.parentTable = fks.text(2);
        fk.columns = fks.text(3).split(',');
        fk.parentColumns = fks.text(4).split(',');
        fk.onUpdate = fks.shared(5);
        fk.onDelete = fks.shared(6);
        out[*it].foreignKeys << fk;
    }
}

// The columns of listed views (names, types, widths, nullability only).
void readViewColumns(sqlite3* db, QList<TableInfo>& out, const QHash<qint64, int>& pos,
                     std::optional<qint64> onlyId) {
    // With an id the query does not test the table's type; loadTable only calls this after finding
    // the row to be a view.
    Rows cols(db, onlyId ? "SELECT table_id, column_name, type, width, scale, nulls FROM main.__vix_column "
                           "WHERE table_id = ?1 ORDER BY column_id"
                         : "SELECT c.table_id, c.column_name, c.type, c.width, c.scale, c.nulls FROM main.__vix_column c "
                           "JOIN main.__vix_table t ON t.table_id = c.table_id WHERE t.table_type = 'VIEW' "
                           "ORDER BY c.table_id, c.column_id",
              onlyId ? Keep::Yes : Keep::No);
    if (onlyId) cols.bind(1, *onlyId);
    while (cols.next())
        if (auto it = pos.constFind(cols.integer(0)); it != pos.constEnd()) out[*it].columns << columnOf(cols, false);
}

}  // namespace

// Views are read in the same id order but left out of `tables`; only their ids count toward
// nextTableId.
Catalog Catalog::load(sqlite3* db) {
    Catalog c;
    QHash<qint64, int> pos;
    const qint64 count = scalar(db, QStringLiteral("SELECT count(*) FROM main.__vix_table")).toLongLong();
    // The count includes listed views, so this reserves at least as many entries as are needed.
    c.tables.reserve(count);
    pos.reserve(count);
    Rows tables(db, "SELECT table_id, table_name, table_type FROM main.__vix_table ORDER BY table_id");
    while (tables.next()) {
        // Taken before the view test, so a new table id never reuses a view's id.
        c.nextTableId = std::max(c.nextTableId, tables.integer(0) + 1);
        // A view is listed for the catalogue views only; it is no table of the server.
        if (tables.text(2) == QLatin1String("VIEW")) continue;
        TableInfo t;
        t.id = tables.integer(0);
        t.name = tables.text(1);
        t.type = tables.shared(2);
        pos[t.id] = int(c.tables.size());
        c.tables << t;
        c.nextTableId = std::max(c.nextTableId, t.id + 1);
    }
    readTableParts(db, c.tables, pos, std::nullopt);
    // The stored counter is used when it is at least 1; a lower value gives 1.
    c.nextIndexNo = std::max<qint64>(1, scalar(db, QStringLiteral(
        "SELECT value FROM main.__vix_meta WHERE key='next_index'")).toLongLong());
    // Fills the set of lower-cased SQLite view names.
    c.views = loadViews(db);
    return c;
}

// table_name is NOCASE, so the lookup ignores case. It returns nullopt when no row matches, or
// when the row's kind (view or not) differs from `listedView`.
std::optional<TableInfo> Catalog::loadTable(sqlite3* db, const QString& name, bool listedView) {
    QList<TableInfo> one;
    Rows row(db, "SELECT table_id, table_name, table_type FROM main.__vix_table WHERE table_name = ?1", Keep::Yes);
    row.bind(1, name);
    if (!row.next()) return std::nullopt;
    if ((row.text(2) == QLatin1String("VIEW")) != listedView) return std::nullopt;
    TableInfo t;
    t.id = row.integer(0);
    t.name = row.text(1);
    // A listed view always gets the type "VIEW"; any other table keeps its stored type.
    t.type = listedView ? QStringLiteral("VIEW") : row.text(2);
    one << t;
    const QHash<qint64, int> pos{{t.id, 0}};
    if (listedView) readViewColumns(db, one, pos, t.id);
    else readTableParts(db, one, pos, t.id);
    return one.first();
}

// Reads the meta row keyed 'view_def:' followed by the id, for example 'view_def:7'; returns an
// empty string when there is none.
QString Catalog::viewDefinition(sqlite3* db, qint64 viewId) {
    Rows r(db, "SELECT value FROM main.__vix_meta WHERE key = 'view_def:' || ?1", Keep::Yes);
    r.bind(1, viewId);
    return r.next() ? r.text(0) : QString();
}

// Reads the database rather than memory. parent_table is NOCASE, so `parent` matches in any case.
// GROUP BY lists a child with several keys to the parent once, in id order.
QStringList Catalog::childNames(sqlite3* db, const QString& parent) {
    QStringList out;
    Rows r(db, "SELECT t.table_name FROM main.__vix_fkey f JOIN main.__vix_table t ON t.table_id = f.table_id "
               "WHERE f.parent_table = ?1 GROUP BY t.table_id ORDER BY t.table_id", Keep::Yes);
    r.bind(1, parent);
    while (r.next()) out << r.text(0);
    return out;
}

// Each aggregate subquery gives one row even on empty tables, so one step always finds it. With no
// tables, max is NULL, which reads as 0, so nextTableId becomes 1; a missing counter likewise
// gives nextIndexNo 1.
void Catalog::readNextNumbers(sqlite3* db) {
    Rows r(db, "SELECT (SELECT max(table_id) FROM main.__vix_table), "
               "(SELECT value FROM main.__vix_meta WHERE key = 'next_index')", Keep::Yes);
    r.next();
    nextTableId = std::max<qint64>(1, r.integer(0) + 1);
    nextIndexNo = std::max<qint64>(1, r.integer(1));
}

// take() removes the handle's whole entry before each statement is finalized, so later reads on
// that handle compile their statements again.
void Catalog::releaseStatements(sqlite3* db) {
    std::lock_guard lock(keptMutex());
    for (sqlite3_stmt* st : keptStatements().take(db)) sqlite3_finalize(st);
}

// Reads the names of listed views in id order, then their columns; with no views the column query
// is skipped.
QList<TableInfo> Catalog::loadListedViews(sqlite3* db) {
    QList<TableInfo> out;
    QHash<qint64, int> pos;
    Rows views(db, "SELECT table_id, table_name FROM main.__vix_table WHERE table_type = 'VIEW' ORDER BY table_id");
    while (views.next()) {
        TableInfo v;
        v.id = views.integer(0);
        v.name = views.text(1);
        v.type = QStringLiteral("VIEW");
        pos[v.id] = int(out.size());
        out << v;
    }
    if (out.isEmpty()) return out;
    readViewColumns(db, out, pos, std::nullopt);
    return out;
}

// A linear, case-insensitive scan of listedViews; null when no view has the name.
const TableInfo* Catalog::findView(const QString& name) const {
    for (const TableInfo& v : listedViews)
        if (v.name.compare(name, Qt::CaseInsensitive) == 0) return &v;
    return nullptr;
}

// Takes the views from SQLite's own schema table, lower-cases their names and leaves out those
// isPrivateName marks.
QSet<QString> Catalog::loadViews(sqlite3* db) {
    QSet<QString> out;
    const Result r = runSql(db, QStringLiteral("SELECT name FROM main.sqlite_schema WHERE type = 'view'"));
    for (const QVariantList& row : r.rows)
        if (!isPrivateName(row[0].toString())) out.insert(row[0].toString().toLower());
    return out;
}

// Removes the table's rows from all four catalogue tables and its 'checks <id>' meta row; the same
// id is bound to each statement.
void Catalog::deleteTable(sqlite3* db, qint64 id) {
    const QVariantList p{id};
    runSql(db, QStringLiteral("DELETE FROM main.__vix_table WHERE table_id=?"), p);
    runSql(db, QStringLiteral("DELETE FROM main.__vix_column WHERE table_id=?"), p);
    runSql(db, QStringLiteral("DELETE FROM main.__vix_index WHERE table_id=?"), p);
    runSql(db, QStringLiteral("DELETE FROM main.__vix_fkey WHERE table_id=?"), p);
    runSql(db, QStringLiteral("DELETE FROM main.__vix_meta WHERE key = 'checks ' || ?"), p);
}

namespace {

// Whether two columns have the same row of __vix_column (its other fields follow from these).
bool sameRow(const ColumnInfo& a, const ColumnInfo& b) {
    // coltype, base_type_str and domain_id are derived from type, width and scale, so they need no
    // comparison of their own.
    return a.name == b.name && a.type == b.type && a.width == b.width && a.scale == b.scale && a.nullable == b.nullable &&
           a.defaultText == b.defaultText && a.inPrimaryKey == b.inPrimaryKey && a.shortRows == b.shortRows;
}

// Compiled once for the handle: a table's save writes a row for each of its columns.
void insertColumn(sqlite3* db, qint64 tableId, int columnId, const ColumnInfo& c) {
    // Besides the given fields it writes the derived domain, base type string and domain id. A
    // second row for the same table and column id breaks the primary key and throws.
    Rows r(db,
           "INSERT INTO main.__vix_column(table_id, column_id, column_name, type, coltype, base_type_str, domain_id, "
           "width, scale, nulls, default_text, pkey, short_rows) VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13)",
           Keep::Yes);
    const QString domain = c.domainName();
    r.bind(1, tableId);
    r.bind(2, columnId);
    r.bind(3, c.name);
    r.bind(4, c.type);
    r.bind(5, domain);
    r.bind(6, c.baseTypeStr());
    r.bind(7, domainId(domain));
    r.bind(8, c.width);
    r.bind(9, c.scale);
    r.bind(10, c.nullable ? QStringLiteral("Y") : QStringLiteral("N"));
    if (c.defaultText) r.bind(11, *c.defaultText);
    else r.bindNull(11);
    r.bind(12, c.inPrimaryKey ? QStringLiteral("Y") : QStringLiteral("N"));
    r.bind(13, c.shortRows ? 1 : 0);
    r.next();
}

}  // namespace

// Column ids are positions counted from 1. A position whose row differs has its old row deleted
// and the new one inserted; an unchanged position is skipped. Example: five columns before and
// three after, with the second changed: id 2 is rewritten and ids 4 and 5 are deleted below.
void Catalog::saveColumns(sqlite3* db, qint64 tableId, const QList<ColumnInfo>& before, const QList<ColumnInfo>& after) {
    for (int i = 0; i < after.size(); ++i) {
        if (i < before.size() && sameRow(before[i], after[i])) continue;
        if (i < before.size()) {
            Rows r(db, "DELETE FROM main.__vix_column WHERE table_id = ?1 AND column_id = ?2", Keep::Yes);
            r.bind(1, tableId);
            r.bind(2, i + 1);
            r.next();
        }
        insertColumn(db, tableId, i + 1, after[i]);
    }
    if (before.size() > after.size()) {
        Rows r(db, "DELETE FROM main.__vix_column WHERE table_id = ?1 AND column_id > ?2", Keep::Yes);
        r.bind(1, tableId);
        r.bind(2, after.size());
        r.next();
    }
}

// Deletes every row of the table, then writes them all again. Index and key seq numbers follow
// list order from 1, the order readTableParts reads them back.
void Catalog::saveTable(sqlite3* db, const TableInfo& t) {
    deleteTable(db, t.id);
    runSql(db, QStringLiteral("INSERT INTO main.__vix_table(table_id, table_name, table_type) VALUES (?,?,?)"),
           {t.id, t.name, t.type});
    for (int i = 0; i < t.columns.size(); ++i) insertColumn(db, t.id, i + 1, t.columns[i]);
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
    // No meta row is written for a table without checks; reading then finds no row, so the list
    // stays empty.
    if (!t.checks.isEmpty()) {
        QJsonArray list;
        for (const CheckInfo& c : t.checks)
            list.append(QJsonObject{{QStringLiteral("name"), c.name}, {QStringLiteral("column"), c.column},
                                    {QStringLiteral("condition"), c.condition}});
        runSql(db, QStringLiteral("INSERT INTO main.__vix_meta(key, value) VALUES ('checks ' || ?, ?)"),
               {t.id, QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact))});
    }
}

// Compares whole name tokens of each condition, ignoring case, so a name that only appears inside
// a longer name does not match.
bool TableInfo::checkNames(const QString& name) const {
    for (const CheckInfo& c : checks)
        for (const Token& k : tokenize(c.condition))
            if (k.isName() && k.value().compare(name, Qt::CaseInsensitive) == 0) return true;
    return false;
}

// ---------------------------------------------------------------------------------------
// The physical form

namespace {

// Exactly these four types are whole numbers; physicalDefault turns an empty default of theirs
// into 0.
bool isIntegerType(const QString& t) {
    return t == QLatin1String("integer") || t == QLatin1String("smallint") ||
           t == QLatin1String("tinyint") || t == QLatin1String("bigint");
}

}  // namespace

// Maps catalogue types to SQLite affinities. For example, smallint gives INTEGER, decimal gives
// NUMERIC, double gives REAL, and date or varchar give TEXT.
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

// Each name is quoted on its own and the results are joined by commas with no space.
QString quotedList(const QStringList& names) {
    QStringList q;
    for (const QString& n : names) q << quoteIdent(n);
    return q.join(',');
}

}  // namespace

// An empty result means no DEFAULT clause: there is no default, or the column is autoincrement.
// Keywords are matched after lower-casing and collapsing spaces, so "Current  Timestamp" matches.
// They become local-time SQLite expressions, and "current time" on a timestamp or datetime column
// gives a full timestamp.
QString physicalDefault(const ColumnInfo& c) {
    if (!c.defaultText || c.autoincrement()) return {};
    const QString d = c.defaultText->trimmed();
    const QString lower = d.toLower().simplified();
    const bool dateLike = c.type == QLatin1String("timestamp") || c.type == QLatin1String("datetime");
    // A NUMERIC's rows hold the default at the column's scale, as a value written there.
    const bool numeric = c.type == QLatin1String("numeric") || c.type == QLatin1String("decimal");
    if (lower == QLatin1String("current time"))
        return dateLike ? QStringLiteral("(strftime('%Y-%m-%d %H:%M:%f','now','localtime'))")
                        : QStringLiteral("(strftime('%H:%M:%f','now','localtime'))");
    if (lower == QLatin1String("current timestamp") || lower == QLatin1String("timestamp"))
        return QStringLiteral("(strftime('%Y-%m-%d %H:%M:%f','now','localtime'))");
    if (lower == QLatin1String("current date"))
        return QStringLiteral("(date('now','localtime'))");
    if (lower == QLatin1String("null")) return QStringLiteral("NULL");
    // A quoted default is decoded and quoted again. For numeric or decimal its trimmed value is
    // first rewritten by decimalAtScale at the column's scale.
    if (d.startsWith('\'') && d.endsWith('\'') && d.size() >= 2) {
        const QString value = decodeStringLiteral(d.mid(1, d.size() - 2));
        // The empty string converted to a whole number is 0 (the catalogue keeps '').
        if (value.isEmpty() && isIntegerType(c.type)) return QStringLiteral("0");
        return quoteString(numeric ? decimalAtScale(value.trimmed(), c.scale) : value);
    }
    // Unquoted text other than the keywords is used as written, apart from numeric columns, which
    // are rewritten at their scale.
    return numeric ? decimalAtScale(d, c.scale) : d;  // a number as written
}

// Physical column definition: affinity, collation, NOT NULL, default. Widths and number ranges
// are checked on the rows a statement writes (row_checks.cpp), not by CHECK constraints: SQLite
// parses the whole schema again after every schema change, and checks would double that cost.
QString physicalColumnSql(const ColumnInfo& c) {
    // The name and affinity come first, then NOCASE collation for text types, then NOT NULL, then
    // the default.
    QString s = quoteIdent(c.name) + ' ' + affinityType(c);
    if (c.isText()) s += QStringLiteral(" COLLATE NOCASE");
    // An autoincrement column is filled after the insert, so SQLite must let NULL in.
    if (!c.nullable && !c.autoincrement()) s += QStringLiteral(" NOT NULL");
    const QString d = physicalDefault(c);
    if (!d.isEmpty()) s += QStringLiteral(" DEFAULT ") + d;
    return s;
}

// Column definitions come first, then one named constraint per foreign key, with its role as the
// name and ON UPDATE or ON DELETE only when set. No primary key or index clause is written here.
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
