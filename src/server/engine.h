// Internals of the embedded server, shared by its statement handlers. Not for src/db: the
// data-access layer sees only server.h.
//
// One Engine per database file, shared by every Connection of the process that opens that
// file. Each Connection has its own SQLite handle (so its statements autocommit on their own
// and global temporary rows stay per connection); the Engine holds what is shared: the cached
// catalogue and the registry of connections.
#pragma once

#include "server/catalog.h"
#include "server/lexer.h"
#include "server/server.h"
#include "server/view_shape.h"

#include <QHash>
#include <QSet>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace server {

class Engine;
class StatementCache;

// One client connection as the server sees it (sa_conn_info's row).
struct ConnectionState {
    ConnectionState();
    ~ConnectionState();
    ConnectionState(const ConnectionState&) = delete;
    ConnectionState& operator=(const ConnectionState&) = delete;

    int number = 0;          // sa_conn_info.number
    QString name;            // the application name given at connect
    QString userid;          // as the catalogue names the user: "DBA"
    bool dropped = false;    // set by DROP CONNECTION: every later statement fails
    sqlite3* db = nullptr;   // this connection's own handle; null until its first use
    Engine* engine = nullptr;
    // Global temporary tables this connection has a private copy of, with the definition
    // generation the copy was made from.
    QHash<QString, int> tempCopies;
    // Tables (lower case) whose CREATE text this handle's SQLite still holds in an older form:
    // a column addition or modify edits the file's text without making this handle parse the
    // whole schema again; it does so once, before a statement that needs one of them.
    QSet<QString> staleTables;
    // Of those tables, the columns (lower case) that their older form lacks: a read of other
    // columns gets the same rows from the older form.
    QHash<QString, QSet<QString>> unknownColumns;
    // Of those, the ones renamed since, not added: their rows hold values of their own.
    QHash<QString, QSet<QString>> renamedColumns;
    // SQLite's data_version when the first of those columns was added: while it stays, no other
    // connection has committed, so every row of the table holds such a column's default.
    qint64 dataVersionAtAddition = -1;
    // The statement about to run was let run on older forms that lack such columns: taking
    // the write lock, it checks again that no other connection has written since.
    bool olderFormsLackColumns = false;
    // The count of text edits (textEditsOf) this handle's schema takes in: the file's count
    // as it last read it, moved on by its own edits; none when a rollback may have undone one.
    // Any value the header holds is a count (another program may set it to -1), so "none" is
    // no value of it.
    std::optional<int> knownTextEdits;
    // The handle's schema version (schemaVersionOf) as read inside the client's transaction:
    // holding the write lock, no other connection changes it, and a kept data statement does
    // not either. -1 when it has to be read: outside a transaction, after any other statement,
    // a begin, commit or rollback.
    qint64 headerVersion = -1;
    // Levels of Connection::begin() open: 0 while each statement commits on its own. The
    // private copies of global temporary tables as each level found them (a rollback undoes
    // the copies made after it).
    int transactionDepth = 0;
    QList<QHash<QString, int>> tempCopiesAtLevel;
    // This handle's prepared statements (statement_cache.h).
    std::unique_ptr<StatementCache> cache;
    // The stored functions registered on this handle (lower-case name), each with the texts it
    // was compiled to (stored_functions.h): registered again only when they differ.
    QHash<QString, QString> storedFunctions;
};

// The text of the error a dropped connection gets on its next statement.
QString connectionDroppedMessage();
// SQLSTATEs of the server's own failures (the real server's where it has one).
inline constexpr const char* kStateDropped = "08W01";     // connection terminated
inline constexpr const char* kStateLockTimeout = "40001"; // waited for a lock in vain
inline constexpr const char* kStateDiskFull = "53100";
inline constexpr const char* kStateNoMemory = "53200";
inline constexpr const char* kStateIo = "58030";
inline constexpr const char* kStateSystem = "58000";      // corrupt, read-only, not a database
inline constexpr const char* kStateInterrupted = "57014";
inline constexpr const char* kStateRolledBack = "40000";   // the transaction was rolled back

