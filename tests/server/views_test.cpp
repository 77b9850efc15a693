#include "server/server.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace {

class Views : public ::testing::Test {
protected:
    void SetUp() override {
        file_ = drive_.root() + "/views.db";
        server::createDatabase(file_, "pw-view");
        conn_ = server::Connection::connect(file_, "dba", "pw-view");
        exec("CREATE TABLE \"DBA\".\"selfcd\" (bsc_code varchar(10) NOT NULL, bsc_edi varchar(10) NULL, "
             "bsc_gubun2 char(1) NULL)");
        exec("CREATE TABLE \"DBA\".\"selfcd_danga\" (bcd_code varchar(10) NOT NULL, bcd_edi varchar(10) NULL, "
             "bcd_date char(8) NULL)");
        for (const char* t : {"ocswch2009", "ocswch2008", "ocswch2007"})
            exec(QString("CREATE TABLE \"DBA\".\"%1\" (owc_code varchar(10) NULL, owc_edi_code varchar(10) NULL, "
                         "owc_gubun2 char(1) NULL)").arg(t));
        for (const char* t : {"cich2009", "cich2008"})
            exec(QString("CREATE TABLE \"DBA\".\"%1\" (ici_code varchar(10) NULL, ici_edi_code varchar(10) NULL, "
                         "ici_gubun2 char(1) NULL)").arg(t));
    }
    server::Result exec(const QString& sql, const QVariantList& p = {}) { return conn_->execute(sql, p); }
    QStringList column(const QString& sql) {
        QStringList out;
        for (const QVariantList& r : exec(sql).rows) out << r.value(0).toString();
        return out;
    }

    // The clean-up's statements, lines joined as the task sends them.
    void cleanUp() {
        auto guarded = [&](const QStringList& lines) {
            try { exec(lines.join('\n')); } catch (const server::Error&) {}
        };
        guarded({"CREATE VIEW dba.selfcode_use_view as",
                 "  select distinct(upper(owc_code)) as code,owc_edi_code as edi from dba.ocswch2009 where",
                 "    owc_gubun2 = '1' union",
                 "  select distinct(upper(owc_code)) as code,owc_edi_code as edi from dba.ocswch2008 where",
                 "    owc_gubun2 = '1' union",
                 "  select distinct(upper(owc_code)) as code,owc_edi_code as edi from dba.ocswch2007 where",
                 "    owc_gubun2 = '1' union",
                 "  select distinct(upper(ici_code)) as code,ici_edi_code as edi from dba.cich2009 where",
                 "    ici_gubun2 = '1' union",
                 "  select distinct(upper(ici_code)) as code,ici_edi_code as edi from dba.cich2008 where",
                 "    ici_gubun2 = '1'"});
        guarded({"CREATE VIEW selfcode_use_view2 as", "  select  bsc_code, bsc_edi,bsc_gubun2,",
                 "    (select code from selfcode_use_view  where bsc_code=code  and bsc_edi=edi) as view_code",
                 "  from selfcd", " where view_code is null", "   and bsc_gubun2='1'"});
        guarded({"delete selfcd_danga cd", " from selfcode_use_view2 vw", "where bsc_gubun2='1'",
                 "  and cd.bcd_code=vw.bsc_code", "  and cd.bcd_edi=vw.bsc_edi"});
        guarded({"delete selfcd cd", " from selfcode_use_view2 vw", "where cd.bsc_gubun2='1'",
                 "  and cd.bsc_code=vw.bsc_code", "  and cd.bsc_edi=vw.bsc_edi"});
        guarded({"DROP view selfcode_use_view"});
        guarded({"DROP view selfcode_use_view2"});
    }
    void ownCode(const QString& code, const QString& edi, const QString& kind) {
        exec("INSERT INTO selfcd VALUES (?, ?, ?)", {code, edi, kind});
        exec("INSERT INTO selfcd_danga VALUES (?, ?, '20090101')", {code, edi});
    }

    testing_support::TempDrive drive_;
    QString file_;
    std::unique_ptr<server::Connection> conn_;
};

TEST_F(Views, UnusedOwnFeeCodesGoWithTheirPrices) {
    ownCode("F1", "E1", "1");   // used in 2008 outpatient lines under its own claim code
    ownCode("F2", "E2", "1");   // used only under another claim code
    ownCode("F3", "E3", "1");   // used in 2008 inpatient lines (lower case there)
    ownCode("D1", "E4", "3");   // a drug code: never deleted
    exec("INSERT INTO ocswch2008 VALUES ('F1', 'E1', '1')");
    exec("INSERT INTO ocswch2009 VALUES ('F2', 'X9', '1')");
    exec("INSERT INTO ocswch2009 VALUES ('F2', 'E2', '3')");  // a line of another kind
    exec("INSERT INTO cich2008 VALUES ('f3', 'E3', '1')");
    cleanUp();
    EXPECT_EQ(column("SELECT bsc_code FROM selfcd ORDER BY bsc_code"), QStringList({"D1", "F1", "F3"}));
    EXPECT_EQ(column("SELECT bcd_code FROM selfcd_danga ORDER BY bcd_code"), QStringList({"D1", "F1", "F3"}));
    // Both views are gone afterwards.
    EXPECT_THROW(exec("SELECT * FROM selfcode_use_view"), server::Error);
}

