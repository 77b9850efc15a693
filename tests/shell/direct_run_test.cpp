/*
 * Tests btnBaroClick and FormActivate for the two roles chosen by the chk_Baro and chk_DurLib
 * boxes: the direct role's fee and claim work, and the DUR list build. The fixture seeds fee
 * tables and a claims table. It swaps every DirectRunServices hook for a recorder that logs its
 * name with the gauge progress and info caption, and restores the saved services in TearDown.
 * Tests check the order and progress of those calls, the utilmngr log rows, the clm_totallkum
 * column filled from clm_totkum, message boxes, the PatchList.ini key and how the window closes.
 */
#include "shell/direct_run.h"

#include "support/site_form.h"
#include "platform/ini_file.h"
#include "shell/bundles.h"
#include "shell/jobs.h"
#include "shell/task_boxes.h"

#include <gtest/gtest.h>

using namespace shell;
using namespace form;

namespace {

// Shown as the DUR build starts, and compared exactly, trailing space included.
const QString kStartBox = QStringLiteral(
    "DUR 라이브러리 구축작업입니다.\r\r병원내에서 진료실이나 챠트화면을 실행중인곳이있다면\r종료하시기 바랍니다. ");

// A clinic whose fee tables carry the corrected T6154 name, with claims of which one was
// carried over already.
const char* const kSite = R"(
create table "DBA"."ysuga" (bys_code varchar(10) NOT NULL, bys_name varchar(100) NULL, PRIMARY KEY (bys_code));
insert into ysuga values ('T6154', '토요가산');
insert into ysuga values ('AA100', '공휴 진찰료');
create table "DBA"."ysuga2" (bys_code varchar(10) NOT NULL, bys_name varchar(100) NULL, PRIMARY KEY (bys_code));
insert into ysuga2 values ('T6154', '토요가산');
create table "DBA"."medclmyy" (clm_key varchar(10) NOT NULL, clm_totkum integer NULL, PRIMARY KEY (clm_key));
insert into medclmyy values ('A', 500);
insert into medclmyy values ('B', 0);
)";

class DirectRun : public ::testing::Test {
protected:
    void SetUp() override {
        site.script(QString::fromUtf8(kSite));
        // The form signs in with the site's password. HosJong 1 makes the run read ysuga, and
        // HosNum is what the Bohun60 setting is matched against.
        f().Password = testing_support::Site::password();
        f().HosJong = "1";
        f().HosNum = "11111111";
        // This copy is taken before any hook is replaced, so TearDown can put the real services
        // back. directRunServices() is shared state, so without that restore the recorders would
        // reach later tests and DefaultServicesFollowTheBoxTasks, which reads saved.
        saved = directRunServices();
        DirectRunServices& s = directRunServices();
        // Each recorder captures a string literal, so name outlives the hook. It writes
        // "name@progress caption", reading the gauge and info label at the moment the hook is
        // called.
        auto record = [this](const char* name) {
            return [this, name](TForm1& form) {
                calls << QStringLiteral("%1@%2 %3").arg(QLatin1String(name)).arg(form.gg.progress).arg(form.lbl_info.caption);
            };
        };
        s.Update_SugaName = record("SugaName");
        s.Update_Bohun60 = record("Bohun60");
        s.Add_YearVouTable = record("YearVou");
        s.Update_SelfBidanga = record("SelfBidanga");
        s.Load_Dur = record("LoadDur");
        s.Update_SelfcdDur = record("SelfcdDur");
        // With the setting unset, Bohun60 is left off the direct role's list; TearDown clears it
        // again because some tests set it.
        qunsetenv("TAVIX_BOHUN60_HOSNUM");
    }
    void TearDown() override {
        directRunServices() = saved;
        qunsetenv("TAVIX_BOHUN60_HOSNUM");
    }
    TForm1& f() { return site.f(); }
    QStringList logRows() {
        // Each row gives the version date, the kind, the three action fields joined into one
        // string, and whether start and end dates were written.
        return site.rows("SELECT one_verdate, one_vergubun, one_actfield || one_acttalbe || one_actbackup, "
                         "CASE WHEN one_actstdate IS NULL THEN 'no start' ELSE 'start' END, "
                         "CASE WHEN one_acteddate IS NULL THEN 'no end' ELSE 'end' END FROM utilmngr "
                         "ORDER BY one_verdate, one_vergubun");
    }
    QString patchKey() {
        return platform::IniFile(QStringLiteral("PatchList.ini"))
            .readString(QStringLiteral("PatchFile"), PatchKeyName(QStringLiteral("20091123")), QStringLiteral("<none>"));
    }

