// Lines rebuilt for the prescriptions of late March 2011 issued without any, and the heads
// that stay empty removed.
#include "tables/prescription_rebuild.h"

#include "shell/runner.h"
#include "support/site_form.h"

#include <gtest/gtest.h>

using testing_support::SiteForm;

namespace {

// Each test gets a fresh site built from old_site.sql and then the rebuild script. The helpers
// insert heads and orders and read the results back in a fixed order, so expected lists can be
// compared exactly.
class PrescriptionRebuild : public ::testing::Test {
protected:
    // The box is ticked around a single runner call and unticked afterwards. A second runBox in
    // the same test, as in the repeat test, then starts from the same form state.
    void runBox() {
        f.setChecked("chkMtDtDur", true);
        shell::btnAddTable2008Click(f);
        f.setChecked("chkMtDtDur", false);
    }
    // The fifth and sixth columns are fixed as '1' and '11100011'. The first test expects 11100011
    // as the line's odt_hosnum. The duplicate mark defaults to empty, and only P4's head passes
    // "Y".
    void head(const char* date, int seq, const char* ptno, int regno, const char* duplicate = "") {
        site.exec("insert into chmt2011 values (?, ?, ?, ?, '1', '11100011', ?)",
                  {date, seq, ptno, regno, duplicate});
    }
    // An order line: hang, mok, gubun2, excp, cancel date, jogubun, name, speconfirm.
    void order(int regno, int seq, const char* hang, const char* mok, const QVariant& excp, const QVariant& cancel,
               const char* jogubun, const QString& name, const char* speconfirm, const char* gubun2 = "3") {
        // Placeholders bind in list order: the first eight parameters, then name, speconfirm and
        // E<seq>, then C<seq> last. For order 3 that gives odt_edi_code E3 and odt_ch_code C3. The
        // literals 'a' to 'e' are the five candidate classes, and jogubun picks among them: 9
        // gives e, 6 d, 5 c, 3 b, and empty gives a.
        site.exec("insert into ocswch2011 values (?, ?, ?, ?, ?, ?, ?, ?, 'a', 'b', 'c', 'd', 'e', ?, ?, "
                  "?, '1', '3', '1', '7', 'OFF', 'N', 'P1', ?, 'V', '01', 'D', 'G')",
                  {regno, seq, hang, mok, gubun2, excp, cancel, jogubun, name, speconfirm,
                   QString("E%1").arg(seq), QString("C%1").arg(seq)});
    }
    // Each chdt2011 line comes back as pipe-joined fields. odt_yakgu holds the kind and odt_gubun3
    // the class named in the first test's comments.
    QStringList lines() {
        return site.rows("select odt_pub_date, odt_pub_seq, odt_ch_seq, odt_yakgu, odt_gubun3, odt_edi_code, "
                         "odt_duplicate, odt_ch_code, odt_regno from chdt2011 "
                         "order by odt_pub_date, odt_pub_seq, odt_ch_seq");
    }
    // Returns the chmt2011 heads that remain, showing which empty heads were deleted.
    QStringList heads() {
        return site.rows("select omt_pub_date, omt_pub_seq, omt_ptno from chmt2011 order by omt_pub_date, omt_pub_seq");
    }

