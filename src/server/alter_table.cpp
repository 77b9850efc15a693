// ALTER TABLE: add, modify, rename and delete columns; primary, foreign and unique keys;
// renaming the table. Column types, defaults, NULL rules and keys have no on-disk form in
// SQLite, so most forms only rewrite the table's CREATE text; no table is rebuilt.
#include "server/ddl_parse.h"
#include "server/row_checks.h"
#include "server/schema_ops.h"
#include "server/temporary_use.h"
#include "server/trigger_translate.h"

#include <algorithm>
#include <QRegularExpression>
#include <QSet>
#include <optional>

namespace server {

namespace {

struct Alter {
    StatementContext& ctx;
    Parser& p;
    Catalog cat;
    TableInfo* t = nullptr;
    const qint64 versionAtStart = schemaVersionOf(ctx.db());

    sqlite3* db() const { return ctx.db(); }
    // Before reading or writing the table's rows: SQLite must know the table's present form.
    void current() const { refreshSchema(ctx.conn, t->name); }
    static QStringList columnNames(const TableInfo& table) {
        QStringList names;
        for (const ColumnInfo& c : table.columns) names << c.name;
        return names;
    }
    // Before only reading these columns' values.
    void currentToRead(const QStringList& columns) const { refreshSchemaToRead(ctx.conn, t->name, columns); }
    QString table() const { return quoteIdent(t->name); }
    [[noreturn]] void fail(const QString& m) const { ctx.fail(m); }

    int columnOrFail(const QString& name) const {
        const int i = t->columnIndex(name);
        if (i < 0) fail(QStringLiteral("Column '%1' not found in table '%2'").arg(name, t->name));
        return i;
    }

    // A column added (not renamed) since this connection last parsed the schema (its older
    // form lacks it): while no other connection has committed since, no row has been written
    // with it, so every row reads the value its default gave it, and the rows need not be read
    // (which would need the present form). The value, or nullopt when the rows must be read.
    std::optional<QVariant> valueEveryRowHolds(const QString& column) const {
        if (!ctx.conn.unknownColumns.value(t->name.toLower()).contains(column.toLower())) return std::nullopt;
        if (ctx.conn.renamedColumns.value(t->name.toLower()).contains(column.toLower())) return std::nullopt;
        if (!noWriteSinceAdditions(ctx.conn)) return std::nullopt;
        const ColumnInfo* c = t->column(column);
        if (!c) return std::nullopt;
        const QString d = physicalDefault(*c);
        if (d.isEmpty() || d == QLatin1String("NULL")) return QVariant();
        if (d.startsWith('(')) return std::nullopt;   // a time, written into each row
        if (d.startsWith('\'') && d.endsWith('\'') && d.size() >= 2) return QVariant(decodeStringLiteral(d.mid(1, d.size() - 2)));
        return QVariant(d);
    }

    bool anyNull(const QString& column) const {
        if (const std::optional<QVariant> v = valueEveryRowHolds(column))
            return v->isNull() && tableHasRows(db(), t->name);
        currentToRead({column});
        return scalar(db(), QStringLiteral("SELECT EXISTS(SELECT 1 FROM main.%1 WHERE %2 IS NULL)")
                                .arg(table(), quoteIdent(column))).toInt() != 0;
    }

    // A primary key or unique index/constraint of `table` on exactly these columns.
    static bool hasUniqueKeyOn(const TableInfo& table, const QStringList& columns) {
        QSet<QString> want;
        for (const QString& c : columns) want.insert(c.toLower());
        for (const IndexInfo& ix : table.indexes) {
            if (ix.kind == IndexInfo::Index) continue;
            QSet<QString> have;
            for (const IndexColumn& c : ix.columns) have.insert(c.name.toLower());
            if (have == want) return true;
        }
        return false;
    }

    // Is the column part of a key of this table, or referenced by another table's key?
    QString keyUse(const QString& column) const {
        for (const IndexInfo& ix : t->indexes) {
            if (ix.kind == IndexInfo::Index) continue;
            for (const IndexColumn& c : ix.columns)
                if (c.name.compare(column, Qt::CaseInsensitive) == 0)
                    return ix.kind == IndexInfo::PrimaryKey ? QStringLiteral("the primary key")
                                                            : QStringLiteral("a unique constraint");
        }
        for (const ForeignKeyInfo& fk : t->foreignKeys)
            for (const QString& c : fk.columns)
                if (c.compare(column, Qt::CaseInsensitive) == 0)
                    return QStringLiteral("foreign key '%1'").arg(fk.role);
        for (const TableInfo& other : cat.tables)
            for (const ForeignKeyInfo& fk : other.foreignKeys)
                if (fk.parentTable.compare(t->name, Qt::CaseInsensitive) == 0)
                    for (const QString& c : fk.parentColumns)
                        if (c.compare(column, Qt::CaseInsensitive) == 0)
                            return QStringLiteral("foreign key '%1' of table '%2'").arg(fk.role, other.name);
        return {};
    }

