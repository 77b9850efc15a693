/*
 * Tests the July 2010 correction task and its two time helpers. ClosingTime and OpeningTime are
 * checked directly. The July2010 fixture builds one site with visits, fee rows, order lines,
 * opening times, drug own codes and incremental fee lists. It runs the chkTool201007_2 box through
 * the table-adding task and reads back the tables, boxes, undone list and error log. Each later
 * test alters one part of that data to reach one branch: a clinic, a negative drug price, an
 * already-priced first visit, missing or empty lists, unparsable dose or days, and a bad date.
 */
#include "prices/july2010_correction.h"

#include "form/err_log.h"
#include "shell/runner.h"
#include "support/site_form.h"

#include <QFile>
#include <gtest/gtest.h>

using testing_support::SiteForm;

namespace {

// Worked examples: 630 reads as 06:30. Because it is at or before the 09:00 opening, it gains
// twelve hours and becomes 18:30. 1130 stays 11:30 after a 09:00 opening but becomes 23:30 after
// 14:00. Hours of 12 or more stay as they are, so 1200 after 13:00 is 12:00. With no opening time,
// any hour below 12 gains twelve.
TEST(ClosingTimes, TwelveHourClosingTimesBecomeAfternoonTimesAndMorningTimesStay) {
    struct Case {
        const char* written;
        const char* open;
        const char* result;
    } cases[] = {
        {"630", "09:00", "18:30"},  {"0630", "09:00", "18:30"}, {"1800", "09:00", "18:00"},
        {"1130", "09:00", "11:30"}, {"0900", "09:00", "21:00"}, {"1130", "14:00", "23:30"},
        {"", "09:00", ""},          {"0630", "", "18:30"},      {"1200", "13:00", "12:00"},
        {"2330", "09:00", "23:30"}, {"ab30", "09:00", "ab:30"}, {"630", "", "18:30"},
        {"1130", "", "23:30"},      {"1800", "", "18:00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(prices::ClosingTime(QLatin1String(c.written), QLatin1String(c.open)), QLatin1String(c.result))
            << c.written << " after " << c.open;
    // Unlike "ab30" above, which is only reformatted, these must raise form::RunError.
    for (const char* bad : {"a30", "0a30", "-130"})
        EXPECT_THROW(prices::ClosingTime(QLatin1String(bad), QStringLiteral("09:00")), form::RunError) << bad;

    // OpeningTime only pads and adds the colon: 930 and 0930 both give 09:30, and empty stays
    // empty.
    EXPECT_EQ(prices::OpeningTime("930"), "09:30");
    EXPECT_EQ(prices::OpeningTime("0930"), "09:30");
    EXPECT_EQ(prices::OpeningTime(""), "");
}

class July2010 : public ::testing::Test {
protected:
    // HosJong "2" is the value that AClinicKeepsItsVisitClasses contrasts with "1". HosNum matches
    // the hosopentime rows the task is expected to change.
    void SetUp() override {
        site.f().setChecked("ChkOne", true);
        site.f().HosJong = "2";
        site.f().HosNum = "11100011";
        // Visits 1 and 3 are in July and visit 2 in June. Regnos 1 and 2 have AH200 lines in class
        // 02|01. The hosopentime rows cover this institution at sequences 0 and 1, plus another
        // institution. S1 and S2 have yyaka list prices. The AA154 rows of 20100701 are
        // zero-priced, with their prices in ysuga_tmp and ysuga2_tmp. Regno 3 has two July AA154
        // lines and regno 4 one June line.
        site.script(R"(
insert into naewon values (1, '20100705', '21', 'F3', '2');
insert into naewon values (2, '20100630', '21', 'F3', '2');
insert into naewon values (3, '20100705', '11', 'F3', '2');
insert into ysuga values ('AH200', '20100101', '02', '01', '1', '1', '진찰', 100, '0', '0', '', '', '', '');
insert into ysuga2 values ('AH200', '20100101', '02', '01', '1', '1', '진찰', 100, '0', '0', '', '', '', '');
insert into ocswch2010 (owc_regno, owc_seq, owc_ch_date, owc_code, owc_hang, owc_mok, owc_dose, owc_day, owc_dan, owc_kum)
  values (1, 1, '20100705', 'AH200', '02', '01', '1', '1', 100, 100);
insert into ocswch2010 (owc_regno, owc_seq, owc_ch_date, owc_code, owc_hang, owc_mok, owc_dose, owc_day, owc_dan, owc_kum)
  values (2, 1, '20100630', 'AH200', '02', '01', '1', '1', 100, 100);
insert into opentime values ('20100705', '0900', '0630');
insert into opentime values ('20100706', '930', '18:00');
insert into opentime values ('20100707', '09:00', '1130');
insert into opentime values ('20100801', '', '');
insert into opentime values ('20100802', '', '0630');
insert into hosopentime (cho_wkyyyymm, cho_hosnum, cho_dtcseq, cho_dayopen10, cho_dayclose10) values ('201007', '11100011', 0, '0800', '1200');
insert into hosopentime (cho_wkyyyymm, cho_hosnum, cho_dtcseq, cho_dayopen5) values ('201007', '11100011', 1, '0700');
insert into hosopentime (cho_wkyyyymm, cho_hosnum, cho_dtcseq, cho_dayopen5) values ('201007', '22200022', 0, '0700');
insert into selfcd (bsc_code, bsc_fdate, bsc_edi, bsc_gubun2) values ('S1', '20090101', '640901430', '3');
insert into selfcd (bsc_code, bsc_fdate, bsc_edi, bsc_gubun2) values ('S2', '20090101', '640901440', '3');
insert into yyaka (byy_code, byy_date, byy_danga) values ('640901430', '20100101', 777);
insert into yyaka (byy_code, byy_date, byy_danga) values ('640901440', '20100101', 888);
insert into selfcd_danga (bcd_code, bcd_edi, bcd_date, bcd_danga) values ('S1', '640901430', '20100101', 500);
insert into selfcd_danga (bcd_code, bcd_edi, bcd_date, bcd_danga) values ('S1', '640901430', '20090101', 400);
insert into ysuga values ('AA154011', '20100701', '01', '01', '1', '1', '초진', 0, '0', '0', '', '', '', '');
insert into ysuga values ('AA154111', '20100701', '01', '01', '1', '1', '재진', 0, '0', '0', '', '', '', '');
insert into ysuga values ('AA154111', '20100101', '01', '01', '1', '1', '재진', 0, '0', '0', '', '', '', '');
insert into ysuga2 values ('AA154011', '20100701', '01', '01', '1', '1', '초진', 0, '0', '0', '', '', '', '');
insert into ysuga_tmp values ('AA154011', '20100701', '01', '01', '1', '1', '초진진찰료', 15330, '63.22', '0', '99991231', '', '', '001');
insert into ysuga2_tmp values ('AA154011', '20100701', '01', '01', '1', '1', '초진진찰료', 15100, '63.22', '0', '99991231', '', '', '001');
insert into ocswch2010 (owc_regno, owc_seq, owc_ch_date, owc_code, owc_dose, owc_day, owc_dan, owc_kum)
  values (3, 1, '20100712', 'AA154011', '1', '2', 0, 0);
insert into ocswch2010 (owc_regno, owc_seq, owc_ch_date, owc_code, owc_dose, owc_day, owc_dan, owc_kum)
  values (3, 2, '20100712', 'AA154711', '0.5', '3', 0, 0);
insert into ocswch2010 (owc_regno, owc_seq, owc_ch_date, owc_code, owc_dose, owc_day, owc_dan, owc_kum)
  values (4, 1, '20100601', 'AA154011', '1', '1', 0, 0);
)");
    }
    // Unchecked after the run, so a second call runs the same single task again.
    void runBox() {
        site.f().setChecked("chkTool201007_2", true);
        shell::btnAddTable2008Click(site.f());
        site.f().setChecked("chkTool201007_2", false);
    }
    // Snapshot of the tables the task changes. Each table is ordered by its first three columns so
    // that two snapshots compare row for row.
    QStringList everything() {
        QStringList all;
        for (const char* t : {"naewon", "ysuga", "ysuga2", "ocswch2010", "opentime", "hosopentime", "selfcd_danga"})
            all << site.rows(QStringLiteral("select * from %1 order by 1, 2, 3").arg(QLatin1String(t)));
        return all;
    }

    SiteForm site{{"old_site.sql", "tariffs_site.sql"}};
};

TEST_F(July2010, AHospitalGetsEveryCorrection) {
    runBox();
    // Only visit 1, dated in July with '21', becomes 5. The June visit and the July '11' visit
    // keep 2.
    EXPECT_EQ(site.column("select onw_akyulgu from naewon order by onw_regno"), QStringList({"5", "2", "2"}));
    EXPECT_EQ(site.rows("select bys_hang, bys_mok from ysuga where bys_code = 'AH200' union all "
                       "select bys_hang, bys_mok from ysuga2 where bys_code = 'AH200'"),
              QStringList({"01|06", "01|06"}));
    // The order line of regno 1 (20100705) moves to 01|06 with the fee rows, while the June line
    // of regno 2 keeps 02|01.
    EXPECT_EQ(site.rows("select owc_hang, owc_mok from ocswch2010 where owc_code = 'AH200' order by owc_regno"),
              QStringList({"01|06", "02|01"}));

    // Times are written as HH:MM, and closing times pass through ClosingTime with that day's
    // opening. For example, 20100705's 0900/0630 becomes 09:00/18:30, and 20100802's 0630 with no
    // opening becomes 18:30.
    EXPECT_EQ(site.rows("select * from opentime order by xot_date"),
              QStringList({"20100705|09:00|18:30", "20100706|09:30|18:00", "20100707|09:00|11:30", "20100801||",
                           "20100802||18:30"}));
    // The day-of-month columns of sequence 0 take the times without a colon: the 5th gives
    // 0900/1830, the 6th 0930/1800 and the 7th 0900/1130. The 10th's earlier opening of 0800 is
    // cleared. A 201008 row appears with the shown columns empty.
    EXPECT_EQ(site.rows("select cho_wkyyyymm, cho_dayopen5, cho_dayclose5, cho_dayopen6, cho_dayclose6, cho_dayopen7, "
                       "cho_dayclose7, cho_dayopen10, cho_dayOpen1 from hosopentime "
                       "where cho_hosnum = '11100011' and cho_dtcseq = 0 order by 1"),
              QStringList({"201007|0900|1830|0930|1800|0900|1130||", "201008||||||||"}));
    // Another sequence and another institution are left alone.
    EXPECT_EQ(site.column("select cho_dayopen5 from hosopentime where cho_dtcseq = 1 or cho_hosnum = '22200022'"),
              QStringList({"0700", "0700"}));

    // The confirm column of each of these four 2011 tables must be varchar(100) after the run.
    EXPECT_EQ(site.columnType("ocswch2011", "owc_confirm"), "varchar(100)");
    EXPECT_EQ(site.columnType("chdt2011", "odt_confirm"), "varchar(100)");
    EXPECT_EQ(site.columnType("cich2011", "ici_confirm"), "varchar(100)");
    EXPECT_EQ(site.columnType("bakocswch2011", "owc_confirm"), "varchar(100)");

    // S1's 20100101 row takes yyaka's 777 and its 20090101 row stays at 400. S2, with no row of
    // that date, gets none.
    EXPECT_EQ(site.rows("select bcd_code, bcd_date, bcd_danga from selfcd_danga order by 1, 2"),
              QStringList({"S1|20090101|400", "S1|20100101|777"}));

    // Zero-priced 20100701 rows are replaced from the lists: AA154011 takes 15330 and the list's
    // name in ysuga, and 15100 in ysuga2. AA154111's 20100701 row, absent from the list, is gone,
    // while its 20100101 row stays.
    EXPECT_EQ(site.rows("select bys_code, bys_date, bys_danga, bys_name from ysuga where bys_code like 'AA154%' "
                       "order by 1, 2"),
              QStringList({QStringLiteral("AA154011|20100701|15330|초진진찰료"),
                           QStringLiteral("AA154111|20100101|0|재진")}));
    EXPECT_EQ(site.rows("select bys_code, bys_danga from ysuga2 where bys_code like 'AA154%'"),
              QStringList({"AA154011|15100"}));
    EXPECT_EQ(site.rows("select owc_regno, owc_seq, owc_dan, owc_kum from ocswch2010 where owc_code like 'AA154%' "
                       "order by 1, 2"),
              QStringList({"3|1|15330|30660", "3|2|16510|24765", "4|1|0|0"}));
}

// A second run must leave every snapshotted table exactly as the first run left it.
TEST_F(July2010, ASecondRunLeavesTheSameData) {
    runBox();
    const QStringList first = everything();
    runBox();
    EXPECT_EQ(everything(), first);
}

// A junk row of the site's drug list, priced below zero, gives no own price of 2010-01-01: the
// task log names it once, the other codes are priced and the task goes on to its end.
TEST_F(July2010, ADrugListRowBelowZeroGivesNoOwnPrice) {
    // Claim code 640901450 has a yyaka price of -1. S3 already holds a 20100101 row of 600 and is
    // listed for two periods, while S4 holds no price row.
    site.script(R"(
insert into selfcd (bsc_code, bsc_fdate, bsc_edi, bsc_gubun2) values ('S3', '20090101', '640901450', '3');
insert into selfcd (bsc_code, bsc_fdate, bsc_edi, bsc_gubun2) values ('S3', '20090601', '640901450', '3');
insert into selfcd (bsc_code, bsc_fdate, bsc_edi, bsc_gubun2) values ('S4', '20090101', '640901450', '3');
insert into yyaka (byy_code, byy_date, byy_danga) values ('640901450', '20100101', -1);
insert into selfcd_danga (bcd_code, bcd_edi, bcd_date, bcd_danga) values ('S3', '640901450', '20100101', 600);
)");
    runBox();
    EXPECT_EQ(site.rows("select bcd_code, bcd_danga from selfcd_danga where bcd_date = '20100101' order by 1"),
              QStringList({"S1|777", "S3|600"}));
    // Repricing of own-code lines still happened after the bad list row was met.
    EXPECT_EQ(site.value("select owc_dan from ocswch2010 where owc_regno = 3 and owc_seq = 2"), "16510");
    QFile log(form::errLogPath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    QList<QByteArray> named;
    // Keeps the part of each yyaka log line before its colon, that is the table, claim code and
    // date. A second entry for S3's other period would show up as a duplicate.
    for (const QByteArray& line : log.readAll().split('\n'))
        if (line.startsWith("- yyaka ")) named << line.left(line.indexOf(':'));
    // S4 holds no price row of the date: nothing of it would change.
    EXPECT_EQ(named, QList<QByteArray>({"- yyaka 640901450 20100101"}));
}

TEST_F(July2010, AClinicKeepsItsVisitClasses) {
    site.f().HosJong = "1";
    runBox();
    EXPECT_EQ(site.column("select onw_akyulgu from naewon order by onw_regno"), QStringList({"2", "2", "2"}));
    // Its July lines are re-priced all the same.
    EXPECT_EQ(site.value("select owc_kum from ocswch2010 where owc_regno = 3 and owc_seq = 1"), "30660");
}

TEST_F(July2010, WithoutAZeroPricedFirstVisitTheFeeRowsAndLinesStay) {
    // With ysuga's first-visit row already priced, the task must leave every AA154 fee row and
    // line alone, including ysuga2's zero row.
    site.exec("update ysuga set bys_danga = 15000 where bys_code = 'AA154011'");
    runBox();
    EXPECT_EQ(site.rows("select bys_code, bys_date, bys_danga from ysuga where bys_code like 'AA154%' order by 1, 2"),
              QStringList({"AA154011|20100701|15000", "AA154111|20100101|0", "AA154111|20100701|0"}));
    EXPECT_EQ(site.value("select bys_danga from ysuga2 where bys_code = 'AA154011'"), "0");
    EXPECT_EQ(site.column("select owc_dan from ocswch2010 where owc_code like 'AA154%'"), QStringList({"0", "0", "0"}));
}

TEST_F(July2010, AMissingIncrementalListEndsTheRunBeforeAnyZeroPricedRowGoes) {
    // Without ysuga_tmp the run throws, and the zero-priced rows of both tables are still present,
    // so nothing was removed before the failure.
    site.exec("drop table ysuga_tmp");
    EXPECT_THROW(runBox(), std::exception);
    EXPECT_EQ(site.value("select count(*) from ysuga where bys_date = '20100701' and bys_danga = 0"), "2");
    EXPECT_EQ(site.value("select count(*) from ysuga2 where bys_date = '20100701' and bys_danga = 0"), "1");
}

// Incremental lists without a row would take the July rows away with nothing in their place:
// the zero-priced rows stay and the task is left for a run after the lists are loaded.
TEST_F(July2010, EmptyIncrementalListsLeaveTheZeroPricedRowsAndTheTaskUndone) {
    site.exec("delete from ysuga_tmp");
    site.exec("delete from ysuga2_tmp");
    runBox();
    EXPECT_EQ(site.value("select count(*) from ysuga where bys_date = '20100701' and bys_danga = 0"), "2");
    EXPECT_EQ(site.value("select count(*) from ysuga2 where bys_date = '20100701' and bys_danga = 0"), "1");
    // Its warning, then the run's box naming what it left undone.
    ASSERT_EQ(site.ui.boxes.size(), 2u);
    // The second box is the undone text of the table-adding task naming both lists, and the form's
    // undone list holds the same entry.
    EXPECT_EQ(site.ui.boxes[1].text, form::UndoneText(QStringLiteral("테이블추가 작업"), {"ysuga_tmp, ysuga2_tmp"}));
    EXPECT_EQ(site.f().UndoneWork(), QStringList({"ysuga_tmp, ysuga2_tmp"}));
}

// Every July line takes its price; the amount is recomputed where dose and days are numbers,
// and a line where they are not is named in the task log while the run goes on.
TEST_F(July2010, LinesWithoutANumberTakeThePriceKeepTheirAmountAndAreLogged) {
    // Worked examples: where dose and days both parse as numbers, the amount is price × dose ×
    // days, rounded. .5 gives 7665, and 2.05 gives 31426.5, stored as 31427. Surrounding spaces
    // parse. An empty value, "x", "abc", "1e3" or a product too large keeps the old amount of 7.
    const struct {
        int seq;
        const char* dose;
        const char* day;
        const char* result;   // owc_dan|owc_kum
    } cases[] = {
        {11, "1", "2", "15330|30660"},      {12, "", "2", "15330|7"},        {13, "1", "", "15330|7"},
        {14, "1.5", "x", "15330|7"},        {15, "abc", "1", "15330|7"},    {16, " 2 ", " 1 ", "15330|30660"},
        {17, "1e3", "1", "15330|7"},        {18, "999999", "999", "15330|7"},  // the amount does not fit
        {19, ".5", "1", "15330|7665"},
        {20, "2.05", "1", "15330|31427"},   // 31426.5 exactly: in binary it fell to 31426
    };
    for (const auto& c : cases)
        site.exec("insert into ocswch2010 (owc_regno, owc_seq, owc_ch_date, owc_code, owc_dose, owc_day, owc_dan, owc_kum) "
                  "values (9, ?, '20100713', 'AA154011', ?, ?, 0, 7)",
                  {c.seq, QString::fromLatin1(c.dose), QString::fromLatin1(c.day)});
    runBox();
    for (const auto& c : cases)
        EXPECT_EQ(site.value("select owc_dan || '|' || owc_kum from ocswch2010 where owc_regno = 9 and owc_seq = ?", {c.seq}),
                  QLatin1String(c.result))
            << c.seq;
    // The later own codes were re-priced too: the run went on.
    EXPECT_EQ(site.value("select owc_dan from ocswch2010 where owc_regno = 3 and owc_seq = 2"), "16510");
    // One line for each line not recomputed, naming it and what it holds (the Korean words
    // are in the log's own encoding; the names are ASCII).
    QFile log(form::errLogPath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    QList<QByteArray> named;
    for (const QByteArray& line : log.readAll().split('\n'))
        if (line.startsWith("- ocswch2010 9/")) named << line.mid(15, 2);
    EXPECT_EQ(named, QList<QByteArray>({"12", "13", "14", "15", "17", "18"}));
}

TEST_F(July2010, AnOpeningDateWithoutADayEndsTheRun) {
    // A date with letters in place of the day must stop the whole run with form::RunError.
    site.exec("insert into opentime values ('201007xx', '0900', '1800')");
    EXPECT_THROW(runBox(), form::RunError);
}

}  // namespace
