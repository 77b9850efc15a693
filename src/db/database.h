// The data-access layer the tasks use: named database connections on the alias "Tavix",
// query components with the habits of the original data-access components, a table
// component for column tests, and the table-name list of a database.
#pragma once

#include "server/server.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

namespace db {

using Error = server::Error;

// Where a connection goes: the embedded server on a database file, or an ODBC data source.
struct ConnectionSettings {
    enum class Kind { Embedded, Odbc } kind = Kind::Embedded;
    QString databaseFile;   // embedded: the database file on this machine
    QString dataSource = "Tavix";  // ODBC data source name
    QString user = "dba";
    // ODBC: how long the login may take and how long one statement may run, in seconds, so
    // that a run never waits without bound (TAVIX_ODBC_LOGIN_TIMEOUT, TAVIX_ODBC_STATEMENT_TIMEOUT).
    int loginTimeout = 30;
    int statementTimeout = 3600;
};

// The settings chosen by the environment: TAVIX_SERVER=odbc picks ODBC; unset or "embedded"
// the embedded server on C:\Tavix\Db\Tavix.db under the drive folder. Any other value is
// refused (throws Error), as is an ODBC timeout that is not a number of seconds from 1 to 86400.
ConnectionSettings defaultSettings();

class Backend {
public:
    virtual ~Backend() = default;
    virtual server::Result execute(const QString& sql, const QVariantList& params) = 0;
    // A query whose rows the caller reads once: they may come packed (server::PackedRows).
    virtual server::Result query(const QString& sql, const QVariantList& params) { return execute(sql, params); }
    virtual QStringList tableNames() = 0;
    virtual int connectionNumber() = 0;
    // A transaction of several statements (see Database::begin). A backend that cannot run
    // one leaves each statement committing on its own and answers false from begin().
    virtual bool begin() { return false; }
    virtual void commit() {}
    virtual void rollback() {}
    // Whether a schema statement stays part of the transaction it runs in (SQL Anywhere
    // commits before and after each one).
    virtual bool schemaStatementsInTransactions() const { return false; }
};

// A named database connection ("AAA", "bdeCon").
class Database {
public:
    explicit Database(QString databaseName) : databaseName_(std::move(databaseName)) {}
    const QString& databaseName() const { return databaseName_; }

    void open(const ConnectionSettings& settings, const QString& password);  // throws Error
    void close();
    bool connected() const { return backend_ != nullptr; }

    server::Result execute(const QString& sql, const QVariantList& params = {});
    // A query whose rows the caller reads once (Backend::query).
    server::Result query(const QString& sql, const QVariantList& params = {});
    QStringList tableNames();      // owner-qualified ("DBA.name"), system tables left out
    int connectionNumber();        // the server's number of this connection, 0 when closed

    // A transaction: the statements until commit() become durable together, rollback()
    // undoes them all, and a statement the server refuses undoes only itself. Nested calls
    // open nested transactions. Where the server cannot run one, each statement keeps
    // committing on its own and begin() answers false. Tasks use Transaction below.
    bool begin();
    void commit();
    void rollback();
    // Whether a transaction begun here is open: other connections' writes wait on it.
    bool inTransaction() const { return depth_ > 0; }
    bool schemaStatementsInTransactions() const { return backend_ && backend_->schemaStatementsInTransactions(); }

    // Tests and the embedded server hand in a backend directly.
    void attach(std::unique_ptr<Backend> backend) { backend_ = std::move(backend); }

private:
    // The backend; throws Error (08003) naming `sql` when the database is not connected.
    Backend& backend(const QString& sql = {});

    QString databaseName_;
    std::unique_ptr<Backend> backend_;
    int depth_ = 0;   // levels of begin() open
};

// A query component: SQL text added line by line, named parameters (":name"), open/exec,
// a cursor over the fully read result.
class Query {
public:
    explicit Query(Database* db = nullptr) : db_(db) {}
    void setDatabase(Database* db) { db_ = db; }
    Database* database() const { return db_; }

    QStringList SQL;                     // the statement text, one entry a line
    void clear();
    void add(const QString& line) { SQL << line; }
    // The name may be given with or without its leading colon; case does not matter.
    void setParam(QStringView name, const QVariant& value);
    void setParam(const QString& name, const QVariant& value) { setParam(QStringView(name), value); }

    void open();      // runs a query and keeps its rows; throws Error
    void execSQL();   // runs a statement; throws Error
    void close();
    bool active() const { return active_; }

    bool eof() const { return !active_ || row_ >= rowCount(); }
    void first() { row_ = 0; }
    void next() { ++row_; }
    int recordCount() const { return active_ ? int(rowCount()) : 0; }
    qint64 rowsAffected() const { return result_.rowsAffected; }
    QStringList fieldNames() const { return result_.columns; }

    // The current row's value of a column, found ignoring case; throws Error for an unknown
    // column or when there is no current row.
    QVariant field(const QString& name) const;
    QString str(const QString& name) const { return field(name).toString(); }
    QVariant fieldAt(int index) const;

    // The statement as sent: lines joined with new lines.
    QString text() const { return SQL.join('\n'); }

private:
    server::Result run(bool query);
    qsizetype rowCount() const { return result_.rows.size() + result_.packed.size(); }
    QVariant valueAt(int index) const {
        return result_.rows.isEmpty() ? result_.packed.value(row_, index) : result_.rows[row_].value(index);
    }
    Database* db_;
    // The values set since the last clear(), by name in lower case. A component binds the same
    // few names statement after statement: their entries stay, unset, across clear().
    struct Param {
        QString name;
        QVariant value;
        bool set = false;
    };
    std::vector<Param> params_;
    // The lines last run and their text's form with '?' markers: a component runs the same
    // text again and again with other values.
    QStringList lastLines_;
    QString lastSql_;
    QStringList lastNames_;
    server::Result result_;
    bool active_ = false;
    int row_ = 0;
};

// One unit of work on a database, all of it or none: begun when made, undone when it leaves
// its scope without commit() (an exception ends the work), so that a failure or a killed run
// leaves the database as before the work. Inside another it is a nested transaction.
class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    void commit();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

private:
    Database& db_;
    bool open_;
};

// Borrows a query component for one statement: closed and cleared when taken, cleared and
// closed when given back, so no caller can leave it open.
struct Borrowed {
    explicit Borrowed(Query& query) : q(query) { q.close(); q.clear(); }
    ~Borrowed() { q.clear(); q.close(); }
    Borrowed(const Borrowed&) = delete;
    Borrowed& operator=(const Borrowed&) = delete;
    Query& q;
};

// A table component: opens a table by name to read its column and index names.
class Table {
public:
    explicit Table(Database* db = nullptr) : db_(db) {}
    void setDatabase(Database* db) { db_ = db; }
    Database* database() const { return db_; }
    QString tableName;
    void open();   // throws Error when the table does not exist
    void close() { active_ = false; fields_.clear(); indexes_.clear(); }
    bool active() const { return active_; }
    const QStringList& fieldNames() const { return fields_; }  // in column order
    const QStringList& indexNames() const { return indexes_; }

private:
    Database* db_;
    bool active_ = false;
    QStringList fields_, indexes_;
};

// Turns ":name" markers (outside quotes and comments) into '?' and lists the names in order.
QString bindNamedParams(const QString& sql, QStringList* names);

}  // namespace db