TEST_F(Views, ViewOnAMissingTableIsRefusedAndNothingIsDeleted) {
    exec("DROP TABLE ocswch2007");
    ownCode("F2", "E2", "1");
    EXPECT_THROW(exec("CREATE VIEW dba.v1 as select owc_code from dba.ocswch2009 union "
                      "select owc_code from dba.ocswch2007"),
                 server::Error);
    EXPECT_THROW(exec("SELECT * FROM v1"), server::Error);
    EXPECT_THROW(exec("CREATE VIEW v2 as select nosuch from selfcd"), server::Error);
    cleanUp();
    EXPECT_EQ(column("SELECT bsc_code FROM selfcd"), QStringList({"F2"}));
    EXPECT_EQ(column("SELECT bcd_code FROM selfcd_danga"), QStringList({"F2"}));
    // A table rename still works: no dangling view was left behind.
    EXPECT_NO_THROW(exec("ALTER TABLE ocswch2009 RENAME ocswch2009x"));
}

TEST_F(Views, NamesAlreadyTakenAndDropsOfMissingViews) {
    EXPECT_THROW(exec("CREATE VIEW selfcd as select 1 as a"), server::Error);
    exec("CREATE VIEW dba.v as select bsc_code from selfcd");
    EXPECT_THROW(exec("CREATE VIEW v as select bsc_code from selfcd"), server::Error);
    exec("DROP VIEW DBA.V");
    EXPECT_THROW(exec("DROP VIEW v"), server::Error);
}

TEST_F(Views, StoredFunctionIsKeptAndRun) {
    const QString create =
        "create function addtofamtemp(afno integer, arel integer) returns integer begin "
        "declare v char(10); if afno is null or arel is null then return 0 end if; return 1 end";
    exec(create);
    EXPECT_THROW(exec(create), server::Error);
    EXPECT_EQ(column("select addtofamtemp(1, 2), addtofamtemp(null, 2)"), QStringList{"1"});
    EXPECT_EQ(exec("select addtofamtemp(null, 2)").rows.value(0).value(0).toString(), "0");
    // Kept across connections: a new connection sees it and can drop it once.
    auto other = server::Connection::connect(file_, "dba", "pw-view");
    other->execute("drop function addtofamtemp");
    EXPECT_THROW(other->execute("drop function addtofamtemp"), server::Error);
    EXPECT_NO_THROW(exec(create));
}

// After each schema statement, a view lists the columns it reads now: what the same select made
// anew as a view lists, or, where that no longer compiles, the columns it had. Each form of the
// select list and the FROM clause the server reads from the catalogue without compiling the
// view, and forms it compiles, side by side.
TEST_F(Views, EachFormListsTheColumnsItNowReads) {
    exec("CREATE TABLE pt (k integer NOT NULL, a varchar(10) NULL DEFAULT 'x', n integer NULL, PRIMARY KEY (k))");
    exec("CREATE TABLE pu (k integer NOT NULL, b varchar(10) NULL, PRIMARY KEY (k))");
    // What follows CREATE VIEW v<n>.
    const QStringList selects = {
        "AS select * from pt",
        "AS select * from dba.pt where 1 = 1",
        "AS select a, n from pt where a is not null",
        "AS select x.a as aa, x.k from pt x where x.n > 0",
        "AS select x.* from pt x where x.k > 0",
        "AS select x.*, y.b as yb from pt x join pu y on x.k = y.k",
        "AS select pt.*, pu.b from pt, pu where pt.k = pu.k order by pt.k",
        "AS select x.k, y.* from pt x left outer join pu y on x.k = y.k",
        "AS select distinct a from pt",
        "AS select pt.k, b from pt key join pu",
        "AS select a, b from pt join pu on pt.k = pu.k",
        "( p, q ) AS select k, a from pt",
        "AS select k, a || 'x' as ax, n * 2 from pt",
        "AS select a from pt union select b from pu",
        "AS select * from v_base",
        "AS select a, k from v_base where k > 1",
    };
    auto listing = [&](const QString& view) {
        QStringList out;
        for (const QVariantList& r : exec("SELECT cname, coltype, length, syslength, nulls, default_value, in_primary_key "
                                          "FROM SYS.SYSCOLUMNS WHERE tname = ? ORDER BY colno", {view}).rows) {
            QStringList f;
            for (const QVariant& v : r) f << v.toString();
            out << f.join('|');
        }
        return out;
    };
    exec("ALTER TABLE pu ADD FOREIGN KEY (k) REFERENCES pt (k)");
    exec("CREATE VIEW v_base AS select k, a, n from pt");
    for (int v = 0; v < selects.size(); ++v) exec(QString("CREATE VIEW v%1 %2").arg(v).arg(selects[v]));
    const QStringList alters = {
        "ALTER TABLE pt ADD c char(3) NULL",
        "ALTER TABLE pt MODIFY a varchar(20) NOT NULL",
        "ALTER TABLE pt MODIFY n numeric(8,2)",
        "ALTER TABLE pu ADD a integer NULL",
        "ALTER TABLE pt RENAME a TO a2",
        "ALTER TABLE pt RENAME a2 TO a",
        "ALTER TABLE pt DELETE c",
        "ALTER TABLE pt DELETE n",
        "ALTER TABLE pu DELETE a",
    };
    for (const QString& alter : alters) {
        QList<QStringList> before;
        for (int v = 0; v < selects.size(); ++v) before << listing(QString("v%1").arg(v));
        exec(alter);
        for (int v = 0; v < selects.size(); ++v) {
            QStringList want = before[v];
            try {
                exec("CREATE VIEW v_fresh " + selects[v]);
                want = listing("v_fresh");
                exec("DROP VIEW v_fresh");
            } catch (const server::Error&) {
                // no longer compiles: it keeps what it listed
            }
            EXPECT_EQ(listing(QString("v%1").arg(v)), want) << qPrintable(alter) << "\n" << qPrintable(selects[v]);
        }
    }
}

}  // namespace
