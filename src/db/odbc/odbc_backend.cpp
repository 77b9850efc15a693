#include "db/odbc_backend.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <QUuid>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <strings.h>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <sql.h>
#include <sqlext.h>
#include <thread>
#include <type_traits>
#include <unistd.h>

namespace db {

namespace {

using std::chrono::seconds;

// How long a request may go on past its limit once it was cancelled, before it is given up.
constexpr seconds kGrace{2};

// The statement handle behind a query, or null.
SQLHANDLE statementHandle(const QSqlQuery& q) {
    const QSqlResult* r = q.result();
    const QVariant h = r ? r->handle() : QVariant();
    if (!h.isValid() || qstrcmp(h.typeName(), "SQLHANDLE") != 0) return nullptr;
    return *static_cast<const SQLHANDLE*>(h.constData());
}

// The SQLSTATE of the first diagnostic record the driver left on a statement handle; the
// driver's message text alone cannot tell a refusal from a failure.
QString statementState(const QSqlQuery& q) {
    SQLHANDLE stmt = statementHandle(q);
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
// HYT00. Answers whether the driver keeps the limit (reads it back); where it does not, the
// backend cancels the statement itself.
bool setQueryTimeout(SQLHANDLE stmt, int limit) {
    if (!stmt) return false;
    if (!SQL_SUCCEEDED(SQLSetStmtAttr(stmt, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(SQLULEN(limit)), 0)))
        return false;
    SQLULEN kept = 0;
    return SQL_SUCCEEDED(SQLGetStmtAttr(stmt, SQL_ATTR_QUERY_TIMEOUT, &kept, 0, nullptr)) && kept == SQLULEN(limit);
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

// Set once a request was given up: its thread is left in the driver, which may keep the other
// connections' requests waiting until it returns.
std::atomic<bool> anyGivenUp{false};

// The process ends at once once a request was given up: the thread left in the driver must
// not meet the driver's and Qt's clean-up at exit (which would wait for it, or crash).
void endAtOnce(int status, void*) {
    std::fflush(nullptr);
    ::_exit(status);
}

// One thread runs every request of a connection (Qt's connection belongs to the thread that
// made it), so that the caller can stop waiting for one the driver does not end in time.
class Worker {
public:
    Worker() : thread_([this] { loop(); }) {}
    ~Worker() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    std::future<void> post(std::function<void()> job) {
        auto task = std::make_shared<std::packaged_task<void()>>(std::move(job));
        std::future<void> done = task->get_future();
        {
            std::lock_guard lock(mutex_);
            jobs_.push_back([task] { (*task)(); });
        }
        wake_.notify_one();
        return done;
    }
    // The thread is left in the driver: it is let go, and this object with it (never freed).
    void abandon() {
        anyGivenUp = true;
        thread_.detach();
        static std::once_flag registered;
        std::call_once(registered, [] { on_exit(endAtOnce, nullptr); });
    }

private:
    void loop() {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
                if (jobs_.empty()) return;
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            job();
        }
    }
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    bool stop_ = false;
    std::thread thread_;
};

class OdbcBackend : public Backend {
public:
    OdbcBackend(const QString& name, const ConnectionSettings& s, const QString& password)
        : connName_(name + "-" + QUuid::createUuid().toString(QUuid::WithoutBraces)),
          loginTimeout_(s.loginTimeout),
          statementTimeout_(s.statementTimeout),
          worker_(new Worker) {
        // What the job leaves is shared with it: a job given up may end after this returns.
        struct Login {
            QString failure;
            bool requestTimeoutKept = false;
            QSqlDatabase* kept = nullptr;
        };
        auto login = std::make_shared<Login>();
        const bool inTime = await(
            [login, s, password, conn = connName_] {
                QSqlDatabase d = QSqlDatabase::addDatabase("QODBC", conn);
                d.setDatabaseName(s.dataSource);
                d.setUserName(s.user);
                d.setPassword(password);
                // Our own bounds: the login, and every request on the connection but a
                // statement's run, which the statement's own timeout bounds.
                d.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1;SQL_ATTR_CONNECTION_TIMEOUT=%1")
                                        .arg(s.loginTimeout));
                if (!d.open()) {
                    login->failure = d.lastError().text();
                    d = QSqlDatabase();
                    QSqlDatabase::removeDatabase(conn);
                    return;
                }
                login->requestTimeoutKept = connectionTimeoutKept(d);
                // One more handle on the connection, let go only by a clean close: Qt's own
                // clean-up at exit then never disconnects a connection that was given up
                // (that would wait for the request left in the driver).
                login->kept = new QSqlDatabase(d);
            },
            s.loginTimeout, false, [] {});
        if (!inTime)
            throw Error(QStringLiteral("the data source '%1' did not answer within the login timeout "
                                       "(TAVIX_ODBC_LOGIN_TIMEOUT, %2 s)").arg(s.dataSource).arg(s.loginTimeout),
                        {}, QStringLiteral("08001"));
        if (!login->failure.isEmpty()) {
            delete worker_;
            worker_ = nullptr;
            throw Error(login->failure, {}, QStringLiteral("08001"));
        }
        requestTimeoutKept_ = login->requestTimeoutKept;
        kept_ = login->kept;
    }
    ~OdbcBackend() override {
        if (!worker_) return;   // given up: its thread and connection stay as they are
        if (anyGivenUp) {
            // Closing could wait for the request left in the driver: the connection is left
            // for the end of the process.
            worker_->abandon();
            return;
        }
        const bool inTime = await(
            [name = connName_, kept = kept_] {
                delete kept;
                { QSqlDatabase::database(name, false).close(); }
                QSqlDatabase::removeDatabase(name);
            },
            loginTimeout_, requestTimeoutKept_, [] {});
        if (inTime) delete worker_;
    }
    server::Result execute(const QString& sql, const QVariantList& params) override {
        live(sql);
        struct Run {
            server::Result result;
            std::atomic<SQLHANDLE> stmt{nullptr};
            std::atomic<bool> kept{false};
        };
        auto run = std::make_shared<Run>();
        bool cancelled = false;
        const bool inTime = await(
            [run, sql, params, conn = connName_, limit = statementTimeout_] {
                QSqlQuery q(QSqlDatabase::database(conn, false));
                q.setForwardOnly(true);
                if (!q.prepare(sql)) throw statementError(q, sql);
                run->stmt = statementHandle(q);
                run->kept = setQueryTimeout(run->stmt, limit);
                for (int i = 0; i < params.size(); ++i) q.bindValue(i, params[i]);
                if (!q.exec()) throw statementError(q, sql);
                server::Result& r = run->result;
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
                run->stmt = nullptr;
            },
            statementTimeout_, [run] { return run->kept.load(); },
            [&] {
                // Past its time and the driver does not end it: cancelled, and reported as
                // the timeout it is.
                cancelled = true;
                if (SQLHANDLE h = run->stmt.load()) SQLCancel(h);
            },
            sql, &cancelled);
        if (!inTime) throw timeout(sql);
        return std::move(run->result);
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
            auto ok = std::make_shared<bool>(false);
            request(QStringLiteral("BEGIN"), [ok, conn = connName_] { *ok = QSqlDatabase::database(conn, false).transaction(); });
            if (!*ok) return false;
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
        auto failed = std::make_shared<std::optional<QSqlError>>();
        request(QStringLiteral("COMMIT"), [failed, conn = connName_] {
            QSqlDatabase d = QSqlDatabase::database(conn, false);
            if (!d.commit()) *failed = d.lastError();
        });
        if (const auto& e = *failed)
            throw Error(e->text(), QStringLiteral("COMMIT"),
                        e->type() == QSqlError::ConnectionError ? QStringLiteral("08S01") : QStringLiteral("40000"));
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
        request(QStringLiteral("ROLLBACK"), [conn = connName_] { QSqlDatabase::database(conn, false).rollback(); });
    }
    int connectionNumber() override {
        const server::Result r = execute("SELECT connection_property('Number')", {});
        return r.rows.isEmpty() ? 0 : r.rows[0].value(0).toInt();
    }

private:
    // Whether the driver keeps the bound of the requests other than a statement's run.
    static bool connectionTimeoutKept(const QSqlDatabase& d) {
        const QVariant h = d.driver() ? d.driver()->handle() : QVariant();
        if (!h.isValid() || qstrcmp(h.typeName(), "SQLHANDLE") != 0) return false;
        SQLHANDLE dbc = *static_cast<const SQLHANDLE*>(h.constData());
        SQLULEN kept = 0;
        return dbc && SQL_SUCCEEDED(SQLGetConnectAttr(dbc, SQL_ATTR_CONNECTION_TIMEOUT, &kept, 0, nullptr)) && kept > 0;
    }

    // A request other than a statement (a transaction's begin, commit or rollback), bounded
    // by the login timeout.
    void request(const QString& what, const std::function<void()>& job) {
        live(what);
        if (!await(job, loginTimeout_, requestTimeoutKept_, [] {})) throw timeout(what, loginTimeout_);
    }

    // Runs `job` on the worker and waits for it: `limit` seconds, and as long again as the
    // driver needs to report its own timeout where it keeps the limit. Past that `onLate` runs
    // (a cancel), and the job has kGrace more; a job still running then is given up with its
    // worker, and the connection with it. Answers false then; rethrows the job's exception
    // otherwise (as the timeout when `cancelled` says the job was cancelled).
    template <class Kept>
    bool await(const std::function<void()>& job, int limit, Kept driverKeepsIt, const std::function<void()>& onLate,
               const QString& sql = {}, const bool* cancelled = nullptr) {
        std::future<void> done = worker_->post(job);
        const auto started = std::chrono::steady_clock::now();
        bool late = false;
        for (;;) {
            if (done.wait_for(std::chrono::milliseconds(100)) == std::future_status::ready) break;
            const bool keeps = [&] {
                if constexpr (std::is_invocable_v<Kept>) return bool(driverKeepsIt());
                else return bool(driverKeepsIt);
            }();
            const auto due = seconds(limit) + (keeps ? kGrace : seconds(0));
            if (std::chrono::steady_clock::now() - started < due) continue;
            late = true;
            onLate();
            if (done.wait_for(kGrace) == std::future_status::ready) break;
            worker_->abandon();
            worker_ = nullptr;
            return false;
        }
        try {
            done.get();
        } catch (const Error&) {
            if (late && cancelled && *cancelled) throw timeout(sql);
            throw;
        }
        return true;
    }

    Error timeout(const QString& sql, int limit = 0) const {
        return Error(QStringLiteral("Timeout expired: the request ran past %1 s and was cancelled (%2)")
                         .arg(limit ? limit : statementTimeout_)
                         .arg(limit ? QStringLiteral("TAVIX_ODBC_LOGIN_TIMEOUT") : QStringLiteral("TAVIX_ODBC_STATEMENT_TIMEOUT")),
                     sql, QStringLiteral("HYT00"));
    }

    // A connection given up after a timeout takes no more requests.
    void live(const QString& sql) const {
        if (!worker_)
            throw Error(QStringLiteral("the connection was given up after a request that did not end in time"),
                        sql, QStringLiteral("08S01"));
    }

    QString connName_;
    int loginTimeout_;
    int statementTimeout_;
    bool requestTimeoutKept_ = false;
    Worker* worker_;   // null once given up
    QSqlDatabase* kept_ = nullptr;
    int depth_ = 0;
};

}  // namespace

}  // namespace db

