// Refusal or failure, from the states and words of the embedded server and of ODBC drivers,
// and through a real ODBC driver (SQLite's) where one is installed.
#include "db/error_class.h"
#include "db/odbc_backend.h"
#include "server/server.h"
#include "support/test_support.h"

#include <QFile>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

using db::ErrorClass;
using db::FailureKind;

struct Case {
    const char* state;
    const char* text;
    FailureKind kind;
};

const Case kCases[] = {
    // The embedded server names no state for its refusals: its words tell, and only the words
    // of a refusal make one.
    {"", "Table 'x' not found", FailureKind::Refusal},
    {"", "Item 'x' already exists", FailureKind::Refusal},
    {"", "Primary key or unique index for table 'x' is not unique (line 2 of the data file)", FailureKind::Refusal},
    {"", "Primary key for table 'x' is not unique", FailureKind::Refusal},
    {"", "Index 'u' for table 'x' would not be unique", FailureKind::Refusal},
    {"", "Trigger 'g2' of table 'x' fires AFTER UPDATE OF with ORDER 1, as trigger 'g1' does", FailureKind::Refusal},
    {"", "No primary key value for foreign key 'f' in table 'c' (line 2 of the data file)", FailureKind::Refusal},
    {"", "Primary key for row in table 'p' is referenced by foreign key 'f' in table 'c'", FailureKind::Refusal},
    // A function the server does not have is not found; one of its own it does not serve is
    // a failure of the embedded server.
    {"", "Procedure 'nosuch' not found", FailureKind::Refusal},
    {"", "The function 'REVERSE' is not supported by the embedded server", FailureKind::Other},
    // A data file that cannot be read as rows is refused as a row that does not fit is.
    {"", "a quoted field is not closed (line 3 of the data file)", FailureKind::Refusal},
    {"", "text follows a closing quote (line 1 of the data file)", FailureKind::Refusal},
    {"", "the file is neither UTF-8 nor CP949 text (line 3 of the data file)", FailureKind::Refusal},
    {"", "the CP949 code page is not available (line 0 of the data file)", FailureKind::Other},
    {"", "Syntax error near 'tabel'", FailureKind::Other},
    {"", "IF NOT EXISTS is not supported by the embedded server", FailureKind::Other},
    {"", "internal error: overlapping rewrite", FailureKind::Other},
    {"", "Unable to create database /x/y.db: No such file or directory", FailureKind::Other},
    {"", "Specified database not found: /x/y.db", FailureKind::Other},
    {"", "Parameter 'code' has no value", FailureKind::Other},
    {"", "Field 'x' not found", FailureKind::Other},
    {"", "Syntax error near 'Table 'x' not found'", FailureKind::Other},
    // The embedded server gives each failure of its own a state: a text without one names no
    // kind by its words, which may hold a site's folders.
    {"", "database is locked", FailureKind::Other},
    {"", "Cannot create the backup directory '/srv/locked/readonly/20111005': Permission denied", FailureKind::Other},
    {"", "", FailureKind::Other},
    // ODBC 3 and 2: exists already, not found, duplicate key.
    {"42S01", "Base table or view already exists", FailureKind::Refusal},
    {"42S02", "Table 'x' not found", FailureKind::Refusal},
    {"42S11", "", FailureKind::Refusal},
    {"42S12", "", FailureKind::Refusal},
    {"42S21", "Column already exists", FailureKind::Refusal},
    {"42S22", "Column 'c' not found", FailureKind::Refusal},
    {"S0001", "", FailureKind::Refusal},
    {"S0022", "", FailureKind::Refusal},
    {"23000", "Primary key for table 'x' is not unique", FailureKind::Refusal},
    {"23505", "Index 'i' for table 'x' would not be unique", FailureKind::Refusal},
    // SQL Anywhere's own states for them.
    {"52010", "Item 'x' already exists", FailureKind::Refusal},
    {"42W33", "Table 'x' not found", FailureKind::Refusal},
    {"52003", "Column 'c' not found", FailureKind::Refusal},
    {"23W01", "Primary key for table 'x' is not unique", FailureKind::Refusal},
    // The generic states: the driver's words tell (SQLite's ODBC driver words).
    {"HY000", "table x already exists (1)", FailureKind::Refusal},
    {"S1000", "no such table: x (1)", FailureKind::Refusal},
    {"HY000", "no such column: c (1)", FailureKind::Refusal},
    {"HY000", "UNIQUE constraint failed: x.a (19)", FailureKind::Refusal},
    {"S1000", "database is locked (5)", FailureKind::LockTimeout},
    {"HY000", "database table is locked (6)", FailureKind::LockTimeout},
    {"HY000", "database or disk is full (13)", FailureKind::DiskFull},
    {"HY000", "disk I/O error (10)", FailureKind::Io},
    {"HY000", "database disk image is malformed (11)", FailureKind::Damaged},
    {"S1000", "near \"tabel\": syntax error (1)", FailureKind::Other},
    // A path or a quoted name in the driver's words tells nothing of the kind.
    {"HY000", "unable to open database file /srv/locked/tavix.db (14)", FailureKind::Other},
    {"HY000", "cannot write C:\\readonly\\backup (14)", FailureKind::Other},
    {"HY000", "no such table: 'readonly' (1)", FailureKind::Refusal},
    {"HY000", "disk I/O error on /srv/locked/x (10)", FailureKind::Io},
    {"HY000", "", FailureKind::Other},
    // Everything else is a failure: parse errors, values refused, the server's trouble.
    {"42000", "Syntax error near 'tabel'", FailureKind::Other},
    {"37000", "Syntax error or access violation", FailureKind::Other},
    // The data says no: a NULL, a foreign key without its row, a value that does not fit.
    {"22001", "Right truncation of string data", FailureKind::Refusal},
    {"22018", "Invalid character value for cast", FailureKind::Refusal},
    {"23502", "Column 'c' in table 'x' cannot be NULL", FailureKind::Refusal},
    {"23503", "No primary key value for foreign key 'f' in table 'x'", FailureKind::Refusal},
    {"22012", "Division by zero", FailureKind::Other},
    {"08W01", "Connection was terminated", FailureKind::ConnectionLost},
    {"08S01", "Communication link failure", FailureKind::ConnectionLost},
    {"40001", "database is locked: another connection held its lock", FailureKind::LockTimeout},
    {"42W18", "User 'DBA' has the row in 'x' locked", FailureKind::LockTimeout},
    {"HYT00", "Timeout expired", FailureKind::Timeout},
    {"S1T00", "Timeout expired", FailureKind::Timeout},
    {"53100", "database or disk is full", FailureKind::DiskFull},
    {"40W03", "Disk full: transaction rolled back", FailureKind::DiskFull},
    {"HY001", "Memory allocation error", FailureKind::NoMemory},
    // SQL Anywhere's class 53: a value that does not convert is the data refused; the other
    // states of the class are failures, named by their words.
    {"53018", "[SQL Anywhere]Cannot convert 'abc' to a numeric", FailureKind::Refusal},
    {"53002", "[SQL Anywhere]Wrong number of values for INSERT", FailureKind::Other},
    {"53300", "too many connections", FailureKind::Other},
    {"53000", "out of memory", FailureKind::NoMemory},
    {"58030", "disk I/O error", FailureKind::Io},
    {"40W04", "I/O error: transaction rolled back", FailureKind::Io},
    {"58000", "attempt to write a readonly database", FailureKind::Damaged},
    {"HY008", "Operation canceled", FailureKind::Interrupted},
};

