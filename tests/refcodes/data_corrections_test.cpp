// The one-off data corrections through their boxes, and the check of doubled qualifications.
#include "refcodes/data_corrections.h"

#include "shell/tools.h"
#include "support/table_shape.h"

#include <gtest/gtest.h>

using namespace testing_support;

namespace {

// Each test gets a fresh site built from refcodes_claims.sql, and f refers to that site's form.
struct Corrections : ::testing::Test {
    SiteForm site{{"refcodes_claims.sql"}};
    form::TForm1& f = site.f();
};

// Sixty percent of the share is rounded to an integer before being cut down to tens, which is why
// 16 gives 10 (9.6 rounds to 10) but 15 gives 0 (9 is cut). 3000000 checks that large shares keep
// every digit.
TEST(Bohun60Amount, SixtyPercentRoundedThenCutToTens) {
    const struct {
        qint64 share;
        const char* amount;
    } cases[] = {
            {12345, "7400"},   // 7407
            {1005, "600"},     // 603
            {16, "10"},        // 9.6 -> 10
            {15, "0"},         // 9
            {1, "0"},          {0, "0"},
            {1008, "600"},     // 604.8 -> 605
            {99, "50"},        // 59.4 -> 59
            {-100, "0"},       // a negative share gives no reduction
            {3000000, "1800000"},
    };
    // The failure message prints the share, so a failing case can be identified.
    for (const auto& c : cases) EXPECT_EQ(refcodes::Bohun60Amount(c.share), QString(c.amount)) << c.share;
}

// Only amount rows whose statement row (the same claim, patient and sequence) has kind '4' get
// cs0_tmp3 rewritten. P2's 77 becomes 0 because a share of 15 gives 0. P3 keeps its 0, and P4's
// sequence 1 keeps its 5. Running twice checks that a rerun rewrites the same values.
TEST_F(Corrections, Bohun60WritesTheAmountOfStatementsOfKind4Only) {
    site.script(R"(
insert into sh212009 values ('C1', 'P1', '20090105', '1', '11100011', '21', 1, '4');
insert into sh212009 values ('C1', 'P2', '20090105', '1', '11100011', '21', 1, '4');
insert into sh212009 values ('C1', 'P3', '20090105', '1', '11100011', '21', 1, '3');
insert into sh212009 values ('C2', 'P4', '20090205', '1', '11100011', '21', 2, '4');
insert into sh212009 values ('C2', 'P5', '20090205', '1', '11100011', '21', 1, '4');
insert into sh202009 values ('C1', 'P1', '20090105', '1', '11100011', '21', 1, 12345, 0);
insert into sh202009 values ('C1', 'P2', '20090105', '1', '11100011', '21', 1, 15, 77);
insert into sh202009 values ('C1', 'P3', '20090105', '1', '11100011', '21', 1, 1005, 0);
insert into sh202009 values ('C2', 'P4', '20090205', '1', '11100011', '21', 2, 1005, 0);
insert into sh202009 values ('C2', 'P4', '20090205', '1', '11100011', '21', 1, 16, 5);
)");
    // P5 has no amount row: not listed. P3 is not of kind 4. P4's second statement (cseq 1)
    // has no statement row of its own.
    const QStringList expected{"C1|P1|1|7400", "C1|P2|1|0", "C1|P3|1|0", "C2|P4|1|5", "C2|P4|2|600"};
    runBoxes(f, {"chkBonun60"});
    EXPECT_EQ(site.rows("select cs0_clmnum, cs0_ptno, cs0_cseq, cs0_tmp3 from sh202009 order by 1, 2, 3"), expected);
    runBoxes(f, {"chkBonun60"});
    EXPECT_EQ(site.rows("select cs0_clmnum, cs0_ptno, cs0_cseq, cs0_tmp3 from sh202009 order by 1, 2, 3"), expected);
}

// Without sh202009 the correction fails, and the exception escapes through the button handler.
TEST_F(Corrections, Bohun60WithoutTheClaimTablesEndsTheRun) {
    site.run("drop table sh202009");
    f.setChecked("chkBonun60", true);
    EXPECT_THROW(shell::btnAddTable2008Click(f), std::exception);
}

// rbh_akyulgu changes only for dates from 20080501 on. Kind 31 becomes 0, even from 9. Kinds 32
// and 36 become 9, even from empty. Kinds 33 and 21, and rows dated earlier, keep their value.
// 20080430 shows the boundary is exclusive below May.
TEST_F(Corrections, AkyulguByKindFromMay2008) {
    const struct {
        const char* date;
        const char* kind;
        const char* before;
        const char* after;
    } cases[] = {
            {"20080501", "31", "5", "0"}, {"20080430", "31", "5", "5"}, {"20110301", "32", "5", "9"},
            {"20080601", "36", "", "9"},  {"20080601", "33", "5", "5"}, {"20080601", "21", "5", "5"},
            {"20071231", "36", "5", "5"}, {"20080601", "31", "9", "0"},
    };
    // Patients are numbered P1, P2, … in case order. The second loop resets i so that each lookup
    // reaches its own case again.
    int i = 0;
    for (const auto& c : cases)
        site.run("insert into boho_sujin values (?, ?, ?, ?)", {QString("P%1").arg(++i), c.date, c.kind, c.before});
    // The second run must not change the values the first one set.
    runBoxes(f, {"chkAkyulgu"});
    runBoxes(f, {"chkAkyulgu"});
    i = 0;
    for (const auto& c : cases)
        EXPECT_EQ(site.value("select rbh_akyulgu from boho_sujin where rbh_ptno = ?", {QString("P%1").arg(++i)}),
                  QString(c.after))
            << c.date << " " << c.kind;
}

// Visits of kind-31 patients with several sequences move to the newest row of their own code.
TEST_F(Corrections, QualifySequencesMoveToTheNewestRowOfTheirCode) {
    site.script(R"(
-- A: rows 1 and 3 of one code: the visits on 1 move to 3.
insert into qualify values ('A', '31', 1, 'H1', '20100101');
insert into qualify values ('A', '31', 3, 'H1', '20100301');
insert into naewon values (1, 'A', '20100105', '31', 1);
insert into naewon values (2, 'A', '20100110', '31', 1);
insert into naewon values (3, 'A', '20100305', '31', 3);
-- B: rows of two codes, each visit stays on the newest of its own code.
insert into qualify values ('B', '31', 1, 'H1', '20100101');
insert into qualify values ('B', '31', 2, 'H2', '20100201');
insert into qualify values ('B', '31', 3, 'H1', '20100301');
insert into qualify values ('B', '31', 4, 'H2', '20100401');
insert into naewon values (10, 'B', '20100105', '31', 1);
insert into naewon values (11, 'B', '20100205', '31', 2);
insert into naewon values (12, 'B', '20100305', '31', 3);
-- C: the visit on 5 has no qualification row: the newest row whose code is the empty text
-- decides; a row whose code is NULL is not taken, although it is newer.
insert into qualify values ('C', '31', 2, '', '20100201');
insert into qualify values ('C', '31', 7, NULL, '20100701');
insert into qualify values ('C', '31', 8, 'H1', '20100801');
insert into naewon values (20, 'C', '20100105', '31', 5);
insert into naewon values (21, 'C', '20100805', '31', 8);
-- D: no row at all and none with an empty code: nothing changes.
insert into qualify values ('D', '31', 1, 'H1', '20100101');
insert into naewon values (30, 'D', '20100105', '31', 4);
insert into naewon values (31, 'D', '20100106', '31', 1);
-- G: no row of the visit's sequence, and the only row without a code is NULL: nothing changes.
insert into qualify values ('G', '31', 1, 'H1', '20100101');
insert into qualify values ('G', '31', 2, NULL, '20100201');
insert into naewon values (60, 'G', '20100105', '31', 5);
insert into naewon values (61, 'G', '20100106', '31', 1);
-- E: one sequence only; F: another kind. Neither is touched.
insert into qualify values ('E', '31', 1, 'H1', '20100101');
insert into qualify values ('E', '31', 2, 'H1', '20100201');
insert into naewon values (40, 'E', '20100105', '31', 1);
insert into naewon values (41, 'E', '20100106', '31', 1);
insert into qualify values ('F', '32', 1, 'H1', '20100101');
insert into qualify values ('F', '32', 2, 'H1', '20100201');
insert into naewon values (50, 'F', '20100105', '32', 1);
insert into naewon values (51, 'F', '20100205', '32', 2);
)");
    // Worked cases: visit 11 (B, sequence 2, code H2) moves to 4, the newest H2 row. Visit 20 (C,
    // sequence 5) moves to 2, the empty-code row, not to 7. Visit 30 (D, sequence 4) stays at 4. E
    // and F keep their sequences.
    const QStringList expected{"1|3", "2|3", "3|3", "10|3", "11|4", "12|3", "20|2", "21|8",
                               "30|4", "31|1", "40|1", "41|1", "50|1", "51|2", "60|5", "61|1"};
    runBoxes(f, {"chkQualify"});
    EXPECT_EQ(site.rows("select onw_regno, onw_qua_seq from naewon order by onw_regno"), expected);
    // Settled: a second run sends no update.
    const int mark = site.mark();
    runBoxes(f, {"chkQualify"});
    // Once every visit sits on its newest row, the task must issue no update at all.
    EXPECT_TRUE(site.sent(mark).filter("UPDATE naewon").isEmpty());
    EXPECT_EQ(site.rows("select onw_regno, onw_qua_seq from naewon order by onw_regno"), expected);
}

TEST_F(Corrections, SujijungGetsItsKindAndTheTwoColumnKey) {
    // Both gauges get room for ten steps, so the progress counts below are not capped.
    f.gg.setMax(10);
    f.gg_Tool.setMax(10);
    runBoxes(f, {"chkSujijung"});
    EXPECT_EQ(site.rows("select bsj_code, bsj_name, bsj_gu from sujijung order by bsj_code"),
              (QStringList{"11100088|녹십자의료재단|L", "11100099|씨젠의료재단|L"}));
    // bsj_gu is now part of the key, and the check below requires it to be NOT NULL.
    EXPECT_EQ(site.primaryKey("sujijung"), (QStringList{"bsj_code", "bsj_gu"}));
    EXPECT_EQ(site.value("select nulls from systabcol c, systable t where c.table_id = t.table_id "
                         "and t.table_name = 'sujijung' and c.column_name = 'bsj_gu'"),
              "N");
    // Its own steps; the runner advances gg_Tool once more after it, gg never.
    EXPECT_EQ(f.gg.progress, 1);
    // gg shows one step; gg_Tool shows two: the task's own step and the runner's.
    EXPECT_EQ(f.gg_Tool.progress, 2);
    // The same institution may now come once per kind.
    site.run("insert into sujijung (bsj_code, bsj_name, bsj_gu) values ('11100099', '씨젠의료재단', 'R')");
    // A second insert of code 11100099 with kind R must be refused.
    EXPECT_THROW(site.run("insert into sujijung (bsj_code, bsj_gu) values ('11100099', 'R')"), std::exception);

    // Once the column is there the task does nothing, not even its gauge steps.
    const int mark = site.mark();
    runBoxes(f, {"chkSujijung"});
    EXPECT_TRUE(site.sent(mark).filter("sujijung", Qt::CaseInsensitive).filter(QRegularExpression("^(UPDATE|ALTER)")).isEmpty());
    EXPECT_EQ(f.gg.progress, 1);
    // Only the runner's extra step is added (2 becomes 3), and gg stays at 1, so the task added no
    // steps of its own.
    EXPECT_EQ(f.gg_Tool.progress, 3);
    // Three rows: the two converted ones plus the R row inserted above.
    EXPECT_EQ(site.value("select count(*) from sujijung"), "3");
}

TEST_F(Corrections, SujijungMissingEndsTheRunAtItsUpdate) {
    site.run("drop table sujijung");
    f.setChecked("chkSujijung", true);
    EXPECT_THROW(shell::btnAddTable2008Click(f), std::exception);
}

// Two qualification rows of one patient with the same kind and code, both dated in June or July
// 2010, produce one warning box. A date in August, a different code or a different kind produces
// none.
TEST_F(Corrections, DoubledQualificationsOfJuneAndJulyAreReported) {
    const QString warning = "의료급여 청구자료 구축에 문제가 있습니다.\r본사로 연락 주십시오.";
    const struct {
        const char* second;   // the second row: kind, code, date
        const char* kind;
        const char* code;
        bool warns;
    } cases[] = {
            {"20100620", "31", "H1", true},   // both in June
            {"20100731", "31", "H1", true},   // the last day counts
            {"20100801", "31", "H1", false},  // August
            {"20100620", "31", "H2", false},  // another code
            {"20100620", "32", "H1", false},  // another medical-aid kind: its own group
            {"20100620", "21", "H1", false},
    };
    for (const auto& c : cases) {
        site.run("delete from qualify");
        site.run("insert into qualify values ('P1', '31', 1, 'H1', '20100605')");
        // The second row's kind, code and date come from the case, and its sequence is fixed at 2.
        site.run("insert into qualify values ('P1', ?, 2, ?, ?)", {c.kind, c.code, c.second});
        site.ui.boxes.clear();
        // Memo1 is refilled before each call, so the emptiness check shows that every call clears
        // it, warning or not.
        f.Memo1 = QStringList{"tavix.exe"};
        refcodes::Chk_QualifyDup(f);
        EXPECT_TRUE(f.Memo1.isEmpty());
        EXPECT_EQ(site.ui.boxTexts(), c.warns ? QStringList{warning} : QStringList{}) << c.second << c.kind << c.code;
        if (c.warns) {
            EXPECT_EQ(site.ui.boxes[0].type, platform::MsgType::Warning);
        }
    }
    // The check only reports: both rows of the last case are still there.
    EXPECT_EQ(site.value("select count(*) from qualify"), "2");
    // The 2010-07 tools reach it by its name.
    const auto it = shell::toolServices().work.find("Chk_QualifyDup");
    // The tools' work map must hold a non-empty entry under this exact name.
    ASSERT_TRUE(it != shell::toolServices().work.end() && it->second);
}

}  // namespace