extern "C" __attribute__((visibility("default"))) db::Backend* vixOdbcBackend(
    const QString& name, const db::ConnectionSettings& s, const QString& password) {
    return new db::OdbcBackend(name, s, password);
}
static_assert(std::is_same_v<decltype(&vixOdbcBackend), db::OdbcEntry>);

// The driver manager looks a data source's name up ignoring case, user data sources before
// system ones: the first it lists that equals `typed` so is the one a connection reaches.
extern "C" __attribute__((visibility("default"))) void vixOdbcSourceName(const QString& typed, QString* resolved) {
    *resolved = typed;
    SQLHENV env = SQL_NULL_HENV;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env))) return;
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    const QByteArray wanted = typed.toLocal8Bit();
    SQLCHAR name[1024];
    SQLCHAR description[2];
    SQLSMALLINT nameLength = 0, descriptionLength = 0;
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    while (SQL_SUCCEEDED(SQLDataSources(env, direction, name, sizeof name, &nameLength, description,
                                        sizeof description, &descriptionLength))) {
        direction = SQL_FETCH_NEXT;
        const char* listed = reinterpret_cast<const char*>(name);
        if (nameLength < SQLSMALLINT(sizeof name) && ::strcasecmp(listed, wanted.constData()) == 0) {
            *resolved = QString::fromLocal8Bit(listed);
            break;
        }
    }
    SQLFreeHandle(SQL_HANDLE_ENV, env);
}
static_assert(std::is_same_v<decltype(&vixOdbcSourceName), db::OdbcSourceNameEntry>);
