#include "server_fixture.h"
#include "server/engine.h"

#include <QFile>

using testing_support::ServerTest;

namespace {

class DispatchTest : public ServerTest {};

TEST_F(DispatchTest, DataStatementsRunAfterThePrePass) {
    exec("create table \"DBA\".\"post\" (code varchar(10) not null, name varchar(40), primary key (code))");
    exec("insert into \"DBA\".\"post\" values ('a\\nb', 'x')");
    EXPECT_EQ(exec("select code from dba.post").rows[0][0].toString(), "a\nb");
    exec("insert into DBA.post (code, name) values (?, ?)", {"c:\\tavix\\x", "한글이름"});
    EXPECT_EQ(one("select name from post where code = ?", {"C:\\TAVIX\\X"}), "한글이름");
    EXPECT_EQ(exec("update dba.post set name = 'y' where code like 'a%'").rowsAffected, 1);
    EXPECT_EQ(exec("delete from DBA.post").rowsAffected, 2);
    const server::Result r = exec("SELECT * FROM \"post\" WHERE 1 = 0");
    EXPECT_TRUE(r.isQuery);
    EXPECT_EQ(r.columns, QStringList({"code", "name"}));
}

// A data statement is all or nothing: a row that does not fit undoes the rows before it.
TEST_F(DispatchTest, RowChecksUndoTheWholeStatement) {
    exec("create table src (v varchar(20))");
    exec("create table dst (v varchar(3))");
    exec("insert into src values ('ab')");
    exec("insert into src values ('abcdef')");
    EXPECT_TRUE(refused("insert into dst select v from src").contains("Right truncation"));
    EXPECT_EQ(one("select count(*) from dst"), "0");
    exec("insert into dst values ('ab')");
    EXPECT_TRUE(refused("update dst set v = v || 'cd'").contains("Right truncation"));
    EXPECT_EQ(one("select v from dst"), "ab");
}

TEST_F(DispatchTest, UnservedStatementsFailLoudly) {
    for (const char* sql : {"set option public.x = 1", "call sp_foo()", "rollback", "", "  ;  "}) {
        const QString m = refused(sql);
        EXPECT_FALSE(m.isEmpty()) << sql;
    }
    try {
        exec("frobnicate the table");
        ADD_FAILURE();
    } catch (const server::Error& e) {
        EXPECT_EQ(e.statement(), "frobnicate the table");  // the statement travels with the error
    }
    exec("commit");
}

// A site with a global temporary table: a start's statements read only the tables they name,
// the temporary one among them, never the whole catalogue; the copy still follows its table.
TEST_F(DispatchTest, AGlobalTemporaryTableLeavesTheCatalogueUnread) {
    exec("create global temporary table gt (g_code varchar(6) not null, g_n integer null, primary key (g_code)) "
         "on commit preserve rows");
    exec("create table plain (p_code varchar(6) not null, primary key (p_code))");
    exec("insert into plain values ('p1')");
    conn.reset();   // the file's engine closes with its last connection
    conn = connect();
    const std::shared_ptr<server::Engine> engine = server::Engine::open(file);
    sqlite3* probe = engine->openHandle();
    EXPECT_EQ(one("select p_code from plain"), "p1");
    exec("insert into gt values ('g1', 1)");
    EXPECT_EQ(one("select g_n from gt where g_code = 'G1'"), "1");
    EXPECT_TRUE(refused("insert into gt values ('g1', 2)").contains("not unique"));
    EXPECT_FALSE(engine->catalogCurrent(probe));

    // A later form of the table is the one the copy takes.
    exec("alter table gt add g_memo varchar(10) null");
    exec("insert into gt values ('g2', 2, 'm')");
    EXPECT_EQ(one("select g_memo from gt where g_code = 'g2'"), "m");
    server::Engine::closeHandle(probe);
}

}  // namespace

