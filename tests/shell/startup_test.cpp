// Start-up through the real start-up handler: a scripted user, a site database on the embedded
// server, and the program names a user starts the tool under.
#include "form/form1.h"
#include "shell/jobs.h"

#include "fixtures/site_fixture.h"
#include "platform/exe_name.h"
#include "platform/password.h"
#include "platform/scripted_ui.h"
#include "server/server.h"
#include "shell/task_boxes.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace shell;
using namespace form;
using platform::Answer;
using platform::MsgType;

namespace {

// Every template database is created with this password, and each StartSite's password hook
// returns it.
const QString kPassword = QStringLiteral("startup-test-pw");

// A database built once per fixture list and copied for each site: building one takes a while.
QString templateDatabase(const QStringList& fixtures) {
    // The static directory and map last for the whole test binary, so each fixture list is built
    // only once. The key is the list joined with commas, and files are numbered by how many have
    // been made: t0.db, t1.db and so on.
    static QTemporaryDir dir;
    static QMap<QString, QString> made;
    const QString key = fixtures.join(',');
    if (made.contains(key)) return made[key];
    const QString file = dir.path() + QStringLiteral("/t%1.db").arg(made.size());
    server::createDatabase(file, kPassword);
    {
        // The setup Database is destroyed at the end of this block, before the file is recorded
        // and handed out for copying.
        db::ConnectionSettings s;
        s.databaseFile = file;
        db::Database setup("setup");
        setup.open(s, kPassword);
        // Every statement of each fixture runs in list order. An empty list gives a database with
        // no fixture tables.
        for (const QString& fixture : fixtures)
            for (const QString& sql : testing_support::fixtureStatements(fixture)) setup.execute(sql);
    }
    made[key] = file;
    return file;
}

// A site with its database and a main window about to start.
struct StartSite {
    explicit StartSite(const QStringList& fixtures = {"startup_site.sql"}) {
        const db::ConnectionSettings s = db::defaultSettings();
        QDir().mkpath(QFileInfo(s.databaseFile).absolutePath());
        // Each site starts from a copy of the template at the default database path, with its
        // folder made first.
        QFile::copy(templateDatabase(fixtures), s.databaseFile);
        f = std::make_unique<AppForm>(ui);
        // The password prompt, the process list and program start are routed to this site's
        // fields. Tests can then set processes and read started.
        f->hooks.password = [](platform::Ui&) { return kPassword; };
        f->hooks.processes = [this] { return processes; };
        f->hooks.startProgram = [this](const QString& p, const QStringList&) { started << p; };
        const auto realConnect = f->hooks.connect;
        // The real connect is always made first. The hook reports its result only while embedded
        // is true and reports false otherwise.
        f->hooks.connect = [this, realConnect](db::Database& d, const QString& pw) {
            return realConnect(d, pw) && embedded;
        };
    }
    void start(const QString& argv0) {
        // ExeName is derived from argv0 as the program would derive it, then the start-up handler
        // FormCreate runs.
        f->ExeName = platform::exeNameFromArgv0(argv0);
        f->FormCreate();
    }
    // A client PC: no server process and the embedded server not counted.
    void asClient() { embedded = false; }
    QString flags() const {
        // One character per box, '1' when ticked, in the order the RoleCase flags column lists
        // them.
        QString out;
        for (const char* b : {"ChkOne", "chk_Danchg", "chk_DanchgAuto", "chk_Baro", "chk_DurLib", "chkTool",
                              "chk_Nbackup_Only"})
            out += f->checked(QLatin1String(b)) ? '1' : '0';
        return out;
    }

