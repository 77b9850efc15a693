// Emergency-advance and line-of-duty payments, duplicate-prescription reasons and the payment
// ledger's permission row, through their boxes.
#include "tables/claim_payment_tables.h"

#include "support/table_shape.h"

#include <gtest/gtest.h>

using namespace testing_support;

namespace {

// The site adds runner_blocks_site.sql to old_site.sql, and the expected table shapes are read
// from runner_block_shapes.txt, keyed by table name.
struct ClaimPaymentTables : ::testing::Test {
    SiteForm site{{"old_site.sql", "runner_blocks_site.sql"}};
    form::TForm1& f = site.f();
    QMap<QString, QStringList> shapes = expectedShapes("runner_block_shapes.txt");

    // Counts the statements sent since mark that match the regular expression pattern.
    int sentMatching(int mark, const QString& pattern) {
        return site.sent(mark).filter(QRegularExpression(pattern)).size();
    }
};

TEST_F(ClaimPaymentTables, MissingTablesAreCreatedWithoutADropAndShowTheirTexts) {
    QStringList texts;
    site.ui.onProcessMessages = [&] {
        // Records lblToolJackup only when its caption changes, giving the run's captions in the
        // order they were shown.
        if (texts.value(texts.size() - 1) != f.lblToolJackup.caption) texts << f.lblToolJackup.caption;
    };
    const int mark = site.mark();
    runBoxes(f, {"chkPayDG", "chkDupli"});
    site.ui.onProcessMessages = nullptr;

    for (const char* t : {"paydaebul", "paygongsang", "duplicatech_reason", "bakduplicatech_reason"}) {
        SCOPED_TRACE(t);
        EXPECT_EQ(tableShape(site, t), shapes[t]);
        EXPECT_TRUE(indexesOf(site, t).isEmpty());
    }
    // The tables were missing, so they are only created; no drop is sent.
    EXPECT_EQ(sentMatching(mark, "^drop table"), 0);
    EXPECT_EQ(texts, (QStringList{QStringLiteral("응급대불 작업을 진행중 입니다. "), QStringLiteral("공상 작업을 진행중 입니다. "),
                                  QStringLiteral("중복처방 작업을 진행중 입니다. ")}));
    EXPECT_EQ(f.lbl_info.caption, f.lblToolJackup.caption);
    EXPECT_EQ(f.lblOneJackup.caption, f.lblToolJackup.caption);

    // A second run changes nothing that the snapshot records.
    const QStringList before = snapshot(site);
    runBoxes(f, {"chkPayDG", "chkDupli"});
    EXPECT_EQ(snapshot(site), before);
}

TEST_F(ClaimPaymentTables, ExistingTablesStayEvenWhenEmpty) {
    // An empty paydaebul of a different shape and a duplicatech_reason holding a row; neither may
    // be dropped or created again.
    site.run("create table paydaebul (pdt_regno integer not null, primary key (pdt_regno))");
    site.run("create table duplicatech_reason (odp_regno integer not null, primary key (odp_regno))");
    site.run("insert into duplicatech_reason values (1)");
    const int mark = site.mark();
    runBoxes(f, {"chkPayDG", "chkDupli"});
    EXPECT_EQ(tableShape(site, "paydaebul"), (QStringList{"pdt_regno integer NOT NULL", "key pdt_regno"}));
    EXPECT_EQ(site.rows("select * from duplicatech_reason"), QStringList{"1"});
    EXPECT_EQ(tableShape(site, "paygongsang"), shapes["paygongsang"]);
    EXPECT_EQ(tableShape(site, "bakduplicatech_reason"), shapes["bakduplicatech_reason"]);
    // The pattern accepts the table name with or without quotes and with or without the DBA owner.
    EXPECT_EQ(sentMatching(mark, "^(drop|CREATE) table \"?(DBA\"?\\.)?\"?(paydaebul|duplicatech_reason)"), 0);
}

TEST_F(ClaimPaymentTables, ThePermissionRowGoesInOnceWithTheConfiguredFile) {
    // The file name comes from this environment variable; the apostrophe shows that the value is
    // stored as given.
    qputenv("TAVIX_PGFILE_PAYMENT", "Sunap'2.exe");
    runBoxes(f, {"chkPaymentAdd"});
    runBoxes(f, {"chkPaymentAdd"});
    qunsetenv("TAVIX_PGFILE_PAYMENT");
    // Two runs leave exactly one 04/02 row, next to the existing 04/00 row.
    EXPECT_EQ(site.rows("select * from pg_id where xpg_class = '04' order by xpg_sclass"),
              (QStringList{"04|00|수납|수납|Payment.exe|1", "04|02||수납대장 및 수납일보 당일만조회|Sunap'2.exe|1"}));
}

TEST_F(ClaimPaymentTables, AnExistingPermissionRowIsKeptAsItIs) {
    // A 04/02 row that is already there keeps its own values, and no insert into pg_id is sent.
    site.run("insert into pg_id values ('04', '02', 'x', 'own text', 'Own.exe', '2')");
    const int mark = site.mark();
    runBoxes(f, {"chkPaymentAdd"});
    EXPECT_EQ(site.rows("select * from pg_id where xpg_sclass = '02'"), QStringList{"04|02|x|own text|Own.exe|2"});
    EXPECT_EQ(sentMatching(mark, "^insert into pg_id"), 0);
}

// The look-up is not guarded: without pg_id the run ends there, its log row without an end.
TEST_F(ClaimPaymentTables, WithoutPermissionTableTheRunEnds) {
    site.run("drop table pg_id");
    // utilmngr is dropped and Add_UtilMngr makes it again, so the run log row is written in its
    // current form.
    site.run("drop table utilmngr");   // the run log in its current form
    f.Add_UtilMngr();
    f.setChecked("chkPaymentAdd", true);
    // Without pg_id the call throws, and the log row's one_acteddate stays null.
    EXPECT_THROW(shell::btnAddTable2008Click(f), std::exception);
    EXPECT_EQ(site.rows("select one_acteddate from utilmngr where one_verdate = '20111020' and one_vergubun = '10'"),
              QStringList{"<null>"});
}

}  // namespace
