// Opening a new calendar year: every table whose name ends with a base year is created again
// under the target year, with its columns, primary key and indexes as the catalogue holds them.
#pragma once

#include <QString>

#include <vector>

namespace db {
class Query;
}
namespace form {
class TForm1;
}

namespace yearly {

// A column as the catalogue (syscolumns) holds it; `scale` is its syslength.
struct CatalogueColumn {
    QString name, coltype, length, scale, defaultText, nulls, inKey;
};

// The columns of `table` in column order, read on `q`; empty for a missing table.
std::vector<CatalogueColumn> readColumns(db::Query& q, const QString& table);

// The table of the same stem in another year: the part of `table` before the first
// occurrence of `year`, followed by `otherYear` ("ocswch2010", "2010", "2011" -> "ocswch2011").
QString yearTableName(const QString& table, const QString& year, const QString& otherYear);

// A column's type as a create or alter statement writes it from the catalogue's coltype,
// length and scale: "varchar(80)", "integer", "numeric(10,2)".
QString yearColumnType(const QString& coltype, const QString& length, const QString& scale);

// The index of a copied table: the new table's name followed by at most five characters of
// the base index's name, taken from the position just past the new table name's length.
QString yearIndexName(const QString& newTable, const QString& baseIndex);

// Copies every table of `baseYear` to `targetYear` (no rows, foreign keys or triggers; indexes
// non-unique). Each create is guarded, so tables and indexes that exist stay as they are; a
// failed catalogue read ends the run. The target 2012 also takes its claim columns.
void Add_YearTable(form::TForm1& f, const QString& baseYear, const QString& targetYear);

}  // namespace yearly