    // A char or varchar column: its values have a width to keep.
    static bool isBounded(const ColumnInfo& c) {
        return c.type == QLatin1String("char") || c.type == QLatin1String("varchar");
    }

    // Width in bytes of the Korean double-byte code page: 1 an ASCII character, 2 any other.
    static qint64 codePageWidth(const QString& text) {
        const QByteArray utf8 = text.toUtf8();
        qint64 chars = 0;
        for (char ch : utf8) chars += (uchar(ch) & 0xC0) != 0x80;
        return chars + (qint64(utf8.size()) - chars) / 2;
    }

    // The text a constant default gives a row.
    static QString physicalValue(const ColumnInfo& c) {
        if (!c.defaultText) return {};
        const QString d = c.defaultText->trimmed();
        if (d.startsWith('\'') && d.endsWith('\'') && d.size() >= 2) return decodeStringLiteral(d.mid(1, d.size() - 2));
        return d.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0 ? QString() : d;
    }

    // Does any row hold a value wider than the column now allows?
    bool anyWider(const ColumnInfo& c) const {
        if (const std::optional<QVariant> v = valueEveryRowHolds(c.name))
            return !v->isNull() && codePageWidth(v->toString()) > c.width && tableHasRows(db(), t->name);
        currentToRead({c.name});
        return scalar(db(), QStringLiteral("SELECT EXISTS(SELECT 1 FROM main.%1 WHERE (length(%2) + "
                                           "(length(CAST(%2 AS BLOB)) - length(%2)) / 2) > %3)")
                                .arg(table(), quoteIdent(c.name)).arg(c.width)).toInt() != 0;
    }

    // The value a row that lacks the column reads from the table's text, as a whole number's
    // text, when it reads the same whole number under either of the two types; NULL reads NULL.
    static std::optional<QString> wholeDefault(const ColumnInfo& c, const QString& affinity) {
        if (affinity == QLatin1String("REAL") || c.autoincrement()) return std::nullopt;   // 0 would read 0.0
        QString d = physicalDefault(c);
        if (d.isEmpty() || d == QLatin1String("NULL")) return QString();
        if (d.startsWith('\'') && d.endsWith('\'') && d.size() >= 2) d = decodeStringLiteral(d.mid(1, d.size() - 2));
        static const QRegularExpression whole(QStringLiteral("^-?(0|[1-9][0-9]{0,17})$"));
        if (!whole.match(d).hasMatch()) return std::nullopt;
        return d;
    }

    // A type change where every row still reads the column's default from the table's text
    // (none holds a value of its own) and that default reads alike before and after: the rows
    // read the new type from the new text, and writing each again would change nothing.
    bool rowsReadAlike(const ColumnInfo& before, const ColumnInfo& after, const QString& beforeAffinity,
                       const QString& afterAffinity) const {
        if (before.defaultText != after.defaultText) return false;
        const std::optional<QString> a = wholeDefault(before, beforeAffinity);
        const std::optional<QString> b = wholeDefault(after, afterAffinity);
        if (!a || !b || *a != *b) return false;
        return valueEveryRowHolds(before.name).has_value();
    }

    void finish(Savepoint& sp) {
        Catalog::saveTable(db(), *t);
        // A change the table's text does not show (a width, a scale) still moves the version
        // that other processes' catalogues and row checks follow.
        if (schemaVersionOf(db()) == versionAtStart) countTextEdit(ctx.conn);
        ctx.engine.bumpTempGeneration(t->name);
        commitSchemaChange(ctx, sp, std::move(cat));
    }

