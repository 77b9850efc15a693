#include "shell/tools.h"

#include "db/database.h"

#include "support/site_form.h"
#include "platform/ini_file.h"
#include "platform/programs.h"
#include "shell/bundles.h"
#include "shell/jobs.h"
#include "shell/task_boxes.h"

#include <gtest/gtest.h>

using namespace shell;
using namespace form;
using platform::Answer;
using platform::MsgType;

TEST(ToolDispatcher, PicksTheHandlerFromTheNamesTail) {
    struct Case {
        const char* path;
        ToolFn handler;   // nullptr: no tool
        const char* caption;
    };
    const Case cases[] = {
        {"C:\\TAVIX\\BIN\\VIX_TOOL_201001_01.EXE", &b201001_01ToolClick, "2010년 Tool 작업(1)"},
        {"C:\\X\\ANY_TOOL_201001_04.EXE", &b201001_04ToolClick, "2010년 Tool 작업(4)"},
        // The "_04" name runs the handler of the "201004_03" button.
        {"C:\\VIX_TOOL_201004_04.EXE", &b201004_03ToolClick, "2010년4월 수가추가작업"},
        {"C:\\VIX_TOOL_201007_02.EXE", &b201007_02ToolClick, "2010년7월 차등지수 작업"},
        {"C:\\TAVIX\\VIX_TOOL_201107_02.EXE", &b201107_02ToolClick, "2011년07월 툴 작업"},
        {"C:\\TAVIX\\VIX_TOOL_201107.EXE", &b201107_ToolClick, "2011년07월 툴 작업"},
        {"C:\\TAVIX\\VIX_TOOL_201110_02.EXE", &b201110_02ToolClick, "2011년10월 툴 작업"},
        // The 2011 names need their "VIX_" prefix.
        {"C:\\TAVIX\\ABC_TOOL_201107_02.EXE", nullptr, nullptr},
        {"C:\\TAVIX\\VIX_TOOL_201199_01.EXE", nullptr, nullptr},
        {"C:\\TAVIX\\VIX_TOOL_201107_02.EXE.BAK", nullptr, nullptr},
        {"", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        const ToolName* t = ToolFor(QString::fromUtf8(c.path));
        if (!c.handler) {
            EXPECT_EQ(t, nullptr) << c.path;
            continue;
        }
        ASSERT_NE(t, nullptr) << c.path;
        EXPECT_EQ(t->handler, c.handler) << c.path;
        EXPECT_STREQ(t->caption, c.caption) << c.path;
    }
    EXPECT_EQ(toolNames().size(), 25u);
}

namespace {

// A fresh site with the run log, every tool's outside work recorded instead of run.
class Tools : public ::testing::Test {
protected:
    void SetUp() override {
        savedBundle = bundleServices();
        savedTools = toolServices();
        auto record = [this](const QString& name) { return [this, name](TForm1&) { calls << name; }; };
        BundleServices& b = bundleServices();
        b.SpFieldAdd2008Click = record("SpFieldAdd2008Click");
        b.SpFieldAdd2011Click = record("SpFieldAdd2011Click");
        b.btnAddTable2008Click = record("Runner");
        b.checkRunnerTasks = false;
        for (const char* n : {"Add_DangnyoYaka", "Update_YakaAddDanga", "btnDanchgClick", "Add_Suga20100701",
                              "Chk_QualifyDup", "Run_Tool201007_2", "Update_InjungMng081"})
            toolServices().work[QLatin1String(n)] = record(QLatin1String(n));
        f().Add_UtilMngr();
        f().Password = testing_support::Site::password();   // the server part connects again
        platform::ProgramHooks h;
        h.freeSpace = [](const QString&) { return qint64(100) << 30; };
        platform::setProgramHooks(h);
        f().hooks.fileExists = [this](const QString& p) { return present.contains(p); };
        f().hooks.startProgram = [](const QString&, const QStringList&) {};
    }
    void TearDown() override {
        bundleServices() = savedBundle;
        toolServices() = savedTools;
        platform::setProgramHooks({});
    }
    TForm1& f() { return site.f(); }
    // A run of the date and kind that ended well; `ended` false: one that stopped, its row open.
    void logged(const char* date, const char* kind, bool ended = true) {
        site.exec("INSERT INTO utilmngr (one_verdate, one_vergubun, one_verseq, one_actstdate, one_acteddate) "
                  "VALUES (?, ?, (SELECT COALESCE(MAX(one_verseq), 0) + 1 FROM utilmngr WHERE one_verdate = ?), "
                  "'20261215 09:00:00', ?)",
                  {QString::fromLatin1(date), QString::fromLatin1(kind), QString::fromLatin1(date),
                   ended ? QVariant(QStringLiteral("20261215 09:10:00")) : QVariant()});
    }
    // "kind|memo|ended" of the rows of a date.
    QStringList rows(const char* date) {
        return site.rows("SELECT one_vergubun, one_memo, CASE WHEN one_acteddate IS NULL THEN 'open' ELSE 'ended' END "
                         "FROM utilmngr WHERE one_verdate = ?",
                         {QString::fromLatin1(date)});
    }
    void runAs(const char* exe) {
        f().ExePath = QLatin1String(exe);
        btn_ToolClick(f());
    }
    QString patchKey(const QString& key) {
        return platform::IniFile("PatchList.ini").readString("PatchFile", key, "<absent>");
    }

    testing_support::SiteForm site{QStringList{}};
    BundleServices savedBundle;
    ToolServices savedTools;
    QStringList calls;
    QStringList present;   // Windows paths that exist
};

}  // namespace

TEST_F(Tools, UnknownNameClosesWithoutWork) {
    runAs("C:\\TAVIX\\VIX_TOOL_201199_01.EXE");
    EXPECT_EQ(f().RunMode, "Tool");
    EXPECT_TRUE(f().closeRequested);
    EXPECT_TRUE(site.ui.boxes.empty());
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(Tools, DatedToolRunsOnceWithItsRowsAndGauge) {
    logged("20110701", "20");
    runAs("C:\\TAVIX\\VIX_TOOL_201107_02.EXE");
    EXPECT_EQ(f().lbl("lblTooCaption").caption, "2011년07월 툴 작업");
    EXPECT_EQ(calls, QStringList{"Add_DangnyoYaka"});
    EXPECT_EQ(rows("20110704"), QStringList{"25|당뇨병용제 데이타 다시맞춤|ended"});
    EXPECT_EQ(f().gg_Tool.maxValue, 1);
    EXPECT_EQ(f().gg_Tool.progress, 1);
    EXPECT_TRUE(site.ui.boxes.empty());
    EXPECT_TRUE(f().closeRequested);

    // A second start: no box, no rows, no work.
    f().closeRequested = false;
    runAs("C:\\TAVIX\\VIX_TOOL_201107_02.EXE");
    EXPECT_EQ(calls, QStringList{"Add_DangnyoYaka"});
    EXPECT_EQ(rows("20110704").size(), 1);
    EXPECT_TRUE(site.ui.boxes.empty());
    EXPECT_TRUE(f().closeRequested);
}

TEST_F(Tools, FailedToolRunsAgainUntilItsRowIsEnded) {
    logged("20110701", "20");
    bool fail = true;
    toolServices().work[QStringLiteral("Add_DangnyoYaka")] = [&](TForm1&) {
        calls << QStringLiteral("Add_DangnyoYaka");
        if (fail) throw db::Error(QStringLiteral("disk I/O error"));
    };
    EXPECT_THROW(runAs("C:\\TAVIX\\VIX_TOOL_201107_02.EXE"), db::Error);
    EXPECT_EQ(rows("20110704"), QStringList{"25|당뇨병용제 데이타 다시맞춤|open"});

    // The open row is not taken for done; a second failure leaves it open.
    EXPECT_THROW(runAs("C:\\TAVIX\\VIX_TOOL_201107_02.EXE"), db::Error);
    EXPECT_EQ(rows("20110704"), QStringList{"25|당뇨병용제 데이타 다시맞춤|open"});

    fail = false;
    runAs("C:\\TAVIX\\VIX_TOOL_201107_02.EXE");
    EXPECT_EQ(calls.size(), 3);
    EXPECT_EQ(rows("20110704"), QStringList{"25|당뇨병용제 데이타 다시맞춤|ended"});
}

TEST_F(Tools, MissingOneClickRowWarnsOrStops) {
    // Warns: the box, then the work.
    runAs("C:\\TAVIX\\VIX_TOOL_201108_01.EXE");
    EXPECT_EQ(site.ui.boxTexts(),
              QStringList{"2011년07월01일 원클릭 작업이 안돼어 있습니다.\r본사에 문의 하셔서 원클릭 작업을 반드시 하시기 바랍니다."});
    EXPECT_EQ(site.ui.lastBox().type, MsgType::Error);
    EXPECT_EQ(calls, (QStringList{"Add_DangnyoYaka", "Update_YakaAddDanga"}));
    EXPECT_EQ(rows("20110805").size(), 1);
    // The run is logged done, and its exit code agrees: the box it goes on after is no failure.
    EXPECT_EQ(f().ExitCode(), kExitOk);

    // Stops: the box, no rows, no work.
    site.ui.boxes.clear();
    calls.clear();
    runAs("C:\\TAVIX\\VIX_TOOL_201101_01.EXE");
    EXPECT_EQ(site.ui.boxTexts(),
              QStringList{"2011년01월01일 원클릭 작업이 안돼어 있습니다.\r본사에 문의 하셔서 원클릭 작업을 반드시 하시기 바랍니다."});
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_TRUE(rows("20110124").isEmpty());
    EXPECT_EQ(f().ExitCode(), kExitJobFailed);
}

TEST_F(Tools, WorkNotBuiltEndsTheToolBeforeAnyRow) {
    toolServices().work.erase("Add_DangnyoYaka");
    logged("20110701", "20");
    try {
        runAs("C:\\TAVIX\\VIX_TOOL_201107_02.EXE");
        FAIL() << "no error";
    } catch (const RunError& e) {
        EXPECT_TRUE(e.text().startsWith("Add_DangnyoYaka")) << e.text().toStdString();
    }
    EXPECT_TRUE(rows("20110704").isEmpty());

    // A box the runner would run without its task is named as well: one left ticked before a
    // tool that runs the runner.
    const char* unbuilt = nullptr;
    for (const TaskBox& b : taskBoxes())
        if (!b.task) {
            unbuilt = b.name;
            break;
        }
    if (!unbuilt) return;   // every box's task is built: no box left to name
    bundleServices().checkRunnerTasks = true;
    logged("20110101", "20");
    f().setChecked(unbuilt, true);
    try {
        runAs("C:\\TAVIX\\VIX_TOOL_201102_01.EXE");
        FAIL() << "no error";
    } catch (const RunError& e) {
        EXPECT_TRUE(e.text().contains(QLatin1String(unbuilt))) << e.text().toStdString();
    }
    EXPECT_TRUE(rows("20110207").isEmpty());
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(Tools, IndexToolCatchesUpTheEarlierToolWithoutItsRows) {
    present << "C:\\Tavix\\Bin\\VIX_ONE_201007.EXE";
    runAs("C:\\TAVIX\\VIX_TOOL_201007_02.EXE");
    EXPECT_EQ(site.ui.boxTexts(),
              QStringList{"201007원클릭 작업이 안됐습니다.\r본사에 연락하셔서 원클릭 작업을 실행 하십시오."});
    ASSERT_EQ(site.ui.programs.size(), 1u);
    EXPECT_EQ(site.ui.programs[0].path, "C:\\Tavix\\Bin\\VIX_ONE_201007.EXE");
    EXPECT_EQ(calls, (QStringList{"Add_Suga20100701", "Chk_QualifyDup", "Run_Tool201007_2"}));
    EXPECT_TRUE(rows("20100706").isEmpty());
    EXPECT_EQ(rows("20100720").size(), 1);

    // A row of that tool left open did not do its work: the catch-up runs.
    site.exec("DELETE FROM utilmngr");
    logged("20100701", "20");
    logged("20100706", "25", false);
    calls.clear();
    runAs("C:\\TAVIX\\VIX_TOOL_201007_02.EXE");
    EXPECT_EQ(calls, (QStringList{"Add_Suga20100701", "Chk_QualifyDup", "Run_Tool201007_2"}));
}

// A tool that stops for a run it needs, with no error box of its own, still does not end as a
// success: the work is left undone, and the program ends with 5.
TEST_F(Tools, StopsForAnEarlierRunLeaveTheWorkUndone) {
    f().IsServerPC = true;
    runAs("C:\\TAVIX\\VIX_TOOL_201004_04.EXE");
    EXPECT_EQ(site.ui.boxTexts(), QStringList{"4월 변경관련 원클릭이 안됐습니다.\r4월 원클릭후에 실행하십시오."});
    EXPECT_EQ(f().UndoneWork(), QStringList{"원클릭20100401"});
    EXPECT_EQ(f().ExitCode(), kExitUndone);
    EXPECT_TRUE(rows("20100404").isEmpty());
}

// A list left unloaded: the steps that work on it wait for the start that has it, as the tool's row.
TEST_F(Tools, StepsOnAListThatWasNotLoadedWaitForTheStartThatLoadsIt) {
    struct Case {
        const char* exe;
        const char* date;
        QStringList steps;        // in order; the first loads
        QString declines;         // the step that leaves its work undone on the first start
        QStringList firstCalls;   // what the first start runs
    };
    const QStringList yyakaTmp{"Load_YyakaTmp", "Merge_YyakaTmp", "Danchg_Yaka"};
    const QStringList march{"Load_YyakaTmp", "Fix_YakaGubyeoStop", "Merge_YyakaTmp", "Update_YakaSangDanga"};
    const QStringList cert082{"Update_InjungMng082", "Load_Yyaka", "Danchg_Yaka"};
    const Case cases[] = {
        {"VIX_TOOL_201108_01.EXE", "20110805", {"Add_DangnyoYaka", "Update_YakaAddDanga"}, "Add_DangnyoYaka",
         {"Add_DangnyoYaka"}},
        {"VIX_TOOL_201110_02.EXE", "20111018", yyakaTmp, "Load_YyakaTmp", {"Load_YyakaTmp"}},
        {"VIX_TOOL_201103_01.EXE", "20110310", march, "Load_YyakaTmp", {"Load_YyakaTmp"}},
        {"VIX_TOOL_201103_01.EXE", "20110310", march, "Fix_YakaGubyeoStop", {"Load_YyakaTmp", "Fix_YakaGubyeoStop"}},
        // The numbers unset do not hold back the drug list, which does not need them.
        {"VIX_TOOL_201110_01.EXE", "20111005", cert082, "Update_InjungMng082", cert082},
        {"VIX_TOOL_201110_01.EXE", "20111005", cert082, "Load_Yyaka", {"Update_InjungMng082", "Load_Yyaka"}},
    };
    f().IsServerPC = true;
    for (const char* d : {"20110101", "20110701", "20111001"}) logged(d, "20");
    site.exec("INSERT INTO utilmngr (one_verdate, one_vergubun, one_verseq, one_actyaka, one_acteddate) "
              "VALUES ('20110301', '30', 1, '20110301', '20110301 09:10:00')");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.exe) + " " + c.declines.toStdString());
        site.exec("DELETE FROM utilmngr WHERE one_verdate = ?", {QString::fromLatin1(c.date)});
        bool decline = true;
        for (const QString& step : c.steps)
            toolServices().work[step] = [&, step](TForm1& form) {
                calls << step;
                if (decline && step == c.declines) form.LeaveUndone(step);
            };
        calls.clear();
        runAs((QStringLiteral("C:\\TAVIX\\") + QLatin1String(c.exe)).toLatin1().constData());
        EXPECT_EQ(calls, c.firstCalls);
        ASSERT_EQ(rows(c.date).size(), 1);
        EXPECT_TRUE(rows(c.date).first().endsWith("|open"));
        EXPECT_EQ(f().gg_Tool.progress, f().gg_Tool.maxValue);

        decline = false;
        calls.clear();
        runAs((QStringLiteral("C:\\TAVIX\\") + QLatin1String(c.exe)).toLatin1().constData());
        EXPECT_EQ(calls, c.steps);
        ASSERT_EQ(rows(c.date).size(), 1);
        EXPECT_TRUE(rows(c.date).first().endsWith("|ended"));
    }
}

