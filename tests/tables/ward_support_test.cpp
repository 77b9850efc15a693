// The ward program's permission rows and patient list, through their boxes.
#include "tables/ward_support.h"

#include "shell/runner.h"
#include "support/site_form.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using testing_support::SiteForm;

namespace {

// Permission table keyed on class plus subclass, so inserting a class and subclass that are
// already present fails; the failed-insert test uses this to make chosen inserts refuse.
const char* const kPgId =
    "CREATE TABLE \"DBA\".\"pg_id\" (\"xpg_class\" varchar(2) NOT NULL, \"xpg_sclass\" varchar(2) NOT NULL,"
    " \"xpg_name\" varchar(40) NULL, \"xpg_explain\" varchar(100) NULL, \"xpg_file\" varchar(40) NULL,"
    " \"xpg_part\" varchar(1) NULL, PRIMARY KEY (\"xpg_class\",\"xpg_sclass\"));\n";

// Gathers the texts of every recorded box of one type, in the order they were shown.
QStringList textsOf(const platform::ScriptedUi& ui, platform::MsgType type) {
    QStringList out;
    for (const auto& b : ui.boxes)
        if (b.type == type) out << b.text;
    return out;
}

struct WardSupport : ::testing::Test {
    SiteForm site{{"old_site.sql"}};
    form::TForm1& f = site.f();