// How long a statement waits for another connection's lock: TAVIX_LOCK_TIMEOUT seconds,
// 30 when unset. Throws Error when the setting is not a number of seconds.
int lockTimeoutMs();

// The count of the server's edits of table texts in SQLite's schema, kept in the database
// header (user_version): such an edit leaves SQLite's schema version as it was, so each handle
// compares this count before a statement and parses the schema again when another moved it.
int textEditsOf(sqlite3* db);
// SQLite's own schema version of the file: moved by schema statements, not by text edits.
int sqliteSchemaVersionOf(sqlite3* db);
// The handle's main schema version as the file holds it, with the count of text edits: any
// change of a table's form changes it. Read through statements compiled once per handle.
qint64 schemaVersionOf(sqlite3* db);

// The SQLSTATE of an SQLite result code that is a failure of the server, not a refusal of
// the statement; empty for a refusal.
QString failureState(int sqliteCode);
// The error of a failed SQLite call on `db` with result code `rc`: the server's wording and
// the failure's state. `failed`, the statement that failed on a foreign key, is run again to
// name the key (key_failures.h).
Error sqliteError(sqlite3* db, int rc, const QString& statement, sqlite3_stmt* failed = nullptr);

class Engine {
public:
    // The shared engine of a database file (opened on first use, closed with its last user).
    static std::shared_ptr<Engine> open(const QString& file);
    ~Engine();

    const QString& file() const { return file_; }
    // A number of this engine, not used again by another engine of this process; whether the
    // engine of that number is still open.
    int serial() const { return serial_; }
    static bool live(int serial);

    // A new SQLite handle on the file, configured as the server needs it: foreign keys on,
    // double-quoted strings off, WAL, busy timeout, the catalogue views as TEMP views.
    // `textEdits`: the file's count of text edits, read before the handle parses the schema.
    sqlite3* openHandle(std::optional<int>* textEdits = nullptr);
    static void closeHandle(sqlite3* db);

