// Create texts from column lists written the way the table definitions read, so a long table
// stays one short line per group of columns:
//
//   "owb_regno integer not null; owb_medroom, owb_kwa varchar(3) not null;
//    owb_name varchar(80) = ''; owb_tmp1-owb_tmp3 varchar(10) = ''"
//
// Entries end with ';'. Names joined by commas share the type, null rule and default that
// follow them; "x1-x3" stands for x1, x2, x3. A column is NULL unless "not null" follows its
// type; "= text" gives its default as SQL text ('', 0, 'N', current time, autoincrement).
#pragma once

#include <QString>
#include <QStringList>

namespace form {

// One column definition a line: "name" type NULL|NOT NULL [DEFAULT text], names quoted so
// they keep their case. Throws std::logic_error for a list it cannot read: the lists are the
// program's own, so that is a slip in the program.
QStringList columnDefinitions(const QString& list);

// The column names of a list, in order.
QStringList columnNames(const QString& list);

// CREATE TABLE "DBA"."table" with the columns of `list` and, when `key` (a comma-separated
// column list) is not empty, the primary key as its last item.
QString createTableText(const QString& table, const QString& list, const QString& key);
// The same as a global temporary table whose rows survive commits.
QString createGlobalTemporaryText(const QString& table, const QString& list, const QString& key);

// CREATE INDEX "index" ON "DBA"."table" ( "a" ASC, "b" DESC ): columns as "a" or "b DESC".
QString createIndexText(const QString& index, const QString& table, const QStringList& columns);

// ALTER TABLE "DBA"."table" ADD FOREIGN KEY "role" (...) REFERENCES "DBA"."parent" (...) with
// the actions as written ("on update cascade on delete cascade" unless told otherwise).
QString foreignKeyText(const QString& table, const QString& role, const QStringList& columns,
                       const QString& parent, const QStringList& parentColumns,
                       const QString& actions = QStringLiteral("on update cascade on delete cascade"));

}  // namespace form