TEST_F(Tools, MarchDrugRunMissingMeansNoWork) {
    logged("20110101", "20");
    runAs("C:\\TAVIX\\VIX_TOOL_201103_01.EXE");
    EXPECT_EQ(site.ui.boxTexts(),
              QStringList{"2011년03월01일 약가 작업이 안돼어 있습니다.\r본사에 문의 하셔서 3월 약가 작업을 반드시 하시기 바랍니다."});
    EXPECT_TRUE(rows("20110310").isEmpty());
    EXPECT_TRUE(f().closeRequested);
}

TEST_F(Tools, HolidayToolAddsTheRowAndToleratesItsRepeat) {
    site.script("CREATE TABLE holiday (bhd_date char(8) NOT NULL PRIMARY KEY, bhd_name varchar(40) NULL);");
    site.exec("INSERT INTO holiday (bhd_date, bhd_name) VALUES ('20100602', '임시공휴일')");
    f().IsServerPC = false;   // runs on any PC
    runAs("C:\\TAVIX\\VIX_TOOL_201004_05.EXE");
    EXPECT_EQ(site.column("SELECT bhd_name FROM holiday"), QStringList{"임시공휴일"});
    EXPECT_EQ(rows("20100419"), QStringList{"25|툴작업20100401_4|ended"});
    EXPECT_EQ(f().gg_Tool.progress, 2);
}

