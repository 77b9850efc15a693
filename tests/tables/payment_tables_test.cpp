// The payment, card, purchase, stock and cash-back table tasks, through their boxes.
#include "tables/payment_tables.h"

#include "fixtures/site_fixture.h"
#include "shell/runner.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using testing_support::Site;

namespace {

struct Case {
    const char* box;
    QStringList tables;
    QList<int> columns;
    const char* text;   // the task's (last) progress text
    bool tool;          // the text also goes to lblToolJackup
};

const Case kCases[] = {
    {"chkPayment00", {"payment00"}, {84}, "수납장부 작업을 진행중 입니다. ", true},
    {"chkCardtot", {"card"}, {30}, "카드 작업을 진행중 입니다. ", true},
    {"chkPurchase", {"purchase_of", "purchase", "purchase_gajung"}, {2, 19, 5}, "구입관리추가 테이블 작업을 진행중 입니다. ", false},
    {"chkStock", {"stockcd", "stock_inout", "stock_pre"}, {20, 14, 10}, "이월재고정보 테이블 작업을 진행중 입니다. ", false},
    {"chkCashbag", {"patient_cashbag", "vital_born"}, {6, 18}, "캐쉬백 환자정보 테이블 작업을 진행중 입니다. ", true},
};

struct PaymentTables : ::testing::Test {
    Site site{{"old_site.sql", "tables2_payment.sql"}};
    form::TForm1& f = site.f();

    void runBoxes(std::initializer_list<const char*> boxes) {
        for (const char* b : boxes) f.setChecked(b, true);
        shell::btnAddTable2008Click(f);
        for (const char* b : boxes) f.setChecked(b, false);
    }
    int sentCount(int mark, const QString& head) {
        return site.sent(mark).filter(QRegularExpression("^" + QRegularExpression::escape(head))).size();
    }
};

TEST_F(PaymentTables, EachBoxCreatesItsTablesAndShowsItsText) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.box);
        // What the labels showed; the column step of payment00 shows its own text after ours.
        QStringList info, one, tool;
        site.ui.onProcessMessages = [&] {
            info << f.lbl_info.caption;
            one << f.lblOneJackup.caption;
            tool << f.lblToolJackup.caption;
        };
        f.lbl_info.caption = f.lblOneJackup.caption = f.lblToolJackup.caption = "before";
        runBoxes({c.box});
        site.ui.onProcessMessages = nullptr;
        for (int i = 0; i < c.tables.size(); ++i)
            EXPECT_EQ(site.columns(c.tables[i]).size(), c.columns[i]) << c.tables[i].toStdString();
        const QString text = QString::fromUtf8(c.text);
        EXPECT_TRUE(info.contains(text));
        EXPECT_TRUE(one.contains(text));
        EXPECT_EQ(tool.contains(text), c.tool);
    }
    EXPECT_EQ(site.rows("SELECT iname FROM sysindexes WHERE tname IN ('stockcd', 'patient_cashbag') ORDER BY iname"),
              (QStringList{"patient_cashbag_idx1", "patient_cashbag_idx2", "stockcd_idx1"}));
    EXPECT_EQ(site.ui.count(platform::MsgType::Error), 0);
}

TEST_F(PaymentTables, StockTextsFollowEachTable) {
    QStringList captions;
    site.ui.onProcessMessages = [&] {
        if (captions.value(captions.size() - 1) != f.lbl_info.caption) captions << f.lbl_info.caption;
    };
    runBoxes({"chkStock"});
    EXPECT_EQ(captions, (QStringList{QString::fromUtf8("재고물품정보 정보 테이블 작업을 진행중 입니다. "),
                                     QString::fromUtf8("재고거래정보 테이블 작업을 진행중 입니다. "),
                                     QString::fromUtf8("이월재고정보 테이블 작업을 진행중 입니다. ")}));
}