    testing_support::SiteForm site;
    DirectRunServices saved;
    QStringList calls;
};

}  // namespace

TEST_F(DirectRun, RunsItsWholeListLogsStartAndEndAndCloses) {
    QString toolLabel;
    // This recorder also keeps the tool label, to show that the label carries the task's caption
    // while the task runs.
    directRunServices().Update_SugaName = [&](TForm1& form) {
        calls << QStringLiteral("SugaName@%1 %2").arg(form.gg.progress).arg(form.lbl_info.caption);
        toolLabel = form.lblToolJackup.caption;
    };
    f().setChecked("chk_Baro", true);
    btnBaroClick(f());

    EXPECT_EQ(f().caption, QStringLiteral("자체코드 비급여단가 정리"));
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[0], QStringLiteral("SugaName@0 수가명칭 정정작업"));
    // Bohun60 is absent because its setting is unset; the year-voucher step is called at progress
    // 3 whether or not Bohun60 ran.
    EXPECT_TRUE(calls[1].startsWith(QLatin1String("YearVou@3 ")));
    EXPECT_EQ(toolLabel, QStringLiteral("수가명칭 정정작업"));
    EXPECT_EQ(f().gg.maxValue, 3);
    EXPECT_EQ(f().gg.progress, 3);
    EXPECT_EQ(logRows(), QStringList{"20091123|40|000|start|end"});
    // The new clm_totallkum column takes each row's clm_totkum, and its default is '0'.
    EXPECT_EQ(site.rows("SELECT clm_key, clm_totallkum FROM medclmyy ORDER BY clm_key"),
              (QStringList{"A|500", "B|0"}));
    EXPECT_EQ(site.columnDefault("medclmyy", "clm_totallkum"), QStringLiteral("'0'"));
    EXPECT_EQ(site.ui.boxTexts(), QStringList{"작업이 끝났습니다."});
    EXPECT_TRUE(f().closeRequested);
    EXPECT_EQ(patchKey(), QStringLiteral("<none>"));
}

// No run-once rule: everything runs again, in a log row of its own; carried-over amounts stay.
TEST_F(DirectRun, SecondRunRepeatsTheListButKeepsCarriedAmountsAndARowPerRun) {
    f().setChecked("chk_Baro", true);
    btnBaroClick(f());
    site.exec("UPDATE medclmyy SET clm_totkum = 900");
    calls.clear();
    btnBaroClick(f());

    EXPECT_EQ(calls.size(), 2);
    EXPECT_EQ(logRows(), (QStringList{"20091123|40|000|start|end", "20091123|40|000|start|end"}));
    // A keeps its carried 500, while B, still at 0, takes the new 900, so an amount already
    // carried stays and one still at 0 is refilled.
    EXPECT_EQ(site.rows("SELECT clm_key, clm_totallkum FROM medclmyy ORDER BY clm_key"),
              (QStringList{"A|500", "B|900"}));
}

TEST_F(DirectRun, VeteransReductionRunsOnlyForTheConfiguredInstitutions) {
    // The setting is a comma-separated list of institution numbers with spaces around an entry
    // ignored. An empty setting, or a list without HosNum, leaves Bohun60 out.
    struct Case {
        const char* setting;
        bool runs;
    } cases[] = {
        {"22222222,11111111", true},
        {" 11111111 ", true},
        {"22222222,33333333", false},
        {"", false},
    };
    f().setChecked("chk_Baro", true);
    for (const Case& c : cases) {
        qputenv("TAVIX_BOHUN60_HOSNUM", c.setting);
        calls.clear();
        // The gauge is reset so each case's call positions are read from a run that starts at 0.
        f().gg.setProgress(0);
        btnBaroClick(f());
        const QStringList expected = c.runs ? QStringList{"SugaName@0", "Bohun60@2", "YearVou@3"}
                                            : QStringList{"SugaName@0", "YearVou@3"};
        for (QString& call : calls) call = call.section(' ', 0, 0);
        EXPECT_EQ(calls, expected) << c.setting;
        EXPECT_EQ(f().gg.progress, 3) << c.setting;
    }
}