TEST_F(Tools, LastOctoberToolOpensTheManualOnAClientWithoutWork) {
    present << "c:\\tavix\\eManual\\20111019.mht";
    logged("20111001", "20");
    f().IsServerPC = false;
    runAs("C:\\TAVIX\\VIX_TOOL_201110_02.EXE");
    EXPECT_EQ(site.ui.documents, QStringList{"c:\\tavix\\eManual\\20111019.mht"});
    EXPECT_TRUE(rows("20111018").isEmpty());
    EXPECT_TRUE(f().closeRequested);
}

// ---- The preparation tools ----------------------------------------------------------------

TEST_F(Tools, SecondPreparationToolWithoutTheFirstStepsBack) {
    f().IsServerPC = true;
    present << "c:\\tavix\\bin\\VIX_TOOL_201001_01.EXE";
    runAs("C:\\TAVIX\\VIX_TOOL_201001_02.EXE");
    EXPECT_EQ(site.ui.boxTexts(), QStringList{"툴작업(1)이 안됐습니다.\r툴작업(1)을 실행 합니다. "});
    EXPECT_EQ(patchKey("VIX_TOOL_201001_02.EXE"), "");
    ASSERT_EQ(site.ui.programs.size(), 1u);
    EXPECT_EQ(site.ui.programs[0].path, "c:\\tavix\\bin\\VIX_TOOL_201001_01.EXE");
    EXPECT_TRUE(f().closeRequested);
    EXPECT_TRUE(rows("20100101").isEmpty());
    EXPECT_TRUE(calls.isEmpty());

    // Without the patch program: the call-centre box instead.
    present.clear();
    site.ui.boxes.clear();
    runAs("C:\\TAVIX\\VIX_TOOL_201001_02.EXE");
    ASSERT_EQ(site.ui.boxTexts().size(), 2);
    EXPECT_TRUE(site.ui.boxTexts()[1].startsWith("툴작업(1) 파일이 없습니다.\rVorim 콜센타("));
    EXPECT_EQ(f().UndoneWork(), QStringList{"툴작업(1)"});
    EXPECT_EQ(f().ExitCode(), kExitUndone);
}

