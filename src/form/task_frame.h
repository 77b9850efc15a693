// The procedures every table task follows: the table list, progress texts, guarded and
// unguarded statements, the rules that decide when a table is (re)created, the data-file
// reload, fixed-row inserts and the gauge step.
#pragma once

#include "db/database.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <initializer_list>
#include <optional>
#include <utility>

namespace form {
class TForm1;
}

namespace form {

// Borrows a query component for one statement: closed and cleared when taken, cleared and
// closed when given back, so no task can leave a component open.
class Statement {
public:
    Statement(db::Query& q, const QString& sql);
    Statement(db::Query& q, std::initializer_list<QString> lines);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(const QString& name, const QVariant& value);
    void exec();                 // throws db::Error
    db::Query& open();           // throws db::Error; rows stay readable until destruction
    db::Query& query() { return q_; }

private:
    db::Query& q_;
};

// The width of a character column as the catalogue gives it; 0 when it cannot be read.
int ColumnWidth(TForm1& f, const QString& table, const QString& column);

// The server's own words of an error, without the row a refused value names after them: what
// a run left undone says after the table and key of a refused row.
QString ServerWords(const db::Error& e);

// Runs `statement`; answers the server's words when it refused it, else empty. A failure of
// the server reaches the caller.
QString Refusal(const std::function<void()>& statement);

// Runs `statement`, a step of a list of rows; when the server refuses it, names the row
// ("<row> (<the server's words>)") as work left undone, so that the run's next start repeats
// it, and answers false. A failure of the server reaches the caller.
bool RowStep(TForm1& f, const QString& row, const std::function<void()>& statement);

// A step that makes or redefines one of the program's own triggers (`name`): when the server
// refuses it, the trigger is named as work left undone ("trigger <name> (<the server's
// words>)"), so that the run's next start makes it again, and the answer is false. A failure
// of the server reaches the caller.
bool TriggerStep(TForm1& f, db::Query& q, const QString& name, const QString& sql);
// The same for a trigger whose work another of the program's triggers (`sibling`) may already do
// on the same table: the server keeps one trigger a table, time, event and order, so where the
// sibling is there and the server refuses this one, the sibling carries the changes and the run
// goes on, the cause told on stderr and in the task log.
bool TriggerStep(TForm1& f, db::Query& q, const QString& name, const QString& sql, const QString& sibling);

// The trigger's definition as the server keeps it: empty when there is no such trigger,
// nullopt when the catalogue cannot tell.
std::optional<QString> TriggerDefinition(TForm1& f, const QString& name);

// A step whose failure ends the run: the server's error reaches the caller.
void exec(db::Query& q, const QString& sql);

// A schema step whose refusal is ignored (exists already, not found, ...). Answers whether it
// succeeded. A failure of the server (lock timeout, I/O, disk full, lost connection) is
// raised as from exec().
bool guarded(db::Query& q, const QString& sql);
// The same with bound parameters (":name" markers), for values from settings or rows.
using Params = std::initializer_list<std::pair<QString, QVariant>>;
bool guarded(db::Query& q, const QString& sql, Params params);

// The table list of database "AAA" for the life of a task.
class TableListScope {
public:
    explicit TableListScope(form::TForm1& f);
    ~TableListScope();
    TableListScope(const TableListScope&) = delete;
    TableListScope& operator=(const TableListScope&) = delete;

private:
    form::TForm1& f_;
};

// Which labels a progress text goes to: lbl_info and lblOneJackup, and lblToolJackup too.
enum class Labels { MainOne, MainOneTool };
void progress(form::TForm1& f, const QString& text, Labels labels);

// A table of a task: its literal create text, the indexes and foreign keys sent after the
// create in order, and the drop text when it is not "drop table " + name. With
// afterNeedsCreate the create and its after-steps share one guard: a failed create skips them.
// With noDrop the missing rule sends no drop before the create.
struct TableDef {
    QString name;
    QString create;
    QStringList after = {};
    QString drop = {};
    bool afterNeedsCreate = false;
    bool noDrop = false;
    QString dropText() const { return drop.isEmpty() ? QStringLiteral("drop table ") + name : drop; }
    // The create text under another name (the trial table of a reload).
    QString createTextAs(const QString& otherName) const;
};

// For its lifetime an older release is started again on a site where a later one is done: an
// empty table's column that its task's shape lacks, or a character column wider than the shape
// makes it, may then be a later release's, so the missing rules keep such a table as it is.
// `catalogueColumns` ("table.column", lower case) are the columns the field catalogues of that
// release and the ones before it add, rename to or modify: those do not count.
class OlderReleaseAgain {
public:
    explicit OlderReleaseAgain(QSet<QString> catalogueColumns = {});
    ~OlderReleaseAgain();
    OlderReleaseAgain(const OlderReleaseAgain&) = delete;
    OlderReleaseAgain& operator=(const OlderReleaseAgain&) = delete;
    static bool active();

private:
    QSet<QString> columns_;
    const QSet<QString>* outer_;
};

// A table's drop, its making again and the steps after it (or its emptying and loading), as
// one: where the server keeps schema statements in a transaction (the embedded server) they run
// in one, which commit() ends; a scope left without it (a failure of the server) takes them
// back, so a run stopped between them leaves the table as it was, not missing or empty until
// the next start. Elsewhere each statement stands by itself. Not nested.
class SchemaTransaction {
public:
    explicit SchemaTransaction(db::Query& q);
    void commit();
    SchemaTransaction(const SchemaTransaction&) = delete;
    SchemaTransaction& operator=(const SchemaTransaction&) = delete;

private:
    std::optional<db::Transaction> tx_;
};

// While an older release is started again (OlderReleaseAgain): whether the empty table of `t`
// has a later release's shape, which making it again would lose. False in any other run and
// for a missing table.
bool keepsLaterShape(TForm1& f, const TableDef& t);

// The column names a create text gives its table, in order (quotes taken off). Throws
// std::logic_error for a text without a column list: the texts are the program's own.
QStringList createTextColumns(const QString& create);

// Missing-or-empty rule: (re)creates the table when it is missing or holds no rows.
// Answers whether the create branch was taken; false means the table was left alone and
// nothing was sent for it. A table that holds rows is always left alone, also when the
// table list misses it because the server stores its name in other letters. While an older
// release is started again (OlderReleaseAgain), an empty one in a later release's shape keeps
// it and gets only the after-steps (keys, indexes, rows), unless they need the create; the
// rule answers false for it, as for an existing table.
bool missingOrEmpty(form::TForm1& f, db::Query& q, const TableDef& t);
// The missing-or-empty rule, telling what it did: left a table that holds rows alone, kept an
// empty one in a later release's shape, made it, or dropped it and had its create refused
// (the table is then missing, as where the server commits each statement).
enum class TableOutcome { HoldsRows, LaterShapeKept, Made, CreateRefused };
TableOutcome missingOrEmptyOutcome(form::TForm1& f, db::Query& q, const TableDef& t);
// Missing rule: creates the table only when it is missing; answers as missingOrEmpty.
bool missing(form::TForm1& f, db::Query& q, const TableDef& t);
// Every-run rule (global temporary work tables): drop and create on every run.
void everyRun(form::TForm1& f, db::Query& q, const TableDef& t);
// The every-run rule without the table test, for a task that makes none.
void everyRunUntested(db::Query& q, const TableDef& t);

// The data folder and the load clause of a data file.
QString dataFolder();
// Whether the file at `localPath` (a path of this machine), its links resolved, lies in the
// data folder: a list file read from there never reaches a file outside it.
bool inDataFolder(const QString& localPath);
QString loadClause(const QString& table, const QString& dataFile);

// The warning of a data file the server refused; the table keeps its rows.
QString refusedFileText(const QString& fileName, const QString& serverText);

// What a file that gives no row is called where a run says why it left its list undone.
QString noRowsText();

// Why the data file at `localPath` (a path of this machine) cannot be a list, read before the
// server is asked to load it: it is no regular file (a FIFO, a folder), it cannot be read, or
// it holds no row (no byte but blanks, line ends and a leading byte-order mark). Empty when it
// may hold rows, and when it is missing, which `missing` then tells.
QString dataFileUnfit(const QString& localPath, bool* missing);

// A reload of a table from a file of the data folder that never costs the table its rows when
// the server refuses the file: the file is first loaded into a trial table "<table>_loadchk",
// and only a file that loads there reaches the caller's steps that empty or rebuild the table.
struct TrialReload {
    QString table;
    QString fileName;      // in the data folder
    QString missingText;   // the warning of a missing file; empty: a missing file shows nothing
    // The trial table's create text under the name given. Empty when the table is missing and
    // there is nothing to make the trial like: no rows to lose, so the steps run untried.
    std::function<QString(const QString& trial)> trialCreate;
    // Reads the loaded trial table before it goes: a reason to refuse the file all the same
    // (rows that would clash with rows that stay), or empty.
    std::function<QString(const QString& trial)> check = {};
    std::function<void()> replace = {};     // empties or rebuilds the table
    std::function<void()> afterLoad = {};   // steps after the load (indexes made after it)
};

// 1. DataFile = the data folder + fileName; a missing file shows missingText, nothing changes;
//    one that is there but is no regular file, cannot be read or holds no row (dataFileUnfit)
//    shows refusedFileText and nothing changes;
// 2. the trial table is dropped (one left by an interrupted run), made, loaded, checked and
//    dropped again;
// 3. a file the server refuses there, that gave the trial no row, or that the check refuses,
//    shows refusedFileText and nothing changes;
//    after either warning the run's work is left undone (TForm1::LeaveUndone, naming the file);
//    a missing file without missingText is skipped without a word and is not;
// 4. otherwise: replace, the load of the file into the table (guarded), afterLoad; in one
//    transaction where the server keeps schema statements in one, so that a stop between them
//    leaves the table as it was.
// A failure of the server (lock timeout, I/O, disk full, lost connection) ends the run, the
// trial table dropped where the server still can. Answers whether step 4 ran.
bool reloadThroughTrial(form::TForm1& f, db::Query& q, const TrialReload& r);

// Data-file reload through a trial load: when the file exists here and loads, drop and
// rebuild the table and load the file (all guarded); a missing file shows `missingText`, a
// refused one refusedFileText, and both leave the table as it is. Answers whether the table
// was reloaded.
bool reloadDataFile(form::TForm1& f, db::Query& q, const TableDef& t, const QString& fileName,
                    const QString& missingText);

// Insert-if-missing: when `select` returns no row, each insert is sent, failures ignored.
// The select is not guarded. Answers whether the inserts were sent.
bool insertIfMissing(db::Query& q, const QString& select, const QStringList& inserts);
// Insert-every-run: each insert is sent, failures ignored; the key refuses rows present.
void insertEveryRun(db::Query& q, const QStringList& inserts);

// gg1, g_TableCheck and gg_Tool each advance by one; the window repaints.
void gaugeStep(form::TForm1& f);

}  // namespace form