// The site's own fee table decides: a clinic reads ysuga, any other site ysuga2.
TEST_F(DirectRun, OldHolidayFeeNameStopsTheRunAndEmptiesThePatchKey) {
    // Only ysuga2 gets the old name, so the clinic run below still passes and only the run as
    // another site kind stops.
    site.exec("UPDATE ysuga2 SET bys_name = '공휴가산' WHERE bys_code = 'T6154'");
    f().setChecked("chk_Baro", true);

    f().HosJong = "1";
    btnBaroClick(f());
    EXPECT_EQ(calls.size(), 2);
    EXPECT_EQ(patchKey(), QStringLiteral("<none>"));

    // The log, the claim column and the patch key are reset so the failed run's own effects show:
    // one log row with no end, no column, and an emptied key.
    site.exec("DELETE FROM utilmngr");
    site.exec("ALTER TABLE medclmyy DROP clm_totallkum");
    calls.clear();
    f().closeRequested = false;
    site.ui.boxes.clear();
    platform::IniFile(QStringLiteral("PatchList.ini"))
        .writeString(QStringLiteral("PatchFile"), PatchKeyName(QStringLiteral("20091123")), QStringLiteral("fix.exe"));

    f().HosJong = "2";
    btnBaroClick(f());
    EXPECT_TRUE(calls.isEmpty());
    ASSERT_EQ(site.ui.boxes.size(), 1u);
    EXPECT_EQ(site.ui.boxes[0].type, platform::MsgType::Warning);
    EXPECT_EQ(site.ui.boxes[0].text, QStringLiteral("11월 정정수가 작업이 안됐습니다.\rVorim 콜센타로 연락하세요."));
    EXPECT_EQ(patchKey(), QString());
    EXPECT_EQ(logRows(), QStringList{"20091123|40|000|start|no end"});
    EXPECT_FALSE(site.columns("medclmyy").contains("clm_totallkum", Qt::CaseInsensitive));
    EXPECT_FALSE(f().closeRequested);
    EXPECT_EQ(f().UndoneWork(), QStringList{QStringLiteral("11월 정정수가 작업")});   // its row open, exit code 5
    EXPECT_EQ(f().ExitCode(), kExitUndone);
}

TEST_F(DirectRun, MissingFeeTableEndsTheRun) {
    // Without the clinic's fee table the name check itself fails, so the run throws before any
    // hook is called and before the window closes.
    site.exec("DROP TABLE ysuga");
    f().setChecked("chk_Baro", true);
    EXPECT_ANY_THROW(btnBaroClick(f()));
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_FALSE(f().closeRequested);
}

TEST_F(DirectRun, DurListBuildDropsOtherConnectionsAndRunsItsThreeSteps) {
    // A second connection is opened so the test can check that the DUR build drops other
    // connections.
    auto other = server::Connection::connect(db::defaultSettings().databaseFile, "dba",
                                             testing_support::Site::password(), "other");
    f().IsServerPC = false;   // dropped from a client PC too
    f().setChecked("chk_DurLib", true);
    btnBaroClick(f());

    EXPECT_EQ(calls, (QStringList{"LoadDur@0 DUR 테이블작업", "SelfcdDur@1 DUR 코드매칭작업",
                                  "SelfBidanga@2 DUR 코드매칭작업-비"}));
    EXPECT_EQ(f().gg.maxValue, 3);
    EXPECT_EQ(f().gg.progress, 3);
    EXPECT_EQ(site.ui.boxTexts(), (QStringList{kStartBox, "DUR 라이브러리 구축작업이 끝났습니다."}));
    EXPECT_TRUE(site.hasTable("utilmngr"));
    EXPECT_TRUE(logRows().isEmpty());   // the DUR code task writes its own row
    EXPECT_ANY_THROW(other->execute("SELECT 1"));
    EXPECT_TRUE(f().closeRequested);
}

TEST_F(DirectRun, DirectRoleWinsOverDurListAndNeitherOnlyCloses) {
    f().setChecked("chk_Baro", true);
    f().setChecked("chk_DurLib", true);
    btnBaroClick(f());
    // With both boxes checked, only the direct role's list runs.
    EXPECT_EQ(calls.size(), 2);
    EXPECT_TRUE(calls.first().startsWith("SugaName"));

    calls.clear();
    site.ui.boxes.clear();
    f().closeRequested = false;
    f().setChecked("chk_Baro", false);
    f().setChecked("chk_DurLib", false);
    // With neither box checked, nothing is sent after mark, no box is shown and the window only
    // closes.
    const int mark = site.mark();
    btnBaroClick(f());
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_TRUE(site.ui.boxes.empty());
    EXPECT_TRUE(site.sent(mark).isEmpty());
    EXPECT_TRUE(f().closeRequested);
}