TEST(ErrorClass, OnlyExistsNotFoundAndDuplicateAreRefusals) {
    for (const Case& c : kCases) {
        const db::Error e(QString::fromUtf8(c.text), QStringLiteral("create table x (a int)"),
                          QString::fromLatin1(c.state));
        SCOPED_TRACE(std::string(c.state) + " " + c.text);
        EXPECT_EQ(db::failureKind(e), c.kind);
        const ErrorClass expected = c.kind == FailureKind::Refusal ? ErrorClass::Refusal : ErrorClass::Failure;
        EXPECT_EQ(db::classify(e), expected);
        EXPECT_EQ(db::isRefusal(e), expected == ErrorClass::Refusal);
    }
    EXPECT_FALSE(db::isRefusal(std::runtime_error("not a database error")));
}

// The embedded server's own texts, met by running real statements: what exists already, what
// is not there, a duplicate key and a row the data refuses are refusals; what it cannot parse,
// does not support or cannot run is a failure.
TEST(ErrorClassEmbedded, TheServersRefusalsAreRefusalsAndEverythingElseAFailure) {
    QTemporaryDir dir;
    const QString file = dir.path() + "/site.db";
    server::createDatabase(file, "pw-class");
    auto c = server::Connection::connect(file, "dba", "pw-class");
    for (const char* sql : {
             "create table waitendo (jnw_regno integer not null, jnw_kwa varchar(3) null, primary key (jnw_regno))",
             "create table endoch (jnc_regno integer not null, jnc_seq smallint not null, jnc_kwa varchar(3) null, "
             "jnc_memo varchar(4) null, primary key (jnc_regno, jnc_seq))",
             "create table ipst (ois_regno integer not null, ois_ptno varchar(15) null)",
             "create index endoch_idx1 on endoch (jnc_kwa)",
             "create trigger endoch_tr after insert on endoch referencing new as n for each row begin "
             "update waitendo set jnw_kwa = n.jnc_kwa where jnw_regno = n.jnc_regno end",
             "insert into waitendo values (1, '01')",
             "insert into endoch values (1, 1, null, null)",
             "insert into endoch values (9, 1, null, null)",
             "insert into ipst values (1, null)",
         })
        c->execute(QString::fromUtf8(sql));

    struct Case {
        const char* sql;
        ErrorClass expected;
    };
    const Case cases[] = {
        // exists already
        {"create table endoch (a integer)", ErrorClass::Refusal},
        {"alter table endoch add jnc_kwa varchar(3) null", ErrorClass::Refusal},
        {"create index endoch_idx1 on endoch (jnc_memo)", ErrorClass::Refusal},
        {"alter table endoch add primary key (jnc_regno)", ErrorClass::Refusal},
        {"create trigger endoch_tr after insert on endoch referencing new as n for each row begin "
         "update waitendo set jnw_kwa = n.jnc_kwa where jnw_regno = n.jnc_regno end",
         ErrorClass::Refusal},
        // not found
        {"drop table no_such_table", ErrorClass::Refusal},
        {"alter table no_such_table add x integer null", ErrorClass::Refusal},
        {"alter table endoch delete no_such_column", ErrorClass::Refusal},
        {"alter table ipst delete primary key", ErrorClass::Refusal},
        {"alter table endoch delete foreign key no_such_fk", ErrorClass::Refusal},
        {"drop index endoch.no_such_index", ErrorClass::Refusal},
        {"drop trigger no_such_trigger", ErrorClass::Refusal},
        {"drop view no_such_view", ErrorClass::Refusal},
        {"drop function no_such_function", ErrorClass::Refusal},
        {"select no_such_function(1) from endoch", ErrorClass::Refusal},
        {"select no_such_column from endoch", ErrorClass::Refusal},
        {"insert into endoch (jnc_regno, jnc_seq, no_such_column) values (2, 1, 'a')", ErrorClass::Refusal},
        {"update endoch key join waitendo set jnc_kwa = jnw_kwa", ErrorClass::Refusal},
        {"alter table endoch add foreign key endoch_fk (jnc_regno) references ipst (ois_regno)", ErrorClass::Refusal},
        // duplicate; the data says no
        {"insert into waitendo values (1, '02')", ErrorClass::Refusal},
        {"alter table endoch add foreign key waitendo_fk (jnc_regno) references waitendo (jnw_regno)",
         ErrorClass::Refusal},   // row 9 has no work list
        {"alter table ipst modify ois_ptno not null", ErrorClass::Refusal},
        {"insert into endoch values (3, 1, null, 'far too long')", ErrorClass::Refusal},
        {"insert into endoch values (3, 1, null, null, null)", ErrorClass::Failure},
        {"insert into waitendo (jnw_regno) values ('many')", ErrorClass::Refusal},
        // what the server cannot parse, does not support or cannot run
        {"alter tabel endoch add jnc_x varchar(3) null", ErrorClass::Failure},
        {"create table endoch2 (a nosuchtype)", ErrorClass::Failure},
        {"create table if not exists endoch (a integer)", ErrorClass::Failure},
        {"create local temporary table tmp_x (a integer)", ErrorClass::Failure},
        {"select reverse(jnc_kwa) from endoch", ErrorClass::Failure},
        {"select * from endoch; select * from waitendo", ErrorClass::Failure},
        {"select 1 / 0 from endoch", ErrorClass::Failure},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.sql);
        try {
            c->execute(QString::fromUtf8(k.sql));
            ADD_FAILURE() << "no error";
        } catch (const db::Error& e) {
            EXPECT_EQ(db::classify(e), k.expected) << e.message().toStdString();
        }
    }
}