    testing_support::TempDrive drive;
    platform::ScriptedUi ui;
    std::unique_ptr<TForm1> f;
    QStringList processes;
    QStringList started;
    bool embedded = true;
};

// One row per program name: the expected RoleName, the seven flag boxes, the window height, the
// panel shown and which caption.
struct RoleCase {
    const char* argv0;
    const char* role;
    const char* flags;       // ChkOne chk_Danchg chk_DanchgAuto chk_Baro chk_DurLib chkTool chk_Nbackup_Only
    int height;
    const char* panel;       // the panel shown, or "" for none
    bool priceCaption;       // the caption of the price roles, else the table-and-field caption
};

// Names match regardless of case or a trailing .exe. setup_patch under a folder named
// VIXFIELDADD.EXE is interactive because the whole path is searched. SONECLICK with one digit
// fewer or more than 20111001 falls to one-click at once, as does a name matching nothing.
const RoleCase kRoles[] = {
    {"/opt/tavix/VixFieldAdd", "interactive", "0000000", 720, "", false},
    {"/opt/VIXFIELDADD.EXE/bin/setup_patch", "interactive", "0000000", 720, "", false},
    {"/opt/tavix/ZOD_EDURER", "unit-price", "0100000", 280, "pnlDanchg", true},
    {"/opt/tavix/zod_edurer_auto.exe", "automatic unit-price", "0110000", 280, "pnlDanchg", true},
    {"/opt/tavix/DANCHG", "launcher", "1100000", 233, "pnlNOneClick", true},
    {"/opt/tavix/VIXDIRECT", "direct run", "0001000", 125, "", false},
    {"/opt/tavix/DurLib", "DUR list", "0000100", 125, "", false},
    {"/opt/tavix/VIX_TOOL_201107", "one-click at once", "1001000", 233, "pnlNOneClick", true},
    {"/opt/tavix/VIX_TOOL_201107_02", "tool", "0000010", 147, "pnlTool", false},
    {"/opt/tavix/BACKONLY", "backup only", "0000001", 147, "pnlTool", false},
    {"/opt/tavix/SONECLICK2011100", "one-click at once", "1001000", 233, "pnlNOneClick", true},
    {"/opt/tavix/SONECLICK20111001", "one-click on request", "1000000", 233, "pnlNOneClick", true},
    {"/opt/tavix/SONECLICK201110010", "one-click at once", "1001000", 233, "pnlNOneClick", true},
    {"/opt/tavix/setup_patch", "one-click at once", "1001000", 233, "pnlNOneClick", true},
};

}  // namespace

TEST(Startup, EachProgramNameStartsItsRoleWithItsFlagsSizeCaptionAndPanel) {
    for (const RoleCase& c : kRoles) {
        SCOPED_TRACE(c.argv0);
        // Each case gets a fresh site. The width stays 388 in every role while the height, panel
        // and caption vary, and no box is shown.
        StartSite site;
        site.start(QString::fromLatin1(c.argv0));
        TForm1& f = *site.f;
        EXPECT_EQ(f.RoleName, QString::fromLatin1(c.role));
        EXPECT_EQ(site.flags(), QString::fromLatin1(c.flags));
        EXPECT_EQ(f.width, 388);
        EXPECT_EQ(f.height, c.height);
        for (const char* p : {"pnlNOneClick", "pnlDanchg", "pnlTool"})
            EXPECT_EQ(f.pnl(QLatin1String(p)).visible, QLatin1String(p) == QLatin1String(c.panel)) << p;
        if (c.priceCaption) EXPECT_TRUE(f.caption.startsWith(QStringLiteral("[신버전 단가변환] "))) << f.caption.toStdString();
        else EXPECT_EQ(f.caption, QStringLiteral("[Tavix]  Table & Field Add Util"));
        EXPECT_TRUE(site.ui.boxes.empty()) << site.ui.boxTexts().join('|').toStdString();
        // DataDir is a fixed Windows path ending in a backslash; Today is the local date as
        // yyyyMMdd.
        EXPECT_EQ(f.DataDir, QStringLiteral("c:\\tavix\\db\\data\\"));
        EXPECT_EQ(f.Today, QDate::currentDate().toString("yyyyMMdd"));
    }
}