TEST_F(Tools, FirstPreparationToolRunsAgainOnlyWhenAsked) {
    f().IsServerPC = true;
    site.ui.answers = {Answer::Yes};
    runAs("C:\\TAVIX\\VIX_TOOL_201001_01.EXE");
    EXPECT_EQ(site.ui.boxTexts(),
              (QStringList{"2010년 준비작업1 입니다.\r소요시간이 약20분정도 입니다.\r작업을 진행하시겠습니까?",
                           "작업이 끝났습니다."}));
    EXPECT_EQ(site.ui.boxes[0].type, MsgType::Warning);
    EXPECT_EQ(calls, QStringList{"Runner"});
    EXPECT_EQ(f().edit("edtDaeYear").text, "2010");
    EXPECT_TRUE(f().checked("chkYearAdd"));
    EXPECT_TRUE(f().checked("chk_jiperrchkgu"));
    EXPECT_FALSE(f().checked("chk_DbSizeAdd"));
    EXPECT_EQ(f().gg_Tool.progress, 38);
    EXPECT_EQ(rows("20091219"), QStringList{"25|툴작업20100101_1|ended"});

    // Declined the second time: nothing more.
    site.ui.boxes.clear();
    site.ui.answers = {Answer::No};
    runAs("C:\\TAVIX\\VIX_TOOL_201001_01.EXE");
    EXPECT_EQ(site.ui.boxTexts(),
              QStringList{"TOOL_201001_01 버전 자료정리를 이미 실행하였습니다.\r\r다시 한번 실행하시겠습니까? "});
    EXPECT_EQ(calls.size(), 1);

    // Accepted: everything again, in a row of its own; the first run's row stays as it was.
    site.ui.answers = {Answer::Yes};
    runAs("C:\\TAVIX\\VIX_TOOL_201001_01.EXE");
    EXPECT_EQ(calls.size(), 2);
    EXPECT_EQ(rows("20091219"), (QStringList{"25|툴작업20100101_1|ended", "25|툴작업20100101_1|ended"}));
}

