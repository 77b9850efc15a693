// The embedded stand-in for the SQL Anywhere server: one database file, many connections.
// This header is the whole contract between the data-access layer (src/db) and the server.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <stdexcept>

namespace server {

// What the server refuses or fails at: the server's own text, the statement that met it, and
// the SQLSTATE when the server names one. The embedded server names a state only for its own
// failures (lock timeout, I/O, disk full, lost connection); src/db decides what a state means.
// A password the statement carries is masked in all three texts (message, statement, what()),
// so no box, log or message made from an error can show it.
class Error : public std::runtime_error {
public:
    Error(const QString& message, const QString& statement = {}, const QString& sqlState = {});
    QString message() const { return message_; }
    QString statement() const { return statement_; }
    QString sqlState() const { return sqlState_; }

private:
    QString message_;
    QString statement_;
    QString sqlState_;
};

// A query's rows kept as their bytes, for a reader that goes through them once: a value
// becomes a QVariant only when read, so a wide result costs about what its data holds.
class PackedRows {
public:
    qsizetype size() const { return starts_.size(); }
    // The value of column `col` of row `row`, as the rows of Result hold it.
    QVariant value(qsizetype row, int col) const;

    void beginRow() { starts_ << data_.size(); }
    void addNull() { data_.append('N'); }
    void addInt(qint64 v);
    void addDouble(double v);
    void addText(const char* utf8, int bytes) { addBytes('T', utf8, bytes); }
    void addBlob(const void* data, int bytes) { addBytes('B', static_cast<const char*>(data), bytes); }

private:
    void addBytes(char tag, const char* p, int n);
    QByteArray data_;
    QList<qsizetype> starts_;
};

// One statement's outcome. A query fills columns and rows (read fully before returning);
// any other statement sets rowsAffected.
struct Result {
    bool isQuery = false;
    QStringList columns;
    QList<QVariantList> rows;
    PackedRows packed;   // the rows instead, where the caller asked for them packed
    qint64 rowsAffected = 0;
    // A query's NUMERIC columns: the digits after the point of each column's type, -1 for a
    // column of another type or whose scale the server does not work out (the values are
    // numbers all the same, as a driver reading NUMERIC as a double gives them).
    QList<int> numericScales;
};

// A query's value as a person reads it (tavixdb's output): a NUMERIC of `numericScale` digits
// after the point shows them all ("0.10", "1725.00"), any other value its shortest text.
QString shownValue(const QVariant& value, int numericScale);

class Engine;  // one open database file, shared by its connections (internal)

// One client connection, autocommitting each statement. Not thread-safe; all connections of a
// process run on its one thread.
class Connection {
public:
    // Logs in to the database file `file` as `user`; throws Error when the file is not a
    // database, or the user or password is wrong. `appName` is what sa_conn_info shows as name.
    static std::unique_ptr<Connection> connect(const QString& file, const QString& user,
                                               const QString& password,
                                               const QString& appName = {});
    ~Connection();

    // Runs one SQL Anywhere statement. Parameters bind to '?' markers in order.
    Result execute(const QString& sql, const QVariantList& params = {});
    // The same; a query's rows of its own data come in Result::packed (any others in rows).
    Result query(const QString& sql, const QVariantList& params = {});

    // A transaction of several statements. Without one each statement commits on its own.
    // begin() takes the database's write lock, waiting for another connection's up to the lock
    // timeout; each statement after it stays atomic on its own (a refused one undoes only
    // itself) and all of them become durable together at commit(), or are undone by
    // rollback(). A begin() inside a transaction opens a nested one, whose rollback() undoes
    // only its own statements. A connection that ends or is dropped with a transaction open
    // loses it, as a killed program does. After a failure of the server that ended the
    // transaction, every statement fails until rollback().
    void begin();
    void commit();
    void rollback();
    int transactionDepth() const;

    // The server's connection number (sa_conn_info's `number`).
    int number() const;
    // Names of the user tables, owner-qualified as the server lists them ("DBA.name").
    QStringList tableNames();

    struct Impl;

private:
    explicit Connection(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// Why `file` cannot be seen, when a folder on its way that this user may not enter hides it
// ("Permission denied (this user may not enter the folder <folder>)"); empty when none does.
QString hiddenBehind(const QString& file);

// Creates a new, empty database file whose user "dba" logs in with `dbaPassword`.
// Fails when the file exists.
void createDatabase(const QString& file, const QString& dbaPassword);

// Every statement the server received, with its outcome: kept in memory only after
// keepStatementLog(true) (tests ask for it), and appended to the file named by
// TAVIX_STATEMENT_LOG when that setting is present. A run with neither keeps nothing.
struct LoggedStatement {
    int connection = 0;
    QString sql;
    bool ok = true;
    QString error;
};
void keepStatementLog(bool keep);
QList<LoggedStatement> statementLog();
void clearStatementLog();

// The statement with each password it carries (IDENTIFIED BY p of GRANT CONNECT, CREATE USER,
// ALTER USER, also GRANT's list "p1, p2"; PWD=/PASSWORD= of a connection string) replaced by
// "****": for every log line and message that shows a statement.
QString maskSecrets(const QString& sql);
// A server's or driver's text about `sql` with the passwords of `sql` masked wherever the text
// quotes them ("Syntax error near 'p'").
QString maskSecrets(const QString& text, const QString& sql);

// A seam for tests: a fault the server meets as if its file had reported it. The hook is asked
// once for each statement, after the statement did its work and before it commits (a query:
// before it runs); the statement then fails with the fault and is undone whole.
enum class Fault { None, DiskFull, IoError, LockTimeout };
void setFaultHook(std::function<Fault(const QString& sql)> hook);

}  // namespace server