    // ------------------------------------------------------------------ ADD column
    void addColumn() {
        ColumnDef def = parseColumnDef(p);
        p.expectEnd();
        ColumnInfo c = def.column;
        if (def.primaryKey || def.unique)
            fail(QStringLiteral("A key in ADD column is not supported by the embedded server"));
        if (!def.checks.isEmpty())
            fail(QStringLiteral("A CHECK constraint in ALTER TABLE is not supported by the embedded server"));
        if (t->column(c.name)) fail(QStringLiteral("Item '%1' already exists").arg(c.name));
        checkDefaultFits(ctx, c);
        const bool rows = tableHasRows(db(), t->name);
        if (rows) {
            // Existing rows take the default, which must convert to the column's type.
            if (!defaultConverts(c))
                fail(QStringLiteral("Cannot convert %1 to a %2 (column '%3')").arg(*c.defaultText, c.type, c.name));
            const bool noValue = !c.defaultText || *c.defaultText == QLatin1String("NULL");
            if (!c.nullable && noValue)
                fail(QStringLiteral("Column '%1' in table '%2' cannot be NULL").arg(c.name, t->name));
        }
        Savepoint sp(db());
        const QString physical = physicalDefault(c);
        const bool constantDefault = !physical.startsWith('(');
        // SQLite's own ADD COLUMN is the same schema text edit; rows written before it read
        // the column's default from the schema text.
        c.shortRows = rows && constantDefault;
        const bool autoincrementBefore = hasAutoincrement(*t);
        t->columns << c;
        rewriteTableSchemaDeferred(ctx.conn, *t, autoincrementBefore, c.name);
        if (hasChangeConditions(ctx.engine, db(), t->name)) {
            // A plain AFTER UPDATE trigger fires when this column changes too.
            current();
            syncChangeConditions(ctx.engine, db(), t->name, columnNames(*t));
        }
        if (rows && (c.autoincrement() || !constantDefault)) current();
        if (c.autoincrement() && rows) {
            // Existing rows are numbered in their order, as inserts would have numbered them.
            withoutUserTriggers(ctx.engine, db(), t->name, [&] {
                execSql(db(), QStringLiteral(
                    "UPDATE main.%1 SET %2 = (SELECT n FROM (SELECT rowid AS r, row_number() OVER (ORDER BY rowid) AS n "
                    "FROM main.%1) WHERE r = %1.rowid)").arg(table(), quoteIdent(c.name)));
            });
            t->columns.last().shortRows = false;
        }
        if (!constantDefault && rows) {
            // A time default is taken by every existing row now, as the server does.
            withoutUserTriggers(ctx.engine, db(), t->name, [&] {
                execSql(db(), QStringLiteral("UPDATE main.%1 SET %2 = %3").arg(table(), quoteIdent(c.name), physical));
            });
        }
        if (rows && isBounded(c)) {
            // The width check holds for the rows that take the default: a constant default is
            // checked once, as every row holds it; a time default was written into each row.
            const bool tooWide = constantDefault ? codePageWidth(physicalValue(c)) > c.width : anyWider(c);
            if (tooWide) fail(QStringLiteral("Right truncation of string data (column '%1')").arg(c.name));
        }
        finish(sp);
    }

    // ------------------------------------------------------------------ MODIFY column
    void modifyColumn() {
        const int i = columnOrFail(p.name("column name"));
        ColumnDef def;
        def.column = t->columns[i];
        const ColumnInfo before = def.column;
        if (!parseDefaultChange(p, def)) {
            if (parseType(p, def.column)) def.typeWritten = true;
            parseColumnAttributes(p, def);
        }
        p.expectEnd();
        if (def.primaryKey || def.unique)
            fail(QStringLiteral("A key in MODIFY is not supported by the embedded server"));
        if (!def.checks.isEmpty())
            fail(QStringLiteral("A CHECK constraint in ALTER TABLE is not supported by the embedded server"));
        if (!def.typeWritten && !def.nullWritten && !def.defaultWritten) p.syntaxError();
        ColumnInfo c = def.column;
        checkDefaultFits(ctx, c);
        const bool typeChanged = c.type != before.type || c.width != before.width || c.scale != before.scale;
        if (typeChanged) {
            const QString use = keyUse(c.name);
            if (!use.isEmpty())
                fail(QStringLiteral("Cannot modify column '%1': it is in %2; delete the key first").arg(c.name, use));
        }
        if (c.nullable && c.inPrimaryKey)
            fail(QStringLiteral("Column '%1' is in the primary key of table '%2' and cannot allow NULL").arg(c.name, t->name));

        Savepoint sp(db());
        const bool defaultChanged = c.defaultText != before.defaultText;
        if (defaultChanged && c.shortRows) {
            // The rows are written on the older form when it holds the table as it is now;
            // the statement writes this column alone.
            const QSet<QString> named{t->name.toLower(), c.name.toLower()};
            if (!olderFormsServe(ctx, {t->name}, false, &named)) current();
            ctx.conn.olderFormsLackColumns = false;   // this statement holds the write lock
            materializeColumn(ctx.engine, db(), *t, i);
        }
        c.shortRows = t->columns[i].shortRows;
        if (!c.nullable || !before.nullable) {
            if (!c.nullable && before.nullable && !c.autoincrement() && anyNull(c.name))
                fail(QStringLiteral("Column '%1' in table '%2' cannot be NULL").arg(c.name, t->name));
        }
        const QString col = quoteIdent(c.name);
        const QString beforeAffinity = affinityType(before);
        const QString afterAffinity = affinityType(c);
        // Each value is written again as an INSERT of it under the new type writes it (its
        // affinity, a NUMERIC's scale, a date's form), unless every row reads the column's
        // default from the table's text and that reads alike under both types.
        const QString conversion = typeChanged ? storedConversionSql(before, c, col) : QString();
        const bool affinityOnly = conversion == col;
        const bool rewriteRows = !conversion.isEmpty() &&
                                 !(affinityOnly && rowsReadAlike(before, c, beforeAffinity, afterAffinity)) &&
                                 tableHasRows(db(), t->name);
        // Only a narrower width or a value of another kind can be too wide: a widening keeps
        // every value as it is, so the rows are not read. Rewritten values are checked as written.
        const bool widening = isBounded(before) && c.width >= before.width;
        if (typeChanged && isBounded(c) && !widening && !rewriteRows && anyWider(c)) {
            failAtFirst(c, violationSql(c, col));
            fail(QStringLiteral("Right truncation of string data (column '%1')").arg(c.name));
        }
        const bool autoincrementBefore = hasAutoincrement(*t);
        // Rows left reading the default may lack the column: a later change of the default
        // writes it into them first.
        if (beforeAffinity != afterAffinity && !rewriteRows) c.shortRows = true;
        t->columns[i] = c;
        rewriteTableSchemaDeferred(ctx.conn, *t, autoincrementBefore);
        if (rewriteRows) {
            current();
            // A value the server converts itself is written only where it changes (its kind
            // compared too: a comparison takes both sides to the column's affinity); one SQLite's
            // affinity converts is written whole, every row.
            withoutUserTriggers(ctx.engine, db(), t->name, [&] {
                execSql(db(), affinityOnly ? QStringLiteral("UPDATE main.%1 SET %2 = %2").arg(table(), col)
                                           : QStringLiteral("UPDATE main.%1 SET %2 = %3 WHERE typeof(%2) <> typeof(%3) "
                                                            "OR %2 IS NOT %3")
                                                 .arg(table(), col, conversion),
                        ctx.sql);
            });
            if (affinityOnly) t->columns[i].shortRows = false;
        }
        // A value the new type cannot take ('abc' or 1.5 to an integer, 70000 to a smallint, a
        // text that is no date) fails the statement, naming its row, as its INSERT would fail;
        // the table stays as it was. Rows that all read the column's default took its check.
        if (typeChanged && !typeFits(before, c) && (rewriteRows || !valueEveryRowHolds(c.name)))
            failAtFirst(c, violationSql(c, col));
        finish(sp);
    }