    void SetUp() override {
        // The expected rows carry these names in xpg_file: WardTest.exe for classes 12 and 14, and
        // DispTest.exe for class 25.
        qputenv("TAVIX_PGFILE_BYUNGDONG", "WardTest.exe");
        qputenv("TAVIX_PGFILE_JOJE", "DispTest.exe");
    }
    // Unset again so the names don't reach tests of other fixtures.
    void TearDown() override {
        qunsetenv("TAVIX_PGFILE_BYUNGDONG");
        qunsetenv("TAVIX_PGFILE_JOJE");
    }
    // Checks one box, runs the runner through RunOutermost and unchecks the box, so a second call
    // runs the same single task. The result is false when the run ends on an error, as in the
    // missing pg_id test.
    bool runBox(const QString& box) {
        f.setChecked(box, true);
        const bool ok = f.RunOutermost([&] { shell::btnAddTable2008Click(f); });
        f.setChecked(box, false);
        return ok;
    }
    // Rows of one class ordered by subclass, each as its six fields joined by '|'; an empty name
    // shows as two bars together.
    QStringList pgRows(const QString& cls) {
        return site.rows("SELECT xpg_class, xpg_sclass, xpg_name, xpg_explain, xpg_file, xpg_part FROM pg_id "
                         "WHERE xpg_class = ? ORDER BY xpg_sclass",
                         {cls});
    }
};

// Class 12 starts with only its head row, under an old program and part. The run rewrites that
// head to WardTest.exe and part 3 and adds 01 to 05. It also builds class 14 whole, adds 25/01 and
// leaves class 01 alone.
TEST_F(WardSupport, MissingGroupsAreAddedAndTheWardHeadRowTakesTheWardProgram) {
    site.script(QString::fromLatin1(kPgId) +
                "INSERT INTO pg_id VALUES ('12', '00', '병동', '병동관리', 'Old.exe', '1');\n"
                "INSERT INTO pg_id VALUES ('01', '00', '접수', '접수', 'Jubsu.exe', '1');\n");
    ASSERT_TRUE(runBox("chkByungdong_pgid"));
    EXPECT_EQ(pgRows("12"), (QStringList{
                                "12|00|병동|병동관리|WardTest.exe|3",
                                "12|01||Pickup 조회|WardTest.exe|3",
                                "12|02||Pickup 조회및 처리|WardTest.exe|3",
                                "12|03||Acting 조회|WardTest.exe|3",
                                "12|04||Acting 조회및 처리|WardTest.exe|3",
                                "12|05||Acting 수정|WardTest.exe|3",
                            }));
    EXPECT_EQ(pgRows("14"), (QStringList{
                                "14|00|병동차트|병동오더관리|WardTest.exe|3",
                                "14|01||Order 조회|WardTest.exe|3",
                                "14|02||Order 조회및 입력|WardTest.exe|3",
                                "14|03||D/C 처리|WardTest.exe|3",
                            }));
    EXPECT_EQ(pgRows("25"), QStringList{"25|01||조제실 출력및 조제관리|DispTest.exe|1"});
    EXPECT_EQ(pgRows("01"), QStringList{"01|00|접수|접수|Jubsu.exe|1"});
    EXPECT_EQ(site.ui.boxes.size(), 1u);   // the runner's end box only

    // A second run finds the first row of every group and changes nothing.
    const int mark = site.mark();
    ASSERT_TRUE(runBox("chkByungdong_pgid"));
    // Keeps only the inserts and updates that name pg_id among the statements sent since the mark;
    // an empty list means the second run only looked.
    EXPECT_EQ(site.sent(mark).filter(QRegularExpression("^(insert|update) ", QRegularExpression::CaseInsensitiveOption))
                  .filter("pg_id"),
              QStringList{});
}

// With only 12/00 present, the group was filled in the test above; here 12/01 is present too and
// nothing changes. So group 12 is stopped by its 01 row, group 14 by its 00 row and group 25 by
// its one 01 row, and old file names and parts stay.
TEST_F(WardSupport, AGroupWhoseFirstRowExistsIsSkippedWhole) {
    site.script(QString::fromLatin1(kPgId) +
                "INSERT INTO pg_id VALUES ('12', '00', '병동', '병동관리', 'Old.exe', '1');\n"
                "INSERT INTO pg_id VALUES ('12', '01', '', 'Pickup 조회', 'Old.exe', '1');\n"
                "INSERT INTO pg_id VALUES ('14', '00', '병동차트', '병동오더관리', 'Old.exe', '3');\n"
                "INSERT INTO pg_id VALUES ('25', '01', '', '조제', 'Old.exe', '1');\n");
    ASSERT_TRUE(runBox("chkByungdong_pgid"));
    EXPECT_EQ(pgRows("12"), (QStringList{"12|00|병동|병동관리|Old.exe|1", "12|01||Pickup 조회|Old.exe|1"}));
    EXPECT_EQ(pgRows("14"), QStringList{"14|00|병동차트|병동오더관리|Old.exe|3"});
    EXPECT_EQ(pgRows("25"), QStringList{"25|01||조제|Old.exe|1"});
}

TEST_F(WardSupport, EachFailedInsertShowsItsOwnTextAndTheRestGoIn) {
    // Rows of a group present beyond its first: their inserts are refused.
    site.script(QString::fromLatin1(kPgId) +
                "INSERT INTO pg_id VALUES ('12', '02', '', 'kept', 'Old.exe', '1');\n"
                "INSERT INTO pg_id VALUES ('12', '05', '', 'kept', 'Old.exe', '1');\n"
                "INSERT INTO pg_id VALUES ('14', '03', '', 'kept', 'Old.exe', '1');\n");
    ASSERT_TRUE(runBox("chkByungdong_pgid"));
    const QStringList infos = textsOf(site.ui, platform::MsgType::Information);
    // Group 12's inserts of 02 and 05 and group 14's insert of 03 each fail on the existing key,
    // each with its own box, in step order.
    EXPECT_EQ(infos.mid(0, 3), (QStringList{"Pickup 조회및 처리 pg_id생성오류", "Acting 수정 pg_id생성오류",
                                            "D/C 처리 입력 pg_id생성오류"}));
    // Inserts 01, 03 and 04 went in beside the kept 02 and 05.
    EXPECT_EQ(pgRows("12").size(), 5);   // no head row: the update changed nothing
    // The refused insert left the old row's text in place.
    EXPECT_EQ(site.value("SELECT xpg_explain FROM pg_id WHERE xpg_class = '12' AND xpg_sclass = '02'"), "kept");
    EXPECT_EQ(pgRows("14").size(), 4);
    EXPECT_EQ(pgRows("25").size(), 1);
}

// Without pg_id the first lookup fails: the run stops with one error box naming the table, and
// RunOutermost returns false.
TEST_F(WardSupport, WithoutPgIdTheLookUpEndsTheRunWithTheServersError) {
    f.setChecked("chkByungdong_Hwanja", true);   // later in the runner's order: never reached
    site.script("CREATE TABLE \"DBA\".\"ipst\" (\"ois_regno\" integer NOT NULL, \"ois_ptno\" varchar(15) NULL,"
                " PRIMARY KEY (\"ois_regno\"));\n");
    EXPECT_FALSE(runBox("chkByungdong_pgid"));
    f.setChecked("chkByungdong_Hwanja", false);
    EXPECT_EQ(site.ui.count(platform::MsgType::Error), 1);
    EXPECT_TRUE(textsOf(site.ui, platform::MsgType::Error).value(0).contains("pg_id"));
}

// Adds the admission register and a ward list that already holds a stale admission 9, so a copy
// must replace the list rather than add to it; room defaults to '000'.
struct WardPatients : WardSupport {
    void SetUp() override {
        WardSupport::SetUp();
        site.script(
            "CREATE TABLE \"DBA\".\"ipst\" (\"ois_regno\" integer NOT NULL, \"ois_ptno\" varchar(15) NULL,"
            " \"ois_name\" varchar(40) NULL, PRIMARY KEY (\"ois_regno\"));\n"
            "CREATE TABLE \"DBA\".\"nurse_ipst\" (\"oni_regno\" integer NOT NULL, \"oni_ptno\" varchar(15) NULL,"
            " \"oni_room\" varchar(5) NULL DEFAULT '000', PRIMARY KEY (\"oni_regno\"));\n"
            "INSERT INTO nurse_ipst VALUES (9, 'OLD', '101');\n");
    }
};

TEST_F(WardPatients, TheListHoldsExactlyTheAdmissionsOfIpst) {
    site.exec("INSERT INTO ipst VALUES (1, 'P1', 'a')");
    site.exec("INSERT INTO ipst VALUES (2, 'P2', 'b')");
    ASSERT_TRUE(runBox("chkByungdong_Hwanja"));
    // Admission 9 is gone, and the copied rows get the default room, so the copy fills only number
    // and patient.
    EXPECT_EQ(site.rows("SELECT oni_regno, oni_ptno, oni_room FROM nurse_ipst ORDER BY oni_regno"),
              (QStringList{"1|P1|000", "2|P2|000"}));
    EXPECT_EQ(site.ui.count(platform::MsgType::Information), 1);   // the runner's end box
}

TEST_F(WardPatients, AnEmptyRegisterEmptiesTheListWithoutABox) {
    // An empty ipst still clears admission 9 from the list, and no failure box is shown.
    ASSERT_TRUE(runBox("chkByungdong_Hwanja"));
    EXPECT_EQ(site.value("SELECT count(*) FROM nurse_ipst"), "0");
    EXPECT_EQ(textsOf(site.ui, platform::MsgType::Information).filter("병동 환자 등록 실패"), QStringList{});
}

TEST_F(WardPatients, AFailedCopyIsReportedAndTheRunGoesOn) {
    // With the list table gone the copy fails. An information box, not an error box, reports it,
    // and the run still ends well.
    site.exec("DROP TABLE nurse_ipst");
    ASSERT_TRUE(runBox("chkByungdong_Hwanja"));
    EXPECT_EQ(textsOf(site.ui, platform::MsgType::Information).value(0), "병동 환자 등록 실패");
    EXPECT_EQ(site.ui.count(platform::MsgType::Error), 0);
}

}  // namespace
