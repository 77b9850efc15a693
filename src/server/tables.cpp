// CREATE TABLE, DROP TABLE, CREATE INDEX, DROP INDEX.
#include "server/ddl_parse.h"
#include "server/expressions.h"
#include "server/schema_ops.h"
#include "server/temporary_use.h"

#include <QSet>
#include <sqlite3.h>

namespace server {

namespace {

[[noreturn]] void alreadyExists(const StatementContext& ctx, const QString& name) {
    ctx.fail(QStringLiteral("Item '%1' already exists").arg(name));
}

[[noreturn]] void tableNotFound(const StatementContext& ctx, const QString& name) {
    ctx.fail(QStringLiteral("Table '%1' not found").arg(name));
}

QList<IndexColumn> parseIndexColumns(Parser& p, const TableInfo& t) {
    QList<IndexColumn> cols;
    p.expectPunct("(");
    do {
        IndexColumn c;
        const QString name = p.name("column name");
        const ColumnInfo* col = t.column(name);
        if (!col) p.fail(QStringLiteral("Column '%1' not found in table '%2'").arg(name, t.name));
        c.name = col->name;
        if (p.accept("desc")) c.descending = true;
        else p.accept("asc");
        for (const IndexColumn& o : cols)
            if (o.name.compare(c.name, Qt::CaseInsensitive) == 0)
                p.fail(QStringLiteral("Column '%1' is named twice").arg(c.name));
        cols << c;
    } while (p.acceptPunct(","));
    p.expectPunct(")");
    return cols;
}

QList<IndexColumn> keyColumns(Parser& p, const TableInfo& t, const QStringList& names) {
    QList<IndexColumn> cols;
    for (const QString& n : names) {
        const ColumnInfo* c = t.column(n);
        if (!c) p.fail(QStringLiteral("Column '%1' not found in table '%2'").arg(n, t.name));
        for (const IndexColumn& o : cols)
            if (o.name.compare(c->name, Qt::CaseInsensitive) == 0)
                p.fail(QStringLiteral("Column '%1' is named twice").arg(c->name));
        cols << IndexColumn{c->name, false};
    }
    return cols;
}

}  // namespace

Result handleCreateTable(StatementContext& ctx) {
    Parser p(ctx, 1);
    TableInfo t;
    if (p.accept("global")) {
        p.expect("temporary");
        t.type = QStringLiteral("GBL TEMP");
    } else if (p.peekIs("local") || p.peekIs("temporary")) {
        p.fail(QStringLiteral("A local temporary table is not supported by the embedded server"));
    }
    p.expect("table");
    const QualifiedName qn = p.qualifiedName();
    t.name = qn.name;
    if (isPrivateName(t.name)) p.fail(QStringLiteral("Table name '%1' is reserved").arg(t.name));

    QStringList pkNames;
    bool pkSeen = false;
    QList<QStringList> uniques;
    p.expectPunct("(");
    do {
        if (p.peekIs("primary") && p.peekIs("key", 1)) {
            p.next();
            p.next();
            if (pkSeen) p.fail(QStringLiteral("Table '%1' already has a primary key").arg(t.name));
            pkSeen = true;
            pkNames = p.nameList();
        } else if (p.peekIs("unique") && p.peekPunct("(", 1)) {
            p.next();
            uniques << p.nameList();
        } else if (std::optional<CheckInfo> c = parseCheck(p)) {
            t.checks << *c;
        } else if (p.peekIs("foreign") || p.peekIs("constraint")) {
            p.fail(QStringLiteral("%1 inside CREATE TABLE is not supported by the embedded server "
                                  "(add it with ALTER TABLE)").arg(p.peek().text));
        } else {
            ColumnDef def = parseColumnDef(p);
            if (t.column(def.column.name)) alreadyExists(ctx, def.column.name);
            checkDefaultFits(ctx, def.column);
            if (def.primaryKey) {
                if (pkSeen) p.fail(QStringLiteral("Table '%1' already has a primary key").arg(t.name));
                pkSeen = true;
                pkNames = {def.column.name};
            }
            if (def.unique) uniques << QStringList{def.column.name};
            t.columns << def.column;
            t.checks += def.checks;
        }
    } while (p.acceptPunct(","));
    p.expectPunct(")");
    if (p.accept("on")) {
        p.expect("commit");
        if (p.accept("preserve")) p.expect("rows");
        else if (p.accept("delete")) {
            p.expect("rows");
            p.fail(QStringLiteral("ON COMMIT DELETE ROWS is not supported by the embedded server"));
        } else p.syntaxError();
        if (!t.isGlobalTemporary()) p.syntaxError();
    } else if (t.isGlobalTemporary()) {
        p.fail(QStringLiteral("A global temporary table without ON COMMIT PRESERVE ROWS is not supported "
                              "by the embedded server"));
    }
    p.expectEnd();
    if (t.columns.isEmpty()) p.syntaxError();
    // A condition the server cannot evaluate as SQL Anywhere does is refused now, naming what
    // it lacks, not at the table's first write.
    QStringList conditions;
    for (const CheckInfo& c : t.checks) conditions << translateCondition(ctx, c.condition, {RowName{t.name, t.name, &t}});

    Catalog cat = ctx.catalog();
    if (cat.find(t.name) || sqliteObjectExists(ctx.db(), t.name)) alreadyExists(ctx, t.name);
    t.id = cat.nextTableId++;

    Savepoint sp(ctx.db());
    if (pkSeen) {
        IndexInfo pk;
        pk.kind = IndexInfo::PrimaryKey;
        pk.name = t.name;
        pk.columns = keyColumns(p, t, pkNames);
        pk.internalName = newInternalIndexName(cat, ctx.db());
        for (const IndexColumn& ic : pk.columns) {
            ColumnInfo& c = t.columns[t.columnIndex(ic.name)];
            c.inPrimaryKey = true;
            c.nullable = false;  // key columns never hold NULL
        }
        t.indexes << pk;
    }
    int n = 0;
    for (const QStringList& u : uniques) {
        IndexInfo ix;
        ix.kind = IndexInfo::UniqueConstraint;
        ix.name = QStringLiteral("%1 UNIQUE %2").arg(t.name).arg(++n);
        ix.columns = keyColumns(p, t, u);
        ix.internalName = newInternalIndexName(cat, ctx.db());
        t.indexes << ix;
    }
    QString create = physicalCreateSql(t);
    create.replace(0, int(strlen("CREATE TABLE ")), QStringLiteral("CREATE TABLE main."));
    execSql(ctx.db(), create, ctx.sql);
    for (const QString& c : conditions) {
        // A condition naming a column the table lacks fails here, as SQL Anywhere refuses it.
        const QByteArray sql = QStringLiteral("SELECT NOT (%1) FROM main.%2").arg(c, quoteIdent(t.name)).toUtf8();
        sqlite3_stmt* st = nullptr;
        const int rc = sqlite3_prepare_v2(ctx.db(), sql.constData(), int(sql.size()), &st, nullptr);
        const QString m = QString::fromUtf8(sqlite3_errmsg(ctx.db()));
        sqlite3_finalize(st);
        if (rc != SQLITE_OK) ctx.fail(translateSqliteError(m));
    }
    for (const IndexInfo& ix : t.indexes) execSql(ctx.db(), createIndexSql(t, ix), ctx.sql);
    forgetAutoincrementCounters(ctx.db(), t.id);
    syncAutoincrementTriggers(ctx.db(), t);
    Catalog::saveTable(ctx.db(), t);
    cat.tables << t;
    ctx.engine.bumpTempGeneration(t.name);
    commitSchemaChange(ctx, sp, std::move(cat));
    return {};
}

Result handleDropTable(StatementContext& ctx) {
    Parser p(ctx, 2);
    const QualifiedName qn = p.qualifiedName();
    p.expectEnd();
    Catalog cat = ctx.catalog();
    const TableInfo* found = cat.find(qn.name);
    if (!found) tableNotFound(ctx, qn.name);
    const TableInfo t = *found;
    refuseTemporaryInUse(ctx, t);

    Savepoint sp(ctx.db());
    // Keys of other tables that reference this one go with it, so that no cascade deletes
    // their rows and no key is left dangling.
    removeForeignKeysTo(ctx.db(), cat, t.name, t.name);
    execSql(ctx.db(), QStringLiteral("DROP TABLE main.%1").arg(quoteIdent(t.name)), ctx.sql);
    Catalog::deleteTable(ctx.db(), t.id);
    forgetAutoincrementCounters(ctx.db(), t.id);
    for (int i = 0; i < cat.tables.size(); ++i)
        if (cat.tables[i].id == t.id) cat.tables.removeAt(i--);
    ctx.engine.bumpTempGeneration(t.name);
    commitSchemaChange(ctx, sp, std::move(cat));
    return {};
}

Result handleCreateIndex(StatementContext& ctx) {
    Parser p(ctx, 1);
    IndexInfo ix;
    if (p.accept("unique")) ix.kind = IndexInfo::UniqueIndex;
    if (p.accept("virtual")) p.fail(QStringLiteral("VIRTUAL INDEX is not supported by the embedded server"));
    p.accept("clustered") || p.accept("nonclustered");
    p.expect("index");
    if (p.peekIs("if")) p.fail(QStringLiteral("IF NOT EXISTS is not supported by the embedded server"));
    ix.name = p.name("index name");
    p.expect("on");
    const QualifiedName qn = p.qualifiedName();
    Catalog cat = ctx.engine.workingCatalog(ctx.db(), {qn.name});
    TableInfo* t = cat.find(qn.name);
    if (!t) tableNotFound(ctx, qn.name);
    refuseTemporaryInUse(ctx, *t);
    ix.columns = parseIndexColumns(p, *t);
    if (p.peekIs("in")) p.fail(QStringLiteral("IN dbspace is not supported by the embedded server"));
    p.expectEnd();
    if (t->indexIndex(ix.name) >= 0) alreadyExists(ctx, ix.name);

    Savepoint sp(ctx.db());
    ix.internalName = newInternalIndexName(cat, ctx.db());
    // The index is made on the form of the table that this handle holds: one that lacks a
    // column of the index is parsed again first.
    QStringList columns;
    for (const IndexColumn& c : ix.columns) columns << c.name;
    refreshSchemaToRead(ctx.conn, t->name, columns);
    try {
        buildIndex(ctx.db(), *t, ix, ctx.sql);
    } catch (const Error& e) {
        if (e.message().contains(QLatin1String("not unique")))
            ctx.fail(QStringLiteral("Index '%1' for table '%2' would not be unique").arg(ix.name, t->name));
        throw;
    }
    t->indexes << ix;
    Catalog::saveTable(ctx.db(), *t);
    ctx.engine.bumpTempGeneration(t->name);
    commitSchemaChange(ctx, sp, std::move(cat));
    return {};
}

Result handleDropIndex(StatementContext& ctx) {
    Parser p(ctx, 2);
    QStringList parts{p.name("index name")};
    while (p.acceptPunct(".")) parts << p.name("index name");
    p.expectEnd();
    if (parts.size() > 3) p.syntaxError();
    const QString indexName = parts.last();
    QString tableName;
    if (parts.size() == 3) tableName = parts[1];
    if (parts.size() == 2 && ctx.table(parts[0])) tableName = parts[0];
    Catalog cat = ctx.engine.workingCatalog(ctx.db(), tableName.isEmpty() ? QStringList() : QStringList{tableName},
                                            indexName);

    TableInfo* owner = nullptr;
    int pos = -1;
    for (TableInfo& t : cat.tables) {
        if (!tableName.isEmpty() && t.name.compare(tableName, Qt::CaseInsensitive) != 0) continue;
        const int i = t.indexIndex(indexName);
        if (i < 0) continue;
        if (owner) ctx.fail(QStringLiteral("Index name '%1' is ambiguous").arg(indexName));
        owner = &t;
        pos = i;
    }
    if (!owner) ctx.fail(QStringLiteral("Index '%1' not found").arg(indexName));
    refuseTemporaryInUse(ctx, *owner);
    const IndexInfo ix = owner->indexes[pos];
    if (ix.kind == IndexInfo::UniqueConstraint)
        ctx.fail(QStringLiteral("Cannot drop index '%1': it is a unique constraint").arg(indexName));
    if (ix.kind == IndexInfo::UniqueIndex) {
        // A foreign key whose parent columns only this index keeps unique would dangle.
        QSet<QString> cols;
        for (const IndexColumn& c : ix.columns) cols.insert(c.name.toLower());
        for (const TableInfo& child : cat.tables) {
            for (const ForeignKeyInfo& fk : child.foreignKeys) {
                if (fk.parentTable.compare(owner->name, Qt::CaseInsensitive) != 0) continue;
                QSet<QString> parentCols;
                for (const QString& c : fk.parentColumns) parentCols.insert(c.toLower());
                if (parentCols != cols) continue;
                int others = 0;
                for (const IndexInfo& o : owner->indexes) {
                    if (o.kind == IndexInfo::Index || o.internalName == ix.internalName) continue;
                    QSet<QString> oc;
                    for (const IndexColumn& c : o.columns) oc.insert(c.name.toLower());
                    if (oc == cols) ++others;
                }
                if (others == 0)
                    ctx.fail(QStringLiteral("Cannot drop index '%1': foreign key '%2' of table '%3' references it")
                                 .arg(indexName, fk.role, child.name));
            }
        }
    }

    Savepoint sp(ctx.db());
    dropIndex(ctx.db(), owner->name, ix.internalName, ctx.sql);
    owner->indexes.removeAt(pos);
    Catalog::saveTable(ctx.db(), *owner);
    ctx.engine.bumpTempGeneration(owner->name);
    commitSchemaChange(ctx, sp, std::move(cat));
    return {};
}

}  // namespace server
