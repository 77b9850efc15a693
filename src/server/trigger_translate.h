// Turns a SQL Anywhere row trigger into SQLite's CREATE TRIGGER text.
//
// Served: CREATE/ALTER TRIGGER [owner.]name {AFTER|BEFORE} {INSERT|DELETE|UPDATE [OF c, ...]}
// [ORDER n] ON [owner.]table [REFERENCING [OLD AS o] [NEW AS n]] [FOR EACH ROW] [WHEN (c)]
// BEGIN ... END, whose body holds data statements, DECLARE of variables, SET v = expr,
// SELECT expr INTO v FROM ..., and IF cond THEN ... END IF around data statements.
// Variables become the expressions assigned to them (a SELECT ... INTO becomes a scalar
// subquery); a body that is one IF becomes the trigger's WHEN condition, otherwise each data
// statement under an IF carries the condition itself. Anything else is refused, so that no
// trigger is stored that would not do what its text says.
#pragma once

#include <QString>
#include <QStringList>

namespace server {

struct TriggerDefinition {
    QString name;             // without owner
    QString table;            // without owner
    QString timing;           // AFTER or BEFORE
    QString event;            // INSERT, UPDATE or DELETE
    QStringList updateColumns;  // UPDATE OF ...
    QString sqliteSql;        // CREATE TRIGGER text for SQLite
};

// `sql` is the whole CREATE TRIGGER or ALTER TRIGGER statement. Throws server::Error (with
// `sql` as the statement) for a shape it does not serve.
TriggerDefinition translateTrigger(const QString& sql);

}  // namespace server
