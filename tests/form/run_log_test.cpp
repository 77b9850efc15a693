#include "fixtures/site_fixture.h"

#include <gtest/gtest.h>

using testing_support::Site;

namespace {

const char* const kLogColumns =
    "SELECT one_vergubun, one_verseq, one_actfield, one_acttalbe, one_actbackup, one_actsuga, "
    "one_actyaka, one_actjaeryo, one_memo FROM utilmngr WHERE one_verdate = '20111020' ORDER BY one_verseq";

// A site whose run log already has its current form.
struct RunLog : ::testing::Test {
    Site site{QStringList{}};
    form::TForm1& f = site.f();
    void SetUp() override { f.Add_UtilMngr(); }
    void write(const char* kind, const char* status, const QString& memo = "m", const char* flags = "010",
               const char* yaka = "", const char* jaeryo = "", const char* suga = "") {
        f.Write_UtilMngr("20111020", kind, status, flags, yaka, jaeryo, suga, memo);
    }
};

TEST_F(RunLog, FreshDatabaseGetsTheTableWithItsMemo) {
    EXPECT_EQ(site.columns("utilmngr").size(), 13);
    EXPECT_TRUE(f.Chk_PrimaryKey("utilmngr", "one_vergubun"));
    EXPECT_EQ(f.lblToolJackup.caption, "관리테이블 작업을 진행중 입니다. ");
    EXPECT_TRUE(f.TableList.isEmpty());
}

// A second run of a kind on a day (a one-click started again after it failed, the runner
// twice) keeps the day's one row, open until its own end call: a start never stamps the end.
TEST_F(RunLog, ASecondStartReopensTheRowForTheRunUnderWay) {
    write("30", "S", "first", "000", "Y1", "", "");
    write("30", "E", "first", "000", "Y1", "J1", "");
    site.run("UPDATE utilmngr SET one_createdate = '20111020 01:00:00', one_actstdate = '20111020 01:00:00'");
    const char* const row = "SELECT one_verseq, one_createdate, one_actstdate, one_acteddate, one_actyaka, "
                            "one_actjaeryo, one_actsuga, one_memo FROM utilmngr";

    write("30", "S", "second", "000", "Y2", "J2", "S2");
    QStringList rows = site.rows(row);
    ASSERT_EQ(rows.size(), 1);
    QStringList c = rows[0].split('|');
    EXPECT_EQ(c[0], "1");
    EXPECT_EQ(c[1], "20111020 01:00:00");                  // written once
    EXPECT_EQ(c[2].size(), 17);                            // this run's start
    EXPECT_NE(c[2], "20111020 01:00:00");
    EXPECT_EQ(c[3], "<null>");                             // open: no end before the work
    EXPECT_EQ(c.mid(4), (QStringList{"Y1", "J1", "S2", "second"}));   // only empty versions filled

    write("30", "E", "second", "000", "Y3", "J3", "S3");
    rows = site.rows(row);
    ASSERT_EQ(rows.size(), 1);
    c = rows[0].split('|');
    EXPECT_EQ(c[3].size(), 17);
    EXPECT_EQ(c.mid(4), (QStringList{"Y1", "J1", "S2", "second"}));
}

TEST_F(RunLog, KindsOnOneDayAreNumberedInTurn) {
    write("10", "S");
    write("00", "S", "", "100");
    f.Write_UtilMngr("20111021", "10", "S", "010", "", "", "", "other day");
    EXPECT_EQ(site.rows(kLogColumns), (QStringList{"10|1|0|1|0||||m", "00|2|1|0|0||||"}));
}

TEST_F(RunLog, StartRowHoldsFlagsVersionsAndTimesButNoEnd) {
    write("30", "S", "단가변환", "1", "Y1", "J1", "S1");
    EXPECT_EQ(site.rows(kLogColumns), QStringList{"30|1|1|||S1|Y1|J1|단가변환"});
    const QStringList times = site.rows("SELECT one_createdate, one_actstdate, one_acteddate FROM utilmngr");
    ASSERT_EQ(times.size(), 1);
    const QStringList t = times[0].split('|');
    EXPECT_EQ(t[0].size(), 17);
    EXPECT_EQ(t[0], t[1]);
    EXPECT_TRUE(t[2].isEmpty() || t[2] == "<null>");
}

TEST_F(RunLog, EndFillsOnlyTheVersionsTheStartLeftEmpty) {
    write("30", "S", "start", "000", "Y1", "", "");
    write("30", "E", "end", "000", "Y2", "J2", "S2");
    EXPECT_EQ(site.rows(kLogColumns), QStringList{"30|1|0|0|0|S2|Y1|J2|end"});
}

TEST_F(RunLog, NothingIsWrittenWithoutDateOrKindOrForAnEndWithoutStart) {
    write("", "S");
    f.Write_UtilMngr("", "10", "S", "010", "", "", "", "m");
    write("10", "E");
    EXPECT_TRUE(site.rows("SELECT * FROM utilmngr").isEmpty());
}

TEST_F(RunLog, MemoWithAQuoteIsStoredAsGiven) {
    const QString memo = "it's \"10\"; drop table utilmngr --";
    write("10", "S", memo);
    EXPECT_EQ(site.rows("SELECT one_memo FROM utilmngr"), QStringList{memo});
}

TEST_F(RunLog, AMemoTheTableRefusesIsRetriedEmpty) {
    write("10", "S", QString(401, 'x'));
    EXPECT_EQ(site.rows("SELECT one_verseq, one_memo FROM utilmngr"), QStringList{"1|"});
}

TEST(RunLogWithoutTable, AFailedWriteIsGivenUpQuietly) {
    Site site{QStringList{}};
    EXPECT_NO_THROW(site.f().Write_UtilMngr("20111020", "10", "S", "010", "", "", "", "m"));
    EXPECT_TRUE(site.ui.boxes.empty());
    EXPECT_TRUE(site.f().qry_tmp.SQL.isEmpty());
}

TEST(RunLogOldSite, AddUtilMngrMigratesAnOlderTableWithRows) {
    Site site;   // utilmngr in its first form, with a row of empty kind
    site.f().Add_UtilMngr();
    EXPECT_EQ(site.rows("SELECT one_verdate, one_vergubun FROM utilmngr ORDER BY one_verdate"),
              (QStringList{"20080115|00", "20080301|20"}));
    EXPECT_TRUE(site.f().Chk_PrimaryKey("utilmngr", "one_vergubun"));
    EXPECT_FALSE(site.f().Chk_Field("utilmngr", "one_memo"));   // not this operation's job
    // The key now holds the kind: a second kind on the same date and sequence is accepted.
    site.run("INSERT INTO utilmngr (one_verdate, one_vergubun, one_verseq) VALUES ('20080301', '25', 1)");
}

}  // namespace