// SQLite's ODBC driver (Debian libsqliteodbc) as the driver of the data source: what it says of
// a table that exists, a table that is missing, a duplicate key, a statement it cannot parse and
// a lock held past its timeout falls in the class it means.
constexpr char kSqliteOdbcDriver[] = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";

// The data source "TavixTest" on the SQLite file, in an odbc.ini of `dir` (ODBCINI); the driver
// waits `lockWaitMs` for another program's lock.
bool useSqliteDataSource(const QString& dir, const QString& file, int lockWaitMs) {
    QFile ini(dir + "/odbc.ini");
    if (!ini.open(QIODevice::WriteOnly)) return false;
    ini.write(QStringLiteral("[TavixTest]\nDriver = %1\nDatabase = %2\nTimeout = %3\n")
                  .arg(QLatin1String(kSqliteOdbcDriver), file)
                  .arg(lockWaitMs)
                  .toUtf8());
    ini.close();
    qputenv("ODBCINI", (dir + "/odbc.ini").toLocal8Bit());
    return true;
}

class OdbcDriver : public ::testing::Test {
protected:
    void SetUp() override {
        if (!QFileInfo::exists(QLatin1String(kSqliteOdbcDriver)))
            GTEST_SKIP() << "the SQLite ODBC driver is not installed (scripts/install-deps.sh installs it)";
        file_ = dir_.path() + "/site.db";
        ASSERT_TRUE(useSqliteDataSource(dir_.path(), file_, 300));
        db::ConnectionSettings s;
        s.kind = db::ConnectionSettings::Kind::Odbc;
        s.dataSource = QStringLiteral("TavixTest");
        backend_ = db::makeOdbcBackend(QStringLiteral("AAA"), s, QStringLiteral("unused"));
        backend_->execute(QStringLiteral("create table jin_gubun (jg_code varchar(2) primary key, jg_name varchar(20))"), {});
        backend_->execute(QStringLiteral("insert into jin_gubun values ('01', 'a')"), {});
    }
    void TearDown() override { qunsetenv("ODBCINI"); }

