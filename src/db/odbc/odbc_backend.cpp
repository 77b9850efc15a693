#include "db/odbc_backend.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <QUuid>
#include <sql.h>
#include <sqlext.h>
#include <type_traits>

namespace db {

namespace {

// The SQLSTATE of the first diagnostic record the driver left on a statement handle; the
// driver's message text alone cannot tell a refusal from a failure.
QString statementState(const QSqlQuery& q) {
    const QSqlResult* r = q.result();
    const QVariant h = r ? r->handle() : QVariant();
    if (!h.isValid() || qstrcmp(h.typeName(), "SQLHANDLE") != 0) return {};
    SQLHANDLE stmt = *static_cast<const SQLHANDLE*>(h.constData());
    if (!stmt) return {};
    SQLCHAR state[SQL_SQLSTATE_SIZE + 1] = {};
    SQLINTEGER native = 0;
    SQLCHAR text[2] = {};
    SQLSMALLINT len = 0;
    const SQLRETURN rc = SQLGetDiagRec(SQL_HANDLE_STMT, stmt, 1, state, &native, text, sizeof text, &len);
    if (!SQL_SUCCEEDED(rc)) return {};
    return QString::fromLatin1(reinterpret_cast<const char*>(state));
}

// Bounds the statement's run (a lock waited on included): past it the driver cancels it with
// HYT00. A driver that cannot bound it runs the statement unbounded.
void setQueryTimeout(const QSqlQuery& q, int seconds) {
    const QSqlResult* r = q.result();
    const QVariant h = r ? r->handle() : QVariant();
    if (!h.isValid() || qstrcmp(h.typeName(), "SQLHANDLE") != 0) return;
    SQLHANDLE stmt = *static_cast<const SQLHANDLE*>(h.constData());
    if (stmt) SQLSetStmtAttr(stmt, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(SQLULEN(seconds)), 0);
}

// The error of a failed prepare or exec: the driver's text, the SQLSTATE; a lost connection
// counts as one even when the driver names no state.
Error statementError(const QSqlQuery& q, const QString& sql) {
    QString state = statementState(q);
    // A driver that names no state: a lost connection, or a failure (never taken for a refusal).
    if (state.isEmpty())
        state = q.lastError().type() == QSqlError::ConnectionError ? QStringLiteral("08S01") : QStringLiteral("HY000");
    return Error(q.lastError().text(), sql, state);
}

class OdbcBackend : public Backend {
public:
    OdbcBackend(const QString& name, const ConnectionSettings& s, const QString& password)
        : connName_(name + "-" + QUuid::createUuid().toString(QUuid::WithoutBraces)),
          statementTimeout_(s.statementTimeout) {
        QSqlDatabase d = QSqlDatabase::addDatabase("QODBC", connName_);
        d.setDatabaseName(s.dataSource);
        d.setUserName(s.user);
        d.setPassword(password);
        // Our own bounds: the login, and every request on the connection but a statement's
        // run, which the statement's own timeout bounds.
        d.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1;SQL_ATTR_CONNECTION_TIMEOUT=%1")
                                .arg(s.loginTimeout));
        if (!d.open()) {
            const QString msg = d.lastError().text();
            d = QSqlDatabase();
            QSqlDatabase::removeDatabase(connName_);
            throw Error(msg, {}, QStringLiteral("08001"));
        }
    }
    ~OdbcBackend() override {
        { QSqlDatabase::database(connName_, false).close(); }
        QSqlDatabase::removeDatabase(connName_);
    }
    server::Result execute(const QString& sql, const QVariantList& params) override {
        QSqlQuery q(QSqlDatabase::database(connName_, false));
        q.setForwardOnly(true);
        if (!q.prepare(sql)) throw statementError(q, sql);
        setQueryTimeout(q, statementTimeout_);
        for (int i = 0; i < params.size(); ++i) q.bindValue(i, params[i]);
        if (!q.exec()) throw statementError(q, sql);
        server::Result r;
        r.isQuery = q.isSelect();
        if (r.isQuery) {
            const QSqlRecord rec = q.record();
            for (int i = 0; i < rec.count(); ++i) r.columns << rec.fieldName(i);
            while (q.next()) {
                QVariantList row;
                for (int i = 0; i < rec.count(); ++i) row << q.value(i);
                r.rows << row;
            }
        } else {
            r.rowsAffected = q.numRowsAffected();
        }
        return r;
    }
    QStringList tableNames() override {
        const server::Result r = execute(
            "SELECT u.user_name + '.' + t.table_name FROM sys.systable t JOIN sys.sysuserperm u "
            "ON t.creator = u.user_id WHERE t.table_type <> 'VIEW' AND u.user_name <> 'SYS' "
            "AND u.user_name <> 'dbo'", {});
        QStringList out;
        for (const auto& row : r.rows) out << row.value(0).toString();
        return out;
    }
    // The driver's transaction (autocommit off until the commit or rollback); nested ones are
    // the server's savepoints. A driver without transactions keeps committing each statement.
    bool begin() override {
        if (depth_ == 0) {
            if (!QSqlDatabase::database(connName_, false).transaction()) return false;
        } else {
            execute(QStringLiteral("SAVEPOINT vix_tx%1").arg(depth_), {});
        }
        ++depth_;
        return true;
    }
    void commit() override {
        if (depth_ > 1) {
            execute(QStringLiteral("RELEASE SAVEPOINT vix_tx%1").arg(depth_ - 1), {});
            --depth_;
            return;
        }
        QSqlDatabase d = QSqlDatabase::database(connName_, false);
        if (!d.commit()) {
            const QSqlError e = d.lastError();
            throw Error(e.text(), QStringLiteral("COMMIT"),
                        e.type() == QSqlError::ConnectionError ? QStringLiteral("08S01") : QStringLiteral("40000"));
        }
        depth_ = 0;
    }
    void rollback() override {
        if (depth_ == 0) return;
        if (depth_ > 1) {
            --depth_;
            execute(QStringLiteral("ROLLBACK TO SAVEPOINT vix_tx%1").arg(depth_), {});
            return;
        }
        depth_ = 0;
        QSqlDatabase::database(connName_, false).rollback();
    }
    int connectionNumber() override {
        const server::Result r = execute("SELECT connection_property('Number')", {});
        return r.rows.isEmpty() ? 0 : r.rows[0].value(0).toInt();
    }

private:
    QString connName_;
    int statementTimeout_;
    int depth_ = 0;
};

}  // namespace

}  // namespace db

extern "C" __attribute__((visibility("default"))) db::Backend* vixOdbcBackend(
    const QString& name, const db::ConnectionSettings& s, const QString& password) {
    return new db::OdbcBackend(name, s, password);
}
static_assert(std::is_same_v<decltype(&vixOdbcBackend), db::OdbcEntry>);
