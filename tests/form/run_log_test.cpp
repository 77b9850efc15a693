#include "fixtures/site_fixture.h"

#include "form/run_memory.h"
#include "platform/stop_report.h"

#include <csignal>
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

// Each run of a kind on a day has its own row: a run that ended keeps its end stamp and its
// list versions whatever runs after it (a second price release converted the same day, a
// later run that fails); a run that stopped leaves its row open for the next start to take over.
TEST_F(RunLog, EachRunThatEndedKeepsItsOwnRow) {
    const char* const row = "SELECT one_vergubun, one_verseq, one_actyaka, one_actjaeryo, one_actsuga, one_memo, "
                            "CASE WHEN one_acteddate IS NULL OR one_acteddate = '' THEN 'open' ELSE 'ended' END "
                            "FROM utilmngr WHERE one_verdate = '20111020' ORDER BY one_verseq";
    write("30", "S", "단가변환", "000", "20110101", "", "20110101");
    write("30", "E", "단가변환", "000", "20110101", "J1", "20110101");
    write("10", "S", "테이블추가");
    write("10", "E", "테이블추가");
    // The March list the same day: a row of its own, the January row as it was.
    write("30", "S", "단가변환", "000", "20110301", "", "");
    write("30", "E", "단가변환", "000", "20110301", "J3", "");
    EXPECT_EQ(site.rows(row), (QStringList{"30|1|20110101|J1|20110101|단가변환|ended", "10|2||||테이블추가|ended",
                                           "30|3|20110301|J3||단가변환|ended"}));

    // A later run that stops leaves only its own row open; an end after it ended touches nothing.
    write("30", "S", "failed", "000", "20110401", "", "");
    write("10", "E", "late end");
    QStringList rows = site.rows(row);
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[3], "30|4|20110401|||failed|open");
    EXPECT_EQ(rows.mid(0, 3), (QStringList{"30|1|20110101|J1|20110101|단가변환|ended", "10|2||||테이블추가|ended",
                                           "30|3|20110301|J3||단가변환|ended"}));

    // The next start takes the open row over, with its own versions, and its end stamps it.
    site.run("UPDATE utilmngr SET one_createdate = '20111020 01:00:00', one_actstdate = '20111020 01:00:00' "
             "WHERE one_verseq = 4");
    write("30", "S", "again", "000", "20110402", "J4", "");
    EXPECT_EQ(site.rows(row).value(3), "30|4|20110402|J4||again|open");
    EXPECT_EQ(site.rows("SELECT one_createdate FROM utilmngr WHERE one_verseq = 4"), QStringList{"20111020 01:00:00"});
    EXPECT_NE(site.rows("SELECT one_actstdate FROM utilmngr WHERE one_verseq = 4"), QStringList{"20111020 01:00:00"});
    write("30", "E", "again", "000", "20110402", "J4", "S4");
    EXPECT_EQ(site.rows(row).value(3), "30|4|20110402|J4|S4|again|ended");
    EXPECT_EQ(site.rows(row).size(), 4);
}

// What the checks of the tools, bundles and start-up read: any row of the date and kinds, and
// only one with its end stamp; the open row is named for the box.
TEST_F(RunLog, ChecksLookAcrossAllRowsAndCountOnlyEndedOnes) {
    write("30", "S", "단가변환", "000", "20110101");
    write("30", "E", "단가변환", "000", "20110101");
    write("30", "S", "단가변환", "000", "20110301");
    EXPECT_TRUE(form::RunEnded(f, "20111020", {"30"}));
    EXPECT_TRUE(form::RunEnded(f, "20111020", {"25", "30"}));
    EXPECT_FALSE(form::RunEnded(f, "20111020", {"25"}));
    EXPECT_TRUE(form::RunEndedWith(f, "one_actyaka", "20110101", "30"));
    EXPECT_TRUE(form::RunEndedWith(f, "one_actyaka", "20110101"));
    EXPECT_FALSE(form::RunEndedWith(f, "one_actyaka", "20110301", "30"));
    EXPECT_TRUE(form::OpenRunRowWith(f, "one_actyaka", "20110301", "30")
                    .startsWith("utilmngr (one_verdate 20111020, one_vergubun 30, one_verseq 2, one_actstdate 2"));
    EXPECT_TRUE(form::OpenRunRow(f, "20111020", {"25"}).isEmpty());
    EXPECT_TRUE(form::OpenRunNote({}).isEmpty());

    write("30", "E", "단가변환", "000", "20110301");
    EXPECT_TRUE(form::RunEndedWith(f, "one_actyaka", "20110301", "30"));
    EXPECT_TRUE(form::OpenRunRow(f, "20111020", {"30"}).isEmpty());
}

