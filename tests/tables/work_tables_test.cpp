// The eleven small-table tasks, reached through their boxes and the runner.
#include "tables/work_tables.h"

#include "fixtures/site_fixture.h"
#include "shell/runner.h"

#include <gtest/gtest.h>

using testing_support::Site;

namespace {

// One box's task: the box to check, the table it makes, the text expected on lbl_info and
// lblOneJackup, and the first and last column names and column count of that table.
struct Case {
    const char* box;
    const char* table;
    const char* text;   // nullptr: a text of our own, checked only for naming its table
    bool tool;          // the text also goes to lblToolJackup
    QStringList firstAndLast;
    int columns;
};

// The rows run in this order on one site within a single test, so each table is checked right
// after its own box.
const Case kCases[] = {
    {"chkBugase", "bugasegigan", "bugasegigan 부가세 테이블 작업을 진행중 입니다. ", false, {"pbt_ptno", "pbt_mngrno"}, 6},
    {"chkvital_time", "tmp_vital_time", "tmp_vital_time 임시집계 테이블 작업을 진행중 입니다. ", false, {"icv_regno", "icv_memo"}, 26},
    {"chkTmpjip", "tmpjipch", "tmpjipch 임시집계 테이블 작업을 진행중 입니다. ", false, {"twc_seq", "twc_tmp10"}, 33},
    {"chkOffice", "stat_office", nullptr, true, {"yak_code", "yak_totkum"}, 5},
    {"chkDataBackup", "databackup", "2중데이타 백업 테이블 작업을 진행중 입니다. ", false, {"db_date", "db_flag"}, 6},
    {"chkE1Sutak", "exam_sutakresult", "이원 수탁검사연동 테이블 작업을 진행중 입니다. ", false, {"jer_regno", "jer_value2"}, 6},
    {"chkDaegiMedroom", "signboard_medroom", "진료대기자 사용자정의 진료실정보 테이블 작업을 진행중 입니다. ", false, {"bmr_seq", "bmr_docname"}, 5},
    {"chkXrayco", "xrayco", "방사선 증상정보 테이블 작업을 진행중 입니다. ", false, {"jxo_ptno", "jxo_opinion"}, 3},
    {"chkBaseLast", "lastcode", "최종 자체코드 작업을 진행중 입니다. ", true, {"blc_scode", "blc_jcode"}, 3},
    {"chkDiskTbl", "disknum", nullptr, true, {"cdk_clmnum", "cdk_disknum"}, 8},
    {"chkSunapMe", "sunapme", "수납참조 작업을 진행중 입니다. ", true, {"bsm_medroom", "bsm_name"}, 3},
};

struct WorkTables : ::testing::Test {
    Site site;
    form::TForm1& f = site.f();
    // Checks the given boxes, calls the runner directly and unchecks them, so the next call starts
    // with none checked.
    void runBoxes(std::initializer_list<const char*> boxes) {
        for (const char* b : boxes) f.setChecked(b, true);
        shell::btnAddTable2008Click(f);
        for (const char* b : boxes) f.setChecked(b, false);
    }
};

TEST_F(WorkTables, EachBoxCreatesItsTableAndShowsItsText) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.box);
        // Reset before each box so the captions show only what that task wrote; lblToolJackup
        // still saying before proves that a task without the tool flag left it alone.
        f.lbl_info.caption = f.lblOneJackup.caption = f.lblToolJackup.caption = "before";
        runBoxes({c.box});
        const QStringList cols = site.columns(c.table);
        EXPECT_EQ(cols.size(), c.columns);
        EXPECT_EQ(cols.value(0), c.firstAndLast[0]);
        EXPECT_EQ(cols.value(cols.size() - 1), c.firstAndLast[1]);
        if (c.text) EXPECT_EQ(f.lbl_info.caption, QString::fromUtf8(c.text));
        else EXPECT_TRUE(f.lbl_info.caption.startsWith(c.table));
        EXPECT_EQ(f.lblOneJackup.caption, f.lbl_info.caption);
        EXPECT_EQ(f.lblToolJackup.caption, c.tool ? f.lbl_info.caption : QString("before"));
    }
    // Across all eleven runs no warning or error box appeared.
    EXPECT_EQ(site.ui.count(platform::MsgType::Warning), 0);
    EXPECT_EQ(site.ui.count(platform::MsgType::Error), 0);
}

TEST_F(WorkTables, BugaseTableWithRowsIsLeftUnchanged) {
    // An existing table that holds a row keeps its old columns and its row; the task doesn't
    // rebuild it.
    site.run("CREATE TABLE \"DBA\".\"bugasegigan\" (\"pbt_ptno\" varchar(15) NOT NULL, \"pbt_old\" char(1) NULL, PRIMARY KEY (\"pbt_ptno\"))");
    site.run("INSERT INTO bugasegigan VALUES ('0000001', 'Y')");
    runBoxes({"chkBugase"});
    EXPECT_EQ(site.columns("bugasegigan"), (QStringList{"pbt_ptno", "pbt_old"}));
    EXPECT_EQ(site.rows("SELECT * FROM bugasegigan"), QStringList{"0000001|Y"});
}

TEST_F(WorkTables, EmptyTableIsCreatedAnewInTheNewShape) {
    // An existing but empty table is replaced: jxo_old goes, and the new columns, jxo_seq among
    // them, appear.
    site.run("CREATE TABLE \"DBA\".\"xrayco\" (\"jxo_ptno\" varchar(15) NOT NULL, \"jxo_old\" char(1) NULL, PRIMARY KEY (\"jxo_ptno\"))");
    runBoxes({"chkXrayco"});
    EXPECT_EQ(site.columns("xrayco"), (QStringList{"jxo_ptno", "jxo_seq", "jxo_opinion"}));
}

TEST_F(WorkTables, TemporaryTablesAreRecreatedOnEveryRun) {
    runBoxes({"chkvital_time", "chkTmpjip", "chkOffice"});
    // In the statements sent after the first run, each temporary table is dropped and created
    // exactly once more.
    const int mark = site.mark();
    runBoxes({"chkvital_time", "chkTmpjip", "chkOffice"});
    const QStringList sent = site.sent(mark);
    for (const char* t : {"tmp_vital_time", "tmpjipch", "stat_office"}) {
        EXPECT_TRUE(sent.contains(QString("drop table ") + t)) << t;
        EXPECT_EQ(sent.filter(QString("CREATE GLOBAL TEMPORARY TABLE \"DBA\".\"") + t + "\"").size(), 1) << t;
    }
}

TEST_F(WorkTables, LastcodeGetsItsEmptyRowOnlyWhenCreated) {
    runBoxes({"chkBaseLast"});
    // Three empty columns joined by '|' give one row of two bars.
    EXPECT_EQ(site.rows("SELECT * FROM lastcode"), QStringList{"||"});
    runBoxes({"chkBaseLast"});   // a table with its row is left alone: still one row
    EXPECT_EQ(site.rows("SELECT * FROM lastcode"), QStringList{"||"});

    site.run("UPDATE lastcode SET blc_scode = 'S0001'");
    runBoxes({"chkBaseLast"});
    EXPECT_EQ(site.rows("SELECT * FROM lastcode"), QStringList{"S0001||"});

    // With no row left the table counts as empty, so it is made again with its empty row.
    site.run("DELETE FROM lastcode");
    runBoxes({"chkBaseLast"});
    EXPECT_EQ(site.rows("SELECT * FROM lastcode"), QStringList{"||"});
}

}  // namespace
