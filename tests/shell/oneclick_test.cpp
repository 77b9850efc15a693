/*
 * Tests the one-click button handler on a test site whose two bundle steps are replaced by
 * recorders that append their names to calls, which exposes which steps ran and in what order.
 * SetUp marks the PC as the server, adds the run-log table, ticks the one-click box and reports
 * ample free space. A run's outcome is read from the message boxes shown, RunMode, the statement
 * log and whether another connection survived.
 */
#include "shell/oneclick.h"

#include "support/site_form.h"
#include "platform/drive.h"
#include "platform/programs.h"
#include "shell/bundles.h"
#include "shell/maintenance.h"

#include <gtest/gtest.h>

using namespace shell;
using namespace form;

namespace {

// The database file of the test site.
QString dbFile() { return db::defaultSettings().databaseFile; }

// The error box every unsuccessful run ends with.
const QString kFailure = QStringLiteral(
    "원클릭 작업이 정상적으로 끝나지 않았습니다.\r\r본사로 문의 하셔서 반드시 원클릭 작업을 진행하시기 바랍니다.");

class Driver : public ::testing::Test {
protected:
    void SetUp() override {
        site.f().Password = testing_support::Site::password();   // to connect again
        // The global services are saved whole and restored in TearDown, since SetUp replaces two
        // entries and turns off the runner-task check.
        saved = bundleServices();
        BundleServices& s = bundleServices();
        s.SpFieldAdd2011Click = [this](TForm1&) { calls << "Cat2011"; };
        s.btnAddTable2008Click = [this](TForm1&) { calls << "Runner"; };
        s.checkRunnerTasks = false;
        platform::ProgramHooks h;
        h.freeSpace = [](const QString&) { return qint64(100) * 1073741824; };
        platform::setProgramHooks(h);
        f().Add_UtilMngr();
        f().IsServerPC = true;
        f().DbFilePath = dbFile();
        f().setChecked("ChkOne", true);
    }
    void TearDown() override {
        bundleServices() = saved;
        platform::setProgramHooks({});
    }
    TForm1& f() { return site.f(); }
    // Records the earlier release as applied; without this row the run stops with a notice about
    // it followed by the failure box.
    void ranRelease20110701() {
        site.exec("INSERT INTO utilmngr (one_verdate, one_vergubun, one_verseq, one_acteddate) "
                  "VALUES ('20110701', '20', 1, '20110701 09:40:00')");
    }
    bool sent(const QString& prefix) {
        for (const auto& s : server::statementLog())
            if (s.sql.startsWith(prefix)) return true;
        return false;
    }

    testing_support::SiteForm site;
    BundleServices saved;
    QStringList calls;
};

}  // namespace

TEST_F(Driver, OnAClientPcNothingRunsAndNothingIsShown) {
    // On a client PC the handler returns at once: no boxes, no SQL, and the other connection keeps
    // working.
    f().IsServerPC = false;
    auto other = server::Connection::connect(dbFile(), "dba", testing_support::Site::password(), "other");
    server::clearStatementLog();
    btn_OneclickClick(f());
    EXPECT_TRUE(site.ui.boxes.empty());
    EXPECT_TRUE(f().RunMode.isEmpty());
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_TRUE(server::statementLog().isEmpty());
    EXPECT_NO_THROW(other->execute("SELECT 1"));
}

TEST_F(Driver, CurrentBundleRunsAndTheSuccessBoxEndsTheRun) {
    ranRelease20110701();
    auto other = server::Connection::connect(dbFile(), "dba", testing_support::Site::password(), "other");
    btn_OneclickClick(f());
    EXPECT_EQ(calls, (QStringList{"Cat2011", "Runner"}));
    EXPECT_EQ(site.ui.boxTexts(), QStringList{"원클릭 작업이 끝났습니다."});
    EXPECT_TRUE(f().RunMode.isEmpty());
    // After success the timer runs at 1000 and the progress bar stands full at 2 of 2.
    EXPECT_EQ(f().timerInterval, 1000);
    EXPECT_EQ(f().g_DbCheck.progress, 2);
    EXPECT_EQ(f().g_DbCheck.maxValue, 2);
    EXPECT_THROW(other->execute("SELECT 1"), server::Error);   // dropped
    // No backup box is ticked, so no BACKUP statement is sent.
    EXPECT_FALSE(sent("BACKUP DATABASE"));
}

