// Create, index and foreign-key texts built from a table's column list, for tasks with many
// tables: the texts are what a hand-written statement would be, owner DBA and quoted names.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace tables {

// One column: name, type with width ("varchar(10)", "integer"), NOT NULL or NULL, and the
// default as the server reads it ("''", "0", "'9900'", "current time"), or none.
struct ColumnText {
    const char* name;
    const char* type;
    bool notNull;
    const char* deflt = nullptr;
};
constexpr bool NN = true;    // NOT NULL
constexpr bool NUL = false;  // NULL

// CREATE TABLE "DBA"."name" ( "col" type NOT NULL [DEFAULT d], ..., PRIMARY KEY (...) ); no
// key clause for an empty key. A global temporary table keeps its rows over commits.
QString createTableText(const QString& table, const std::vector<ColumnText>& columns,
                        const QStringList& key, bool globalTemporary = false);

// CREATE INDEX "index" ON "DBA"."table" ( "a" ASC, "b" DESC ): columns as "a" or "b DESC".
QString createIndexText(const QString& index, const QString& table, const QStringList& columns);

// ALTER TABLE "DBA"."table" ADD FOREIGN KEY "role" (...) REFERENCES "DBA"."parent" (...) with
// the actions as written ("on update cascade on delete cascade" unless told otherwise).
QString foreignKeyText(const QString& table, const QString& role, const QStringList& columns,
                       const QString& parent, const QStringList& parentColumns,
                       const QString& actions = QStringLiteral("on update cascade on delete cascade"));

}  // namespace tables
