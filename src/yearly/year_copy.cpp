/*
 * Recreates a year's tables under another year from the server's catalogue. readColumns reads
 * syscolumns and createTableText turns those rows into one CREATE TABLE with nullability, defaults
 * and a key clause; sysindexes supplies the indexes, which yearIndexName renames. Add_YearTable
 * lists the base year's tables, from a kept set when the run holds one and otherwise from
 * systable, and copies each in name order. For the target 2012 it then adds or widens a set of
 * varchar columns. yearTableName and yearColumnType are also used by the other year tools.
 */
#include "yearly/year_copy.h"

#include "form/run_memory.h"
#include "form/form1.h"
#include "form/task_frame.h"

#include <QRegularExpression>
#include <QStringList>
#include <vector>

namespace yearly {

namespace {

// Each column ends with a comma, so the last one is either chopped or followed by the key clause.
// Only the exact flag "N" writes NOT NULL. Example: a integer with nulls N and in key Y, then b
// varchar 10 with nulls Y, gives "CREATE TABLE t(a integer NOT NULL,b varchar(10) NULL,PRIMARY KEY
// (a))".
QString createTableText(const QString& newName, const std::vector<CatalogueColumn>& columns) {
    QString sql = QStringLiteral("CREATE TABLE ") + newName + '(';
    QStringList key;
    for (const CatalogueColumn& c : columns) {
        sql += c.name + ' ' + yearColumnType(c.coltype, c.length, c.scale);
        sql += c.nulls == QLatin1String("N") ? QStringLiteral(" NOT NULL") : QStringLiteral(" NULL");
        if (!c.defaultText.isEmpty()) sql += QStringLiteral(" default ") + c.defaultText;
        sql += ',';
        if (c.inKey == QLatin1String("Y")) key << c.name;
    }
    // A table without a key column is copied without a key clause: an empty one is refused.
    if (key.isEmpty())
        sql.chop(1);
    else
        sql += QStringLiteral("PRIMARY KEY (") + key.join(',') + ')';
    return sql + ')';
}

// One column that the 2012 target takes after the copy. `modify` chooses Modify3 over Add_Field3,
// and every entry is written as varchar of `size`.
struct Addition {
    const char* table;
    const char* column;
    const char* size;
    bool modify;
};

constexpr Addition kAdditions2012[] = {
    {"sh002012", "csr_tmp6", "2", false},   {"sh002012", "csr_tmp7", "10", false},
    {"sh002012", "csr_tmp8", "10", false},  {"sh002012", "csr_tmp9", "10", false},
    {"sh002012", "csr_tmp10", "10", false}, {"sh212012", "cs1_tmp6", "2", false},
    {"sh212012", "cs1_tmp7", "10", false},  {"sh212012", "cs1_tmp8", "10", false},
    {"sh212012", "cs1_tmp9", "10", false},  {"sh212012", "cs1_tmp10", "10", false},
    {"chdt2012", "odt_confirm", "50", true},
};

}  // namespace

std::vector<CatalogueColumn> readColumns(db::Query& q, const QString& table) {
    form::Statement s(q, QStringLiteral("select * from syscolumns where tname = :tname order by colno"));
    s.bind(QStringLiteral("tname"), table);
    std::vector<CatalogueColumn> out;
    for (db::Query& r = s.open(); !r.eof(); r.next())
        out.push_back({r.str("cname"), r.str("coltype"), r.str("length"), r.str("syslength"),
                       r.str("default_value"), r.str("nulls"), r.str("in_primary_key")});
    return out;
}

QString yearTableName(const QString& table, const QString& year, const QString& otherYear) {
    // Example: "ab2010x", "2010", "2011" gives "ab2011", because the text after the year is
    // dropped. "naewon", "2010", "2011" has no year in it and gives "naewon2011".
    const int at = table.indexOf(year);
    return (at < 0 ? table : table.left(at)) + otherYear;
}

QString yearColumnType(const QString& coltype, const QString& length, const QString& scale) {
    static const QStringList noLength = {
        QStringLiteral("integer"), QStringLiteral("smallint"), QStringLiteral("long varchar"),
        QStringLiteral("timestamp"), QStringLiteral("time"), QStringLiteral("datetime"),
        // Types whose size is fixed by the type itself.
        QStringLiteral("date"), QStringLiteral("tinyint"), QStringLiteral("bigint"),
        QStringLiteral("double"), QStringLiteral("float"), QStringLiteral("real"), QStringLiteral("bit"),
        QStringLiteral("long binary")};
    // The match is case-sensitive, so "INTEGER" is not found in the list and is written with a
    // length. numeric, 10, 2 gives "numeric(10,2)"; numeric, 10 with an empty scale gives
    // "numeric(10)".
    if (noLength.contains(coltype)) return coltype;
    if ((coltype == QLatin1String("numeric") || coltype == QLatin1String("decimal")) && !scale.isEmpty())
        return coltype + '(' + length + ',' + scale + ')';
    return coltype + '(' + length + ')';
}

QString yearIndexName(const QString& newTable, const QString& baseIndex) {
    // Example: "sh002012" and "sh002011_ix1" give "sh002012_ix1". A base index name no longer than
    // the new table name gives just the new table's name.
    return newTable + baseIndex.mid(newTable.length(), 5);
}

void Add_YearTable(form::TForm1& f, const QString& baseYear, const QString& targetYear) {
    // The base year's tables as the run found them: a later step of the run may make one more,
    // which a start again must not copy (the run that was not stopped copied none of it).
    std::optional<form::KeptSet> kept;
    // Only a four-digit base year keeps its table list. Any other base year is listed straight
    // from systable.
    static const QRegularExpression year(QStringLiteral("^[0-9]{4}$"));
    if (year.match(baseYear).hasMatch()) {
        kept = form::KeepSetOnce(f, QStringLiteral("Add_YearTable %1 %2").arg(baseYear, targetYear),
                                 QStringLiteral("SELECT table_name FROM systable WHERE table_name LIKE '%") + baseYear +
                                     '\'');
        if (!kept && form::InRun(f)) return;   // the run cannot keep them: left undone, named
    }
    QStringList baseTables;
    // A kept set whose `taken` flag is false is read back from its own rows in key order. A
    // missing set, or one with `taken` set, reads systable.
    if (kept && !kept->taken) {
        form::Statement list(f.adoQry, "SELECT kpt_key FROM " + kept->table + " WHERE kpt_step = :kept ORDER BY kpt_key");
        list.bind(QStringLiteral("kept"), kept->step);
        for (db::Query& r = list.open(); !r.eof(); r.next()) baseTables << r.str("kpt_key");
    } else {
        form::Statement list(f.adoQry,
                               QStringLiteral("select * from systable where table_name like :pattern order by table_name"));
        list.bind(QStringLiteral("pattern"), QStringLiteral("%") + baseYear);
        for (db::Query& r = list.open(); !r.eof(); r.next()) baseTables << r.str("table_name");
    }

    for (const QString& base : baseTables) {
        f.ProcessMessages();
        f.lbl_info.caption = base;
        const QString newName = yearTableName(base, baseYear, targetYear);

        // The column read is unguarded, so a failed read ends the run; only the create itself is
        // guarded.
        form::guarded(f.adoQry2, createTableText(newName, readColumns(f.adoQry2, base)));

        std::vector<std::pair<QString, QString>> indexes;   // name, column list
        {
            form::Statement s(f.adoQry2,
                                QStringLiteral("select * from sysindexes where tname = :tname order by iname"));
            s.bind(QStringLiteral("tname"), base);
            for (db::Query& r = s.open(); !r.eof(); r.next()) indexes.emplace_back(r.str("iname"), r.str("colnames"));
        }
        for (const auto& [iname, colnames] : indexes)
            form::guarded(f.adoQry3, QStringLiteral("CREATE INDEX ") + yearIndexName(newName, iname) +
                                           QStringLiteral(" ON ") + newName + '(' + colnames + ')');
    }

    // The additions run only after every base table has been copied, so the 2012 tables they name
    // exist by then wherever their base-year tables did.
    if (targetYear != QLatin1String("2012")) return;
    for (const Addition& a : kAdditions2012) {
        if (a.modify)
            f.Modify3(a.table, a.column, QStringLiteral("varchar"), a.size, QString());
        else
            f.Add_Field3(a.table, a.column, QStringLiteral("varchar"), a.size, QString());
    }
}

}  // namespace yearly