    // Fails naming the first row whose column `c` meets `condition`, by its primary key where
    // the table has one; returns when no row does.
    void failAtFirst(const ColumnInfo& c, const QString& condition) const {
        if (condition.isEmpty()) return;
        currentToRead({c.name});
        QStringList keys, select;
        if (const IndexInfo* pk = t->primaryKey())
            for (const IndexColumn& ic : pk->columns) {
                keys << ic.name;
                select << quoteIdent(ic.name);
            }
        select << quoteIdent(c.name);
        const Result r = runSql(db(), QStringLiteral("SELECT %1 FROM main.%2 WHERE %3 LIMIT 1")
                                          .arg(select.join(QStringLiteral(", ")), table(), condition));
        if (r.rows.isEmpty()) return;
        const QVariantList& row = r.rows[0];
        QStringList where;
        for (int k = 0; k < keys.size(); ++k) {
            const QVariant& v = row[k];
            const bool text = v.typeId() == QMetaType::QString;
            where << QStringLiteral("%1 = %2").arg(keys[k], v.isNull() ? QStringLiteral("NULL")
                                                        : text ? quoteString(v.toString()) : v.toString());
        }
        fail(violationMessage(c, t->name, row.last(), where.join(QStringLiteral(", "))));
    }

    // ------------------------------------------------------------------ DELETE column
    void deleteColumn(const QString& name) {
        p.expectEnd();
        const int i = columnOrFail(name);
        const QString colName = t->columns[i].name;
        const QString use = keyUse(colName);
        if (!use.isEmpty())
            fail(QStringLiteral("Cannot delete column '%1': it is in %2; delete the key first").arg(colName, use));
        if (t->columns.size() == 1) fail(QStringLiteral("Cannot delete the only column of table '%1'").arg(t->name));
        if (t->checkNames(colName))
            fail(QStringLiteral("Deleting column '%1', which a CHECK constraint names, is not supported by the "
                                "embedded server").arg(colName));
        for (const IndexInfo& ix : t->indexes) {
            bool uses = false;
            for (const IndexColumn& c : ix.columns) uses = uses || c.name.compare(colName, Qt::CaseInsensitive) == 0;
            if (uses && ix.columns.size() > 1)
                fail(QStringLiteral("Cannot delete column '%1': it is in index '%2'; delete the index first").arg(colName, ix.name));
        }
        Savepoint sp(db());
        // A single-column index goes with its column.
        for (int k = int(t->indexes.size()) - 1; k >= 0; --k) {
            const IndexInfo& ix = t->indexes[k];
            if (ix.columns.size() == 1 && ix.columns[0].name.compare(colName, Qt::CaseInsensitive) == 0) {
                dropIndex(db(), t->name, ix.internalName);
                t->indexes.removeAt(k);
            }
        }
        const bool wasAutoincrement = t->columns[i].autoincrement();
        t->columns[i].defaultText.reset();
        if (wasAutoincrement) syncAutoincrementTriggers(db(), *t);
        if (hasChangeConditions(ctx.engine, db(), t->name)) {
            QStringList rest = columnNames(*t);
            rest.removeAt(i);
            syncChangeConditions(ctx.engine, db(), t->name, rest);
        }
        // SQLite's DROP COLUMN compiles every view and trigger of the schema again and fails on
        // one that no longer compiles, or that reads the column; here they are names, compiled
        // when used. Only the table's own texts are edited (its indexes on the column are gone).
        execSql(db(), QStringLiteral("PRAGMA legacy_alter_table=ON; PRAGMA writable_schema=ON"));
        try {
            execSql(db(), QStringLiteral("ALTER TABLE main.%1 DROP COLUMN %2").arg(table(), quoteIdent(colName)), ctx.sql);
        } catch (...) {
            execSql(db(), QStringLiteral("PRAGMA writable_schema=OFF; PRAGMA legacy_alter_table=OFF"));
            throw;
        }
        execSql(db(), QStringLiteral("PRAGMA writable_schema=OFF; PRAGMA legacy_alter_table=OFF"));
        t->columns.removeAt(i);
        rewriteTableSchema(db(), *t);
        finish(sp);
    }

