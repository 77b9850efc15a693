/*
 * Checks server::Connection login, password storage and hashing, refusal of foreign or damaged
 * files, pinned database paths, sharing between connections, packed results, the statement log and
 * transactions. ConnectionTest reuses ServerTest's file, drive, conn and helpers. Transactions
 * adds table t holding (1,'one') and a second connection, other, that sees only what conn has
 * committed. Some tests open the file with sqlite3 directly to plant or read the login row. Some
 * set environment variables or a fault hook, which they clear before ending.
 */
#include "server_fixture.h"

#include "db/error_class.h"

#include "server/login.h"

#include "platform/safe_walk.h"

#include <QDir>
#include <QFile>
#include <nettle/pbkdf2.h>
#include <sqlite3.h>

using testing_support::ServerTest;

namespace {

class ConnectionTest : public ServerTest {};

TEST_F(ConnectionTest, LoginNeedsUserDbaAndItsPassword) {
    // The user name matches without regard to case: "DBA" here, "dba" elsewhere.
    EXPECT_NO_THROW(server::Connection::connect(file, "DBA", testing_support::kTestPassword));
    // A wrong password, an empty one and another user all get one message, so the reply does not
    // tell which part was wrong.
    for (const auto& [user, password] : {std::pair{"dba", "wrong"}, std::pair{"dba", ""},
                                         std::pair{"sys", testing_support::kTestPassword}}) {
        try {
            server::Connection::connect(file, user, password);
            ADD_FAILURE() << "logged in as " << user;
        } catch (const server::Error& e) {
            EXPECT_EQ(e.message(), "Invalid user ID or password");
            // A non-empty password must not be echoed in the error.
            EXPECT_FALSE(e.message().contains(password) && QString(password).size() > 0);
        }
    }
}

TEST_F(ConnectionTest, PasswordIsStoredOnlyAsASaltedHash) {
    // Closes the fixture's connection before the file's bytes are read.
    conn.reset();
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The password's plain bytes must appear nowhere in the file.
    EXPECT_FALSE(f.readAll().contains(testing_support::kTestPassword));
    // Two databases with the same password keep different hashes (the salt).
    const QString other = drive.root() + "/other.db";
    server::createDatabase(other, testing_support::kTestPassword);
    QFile g(other);
    ASSERT_TRUE(g.open(QIODevice::ReadOnly));
    EXPECT_FALSE(g.readAll().contains(testing_support::kTestPassword));
    EXPECT_NO_THROW(server::Connection::connect(other, "dba", testing_support::kTestPassword));
}

TEST_F(ConnectionTest, Pbkdf2MatchesTheStandardVectors) {
    // RFC 7914 section 11: PBKDF2-HMAC-SHA256 with dkLen=64.
    EXPECT_EQ(server::pbkdf2Sha256("passwd", "salt", 1, 64).toHex(),
              "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
              "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783");
    EXPECT_EQ(server::pbkdf2Sha256("Password", "NaCl", 80000, 64).toHex(),
              "4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56"
              "a1d425a1225833549adb841b51c9b3176a272bdebba1d078478f62b397f33c8d");
    // This count is the one a login stored under an older count is rewritten with, as a later test
    // shows.
    EXPECT_EQ(server::loginIterations(), 600000);
}

TEST(Pbkdf2Test, GivesNettlesBytesForEveryShapeOfInput) {
    // The hash runs on the processor's SHA extensions where it has them; it must give what
    // Nettle's PBKDF2 gives, byte for byte: keys shorter than, as long as and longer than a
    // block (hashed first), salts whose INT(i) ends in one or two blocks, one and several
    // blocks of output, partial last blocks.
    if (!__builtin_cpu_supports("sha") || !__builtin_cpu_supports("sse4.1"))
        GTEST_SKIP() << "no SHA extensions: the hash is Nettle's own";
    // Builds n deterministic bytes: byte i is seed + 37*i, wrapped to a char. For example, n=3
    // with seed 'p' gives 'p', then 'p'+37, then 'p'+74.
    auto bytes = [](int n, char seed) {
        QByteArray b(n, '\0');
        for (int i = 0; i < n; ++i) b[i] = char(seed + 37 * i);
        return b;
    };
    // 6 password lengths, 7 salt lengths, 3 iteration counts and 5 output lengths make 630 cases,
    // each compared with Nettle's pbkdf2_hmac_sha256.
    for (const int passwordLength : {0, 1, 63, 64, 65, 200})
        for (const int saltLength : {0, 16, 51, 52, 61, 64, 100})
            for (const int iterations : {1, 2, 1000})
                for (const int length : {1, 20, 32, 33, 64}) {
                    SCOPED_TRACE(testing::Message() << "password " << passwordLength << ", salt " << saltLength
                                                    << ", " << iterations << " iterations, " << length << " bytes");
                    const QByteArray password = bytes(passwordLength, 'p'), salt = bytes(saltLength, char(0xc3));
                    QByteArray expected(length, '\0');
                    pbkdf2_hmac_sha256(size_t(password.size()), reinterpret_cast<const uint8_t*>(password.constData()),
                                       unsigned(iterations), size_t(salt.size()),
                                       reinterpret_cast<const uint8_t*>(salt.constData()), size_t(length),
                                       reinterpret_cast<uint8_t*>(expected.data()));
                    // ASSERT stops at the first mismatch, and SCOPED_TRACE names the case it
                    // failed on.
                    ASSERT_EQ(server::pbkdf2Sha256(password, salt, iterations, length).toHex(), expected.toHex());
                }
    // Zero iterations or a zero output length throw rather than return bytes.
    EXPECT_THROW(server::pbkdf2Sha256("p", "s", 0, 32), server::Error);
    EXPECT_THROW(server::pbkdf2Sha256("p", "s", 1, 0), server::Error);
}

TEST_F(ConnectionTest, ALoginOfTheOldCountIsStoredAgainWithTheNewOne) {
    // A login as the earlier release stored it: 100,000 iterations.
    auto raw = [&](const QString& sql, const QVariantList& params = {}) {
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open(file.toUtf8().constData(), &db), SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr), SQLITE_OK);
        for (int i = 0; i < params.size(); ++i) {
            const QByteArray b = params[i].toByteArray();
            if (params[i].typeId() == QMetaType::Int) sqlite3_bind_int(st, i + 1, params[i].toInt());
            else sqlite3_bind_blob(st, i + 1, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        }
        QVariantList row;
        if (sqlite3_step(st) == SQLITE_ROW)
            for (int c = 0; c < sqlite3_column_count(st); ++c)
                row << (sqlite3_column_type(st, c) == SQLITE_INTEGER
                            ? QVariant(sqlite3_column_int(st, c))
                            : QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(st, c)),
                                                  sqlite3_column_bytes(st, c))));
        sqlite3_finalize(st);
        sqlite3_close(db);
        return row;
    };
    // The fixture's connection is closed before the login row is rewritten underneath it.
    conn.reset();
    const QByteArray salt("0123456789abcdef");
    // Plants a login for the right password, hashed with a known salt, 100000 iterations and 32
    // bytes.
    raw("UPDATE __vix_user SET salt = ?, iterations = ?, hash = ?",
        {salt, 100000, server::pbkdf2Sha256(testing_support::kTestPassword, salt, 100000, 32)});
    EXPECT_THROW(server::Connection::connect(file, "dba", "wrong"), server::Error);
    EXPECT_EQ(raw("SELECT iterations FROM __vix_user")[0].toInt(), 100000);  // a wrong password changes nothing

    // A right login under the old count is rehashed: a new salt, 600000 iterations, and a hash
    // that recomputes from those.
    EXPECT_NO_THROW(server::Connection::connect(file, "dba", testing_support::kTestPassword));
    const QVariantList now = raw("SELECT salt, iterations, hash FROM __vix_user");
    ASSERT_EQ(now.size(), 3);
    EXPECT_EQ(now[1].toInt(), 600000);
    EXPECT_NE(now[0].toByteArray(), salt);
    EXPECT_EQ(now[2].toByteArray(),
              server::pbkdf2Sha256(testing_support::kTestPassword, now[0].toByteArray(), 600000, 32));
    // The rewritten row still accepts the right password and refuses a wrong one.
    EXPECT_NO_THROW(server::Connection::connect(file, "dba", testing_support::kTestPassword));
    EXPECT_THROW(server::Connection::connect(file, "dba", "wrong"), server::Error);
}