// An end stamp counts only when it holds a date: the forms this program and older ones write
// end a run; zeros, blanks, "0" and text leave it open, and the next start takes the row over.
TEST_F(RunLog, OnlyAStampThatHoldsADateEndsARun) {
    struct Case {
        const char* stamp;
        bool ended;
    } cases[] = {
        {"20110124 10:00:00", true}, {"2011-01-24 10:00:00", true}, {"20110124", true},
        {"2011-01-24", true},        {"2011/1/24 오전 10:00:00", true}, {" 2011.01.24", true},
        {"0000-00-00", false},       {"0000-00-00 00:00:00", false},    {"00000000", false},
        {"0", false},                {"   ", false},                    {"", false},
        {"20111350", false},         {"done", false},                   {"201101241", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stamp);
        EXPECT_EQ(form::EndStampHoldsDate(c.stamp), c.ended);
    }

    write("25", "S", "tool");
    site.run("UPDATE utilmngr SET one_acteddate = '0000-00-00' WHERE one_verdate = '20111020'");
    EXPECT_FALSE(form::RunEnded(f, "20111020", {"25"}));
    EXPECT_NE(form::OpenRunRow(f, "20111020", {"25"}).indexOf("one_acteddate '0000-00-00'"), -1);
    write("25", "S", "tool again");
    EXPECT_EQ(site.rows("SELECT one_verseq, one_memo, one_acteddate IS NULL FROM utilmngr WHERE one_verdate = '20111020'"),
              QStringList{"1|tool again|1"});
    write("25", "E", "tool again");
    EXPECT_TRUE(form::RunEnded(f, "20111020", {"25"}));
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

// A stop as the program ends after its run (its closing box answered, the window closing) says
// that the run had ended, with its closing box and its row as they are, never that no run was
// under way.
TEST_F(RunLog, AStopAfterTheRunEndedSaysThatItHadEnded) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    platform::installStopReport("/b/20111001_patch");
    {
        form::LoggedRun run(f, "원클릭 작업", "20111020", "20");
        write("20", "S");
        write("20", "E");
        f.ShowClosingBox("원클릭 작업이 끝났습니다.");
    }
    EXPECT_EXIT(std::raise(SIGTERM), ::testing::ExitedWithCode(143),
                "20111001_patch: stopped by SIGTERM \\(exit code 143\\): the run \"[^\"]+\" had ended; its closing "
                "box \"[^\"]+\" was answered; its run-log row 20111020/20 has its end stamp\n");
    {
        form::LoggedRun run(f, "툴 작업", "20111021", "25");
    }
    EXPECT_EXIT(std::raise(SIGINT), ::testing::ExitedWithCode(130),
                "stopped by SIGINT \\(exit code 130\\): the run \"[^\"]+\" had ended; it wrote no run-log row\n");
}

// The run's memory: tables named utilmngr_run_<hex> whose first row carries the name's digits.
QStringList memories(Site& site) {
    QStringList out;
    for (const QString& t : site.rows("SELECT table_name FROM systable WHERE table_name LIKE 'utilmngr_run_%' "
                                      "ORDER BY 1"))
        if (t != "utilmngr_run_000000000000" && t != "utilmngr_run_0000000000ab") out << t;
    return out;
}

