// A run whose task declined its work for want of its input (a release file missing or refused,
// a setting unset) leaves its run-log row open, shows one box naming what is missing in place
// of its end box, says the same on stderr, ends with exit code 5, and does the work at its
// next start.
#include "form/form1.h"
#include "form/release_data.h"
#include "platform/drive.h"
#include "platform/programs.h"
#include "prices/dur_lists.h"
#include "prices/drug_lists.h"
#include "refcodes/cert_numbers.h"
#include "shell/bundles.h"
#include "shell/direct_run.h"
#include "shell/oneclick.h"
#include "shell/runner.h"
#include "shell/tools.h"
#include "support/site_form.h"

#include <QFile>
#include <QTemporaryFile>
#include <gtest/gtest.h>
#include <cstdio>
#include <functional>
#include <unistd.h>

using namespace shell;
using namespace form;

namespace {

const QString kData = QStringLiteral("c:\\tavix\\db\\data\\");

// What the program writes to stderr while it lives.
class StderrCapture {
public:
    StderrCapture() {
        file_.open();
        std::fflush(stderr);
        saved_ = ::dup(2);
        ::dup2(file_.handle(), 2);
    }
    ~StderrCapture() { restore(); }
    QString text() {
        restore();
        QFile in(file_.fileName());
        in.open(QIODevice::ReadOnly);
        return QString::fromUtf8(in.readAll());
    }

private:
    void restore() {
        if (saved_ < 0) return;
        std::fflush(stderr);
        ::dup2(saved_, 2);
        ::close(saved_);
        saved_ = -1;
    }
    QTemporaryFile file_;
    int saved_ = -1;
};

// A release list of the demo's form, read by the faked tasks below as the real ones read theirs.
ReleaseList sampleList() {
    ReleaseList l;
    l.fileName = QStringLiteral("sample2011.dat");
    l.what = QStringLiteral("견본");
    l.codePattern = QStringLiteral("[A-Z][0-9]{4}");
    l.hasText = false;
    return l;
}

const char* const k081[] = {"23", "13", "22", "12", "21", "11", "24"};

void setCertNumbers(const char* version, std::initializer_list<const char*> grades, bool on, bool dur = false) {
    for (const char* g : grades) {
        const QByteArray name = refcodes::CertNumberSetting(QLatin1String(version), QLatin1String(g), dur).toLatin1();
        if (on) qputenv(name, QByteArray("1") + QByteArray(version) + QByteArray(g) + QByteArray(24, '0'));
        else qunsetenv(name);
    }
}

struct Site;

struct Case {
    const char* what;
    QStringList fixtures;
    std::function<void(Site&)> prepare;   // the site and the services, once
    std::function<void(Site&)> ready;     // each start: the role's boxes and values
    std::function<void(Site&)> provide;   // the input put in place
    std::function<void(TForm1&)> start;   // the run, as its role starts it
    QString date, kind;                   // its run-log row
    QString title;                        // the run as its undone box names it
    QStringList missing;
    QString endBox;                       // its box at a good end; empty: none
    QString work;                         // the work the second start does, as `Site::done` records it
};

struct Site : testing_support::SiteForm {
    explicit Site(const QStringList& fixtures) : SiteForm(fixtures) {}
    QStringList done;   // work the faked tasks did