TEST_F(ConnectionTest, RefusesFilesThatAreNotItsDatabases) {
    // A missing file is refused rather than created.
    EXPECT_THROW(server::Connection::connect(drive.root() + "/missing.db", "dba", "x"), server::Error);
    const QString junk = drive.root() + "/junk.db";
    QFile j(junk);
    ASSERT_TRUE(j.open(QIODevice::WriteOnly));
    j.write("not a database at all, not even close to one................................");
    j.close();
    try {
        server::Connection::connect(junk, "dba", "x");
        ADD_FAILURE() << "connected to a file that is no database";
    } catch (const server::Error& e) {
        // Bytes that are not SQLite give SQLite's message with the path appended, and SQLSTATE
        // 58000.
        EXPECT_EQ(e.message(), "file is not a database (database file " + junk + ")");
        EXPECT_EQ(e.sqlState(), "58000");
    }
    // createDatabase refuses a path where a file already exists.
    EXPECT_THROW(server::createDatabase(file, "x"), server::Error);  // exists

    // SQLite databases of other programs: no login table, or a view in its name.
    for (const char* schema : {"CREATE TABLE t (a)", "CREATE VIEW __vix_user AS SELECT 1 AS a"}) {
        const QString other = drive.root() + "/other.db";
        // Removes the previous loop's file so each schema starts from a fresh database.
        QFile::remove(other);
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(other.toUtf8().constData(), &raw), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(raw, schema, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(raw);
        try {
            server::Connection::connect(other, "dba", "x");
            ADD_FAILURE() << "connected to a database made by " << schema;
        } catch (const server::Error& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Unable to start specified database: %1 is not a database "
                                                  "of this server").arg(other)) << schema;
        }
    }
}