TEST_F(PaymentTables, SettlementFlagComesOnlyWithANewLedger) {
    site.run("CREATE TABLE \"DBA\".\"payment00\" (\"ppt_regno\" integer NOT NULL, PRIMARY KEY (\"ppt_regno\"))");
    site.run("INSERT INTO payment00 VALUES (7)");
    runBoxes({"chkPayment00"});
    EXPECT_EQ(site.columns("payment00"), QStringList{"ppt_regno"});
    EXPECT_FALSE(site.columns("payment").contains("ppt_chkjib"));

    site.run("DELETE FROM payment00");
    runBoxes({"chkPayment00"});
    EXPECT_EQ(site.columns("payment00").size(), 84);
    EXPECT_EQ(site.columns("payment").value(3), "ppt_chkjib");
    EXPECT_EQ(site.rows("SELECT ppt_paykum, ppt_chkjib FROM payment"), QStringList{"5000|"});
}

TEST_F(PaymentTables, CardRowsAreNumberedByTheServer) {
    runBoxes({"chkCardtot"});
    for (const char* auno : {"A1", "A2"})
        site.run("INSERT INTO card (pcd_tradedate, pcd_auno, pcd_mngrno, pcd_trdtype, pcd_cardno, pcd_carddate, pcd_termid) "
                 "VALUES ('20110101120000', ?, '1', '01', '1234', '1212', 'T1')",
                 {QString(auno)});
    EXPECT_EQ(site.rows("SELECT pcd_cardseq, pcd_auno FROM card ORDER BY pcd_cardseq"), (QStringList{"1|A1", "2|A2"}));
}

TEST_F(PaymentTables, StockMovementsFollowAnExistingItemTable) {
    site.run("CREATE TABLE \"DBA\".\"stockcd\" (\"stc_code\" varchar(10) NOT NULL, \"stc_office\" varchar(10) NOT NULL, "
             "\"stc_name\" varchar(40) NULL, PRIMARY KEY (\"stc_code\",\"stc_office\"))");
    site.run("INSERT INTO stockcd VALUES ('S1', 'O1', 'gauze')");
    const int mark = site.mark();
    runBoxes({"chkStock"});
    EXPECT_EQ(site.columns("stockcd").size(), 3);
    EXPECT_EQ(sentCount(mark, "drop table stockcd"), 0);
    EXPECT_EQ(site.columns("stock_inout").size(), 14);

    site.run("INSERT INTO stock_inout (sti_date, sti_code, sti_office, sti_ipgubun, sti_edi) VALUES ('20110101', 'S1', 'O1', '1', 'E1')");
    EXPECT_THROW(site.run("INSERT INTO stock_inout (sti_date, sti_code, sti_office, sti_ipgubun, sti_edi) "
                          "VALUES ('20110101', 'S9', 'O1', '1', 'E1')"),
                 std::exception);
    site.run("UPDATE stockcd SET stc_code = 'S2'");
    EXPECT_EQ(site.rows("SELECT sti_code FROM stock_inout"), QStringList{"S2"});
    site.run("DELETE FROM stockcd");
    EXPECT_TRUE(site.rows("SELECT * FROM stock_inout").isEmpty());
}

TEST_F(PaymentTables, CashbagAndBirthMeasurementsAreTestedApart) {
    site.run("CREATE TABLE \"DBA\".\"vital_born\" (\"bvt_ptno\" varchar(15) NOT NULL, \"bvt_date\" varchar(8) NOT NULL, "
             "PRIMARY KEY (\"bvt_ptno\",\"bvt_date\"))");
    site.run("INSERT INTO vital_born VALUES ('P1', '20110101')");
    runBoxes({"chkCashbag"});
    EXPECT_EQ(site.columns("patient_cashbag").size(), 6);
    EXPECT_EQ(site.rows("SELECT * FROM vital_born"), QStringList{"P1|20110101"});

    site.run("INSERT INTO patient_cashbag (bct_ptno, bct_cardno) VALUES ('P1', 'C1')");
    site.run("DROP TABLE vital_born");
    const int mark = site.mark();
    runBoxes({"chkCashbag"});
    EXPECT_EQ(site.rows("SELECT bct_ptno, bct_gubun FROM patient_cashbag"), QStringList{"P1|Y"});
    EXPECT_EQ(sentCount(mark, "drop table patient_cashbag"), 0);
    EXPECT_EQ(site.columns("vital_born").size(), 18);
}

}  // namespace