    // The catalogue, reloaded when another process or handle changed the schema.
    Catalog& catalog(sqlite3* db);
    // Whether the cached catalogue is that of the file's schema now.
    bool catalogCurrent(sqlite3* db);
    // The working copy of a schema statement that changes only the tables `names` (and, with
    // `index`, those that hold an index of that name) and the keys of the tables that
    // reference them: a copy of the cached catalogue when it is current, else those tables
    // alone with their children, read as namedTable reads them (Catalog::partial).
    Catalog workingCatalog(sqlite3* db, QStringList names, const QString& index = {});
    // After a schema statement committed: `changed` (the handler's working copy, made from
    // catalog() and changed along with the file) becomes the cache; a partial one leaves
    // the cache to be read again when a statement needs all of it.
    void catalogCommitted(sqlite3* db, Catalog&& changed);
    // After a statement that changed SQLite's schema but not the catalogue (triggers, views):
    // the cache still matches the file.
    void catalogCommitted(sqlite3* db);
    // After CREATE VIEW or DROP VIEW: the same, with the view names read again.
    void viewsCommitted(sqlite3* db);
    // A listed view's columns were written again (relistDependentViews): the catalogue in
    // memory and the views read by name take them.
    void viewRelisted(const TableInfo& view);
    // Forces a reload on the next use.
    void invalidateCatalog();
    // Tables and listed views by name for a statement that only reads their descriptions:
    // from the catalogue when it is in memory for this schema, else each read alone once per
    // schema version (a start-up's queries name a few tables of a thousand).
    struct NamedTables;
    std::shared_ptr<NamedTables> namedTables(sqlite3* db);
    const TableInfo* namedTable(sqlite3* db, NamedTables& named, const QString& name, bool listedView);
    // The names of the tables with a foreign key to `parent`, read as namedTable reads a table.
    QStringList childTables(sqlite3* db, NamedTables& named, const QString& parent);
    // Names (lower case) of the stored views, read once per SQLite schema version (a text
    // edit makes none) when the catalogue is not in memory.
    QSet<QString> viewNames(sqlite3* db);
    // The site's views as SQLite's schema holds them, read with their names once per SQLite
    // schema version; each text is read for the names it holds once.
    struct ViewText {
        QString name, sql;
        QSet<QString> names;   // every name its text holds, lower case
        bool star = false;     // it selects a * (all the columns of a table or view)
    };
    struct ViewTexts {
        QList<ViewText> views;
        QSet<QString> names;                 // the views' names, lower case
        QHash<QString, int> at;              // a view's name (lower case) -> its place in views
        QHash<QString, QList<int>> naming;   // a name (lower case) -> the views whose texts hold it
    };
    std::shared_ptr<const ViewTexts> viewTexts(sqlite3* db);
    // After a statement of this connection that changed no view moved SQLite's schema version
    // on from `before`: the view texts read at `before` stand.
    void viewTextsKept(sqlite3* db, int before);
    // The shape of a view of that SQLite text (view_shape.h), read once; null for another form.
    std::shared_ptr<const ViewShape> viewShape(const QString& sqliteSql);
    // A handle on an empty database in memory, with the server's functions, where a view is
    // compiled against the present forms of the tables it reads (relistDependentViews); used
    // under the engine's mutex, closed with the engine.
    sqlite3* scratchHandle();
    // After a statement was undone: what it read inside its transaction may be gone. The listed
    // views read by name stand, at `version` (the schema's as it was undone), when `keepViews`:
    // the statement changed none of them (viewChanges() as it was at its start).
    void forgetNamedTables(bool keepViews = false, qint64 version = -1);
    // Moves on with every change of a view's listing by this process.
    quint64 viewChanges() const;
    // Inside a write transaction, before the statement changes anything, with the file's
    // version (schemaVersionOf) as the write lock found it: what the engine keeps of another
    // version goes (another connection committed since it was read), so that a statement's
    // change is carried into a catalogue that holds every change committed before it, never
    // into an older one. `statementNamed`, the tables the statement read before it took the
    // lock, goes with them.
    void writeBegins(qint64 version, std::shared_ptr<NamedTables>& statementNamed);
    // Before each statement, with the file's count of text edits (textEditsOf): a count that
    // no connection of this engine moved is another process's edit, which may have changed
    // what the engine keeps by SQLite's schema version alone (the triggers' texts) or by
    // neither (the stored functions' names): those are read again.
    void takeTextEditsOfOthers(int edits);
    // A connection of this engine moved the count from `before` to `after`; after an undone
    // statement the count is not known.
    void ownTextEdit(int before, int after);
    void forgetTextEditsSeen();
    std::optional<int> textEditsSeen() const;
    // The names (lower case) of the stored functions, read once per count of text edits; read
    // again after storedFunctionsChanged.
    QSet<QString> storedFunctionNames(sqlite3* db);
    void forgetStoredFunctionNames();
    // Moves on whenever the catalogue, the views, the stored functions or a global temporary
    // table may have changed: a statement prepared for an older generation is made again.
    quint64 generation() const;
    void bumpGeneration();

    // Names (lower case) of the global temporary tables, read once per SQLite schema version
    // (only a table's creation, drop or rename changes them) without loading the catalogue: a
    // query naming none of them needs nothing else of it.
    QSet<QString> globalTemporaryTables(sqlite3* db);

    // The database's triggers (not the server's own __vix_ ones) as SQLite's schema holds them,
    // read once per SQLite schema version: column edits, which leave that version, need not
    // scan the whole schema table for a table's triggers.
    struct TriggerText {
        QString name, table, sql;
    };
    QList<TriggerText> userTriggers(sqlite3* db);
    // Those of one table (its name ignoring case).
    QList<TriggerText> userTriggersOn(sqlite3* db, const QString& table);
    // After a rollback: the version may come back holding other triggers, views or global
    // temporary tables.
    void forgetUserTriggers();

    // Rowids of the tables' rows in SQLite's schema (by lower-case name) as last read: a hint
    // that spares an edit a scan of the whole schema. Whoever uses one checks that row.
    qint64 schemaRowHint(const QString& table) const;
    void setSchemaRowHints(QHash<QString, qint64> hints);

    // Definition generation of a global temporary table (bumped by every change of it), so
    // that connections rebuild their private copies.
    int tempGeneration(const QString& table) const;
    void bumpTempGeneration(const QString& table);