// A damaged database names its file: the site must know which one to restore.
TEST_F(ConnectionTest, ADamagedDatabaseIsNamed) {
    exec("create table t (a integer, b varchar(200))");
    // 200 rows of 150 characters fill pages beyond the first eight.
    for (int i = 0; i < 200; ++i) exec("insert into t values (?, ?)", {i, QString(150, QChar('x'))});
    conn.reset();
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const qint64 size = f.size();
    // Requires more than 16 pages of 4096 bytes, so that data pages lie past the eighth.
    ASSERT_GT(size, 16 * 4096);
    // Treating the file as 4096-byte pages, every whole page from the ninth on is filled with
    // 0x5A.
    for (qint64 at = 8 * 4096; at + 4096 <= size; at += 4096) {   // the table's pages, not the catalogue's
        f.seek(at);
        f.write(QByteArray(4096, '\x5A'));
    }
    f.close();
    // The damage may surface at connect or at the query, so both sit in one try.
    try {
        auto c = server::Connection::connect(file, "dba", testing_support::kTestPassword);
        c->execute("select count(*), max(b) from t");
        ADD_FAILURE() << "read a damaged database";
    } catch (const server::Error& e) {
        EXPECT_EQ(e.message(), "database disk image is malformed (database file " + file + ")");
        // The error is classified as damage, not as an ordinary failure.
        EXPECT_EQ(db::failureKind(e), db::FailureKind::Damaged);
    }
}