    // The class of the error the statement meets; the test fails when it meets none.
    ErrorClass classOf(const QString& sql) {
        try {
            backend_->execute(sql, {});
        } catch (const db::Error& e) {
            lastText_ = e.message();
            lastState_ = e.sqlState();
            return db::classify(e);
        }
        ADD_FAILURE() << "no error: " << sql.toStdString();
        return ErrorClass::Refusal;
    }

    QTemporaryDir dir_;
    QString file_;
    std::unique_ptr<db::Backend> backend_;
    QString lastText_, lastState_;
};

TEST_F(OdbcDriver, ItsRefusalsAreRefusalsAndItsFailuresFailures) {
    EXPECT_EQ(classOf("create table jin_gubun (jg_code varchar(2))"), ErrorClass::Refusal) << lastText_.toStdString();
    EXPECT_EQ(classOf("drop table no_such_table"), ErrorClass::Refusal) << lastText_.toStdString();
    EXPECT_EQ(classOf("select jg_memo from jin_gubun"), ErrorClass::Refusal) << lastText_.toStdString();
    EXPECT_EQ(classOf("insert into jin_gubun values ('01', 'b')"), ErrorClass::Refusal) << lastText_.toStdString();
    // What the server cannot parse is no refusal: a guarded step meeting it ends the run.
    EXPECT_EQ(classOf("alter tabel jin_gubun add jg_memo varchar(40)"), ErrorClass::Failure) << lastText_.toStdString();

    // Another program holds the write lock past the driver's timeout: "database is locked"
    // under the generic state, a failure.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file_.toUtf8().constData(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; INSERT INTO jin_gubun VALUES ('02', 'c')", nullptr, nullptr, nullptr),
              SQLITE_OK);
    EXPECT_EQ(classOf("insert into jin_gubun values ('03', 'd')"), ErrorClass::Failure) << lastText_.toStdString();
    EXPECT_TRUE(lastText_.contains("locked")) << lastText_.toStdString();
    EXPECT_TRUE(lastState_ == "HY000" || lastState_ == "S1000") << lastState_.toStdString();
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
}