// A row left open by a run that did not finish is asked about as a first run.
TEST_F(Tools, FirstPreparationToolWithItsRowOpenAsksAsAFirstRun) {
    f().IsServerPC = true;
    logged("20091219", "25", false);
    site.ui.answers = {Answer::Yes};
    runAs("C:\\TAVIX\\VIX_TOOL_201001_01.EXE");
    EXPECT_EQ(site.ui.boxTexts().value(0), "2010년 준비작업1 입니다.\r소요시간이 약20분정도 입니다.\r작업을 진행하시겠습니까?");
    EXPECT_EQ(rows("20091219"), QStringList{"25|툴작업20100101_1|ended"});
}

TEST_F(Tools, FirstPreparationToolDeclinedEmptiesItsPatchKey) {
    f().IsServerPC = true;
    site.ui.answers = {Answer::No};
    runAs("C:\\TAVIX\\VIX_TOOL_201001_01.EXE");
    EXPECT_EQ(patchKey("VIX_TOOL_201001_01.EXE"), "");
    EXPECT_TRUE(rows("20091219").isEmpty());
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(Tools, ThirdPreparationToolOnAClientSkipsChecksAndRunsDrugPricesOnly) {
    f().IsServerPC = false;
    f().setChecked("ChkYSuga", true);
    runAs("C:\\TAVIX\\VIX_TOOL_201001_03.EXE");
    EXPECT_EQ(calls, (QStringList{"Runner", "btnDanchgClick"}));
    EXPECT_EQ(rows("20100102"), QStringList{"25|툴작업20100101_3|ended"});
    EXPECT_EQ(site.ui.boxTexts(), QStringList{"툴작업(3)이 끝났습니다."});
    EXPECT_TRUE(f().checked("chkYaka2010"));
    EXPECT_TRUE(f().checked("chkYYak"));
    EXPECT_FALSE(f().checked("ChkYSuga"));
    EXPECT_FALSE(f().checked("ChkSuga"));
}

TEST_F(Tools, FourthPreparationToolWithoutTheThirdStartsItsPatch) {
    f().IsServerPC = true;
    logged("20091219", "25");
    logged("20100101", "39");
    runAs("C:\\TAVIX\\VIX_TOOL_201001_04.EXE");
    EXPECT_EQ(patchKey("VIX_TOOL_201001_04.EXE"), "");
    ASSERT_EQ(site.ui.boxTexts().size(), 1);
    EXPECT_TRUE(site.ui.boxTexts()[0].startsWith("툴작업(3) 파일이 없습니다.\r"));
    EXPECT_EQ(f().UndoneWork(), QStringList{"툴작업(3)"});
    EXPECT_TRUE(rows("20100104").isEmpty());
    EXPECT_TRUE(calls.isEmpty());
}

// A run the tool needs counts only when it ended: a row left open by a run that stopped (an
// error, work left undone) is an unmet prerequisite. The tool shows the box it shows for a
// missing run, naming the open row, and does none of its work; without an error box of its
// own the run is left undone (exit code 5).
TEST_F(Tools, ARunThatStoppedIsNoPrerequisite) {
    struct Case {
        const char* exe;
        std::vector<std::pair<const char*, const char*>> ended, open;   // date, kind
        const char* box;       // the start of the first box; nullptr: none
        const char* undone;    // what is left undone; nullptr: an error box instead
        const char* ownDate;   // the tool's own row, never written here
    };
    const Case cases[] = {
        // Tools 2 and 3 stopped with their rows open: tool 4 sends the user back to tool 3.
        {"VIX_TOOL_201001_04.EXE", {{"20091219", "25"}}, {{"20100101", "25"}, {"20100102", "25"}},
         "툴작업(3) 파일이 없습니다.\r", "툴작업(3)", "20100104"},
        {"VIX_TOOL_201001_04.EXE", {{"20091219", "25"}, {"20100102", "25"}}, {{"20100101", "25"}},
         "툴작업(2)이 안됐습니다.\r툴작업(2)을 실행 합니다. ", "툴작업(2)", "20100104"},
        {"VIX_TOOL_201001_03.EXE", {{"20091219", "25"}}, {{"20100101", "39"}},
         "툴작업(2)이 안됐습니다.\r툴작업(2)을 실행 합니다. ", "툴작업(2)", "20100102"},
        {"VIX_TOOL_201001_02.EXE", {}, {{"20091219", "25"}},
         "툴작업(1)이 안됐습니다.\r툴작업(1)을 실행 합니다. ", "툴작업(1)", "20100101"},
        {"VIX_TOOL_201004_04.EXE", {}, {{"20100401", "20"}}, "4월 변경관련 원클릭이 안됐습니다.", "원클릭20100401",
         "20100404"},
        {"VIX_TOOL_201002_02.EXE", {}, {{"20100201", "25"}}, nullptr, "툴작업20100201_1", "20100203"},
        {"VIX_TOOL_201101_01.EXE", {}, {{"20110101", "20"}}, "2011년01월01일 원클릭 작업이 안돼어 있습니다.", nullptr,
         "20110124"},
        {"VIX_TOOL_201103_02.EXE", {{"20110401", "20"}}, {{"20110401", "30"}},
         "2011년03월01일 약가 작업이 안돼어 있습니다.", nullptr, "20110402"},
    };
    f().IsServerPC = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exe + std::string(" ") + (c.box ? c.box : ""));
        site.exec("DELETE FROM utilmngr");
        site.ui.boxes.clear();
        const int mark = f().UndoneMark();
        calls.clear();
        for (const auto& [date, kind] : c.ended) logged(date, kind);
        for (const auto& [date, kind] : c.open) logged(date, kind, false);
        // The March drug run of the 2011-03 tool's check, open.
        site.exec("UPDATE utilmngr SET one_actyaka = '20110301' WHERE one_vergubun = '30'");
        const QString openDate = QLatin1String(c.open.back().first);
        const QString openKind = QLatin1String(c.open.back().second);
        const QString named = QStringLiteral("utilmngr (one_verdate %1, one_vergubun %2, one_verseq ").arg(openDate, openKind);

        runAs((QStringLiteral("C:\\TAVIX\\") + QLatin1String(c.exe)).toLatin1().constData());

        const QStringList boxes = site.ui.boxTexts();
        const QStringList undone = f().UndoneSince(mark);
        if (c.box) {
            ASSERT_FALSE(boxes.isEmpty());
            EXPECT_TRUE(boxes.first().startsWith(QString::fromUtf8(c.box))) << boxes.first().toStdString();
            EXPECT_TRUE(boxes.first().contains(QStringLiteral("\r\r시작한 작업이 끝나지 않았습니다: ") + named))
                << boxes.first().toStdString();
        } else {
            EXPECT_TRUE(boxes.isEmpty());
        }
        if (c.undone) {
            ASSERT_EQ(undone.size(), 1);
            EXPECT_TRUE(undone[0].startsWith(QString::fromUtf8(c.undone) + " (" + named)) << undone[0].toStdString();
            for (const auto& b : site.ui.boxes) EXPECT_NE(b.type, MsgType::Error);
        } else {
            EXPECT_TRUE(undone.isEmpty());
            ASSERT_FALSE(site.ui.boxes.empty());
            EXPECT_EQ(site.ui.boxes.front().type, MsgType::Error);
        }
        EXPECT_TRUE(calls.isEmpty());
        EXPECT_TRUE(rows(c.ownDate).isEmpty());
    }
}

