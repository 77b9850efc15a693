/*
 * Tests the 2010 fee-tariff tasks. Each test checks one box on a site form built from SQL
 * fixtures, runs the table-adding task, then reads back the results. It checks the fee tables
 * ysuga and ysuga2, the own-code tables selfcd and selfcd_danga, the order-line tables and the
 * message boxes. The helpers fee and row write and read fee rows in one fixed column order, and
 * releaseFile puts a data fixture on the simulated drive where the nursing-hospital task reads it.
 * One test calls prices::Update_JungsinHang directly on the form.
 */
#include "prices/fee_tariffs2010.h"

#include "shell/runner.h"
#include "support/site_form.h"

#include <QFile>
#include <gtest/gtest.h>

using testing_support::SiteForm;

namespace {

// Each test gets a fresh SiteForm loaded from old_site.sql and tariffs_site.sql, so no test sees
// rows written by another.
class FeeTariffs2010 : public ::testing::Test {
protected:
    // MngrNo "1" is the value the tasks write into bcd_mngrno, as the expected
    // "AA900|20100131|1|..." rows show.
    void SetUp() override {
        site.f().setChecked("ChkOne", true);
        site.f().MngrNo = "1";
    }
    // The box is unchecked after the run, so a later runBox call with another box runs only that
    // task. The flu tests call it twice with the same box to run one task twice.
    void runBox(const char* box) {
        site.f().setChecked(box, true);
        shell::btnAddTable2008Click(site.f());
        site.f().setChecked(box, false);
    }
    // Inserts a 14-column fee row with the given code, date and class pair, '1' in both gubun
    // columns, the name and price, '0' for gajum and susul, and empty strings for the last four.
    // An untouched row therefore reads back through row() ending in "|0|0||||".
    void fee(const char* table, const char* code, const char* date, const char* hang, const char* mok,
             const char* name = "수가", int price = 100) {
        site.exec(QStringLiteral("insert into %1 values (?, ?, ?, ?, '1', '1', ?, ?, '0', '0', '', '', '', '')")
                      .arg(QLatin1String(table)),
                  {code, date, hang, mok, QString::fromUtf8(name), price});
    }
    // Reads one row as hang|mok|gubun1|gubun2|name|price|gajum|susul|useend|bo100|adrggu|state.
    // The last three go through coalesce, so a null prints as empty and compares equal to an empty
    // string.
    QString row(const char* table, const char* code, const char* date) {
        return site.value(QStringLiteral("select bys_hang || '|' || bys_mok || '|' || bys_gubun1 || '|' || bys_gubun2 "
                                         "|| '|' || bys_name || '|' || bys_danga || '|' || bys_gajum || '|' || bys_susul "
                                         "|| '|' || bys_useend || '|' || coalesce(bys_bo100, '') || '|' || "
                                         "coalesce(bys_adrggu, '') || '|' || coalesce(bys_state, '') from %1 "
                                         "where bys_code = ? and bys_date = ?")
                              .arg(QLatin1String(table)),
                          {code, date});
    }
    // Copies a file from tests/fixtures/data into C:\Tavix\Db\Data on the simulated drive. A
    // missing fixture fails the test at the ASSERT rather than quietly testing the missing-file
    // branch.
    void releaseFile(const char* name) {
        QFile in(testing_support::sourceDir() + "/tests/fixtures/data/" + name);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        site.drive.writeFile(QStringLiteral("C:\\Tavix\\Db\\Data\\") + name, in.readAll());
    }