// Work that is not built yet ends the run with its name before anything changes.
TEST_F(DirectRun, MissingPieceEndsTheRunBeforeAnyChange) {
    struct Case {
        const char* role;
        // bohunSite puts Bohun60 on the list only in its own case, so a missing Bohun60 hook is
        // noticed there.
        const char* bohunSite;
        std::function<void(TForm1&)> DirectRunServices::*service;
        const char* name;
    } cases[] = {
        {"chk_Baro", "", &DirectRunServices::Update_SugaName, "Update_SugaName"},
        {"chk_Baro", "11111111", &DirectRunServices::Update_Bohun60, "Update_Bohun60"},
        {"chk_Baro", "", &DirectRunServices::Add_YearVouTable, "Add_YearVouTable"},
        {"chk_DurLib", "", &DirectRunServices::Load_Dur, "Load_Dur"},
        {"chk_DurLib", "", &DirectRunServices::Update_SelfcdDur, "Update_SelfcdDur"},
        {"chk_DurLib", "", &DirectRunServices::Update_SelfBidanga, "Update_SelfBidanga"},
    };
    // This connection must survive every case, since a run with a missing hook stops before
    // dropping other connections.
    auto other = server::Connection::connect(db::defaultSettings().databaseFile, "dba",
                                             testing_support::Site::password(), "other");
    for (const Case& c : cases) {
        // Each case clears one hook and restores the full set afterwards, so no case inherits a
        // hook missing from an earlier one.
        const DirectRunServices all = directRunServices();
        directRunServices().*c.service = nullptr;
        qputenv("TAVIX_BOHUN60_HOSNUM", c.bohunSite);
        f().setChecked("chk_Baro", false);
        f().setChecked("chk_DurLib", false);
        f().setChecked(c.role, true);
        const int mark = site.mark();
        try {
            btnBaroClick(f());
            ADD_FAILURE() << c.name << ": no error";
        } catch (const RunError& e) {
            EXPECT_TRUE(e.text().startsWith(QLatin1String(c.name))) << e.text().toStdString();
        }
        // The hooks are checked before any SQL, box, caption or utilmngr table, so a missing hook
        // changes nothing.
        EXPECT_TRUE(site.sent(mark).isEmpty()) << c.name;
        EXPECT_TRUE(site.ui.boxes.empty()) << c.name;
        EXPECT_NE(f().caption, QStringLiteral("자체코드 비급여단가 정리")) << c.name;
        EXPECT_FALSE(site.hasTable("utilmngr")) << c.name;
        EXPECT_TRUE(calls.isEmpty()) << c.name;
        directRunServices() = all;
    }
    EXPECT_NO_THROW(other->execute("SELECT 1"));
}

// As the DUR-list role starts it today: its DUR tasks are not built, so activation shows the
// error naming them. The strip of this role has no close button and no close box: the window
// closes as at the end of a run, and the exit code says the job failed.
TEST_F(DirectRun, ActivationShowsTheMissingPieceAndClosesWithAFailure) {
    // The real services are put back and Update_SelfBidanga is cleared, so the DUR list has a
    // missing hook whatever the task boxes hold.
    directRunServices() = saved;
    directRunServices().Update_SelfBidanga = {};
    f().setChecked("chk_DurLib", true);
    // Activation focuses edt_tmp, shows the error naming the hook in one box without throwing,
    // closes, and sets kExitJobFailed.
    f().FormActivate();
    EXPECT_EQ(f().focused, QStringLiteral("edt_tmp"));
    ASSERT_EQ(site.ui.boxes.size(), 1u);
    EXPECT_TRUE(site.ui.boxes[0].text.contains(QLatin1String("Update_SelfBidanga")));
    EXPECT_TRUE(f().closeRequested);
    EXPECT_EQ(f().ExitCode(), form::kExitJobFailed);
}

// The runner's tasks reach the two roles through their boxes, as soon as a box has its task;
// the DUR list's own steps are the price operations.
TEST_F(DirectRun, DefaultServicesFollowTheBoxTasks) {
    const std::pair<const char*, std::function<void(TForm1&)> DirectRunServices::*> boxes[] = {
        {"chkChgName", &DirectRunServices::Update_SugaName},
        {"chkBonun60", &DirectRunServices::Update_Bohun60},
        {"chkYearVou", &DirectRunServices::Add_YearVouTable},
        {"chkSelfBidan", &DirectRunServices::Update_SelfBidanga},
    };
    for (const auto& [box, service] : boxes) {
        // A box counts as having a task only when its entry in taskBoxes() has a non-null task,
        // and the matching default hook must be set exactly then.
        bool hasTask = false;
        for (const TaskBox& b : taskBoxes())
            if (QLatin1String(b.name) == QLatin1String(box)) hasTask = b.task != nullptr;
        EXPECT_EQ(bool(saved.*service), hasTask) << box;
    }
    // The DUR list's first two steps are set by default, whatever the boxes hold.
    EXPECT_TRUE(saved.Load_Dur);
    EXPECT_TRUE(saved.Update_SelfcdDur);
}