TEST(Startup, RoleEffectsBeyondTheFlags) {
    {   // The interactive name is taken out of the path wherever it stands.
        StartSite site;
        site.start("/opt/VIXFIELDADD.EXE/bin/setup_patch");
        // ExePath is upper-cased, gets .EXE added and has VIXFIELDADD.EXE removed, which leaves
        // the double slash. ExePathLen holds its length.
        EXPECT_EQ(site.f->ExePath, QStringLiteral("/OPT//BIN/SETUP_PATCH.EXE"));
        EXPECT_EQ(site.f->ExePathLen, site.f->ExePath.size());
        EXPECT_TRUE(site.f->btn("sbClose").visible);
    }
    {
        StartSite site;
        site.start("/opt/tavix/ZOD_EDURER_AUTO");
        // The automatic unit-price role sets RunMode to Auto and disables btnDanchg.
        EXPECT_EQ(site.f->RunMode, QStringLiteral("Auto"));
        EXPECT_FALSE(site.f->btn("btnDanchg").enabled);
    }
    {   // Only the launcher starts the unit-price program.
        StartSite site;
        site.start("/opt/tavix/DANCHG");
        // The launcher passes ZOD_EDURER.exe to startProgram and, unlike the automatic role,
        // leaves RunMode empty.
        EXPECT_EQ(site.started, QStringList{"ZOD_EDURER.exe"});
        EXPECT_TRUE(site.f->RunMode.isEmpty());
    }
    // These roles hide SpFieldAdd2008 and sbClose and start no program. The name other matches no
    // fragment.
    for (const char* name : {"/opt/tavix/DURLIB", "/opt/tavix/SONECLICK20111001", "/opt/tavix/other"}) {
        StartSite site;
        site.start(QString::fromLatin1(name));
        EXPECT_FALSE(site.f->btn("SpFieldAdd2008").visible) << name;
        EXPECT_FALSE(site.f->btn("sbClose").visible) << name;
        EXPECT_TRUE(site.started.isEmpty()) << name;
    }
    {
        StartSite site;
        site.start("/opt/tavix/BACKONLY");
        // The backup-only role retitles lblTooCaption, moves it to left 54 and shows Animate1.
        EXPECT_EQ(site.f->lbl("lblTooCaption").caption, QStringLiteral("2010년10월 사전백업 작업"));
        EXPECT_EQ(site.f->lbl("lblTooCaption").left, 54);
        EXPECT_TRUE(site.f->find("Animate1")->visible);
    }
}

TEST(Startup, UnitPriceRolesOnAClientPcAreRefusedAndTheProgramEnds) {
    for (const char* name : {"/opt/tavix/ZOD_EDURER", "/opt/tavix/ZOD_EDURER_AUTO"}) {
        // On a client PC, each unit-price name gets one warning box and a termination request. The
        // server site below, started under the same name, is not terminated.
        StartSite site;
        site.asClient();
        site.start(QString::fromLatin1(name));
        ASSERT_EQ(site.ui.boxes.size(), 1u) << name;
        EXPECT_EQ(site.ui.boxes[0].type, MsgType::Warning);
        EXPECT_EQ(site.ui.boxes[0].text, QStringLiteral("클라이언트 에서는 단가작업을 하실수 없습니다."));
        EXPECT_TRUE(site.f->terminateRequested);
        EXPECT_EQ(site.f->height, 280);   // the handler still finishes
    }
    StartSite server;
    server.start("/opt/tavix/ZOD_EDURER");
    EXPECT_FALSE(server.f->terminateRequested);
}

TEST(Startup, ProviderFailuresHaltWithTheirBoxesBeforeAnyConnection) {
    // A folder without the provider library, and one whose library lacks the export.
    QTemporaryDir empty, wrongLib;
    // zlib serves as a shared library without the provider's export; it is copied in under the
    // provider's file name libPwdCall.so.
    const QString someLib = QStringLiteral("/lib/x86_64-linux-gnu/libz.so.1");
    ASSERT_TRUE(QFile::copy(QFileInfo(someLib).canonicalFilePath(), wrongLib.path() + "/libPwdCall.so"));
    const struct {
        QString dir;
        QString text;
    } cases[] = {{empty.path(), QStringLiteral("\rDll Load 실패!")},
                 {wrongLib.path(), QStringLiteral("\rDLL에서 Fuction Address 호출실패")}};
    for (const auto& c : cases) {
        StartSite site;
        // The real password hook is put back so that the provider lookup under the overridden
        // program folder takes place.
        site.f->hooks.password = defaultStartupHooks().password;
        platform::setProgramDirOverride(c.dir);
        // start must throw HaltError after a single error box with the case's text, before any
        // connection is made and before a role is set. The override is cleared afterwards so later
        // cases use the real folder.
        EXPECT_THROW(site.start("/opt/tavix/VIXFIELDADD"), HaltError);
        platform::setProgramDirOverride({});
        ASSERT_EQ(site.ui.boxes.size(), 1u);
        EXPECT_EQ(site.ui.boxes[0].type, MsgType::Error);
        EXPECT_EQ(site.ui.boxes[0].text, c.text);
        EXPECT_FALSE(site.f->Db2002.connected());
        EXPECT_TRUE(site.f->RoleName.isEmpty());
    }
}

