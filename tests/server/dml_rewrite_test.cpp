#include "server/dml_rewrite.h"
#include "server/server.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace {

class Dml : public ::testing::Test {
protected:
    void SetUp() override {
        file_ = drive_.root() + "/dml.db";
        server::createDatabase(file_, "pw-dml");
        conn_ = server::Connection::connect(file_, "dba", "pw-dml");
        exec("CREATE TABLE \"DBA\".\"selfcd\" (bsc_code varchar(10) NOT NULL, bsc_edi varchar(10) NULL, "
             "bsc_state varchar(3) NULL, bsc_office varchar(10) NULL, bsc_hang char(2) NULL, "
             "bsc_mok char(2) NULL, PRIMARY KEY (bsc_code))");
        exec("CREATE TABLE \"DBA\".\"selfcd_danga\" (bcd_code varchar(10) NOT NULL, bcd_date char(8) NOT NULL, "
             "bcd_danga integer NULL, PRIMARY KEY (bcd_code, bcd_date))");
        exec("INSERT INTO selfcd VALUES ('A', 'B0001', NULL, NULL, '09', '02')");
        exec("INSERT INTO selfcd VALUES ('B', 'B0300', NULL, NULL, '09', '01')");
        exec("INSERT INTO selfcd VALUES ('C', 'C0001', NULL, NULL, '01', '02')");
        exec("INSERT INTO selfcd_danga VALUES ('A', '20100101', 100)");
        exec("INSERT INTO selfcd_danga VALUES ('A', '20110101', 120)");
        exec("INSERT INTO selfcd_danga VALUES ('B', '20110101', 200)");
    }
    server::Result exec(const QString& sql, const QVariantList& p = {}) { return conn_->execute(sql, p); }
    QList<QVariantList> rows(const QString& sql) { return exec(sql).rows; }
    QVariant value(const QString& sql) { return rows(sql).value(0).value(0); }

    testing_support::TempDrive drive_;
    QString file_;
    std::unique_ptr<server::Connection> conn_;
};

TEST_F(Dml, TopTakesTheFirstRowsOfTheOrder) {
    EXPECT_EQ(value("SELECT TOP 1 * FROM selfcd_danga\n WHERE bcd_code = 'A'\n ORDER BY bcd_date DESC").toString(), "A");
    EXPECT_EQ(rows("SELECT TOP 1 bcd_danga FROM selfcd_danga ORDER BY bcd_date DESC, bcd_danga").value(0).value(0).toInt(), 120);
    EXPECT_EQ(rows("SELECT TOP 2 * FROM selfcd").size(), 2);
    EXPECT_EQ(rows("SELECT DISTINCT TOP 5 bcd_code FROM selfcd_danga").size(), 2);
    EXPECT_EQ(value("SELECT bsc_code FROM selfcd WHERE bsc_code = (SELECT TOP 1 bcd_code FROM selfcd_danga "
                    "ORDER BY bcd_danga DESC)").toString(), "B");
}

TEST_F(Dml, UpdateOfOneTableJoinedWithAnother) {
    exec("CREATE TABLE \"DBA\".\"jiwn_examself\" (jes_code varchar(10) NOT NULL, jes_sutak char(1) NULL)");
    exec("INSERT INTO jiwn_examself VALUES ('A', 'N')");
    exec("INSERT INTO jiwn_examself VALUES ('B', 'N')");
    const server::Result r = exec("UPDATE jiwn_examself, selfcd SET jes_sutak='Y'\n WHERE jes_code=bsc_code\n"
                                  "   AND bsc_hang='09' AND bsc_mok='02'");
    EXPECT_EQ(r.rowsAffected, 1);
    EXPECT_EQ(rows("SELECT jes_code, jes_sutak FROM jiwn_examself ORDER BY jes_code"),
              QList<QVariantList>({{"A", "Y"}, {"B", "N"}}));

    exec("CREATE TABLE \"DBA\".\"sugakind\" (bsk_code varchar(3) NOT NULL, bsk_scode1 varchar(10) NULL, "
         "bsk_scode2 varchar(10) NULL)");
    exec("INSERT INTO sugakind VALUES ('001', 'B0000000', 'B0270999')");
    exec("UPDATE selfcd, sugakind SET bsc_state=bsk_code WHERE bsc_edi BETWEEN bsk_scode1 AND bsk_scode2");
    EXPECT_EQ(value("SELECT bsc_state FROM selfcd WHERE bsc_code = 'A'").toString(), "001");
    EXPECT_TRUE(value("SELECT bsc_state FROM selfcd WHERE bsc_code = 'C'").isNull());
    // A qualified SET column with an alias, and bound values in their order.
    exec("UPDATE selfcd s, sugakind k SET s.bsc_office = ? WHERE s.bsc_state = k.bsk_code AND s.bsc_code = ?",
         {"HQ", "A"});
    EXPECT_EQ(value("SELECT bsc_office FROM selfcd WHERE bsc_code = 'A'").toString(), "HQ");
}