    // ------------------------------------------------------------------ RENAME
    void rename() {
        const QString first = p.name();
        if (p.accept("to")) {
            const QString to = p.name("column name");
            p.expectEnd();
            const int i = columnOrFail(first);
            const QString old = t->columns[i].name;
            if (t->column(to) && to.compare(old, Qt::CaseInsensitive) != 0)
                fail(QStringLiteral("Item '%1' already exists").arg(to));
            if (t->checkNames(old) && to.compare(old, Qt::CaseInsensitive) != 0)
                fail(QStringLiteral("Renaming column '%1', which a CHECK constraint names, is not supported by the "
                                    "embedded server").arg(old));
            Savepoint sp(db());
            t->columns[i].name = to;
            auto same = [&](const QString& n) { return n.compare(old, Qt::CaseInsensitive) == 0; };
            for (IndexInfo& ix : t->indexes)
                for (IndexColumn& c : ix.columns)
                    if (same(c.name)) c.name = to;
            for (ForeignKeyInfo& fk : t->foreignKeys)
                for (QString& c : fk.columns)
                    if (same(c)) c = to;
            // Children name the column in their keys.
            QList<const TableInfo*> children;
            for (TableInfo& other : cat.tables) {
                bool changed = false;
                for (ForeignKeyInfo& fk : other.foreignKeys) {
                    if (fk.parentTable.compare(t->name, Qt::CaseInsensitive) != 0) continue;
                    for (QString& c : fk.parentColumns)
                        if (same(c)) {
                            c = to;
                            changed = true;
                        }
                }
                // A self-reference is saved with the table itself.
                if (changed && &other != t) {
                    Catalog::saveTable(db(), other);
                    children << &other;
                }
            }
            renameColumnInTexts(ctx.conn, *t, old, to, children);
            finish(sp);
            return;
        }
        p.expectEnd();
        refreshSchema(ctx.conn);
        const QString to = first;
        if (to.compare(t->name, Qt::CaseInsensitive) != 0 &&
            (cat.find(to) || ctx.table(to) || sqliteObjectExists(db(), to)))
            fail(QStringLiteral("Item '%1' already exists").arg(to));
        if (isPrivateName(to)) fail(QStringLiteral("Table name '%1' is reserved").arg(to));
        if (t->checkNames(t->name) && to.compare(t->name, Qt::CaseInsensitive) != 0)
            fail(QStringLiteral("Renaming table '%1', which its CHECK constraint names, is not supported by the "
                                "embedded server").arg(t->name));
        Savepoint sp(db());
        const QString old = t->name;
        QList<const TableInfo*> children;
        for (TableInfo& other : cat.tables) {
            bool changed = false;
            for (ForeignKeyInfo& fk : other.foreignKeys)
                if (fk.parentTable.compare(old, Qt::CaseInsensitive) == 0) {
                    fk.parentTable = to;
                    changed = true;
                }
            if (changed && &other != t) {
                Catalog::saveTable(db(), other);
                children << &other;
            }
        }
        t->name = to;
        cat.namesChanged();
        for (IndexInfo& ix : t->indexes)
            if (ix.kind == IndexInfo::PrimaryKey) ix.name = to;
        renameTableInTexts(db(), *t, old, children);
        ctx.engine.bumpTempGeneration(old);
        finish(sp);
    }