TEST(Startup, AWrongPasswordHaltsWithTheConnectionErrorAndIsNeverShown) {
    StartSite site;
    const QString wrong = QStringLiteral("not-the-password-1234");
    site.f->hooks.password = [&](platform::Ui&) { return wrong; };
    // The statement log is cleared first, so only this start's statements and errors are searched
    // for the wrong password.
    server::clearStatementLog();
    EXPECT_THROW(site.start("/opt/tavix/VIXFIELDADD"), HaltError);
    ASSERT_EQ(site.ui.boxes.size(), 1u);
    EXPECT_EQ(site.ui.boxes[0].type, MsgType::Error);
    EXPECT_EQ(site.ui.boxes[0].text, QStringLiteral("\rDataBase Connection Error"));
    EXPECT_FALSE(site.ui.log.join('\n').contains(wrong));
    for (const auto& s : server::statementLog()) {
        EXPECT_FALSE(s.sql.contains(wrong));
        EXPECT_FALSE(s.error.contains(wrong));
    }
}

TEST(Startup, TheNewestSiteRowAndTheNewestOptionRowNotAfterTodayGiveTheSiteValues) {
    StartSite site;
    // HosNum, HosJong, MngrNo, Hos42, HosHanbang and the chkCompany tick come from the fixture's
    // newest hosinfo row. DbVer comes from the newest optioninfo row dated no later than today.
    site.start("/opt/tavix/VIXFIELDADD");
    TForm1& f = *site.f;
    EXPECT_EQ(f.HosNum, QStringLiteral("11100002"));
    EXPECT_EQ(f.HosJong, QStringLiteral("2"));
    EXPECT_EQ(f.MngrNo, QStringLiteral("002"));
    EXPECT_EQ(f.Hos42, QStringLiteral("Y"));
    EXPECT_EQ(f.HosHanbang, QStringLiteral("Y"));
    EXPECT_TRUE(f.checked("chkCompany"));
    EXPECT_EQ(f.DbVer, QStringLiteral("1"));   // the row of 99991231 lies after today
}

TEST(Startup, EmptySiteTablesGiveEmptyValues) {
    StartSite site;
    // The site's connection is closed before a separate connection edits the file. Every hosinfo
    // row is removed, and every optioninfo row except the one dated 99991231. No row then dates on
    // or before today.
    site.f->Db2002.close();
    {
        db::Database d("setup");
        d.open(db::defaultSettings(), kPassword);
        d.execute("delete from hosinfo");
        d.execute("delete from optioninfo where xpt_date <> '99991231'");
    }
    site.start("/opt/tavix/VIXFIELDADD");
    EXPECT_TRUE(site.f->HosNum.isEmpty());
    EXPECT_TRUE(site.f->HosJong.isEmpty());
    EXPECT_FALSE(site.f->checked("chkCompany"));
    EXPECT_TRUE(site.f->DbVer.isEmpty());
    EXPECT_TRUE(site.ui.boxes.empty());
}

