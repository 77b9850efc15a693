// Turns a SQL Anywhere row trigger into SQLite's CREATE TRIGGER text.
//
// Served: CREATE/ALTER TRIGGER [owner.]name {AFTER|BEFORE} {INSERT|DELETE|UPDATE [OF c, ...]}
// [ORDER n] ON [owner.]table [REFERENCING [OLD AS o] [NEW AS n]] [FOR EACH ROW] [WHEN (c)]
// BEGIN ... END (FOR EACH ROW is required: without it SQL Anywhere makes a statement trigger),
// whose body holds data statements, DECLARE of variables, SET v = expr,
// SELECT expr INTO v FROM ..., and IF cond THEN ... END IF around data statements.
// A variable holds the value assigned to it, converted to its type: each assignment is a
// statement of the body that keeps the value on the connection (__vix_var_set), and each use
// reads it (__vix_var); one used before any assignment is NULL. A body that is one IF becomes
// the trigger's WHEN condition; otherwise each data statement under an IF carries the
// condition itself, evaluated once before the first of them when there are several. Anything
// else is refused, so that no trigger is stored that would not do what its text says.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

struct sqlite3;

namespace server {

class Engine;

struct TriggerDefinition {
    QString name;             // without owner
    QString table;            // without owner
    QString timing;           // AFTER or BEFORE
    QString event;            // INSERT, UPDATE or DELETE
    QStringList updateColumns;  // UPDATE OF ...
    int order = 1;            // ORDER n; 1 when none is given
    QString sqliteSql;        // CREATE TRIGGER text for SQLite
};

// What makes two triggers of one table fire at one place, which the server keeps unique: the
// time, the event (an UPDATE OF list is an event of its own) and the ORDER, read from a stored
// trigger's SQLite text (an ORDER other than 1 is kept there as a comment).
struct TriggerSlot {
    QString timing, event;
    int order = 1;
    bool operator==(const TriggerSlot&) const = default;
};
TriggerSlot triggerSlotOf(const QString& sqliteSql);
TriggerSlot triggerSlotOf(const TriggerDefinition& d);

// A variable of the body: its name (lower case) and the type its value is converted to, as
// written in its DECLARE (a string type as `long varchar`).
struct TriggerVariable {
    QString name;
    QString type;
};
// In the texts handed to TriggerExpressions, a variable read is the column `v<n>` of this row
// (n its place in the list), typed as the variable.
inline constexpr const char* kTriggerVariableRow = "__vix_trvar";

// SQL Anywhere's expression rules for the body (expressions.h): given a data statement, or a
// condition when `condition` is set, the text SQLite must run instead.
using TriggerExpressions = std::function<QString(const QString& text, bool condition, const QString& table,
                                                 const QList<TriggerVariable>& variables)>;

// The functions a trigger's variables are kept by, on a connection's handle.
void registerTriggerVariables(sqlite3* db);

// A plain AFTER UPDATE trigger fires only when a value changed: its condition compares every
// column of the table, so it is written between these markers and made anew when the table's
// columns change (see syncChangeConditions).
inline constexpr const char* kAnyChangeBegin = "/*__vix_any_change*/";
inline constexpr const char* kAnyChangeEnd = "/*__vix_end*/";
// The condition, for these columns.
QString anyChangeCondition(const QStringList& columns);
// Whether the table has such a trigger; and making their conditions name these columns.
bool hasChangeConditions(Engine& engine, sqlite3* db, const QString& table);
void syncChangeConditions(Engine& engine, sqlite3* db, const QString& table, const QStringList& columns);

// A stored trigger's text with its head changed as its table changes (the trigger belongs to
// its table); its body and its own WHEN condition are left as written, naming what they name.
// The table renamed: the ON clause names `table`.
QString triggerOnTable(const QString& sqliteSql, const QString& table);
// A column of its table renamed: the UPDATE OF list and its condition name `to` for `from`, and
// the condition of a plain AFTER UPDATE trigger compares `columns` (the table's after).
QString triggerColumnRenamed(const QString& sqliteSql, const QString& from, const QString& to,
                             const QStringList& columns);

// A stored trigger's text as a TEMP trigger named `name` on its table of the main database:
// the body as written.
QString temporaryTriggerCopy(const QString& sqliteSql, const QString& name);

// Compiles `firing`, a statement that fires the trigger whose SQLite text is `sqliteSql`, with
// that trigger alone: SQLite builds the program of every trigger a statement fires while it
// prepares, where the server compiles each trigger by itself when it fires. The server's words
// when it does not compile, empty when it does; throws Error for a failure of the server.
QString triggerCompileFailure(sqlite3* db, const QString& sqliteSql, const QString& firing);

// The columns of a table, in order.
using TableColumns = std::function<QStringList(const QString& table)>;

// `sql` is the whole CREATE TRIGGER or ALTER TRIGGER statement. Throws server::Error (with
// `sql` as the statement) for a shape it does not serve.
TriggerDefinition translateTrigger(const QString& sql, const TableColumns& columns = {},
                                   const TriggerExpressions& expressions = {});

}  // namespace server