    // The connection registry. `db` may be null: the handle is opened at first use.
    ConnectionState* registerConnection(sqlite3* db, const QString& user, const QString& appName,
                                        std::optional<int> textEdits);
    void unregisterConnection(ConnectionState* c);
    QList<ConnectionState*> connections() const;
    ConnectionState* findConnection(int number) const;
    // Whether a connection other than `self` has its handle open.
    bool otherHandleOpen(const ConnectionState* self) const;
    // Logins (processLoginKey) a connection of this engine verified. While a handle is open,
    // the file is known to be a database of this server and such a login stands.
    void loginVerified(const QByteArray& key);
    bool loginStands(const QByteArray& key) const;

    std::recursive_mutex& mutex() { return mutex_; }

    // Whether the file may hold indexes the server made on its own (auto_index.h): 0 none,
    // 1 made by this engine, -1 unknown (read from the schema when it matters).
    int autoIndexes = -1;

private:
    explicit Engine(QString file);
    // After a statement of this process committed a change of the catalogue in memory, which
    // was that of schema version `before`: the named views read then are kept for the new one.
    void keepNamedViews(qint64 before);
    QString file_;
    int serial_ = 0;
    Catalog catalog_;
    std::shared_ptr<NamedTables> named_;
    bool catalogValid_ = false;
    qint64 catalogSchemaVersion_ = -1;
    QHash<QString, int> tempGenerations_;
    QHash<QString, qint64> schemaRowHints_;
    QSet<QString> globalTemporary_;
    int globalTemporaryVersion_ = -1;
    bool globalTemporaryValid_ = false;
    // The count of text edits as this engine last saw or made it; none: unknown.
    std::optional<int> textEditsSeen_;
    std::optional<QSet<QString>> storedFunctionNames_;
    std::shared_ptr<const ViewTexts> viewTexts_;
    QList<std::pair<QByteArray, QByteArray>> viewTextRows_;   // the rows they were read from
    int viewTextsVersion_ = -1;
    bool viewTextsValid_ = false;
    // What each view text read holds: its names and whether it selects a *.
    QHash<QString, std::pair<QSet<QString>, bool>> textNames_;
    QHash<QString, std::shared_ptr<const ViewShape>> viewShapes_;
    quint64 viewChanges_ = 0;
    sqlite3* scratch_ = nullptr;
    QList<TriggerText> userTriggers_;
    int userTriggersVersion_ = -1;
    bool userTriggersValid_ = false;
    QList<ConnectionState*> connections_;
    QSet<QByteArray> verifiedLogins_;
    quint64 generation_ = 1;
    mutable std::recursive_mutex mutex_;
};

// What a statement handler gets.
struct StatementContext {
    Engine& engine;
    ConnectionState& conn;
    QString sql;             // the statement as received
    QVariantList params;     // bound to '?' in order
    QList<Token> tokens;     // tokenize(sql)
    // Data statements and LOAD TABLE run inside a savepoint of the dispatcher, which checks
    // the widths and number types of every row they wrote (row_checks.h) before committing.
    // A handler that checked every row it wrote itself sets this to skip that pass.
    bool rowsChecked = false;
    // Cleared by the pre-pass when the statement names a global temporary table: its text then
    // depends on this connection's private copies, and it is prepared anew each time.
    bool cacheable = true;
    // The client reads the rows once: a query keeps them packed (server.h).
    bool packRows = false;
    // A data statement runs the stored functions it calls; a view, a trigger or a check
    // refuses them.
    bool runsStoredFunctions = false;
    // An UPDATE of one table: the table, the columns it sets (lower case) and the rows it
    // changed itself. When those are all the rows the statement wrote, only those columns
    // are checked: its other columns kept values that fitted already.
    QString updatedTable{};
    QStringList updatedColumns{};
    qint64 updatedRows = -1;
    // The schema version a kept data statement was found under inside the client's transaction
    // (BEGIN IMMEDIATE: no other connection changes the schema, and a data statement does not);
    // -1 when it has to be read.
    qint64 schemaVersion = -1;
    // The digits after the point of each NUMERIC column of the statement's query (Result).
    QList<int> numericScales{};

