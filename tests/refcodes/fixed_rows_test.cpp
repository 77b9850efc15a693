// The fixed-row tasks, run through their boxes.
#include "refcodes/fixed_rows.h"

#include "fixtures/site_fixture.h"
#include "shell/runner.h"

#include <gtest/gtest.h>

using testing_support::Site;

namespace {

struct FixedRows : ::testing::Test {
    Site site{{"old_site.sql", "refcodes_fixed.sql"}};
    form::TForm1& f = site.f();
    void runBoxes(std::initializer_list<const char*> boxes) {
        for (const char* b : boxes) f.setChecked(b, true);
        shell::btnAddTable2008Click(f);
        for (const char* b : boxes) f.setChecked(b, false);
    }
};

// A year task replaces the rows of its own dates: a holiday of the year that another release
// wrote (the temporary holiday of 2010-06-02), and other years, stay.
TEST_F(FixedRows, HolidayYearReplacesItsOwnDatesOnly) {
    struct Case {
        const char* box;
        const char* year;
        const char* text;
        QStringList some;   // rows expected among the 14
    };
    const Case cases[] = {
        {"chkGonghyu2010", "2010", "2010년공휴일 작업을 진행중 입니다. ",
         {"20100213|설날", "20100215|설날", "20100521|석가탄신일", "20101225|성탄절"}},
        {"chkGonghyu2011", "2011", "2011년공휴일 작업을 진행중 입니다. ",
         {"20110202|설날", "20110203|설날", "20110204|설날", "20110911|추석", "20110912|추석", "20110913|추석"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        const QString year = c.year;
        runBoxes({c.box});
        runBoxes({c.box});  // a second run gives the same rows
        const QStringList rows =
            site.rows("SELECT bhd_date, bhd_name FROM holiday WHERE bhd_date LIKE ? ORDER BY bhd_date", {year + "%"});
        const QStringList own = site.rows("SELECT bhd_date FROM holiday WHERE bhd_date LIKE ? AND bhd_date <> '20100602'",
                                            {year + "%"});
        EXPECT_EQ(own.size(), 14);
        for (const QString& r : c.some) EXPECT_TRUE(rows.contains(r)) << r.toStdString();
        EXPECT_EQ(rows.value(0), year + QString::fromUtf8("0101|신정"));
        EXPECT_EQ(f.lbl_info.caption, QString::fromUtf8(c.text));
        EXPECT_EQ(f.lblOneJackup.caption, f.lbl_info.caption);
        EXPECT_EQ(f.lblToolJackup.caption, f.lbl_info.caption);
    }
    // The temporary holiday of 2010 stays; 2009 is untouched.
    EXPECT_EQ(site.rows("SELECT * FROM holiday WHERE bhd_date = '20100602'"),
              QStringList{QString::fromUtf8("20100602|임시공휴일")});
    EXPECT_EQ(site.rows("SELECT * FROM holiday WHERE bhd_date LIKE '2009%'"),
              QStringList{QString::fromUtf8("20091225|성탄절")});
    EXPECT_EQ(site.ui.count(platform::MsgType::Error), 0);
}

TEST_F(FixedRows, HanbangDepartmentsAddedThenASecondRunStopsAtTheFirst) {
    runBoxes({"chkHanBang"});
    const QStringList rows = site.rows("SELECT * FROM yjinkwa WHERE bjk_kwa >= '80' ORDER BY bjk_kwa");
    ASSERT_EQ(rows.size(), 9);
    EXPECT_EQ(rows[0], QString::fromUtf8("80|한방내과|80|80"));
    EXPECT_EQ(rows[3], QString::fromUtf8("83|한방안.이비인후과|83|83"));
    EXPECT_EQ(rows[8], QString::fromUtf8("88|한방응급|88|88"));

    // Department 80 is refused: nothing after it is sent and the run ends with the error shown.
    site.run("DELETE FROM yjinkwa WHERE bjk_kwa = '81'");
    const int since = site.mark();
    f.setChecked("chkHanBang", true);
    EXPECT_THROW(shell::btnAddTable2008Click(f), std::exception);
    int inserts = 0;
    for (const QString& s : site.sent(since))
        if (s.startsWith("INSERT INTO yjinkwa")) ++inserts;
    EXPECT_EQ(inserts, 1);
    EXPECT_TRUE(site.rows("SELECT * FROM yjinkwa WHERE bjk_kwa = '81'").isEmpty());
}

TEST_F(FixedRows, MissingHolidayTableEndsTheRun) {
    site.run("DROP TABLE holiday");
    f.setChecked("chkGonghyu2011", true);
    f.setChecked("chkvital_time", true);  // a later box
    EXPECT_THROW(shell::btnAddTable2008Click(f), std::exception);
    EXPECT_FALSE(site.hasTable("tmp_vital_time"));
}

TEST_F(FixedRows, HangmokRowRefusedStillSendsTheOthers) {
    site.run(QString::fromUtf8("INSERT INTO hangmok VALUES ('21', '01', '00', '기존', '', 'N', '기존')"));
    runBoxes({"chkHangmokDt"});
    EXPECT_EQ(site.rows("SELECT * FROM hangmok ORDER BY bhm_hang, bhm_mok"),
              (QStringList{QString::fromUtf8("20|01|00|장기요양||Y|장기요양"),
                           QString::fromUtf8("21|01|00|기존||N|기존"),
                           QString::fromUtf8("21|02|00|정신과정액||Y|투약1일당 정액수가")}));
    EXPECT_EQ(site.ui.count(platform::MsgType::Error), 0);
}

}  // namespace