TEST_F(Dml, UpdateSettingColumnsOfBothTablesUsesTheRowsAsTheyWere) {
    const server::Result r = exec(
        "UPDATE selfcd, selfcd_danga SET bcd_danga = bcd_danga * ?, bsc_state = '001', bsc_office = bcd_danga "
        "WHERE bsc_code = bcd_code AND bcd_date = ?",
        {2, "20110101"});
    EXPECT_EQ(r.rowsAffected, 4);  // two price rows and two codes
    EXPECT_EQ(rows("SELECT bcd_code, bcd_date, bcd_danga FROM selfcd_danga ORDER BY bcd_code, bcd_date"),
              QList<QVariantList>({{"A", "20100101", 100}, {"A", "20110101", 240}, {"B", "20110101", 400}}));
    // The office column took the price from before the update.
    EXPECT_EQ(rows("SELECT bsc_code, bsc_state, bsc_office FROM selfcd ORDER BY bsc_code"),
              QList<QVariantList>({{"A", "001", "120"}, {"B", "001", "200"}, {"C", QVariant(), QVariant()}}));
}

TEST_F(Dml, UpdateColumnsThatNameNoOrTwoTablesAreRefused) {
    exec("CREATE TABLE \"DBA\".\"selfcd2\" (bsc_code varchar(10) NOT NULL, bsc_state varchar(3) NULL)");
    EXPECT_THROW(exec("UPDATE selfcd, selfcd2 SET bsc_state = '1' WHERE selfcd.bsc_code = selfcd2.bsc_code"),
                 server::Error);
    EXPECT_THROW(exec("UPDATE selfcd, selfcd2 SET nosuch = '1'"), server::Error);
    EXPECT_TRUE(value("SELECT bsc_state FROM selfcd WHERE bsc_code = 'A'").isNull());
}

TEST_F(Dml, DeleteFromAJoinDeletesOnlyTheNamedTable) {
    exec("delete selfcd_danga from selfcd_danga, selfcd where bcd_code = bsc_code and bsc_hang = '09' "
         "and bcd_date < '20110000'");
    EXPECT_EQ(value("SELECT count(*) FROM selfcd_danga").toInt(), 2);
    EXPECT_EQ(value("SELECT count(*) FROM selfcd").toInt(), 3);
    exec("DELETE FROM selfcd_danga d FROM selfcd s WHERE d.bcd_code = s.bsc_code AND s.bsc_mok = '01'");
    EXPECT_EQ(rows("SELECT bcd_code FROM selfcd_danga"), QList<QVariantList>({{"A"}}));
}

TEST_F(Dml, TruncateEmptiesTheTable) {
    EXPECT_NO_THROW(exec("TRUNCATE TABLE selfcd_danga "));
    EXPECT_EQ(value("SELECT count(*) FROM selfcd_danga").toInt(), 0);
    EXPECT_THROW(exec("TRUNCATE TABLE nosuch"), server::Error);
}