    // The program started again on the same database: a new window, nothing left of the first.
    void restart() {
        ui.boxes.clear();
        form = std::make_unique<AppForm>(ui);
        form->Db2002.open(db::defaultSettings(), password());
        form->Today = "20111020";
        form->DbVer = "0";
        form->Password = password();
    }
    // "open", "ended" or "none".
    QString row(const QString& date, const QString& kind) {
        const QStringList r = rows("SELECT one_acteddate FROM utilmngr WHERE one_verdate = ? AND one_vergubun = ?",
                                   {date, kind});
        if (r.isEmpty()) return QStringLiteral("none");
        return r.first() == "<null>" || r.first().isEmpty() ? QStringLiteral("open") : QStringLiteral("ended");
    }
    void bundleRow(const char* date) {
        exec("INSERT INTO utilmngr (one_verdate, one_vergubun, one_verseq, one_acteddate) "
             "VALUES (?, '20', 9, '20111001 09:30:00')",
             {QLatin1String(date)});
    }
    void sampleFile(const QByteArray& content) { drive.writeFile(kData + sampleList().fileName, content); }
    // A task that reads the sample list and does its work only with its rows.
    std::function<void(TForm1&)> listTask(const QString& name) {
        return [this, name](TForm1& f) {
            if (!ReadReleaseData(f, sampleList()).isEmpty()) done << name;
        };
    }
};

std::vector<Case> cases() {
    std::vector<Case> v;
    Case c;

    c = {};
    c.what = "runner, certification numbers unset";
    c.fixtures = {"refcodes_claims.sql"};
    c.prepare = [](Site&) { setCertNumbers("080", {"23", "13", "22", "12", "21", "11", "24"}, false); };
    c.ready = [](Site& s) { s.f().setChecked("chkInjungMng080", true); };
    c.provide = [](Site&) { setCertNumbers("080", {"23", "13", "22", "12", "21", "11", "24"}, true); };
    c.start = [](TForm1& f) { btnAddTable2008Click(f); };
    c.date = "20111020"; c.kind = "10";
    c.title = "테이블추가 작업";
    for (const char* g : {"23", "13", "22", "12", "21", "11", "24"}) c.missing << refcodes::CertNumberSetting("080", g);
    c.endBox = "테이블추가 작업이 끝났습니다.";
    v.push_back(c);

    c = {};
    c.what = "tool by its name, certification numbers unset";
    c.fixtures = {"refcodes_claims.sql"};
    c.prepare = [](Site& s) {
        setCertNumbers("081", {"23", "13", "22", "12", "21", "11", "24"}, false);
        s.bundleRow("20110101");
        bundleServices().SpFieldAdd2011Click = [&s](TForm1&) { s.done << "Cat2011"; };
        toolServices().work[QStringLiteral("Add_Susin081Table")] = [&s](TForm1&) { s.done << "Susin081"; };
    };
    c.ready = [](Site& s) {
        s.f().setChecked("chkTool", true);
        s.f().ExePath = "C:\\TAVIX\\BIN\\VIX_TOOL_201101_01.EXE";
    };
    c.provide = [](Site&) { setCertNumbers("081", {"23", "13", "22", "12", "21", "11", "24"}, true); };
    c.start = [](TForm1& f) { btn_ToolClick(f); };
    c.date = "20110124"; c.kind = "25";
    c.title = "2011년01월 툴 작업";
    for (const char* g : k081) c.missing << refcodes::CertNumberSetting("081", g);
    v.push_back(c);

    // The tools' tasks read their files through the same release-data reader.
    for (const bool refused : {false, true}) {
        c = {};
        c.what = refused ? "tool, its release file refused" : "tool, its release file missing";
        c.prepare = [refused](Site& s) {
            s.bundleRow("20100401");
            toolServices().work[QStringLiteral("Del_YoyangSuga8")] = s.listTask("Del_YoyangSuga8");
            if (refused) s.sampleFile("A1234\nnot a code\n");
        };
        c.ready = [](Site& s) {
            s.f().setChecked("chkTool", true);
            s.f().IsServerPC = true;
            s.f().ExePath = "C:\\TAVIX\\BIN\\VIX_TOOL_201004_04.EXE";
        };
        c.provide = [](Site& s) { s.sampleFile("A1234\nB2345\n"); };
        c.start = [](TForm1& f) { btn_ToolClick(f); };
        c.date = "20100404"; c.kind = "25";
        c.title = "2010년4월 수가추가작업";
        // A refused file is named with why.
        c.missing = {refused ? QStringLiteral("sample2011.dat (2번째 줄: 코드 'not a code'의 형식이 맞지 않습니다)")
                             : QStringLiteral("sample2011.dat")};
        c.work = "Del_YoyangSuga8";
        v.push_back(c);
    }

    c = {};
    c.what = "bundle from its button, DUR certification numbers unset";
    c.fixtures = {"refcodes_claims.sql"};
    c.prepare = [](Site& s) {
        setCertNumbers("081", {"21", "11"}, false, true);
        s.bundleRow("20110101");
        BundleServices& b = bundleServices();
        b.btnAddTable2008Click = [&s](TForm1&) { s.done << "Runner"; };
        b.SpFieldAdd2011Click = [&s](TForm1&) { s.done << "Cat2011"; };
        b.Load_YyakaBi = [&s](TForm1&) { s.done << "YyakaBi"; };
    };
    c.ready = [](Site& s) { s.f().setChecked("ChkOne", true); };
    c.provide = [](Site&) { setCertNumbers("081", {"21", "11"}, true, true); };
    c.start = [](TForm1& f) { One20110401Click(f); };
    c.date = "20110401"; c.kind = "20";
    c.title = "201104원클릭 작업";
    c.missing = {refcodes::CertNumberSetting("081", "21", true), refcodes::CertNumberSetting("081", "11", true)};
    v.push_back(c);

    c = {};
    c.what = "one-click, a file of its bundle missing";
    c.prepare = [](Site& s) {
        s.bundleRow("20110701");
        BundleServices& b = bundleServices();
        b.SpFieldAdd2011Click = s.listTask("Cat2011");
        b.btnAddTable2008Click = [&s](TForm1&) { s.done << "Runner"; };
    };
    c.ready = [](Site& s) {
        s.f().setChecked("ChkOne", true);
        s.f().IsServerPC = true;
        s.f().DbFilePath = db::defaultSettings().databaseFile;
    };
    c.provide = [](Site& s) { s.sampleFile("A1234\n"); };
    c.start = [](TForm1& f) { btn_OneclickClick(f); };
    c.date = "20111001"; c.kind = "20";
    c.title = "원클릭 작업";
    c.missing = {"sample2011.dat"};
    c.endBox = "원클릭 작업이 끝났습니다.";
    c.work = "Cat2011";
    v.push_back(c);

    c = {};
    c.what = "direct run, a file of a task missing";
    c.prepare = [](Site& s) {
        s.script("create table ysuga (bys_code varchar(10) NOT NULL, bys_name varchar(100) NULL, PRIMARY KEY (bys_code));\n"
                 "create table medclmyy (clm_key varchar(10) NOT NULL, clm_totkum integer NULL, PRIMARY KEY (clm_key));");
        DirectRunServices& d = directRunServices();
        d.Update_SugaName = s.listTask("SugaName");
        d.Add_YearVouTable = [&s](TForm1&) { s.done << "YearVou"; };
    };
    c.ready = [](Site& s) {
        s.f().setChecked("chk_Baro", true);
        s.f().HosJong = "1";
    };
    c.provide = [](Site& s) { s.sampleFile("A1234\n"); };
    c.start = [](TForm1& f) { btnBaroClick(f); };
    c.date = "20091123"; c.kind = "40";
    c.title = "작업";
    c.missing = {"sample2011.dat"};
    c.endBox = "작업이 끝났습니다.";
    c.work = "SugaName";
    v.push_back(c);

    c = {};
    c.what = "DUR list, the drug list missing";
    c.fixtures = {"prices_site.sql"};
    c.prepare = [](Site& s) {
        s.exec(prices::YyakaTable().createText());
        DirectRunServices& d = directRunServices();
        d.Load_Dur = [&s](TForm1&) { s.done << "LoadDur"; };
        d.Update_SelfcdDur = &prices::Update_SelfcdDur;
        d.Update_SelfBidanga = [&s](TForm1&) { s.done << "SelfBidanga"; };
    };
    c.ready = [](Site& s) {
        s.f().setChecked("chk_DurLib", true);
        s.f().edit("edt_yyaka").text = kData + "yyaka20111001.dat";
        s.f().DataDir = kData;
    };
    c.provide = [](Site& s) {
        QStringList line(30);
        line[0] = "E1"; line[1] = "20110101"; line[2] = "01"; line[3] = "02"; line[4] = "1"; line[5] = "2";
        line[6] = "급여"; line[7] = "name"; line[8] = "100";
        s.drive.writeFile(kData + "yyaka20111001.dat", line.join(',').toUtf8() + "\n");
    };
    c.start = [](TForm1& f) { btnBaroClick(f); };
    c.date = "20091216"; c.kind = "45";
    c.title = "DUR 라이브러리 구축작업";
    c.missing = {"yyaka20111001.dat"};
    c.endBox = "DUR 라이브러리 구축작업이 끝났습니다.";
    v.push_back(c);
    return v;
}

class Undone : public ::testing::Test {
protected:
    void SetUp() override {
        savedBundle = bundleServices();
        savedTools = toolServices();
        savedDirect = directRunServices();
        bundleServices().checkRunnerTasks = false;
        platform::ProgramHooks h;
        h.freeSpace = [](const QString&) { return qint64(100) << 30; };
        platform::setProgramHooks(h);
    }
    void TearDown() override {
        bundleServices() = savedBundle;
        toolServices() = savedTools;
        directRunServices() = savedDirect;
        platform::setProgramHooks({});
        setCertNumbers("080", {"23", "13", "22", "12", "21", "11", "24"}, false);
        setCertNumbers("081", {"23", "13", "22", "12", "21", "11", "24"}, false);
        setCertNumbers("081", {"21", "11"}, false, true);
    }
    BundleServices savedBundle;
    ToolServices savedTools;
    DirectRunServices savedDirect;
};

}  // namespace