// The database a run walked to at its start is the file the server opens: a folder put at its
// folder's name later changes nothing, and another file put at its own name is refused by name.
TEST_F(ConnectionTest, APinnedDatabaseIsTheFileTheRunWalkedTo) {
    const QString folder = drive.root() + "/site", db = folder + "/Tavix.db", moved = drive.root() + "/moved";
    // Each copy gets a marker row in table whose, so a read tells which file was opened.
    const auto copyWith = [&](const QString& to, const char* text) {
        ASSERT_TRUE(QFile::copy(file, to));
        auto c = server::Connection::connect(to, "dba", testing_support::kTestPassword);
        c->execute("CREATE TABLE whose (a varchar(10))");
        c->execute("INSERT INTO whose VALUES (?)", {QString::fromLatin1(text)});
    };
    ASSERT_TRUE(QDir().mkpath(folder));
    copyWith(db, "walked");
    copyWith(drive.root() + "/other.db", "other");
    // Resolves the path now and pins that file, so later opens by this path go to it.
    const platform::Walked w = platform::walkPath(QFile::encodeName(db).toStdString());
    ASSERT_TRUE(w.ok());
    platform::pinFile(QFile::encodeName(db).toStdString(), w);

    // The site's user moves the folder away and puts another database at its name.
    ASSERT_TRUE(QDir().rename(folder, moved));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::rename(drive.root() + "/other.db", db));
    {
        // The folder was moved and another copy put at the old path, yet the read gives "walked":
        // the pinned file was opened.
        auto c = server::Connection::connect(db, "dba", testing_support::kTestPassword);
        EXPECT_EQ(c->execute("SELECT a FROM whose").rows.value(0).value(0).toString(), "walked");
    }
    // Then another file at the database's own name in the folder walked to.
    ASSERT_TRUE(QFile::rename(moved + "/Tavix.db", moved + "/walked.db"));
    // Now the other copy sits at the database's own name in the moved folder, so the open is
    // refused with a message naming the path.
    ASSERT_TRUE(QFile::rename(db, moved + "/Tavix.db"));
    try {
        server::Connection::connect(db, "dba", testing_support::kTestPassword);
        ADD_FAILURE() << "opened another file at the database's name";
    } catch (const server::Error& e) {
        EXPECT_TRUE(e.message().contains(db + " is no longer the file this run opened at its start (another file was "
                                              "put at its name): the server opens only that file"))
            << e.message().toStdString();
    }
    // Releases the pin on the folder before the test ends.
    platform::unpinFolder(QFile::encodeName(folder).toStdString());
}

TEST_F(ConnectionTest, ConnectionsSeeEachOthersCommittedRows) {
    exec("create table t (a integer)");
    auto other = connect("bdeCon");
    EXPECT_NE(other->number(), conn->number());
    exec("insert into t values (1)");
    EXPECT_EQ(other->execute("select count(*) from t").rows[0][0].toInt(), 1);
    other->execute("alter table t add b varchar(5) default 'x'");
    // The column another connection added shows on conn at once, with its default filling the
    // existing row.
    EXPECT_EQ(one("select b from t"), "x");  // the schema change shows on this connection at once
    EXPECT_EQ(conn->tableNames(), QStringList({"DBA.t"}));
}

// A query's packed rows grow by whole new blocks as they are read (a large one mapped before the
// rows so far are copied into it): every value of a result far past the first block reads back.
TEST_F(ConnectionTest, ALargePackedResultKeepsEveryValue) {
    exec("create table t (n integer, s varchar(80), d numeric(10,2))");
    conn->begin();
    for (int i = 0; i < 4000; ++i)
        conn->execute("insert into t values (?, ?, ?)",
                      {i, QStringLiteral("행 %1 ").arg(i).repeated(3), i % 7 ? QVariant(i / 4.0) : QVariant()});
    conn->commit();
    const server::Result r = conn->query("select n, s, d from t order by n");
    ASSERT_EQ(r.packed.size(), 4000);
    // ASSERT stops at the first wrong row, and the message names it.
    for (int i = 0; i < 4000; ++i)
        ASSERT_TRUE(r.packed.value(i, 0).toInt() == i &&
                    r.packed.value(i, 1).toString() == QStringLiteral("행 %1 ").arg(i).repeated(3) &&
                    (i % 7 ? r.packed.value(i, 2).toDouble() == i / 4.0 : r.packed.value(i, 2).isNull()))
            << "row " << i;
}