TEST_F(Dml, InsertShapesAndGroupedCounts) {
    exec("CREATE TABLE \"DBA\".\"naewon\" (onw_ptno varchar(10) NOT NULL, onw_jogubun char(2) NOT NULL, "
         "onw_qua_seq smallint NULL, onw_memo varchar(10) NULL)");
    exec("INSERT INTO naewon VALUES ('P1', '11', 1, NULL)");
    exec("INSERT INTO naewon VALUES ('P1', '11', 2, NULL)");
    exec("INSERT INTO naewon VALUES ('P1', '11', 2, NULL)");
    exec("INSERT INTO naewon VALUES ('P2', '21', 1, NULL)");
    exec("INSERT INTO naewon (onw_ptno, onw_jogubun, onw_qua_seq) SELECT onw_ptno, '31', onw_qua_seq "
         "FROM naewon WHERE onw_ptno = 'P2'");
    const auto r = rows("SELECT COUNT(DISTINCT(onw_qua_seq)) AS cnt,onw_ptno, onw_jogubun FROM naewon"
                        " GROUP BY onw_ptno, onw_jogubun  HAVING cnt > 1");
    EXPECT_EQ(r, QList<QVariantList>({{2, "P1", "11"}}));
    EXPECT_EQ(value("SELECT count(*) FROM naewon WHERE SUBSTRING(onw_jogubun,1,1)='3' AND upper(onw_ptno) = 'P2'")
                  .toInt(), 1);
}

TEST_F(Dml, ScalarSubqueryWithSeveralRowsFails) {
    // One row, no row, and an aggregate are fine.
    EXPECT_EQ(value("SELECT (SELECT bsc_edi FROM selfcd WHERE bsc_code = 'A')").toString(), "B0001");
    EXPECT_TRUE(value("SELECT (SELECT bsc_edi FROM selfcd WHERE bsc_code = 'Z')").isNull());
    EXPECT_EQ(value("SELECT bsc_code FROM selfcd WHERE bsc_code = (SELECT max(bcd_code) FROM selfcd_danga)")
                  .toString(), "B");
    exec("UPDATE selfcd SET bsc_office = (SELECT bcd_danga FROM selfcd_danga WHERE bcd_code = bsc_code) "
         "WHERE bsc_code = 'B'");
    EXPECT_EQ(value("SELECT bsc_office FROM selfcd WHERE bsc_code = 'B'").toString(), "200");
    // 'A' has two price rows: the server refuses, and nothing changes.
    try {
        exec("UPDATE selfcd SET bsc_office = (SELECT bcd_danga FROM selfcd_danga WHERE bcd_code = bsc_code)");
        FAIL() << "several rows were taken as one";
    } catch (const server::Error& e) {
        EXPECT_EQ(e.message(), "Subquery cannot return more than one row");
    }
    EXPECT_EQ(value("SELECT bsc_office FROM selfcd WHERE bsc_code = 'B'").toString(), "200");
    EXPECT_THROW(value("SELECT bsc_code FROM selfcd WHERE bsc_edi = (SELECT DISTINCT bcd_code FROM selfcd_danga)"),
                 server::Error);
    // Subqueries that are lists or tables are not scalar.
    EXPECT_EQ(value("SELECT count(*) FROM selfcd WHERE bsc_code IN (SELECT bcd_code FROM selfcd_danga)").toInt(), 2);
    EXPECT_EQ(value("SELECT count(*) FROM (SELECT bcd_code FROM selfcd_danga) x, selfcd").toInt(), 9);
}

TEST_F(Dml, KeyJoinFollowsTheOneForeignKey) {
    exec("CREATE TABLE \"DBA\".\"jiwon_order\" (jo_code varchar(10) NOT NULL, jo_date char(8) NOT NULL, "
         "jo_qty integer NULL)");
    exec("alter table jiwon_order add foreign key selfcd_fk (jo_code) references DBA.selfcd (bsc_code) "
         "on update cascade on delete cascade");
    exec("INSERT INTO jiwon_order VALUES ('A', '20110101', 1)");
    exec("INSERT INTO jiwon_order VALUES ('B', '20110101', 2)");
    const auto r = rows("SELECT o.jo_qty, s.bsc_edi FROM jiwon_order o KEY JOIN selfcd s ORDER BY o.jo_qty");
    EXPECT_EQ(r, QList<QVariantList>({{1, "B0001"}, {2, "B0300"}}));
    // Without a foreign key between them there is no way to join.
    EXPECT_THROW(exec("SELECT * FROM selfcd KEY JOIN selfcd_danga"), server::Error);
}