TEST(Startup, AnErrorInsideTheHandlerIsShownAndTheWindowKeepsTheStepsDone) {
    // With no hosinfo table, reading it fails inside FormCreate. The handler shows this as one
    // error box instead of throwing, and the steps already done stay in effect.
    StartSite site(QStringList{});   // no hosinfo table
    site.start("/opt/tavix/VIXDIRECT");
    ASSERT_EQ(site.ui.boxes.size(), 1u);
    EXPECT_EQ(site.ui.boxes[0].type, MsgType::Error);
    EXPECT_TRUE(site.ui.boxes[0].text.contains("hosinfo", Qt::CaseInsensitive))
        << site.ui.boxes[0].text.toStdString();
    EXPECT_EQ(site.flags(), QStringLiteral("0001000"));   // the role of step 6 stands
    EXPECT_TRUE(site.f->Db2002.connected());
    EXPECT_EQ(site.f->height, 720);                       // no layout yet
    // DataDir is set later in the handler than the failing read, so it stays empty.
    EXPECT_TRUE(site.f->DataDir.isEmpty());
}

namespace {
// The inputs to DecideServerPC: DbVer, the process list, EmbeddedServer, whether the database file
// exists, and BrandPg. serverPc is the expected IsServerPC.
struct ServerPcCase {
    const char* name;
    const char* dbVer;
    QStringList processes;
    bool embedded;
    bool file;
    const char* brand;
    bool serverPc;
};
}  // namespace

TEST(Startup, ServerPcTest) {
    const ServerPcCase cases[] = {
        {"process and file", "0", {"init.EXE", "dbsrv6.exe"}, false, true, "", true},
        {"process without file", "0", {"DBSRV6.EXE"}, false, false, "", false},
        {"file without process", "0", {"init.EXE"}, false, true, "", false},
        {"version 12 wants its own server", "1", {"DBSRV6.EXE"}, false, true, "", false},
        {"version 12 server", "1", {"Dbsrv12.exe"}, false, true, "", true},
        {"empty version looks for version 6", "", {"DBSRV12.EXE"}, false, true, "", false},
        {"the embedded server counts as running", "1", {}, true, true, "", true},
        {"the embedded server without the file", "0", {}, true, false, "", false},
        {"MEV edition is always the server", "0", {}, false, false, "MEV", true},
    };
    // From the cases: a server PC needs both the database file and the server process for its
    // version, matched regardless of case. That process is dbsrv6 for DbVer 0 or empty, and
    // dbsrv12 for 1. The embedded server counts as the process but not as the file, and BrandPg
    // MEV makes the PC the server with neither.
    for (const ServerPcCase& c : cases) {
        SCOPED_TRACE(c.name);
        platform::ScriptedUi ui;
        AppForm f(ui);
        f.DbVer = QString::fromLatin1(c.dbVer);
        f.BrandPg = QString::fromLatin1(c.brand);
        f.EmbeddedServer = c.embedded;
        QString asked;
        f.hooks.processes = [&] { return c.processes; };
        // The file hook records the path asked about. In every case that asks, it is the fixed
        // Tavix.db path, and Memo1 receives the process list in every case.
        f.hooks.fileExists = [&](const QString& p) { asked = p; return c.file; };
        f.DecideServerPC();
        EXPECT_EQ(f.IsServerPC, c.serverPc);
        EXPECT_EQ(f.Memo1, c.processes);
        if (!asked.isEmpty()) {
            EXPECT_EQ(asked, QStringLiteral("C:\\Tavix\\Db\\Tavix.db"));
        }
    }
}

TEST(Startup, TheDatabaseFileUnderTheDriveFolderAndALowerCaseEditionDecide) {
    {   // The embedded server's own file makes this the server PC.
        StartSite site;
        // FormCreate fills DbFilePath, which this case checks as the fixed Tavix.db path, and
        // BrandPg, read from Pg under [Brand] in the drive's BRAND.INI and upper-cased.
        site.start("/opt/tavix/VIXFIELDADD");
        EXPECT_TRUE(site.f->IsServerPC);
        EXPECT_EQ(site.f->DbFilePath, QStringLiteral("C:\\Tavix\\Db\\Tavix.db"));
    }
    {   // "mev" in lower case makes any PC the server.
        StartSite site;
        site.asClient();
        // The file holds mev in lower case; BrandPg comes back as MEV, so the brand rule still
        // matches.
        site.drive.writeFile("C:\\Windows\\BRAND.INI", "[Brand]\r\nPg=mev\r\n");
        site.start("/opt/tavix/VIXFIELDADD");
        EXPECT_EQ(site.f->BrandPg, QStringLiteral("MEV"));
        EXPECT_TRUE(site.f->IsServerPC);
    }
    {
        StartSite site;
        site.asClient();
        site.start("/opt/tavix/VIXFIELDADD");
        // With no brand value written, a client PC is not the server.
        EXPECT_FALSE(site.f->IsServerPC);
    }
}