    sqlite3* db() const { return conn.db; }
    // The cached catalogue. Schema handlers change a copy and hand it to commitSchemaChange,
    // so that a refused statement leaves the cache as it was.
    Catalog& catalog() { return engine.catalog(conn.db); }
    // A table (or listed view) the statement names, read without loading the whole catalogue;
    // null when there is none. Valid for the statement's run.
    const TableInfo* table(const QString& name, bool listedView = false);
    // The names of the tables with a foreign key to `parent`, read the same way.
    QStringList childTables(const QString& parent);
    std::shared_ptr<Engine::NamedTables> named{};
    // An Error naming this statement.
    [[noreturn]] void fail(const QString& message) const;
};

// Every connection's page cache, in KiB.
constexpr int kPageCacheKiB = 4096;

// A client's value bound to marker `i` (from 1) as the server stores it; a column's value as
// the client reads it. With `utf8`, a text's bytes are kept there and bound without SQLite's
// own copy: `*utf8` must stay until the statement is reset and its bindings cleared.
void bindValue(sqlite3_stmt* st, int i, const QVariant& v, QByteArray* utf8 = nullptr);
QVariant columnValue(sqlite3_stmt* st, int i);
// Compiles the one statement of `sql` (prepare flags `flags`); null when it holds only blanks
// or comments. Throws Error naming `statement` when it does not compile or holds more than one.
sqlite3_stmt* prepareOne(sqlite3* db, const QString& sql, const QString& statement, unsigned flags);
// Binds the client's values to the statement's markers, one for each; throws Error naming
// `statement` when their numbers differ. With `utf8`, texts are kept there (bindValue).
void bindParams(sqlite3_stmt* st, const QVariantList& params, const QString& statement,
                std::vector<QByteArray>* utf8 = nullptr);

// Runs SQLite text on `db`, binding `params` to its markers, reading every row. Errors
// become server::Error with the server's wording and `statement` (the client's text).
Result runSql(sqlite3* db, const QString& sql, const QVariantList& params = {},
              const QString& statement = {});
// Runs SQLite text that returns no rows (several statements separated by ';' allowed).
void execSql(sqlite3* db, const QString& sql, const QString& statement = {});
// The first column of the first row, or an invalid QVariant.
QVariant scalar(sqlite3* db, const QString& sql, const QVariantList& params = {});
// Whether the main database holds a table (not a view) of this name, found in the schema
// SQLite has parsed: a query of sqlite_schema reads all of its rows, two per table. Throws
// Error when SQLite cannot read the schema.
bool mainTableExists(sqlite3* db, const char* name);

// Makes a statement atomic: everything between construction and release() is undone when
// the helper dies unreleased (an exception left the handler).
class Savepoint {
public:
    explicit Savepoint(sqlite3* db, const char* name = "vix_stmt");
    ~Savepoint();
    void release();
    Savepoint(const Savepoint&) = delete;
    Savepoint& operator=(const Savepoint&) = delete;

private:
    sqlite3* db_;
    QByteArray name_;
    bool done_ = false;
};

// Rewrites SQLite's error text into the server's wording where the caller relies on it.
QString translateSqliteError(const QString& sqliteMessage);

// The common pre-pass for data statements: owner qualifiers stripped (DBA. "DBA". dba. SYS.),
// string literals re-written without SQL Anywhere escapes, private copies of global temporary
// tables made for this connection. Returns SQLite text.
QString prepassDml(StatementContext& ctx);

// Runs one statement (the dispatcher): classifies it by its leading words and calls the
// handler, inside the statement log.
Result dispatch(StatementContext& ctx);

// The fault a test's hook (setFaultHook) gives the statement `sql`, thrown as the server's
// error; nothing without a hook.
void meetInjectedFault(const QString& sql);

// Schema statement handlers of this folder (dispatch calls them).
Result handleCreateTable(StatementContext& ctx);
Result handleDropTable(StatementContext& ctx);
Result handleCreateIndex(StatementContext& ctx);
Result handleDropIndex(StatementContext& ctx);
Result handleAlterTable(StatementContext& ctx);

// Appends to the statement log (memory and the TAVIX_STATEMENT_LOG file).
void logStatement(int connection, const QString& sql, bool ok, const QString& error);

}  // namespace server