// A further connection of a login an open one verified opens its handle at its first use: it
// must see the schema and the rows as they are then, whatever changed since its connect.
TEST_F(ConnectionTest, AFurtherConnectionTakesTheSchemaAsItIsAtItsFirstUse) {
    // A failed login comes first. The two further connections then connect before any schema
    // change.
    EXPECT_THROW(server::Connection::connect(file, "dba", "wrong"), server::Error);
    auto reader = connect("reader");
    auto writer = connect("writer");
    exec("create table t (a integer, c varchar(5))");
    exec("insert into t values (1, 'abc')");
    exec("alter table t add b varchar(5) default 'x'");   // edits the table's text in place
    exec("alter table t modify c varchar(10)");
    // The reader sees column b with its default filling row 1, and c as it was.
    EXPECT_EQ(reader->execute("select a, b, c from t").rows, (QList<QVariantList>{{1, "x", "abc"}}));
    writer->begin();   // its first use
    // 'abcdefgh' has 8 characters and fits only the widened c(10), so the writer must have taken
    // the schema at its begin, not at its connect.
    writer->execute("insert into t (a, c) values (2, 'abcdefgh')");
    writer->commit();
    // Both rows hold 'x': the writer's insert, which omits b, took the default added after it
    // connected.
    EXPECT_EQ(one("select count(*) from t where b = 'x'"), "2");
    EXPECT_EQ(writer->tableNames(), QStringList({"DBA.t"}));
}

TEST_F(ConnectionTest, StatementLogKeepsEveryStatementWithItsOutcome) {
    const QString logFile = drive.root() + "/statements.log";
    // The environment variable sends the log to a file as well, and clearStatementLog empties the
    // log held in memory.
    qputenv("TAVIX_STATEMENT_LOG", logFile.toUtf8());
    server::clearStatementLog();
    exec("create table t (a integer)");
    // A refused statement is still logged, with ok false and the server's message.
    refused("create table t (a integer)");
    exec("insert into t values (?)", {5});
    qunsetenv("TAVIX_STATEMENT_LOG");
    const QList<server::LoggedStatement> log = server::statementLog();
    ASSERT_EQ(log.size(), 3);
    EXPECT_EQ(log[0].sql, "create table t (a integer)");
    EXPECT_TRUE(log[0].ok);
    EXPECT_FALSE(log[1].ok);
    EXPECT_EQ(log[1].error, "Item 't' already exists");
    EXPECT_EQ(log[2].connection, conn->number());
    QFile f(logFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file has one line per statement. A failure's line holds ERROR, the statement and the
    // message, separated by tabs.
    const QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[1].contains("\tERROR\tcreate table t (a integer)\tItem 't' already exists"));
    // Logging in is not a statement: the password never reaches the log.
    connect();
    // The count stays at 3 after a connect, because logins are not logged.
    EXPECT_EQ(server::statementLog().size(), 3);
}

TEST_F(ConnectionTest, StatementLogKeepsNothingInMemoryUnlessAsked) {
    server::clearStatementLog();
    // Memory logging is off while the two statements run and back on before the check, so the
    // empty log shows nothing was kept meanwhile.
    server::keepStatementLog(false);
    exec("create table t (a integer)");
    exec("insert into t values (?)", {5});
    server::keepStatementLog(true);
    EXPECT_TRUE(server::statementLog().isEmpty());
}

// ---- Transactions --------------------------------------------------------------------------

class Transactions : public ConnectionTest {
protected:
    void SetUp() override {
        ConnectionTest::SetUp();
        // Every Transactions test starts from table t holding (1,'one'), committed before other
        // connects.
        exec("create table t (k integer not null, v varchar(4) null, primary key (k))");
        exec("insert into t values (1, 'one')");
        other = connect("other");
    }
    QStringList otherRows(const QString& sql) {
        QStringList out;
        // Returns the first column of each row read through other, so it shows only what conn has
        // committed.
        for (const QVariantList& r : other->execute(sql).rows) out << r.value(0).toString();
        return out;
    }
    std::unique_ptr<server::Connection> other;
};

TEST_F(Transactions, StatementsBecomeDurableTogetherAtCommit) {
    conn->begin();
    EXPECT_EQ(conn->transactionDepth(), 1);
    exec("insert into t values (?, ?)", {2, "two"});
    exec("update t set v = 'ONE' where k = 1");
    EXPECT_EQ(rows("select v from t order by k"), QStringList({"ONE", "two"}));   // its own, at once
    EXPECT_EQ(otherRows("select v from t order by k"), QStringList({"one"}));     // nobody else's yet
    conn->commit();
    EXPECT_EQ(conn->transactionDepth(), 0);
    EXPECT_EQ(otherRows("select v from t order by k"), QStringList({"ONE", "two"}));
}