    // The members initialise in declaration order, so site exists before f is bound to the form it
    // owns.
    SiteForm site{{"old_site.sql", "tables_prescription_site.sql"}};
    form::TForm1& f = site.f();
};

// Only orders of visit 100 with hang 03 or 04, gubun2 3, no exception and no cancel date become
// lines under head 4. Visit 200 has no head, so its order adds nothing. The duplicate mark is the
// character after the first T of speconfirm: xxT5 gives 5, TT9 gives T, and a lone T gives empty.
TEST_F(PrescriptionRebuild, LinesComeFromTheVisitsDrugOrdersWithTheirRules) {
    head("20110325", 4, "P1", 100);
    // A default QVariant binds SQL NULL. Order 2 has a NULL exception and still gets a line, so
    // NULL and the empty string both count as no exception; only "A1" skips an order.
    const QVariant null;
    order(100, 1, "04", "01", "", null, "9", "injection", "");          // kind 2, class from gubun39
    order(100, 2, "03", "02", null, null, "6", "drug2", "xxT5");         // kind 3, class from gubun36, mark 5
    order(100, 3, "03", "01", "", null, "5", "drug3", "T");              // kind 1, class gubun35, T last
    order(100, 4, "03", "01", "", null, "3", "drug4", "TT9");            // class gubun33, first T counts
    order(100, 5, "03", "01", "", null, "", "drug5", "");                // class gubun3
    order(100, 6, "03", "01", "A1", null, "", "excepted", "");           // exception: skipped
    order(100, 7, "03", "01", "", "20110325", "", "cancelled", "");      // cancelled: skipped
    order(100, 8, "05", "01", "", null, "", "not a drug", "");           // other section: skipped
    // The final argument overrides the default gubun2 of "3".
    order(100, 9, "03", "01", "", null, "", "not issued", "", "1");      // not on the prescription
    order(200, 1, "03", "01", "", null, "", "other visit", "");
    runBox();
    EXPECT_EQ(lines(), (QStringList{"20110325|4|1|2|e|E1||C1|100", "20110325|4|2|3|d|E2|5|C2|100",
                                    "20110325|4|3|1|c|E3||C3|100", "20110325|4|4|1|b|E4|T|C4|100",
                                    "20110325|4|5|1|a|E5||C5|100"}));
    EXPECT_EQ(site.rows("select odt_mngrno, odt_hosnum, odt_qty, odt_div, odt_dose, odt_chto, odt_office, "
                        "odt_change, odt_ptno, odt_via, odt_kind, odt_jogubun, odt_double, odt_confirm, odt_gubun6 "
                        "from chdt2011 where odt_ch_seq = 1"),
              QStringList{"1|11100011|1|3|1|7|OFF|N|P1|V|01|9|D||G"});
    // Head 4 stays because it received lines.
    EXPECT_EQ(heads(), QStringList{"20110325|4|P1"});
}

// Two heads on 20110331 share visit 100. The order goes only under head 2, with mark 1 taken from
// T1, and head 1 is deleted because it stays empty.
TEST_F(PrescriptionRebuild, TwoEmptyHeadsOfOnePatientGetLinesOnceUnderTheGreaterNumber) {
    head("20110331", 1, "P1", 100);
    head("20110331", 2, "P1", 100);
    order(100, 1, "03", "01", "", QVariant(), "", "drug", "T1");
    runBox();
    EXPECT_EQ(lines(), QStringList{"20110331|2|1|1|a|E1|1|C1|100"});
    EXPECT_EQ(heads(), QStringList{"20110331|2|P1"});

    // A second run changes nothing.
    runBox();
    EXPECT_EQ(lines(), QStringList{"20110331|2|1|1|a|E1|1|C1|100"});
    EXPECT_EQ(heads(), QStringList{"20110331|2|P1"});
}

// The heads of 20110323 and 20110401 stay even though P2's visit has an order and P3's has none.
// Only the empty head inside the processed days is removed.
TEST_F(PrescriptionRebuild, HeadsWithoutOrdersGoAndOtherDaysStay) {
    head("20110324", 1, "P1", 100);   // no orders: deleted
    head("20110323", 1, "P2", 300);   // outside the days: untouched
    head("20110401", 1, "P3", 400);
    head("20110326", 1, "P4", 500, "Y");   // already marked: no duplicate mark on its lines
    head("20110326", 2, "P5", 600);        // has lines already
    order(300, 1, "03", "01", "", QVariant(), "", "drug", "");
    order(500, 1, "03", "01", "", QVariant(), "", "drug", "T7");
    // This ready-made line means P5's head already has lines, so it must survive the run.
    site.exec("insert into chdt2011 (odt_pub_date, odt_pub_seq, odt_ch_seq, odt_ptno) values ('20110326', 2, 1, 'P5')");
    runBox();
    EXPECT_EQ(heads(), (QStringList{"20110323|1|P2", "20110326|1|P4", "20110326|2|P5", "20110401|1|P3"}));
    // P1 receives no line, so the single row belongs to P4's visit. It has seq 1 and an empty mark
    // although its speconfirm is T7, because the head was already marked Y.
    EXPECT_EQ(site.rows("select odt_pub_seq, odt_duplicate from chdt2011 where odt_ptno = 'P1' or odt_regno = 500"),
              QStringList{"1|"});
}

// The name is "A" followed by 30 Hangul syllables. The stored name keeps "A" and 24 whole
// syllables, so the cut falls on a character boundary.
TEST_F(PrescriptionRebuild, LongNamesAreCutWithoutSplittingACharacter) {
    head("20110328", 1, "P1", 100);
    order(100, 1, "03", "01", "", QVariant(), "", QString("A") + QString(30, QChar(0xAC00)), "");
    runBox();
    EXPECT_EQ(site.value("select odt_edi_name from chdt2011"), QString("A") + QString(24, QChar(0xAC00)));
}

// Without ocswch2011 the runner throws instead of going on. The box is ticked by hand because the
// runner call itself is expected to throw.
TEST_F(PrescriptionRebuild, AMissingTableEndsTheRun) {
    site.exec("drop table ocswch2011");
    head("20110325", 1, "P1", 100);
    f.setChecked("chkMtDtDur", true);
    EXPECT_ANY_THROW(shell::btnAddTable2008Click(f));
}

}  // namespace