    // ------------------------------------------------------------------ keys
    void addPrimaryKey() {
        const QStringList names = p.nameList();
        p.expectEnd();
        if (t->primaryKey()) fail(QStringLiteral("Table '%1' already has a primary key").arg(t->name));
        IndexInfo pk;
        pk.kind = IndexInfo::PrimaryKey;
        pk.name = t->name;
        for (const QString& n : names) {
            const int i = columnOrFail(n);
            for (const IndexColumn& o : pk.columns)
                if (o.name.compare(t->columns[i].name, Qt::CaseInsensitive) == 0)
                    fail(QStringLiteral("Column '%1' is named twice").arg(o.name));
            pk.columns << IndexColumn{t->columns[i].name, false};
        }
        // A column the table holds NOT NULL already has no NULL: its rows were checked when it
        // became so, and every write since is held to it.
        for (const IndexColumn& ic : pk.columns)
            if (t->columns[t->columnIndex(ic.name)].nullable && anyNull(ic.name))
                fail(QStringLiteral("Column '%1' in table '%2' cannot be NULL").arg(ic.name, t->name));
        Savepoint sp(db());
        pk.internalName = newInternalIndexName(cat, db());
        QStringList keyColumns;
        for (const IndexColumn& ic : pk.columns) keyColumns << ic.name;
        currentToRead(keyColumns);   // the index is made on the table's form that SQLite holds
        for (const IndexColumn& ic : pk.columns) {
            ColumnInfo& c = t->columns[t->columnIndex(ic.name)];
            c.inPrimaryKey = true;
            c.nullable = false;
        }
        try {
            buildIndex(db(), *t, pk, ctx.sql);
        } catch (const Error& e) {
            if (e.message().contains(QLatin1String("not unique")))
                fail(QStringLiteral("Primary key for table '%1' is not unique").arg(t->name));
            throw;
        }
        t->indexes << pk;
        rewriteTableSchemaDeferred(ctx.conn, *t, hasAutoincrement(*t));
        finish(sp);
    }

    void deletePrimaryKey() {
        p.expectEnd();
        const IndexInfo* pk = t->primaryKey();
        if (!pk) fail(QStringLiteral("Primary key for table '%1' not found").arg(t->name));
        const QString internal = pk->internalName;
        Savepoint sp(db());
        // The server deletes every foreign key that references the table along with its key.
        removeForeignKeysTo(db(), cat, t->name, t->name);
        for (int k = int(t->foreignKeys.size()) - 1; k >= 0; --k)
            if (t->foreignKeys[k].parentTable.compare(t->name, Qt::CaseInsensitive) == 0)
                t->foreignKeys.removeAt(k);
        dropIndex(db(), t->name, internal, ctx.sql);
        for (int k = int(t->indexes.size()) - 1; k >= 0; --k)
            if (t->indexes[k].kind == IndexInfo::PrimaryKey) t->indexes.removeAt(k);
        for (ColumnInfo& c : t->columns) c.inPrimaryKey = false;
        rewriteTableSchemaDeferred(ctx.conn, *t, hasAutoincrement(*t));
        finish(sp);
    }

    QString parseAction() {
        if (p.accept("cascade")) return QStringLiteral("CASCADE");
        if (p.accept("restrict")) return {};
        if (p.peekIs("set") && p.peekIs("null", 1)) {
            p.next();
            p.next();
            return QStringLiteral("SET NULL");
        }
        if (p.peekIs("set") && p.peekIs("default", 1)) {
            p.next();
            p.next();
            return QStringLiteral("SET DEFAULT");
        }
        p.syntaxError();
    }