TEST_F(Driver, MissingPrerequisiteEndsWithTheFailureBox) {
    btn_OneclickClick(f());
    ASSERT_EQ(site.ui.boxes.size(), 2u);
    EXPECT_TRUE(site.ui.boxes[0].text.startsWith("2011년07월01일"));
    EXPECT_EQ(site.ui.boxes[1].text, kFailure);
    EXPECT_EQ(site.ui.boxes[1].type, platform::MsgType::Error);
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(Driver, WithoutTheBundleBoxTheRunEndsWithTheFailureBox) {
    ranRelease20110701();
    f().setChecked("chkOneData", false);
    btn_OneclickClick(f());
    EXPECT_EQ(site.ui.boxTexts(), QStringList{kFailure});
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(Driver, BackupAndGrowthRunBeforeTheBundleAndTheConnectionComesBack) {
    ranRelease20110701();
    f().setChecked("chk_Nbackup", true);
    f().setChecked("chk_DbSizeAdd", true);
    btn_OneclickClick(f());
    // The backup and the space growth are sent, and Db2002 is connected again before the bundle
    // steps run.
    EXPECT_TRUE(sent("BACKUP DATABASE DIRECTORY 'C:\\Tavix\\Db\\Backup\\"));
    EXPECT_TRUE(sent("ALTER DBSPACE SYSTEM ADD 50000 "));
    EXPECT_TRUE(f().Db2002.connected());
    EXPECT_EQ(calls, (QStringList{"Cat2011", "Runner"}));
    EXPECT_EQ(site.ui.boxTexts(), QStringList{"원클릭 작업이 끝났습니다."});
    EXPECT_FALSE(f().find("Animate2")->visible);
}

TEST_F(Driver, BackupOfAnotherSizeStopsBeforeAnyChange) {
    // A size mismatch after the backup stops the run before any bundle step; RunMode stays "One",
    // while a successful run leaves it empty.
    ranRelease20110701();
    f().setChecked("chk_Nbackup", true);
    platform::ProgramHooks h;
    h.freeSpace = [](const QString&) { return qint64(100) * 1073741824; };
    h.fileSize = [](const QString& p) -> qint64 { return p.contains("Backup") ? 1 : 2; };
    platform::setProgramHooks(h);
    btn_OneclickClick(f());
    EXPECT_EQ(site.ui.boxTexts(), QStringList{"백업DB와 원본DB의 사이즈가 다릅니다.\r본사에 문의하십시오."});
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(f().RunMode, "One");
}

// With chkOneDanga still ticked after a successful bundle, the driver clicks "단가변환": the
// conversion runs under RunMode "One" before the success box.
TEST_F(Driver, PriceBoxTickedRunsTheConversionBeforeTheSuccessBox) {
    ranRelease20110701();
    // The current bundle unticks the box at its start; the runner here ticks it again.
    bundleServices().btnAddTable2008Click = [this](TForm1& form) {
        calls << "Runner";
        form.setChecked("chkOneDanga", true);
    };
    // The fake conversion records RunMode and the ChkOne box, proving it runs in one-click mode
    // with that box still ticked.
    f().btn("btnDanchg").onClick = [this] {
        calls << QStringLiteral("btnDanchg %1 %2").arg(f().RunMode).arg(f().checked("ChkOne"));
        site.ui.messageBox(platform::MsgType::Information, "conversion", platform::Buttons::Ok);
    };
    btn_OneclickClick(f());
    EXPECT_EQ(calls, (QStringList{"Cat2011", "Runner", "btnDanchg One 1"}));
    EXPECT_EQ(site.ui.boxTexts(), (QStringList{"conversion", "원클릭 작업이 끝났습니다."}));
    EXPECT_EQ(f().lblOneJackup.caption, QStringLiteral("단가변환중입니다."));
}