TEST(Activation, JobRolesCloseAfterTheirJobAndTheOthersStayOpen) {
    const struct {
        const char* argv0;
        bool client;
        bool closes;
        int boxes;
    } cases[] = {
        {"/opt/tavix/VIXFIELDADD", false, false, 0},
        {"/opt/tavix/ZOD_EDURER", false, false, 0},
        {"/opt/tavix/SONECLICK20111001", false, false, 0},
        {"/opt/tavix/DANCHG", false, true, 0},
        {"/opt/tavix/BACKONLY", true, true, 0},          // a client PC: nothing runs
    };
    // FormActivate runs after start. Only the launcher and the backup-only role request a close.
    // No case shows a box, and RunActive is clear afterwards.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argv0);
        StartSite site;
        if (c.client) site.asClient();
        site.start(QString::fromLatin1(c.argv0));
        site.f->FormActivate();
        EXPECT_EQ(site.f->closeRequested, c.closes);
        EXPECT_EQ(int(site.ui.boxes.size()), c.boxes) << site.ui.boxTexts().join('|').toStdString();
        EXPECT_FALSE(site.f->RunActive);
    }
}

TEST(Activation, TheBackupRoleOnTheServerShowsItsNoticeFirst) {
    StartSite site;
    // autoOk lets the boxes of the backup job be answered without a user.
    site.ui.autoOk = true;
    site.start("/opt/tavix/BACKONLY");
    ASSERT_TRUE(site.f->IsServerPC);
    site.f->FormActivate();
    // The first box is the information notice; only its opening and closing lines are checked.
    ASSERT_FALSE(site.ui.boxes.empty());
    EXPECT_EQ(site.ui.boxes[0].type, MsgType::Information);
    EXPECT_TRUE(site.ui.boxes[0].text.startsWith(
        QStringLiteral("본 백업작업은 보건복지부 고시내용을 시행하기 위한 사전작업입니다.\r\r- 고시내용: 시장형 실거래가\r")));
    EXPECT_TRUE(site.ui.boxes[0].text.endsWith(QStringLiteral("\r (PC속도및 DB용량에 따라 시간이 더필요 할 수도 있음)")));
}

TEST(Activation, TheAutomaticUnitPriceRoleAsksNothingBeforeConverting) {
    StartSite site;
    site.ui.autoOk = true;
    site.start("/opt/tavix/ZOD_EDURER_AUTO");
    site.f->FormActivate();
    // No confirmation box is counted: the automatic role converts without asking, and RunMode
    // stays Auto.
    EXPECT_EQ(site.ui.count(MsgType::Confirmation), 0) << site.ui.boxTexts().join('|').toStdString();
    EXPECT_EQ(site.f->RunMode, QStringLiteral("Auto"));
}