// Two price releases converted on one day (a site catching up): the March conversion's row
// keeps its drug-list date beside the earlier one's, and the 2011-03 tools find it.
TEST_F(Tools, TheMarchToolFindsTheMarchConversionOfADayWithTwo) {
    logged("20110101", "20");
    logged("20110401", "20");
    for (const char* drug : {"20110101", "20110301"}) {
        f().Write_UtilMngr("20110405", "30", "S", "000", drug, "", "", "단가변환");
        f().Write_UtilMngr("20110405", "30", "E", "000", drug, "", "", "단가변환");
    }
    // A third run of the day that stops takes nothing away.
    f().Write_UtilMngr("20110405", "30", "S", "000", "20110401", "", "", "단가변환");
    EXPECT_EQ(site.rows("SELECT one_actyaka, CASE WHEN one_acteddate IS NULL THEN 'open' ELSE 'ended' END "
                        "FROM utilmngr WHERE one_verdate = '20110405' ORDER BY one_verseq"),
              (QStringList{"20110101|ended", "20110301|ended", "20110401|open"}));
    toolServices().work[QStringLiteral("Update_MtDtDur")] = [this](TForm1&) { calls << "Update_MtDtDur"; };
    f().IsServerPC = true;
    runAs("C:\\TAVIX\\VIX_TOOL_201103_02.EXE");
    EXPECT_TRUE(site.ui.boxes.empty()) << site.ui.boxTexts().join('\n').toStdString();
    EXPECT_EQ(calls, QStringList{"Update_MtDtDur"});
    EXPECT_EQ(rows("20110402"), QStringList{"25|처방전 정리작업|ended"});
}