// The SQLite ODBC driver accepts a query timeout, reads it back as 0 and waits for a lock as long
// as its data source says (here 100 s), a cancel notwithstanding. A statement past its limit
// ends in about that time, as the timeout it is.
class OdbcTimeouts : public ::testing::Test {
protected:
    void SetUp() override {
        if (!QFileInfo::exists(QLatin1String(kSqliteOdbcDriver)))
            GTEST_SKIP() << "the SQLite ODBC driver is not installed (scripts/install-deps.sh installs it)";
        file_ = dir_.path() + "/site.db";
        ASSERT_TRUE(useSqliteDataSource(dir_.path(), file_, 100000));
        settings_.kind = db::ConnectionSettings::Kind::Odbc;
        settings_.dataSource = QStringLiteral("TavixTest");
        settings_.loginTimeout = 2;
        settings_.statementTimeout = 2;
        ASSERT_EQ(sqlite3_open(file_.toUtf8().constData(), &other_), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(other_, "CREATE TABLE jin_gubun (jg_code varchar(2))", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    void TearDown() override {
        if (other_) {
            sqlite3_exec(other_, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(other_);
        }
        qunsetenv("ODBCINI");
    }

    QTemporaryDir dir_;
    QString file_;
    db::ConnectionSettings settings_;
    sqlite3* other_ = nullptr;
};

TEST_F(OdbcTimeouts, AStatementPastItsTimeoutIsCancelledAndReportedAsTheTimeout) {
    auto backend = db::makeOdbcBackend(QStringLiteral("AAA"), settings_, QStringLiteral("unused"));
    backend->execute(QStringLiteral("insert into jin_gubun values ('01')"), {});
    ASSERT_EQ(sqlite3_exec(other_, "BEGIN IMMEDIATE; INSERT INTO jin_gubun VALUES ('02')", nullptr, nullptr, nullptr),
              SQLITE_OK);
    QElapsedTimer t;
    t.start();
    try {
        backend->execute(QStringLiteral("insert into jin_gubun values ('03')"), {});
        ADD_FAILURE() << "no error";
    } catch (const db::Error& e) {
        EXPECT_EQ(db::failureKind(e), FailureKind::Timeout) << e.message().toStdString();
        EXPECT_EQ(e.sqlState(), "HYT00");
        EXPECT_TRUE(e.message().contains("TAVIX_ODBC_STATEMENT_TIMEOUT")) << e.message().toStdString();
    }
    EXPECT_GE(t.elapsed(), 1900);
    EXPECT_LT(t.elapsed(), 8000);
    // A connection whose request was given up takes no more: each says so at once.
    t.restart();
    try {
        backend->execute(QStringLiteral("select count(*) from jin_gubun"), {});
    } catch (const db::Error& e) {
        EXPECT_EQ(db::failureKind(e), FailureKind::ConnectionLost) << e.message().toStdString();
    }
    EXPECT_LT(t.elapsed(), 1000);
}

}  // namespace