// UPDATE over a joined table list: the order lines take a value of their own parent row,
// through the foreign key (KEY JOIN) or an ON condition; rows without a parent stay as they are.
TEST_F(Dml, UpdateOverJoinedTables) {
    exec("CREATE TABLE \"DBA\".\"jiwon_order\" (jo_code varchar(10) NOT NULL, jo_seq smallint NOT NULL, "
         "jo_edi varchar(10) NULL, PRIMARY KEY (jo_code, jo_seq))");
    exec("alter table jiwon_order add foreign key selfcd_fk (jo_code) references DBA.selfcd (bsc_code) "
         "on update cascade on delete cascade");
    exec("INSERT INTO jiwon_order VALUES ('A', 1, '')");
    exec("INSERT INTO jiwon_order VALUES ('A', 2, 'B0001')");
    exec("INSERT INTO jiwon_order VALUES ('B', 1, '')");
    const auto r = exec("update jiwon_order key join selfcd set jo_edi = bsc_edi where jo_edi <> bsc_edi");
    EXPECT_EQ(r.rowsAffected, 2);
    EXPECT_EQ(rows("SELECT jo_code, jo_seq, jo_edi FROM jiwon_order ORDER BY jo_code, jo_seq"),
              QList<QVariantList>({{"A", 1, "B0001"}, {"A", 2, "B0001"}, {"B", 1, "B0300"}}));
    exec("update jiwon_order o join selfcd s on o.jo_code = s.bsc_code set o.jo_edi = s.bsc_hang || s.bsc_mok "
         "where s.bsc_code = 'B'");
    EXPECT_EQ(rows("SELECT jo_edi FROM jiwon_order ORDER BY jo_code, jo_seq"),
              QList<QVariantList>({{"B0001"}, {"B0001"}, {"0901"}}));
    EXPECT_EQ(value("SELECT count(*) FROM jiwon_order").toInt(), 3);
    // Tables without a foreign key between them cannot be key-joined; nothing changes.
    EXPECT_THROW(exec("update selfcd key join selfcd_danga set bcd_danga = 0"), server::Error);
    EXPECT_EQ(value("SELECT sum(bcd_danga) FROM selfcd_danga").toInt(), 420);
}