// Writes noted in a run are not done twice by its starts: a start again over the same inputs
// finds them done, one over other inputs does them; the memory goes with the end stamp, and a
// run after one that ended does them again. Site objects of the memory's or the old marks' names
// are never read, written or dropped, whatever their columns or rows.
TEST(RunMemory, NotedWritesAreDoneOnceInARunWhateverTheSiteNamesItsObjects) {
    Site site{QStringList{}};
    form::TForm1& f = site.f();
    f.Add_UtilMngr();
    site.run("CREATE TABLE kept (n integer)");
    site.run("CREATE VIEW utilmngr_done AS SELECT 1 AS x");
    // Named and shaped like a memory, its first row naming this very run, but not its digits.
    site.run("CREATE TABLE utilmngr_run_000000000000 (kpt_step varchar(200) NOT NULL, kpt_key varchar(400) NOT NULL, "
             "kpt_value varchar(400) NULL, PRIMARY KEY (kpt_step, kpt_key))");
    site.run("INSERT INTO utilmngr_run_000000000000 VALUES ('', '', 'run 0000000000ff 20111020/20')");
    site.run("INSERT INTO utilmngr_run_000000000000 VALUES ('add', '', '')");
    site.run("CREATE TABLE utilmngr_run_0000000000ab (ond_run varchar(120), ond_step varchar(120), x int NOT NULL)");
    const auto start = [&](const QString& inputs, bool ends) {
        form::LoggedRun run(f, "원클릭 작업", "20111020", "20");
        f.Write_UtilMngr("20111020", "20", "S", "000", "", "", "", "m");
        const bool did = form::WritesOnceInRun(f, "add", inputs, [&] { site.run("INSERT INTO kept VALUES (1)"); });
        if (ends && run.Finish()) f.Write_UtilMngr("20111020", "20", "E", "000", "", "", "", "m");
        return did;
    };
    EXPECT_TRUE(start("", false));
    EXPECT_EQ(memories(site).size(), 1);
    EXPECT_FALSE(form::RunEnded(f, "20111020", {"20"}));
    EXPECT_FALSE(start("", false));
    EXPECT_TRUE(start("list 2", false));   // another input: done from it
    EXPECT_FALSE(start("list 2", true));
    EXPECT_TRUE(form::RunEnded(f, "20111020", {"20"}));
    EXPECT_EQ(site.rows("SELECT count(*) FROM kept").join(' ').toStdString(), "2");
    EXPECT_TRUE(memories(site).isEmpty());
    EXPECT_TRUE(start("list 2", true));   // a run after one that ended
    EXPECT_EQ(site.rows("SELECT count(*) FROM kept").join(' ').toStdString(), "3");
    EXPECT_EQ(site.rows("SELECT table_type FROM systable WHERE table_name = 'utilmngr_done'").join(' ').toStdString(),
              "VIEW");
    EXPECT_EQ(site.rows("SELECT kpt_step, kpt_value FROM utilmngr_run_000000000000 ORDER BY 1").join(' ').toStdString(),
              "|run 0000000000ff 20111020/20 add|");
    EXPECT_EQ(site.columns("utilmngr_run_0000000000ab").size(), 3);
}

// A set read at a step's first start is the step's at every later start of the run, whatever
// the site's rows became; the next run reads afresh. Outside a run nothing is kept.
TEST(RunMemory, ASetReadAtTheFirstStartIsKeptUntilTheRunEnds) {
    Site site{QStringList{}};
    form::TForm1& f = site.f();
    f.Add_UtilMngr();
    site.run("CREATE TABLE codes (code varchar(10), mark varchar(1))");
    site.run("INSERT INTO codes VALUES ('A', 'Y'), ('B', ''), ('C', 'Y')");
    EXPECT_FALSE(form::KeepSetOnce(f, "marks", "SELECT code FROM codes WHERE mark = 'Y'"));
    const auto start = [&](bool ends) {
        form::LoggedRun run(f, "작업", "20111020", "20");
        f.Write_UtilMngr("20111020", "20", "S", "000", "", "", "", "m");
        const std::optional<form::KeptSet> kept = form::KeepSetOnce(f, "marks", "SELECT code FROM codes WHERE mark = 'Y'");
        EXPECT_TRUE(kept);
        const std::string set = site.rows("SELECT kpt_key FROM " + kept->table + " WHERE kpt_step = ? ORDER BY 1",
                                          {kept->step}).join(' ').toStdString();
        site.run("UPDATE codes SET mark = CASE WHEN mark = 'Y' THEN '' ELSE 'Y' END");
        if (ends && run.Finish()) f.Write_UtilMngr("20111020", "20", "E", "000", "", "", "", "m");
        return (kept->taken ? "taken " : "kept ") + set;
    };
    EXPECT_EQ(start(false), "taken A C");
    EXPECT_EQ(start(true), "kept A C");
    EXPECT_EQ(start(false), "taken A C");   // marks flipped twice since: the site's rows now
    EXPECT_TRUE(memories(site).size() == 1);
}

// A run dated by its day that did not end is continued by the next start of its kind on any day,
// under its row; once it ended, a start takes today's date.
TEST(RunMemory, ADailyRunThatStoppedIsContinuedOnALaterDay) {
    Site site{QStringList{}};
    form::TForm1& f = site.f();
    f.Add_UtilMngr();
    f.Today = "20111018";
    EXPECT_EQ(form::RunRowDate(f, "30").toStdString(), "20111018");
    f.Write_UtilMngr("20111018", "30", "S", "000", "", "", "", "m");
    f.Write_UtilMngr("20110101", "20", "S", "000", "", "", "", "m");
    f.Today = "20111020";
    EXPECT_EQ(form::RunRowDate(f, "30").toStdString(), "20111018");
    EXPECT_EQ(form::RunRowDate(f, "10").toStdString(), "20111020");
    f.Write_UtilMngr("20111018", "30", "E", "000", "", "", "", "m");
    EXPECT_EQ(form::RunRowDate(f, "30").toStdString(), "20111020");
}