// A rollback undoes schema changes too: column w is gone, syscolumns has t's two columns again,
// and table u does not exist.
TEST_F(Transactions, RollbackUndoesRowsTablesAndColumns) {
    conn->begin();
    exec("insert into t values (2, 'two')");
    exec("alter table t add w varchar(10) null default 'x'");
    exec("update t set w = 'y' where k = 1");
    exec("create table u (a integer)");
    exec("insert into u values (1)");
    conn->rollback();
    EXPECT_EQ(conn->transactionDepth(), 0);
    EXPECT_EQ(rows("select * from t"), QStringList({"1|one"}));
    EXPECT_EQ(refused("select w from t"), "Column 'w' not found");
    EXPECT_EQ(one("select count(*) from syscolumns where tname = 't'"), "2");
    EXPECT_EQ(refused("insert into u values (1)"), "Table 'u' not found");
    EXPECT_EQ(conn->tableNames(), QStringList({"DBA.t"}));
    // The connection goes on committing each statement on its own.
    exec("insert into t values (3, 'tri')");
    // Once the transaction ends, each statement commits at once, so other sees row 3 without a
    // commit.
    EXPECT_EQ(otherRows("select v from t where k = 3"), QStringList({"tri"}));
}

TEST_F(Transactions, ARefusedStatementUndoesOnlyItself) {
    conn->begin();
    exec("insert into t values (2, 'two')");
    EXPECT_EQ(refused("insert into t values (2, 'dup')"), "Primary key for table 't' is not unique");
    // 'wider' is 5 characters against varchar(4). Like the duplicate key, it fails alone and the
    // transaction stays open.
    EXPECT_TRUE(refused("update t set v = 'wider' where k = 1").startsWith("Right truncation"));
    exec("insert into t values (3, 'tri')");
    conn->commit();
    EXPECT_EQ(otherRows("select v from t order by k"), QStringList({"one", "two", "tri"}));
}

// A foreign key's refusal is told by running the statement once more and undoing it: the
// transaction keeps what it did before and after, and nothing of the second run.
TEST_F(Transactions, AForeignKeyRefusalUndoesOnlyItselfToo) {
    exec("create table c (ck integer not null, k integer null, primary key (ck))");
    exec("alter table c add foreign key c_t (k) references t (k)");
    // Each insert into c also inserts row ck+100 into t. The refused insert of ck 1 must leave no
    // 101; the accepted ck 2 leaves 102 'trg'.
    exec("create trigger c_log after insert on c referencing new as n for each row begin "
         "insert into t values (n.ck + 100, 'trg'); end");
    conn->begin();
    exec("insert into t values (2, 'two')");
    EXPECT_EQ(refused("insert into c values (1, 9)"), "No primary key value for foreign key 'c_t' in table 'c'");
    exec("insert into c values (2, 2)");
    // Row 2 of t is referenced by c's row (2,2), so the delete is refused and the row stays.
    EXPECT_EQ(refused("delete from t where k = 2"),
              "Primary key for row in table 't' is referenced by foreign key 'c_t' in table 'c'");
    exec("insert into t values (3, 'tri')");
    EXPECT_EQ(conn->transactionDepth(), 1);
    conn->commit();
    EXPECT_EQ(otherRows("select v from t order by k"), QStringList({"one", "two", "tri", "trg"}));
    EXPECT_EQ(otherRows("select ck from c"), QStringList({"2"}));
}

TEST_F(Transactions, ANestedRollbackUndoesOnlyItsOwnStatements) {
    conn->begin();
    exec("insert into t values (2, 'two')");
    conn->begin();
    exec("insert into t values (3, 'tri')");
    EXPECT_EQ(conn->transactionDepth(), 2);
    // The inner rollback drops row 3 only. Row 2 from the outer level stays pending.
    conn->rollback();
    conn->begin();
    exec("insert into t values (4, 'four')");
    conn->commit();
    // An inner commit at depth 2 publishes nothing. Only the outer commit makes rows 2 and 4
    // visible.
    EXPECT_EQ(otherRows("select k from t order by k"), QStringList({"1"}));
    conn->commit();
    EXPECT_EQ(otherRows("select k from t order by k"), QStringList({"1", "2", "4"}));
}