    void addForeignKey(QString role) {
        if (role.isEmpty() && !p.peekPunct("(")) role = p.name("foreign key name");
        ForeignKeyInfo fk;
        fk.columns = p.nameList();
        p.expect("references");
        const QualifiedName parentName = p.qualifiedName();
        QStringList parentCols;
        if (p.peekPunct("(")) parentCols = p.nameList();
        while (p.accept("on")) {
            if (p.accept("update")) fk.onUpdate = parseAction();
            else if (p.accept("delete")) fk.onDelete = parseAction();
            else p.syntaxError();
        }
        p.expectEnd();
        const TableInfo* parent = cat.find(parentName.name);
        if (!parent) parent = ctx.table(parentName.name);
        if (!parent) fail(QStringLiteral("Table '%1' not found").arg(parentName.name));
        fk.parentTable = parent->name;
        if (parentCols.isEmpty()) {
            const IndexInfo* ppk = parent->primaryKey();
            if (!ppk) fail(QStringLiteral("Table '%1' has no primary key").arg(parent->name));
            for (const IndexColumn& c : ppk->columns) parentCols << c.name;
        }
        for (QString& c : fk.columns) c = t->columns[columnOrFail(c)].name;
        for (const QString& c : parentCols) {
            const ColumnInfo* pc = parent->column(c);
            if (!pc) fail(QStringLiteral("Column '%1' not found in table '%2'").arg(c, parent->name));
            fk.parentColumns << pc->name;
        }
        if (fk.columns.size() != fk.parentColumns.size())
            fail(QStringLiteral("Foreign key columns do not match the primary key of table '%1'").arg(parent->name));
        if (!hasUniqueKeyOn(*parent, fk.parentColumns))
            fail(QStringLiteral("Table '%1' has no primary key or unique constraint on (%2)")
                     .arg(parent->name, fk.parentColumns.join(',')));
        if (role.isEmpty()) {
            // Named after the parent, numbered when that name is taken on this table.
            role = parent->name;
            for (int n = 1; t->foreignKeyIndex(role) >= 0; ++n)
                role = parent->name + QStringLiteral("%1").arg(n, 3, 10, QChar('0'));
        }
        if (t->foreignKeyIndex(role) >= 0) fail(QStringLiteral("Item '%1' already exists").arg(role));
        fk.role = role;

        // Rows whose key has no parent row refuse the key; the key is checked on the tables'
        // present forms.
        refreshSchema(ctx.conn);
        QStringList notNull, match;
        for (int k = 0; k < fk.columns.size(); ++k) {
            notNull << QStringLiteral("c.%1 IS NOT NULL").arg(quoteIdent(fk.columns[k]));
            match << QStringLiteral("p.%1 = c.%2").arg(quoteIdent(fk.parentColumns[k]), quoteIdent(fk.columns[k]));
        }
        const bool orphans = scalar(db(), QStringLiteral(
            "SELECT EXISTS(SELECT 1 FROM main.%1 c WHERE %2 AND NOT EXISTS(SELECT 1 FROM main.%3 p WHERE %4))")
            .arg(table(), notNull.join(QStringLiteral(" AND ")), quoteIdent(parent->name),
                 match.join(QStringLiteral(" AND ")))).toInt() != 0;
        if (orphans)
            fail(QStringLiteral("No primary key value for foreign key '%1' in table '%2'").arg(role, t->name));
        Savepoint sp(db());
        t->foreignKeys << fk;
        rewriteTableSchema(db(), *t);
        finish(sp);
    }

    void deleteForeignKey() {
        const QString role = p.name("foreign key name");
        p.expectEnd();
        const int k = t->foreignKeyIndex(role);
        if (k < 0) fail(QStringLiteral("Foreign key '%1' for table '%2' not found").arg(role, t->name));
        Savepoint sp(db());
        t->foreignKeys.removeAt(k);
        // This handle keeps the older form with the key until it needs the new one
        // (olderFormsServe sees the key on a write to its parent).
        rewriteTableSchemaDeferred(ctx.conn, *t, hasAutoincrement(*t));
        finish(sp);
    }

