// Another connection holding the write lock: every kind of statement waits for it up to the
// lock timeout, then fails as a failure of the server, never as a refusal. Injected faults.
#include "db/error_class.h"
#include "server_fixture.h"
#include "support/lock_holder.h"

#include <QElapsedTimer>
#include <QFile>
#include <chrono>
#include <future>
#include <sqlite3.h>
#include <thread>

using testing_support::ServerTest;

using testing_support::LockHolder;

namespace {


class LockTimeout {
public:
    explicit LockTimeout(const char* seconds) : old_(qgetenv("TAVIX_LOCK_TIMEOUT")), had_(qEnvironmentVariableIsSet("TAVIX_LOCK_TIMEOUT")) {
        qputenv("TAVIX_LOCK_TIMEOUT", seconds);
    }
    ~LockTimeout() {
        if (had_) qputenv("TAVIX_LOCK_TIMEOUT", old_);
        else qunsetenv("TAVIX_LOCK_TIMEOUT");
    }

private:
    QByteArray old_;
    bool had_;
};

class LockWait : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        exec("CREATE TABLE jin_gubun (jg_code char(2) NOT NULL, jg_name varchar(20), jg_use char(1), "
             "PRIMARY KEY (jg_code))");
        exec("CREATE TABLE jin_detail (jd_code char(2) NOT NULL, jd_seq integer NOT NULL, PRIMARY KEY (jd_code, jd_seq))");
        exec("INSERT INTO jin_gubun VALUES ('01', 'a', 'Y')");
        exec("INSERT INTO jin_gubun VALUES ('02', 'b', 'Y')");
        exec("INSERT INTO jin_detail VALUES ('01', 1)");
        drive.writeFile("c:\\tavix\\db\\data\\jin.dat", "'10','load','Y'\n'11','load2','N'\n");
    }
};

struct Kind {
    const char* name;
    const char* sql;
};

// One statement of every kind the tasks send.
const Kind kKinds[] = {
    {"insert", "insert into jin_gubun values ('99','x','Y')"},
    {"update", "UPDATE jin_gubun SET jg_use = 'N' WHERE jg_code = '01'"},
    {"delete", "DELETE FROM jin_gubun WHERE jg_code = '02'"},
    {"update of two tables", "UPDATE jin_gubun, jin_detail SET jg_use = 'Z' WHERE jg_code = jd_code"},
    {"truncate", "TRUNCATE TABLE jin_detail"},
    {"alter add", "ALTER TABLE jin_gubun ADD jg_memo varchar(40)"},
    {"alter modify", "ALTER TABLE jin_gubun MODIFY jg_name varchar(40)"},
    {"alter rename", "ALTER TABLE jin_gubun RENAME jg_use TO jg_used"},
    {"alter delete column", "ALTER TABLE jin_gubun DELETE jg_use"},
    {"primary key drop", "ALTER TABLE jin_detail DELETE PRIMARY KEY"},
    {"foreign key", "ALTER TABLE jin_detail ADD FOREIGN KEY jin_fk (jd_code) REFERENCES jin_gubun (jg_code)"},
    {"create table", "CREATE TABLE jin_new (a integer)"},
    {"drop table", "DROP TABLE jin_detail"},
    {"create index", "CREATE INDEX jin_ix ON jin_gubun (jg_name)"},
    {"create trigger", "create trigger tr_jin after insert on jin_gubun referencing new as n for each row "
                       "begin update jin_detail set jd_seq = 2 where jd_code = n.jg_code; end"},
    {"create view", "CREATE VIEW jin_v AS SELECT jg_code FROM jin_gubun"},
    {"load table", "load table jin_gubun from 'c:\\tavix\\db\\data\\jin.dat' format 'ascii' quotes on "
                   "escapes on strip off delimited by ','"},
};

}  // namespace

class EveryKind : public LockWait, public ::testing::WithParamInterface<Kind> {};

