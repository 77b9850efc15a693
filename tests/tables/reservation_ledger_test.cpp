// Reservations, the chart-statement work table and the certificate ledger, through their boxes.
#include "tables/reservation_ledger.h"

#include "support/table_shape.h"

#include <gtest/gtest.h>

using namespace testing_support;

namespace {

struct ReservationLedger : ::testing::Test {
    SiteForm site{{"old_site.sql"}};
    form::TForm1& f = site.f();
    QMap<QString, QStringList> shapes = expectedShapes("runner_block_shapes.txt");

    // The print records as the management system keeps them; the ledger reads them as texts.
    void prints(const QStringList& rows) {
        site.run("create table docprint_info (doc_tablenm varchar(30) not null, doc_serial varchar(11) not null, "
                 "doc_prnid varchar(8) null, doc_ptno varchar(15) null, doc_name varchar(40) null, "
                 "doc_prncnt integer null, doc_seq integer not null default autoincrement, primary key (doc_seq))");
        for (const QString& r : rows)
            site.run("insert into docprint_info (doc_tablenm, doc_serial, doc_prnid, doc_ptno, doc_name, doc_prncnt) "
                     "values (" + r + ")");
    }
    QStringList ledger() {
        return site.rows("select * from docdaijang order by doc_gubun, doc_serial");
    }
};

TEST_F(ReservationLedger, EachBoxMakesItsTableWithItsText) {
    const char* const boxes[][3] = {
        {"chkRevpt", "revpt", "예약 테이블 작업을 진행중 입니다. "},
        {"chkMyung", "chmyungtmp", "차트명세서 테이블 작업을 진행중 입니다. "},
        {"chkDocDaijang", "docdaijang", "증명서대장 테이블 작업을 진행중 입니다. "},
    };
    for (const auto& b : boxes) {
        SCOPED_TRACE(b[0]);
        QStringList texts;
        site.ui.onProcessMessages = [&] { texts << f.lbl_info.caption + "|" + f.lblOneJackup.caption + "|" + f.lblToolJackup.caption; };
        runBoxes(f, {b[0]});
        site.ui.onProcessMessages = nullptr;
        EXPECT_EQ(tableShape(site, b[1]), shapes[b[1]]);
        const QString text = QString::fromUtf8(b[2]);
        EXPECT_TRUE(texts.contains(text + "|" + text + "|" + text));
    }
    EXPECT_EQ(indexesOf(site, "revpt"), (QStringList{"revpt_idx1|rev_name ASC|Non-unique", "revpt_idx2|rev_ptno ASC|Non-unique"}));
    EXPECT_TRUE(indexesOf(site, "chmyungtmp").isEmpty());
    EXPECT_TRUE(ledger().isEmpty());   // no print records on this site

    // Reservations are numbered by the server and stamped when they are made.
    for (const char* name : {"홍길동", "김철수"})
        site.run("insert into revpt (rev_date, rev_time, rev_medroom, rev_kwa, rev_name) values ('20111020', '0900', '01', '01', ?)",
                 {QString::fromUtf8(name)});
    EXPECT_EQ(site.rows("select rev_seq, rev_name, rev_intdate is not null, rev_cantime from revpt order by rev_seq"),
              (QStringList{"1|홍길동|1|<null>", "2|김철수|1|<null>"}));
}

TEST_F(ReservationLedger, ReservationsThatExistStayWithTheirColumns) {
    site.run("create table revpt (rev_seq integer not null, rev_name varchar(40) null, rev_new varchar(5) null, "
             "primary key (rev_seq))");
    const QStringList shape = tableShape(site, "revpt");
    runBoxes(f, {"chkRevpt"});   // empty: left alone as well
    EXPECT_EQ(tableShape(site, "revpt"), shape);
    site.run("insert into revpt values (7, '홍길동', 'x')");
    const int mark = site.mark();
    runBoxes(f, {"chkRevpt"});
    EXPECT_TRUE(site.sent(mark).filter(QRegularExpression("revpt")).isEmpty());
    EXPECT_EQ(site.rows("select * from revpt"), QStringList{"7|홍길동|x"});
    EXPECT_TRUE(indexesOf(site, "revpt").isEmpty());
}

TEST_F(ReservationLedger, StatementWorkTableIsEmptyAfterEveryRun) {
    runBoxes(f, {"chkMyung"});
    site.run("insert into chmyungtmp values (1, '01', '20111020', '20111020', 'P1', '01', '01', 1, 'C1', 'E1', 'n', '1', '1', "
             "'1', '1', '01', '01', '1', '1', '1', '1', '1', '1', '1', '1', 100, 100, 100, 100)");
    runBoxes(f, {"chkMyung"});
    EXPECT_TRUE(site.rows("select * from chmyungtmp").isEmpty());
    EXPECT_EQ(tableShape(site, "chmyungtmp"), shapes["chmyungtmp"]);
}

// One ledger row per kind and serial: the first record fills the first print, each later one
// the second print again.
TEST_F(ReservationLedger, LedgerIsFilledFromThePrintRecords) {
    prints({"'진단서', '2011-1', 'dr1', 'P1', '홍길동', 1", "'진단서', '2011-1', 'dr2', 'P1', '홍길동', 2",
            "'소견서', '2011-9', 'nur', NULL, NULL, NULL", "'진단서', '2011-1', 'dr3', 'P1', '홍길동', 3"});
    runBoxes(f, {"chkDocDaijang"});
    EXPECT_EQ(ledger(), (QStringList{"1|소견서|2011-9|nur|||nur|||||",
                                     "1|진단서|2011-1|dr1|P1|홍길동|dr1||1|dr3||3"}));

    // A ledger that holds rows is neither made afresh nor filled again.
    site.run("insert into docprint_info (doc_tablenm, doc_serial, doc_prnid) values ('진단서', '2011-2', 'dr9')");
    const QStringList before = ledger();
    runBoxes(f, {"chkDocDaijang"});
    EXPECT_EQ(ledger(), before);
}

TEST_F(ReservationLedger, EmptyLedgerIsMadeAfreshAndFilled) {
    site.run("create table docdaijang (doc_gubun varchar(30) not null, primary key (doc_gubun))");
    prints({"'진단서', '2011-1', 'dr1', 'P1', '홍길동', 1"});
    runBoxes(f, {"chkDocDaijang"});
    EXPECT_EQ(tableShape(site, "docdaijang"), shapes["docdaijang"]);
    EXPECT_EQ(ledger(), QStringList{"1|진단서|2011-1|dr1|P1|홍길동|dr1||1|||"});
}

// A record the ledger cannot take ends the filling quietly; the rows before it stay and the
// run goes on to its end.
TEST_F(ReservationLedger, ARecordTheLedgerCannotTakeEndsTheFillingQuietly) {
    prints({"'진단서', '2011-1', 'dr1', 'P1', '홍길동', 1", "'진단서', '2011-2', 'dr1', '123456789012345', '김', 1",
            "'진단서', '2011-3', 'dr1', 'P3', '이', 1"});
    runBoxes(f, {"chkDocDaijang", "chkMyung"});
    EXPECT_EQ(site.rows("select doc_serial from docdaijang"), QStringList{"2011-1"});
    EXPECT_TRUE(site.hasTable("chmyungtmp"));
    EXPECT_EQ(site.ui.boxTexts(), QStringList{QStringLiteral("테이블추가 작업이 끝났습니다.")});
}

}  // namespace