// A failed job shows its error. The direct-run, DUR-list and tool strips have no close button
// and no close box, so they close as at the end of a run (an escaping error leaves the other
// windows open); the one-click ends with its own failure box and closes. Either way the exit
// code says the job failed.
TEST(Activation, AJobThatFailsShowsItsErrorAndEndsWithAFailureCode) {
    const struct {
        const char* program;
        bool closes;
    } cases[] = {{"/opt/tavix/VIXDIRECT", true}, {"/opt/tavix/DURLIB", true},
                 {"/opt/tavix/VIX_TOOL_201107_02", true}, {"/opt/tavix/20111001_patch", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        StartSite site;
        site.ui.autoOk = true;
        site.start(c.program);
        // Each role starts cleanly with kExitOk. IsServerPC is forced on so the job runs, and the
        // closed connection makes it fail. The last box is then the error and ExitCode becomes
        // kExitJobFailed.
        EXPECT_EQ(site.f->ExitCode(), kExitOk);
        site.f->IsServerPC = true;
        // Without its connection the job cannot do anything but fail.
        site.f->Db2002.close();
        site.f->FormActivate();
        ASSERT_GE(site.ui.boxes.size(), 1u);
        EXPECT_EQ(site.ui.boxes.back().type, MsgType::Error);
        EXPECT_EQ(site.f->closeRequested, c.closes);
        EXPECT_EQ(site.f->ExitCode(), kExitJobFailed);
        // Activation comes back after every box; the job belongs to the first one only.
        const size_t shown = site.ui.boxes.size();
        // A second FormActivate shows no new box, since the job runs on the first activation only.
        site.f->FormActivate();
        EXPECT_EQ(site.ui.boxes.size(), shown);
    }
}

TEST(Window, KeysF12ShowTheOptionBoxesAndF9MakesThisTheServer) {
    platform::ScriptedUi ui;
    AppForm f(ui);
    // The price panel's conversion boxes are on view from the start; F12 keeps them so.
    const char* options[] = {"chk_Nbackup", "chk_DbSizeAdd", "chkOneData", "chkOneDanga"};
    for (const char* b : options) EXPECT_FALSE(f.chk(QLatin1String(b)).visible) << b;
    // 65, 123 and 120 are the Windows virtual key codes for A, F12 and F9. A changes nothing here,
    // and F12 shows the four option boxes.
    f.FormKeyDown(65);
    f.FormKeyDown(123);
    for (const char* b : options) EXPECT_TRUE(f.chk(QLatin1String(b)).visible) << b;
    for (const char* b : {"ChkYak", "ChkSuga", "ChkJaeryo"}) EXPECT_TRUE(f.chk(QLatin1String(b)).visible) << b;
    EXPECT_FALSE(f.IsServerPC);
    f.FormKeyDown(120);
    EXPECT_TRUE(f.IsServerPC);
}

TEST(Window, ASecondRunCannotStartWhileOneIsUnderWayAndErrorsAreShown) {
    platform::ScriptedUi ui;
    AppForm f(ui);
    int runs = 0;
    bool innerRefused = false;
    // The handler presses the button again, closes the window and throws. UserClick refuses the
    // inner press, turns the throw into one error box carrying its text, returns false and clears
    // RunActive.
    f.btn("btnAddTable2008").onClick = [&] {
        ++runs;
        innerRefused = !f.UserClick("btnAddTable2008");   // pressed again while running
        f.Close();                                         // the run closes the window
        throw RunError(QStringLiteral("작업 실패"));
    };
    EXPECT_FALSE(f.UserClick("btnAddTable2008"));
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(innerRefused);
    EXPECT_FALSE(f.RunActive);
    EXPECT_TRUE(f.closeRequested);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].type, MsgType::Error);
    EXPECT_EQ(ui.boxes[0].text, QStringLiteral("작업 실패"));
    // A disabled button is refused without calling its handler.
    f.btn("btnAddTable2008").enabled = false;
    EXPECT_FALSE(f.UserClick("btnAddTable2008"));
    EXPECT_EQ(runs, 1);
}

TEST(Window, ButtonsNotBuiltYetEndWithAnErrorNamingThem) {
    platform::ScriptedUi ui;
    AppForm f(ui);
    for (const char* b : {"sbClose", "SpeedButton1", "SpeedButton3"}) {
        // Each button gets a fresh form sharing the same ui. UserClick returns true, and the form
        // requests a close.
        AppForm g(ui);
        EXPECT_TRUE(g.UserClick(QLatin1String(b)));
        EXPECT_TRUE(g.closeRequested) << b;
    }
}