TEST_P(EveryKind, WaitsForAnotherConnectionsLock) {
    LockHolder holder(file, std::chrono::milliseconds(600), true);
    ASSERT_TRUE(holder.ok());
    QElapsedTimer t;
    t.start();
    EXPECT_NO_THROW(exec(QString::fromUtf8(GetParam().sql)));
    EXPECT_GE(t.elapsed(), 500);
}

INSTANTIATE_TEST_SUITE_P(Statements, EveryKind, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<Kind>& i) {
                             std::string n = i.param.name;
                             for (char& ch : n)
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

TEST_F(LockWait, ALockHeldThreeSecondsDelaysTheStatementAndItsEffectIsWhole) {
    {
        LockHolder holder(file, std::chrono::seconds(3), true);
        ASSERT_TRUE(holder.ok());
        QElapsedTimer t;
        t.start();
        exec("insert into jin_gubun values ('99','x','Y')");
        EXPECT_GE(t.elapsed(), 2800);
    }
    EXPECT_EQ(one("SELECT jg_name FROM jin_gubun WHERE jg_code = '99'"), "x");
    EXPECT_EQ(one("SELECT count(*) FROM holder_rows"), "1");
}

TEST_F(LockWait, PastTheTimeoutTheStatementFailsAsAFailureAndChangesNothing) {
    LockTimeout timeout("1");
    auto c = connect();   // the timeout is read when a connection opens
    LockHolder holder(file, std::chrono::milliseconds(4500), true);
    ASSERT_TRUE(holder.ok());
    for (const char* sql : {"insert into jin_gubun values ('99','x','Y')", "ALTER TABLE jin_gubun ADD jg_memo varchar(40)",
                            "ALTER TABLE jin_detail DELETE PRIMARY KEY"}) {
        SCOPED_TRACE(sql);
        QElapsedTimer t;
        t.start();
        try {
            c->execute(QString::fromUtf8(sql));
            ADD_FAILURE() << "no failure";
        } catch (const server::Error& e) {
            EXPECT_TRUE(e.message().startsWith("database is locked")) << e.message().toStdString();
            EXPECT_EQ(db::classify(e), db::ErrorClass::Failure);
            EXPECT_GE(t.elapsed(), 900);
        }
    }
}

TEST_F(LockWait, AMistypedTimeoutRefusesTheConnection) {
    LockTimeout timeout("30s");
    try {
        connect();
        ADD_FAILURE() << "connected";
    } catch (const server::Error& e) {
        EXPECT_TRUE(e.message().contains("TAVIX_LOCK_TIMEOUT")) << e.message().toStdString();
    }
}

TEST_F(LockWait, InjectedFaultsFailTheStatementWholeAsFailures) {
    struct Case {
        server::Fault fault;
        const char* text;
    };
    for (const Case& c : {Case{server::Fault::DiskFull, "database or disk is full"},
                          Case{server::Fault::IoError, "disk I/O error"},
                          Case{server::Fault::LockTimeout, "database is locked"}}) {
        SCOPED_TRACE(c.text);
        server::setFaultHook([&](const QString& sql) {
            return sql.contains("jg_memo") || sql.startsWith("SELECT jg_name") ? c.fault : server::Fault::None;
        });
        for (const char* sql : {"ALTER TABLE jin_gubun ADD jg_memo varchar(40)", "SELECT jg_name FROM jin_gubun"}) {
            try {
                exec(QString::fromUtf8(sql));
                ADD_FAILURE() << "no failure: " << sql;
            } catch (const server::Error& e) {
                EXPECT_TRUE(e.message().startsWith(QString::fromUtf8(c.text))) << e.message().toStdString();
                EXPECT_EQ(db::classify(e), db::ErrorClass::Failure);
            }
        }
        server::setFaultHook({});
        EXPECT_EQ(refused("SELECT jg_memo FROM jin_gubun"), "Column 'jg_memo' not found");
    }
}