// A JOIN without ON is a key join on the real server: never the cross product.
TEST_F(Dml, JoinWithoutOnIsAKeyJoinOrRefused) {
    exec("CREATE TABLE \"DBA\".\"jiwon_order\" (jo_code varchar(10) NOT NULL, jo_date char(8) NOT NULL, "
         "jo_qty integer NULL)");
    exec("alter table jiwon_order add foreign key selfcd_fk (jo_code) references DBA.selfcd (bsc_code)");
    exec("INSERT INTO jiwon_order VALUES ('A', '20110101', 1)");
    exec("INSERT INTO jiwon_order VALUES ('B', '20110101', 2)");
    const QList<QVariantList> keyed{{1, "B0001"}, {2, "B0300"}};
    for (const char* sql : {"SELECT o.jo_qty, s.bsc_edi FROM jiwon_order o JOIN selfcd s ORDER BY o.jo_qty",
                            "SELECT o.jo_qty, s.bsc_edi FROM jiwon_order AS o INNER JOIN DBA.selfcd AS s ORDER BY 1",
                            "SELECT jo_qty, bsc_edi FROM selfcd JOIN jiwon_order ORDER BY jo_qty"})
        EXPECT_EQ(rows(sql), keyed) << sql;
    EXPECT_EQ(value("SELECT count(*) FROM jiwon_order JOIN selfcd ON jo_code = bsc_code WHERE jo_qty = 2").toInt(), 1);
    EXPECT_EQ(value("SELECT count(*) FROM jiwon_order CROSS JOIN selfcd").toInt(), 6);
    EXPECT_EQ(value("SELECT count(*) FROM (SELECT jo_code FROM jiwon_order JOIN selfcd) x").toInt(), 2);
    // An outer join without ON is an outer key join.
    EXPECT_EQ(rows("SELECT jo_qty, bsc_edi FROM jiwon_order LEFT OUTER JOIN selfcd ORDER BY jo_qty"), keyed);
    EXPECT_EQ(rows("SELECT bsc_edi FROM jiwon_order LEFT JOIN selfcd WHERE jo_qty = 1"), QList<QVariantList>({{"B0001"}}));
    struct Refused {
        const char* sql;
        const char* error;
    } refused[] = {
        {"SELECT * FROM selfcd JOIN selfcd_danga", "There is no way to join 'selfcd' to 'selfcd_danga'"},
        // A derived table has no foreign keys.
        {"SELECT * FROM jiwon_order JOIN (SELECT * FROM selfcd) s", "There is no way to join 'jiwon_order' to 's'"},
    };
    for (const Refused& r : refused) {
        try {
            exec(r.sql);
            ADD_FAILURE() << "accepted: " << r.sql;
        } catch (const server::Error& e) {
            EXPECT_TRUE(e.message().startsWith(r.error)) << e.message().toStdString();
        }
    }
}

TEST(DmlRewriteText, PureRewrites) {
    auto top = [](const char* s) { return server::rewriteTop(s).toStdString(); };
    EXPECT_EQ(top("SELECT TOP 1 * FROM t ORDER BY a DESC"), "SELECT  * FROM t ORDER BY a DESC LIMIT 1");
    EXPECT_EQ(top("select top 3 start at 2 a from t;"), "select  a from t LIMIT 3 OFFSET 1;");
    EXPECT_EQ(server::rewriteTruncate("TRUNCATE TABLE DBA.ypharm "), "DELETE FROM \"ypharm\"");
    EXPECT_EQ(server::rewriteBareJoins("select * from a join b where x = 1"), "select * from a KEY join b where x = 1");
    EXPECT_EQ(server::rewriteBareJoins("select * from a inner join b bb, c"), "select * from a KEY join b bb, c");
    EXPECT_FALSE(server::hasBareJoin("select * from a join b using (x) natural join c cross join d"));
    EXPECT_EQ(server::rewriteDeleteFrom("delete t cd from v vw where cd.a = vw.a"),
              "DELETE FROM \"t\" WHERE rowid IN (SELECT \"cd\".rowid FROM \"t\" \"cd\", v vw where cd.a = vw.a)");
    EXPECT_EQ(server::guardScalarSubqueries("select (select a from t where b = 1) x from u"),
              "select (select __vix_one(a) from t where b = 1) x from u");
    // The item's alias stays outside the guard, also the one the translator gives a computed item.
    EXPECT_EQ(server::guardScalarSubqueries("select (select __vix_dmul(a, 2) AS \"a * 2\" from t) from u"),
              "select (select __vix_one(__vix_dmul(a, 2)) AS \"a * 2\" from t) from u");
    EXPECT_EQ(server::guardScalarSubqueries("select (select t.a y from t) from u"),
              "select (select __vix_one(t.a) y from t) from u");
    EXPECT_EQ(server::guardScalarSubqueries("select (select a as y from t), (select y from t) from u"),
              "select (select __vix_one(a) as y from t), (select __vix_one(y) from t) from u");
    // Lists, derived tables, aggregates and grouped subqueries stay as they are.
    for (const char* s : {"select a from t where a in (select b from u)",
                          "select * from t, (select b from u) x",
                          "select (select count(*) from u) from t",
                          "select (select __vix_dsum(a) AS \"sum(a)\" from u) from t",
                          "select (select b from u group by b) from t",
                          "select exists (select b from u)"})
        EXPECT_EQ(server::guardScalarSubqueries(s), s);
}

}  // namespace