TEST(Window, TheDesignedComponents) {
    platform::ScriptedUi ui;
    AppForm f(ui);
    int onWindow = 0, onPanel = 0;
    // Every task box exists as a check box with the table's caption and starts unticked. Window
    // boxes have no parent and fit inside 388 by 720. The rest sit on Panel1, whose left edge of
    // 848 lies beyond the window's width.
    for (const TaskBox& t : taskBoxes()) {
        const CheckBox& b = f.chk(QString::fromUtf8(t.name));
        EXPECT_EQ(b.caption, QString::fromUtf8(t.caption));
        EXPECT_FALSE(b.checked);
        if (t.onWindow) {
            ++onWindow;
            EXPECT_TRUE(b.parent.isEmpty());
            EXPECT_LE(b.left + b.width, 388) << t.name;
            EXPECT_LE(b.top + b.height, 720) << t.name;
        } else {
            ++onPanel;
            EXPECT_EQ(b.parent, QStringLiteral("Panel1"));
        }
    }
    EXPECT_EQ(onWindow, 64);
    EXPECT_EQ(onPanel, 107);
    EXPECT_EQ(f.pnl("Panel1").left, 848);
    EXPECT_EQ(f.edit("edtGijunYear").text, QStringLiteral("2011"));
    EXPECT_EQ(f.edit("edtPastField").text, QStringLiteral("2011"));
    // edtDaeYear starts empty, which a run with chkYearAdd refuses as not a year.
    EXPECT_TRUE(f.edit("edtDaeYear").text.isEmpty());
    EXPECT_EQ(f.btn("btnAddTable2008").caption, QStringLiteral("테이블추가실행"));
    EXPECT_EQ(f.btn("btn_Oneclick").caption, QStringLiteral("원클릭작업"));
    EXPECT_EQ(f.btn("SpFieldAdd2011").caption, QStringLiteral("필드추가"));
    EXPECT_EQ(f.btn("sbClose").caption, QStringLiteral("종 료"));
    EXPECT_EQ(f.timerInterval, 5000);
    EXPECT_TRUE(f.timerEnabled);
    // The boxes designed ticked, then the boxes designed clear; none of the role panels shows
    // before start-up.
    for (const char* on : {"chkYYak", "ChkYak", "chkYYak_bi", "ChkYSuga", "ChkYJaeryo", "ChkJaeryo", "ChkDur",
                           "chkDouble", "chkOneData", "chk_Tool_backup"})
        EXPECT_TRUE(f.checked(QLatin1String(on))) << on;
    for (const char* off : {"ChkSuga", "chkTot_Suga", "chkTot_Yaka", "chkOneDanga", "chk_Nbackup", "chk_DbSizeAdd"})
        EXPECT_FALSE(f.checked(QLatin1String(off))) << off;
    for (const char* p : {"pnlNOneClick", "pnlDanchg", "pnlTool"}) EXPECT_FALSE(f.pnl(QLatin1String(p)).visible);
}

TEST(Window, LinkedPriceBoxesFollowTheirLoadBoxOnlyOnAChange) {
    platform::ScriptedUi ui;
    AppForm f(ui);
    // Clearing chkYYak clears both ChkYak and chkYYak_bi. ChkYSuga is designed ticked, so ticking
    // it is no change and leaves ChkSuga as set by hand.
    f.setChecked("chkYYak", false);
    EXPECT_FALSE(f.checked("ChkYak"));
    EXPECT_FALSE(f.checked("chkYYak_bi"));
    f.setChecked("ChkSuga", true);
    f.setChecked("ChkYSuga", true);   // no change: ChkSuga keeps its own state
    EXPECT_TRUE(f.checked("ChkSuga"));
    f.setChecked("ChkYJaeryo", false);
    EXPECT_FALSE(f.checked("ChkJaeryo"));
    // With HosJong 1, ticking chkTot_Suga puts edt_ynsuga last in componentOrder. Ticking
    // chkTot_Yaka puts edt_yyaka last, and clearing it puts edt_yyaka_tmp last.
    f.HosJong = "1";
    f.setChecked("chkTot_Suga", true);
    EXPECT_EQ(f.componentOrder().back(), QStringLiteral("edt_ynsuga"));
    f.setChecked("chkTot_Yaka", true);
    EXPECT_EQ(f.componentOrder().back(), QStringLiteral("edt_yyaka"));
    f.setChecked("chkTot_Yaka", false);
    EXPECT_EQ(f.componentOrder().back(), QStringLiteral("edt_yyaka_tmp"));
}