TEST_F(Tools, RareDiseaseToolMovesFeeClassesEveryStart) {
    for (const char* n : {"Load_NanchiSang2010", "Add_SugaDanwi", "Danchg_Suga"})
        toolServices().work[QLatin1String(n)] = [this, n](TForm1&) { calls << n; };
    for (const char* t : {"ysuga", "ysuga2"}) {
        site.exec(QStringLiteral("CREATE TABLE %1 (bys_code varchar(10) NOT NULL PRIMARY KEY, "
                                 "bys_hang varchar(2) NULL, bys_mok varchar(2) NULL)").arg(QLatin1String(t)));
        site.exec(QStringLiteral("INSERT INTO %1 VALUES ('AB1234001', '02', '06')").arg(QLatin1String(t)));
        site.exec(QStringLiteral("INSERT INTO %1 VALUES ('AB1234010', '02', '06')").arg(QLatin1String(t)));
        site.exec(QStringLiteral("INSERT INTO %1 VALUES ('XAB12300', '02', '06')").arg(QLatin1String(t)));
        site.exec(QStringLiteral("INSERT INTO %1 VALUES ('AR100', '20', '05')").arg(QLatin1String(t)));
    }
    f().IsServerPC = false;   // runs on any PC
    runAs("C:\\TAVIX\\VIX_TOOL_201002_01.EXE");
    EXPECT_EQ(calls, (QStringList{"Load_NanchiSang2010", "Add_SugaDanwi", "Danchg_Suga"}));
    for (const char* t : {"ysuga", "ysuga2"})
        EXPECT_EQ(site.rows(QStringLiteral("SELECT bys_code, bys_hang, bys_mok FROM %1 ORDER BY bys_code")
                                .arg(QLatin1String(t))),
                  (QStringList{"AB1234001|02|01", "AB1234010|02|06", "AR100|21|01", "XAB12300|02|06"}))
            << t;
    runAs("C:\\TAVIX\\VIX_TOOL_201002_01.EXE");
    EXPECT_EQ(calls.size(), 6);
    EXPECT_EQ(rows("20100201"), (QStringList{"25|툴작업20100201_1|ended", "25|툴작업20100201_1|ended"}));

    // Without the fee tables the error ends the tool; its start row stays open.
    site.exec("DROP TABLE ysuga2");
    site.exec("DELETE FROM utilmngr WHERE one_verdate = '20100201'");
    EXPECT_THROW(runAs("C:\\TAVIX\\VIX_TOOL_201002_01.EXE"), db::Error);
    EXPECT_EQ(rows("20100201"), QStringList{"25|툴작업20100201_1|open"});
}