    SiteForm site{{"old_site.sql", "tariffs_site.sql"}};
};

// The ysuga AA900 row of 20100131 starts with the wrong classes, name and a price of 1. After the
// unit-fee task both tables hold the full standard row. Each table ends with nine rows, so the
// wrong row was replaced, not kept beside the new one.
TEST_F(FeeTariffs2010, UnitFeesGoIntoBothTablesAndReplaceAWrongAA900Row) {
    fee("ysuga", "AA900", "20100131", "09", "09", "다른 이름", 1);
    runBox("chkSugaDanwi");
    for (const char* t : {"ysuga", "ysuga2"}) {
        EXPECT_EQ(site.value(QStringLiteral("select count(*) from %1").arg(QLatin1String(t))), "9") << t;
        EXPECT_EQ(row(t, "B1862", "20100201"), QStringLiteral("09|01|2|1|세분화된 혈전탄성묘사법-일반|14710|225|0|99991231|||"));
        EXPECT_EQ(row(t, "R4028050", "20100201"),
                  QStringLiteral("08|01|2|1|자궁내풍선카테터충전술[자궁용적측정포함]-공휴일|45570|698|0|99991231|||"));
        EXPECT_EQ(row(t, "AA900", "20100131"), QStringLiteral("01|03|1|1|의료급여,사회복지시설내 원외처방|2380|0|0|99991231|||"));
    }
}

// Contrasts the two AA900 paths. ysuga has no 20100131 row, so the whole row is inserted. ysuga2
// has one, and only its price becomes 2380, while hang 09, mok 09, the name and the empty useend
// stay. The 20090101 row of another date keeps its price of 5.
TEST_F(FeeTariffs2010, TheAA900PriceIsInsertedWhereMissingAndOnlyThePriceChangesWhereThere) {
    fee("ysuga2", "AA900", "20100131", "09", "09", "다른 이름", 1);
    fee("ysuga", "AA900", "20090101", "01", "03", "옛 행", 5);
    runBox("chkAA900");
    EXPECT_EQ(row("ysuga", "AA900", "20100131"), QStringLiteral("01|03|1|1|의료급여,사회복지시설내 원외처방|2380|0|0|99991231|||"));
    EXPECT_EQ(row("ysuga2", "AA900", "20100131"), QStringLiteral("09|09|1|1|다른 이름|2380|0|0||||"));
    EXPECT_EQ(row("ysuga", "AA900", "20090101"), QStringLiteral("01|03|1|1|옛 행|5|0|0||||"));
}

// Each case puts one code into ysuga, ysuga2, selfcd (as own code S1..S6), cich2010 and
// bakcich2010 with its old classes. After chkJungsinHang every place must show the after pair; for
// example AR510 goes from 20|03 to 21|02, and AB001100 from 02|06 to 02|01.
TEST_F(FeeTariffs2010, PsychiatricClassesMoveInTheFeeTablesOwnCodesAndOrderLines) {
    struct Case {
        const char* code;
        const char* hang;
        const char* mok;
        const char* after;
    } cases[] = {
        {"AR510", "20", "03", "21|02"},    {"AR100", "20", "03", "21|01"},    {"AR200", "21", "03", "21|03"},
        {"AB001100", "02", "06", "02|01"}, {"AB001110", "02", "06", "02|06"}, {"AB002100", "03", "06", "03|06"},
    };
    // n numbers both the own codes and the cich registration numbers, so case k is own code Sk and
    // registration number k.
    int n = 0;
    for (const Case& c : cases) {
        for (const char* t : {"ysuga", "ysuga2"}) fee(t, c.code, "20090101", c.hang, c.mok);
        site.exec("insert into selfcd (bsc_code, bsc_fdate, bsc_edi, bsc_hang, bsc_mok, bsc_gubun2) "
                  "values (?, '20090101', ?, ?, ?, '1')",
                  {QStringLiteral("S%1").arg(++n), c.code, c.hang, c.mok});
        for (const char* t : {"cich2010", "bakcich2010"})
            site.exec(QStringLiteral("insert into %1 (ici_regno, ici_kind, ici_ch_date, ici_seq, ici_edi_code, ici_hang, "
                                     "ici_mok, ici_gubun2) values (?, '01', '20100301', 1, ?, ?, ?, '1')")
                          .arg(QLatin1String(t)),
                      {n, c.code, c.hang, c.mok});
    }
    // Outpatient lines: a fee line and a drug line of an AR code.
    site.exec("insert into ocswch2010 (owc_regno, owc_seq, owc_edi_code, owc_hang, owc_mok, owc_gubun2) "
              "values (1, 1, 'AR100', '20', '03', '1')");
    // This line has gubun2 '3'. It is expected to keep 20|03, while the gubun2 '1' line above
    // moves to 21|01.
    site.exec("insert into ocswch2010 (owc_regno, owc_seq, owc_edi_code, owc_hang, owc_mok, owc_gubun2) "
              "values (1, 2, 'AR100', '20', '03', '3')");
    site.exec("insert into bakocswch2010 (owc_regno, owc_seq, owc_edi_code, owc_hang, owc_mok, owc_gubun2) "
              "values (1, 1, 'AR510', '20', '03', '1')");
    runBox("chkJungsinHang");

    // Reset so that ++n rebuilds the same S-codes and registration numbers as the insert loop, in
    // case order.
    n = 0;
    for (const Case& c : cases) {
        for (const char* t : {"ysuga", "ysuga2"})
            EXPECT_EQ(site.value(QStringLiteral("select bys_hang || '|' || bys_mok from %1 where bys_code = ?")
                                     .arg(QLatin1String(t)),
                                 {c.code}),
                      QLatin1String(c.after))
                << t << " " << c.code;
        EXPECT_EQ(site.value("select bsc_hang || '|' || bsc_mok from selfcd where bsc_code = ?", {QStringLiteral("S%1").arg(++n)}),
                  QLatin1String(c.after))
            << c.code;
        for (const char* t : {"cich2010", "bakcich2010"})
            EXPECT_EQ(site.value(QStringLiteral("select ici_hang || '|' || ici_mok from %1 where ici_regno = ?")
                                     .arg(QLatin1String(t)),
                                 {n}),
                      QLatin1String(c.after))
                << t << " " << c.code;
    }
    // Ordering by owc_seq puts the seq-1 fee line first, so "21|01" is the moved fee line and
    // "20|03" the unchanged drug line.
    EXPECT_EQ(site.column("select owc_hang || '|' || owc_mok from ocswch2010 order by owc_seq"),
              QStringList({"21|01", "20|03"}));
    EXPECT_EQ(site.value("select owc_hang || '|' || owc_mok from bakocswch2010"), "21|02");
    // The unit fees come with it.
    EXPECT_EQ(site.value("select count(*) from ysuga where bys_date = '20100201'"), "8");
}

// Every own code here points at claim code AA900, but they differ in bsc_gubun33 and bsc_gubun2.
// selfcd_danga starts with an AA900 row of 20100131 priced 1 and an OUT1 row of 20090101.
TEST_F(FeeTariffs2010, TheAA900PriceRowGoesToEachCoveredOwnFeeCodeOfTheClaimCode) {
    site.script(R"(
insert into selfcd (bsc_code, bsc_fdate, bsc_edi, bsc_gubun2, bsc_gubun33) values ('AA900', '20090101', 'AA900', '1', '0');
insert into selfcd (bsc_code, bsc_fdate, bsc_edi, bsc_gubun2, bsc_gubun33) values ('OUT1', '20090101', 'AA900', '1', '0');
insert into selfcd (bsc_code, bsc_fdate, bsc_edi, bsc_gubun2, bsc_gubun33) values ('OUT1', '20100101', 'AA900', '1', '0');
insert into selfcd (bsc_code, bsc_fdate, bsc_edi, bsc_gubun2, bsc_gubun33) values ('NOTCOV', '20090101', 'AA900', '1', '1');
insert into selfcd (bsc_code, bsc_fdate, bsc_edi, bsc_gubun2, bsc_gubun33) values ('DRUG', '20090101', 'AA900', '3', '0');
insert into selfcd_danga (bcd_code, bcd_edi, bcd_date, bcd_danga, bcd_idanga) values ('AA900', 'AA900', '20100131', 1, 1);
insert into selfcd_danga (bcd_code, bcd_edi, bcd_date, bcd_danga, bcd_idanga) values ('OUT1', 'AA900', '20090101', 5, 5);
)");
    // The existing AA900 row of 20100131 is overwritten with 2380 rather than duplicated. OUT1
    // gets a single 20100131 row even though selfcd lists it for two periods.
    prices::Update_JungsinHang(site.f());
    // The own code named "AA900" and the one named otherwise each get their row; a code not
    // covered under that insurance type, or not a fee code, gets none; earlier rows stay.
    EXPECT_EQ(site.rows("select bcd_code, bcd_date, bcd_mngrno, bcd_danga, bcd_idanga, bcd_outkum, bcd_jumsu from selfcd_danga "
                       "order by 1, 2"),
              QStringList({"AA900|20100131|1|2380|2380|0|0", "OUT1|20090101||5|5|0|",
                           "OUT1|20100131|1|2380|2380|0|0"}));

    // Not covered under that insurance type: no row is written.
    site.exec("delete from selfcd_danga");
    // With every own code marked '1' in bsc_gubun33, no code qualifies, so the count below must be
    // zero.
    site.exec("update selfcd set bsc_gubun33 = '1'");
    prices::Update_JungsinHang(site.f());
    EXPECT_EQ(site.value("select count(*) from selfcd_danga"), "0");
}

// Each table ends with exactly one row. ysuga2 holds AL769 dated 20020201 at 34800, and ysuga
// holds AL869 dated 20100201 at 22200; both have useend 20071231.
TEST_F(FeeTariffs2010, AL769GoesToTheHospitalTableAndAL869ToTheClinicTable) {
    runBox("chkAL769");
    EXPECT_EQ(site.rows("select bys_code, bys_date, bys_danga, bys_useend from ysuga"), QStringList({"AL869|20100201|22200|20071231"}));
    EXPECT_EQ(site.rows("select bys_code, bys_date, bys_danga, bys_useend from ysuga2"), QStringList({"AL769|20020201|34800|20071231"}));
    EXPECT_EQ(row("ysuga2", "AL769", "20020201"), QStringLiteral("01|03|1|1|입원환자 의약품관리료-90일분이상|34800|0|0|20071231|||"));
}

// FLU1, FLU3, FLU4 and FLU5 are own codes of claim code C5968006, and FLU2 belongs to C6095006.
// Their price rows fall before, around and after 20100315.
TEST_F(FeeTariffs2010, FluTestCodesCloseWithANewPeriodZeroFeesAndAZeroPriceRow) {
    site.script(R"(
insert into selfcd (bsc_code, bsc_fdate, bsc_edi, bsc_gubun2, bsc_gubun3, bsc_gubun33, bsc_name) values ('FLU1', '20090101', 'C5968006', '1', '0', '0', '독감');
insert into selfcd_danga (bcd_code, bcd_edi, bcd_date, bcd_danga, bcd_idanga) values ('FLU1', 'C5968006', '20090101', 100, 150);
insert into selfcd_danga (bcd_code, bcd_edi, bcd_date, bcd_danga, bcd_idanga) values ('FLU1', 'C5968006', '20091001', 110, 160);
insert into selfcd (bsc_code, bsc_fdate, bsc_edi, bsc_gubun2, bsc_gubun3) values ('FLU2', '20090101', 'C6095006', '1', '0');
insert into selfcd_danga (bcd_code, bcd_edi, bcd_date, bcd_danga, bcd_idanga) values ('FLU2', 'C6095006', '20100401', 100, 150);
-- Two more own codes of the first claim code: each gets its zero row from its own latest row
-- (FLU3's is older than FLU1's, FLU4's newer); FLU5 has a row of another claim code only.
insert into selfcd (bsc_code, bsc_fdate, bsc_edi, bsc_gubun2, bsc_gubun3) values ('FLU3', '20090101', 'C5968006', '1', '0');
insert into selfcd_danga (bcd_code, bcd_edi, bcd_date, bcd_danga, bcd_idanga) values ('FLU3', 'C5968006', '20080101', 90, 95);
insert into selfcd (bsc_code, bsc_fdate, bsc_edi, bsc_gubun2, bsc_gubun3) values ('FLU4', '20090101', 'C5968006', '1', '0');
insert into selfcd_danga (bcd_code, bcd_edi, bcd_date, bcd_danga, bcd_idanga) values ('FLU4', 'C5968006', '20100301', 120, 170);
insert into selfcd_danga (bcd_code, bcd_edi, bcd_date, bcd_danga, bcd_idanga) values ('FLU4', 'C5968006', '20100320', 130, 180);
insert into selfcd (bsc_code, bsc_fdate, bsc_edi, bsc_gubun2, bsc_gubun3) values ('FLU5', '20090101', 'C5968006', '1', '0');
insert into selfcd_danga (bcd_code, bcd_edi, bcd_date, bcd_danga, bcd_idanga) values ('FLU5', 'X0001', '20090101', 90, 99);
)");
    // Runs the task twice. Afterwards selfcd must hold exactly two periods per code and
    // selfcd_danga one 20100315 row per priced code, so the second run must find its work done.
    runBox("chkFlu20100315");
    runBox("chkFlu20100315");
    // Each code's open period closes on 20100314, and a new period runs from 20100315 to 99991231
    // with bsc_gubun3 and bsc_gubun33 set to '1'. The name is carried over, and FLU2's null name
    // stays null.
    EXPECT_EQ(site.rows("select bsc_code, bsc_fdate, bsc_tdate, bsc_gubun3, bsc_gubun33, bsc_name from selfcd "
                       "where bsc_code in ('FLU1', 'FLU2') order by 1, 2"),
              QStringList({QStringLiteral("FLU1|20090101|20100314|0|0|독감"), QStringLiteral("FLU1|20100315|99991231|1|1|독감"),
                           QStringLiteral("FLU2|20090101|20100314|0||<null>"), QStringLiteral("FLU2|20100315|99991231|1|1|<null>")}));
    // Claim code C6096006 gets a zero-priced row dated 20100315 in both fee tables, whose useend
    // is that same date.
    for (const char* t : {"ysuga", "ysuga2"})
        EXPECT_EQ(row(t, "C6096006", "20100315"),
                  QStringLiteral("09|01|2|1|다중역전사중합효소연쇄반응법-인플루엔자A(H1N1)포함|0|0|0|20100315|||"));
    // Each own code's latest price row before 20100315 gives its general price; FLU2 and FLU5
    // have none before (of that claim code). The second run added nothing.
    EXPECT_EQ(site.rows("select bcd_code, bcd_edi, bcd_mngrno, bcd_danga, bcd_idanga, bcd_jumsu, bcd_maxdan from selfcd_danga "
                       "where bcd_date = '20100315' order by 1"),
              QStringList({"FLU1|C5968006|1|0|160|0|0", "FLU3|C5968006|1|0|95|0|0", "FLU4|C5968006|1|0|170|0|0"}));
}

// A zero price row the table refuses is named and leaves the run undone until it goes in.
TEST_F(FeeTariffs2010, FluTestPriceRowRefusedIsNamedUntilItGoesIn) {
    // One own code with a single price row is enough to make the task write one zero row.
    site.script(R"(
insert into selfcd (bsc_code, bsc_fdate, bsc_edi, bsc_gubun2, bsc_gubun3) values ('FLU1', '20090101', 'C5968006', '1', '0');
insert into selfcd_danga (bcd_code, bcd_edi, bcd_date, bcd_danga, bcd_idanga) values ('FLU1', 'C5968006', '20090101', 100, 150);
)");
    site.f().MngrNo = "12345";   // wider than bcd_mngrno
    // The insert fails on the column width. A box must then name the refused row's table, code,
    // claim code and date together with the database's message.
    runBox("chkFlu20100315");
    EXPECT_TRUE(site.ui.boxTexts().join('|').contains(
        "selfcd_danga FLU1 C5968006 20100315 (Right truncation of string data (column 'bcd_mngrno'"))
        << site.ui.boxTexts().join('|').toStdString();
    // With a fitting MngrNo the same box runs again. The zero row now goes in with the 150 of
    // FLU1's 20090101 row, so the failed first run did not mark the task done.
    site.f().MngrNo = "1";
    // Cleared so the check below sees only the second run's boxes.
    site.ui.boxes.clear();
    runBox("chkFlu20100315");
    EXPECT_FALSE(site.ui.boxTexts().join('|').contains(QString::fromUtf8("끝나지 않았습니다")));
    EXPECT_EQ(site.rows("select bcd_code, bcd_idanga from selfcd_danga where bcd_date = '20100315'"),
              QStringList{"FLU1|150"});
}

// chkSlefchg_Yoyang moves mok 01 to 06 for AB001 and AB002 in selfcd (matched by bsc_edi), ysuga
// and ysuga2, while AB003 keeps 01.
TEST_F(FeeTariffs2010, NursingHospitalClassesMoveAndGrade8RowsGo) {
    site.script(R"(
insert into selfcd (bsc_code, bsc_fdate, bsc_edi, bsc_mok) values ('S1', '20090101', 'AB001', '01');
insert into selfcd (bsc_code, bsc_fdate, bsc_edi, bsc_mok) values ('S2', '20090101', 'AB003', '01');
)");
    fee("ysuga", "AB001", "20090101", "02", "01");
    fee("ysuga2", "AB002", "20100101", "02", "01");
    fee("ysuga2", "AB003", "20100101", "02", "01");
    runBox("chkSlefchg_Yoyang");
    // Ordering by bsc_code lists S1 (AB001) before S2 (AB003).
    EXPECT_EQ(site.column("select bsc_mok from selfcd order by bsc_code"), QStringList({"06", "01"}));
    EXPECT_EQ(site.column("select bys_mok from ysuga2 order by bys_code"), QStringList({"06", "01"}));
    EXPECT_EQ(site.column("select bys_mok from ysuga"), QStringList({"06"}));

    // The three grade-8 rows differ on purpose. AB220 is in ysuga dated 20100401, AB221 is in
    // ysuga2 dated 20100401 with a different name, and AB222 is in ysuga2 dated 20100101 with
    // AB220's name. Only AB220 is removed.
    releaseFile("yoyangsuga_20100401.dat");
    fee("ysuga", "AB220", "20100401", "03", "01", "요양병원 8등급 18:1 입원료");
    fee("ysuga2", "AB221", "20100401", "03", "01", "요양병원 8등급 입원료");
    fee("ysuga2", "AB222", "20100101", "03", "01", "요양병원 8등급 18:1 입원료");
    // Checked below to read 3 after the run, so the task must leave the progress bar at its
    // maximum.
    site.f().gg_Tool.setMax(3);
    runBox("chkYoyangSuga_2");
    EXPECT_EQ(site.column("select bys_code from ysuga2 where bys_code like 'AB22%' order by 1"), QStringList({"AB221", "AB222"}));
    EXPECT_EQ(site.value("select count(*) from ysuga where bys_code like 'AB22%'"), "0");
    // AB002 gets adrggu 'Y' and AB003 stays empty.
    EXPECT_EQ(site.column("select bys_adrggu from ysuga2 where bys_code like 'AB00%' order by bys_code"), QStringList({"Y", ""}));
    // Each fee table gets the file's 31 non-AB rows dated 20100401, priced per table. B1541's line
    // "29.24,1910,1880" gives gajum 29.24, price 1910 in ysuga and 1880 in ysuga2.
    EXPECT_EQ(site.value("select count(*) from ysuga where bys_date = '20100401' and bys_code not like 'AB%'"), "31");
    EXPECT_EQ(site.value("select count(*) from ysuga2 where bys_date = '20100401' and bys_code not like 'AB%'"), "31");
    EXPECT_EQ(row("ysuga", "B1541", "20100401"), QStringLiteral("09|01|2|1|프로트롬빈시간[현장검사]|1910|29.24|0|99991231|||"));
    EXPECT_EQ(row("ysuga2", "B1541", "20100401"), QStringLiteral("09|01|2|1|프로트롬빈시간[현장검사]|1880|29.24|0|99991231|||"));
    EXPECT_EQ(row("ysuga2", "Q2893153", "20100401").section('|', 0, 3), QStringLiteral("08|01|2|1"));
    EXPECT_EQ(site.value("select bys_susul from ysuga where bys_code = 'Q2893'"), "9");
    EXPECT_EQ(site.value("select bys_hang from ysuga where bys_code = 'MM430'"), "06");
    EXPECT_EQ(site.f().gg_Tool.progress, 3);
    EXPECT_TRUE(site.ui.boxes.empty());
}

// The file is read and checked before anything changes: without its 31 rows the grade-8 rows
// and the AB001 flag stay as they are, and the task is left for a run with the file.
TEST_F(FeeTariffs2010, ANursingHospitalFileThatDoesNotFitIsRefusedAndNothingChanges) {
    struct Case {
        const char* content;
        const char* box;
        const char* undone;   // the file as the run names it left undone, with why
    } cases[] = {
        {nullptr, "요양병원 수가 파일(yoyangsuga_20100401.dat)이 없습니다.", "yoyangsuga_20100401.dat"},
        {"", "요양병원 수가 파일(yoyangsuga_20100401.dat)이 올바르지 않습니다: 행이 하나도 없습니다",
         "yoyangsuga_20100401.dat (행이 하나도 없습니다)"},
        {"\r\n \r\n", "요양병원 수가 파일(yoyangsuga_20100401.dat) 2번째 줄이 올바르지 않습니다: 행이 하나도 없습니다",
         "yoyangsuga_20100401.dat (2번째 줄: 행이 하나도 없습니다)"},
        {"B1541,29.24,1910,1880,프로트롬빈시간[현장검사]\n",
         "요양병원 수가 파일(yoyangsuga_20100401.dat) 1번째 줄이 올바르지 않습니다: 행이 31개여야 하는데 1개입니다",
         "yoyangsuga_20100401.dat (1번째 줄: 행이 31개여야 하는데 1개입니다)"},
    };
    // The grade-8 rows go only when their replacements are there.
    fee("ysuga", "AB220", "20100401", "03", "01", "요양병원 8등급 18:1 입원료");
    // Dated 20100401 here, unlike in the success test. A run that went through would remove it, so
    // its survival shows the refusal. AB001 starts with no adrggu.
    fee("ysuga2", "AB222", "20100401", "03", "01", "요양병원 8등급 18:1 입원료");
    fee("ysuga2", "AB001", "20100101", "02", "06");
    for (const Case& c : cases) {
        site.ui.boxes.clear();
        // A null content writes no file. The missing-file case must therefore stay first, because
        // the later cases leave a file on the drive.
        if (c.content) site.drive.writeFile("C:\\Tavix\\Db\\Data\\yoyangsuga_20100401.dat", QByteArray(c.content));
        runBox("chkYoyangSuga_2");
        // Each refusal shows exactly two boxes: the file's own message, then the runner's undone
        // box naming the file and the reason.
        EXPECT_EQ(site.ui.boxTexts(),
                  QStringList({QString::fromUtf8(c.box), testing_support::runnerUndone({QString::fromUtf8(c.undone)})}));
        // Nothing changed: ysuga still has only the AB220 row of 20100401, AB222 remains, AB001
        // has no flag, and the undone list ends with this file.
        EXPECT_EQ(site.value("select count(*) from ysuga where bys_date = '20100401'"), "1");
        EXPECT_EQ(site.value("select count(*) from ysuga2 where bys_code = 'AB222'"), "1");
        EXPECT_EQ(site.value("select coalesce(bys_adrggu, '') from ysuga2 where bys_code = 'AB001'"), "");
        EXPECT_EQ(site.f().UndoneWork().last(), QString::fromUtf8(c.undone));
    }

    // A telling row with another price: the line of that row is named.
    QFile in(testing_support::sourceDir() + "/tests/fixtures/data/yoyangsuga_20100401.dat");
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QByteArray data = in.readAll();
    // Only B1541's ysuga price changes, from 1910 to 1911. All 31 rows still parse, so the refusal
    // comes from comparing the row with its expected values, reported as the file's first line.
    data.replace("29.24,1910,1880", "29.24,1911,1880");
    site.drive.writeFile("C:\\Tavix\\Db\\Data\\yoyangsuga_20100401.dat", data);
    site.ui.boxes.clear();
    runBox("chkYoyangSuga_2");
    EXPECT_EQ(site.ui.boxTexts(),
              QStringList({QStringLiteral("요양병원 수가 파일(yoyangsuga_20100401.dat) 1번째 줄이 올바르지 않습니다: "
                                          "B1541은(는) '29.24,1910,1880,프로트롬빈시간[현장검사]'이어야 합니다"),
                           testing_support::runnerUndone(
                               {"yoyangsuga_20100401.dat (1번째 줄: B1541은(는) '29.24,1910,1880,프로트롬빈시간[현장검사]'이어야 "
                                "합니다)"})}));
    // Only AB222 remains dated 20100401 in ysuga2, so none of the 31 rows went in.
    EXPECT_EQ(site.value("select count(*) from ysuga2 where bys_date = '20100401'"), "1");
}

}  // namespace