// A statement that carries a password reaches the statement log with the password masked,
// in memory and in the TAVIX_STATEMENT_LOG file, which only its owner may read.
TEST(StatementLog, PasswordsAreMaskedAndTheFileIsTheOwnersOnly) {
    testing_support::TempDrive drive;
    const QString logFile = drive.root() + "/statements.log";
    qputenv("TAVIX_STATEMENT_LOG", logFile.toUtf8());
    server::clearStatementLog();
    const char* statements[] = {
        "GRANT CONNECT TO kiosk IDENTIFIED BY 'kiosk-s3cret'",
        "grant connect to kiosk identified by kiosk-s3cret",
        "ALTER USER kiosk IDENTIFIED BY \"kiosk-s3cret\"",
        "CONNECT USING 'UID=dba;PWD=kiosk-s3cret'",
    };
    for (const char* sql : statements) server::logStatement(1, QString::fromUtf8(sql), false, "refused");
    qunsetenv("TAVIX_STATEMENT_LOG");
    for (const auto& s : server::statementLog()) {
        EXPECT_FALSE(s.sql.contains("s3cret")) << s.sql.toStdString();
        EXPECT_TRUE(s.sql.contains("****")) << s.sql.toStdString();
    }
    QFile f(logFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_FALSE(text.contains("s3cret"));
    EXPECT_EQ(text.count('\n'), 4);
    EXPECT_EQ(QFile::permissions(logFile).toInt() & 0x0077, 0);   // no group or other bits
}

// Every form that carries a password, masked where it stands and nothing else touched.
TEST(Secrets, PasswordsOfEveryFormAreMasked) {
    const struct {
        const char* sql;
        const char* shown;
    } cases[] = {
        {"GRANT CONNECT TO bob IDENTIFIED BY sekrit99", "GRANT CONNECT TO bob IDENTIFIED BY ****"},
        {"grant connect to bob identified by sekrit99;", "grant connect to bob identified by ****;"},
        {"GRANT CONNECT TO a, b IDENTIFIED BY p1, 'p 2'", "GRANT CONNECT TO a, b IDENTIFIED BY ****, ****"},
        {"GRANT CONNECT TO a,b IDENTIFIED BY p1,p2", "GRANT CONNECT TO a,b IDENTIFIED BY ****,****"},
        {"CREATE USER bob IDENTIFIED BY 'it''s secret'", "CREATE USER bob IDENTIFIED BY ****"},
        {"ALTER USER bob IDENTIFIED\n  BY \"q\" FORCE PASSWORD CHANGE ON", "ALTER USER bob IDENTIFIED\n  BY **** FORCE PASSWORD CHANGE ON"},
        {"GRANT CONNECT TO bob IDENTIFIED BY 'unterminated rest", "GRANT CONNECT TO bob IDENTIFIED BY ****"},
        {"GRANT CONNECT TO bob IDENTIFIED BY ENCRYPTED '\\x01\\x02'", "GRANT CONNECT TO bob IDENTIFIED BY ENCRYPTED ****"},
        // Comments stand between the words as blanks do, and are no passwords themselves.
        {"GRANT CONNECT TO dba IDENTIFIED /*c*/ BY 'pw'", "GRANT CONNECT TO dba IDENTIFIED /*c*/ BY ****"},
        {"GRANT CONNECT TO dba IDENTIFIED -- c\nBY 'pw'", "GRANT CONNECT TO dba IDENTIFIED -- c\nBY ****"},
        {"GRANT CONNECT TO dba IDENTIFIED // c\n BY pw", "GRANT CONNECT TO dba IDENTIFIED // c\n BY ****"},
        {"GRANT CONNECT TO dba IDENTIFIED /*x*/ BY /*y*/ 'pw'", "GRANT CONNECT TO dba IDENTIFIED /*x*/ BY /*y*/ ****"},
        {"GRANT CONNECT TO dba IDENTIFIED/*x*/BY/*y*/pw/*z*/", "GRANT CONNECT TO dba IDENTIFIED/*x*/BY/*y*/****/*z*/"},
        {"GRANT CONNECT TO dba IDENTIFIED BY'pw'", "GRANT CONNECT TO dba IDENTIFIED BY****"},
        {"GRANT CONNECT TO a, b IDENTIFIED BY p1 /* it's */ , -- x\n p2", "GRANT CONNECT TO a, b IDENTIFIED BY **** /* it's */ , -- x\n ****"},
        {"GRANT CONNECT TO a IDENTIFIED BY /*a*/ ENCRYPTED /*b*/ '\\x01'", "GRANT CONNECT TO a IDENTIFIED BY /*a*/ ENCRYPTED /*b*/ ****"},
        {"GRANT CONNECT TO a IDENTIFIED BY p1--c", "GRANT CONNECT TO a IDENTIFIED BY ****--c"},
        // A password typed unquoted in several words: each word up to the statement's end, but
        // the clauses that may follow a password.
        {"GRANT CONNECT TO a IDENTIFIED BY word1 word2", "GRANT CONNECT TO a IDENTIFIED BY **** ****"},
        {"GRANT CONNECT TO a IDENTIFIED BY one two three; SELECT 1", "GRANT CONNECT TO a IDENTIFIED BY **** **** ****; SELECT 1"},
        {"CREATE USER a IDENTIFIED BY two words LOGIN POLICY lp", "CREATE USER a IDENTIFIED BY **** **** LOGIN POLICY lp"},
        {"ALTER USER a IDENTIFIED BY pw force password change on", "ALTER USER a IDENTIFIED BY **** force password change on"},
        {"CONNECT USING 'UID=dba;PWD=kiosk;ENG=x'", "CONNECT USING 'UID=dba;PWD=****;ENG=x'"},
        {"CREATE SERVER s CLASS 'SAODBC' USING 'dsn=x; password = \"a b\"'", "CREATE SERVER s CLASS 'SAODBC' USING 'dsn=x; password = ****'"},
        // A connection string's value whole, by its grammar: to the ';' with its blanks, a
        // braced one to its closing brace ("}}" is one), a quoted one with its doubled quotes;
        // in a string literal, whose own doubled quotes stand for one.
        {"CONNECT USING 'UID=dba;PWD=a b;ENG=x'", "CONNECT USING 'UID=dba;PWD=****;ENG=x'"},
        {"CONNECT USING 'UID=dba;PWD=a b '", "CONNECT USING 'UID=dba;PWD=**** '"},
        {"CONNECT USING 'UID=dba;PWD={a;b};ENG=x'", "CONNECT USING 'UID=dba;PWD=****;ENG=x'"},
        {"CONNECT USING 'UID=dba;PWD={a}};b};ENG=x'", "CONNECT USING 'UID=dba;PWD=****;ENG=x'"},
        {"CONNECT USING 'UID=dba;PWD={a;b'", "CONNECT USING 'UID=dba;PWD=****'"},
        {"CONNECT USING 'UID=dba;PWD=\"a\"\";b\";ENG=x'", "CONNECT USING 'UID=dba;PWD=****;ENG=x'"},
        {"CONNECT USING 'UID=dba;PWD=''it''''s; x'';ENG=x'", "CONNECT USING 'UID=dba;PWD=****;ENG=x'"},
        {"CONNECT USING 'uid=dba; pwd = x y ; eng=x'", "CONNECT USING 'uid=dba; pwd = **** ; eng=x'"},
        // A driver's message that holds a connection string.
        {"UID=dba;PWD=a b;ENG=x", "UID=dba;PWD=****;ENG=x"},
        {"connect failed: DSN=x;PWD={a b}", "connect failed: DSN=x;PWD=****"},
        // A statement in a string literal has its passwords; a path that holds the words, none.
        {"EXECUTE IMMEDIATE 'CREATE USER u IDENTIFIED BY ''p w'''", "EXECUTE IMMEDIATE 'CREATE USER u IDENTIFIED BY ****'"},
        {"LOAD TABLE t FROM '/data/pwd=1/t.csv'", "LOAD TABLE t FROM '/data/pwd=1/t.csv'"},
        {"LOAD TABLE t FROM 'C:\\dump\\IDENTIFIED BY x\\t.csv' DELIMITED BY ','",
         "LOAD TABLE t FROM 'C:\\dump\\IDENTIFIED BY x\\t.csv' DELIMITED BY ','"},
        {"SELECT 1 FROM t WHERE f = '/pwd=x y' AND g = 'IDENTIFIED BY z'",
         "SELECT 1 FROM t WHERE f = '/pwd=x y' AND g = 'IDENTIFIED BY z'"},
        {"UPDATE t SET user_password = 'x', identified_by = 'y'", "UPDATE t SET user_password = 'x', identified_by = 'y'"},
        {"select * from patient", "select * from patient"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(server::maskSecrets(QString::fromUtf8(c.sql)), QString::fromUtf8(c.shown)) << c.sql;
}

// An error about a statement never carries its password: not in the message (where a server
// may quote it), not in the statement, not in what(); so no box, log or stderr line made from
// it can show it. The ODBC path makes its errors the same way.
TEST(Secrets, ErrorsOfAStatementWithAPasswordHideIt) {
    const QString sql = "GRANT CONNECT TO bob IDENTIFIED BY 'sek rit9', a";
    const server::Error driver("Syntax error near 'sek rit9' on line 1; near a; Bad 'a'", sql, "42000");
    EXPECT_EQ(driver.message(), "Syntax error near '****' on line 1; near ****; Bad '****'");
    EXPECT_EQ(driver.statement(), "GRANT CONNECT TO bob IDENTIFIED BY ****, ****");
    EXPECT_FALSE(QString::fromUtf8(driver.what()).contains("sek"));
    EXPECT_EQ(driver.sqlState(), "42000");
    // A braced value as the server may quote it: what its braces stand for.
    EXPECT_EQ(server::Error("Login for 'a;}b' failed", "CONNECT USING 'UID=dba;PWD={a;}}b}'").message(),
              "Login for '****' failed");
    // Words that only contain a password stay as they are.
    EXPECT_EQ(server::Error("Statement not supported by this server", sql).message(),
              "Statement not supported by this server");
}

TEST_F(DispatchTest, AFailedStatementWithAPasswordReachesNoTextInTheClear) {
    server::clearStatementLog();
    for (const char* sql : {"GRANT CONNECT TO bob IDENTIFIED BY sekrit99", "CREATE USER bob IDENTIFIED BY sekrit99",
                            "ALTER USER bob IDENTIFIED BY sekrit99 junk (", "GRANT CONNECT TO bob IDENTIFIED BY 'sekrit99",
                            "GRANT CONNECT TO bob IDENTIFIED /*c*/ BY 'sekrit99' junk (",
                            "GRANT CONNECT TO bob IDENTIFIED -- c\n BY /*x*/ sekrit99 junk ("}) {
        try {
            exec(sql);
            ADD_FAILURE() << sql;
        } catch (const server::Error& e) {
            const QString all = e.message() + e.statement() + QString::fromUtf8(e.what());
            EXPECT_FALSE(all.contains("sekrit99")) << all.toStdString();
            EXPECT_TRUE(e.statement().contains("****")) << sql;
        }
    }
    const auto log = server::statementLog();
    ASSERT_EQ(log.size(), 6);
    for (const auto& s : log) EXPECT_FALSE((s.sql + s.error).contains("sekrit99")) << s.sql.toStdString();
}