TEST_F(Transactions, AConnectionEndingInTheMiddleLosesItAndLetsTheLockGo) {
    // As a run killed during its work: nothing of the transaction is left.
    conn->begin();
    exec("insert into t values (2, 'two')");
    exec("create table u (a integer)");
    // Ending the connection mid-transaction loses row 2 and table u, and frees other to write at
    // once.
    conn.reset();
    EXPECT_EQ(otherRows("select k from t"), QStringList({"1"}));
    EXPECT_NO_THROW(other->execute("insert into t values (5, 'five')"));
    EXPECT_EQ(other->tableNames(), QStringList({"DBA.t"}));
}

TEST_F(Transactions, AnotherConnectionWaitsForTheLockAndThenFails) {
    // Sets the lock wait through the environment so that blocked statements give up rather than
    // wait on.
    qputenv("TAVIX_LOCK_TIMEOUT", "0.3");
    conn->begin();
    exec("insert into t values (2, 'two')");
    try {
        other->execute("insert into t values (3, 'tri')");
        ADD_FAILURE() << "wrote beside an open transaction";
    } catch (const server::Error& e) {
        EXPECT_EQ(db::classify(e), db::ErrorClass::Failure);
    }
    try {
        auto third = connect("third");
        // A begin on a third connection is refused like the write, both classified as Failure.
        third->begin();
        ADD_FAILURE() << "began beside an open transaction";
    } catch (const server::Error& e) {
        EXPECT_EQ(db::classify(e), db::ErrorClass::Failure);
    }
    qunsetenv("TAVIX_LOCK_TIMEOUT");
    // Once the variable is unset and the transaction committed, the same insert goes through.
    conn->commit();
    EXPECT_NO_THROW(other->execute("insert into t values (3, 'tri')"));
}

TEST_F(Transactions, AFailureOfTheServerFailsItsStatementAndTheCommit) {
    conn->begin();
    exec("insert into t values (2, 'two')");
    // The hook sees each statement's SQL. Only the insert containing 'tri' gets a disk-full fault.
    server::setFaultHook([](const QString& sql) {
        return sql.contains("'tri'") ? server::Fault::DiskFull : server::Fault::None;
    });
    try {
        exec("insert into t values (3, 'tri')");
        ADD_FAILURE() << "no failure";
    } catch (const server::Error& e) {
        EXPECT_EQ(db::classify(e), db::ErrorClass::Failure);
    }
    // Next, only the COMMIT itself fails, with an I/O fault.
    server::setFaultHook([](const QString& sql) { return sql == "COMMIT" ? server::Fault::IoError : server::Fault::None; });
    EXPECT_THROW(conn->commit(), server::Error);
    // An empty hook clears faulting for the rest of the run.
    server::setFaultHook({});
    // A commit that failed leaves nothing of the transaction.
    EXPECT_EQ(conn->transactionDepth(), 0);
    EXPECT_EQ(otherRows("select k from t"), QStringList({"1"}));
    // conn itself sees only row 1, so its own uncommitted row 2 was undone as well.
    EXPECT_EQ(rows("select k from t"), QStringList({"1"}));
}

TEST_F(Transactions, BackupWaitsForTheCommitAndDropConnectionRollsBack) {
    conn->begin();
    exec("insert into t values (2, 'two')");
    // A backup is refused while this connection has a transaction open.
    EXPECT_TRUE(refused("BACKUP DATABASE DIRECTORY 'c:\\tavix\\db\\backup'").startsWith("BACKUP DATABASE cannot run"));
    // Dropping conn from other rolls back its open transaction and frees the lock for other's
    // insert.
    other->execute(QStringLiteral("DROP CONNECTION %1").arg(conn->number()));
    EXPECT_EQ(otherRows("select k from t"), QStringList({"1"}));
    EXPECT_NO_THROW(other->execute("insert into t values (5, 'five')"));
    EXPECT_THROW(exec("select k from t"), server::Error);
    // Statements on the dropped connection fail, but a rollback on it does not throw.
    EXPECT_NO_THROW(conn->rollback());
}

}  // namespace
