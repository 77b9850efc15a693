/*
 * Drives btnAddTable2008Click, the run of ticked table tasks, against a fresh site database. Each
 * test checks what a run leaves behind: the log row in utilmngr, the boxes shown, the gg1 gauge,
 * and the lbl_info captions seen at each processMessages call. The taskBoxes table fixes the order
 * tasks run in, whatever order their boxes were ticked. Other tests cover runs refused before any
 * work starts (an unbuilt task, a bad year edit, a second start) and a task that fails part-way
 * through.
 */
#include "shell/runner.h"

#include "fixtures/site_fixture.h"
#include "shell/task_boxes.h"
#include "tables/work_tables.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <set>

using testing_support::Site;

namespace {

// The information box shown when a run finishes normally; tests compare the shown box texts
// against it.
const QString kEnd = QStringLiteral("테이블추가 작업이 끝났습니다.");

struct Runner : ::testing::Test {
    Site site{QStringList{}};   // a fresh database: the run log gets its current form
    form::TForm1& f = site.f();
    // Add_UtilMngr runs before each test so that the utilmngr log table exists for logRows to
    // read.
    void SetUp() override { f.Add_UtilMngr(); }
    // Each row joins four values with '|': one_vergubun, the three action fields run together,
    // one_memo and the end stamp. Only rows with one_verdate 20111020 are read.
    QStringList logRows() {
        return site.rows("SELECT one_vergubun, one_actfield || one_acttalbe || one_actbackup, one_memo, "
                         "one_acteddate FROM utilmngr WHERE one_verdate = '20111020'");
    }
};

TEST(TaskBoxTable, HoldsEveryBoxOnceInTheRunnersOrder) {
    const auto& boxes = shell::taskBoxes();
    // Names are lower-cased before going into the set, so two names differing only in case would
    // shrink it below 171. This proves the names are unique even ignoring case.
    ASSERT_EQ(boxes.size(), 171u);
    std::set<QString> names;
    int onWindow = 0;
    for (const auto& b : boxes) {
        names.insert(QString::fromLatin1(b.name).toLower());
        onWindow += b.onWindow;
    }
    EXPECT_EQ(names.size(), 171u);
    EXPECT_EQ(onWindow, 64);
    EXPECT_STREQ(boxes[0].name, "chkNanchi");
    EXPECT_STREQ(boxes[160].name, "chkBugase");
    EXPECT_STREQ(boxes[160].caption, "부가세 테이블추가");
    EXPECT_STREQ(boxes[54].caption, "");   // chkYearAdd has no caption
    EXPECT_STREQ(boxes[170].name, "chkDelsang20111007");
}

TEST_F(Runner, NoBoxTickedLogsStartAndEndAndShowsTheEndBox) {
    f.gg1.visible = false;
    shell::btnAddTable2008Click(f);
    const QStringList rows = logRows();
    ASSERT_EQ(rows.size(), 1);
    // The prefix covers the first three values: kind 10, the action fields run together as 010,
    // and the memo.
    EXPECT_TRUE(rows[0].startsWith("10|010|테이블추가|"));
    EXPECT_EQ(rows[0].section('|', 3).size(), 17);   // the end is stamped "YYYYMMDD HH:MM:SS"
    EXPECT_EQ(site.ui.boxTexts(), QStringList{kEnd});
    EXPECT_EQ(site.ui.lastBox().type, platform::MsgType::Information);
    // With nothing ticked, the gauge maximum is zero and gg1, hidden beforehand, stays hidden.
    EXPECT_EQ(f.gg1.maxValue, 0);
    EXPECT_FALSE(f.gg1.visible);
}

// The boxes run in the table's order, not in the order they were ticked.
TEST_F(Runner, TickedBoxesRunInTheTablesOrder) {
    // Five tasks picked by their function; expected then collects their box names in the table's
    // order.
    const shell::TaskFn ours[] = {tables::Add_SunapMeTable, tables::Add_BugaseTable, tables::Add_XraycoTable,
                                  tables::Add_StatOfficeTable, tables::Add_LastcodeTable};
    QStringList expected;
    for (const auto& b : shell::taskBoxes())
        if (std::find(std::begin(ours), std::end(ours), b.task) != std::end(ours)) expected << b.name;
    ASSERT_EQ(expected.size(), 5);
    // The boxes are ticked in reverse table order, so a run following tick order would fail the
    // caption check.
    for (auto it = expected.rbegin(); it != expected.rend(); ++it) f.setChecked(*it, true);

    QStringList texts;
    // Records each distinct lbl_info caption at every processMessages call and collapses repeats.
    // texts therefore lists the tasks' progress captions in the order they ran.
    site.ui.onProcessMessages = [&] {
        if (texts.isEmpty() || texts.last() != f.lbl_info.caption) texts << f.lbl_info.caption;
    };
    shell::btnAddTable2008Click(f);
    site.ui.onProcessMessages = nullptr;
    EXPECT_EQ(texts, (QStringList{"stat_office 제약회사 통계 테이블 작업을 진행중 입니다. ",
                                  "최종 자체코드 작업을 진행중 입니다. ", "수납참조 작업을 진행중 입니다. ",
                                  "방사선 증상정보 테이블 작업을 진행중 입니다. ",
                                  "bugasegigan 부가세 테이블 작업을 진행중 입니다. "}));
    // The gauge maximum is the number of ticked boxes, and progress reaches it once all have run.
    EXPECT_EQ(f.gg1.maxValue, 5);
    EXPECT_EQ(f.gg1.progress, 5);
}

TEST_F(Runner, OneClickWritesNoRowAndShowsNoBoxButStepsTheGauges) {
    // ChkOne gives the one-click form of the run. gg1, g_TableCheck and gg_Tool each step once per
    // task. With two tasks, g_TableCheck (maximum 10) reaches 2 while gg_Tool (maximum 1) stops at
    // 1.
    f.setChecked("ChkOne", true);
    f.g_TableCheck.setMax(10);
    f.gg_Tool.setMax(1);
    f.setChecked("chkBugase", true);
    f.setChecked("chkTmpjip", true);
    shell::btnAddTable2008Click(f);
    EXPECT_TRUE(logRows().isEmpty());
    EXPECT_TRUE(site.ui.boxes.empty());
    EXPECT_EQ(f.gg1.maxValue, 2);
    EXPECT_EQ(f.gg1.progress, 2);
    EXPECT_EQ(f.g_TableCheck.progress, 2);
    EXPECT_EQ(f.gg_Tool.progress, 1);   // never past its maximum
    EXPECT_TRUE(site.hasTable("bugasegigan"));
}

TEST_F(Runner, ToolRoleLogsButShowsNoBox) {
    // chkTool still gets its log row with a 17-character end stamp, but no end box is shown.
    f.setChecked("chkTool", true);
    shell::btnAddTable2008Click(f);
    ASSERT_EQ(logRows().size(), 1);
    EXPECT_EQ(logRows()[0].section('|', 3).size(), 17);
    EXPECT_TRUE(site.ui.boxes.empty());
}

// The first box whose task is not built yet; none once every task is.
const shell::TaskBox* unbuiltBox() {
    // Returns the first box whose task pointer is null.
    for (const shell::TaskBox& b : shell::taskBoxes())
        if (!b.task) return &b;
    return nullptr;
}

TEST_F(Runner, ATaskNotBuiltRefusesTheRunNamingItsBoxBeforeAnyWork) {
    const shell::TaskBox* unbuilt = unbuiltBox();
    // Ticking a built task alongside the unbuilt one shows that the refusal comes before any task
    // runs. No log row is written, the bugasegigan table is not made and no box is shown.
    if (!unbuilt) GTEST_SKIP() << "every task is built";
    f.setChecked("chkBugase", true);
    f.setChecked(unbuilt->name, true);
    try {
        shell::btnAddTable2008Click(f);
        FAIL() << "the run went on";
    } catch (const form::RunError& e) {
        EXPECT_TRUE(e.text().contains(QLatin1String(unbuilt->name)));
        EXPECT_TRUE(e.text().contains(QString::fromUtf8(unbuilt->caption)));
    }
    EXPECT_TRUE(logRows().isEmpty());
    EXPECT_FALSE(site.hasTable("bugasegigan"));
    EXPECT_TRUE(site.ui.boxes.empty());
}

TEST_F(Runner, YearEditsAcceptOnlyAFourDigitYear) {
    f.setChecked("chkYearAdd", true);
    // Rejected in turn: empty, too short, too long, a letter O for a zero, a leading space, and a
    // trailing quote. Each must throw RunError naming edtDaeYear.
    for (const char* bad : {"", "11", "20111", "2O11", " 2011", "2011'"}) {
        f.edit("edtDaeYear").text = bad;
        try {
            shell::btnAddTable2008Click(f);
            FAIL() << bad;
        } catch (const form::RunError& e) {
            EXPECT_TRUE(e.text().contains("edtDaeYear")) << bad;
        }
    }
    f.edit("edtDaeYear").text = "2012";
    f.setChecked("chkYearAdd", false);
    f.setChecked("chkPastField", true);
    // edtPastField is checked the same way, so two digits are refused here too. None of the
    // refused runs leaves a log row.
    f.edit("edtPastField").text = "11";
    EXPECT_THROW(shell::btnAddTable2008Click(f), form::RunError);
    EXPECT_TRUE(logRows().isEmpty());
}

// A failing task ends the run: later boxes do not run, the row keeps no end, gg1 stays shown.
// The lost connection is a failure of the server, so even the task's guarded steps end it.
TEST_F(Runner, AnErrorInATaskEndsTheRun) {
    for (const char* b : {"chkXrayco", "chkBugase", "chkTmpjip"}) f.setChecked(b, true);
    // Closes the connection once the caption of the Add_XraycoTable task (the one starting 방사선)
    // appears, so that task fails while it runs.
    site.ui.onProcessMessages = [&] {
        if (f.lbl_info.caption.startsWith(QStringLiteral("방사선")) && f.Db2002.connected()) f.Db2002.close();
    };
    EXPECT_THROW(shell::btnAddTable2008Click(f), std::exception);
    site.ui.onProcessMessages = nullptr;
    EXPECT_TRUE(f.gg1.visible);
    EXPECT_EQ(f.gg1.maxValue, 3);
    // gg1 keeps its maximum of three but records no step, and neither the end box nor any other
    // box is shown.
    EXPECT_EQ(f.gg1.progress, 0);
    EXPECT_TRUE(site.ui.boxes.empty());

    // The connection is reopened only to read the log. The row's end column is empty or null, and
    // tmpjipch, the table of a later box, was never made.
    f.Db2002.open(db::defaultSettings(), Site::password());
    const QStringList rows = logRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(rows[0].endsWith("|") || rows[0].endsWith("<null>"));
    EXPECT_FALSE(site.hasTable("tmpjipch"));
}

TEST_F(Runner, ASecondStartDuringARunIsRefused) {
    f.setChecked("chkBugase", true);
    int refused = 0, clicks = 0;
    site.ui.onProcessMessages = [&] {
        // The hook acts on the first processMessages call only. A user click during the run is
        // refused, and a direct call throws RunError, while the outer run finishes with its end
        // box.
        if (clicks++) return;
        if (!f.UserClick("btnAddTable2008")) ++refused;
        EXPECT_THROW(shell::btnAddTable2008Click(f), form::RunError);
    };
    EXPECT_TRUE(f.UserClick("btnAddTable2008"));
    site.ui.onProcessMessages = nullptr;
    EXPECT_EQ(refused, 1);
    EXPECT_EQ(site.ui.boxTexts(), QStringList{kEnd});
    // RunActive is cleared when the run ends, which is what lets the button work again.
    EXPECT_FALSE(f.RunActive);
    // Once the run is over the button works again.
    EXPECT_TRUE(f.UserClick("btnAddTable2008"));
}

// A run refused before it starts (a year that is not one) shows its error in the error box.
TEST_F(Runner, TheButtonShowsATasksErrorInTheErrorBox) {
    f.setChecked("chkYearAdd", true);
    f.edit("edtDaeYear").text = "11";
    // UserClick catches the RunError from the bad year, shows it as a single error box and returns
    // false.
    EXPECT_FALSE(f.UserClick("btnAddTable2008"));
    ASSERT_EQ(site.ui.boxes.size(), 1u);
    EXPECT_EQ(site.ui.boxes[0].type, platform::MsgType::Error);
    EXPECT_TRUE(site.ui.boxes[0].text.contains("edtDaeYear"));
    EXPECT_TRUE(logRows().isEmpty());
}

}  // namespace