TEST_F(Tools, FeeCorrectionWithoutTheRareDiseaseRunStartsThePricePatchSilently) {
    f().IsServerPC = true;
    present << "c:\\tavix\\bin\\VIX_PRICE_201002.EXE";
    platform::ProgramHooks h = platform::programHooks();
    h.sleepMs = [](int) {};
    platform::setProgramHooks(h);
    runAs("C:\\TAVIX\\VIX_TOOL_201002_02.EXE");
    EXPECT_TRUE(site.ui.boxes.empty());
    EXPECT_EQ(f().UndoneWork(), QStringList{"툴작업20100201_1"});   // no box, yet no success either
    EXPECT_EQ(patchKey(PatchKeyName("20100201")), "");
    ASSERT_EQ(site.ui.programs.size(), 1u);
    EXPECT_TRUE(rows("20100203").isEmpty());
    EXPECT_TRUE(f().closeRequested);
}

// Each tool is also the click handler of its button; three have no name at all.
TEST_F(Tools, ToolsRunFromTheirButtons) {
    for (const ToolName& t : toolNames()) {
        bool bound = false;
        for (const QString& name : f().componentOrder())
            if (buttonJob(name) == t.handler) bound = true;
        EXPECT_TRUE(bound) << t.tail;
    }
    f().IsServerPC = true;
    EXPECT_TRUE(f().UserClick("b201003_01"));
    EXPECT_EQ(rows("20100223"), QStringList{"25|툴작업20100301_1|ended"});
    EXPECT_TRUE(f().closeRequested);
    f().closeRequested = false;
    logged("20110701", "20");
    EXPECT_TRUE(f().UserClick("b201107_"));
    EXPECT_EQ(rows("20110702"), QStringList{"25|필드명 원래대로|ended"});
    EXPECT_NE(buttonJob("b201012_01"), nullptr);
}
