/*
 * Checks connection administration on a database with two connections, main_ and other_, opened
 * under different connection names. It covers the sa_conn_info listing, DROP CONNECTION's effect
 * on the dropped connection and the caller, and ALTER DBSPACE accepted while changing nothing.
 * connInfo finds the Number, Name and Userid columns by name, so their position in the result does
 * not matter.
 */
#include "server/server.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace {

class ConnAdmin : public ::testing::Test {
protected:
    void SetUp() override {
        file_ = drive_.root() + "/conn.db";
        server::createDatabase(file_, "pw-conn");
        main_ = server::Connection::connect(file_, "dba", "pw-conn", "VixFieldAdd");
        other_ = server::Connection::connect(file_, "dba", "pw-conn", "bdeCon");
    }
    // sa_conn_info's rows as (number, name, userid).
    QList<QVariantList> connInfo() {
        const server::Result r = main_->execute("sa_conn_info ");
        EXPECT_TRUE(r.isQuery);
        const int num = r.columns.indexOf("Number"), name = r.columns.indexOf("Name"),
                  user = r.columns.indexOf("Userid");
        QList<QVariantList> out;
        for (const QVariantList& row : r.rows) out << QVariantList{row[num], row[name], row[user]};
        return out;
    }

    testing_support::TempDrive drive_;
    QString file_;
    std::unique_ptr<server::Connection> main_, other_;
};

TEST_F(ConnAdmin, ConnInfoListsEveryConnection) {
    const auto rows = connInfo();
    ASSERT_EQ(rows.size(), 2);
    // Rows come in connect order, so main_ is first. Each connection gets its own number.
    EXPECT_EQ(rows[0][0].toInt(), main_->number());
    EXPECT_EQ(rows[0][1].toString(), "VixFieldAdd");
    EXPECT_EQ(rows[0][2].toString(), "DBA");
    EXPECT_EQ(rows[1][0].toInt(), other_->number());
    EXPECT_NE(main_->number(), other_->number());
}

TEST_F(ConnAdmin, DroppedConnectionFailsUntilReconnected) {
    other_->execute("CREATE TABLE \"DBA\".\"t\" (a integer NOT NULL)");
    // After the drop, other_ still exists as an object, but every statement on it fails with the
    // termination message.
    main_->execute(QString("DROP CONNECTION %1").arg(other_->number()));
    try {
        other_->execute("SELECT * FROM t");
        FAIL() << "a dropped connection ran a statement";
    } catch (const server::Error& e) {
        EXPECT_EQ(e.message(), "Connection was terminated");
    }
    EXPECT_EQ(connInfo().size(), 1);  // no longer listed
    // A fresh connect replaces the dropped object; the table made before the drop is still there.
    other_ = server::Connection::connect(file_, "dba", "pw-conn", "bdeCon");
    EXPECT_NO_THROW(other_->execute("INSERT INTO t VALUES (1)"));
    EXPECT_EQ(connInfo().size(), 2);
}

TEST_F(ConnAdmin, DropEveryListedConnectionLeavesTheCallerUsable) {
    // The maintenance step drops every listed number, its own included, ignoring failures.
    int failures = 0;
    // The list is read once, before the loop, so every number in it is tried even as connections
    // go.
    for (const QVariantList& row : connInfo()) {
        try {
            main_->execute("DROP CONNECTION " + row[0].toString());
        } catch (const server::Error&) {
            ++failures;
        }
    }
    // Exactly one drop fails, the caller's own number. Dropping other_ succeeds.
    EXPECT_EQ(failures, 1);  // its own
    EXPECT_NO_THROW(main_->execute("sa_conn_info "));
    EXPECT_THROW(other_->execute("sa_conn_info "), server::Error);
    // A number that names no connection is refused.
    EXPECT_THROW(main_->execute("DROP CONNECTION 99999"), server::Error);
}

TEST_F(ConnAdmin, AlterDbspaceIsAcceptedAndChangesNothing) {
    main_->execute("CREATE TABLE \"DBA\".\"t\" (a integer NOT NULL)");
    main_->execute("INSERT INTO t VALUES (1)");
    // Only SYSTEM with a numeric size is accepted. A word size or another dbspace name is refused,
    // and the table's row is untouched.
    EXPECT_NO_THROW(main_->execute("ALTER DBSPACE SYSTEM ADD 50000 "));
    EXPECT_EQ(main_->execute("SELECT count(*) FROM t").rows[0][0].toInt(), 1);
    EXPECT_THROW(main_->execute("ALTER DBSPACE SYSTEM ADD lots"), server::Error);
    EXPECT_THROW(main_->execute("ALTER DBSPACE other ADD 10"), server::Error);
}

}  // namespace
