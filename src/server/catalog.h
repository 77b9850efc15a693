// The server's own description of the user tables: what SQL Anywhere's catalogue shows
// (type words, widths, default texts as written, keys, index and foreign-key names). SQLite's
// schema is only the physical form; this catalogue is the truth that the catalogue views read.
// It is stored in the private tables __vix_table, __vix_column, __vix_index, __vix_fkey and
// cached in memory by the Engine.
#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

struct sqlite3;

namespace server {

// Names starting with this prefix belong to the server; they never show in a listing.
inline constexpr const char* kPrivatePrefix = "__vix_";
bool isPrivateName(const QString& name);

struct ColumnInfo {
    QString name;
    QString type;            // SQL Anywhere type word: char varchar "long varchar" integer ...
    int width = 0;           // length of a string, precision of numeric, bytes otherwise
    int scale = 0;           // digits after the point (numeric)
    bool nullable = true;
    std::optional<QString> defaultText;  // as written: '' 'Y' 0 autoincrement "current time"
    bool inPrimaryKey = false;
    // Added to a table that held rows: SQLite reads those rows' value from the default in the
    // schema text, so the values must be written out before that default changes.
    bool shortRows = false;

    bool autoincrement() const;
    bool isText() const;     // char, varchar, long varchar
    QString domainName() const;   // coltype: the domain (datetime shows as timestamp)
    QString baseTypeStr() const;  // systabcol.base_type_str: varchar(20), numeric(10,2), integer
};

struct IndexColumn {
    QString name;
    bool descending = false;
};

struct IndexInfo {
    enum Kind { Index = 'I', UniqueIndex = 'U', UniqueConstraint = 'C', PrimaryKey = 'P' };
    QString name;            // as the statement named it (per table)
    QString internalName;    // SQLite's index name (unique in the file, private prefix)
    Kind kind = Index;
    QList<IndexColumn> columns;
    QString colnames() const;     // "a ASC,b DESC"
};

struct ForeignKeyInfo {
    QString role;            // per child table
    QString parentTable;
    QStringList columns;     // of the child
    QStringList parentColumns;
    QString onUpdate;        // "" (restrict), "CASCADE", "SET NULL", "SET DEFAULT"
    QString onDelete;
};

// A CHECK constraint of CREATE TABLE: on a column, or on the table when `column` is empty.
// The condition is kept as written (its tokens joined by blanks) and checked on the rows each
// statement writes, as the widths are.
struct CheckInfo {
    QString name;            // as CONSTRAINT named it; empty when it was not named
    QString column;
    QString condition;
};

struct TableInfo {
    qint64 id = 0;
    QString name;
    QString type = QStringLiteral("BASE");   // BASE or GBL TEMP
    QList<ColumnInfo> columns;                // in column order
    QList<IndexInfo> indexes;                 // primary key (kind P) included
    QList<ForeignKeyInfo> foreignKeys;        // where this table is the child
    QList<CheckInfo> checks;

    bool isGlobalTemporary() const { return type == QLatin1String("GBL TEMP"); }
    int columnIndex(const QString& column) const;          // ignoring case; -1 when absent
    const ColumnInfo* column(const QString& column) const;
    const IndexInfo* primaryKey() const;
    int indexIndex(const QString& name) const;              // user-visible name, ignoring case
    int foreignKeyIndex(const QString& role) const;
    // Whether a check's condition names `name` (a column or the table), ignoring case.
    bool checkNames(const QString& name) const;
};

class Catalog {
public:
    QList<TableInfo> tables;
    qint64 nextTableId = 1;
    qint64 nextIndexNo = 1;
    // Names of the stored views, lower case: a query that reads one may read any table.
    QSet<QString> views;
    // The views the catalogue views list, with their columns' types (type VIEW): no tables of
    // the server, only what a query reading one knows of its columns. Not read with the rest
    // (a site's views have thousands of columns; a statement reads the views it names alone):
    // listedViewsRead says whether they are here.
    QList<TableInfo> listedViews;
    bool listedViewsRead = false;
    const TableInfo* findView(const QString& name) const;   // ignoring case

    TableInfo* find(const QString& name);                    // ignoring case
    const TableInfo* find(const QString& name) const;
    // After a table's name is changed in place (tables added or removed need no call).
    void namesChanged() { byNameSize_ = -1; }
    QStringList tableNames() const;
    // Child tables with a foreign key whose parent is `table`.
    QList<TableInfo*> childrenOf(const QString& table);
    // Holds only the tables a schema statement works on (Engine::workingCatalog), read at the
    // schema version `partialVersion`: it never becomes the engine's cached catalogue, and its
    // views are not read.
    bool partial = false;
    qint64 partialVersion = -1;

    // Reads the private tables (creating them when missing).
    static Catalog load(sqlite3* db);
    static void createPrivateTables(sqlite3* db);
    static QSet<QString> loadViews(sqlite3* db);
    static QList<TableInfo> loadListedViews(sqlite3* db);
    // One table (or with `listedView` one listed view) by name, ignoring ASCII case, without
    // the rest; none when there is no such table or view.
    static std::optional<TableInfo> loadTable(sqlite3* db, const QString& name, bool listedView);
    // The names of the tables with a foreign key to `parent` (ignoring ASCII case).
    static QStringList childNames(sqlite3* db, const QString& parent);
    // The CREATE VIEW statement of a listed view as it was received (SYSTABLE.view_def).
    static QString viewDefinition(sqlite3* db, qint64 viewId);
    // nextTableId and nextIndexNo as the private tables hold them.
    void readNextNumbers(sqlite3* db);
    // Before a handle closes: the reads loadTable and childNames keep compiled for it.
    static void releaseStatements(sqlite3* db);

    // Write-through of one table's rows (columns, indexes, keys) to the private tables.
    static void saveTable(sqlite3* db, const TableInfo& t);
    // The rows of the columns of table or view `tableId` that differ between `before` (as saved)
    // and `after`, written again; the others are left.
    static void saveColumns(sqlite3* db, qint64 tableId, const QList<ColumnInfo>& before, const QList<ColumnInfo>& after);
    static void deleteTable(sqlite3* db, qint64 tableId);

private:
    // Positions in `tables` by case-folded name, for the list as it was when they were taken:
    // a site has a thousand tables and statements look names up many times.
    qsizetype position(const QString& name) const;
    mutable QHash<QString, qsizetype> byName_;
    mutable const TableInfo* byNameData_ = nullptr;
    mutable qsizetype byNameSize_ = -1;
};

// The SQLite CREATE TABLE text of a table (no owner, no primary key: keys are unique
// indexes; widths are checks; autoincrement is a trigger).
QString physicalCreateSql(const TableInfo& t);
// One column's physical definition, and its default as SQLite text (empty: none).
QString physicalColumnSql(const ColumnInfo& c);
QString physicalDefault(const ColumnInfo& c);
// SQLite's type word for the column: INTEGER, NUMERIC, REAL or TEXT.
QString affinityType(const ColumnInfo& c);

}  // namespace server