TEST_F(Undone, TheRowStaysOpenTheBoxAndStderrNameWhatIsMissingAndTheNextStartDoesTheWork) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.what);
        Site site(c.fixtures);
        site.f().Add_UtilMngr();
        site.f().Password = testing_support::Site::password();
        site.f().hooks.startProgram = [](const QString&, const QStringList&) {};
        c.prepare(site);

        // Without its input.
        c.ready(site);
        StderrCapture err;
        c.start(site.f());
        const QString said = err.text();
        EXPECT_EQ(site.row(c.date, c.kind), "open");
        EXPECT_EQ(site.f().UndoneWork(), c.missing);
        EXPECT_EQ(site.f().ExitCode(), kExitUndone);
        ASSERT_FALSE(site.ui.boxes.empty());
        EXPECT_EQ(site.ui.lastBox().text, UndoneText(c.title, c.missing));
        EXPECT_EQ(site.ui.lastBox().type, platform::MsgType::Warning);
        EXPECT_EQ(site.ui.count(platform::MsgType::Warning), 2);   // the task's own warning, and this
        if (!c.endBox.isEmpty()) {
            EXPECT_FALSE(site.ui.shown(c.endBox));
        }
        EXPECT_TRUE(said.contains(c.title + QStringLiteral(" left undone, not ready: ") + c.missing.join(", ")))
            << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("run-log row %1/%2 stays open").arg(c.date, c.kind))) << said.toStdString();
        if (!c.work.isEmpty()) {
            EXPECT_FALSE(site.done.contains(c.work));
        }

        // Its next start, with the input there: the work, the end stamp, the end box.
        c.provide(site);
        site.restart();
        c.ready(site);
        c.start(site.f());
        EXPECT_EQ(site.row(c.date, c.kind), "ended");
        EXPECT_TRUE(site.f().UndoneWork().isEmpty());
        EXPECT_EQ(site.f().ExitCode(), kExitOk);
        if (!c.endBox.isEmpty()) {
            EXPECT_EQ(site.ui.lastBox().text, c.endBox);
        } else {
            EXPECT_TRUE(site.ui.boxes.empty()) << site.ui.boxTexts().join(" / ").toStdString();
        }
        if (!c.work.isEmpty()) {
            EXPECT_TRUE(site.done.contains(c.work));
        }
    }
}

