// The embedded stand-in for the SQL Anywhere server: one database file, many connections.
// This header is the whole contract between the data-access layer (src/db) and the server.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <stdexcept>

namespace server {

// What the server refuses: the server's own text, and the statement that met it.
class Error : public std::runtime_error {
public:
    Error(const QString& message, const QString& statement = {});
    QString message() const { return message_; }
    QString statement() const { return statement_; }

private:
    QString message_;
    QString statement_;
};

// One statement's outcome. A query fills columns and rows (read fully before returning);
// any other statement sets rowsAffected.
struct Result {
    bool isQuery = false;
    QStringList columns;
    QList<QVariantList> rows;
    qint64 rowsAffected = 0;
};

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

    // The server's connection number (sa_conn_info's `number`).
    int number() const;
    // Names of the user tables, owner-qualified as the server lists them ("DBA.name").
    QStringList tableNames();

    struct Impl;

private:
    explicit Connection(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// Creates a new, empty database file whose user "dba" logs in with `dbaPassword`.
// Fails when the file exists.
void createDatabase(const QString& file, const QString& dbaPassword);

// Every statement the server received, with its outcome. Kept in memory for tests; also
// appended to the file named by TAVIX_STATEMENT_LOG when that setting is present.
struct LoggedStatement {
    int connection = 0;
    QString sql;
    bool ok = true;
    QString error;
};
QList<LoggedStatement> statementLog();
void clearStatementLog();

}  // namespace server
