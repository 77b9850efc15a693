// Refusal or failure, from the states and words of the embedded server and of ODBC drivers,
// and through a real ODBC driver (SQLite's) where one is installed.
#include "db/error_class.h"
#include "db/odbc_backend.h"
#include "support/test_support.h"

#include <QFile>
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
    // The embedded server names no state for its refusals.
    {"", "Table 'x' not found", FailureKind::Refusal},
    {"", "Item 'x' already exists", FailureKind::Refusal},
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
    {"HY000", "", FailureKind::Other},
    // Everything else is a failure: parse errors, values refused, the server's trouble.
    {"42000", "Syntax error near 'tabel'", FailureKind::Other},
    {"37000", "Syntax error or access violation", FailureKind::Other},
    {"22001", "Right truncation of string data", FailureKind::Other},
    {"23502", "Column 'c' in table 'x' cannot be NULL", FailureKind::Other},
    {"08W01", "Connection was terminated", FailureKind::ConnectionLost},
    {"08S01", "Communication link failure", FailureKind::ConnectionLost},
    {"40001", "database is locked: another connection held its lock", FailureKind::LockTimeout},
    {"42W18", "User 'DBA' has the row in 'x' locked", FailureKind::LockTimeout},
    {"HYT00", "Timeout expired", FailureKind::Timeout},
    {"S1T00", "Timeout expired", FailureKind::Timeout},
    {"53100", "database or disk is full", FailureKind::DiskFull},
    {"40W03", "Disk full: transaction rolled back", FailureKind::DiskFull},
    {"HY001", "Memory allocation error", FailureKind::NoMemory},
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

// SQLite's ODBC driver (Debian libsqliteodbc) as the driver of the data source: what it says of
// a table that exists, a table that is missing, a duplicate key, a statement it cannot parse and
// a lock held past its timeout falls in the class it means.
constexpr char kSqliteOdbcDriver[] = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";

class OdbcDriver : public ::testing::Test {
protected:
    void SetUp() override {
        if (!QFileInfo::exists(QLatin1String(kSqliteOdbcDriver)))
            GTEST_SKIP() << "the SQLite ODBC driver is not installed (scripts/install-deps.sh installs it)";
        file_ = dir_.path() + "/site.db";
        QFile ini(dir_.path() + "/odbc.ini");
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[TavixTest]\nDriver = %1\nDatabase = %2\nTimeout = 300\n")
                      .arg(QLatin1String(kSqliteOdbcDriver), file_)
                      .toUtf8());
        ini.close();
        qputenv("ODBCINI", (dir_.path() + "/odbc.ini").toLocal8Bit());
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

}  // namespace