// Certification rows come only from the start that has the numbers.
TEST_F(Undone, ACertificationToolWritesItsRowsOnTheStartThatHasTheNumbers) {
    Site site({"refcodes_claims.sql"});
    site.f().Add_UtilMngr();
    site.bundleRow("20110101");
    bundleServices().SpFieldAdd2011Click = [](TForm1&) {};
    toolServices().work[QStringLiteral("Add_Susin081Table")] = [](TForm1&) {};
    auto start = [&site] {
        site.f().setChecked("chkTool", true);
        site.f().ExePath = "C:\\TAVIX\\BIN\\VIX_TOOL_201101_01.EXE";
        btn_ToolClick(site.f());
    };
    start();
    EXPECT_EQ(site.value("SELECT count(*) FROM simsaadminno WHERE cno_ver = '081'"), "0");
    setCertNumbers("081", {"23", "13", "22", "12", "21", "11", "24"}, true);
    site.restart();
    start();
    EXPECT_EQ(site.value("SELECT count(*) FROM simsaadminno WHERE cno_ver = '081'"), "7");
    // Done: a third start leaves the rows as they are.
    site.exec("UPDATE simsaadminno SET cno_adminno = 'kept' WHERE cno_ver = '081'");
    site.restart();
    start();
    EXPECT_EQ(site.value("SELECT count(*) FROM simsaadminno WHERE cno_adminno = 'kept'"), "7");
}

// Runs nest: the runner inside a tool keeps its own row open too, and only the tool, the
// outermost run, shows the one box.
TEST_F(Undone, ANestedRunKeepsItsRowOpenAndTheOutermostShowsTheOneBox) {
    Site site({"refcodes_claims.sql"});
    site.script("create table ysuga (bys_code varchar(10) NOT NULL, bys_hang varchar(2) NULL, bys_mok varchar(2) NULL, "
                "PRIMARY KEY (bys_code));\n"
                "create table ysuga2 (bys_code varchar(10) NOT NULL, bys_hang varchar(2) NULL, bys_mok varchar(2) NULL, "
                "PRIMARY KEY (bys_code));");
    site.f().Add_UtilMngr();
    site.bundleRow("20110101");
    bundleServices().SpFieldAdd2011Click = [](TForm1&) {};
    bundleServices().btnAddTable2008Click = &btnAddTable2008Click;
    site.f().setChecked("chkTool", true);
    site.f().ExePath = "C:\\TAVIX\\BIN\\VIX_TOOL_201102_01.EXE";
    btn_ToolClick(site.f());   // the runner's disease-code task finds none of its three files
    EXPECT_EQ(site.row("20110207", "25"), "open");
    EXPECT_EQ(site.row("20111020", "10"), "open");
    const QStringList missing = {"ysang2011.dat", "anchisang2011.dat", "ysangdel2011.dat"};
    EXPECT_EQ(site.ui.count(platform::MsgType::Warning), 4);
    EXPECT_EQ(site.ui.lastBox().text, UndoneText(QStringLiteral("2011년02월 툴 작업"), missing));
    EXPECT_EQ(site.f().ExitCode(), kExitUndone);
}