    void addUnique(const QString& constraintName) {
        const QStringList names = p.nameList();
        p.expectEnd();
        IndexInfo ix;
        ix.kind = IndexInfo::UniqueConstraint;
        for (const QString& n : names) ix.columns << IndexColumn{t->columns[columnOrFail(n)].name, false};
        int n = 1;
        ix.name = constraintName;
        if (ix.name.isEmpty()) {
            do {
                ix.name = QStringLiteral("%1 UNIQUE %2").arg(t->name).arg(n++);
            } while (t->indexIndex(ix.name) >= 0);
        }
        if (t->indexIndex(ix.name) >= 0) fail(QStringLiteral("Item '%1' already exists").arg(ix.name));
        Savepoint sp(db());
        ix.internalName = newInternalIndexName(cat, db());
        try {
            buildIndex(db(), *t, ix, ctx.sql);
        } catch (const Error& e) {
            if (e.message().contains(QLatin1String("not unique")))
                fail(QStringLiteral("Index '%1' for table '%2' would not be unique").arg(ix.name, t->name));
            throw;
        }
        t->indexes << ix;
        finish(sp);
    }
};

}  // namespace

namespace {

// ALTER TABLE t ( alter-clause ) is ALTER TABLE t alter-clause. Several clauses in one statement
// are refused: each is a statement of its own here, and they would not be undone together.
void unwrapClauses(StatementContext& ctx) {
    const QList<Token>& t = ctx.tokens;
    int k = 2;
    if (k < t.size() && t[k].isName()) ++k;
    if (k + 1 < t.size() && t[k].isPunct(".") && t[k + 1].isName()) k += 2;
    int end = int(t.size());
    while (end > k && t[end - 1].isPunct(";")) --end;
    if (k < end && t[k].isPunct("(")) {
        int depth = 0, close = -1;
        for (int j = k; j < end; ++j) {
            if (t[j].isPunct("(")) ++depth;
            else if (t[j].isPunct(")") && --depth == 0) { close = j; break; }
        }
        if (close == end - 1) {
            ctx.sql = ctx.sql.left(t[k].pos) + ctx.sql.mid(t[k].end(), t[close].pos - t[k].end()) +
                      ctx.sql.mid(t[close].end());
            ctx.tokens = tokenize(ctx.sql);
            return unwrapClauses(ctx);
        }
    }
    int depth = 0;
    for (int j = k; j < end; ++j) {
        if (t[j].isPunct("(")) ++depth;
        else if (t[j].isPunct(")")) --depth;
        else if (depth == 0 && t[j].isPunct(","))
            ctx.fail(QStringLiteral("More than one alteration in an ALTER TABLE statement is not supported by the embedded server"));
    }
}

}  // namespace

Result handleAlterTable(StatementContext& ctx) {
    unwrapClauses(ctx);
    Parser p(ctx, 2);
    const QualifiedName qn = p.qualifiedName();
    Alter a{ctx, p, ctx.engine.workingCatalog(ctx.db(), {qn.name})};
    a.t = a.cat.find(qn.name);
    if (!a.t) ctx.fail(QStringLiteral("Table '%1' not found").arg(qn.name));
    refuseTemporaryInUse(ctx, *a.t);
    // A column addition or modify, and a primary key's addition or deletion, work with the older
    // form of a table this handle may hold (they parse it again themselves where they need it).
    const bool columnEdit = (p.peekIs("add") && !p.peekIs("primary", 1) && !p.peekIs("foreign", 1) &&
                             !p.peekIs("unique", 1) && !p.peekIs("constraint", 1)) ||
                            p.peekIs("modify") || p.peekIs("alter");
    const bool keyEdit = (p.peekIs("add") || p.peekIs("delete") || p.peekIs("drop")) &&
                         p.peekIs("primary", 1) && p.peekIs("key", 2);
    // A foreign key's addition reads the tables once it is checked (addForeignKey); its
    // deletion needs no table's present form.
    const bool keyAdd = p.peekIs("add") && ((p.peekIs("foreign", 1) && p.peekIs("key", 2)) ||
                                            (p.peekIs("constraint", 1) && p.peekIs("foreign", 3) && p.peekIs("key", 4)));
    const bool keyDelete = (p.peekIs("delete") || p.peekIs("drop")) &&
                           ((p.peekIs("foreign", 1) && p.peekIs("key", 2)) ||
                            (p.peekIs("constraint", 1) && p.peek(2).isName() &&
                             a.t->foreignKeyIndex(p.peek(2).value()) >= 0));
    if (!columnEdit && !keyEdit && !keyAdd && !keyDelete && !p.peekIs("rename")) refreshSchema(ctx.conn);

    if (p.accept("add")) {
        if (p.peekIs("primary") && p.peekIs("key", 1)) {
            p.next();
            p.next();
            a.addPrimaryKey();
        } else if (p.peekIs("foreign") && p.peekIs("key", 1)) {
            p.next();
            p.next();
            a.addForeignKey({});
        } else if (p.peekIs("unique")) {
            p.next();
            a.addUnique({});
        } else if (p.peekIs("check") || (p.peekIs("constraint") && p.peekIs("check", 2))) {
            ctx.fail(QStringLiteral("A CHECK constraint in ALTER TABLE is not supported by the embedded server"));
        } else if (p.accept("constraint")) {
            const QString name = p.name("constraint name");
            if (p.peekIs("foreign") && p.peekIs("key", 1)) {
                p.next();
                p.next();
                a.addForeignKey(name);
            } else if (p.accept("unique")) {
                a.addUnique(name);
            } else {
                ctx.fail(QStringLiteral("This constraint is not supported by the embedded server"));
            }
        } else {
            p.accept("column");
            a.addColumn();
        }
    } else if (p.accept("modify") || p.accept("alter")) {
        p.accept("column");
        a.modifyColumn();
    } else if (p.accept("delete") || p.accept("drop")) {
        if (p.peekIs("primary") && p.peekIs("key", 1)) {
            p.next();
            p.next();
            a.deletePrimaryKey();
        } else if (p.peekIs("foreign") && p.peekIs("key", 1)) {
            p.next();
            p.next();
            a.deleteForeignKey();
        } else if (p.accept("constraint")) {
            const QString name = p.name("constraint name");
            p.expectEnd();
            if (a.t->foreignKeyIndex(name) >= 0) {
                p.seek(p.position() - 1);
                a.deleteForeignKey();
            } else if (const int ix = a.t->indexIndex(name);
                       ix >= 0 && a.t->indexes[ix].kind == IndexInfo::UniqueConstraint) {
                ctx.fail(QStringLiteral("Deleting a UNIQUE constraint is not supported by the embedded server"));
            } else if (std::any_of(a.t->checks.begin(), a.t->checks.end(),
                                   [&](const CheckInfo& c) { return c.name.compare(name, Qt::CaseInsensitive) == 0; })) {
                ctx.fail(QStringLiteral("Deleting a CHECK constraint is not supported by the embedded server"));
            } else {
                ctx.fail(QStringLiteral("Constraint '%1' not found").arg(name));
            }
        } else {
            p.accept("column");
            a.deleteColumn(p.name("column name"));
        }
    } else if (p.accept("rename")) {
        p.accept("column");
        a.rename();
    } else {
        p.syntaxError();
    }
    return {};
}

}  // namespace server
