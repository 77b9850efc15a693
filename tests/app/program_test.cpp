// The program from the outside: the role links of the build started unattended on a demo site.
#include "support/test_support.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <optional>
#include <QThread>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include "support/lock_holder.h"
#include <memory>
#include <sqlite3.h>
#include <csignal>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <tuple>

using testing_support::binaryDir;
using testing_support::fileBytes;
using testing_support::putFile;
using testing_support::sourceDir;

using testing_support::LockHolder;

namespace {

// A demo site built by the project's script, and a client PC that reaches its database.
class DemoSite {
public:
    // `release`: the site as the script makes it ready for that release's one-click (YYYYMM);
    // `from`: a finished site of an earlier release it starts from (a copy), so that only the
    // one-clicks since run.
    explicit DemoSite(const char* release = nullptr, const DemoSite* from = nullptr) {
        QProcess make;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("VIX_BUILD_DIR", binaryDir());
        env.remove("TAVIX_DRIVE_C");
        env.remove("TAVIX_DB_PASSWORD_FILE");
        env.remove("TAVIX_DB_PASSWORD");
        make.setProcessEnvironment(env);
        QStringList args{dir_.path()};
        if (release) args = QStringList{"--release", QLatin1String(release)} + args;
        if (from) args = QStringList{"--from", from->path()} + args;
        make.start(sourceDir() + "/scripts/make-demo-site.sh", args);
        make.waitForFinished(release ? 300000 : 60000);
        ok_ = make.exitStatus() == QProcess::NormalExit && make.exitCode() == 0;
        QDir().mkpath(dir_.path() + "/client");
    }
    bool ok() const { return ok_; }
    QString serverDrive() const { return dir_.path() + "/c"; }
    QString database() const { return serverDrive() + "/Tavix/Db/Tavix.db"; }

    struct Run {
        int exitCode = -1;
        QStringList log;
        QString err;
    };
    // Starts `program` under the script file `name` of the site's folder; `client` starts it
    // on a PC that is not the server.
    // `args` are the program's arguments.
    std::unique_ptr<QProcess> start(const QString& program, const QString& script, bool client,
                                    const QProcessEnvironment& extra = {}, const QString& name = "run.script",
                                    const QStringList& args = {}) const {
        const QString scriptPath = dir_.path() + "/" + name;
        QFile::remove(scriptPath + ".log");
        QFile s(scriptPath);
        s.open(QIODevice::WriteOnly | QIODevice::Truncate);
        s.write(script.toUtf8());
        s.close();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("TAVIX_DB_PASSWORD");
        env.insert("TAVIX_DB_PASSWORD_FILE", dir_.path() + "/password");
        env.insert("TAVIX_UI_SCRIPT", scriptPath);
        env.insert("TAVIX_DRIVE_C", client ? dir_.path() + "/client" : serverDrive());
        if (client) env.insert("TAVIX_DB_FILE", database());
        for (const QString& k : extra.keys()) env.insert(k, extra.value(k));
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env);
        p->start(program, args);
        return p;
    }
    // Waits for a started program and collects what it left.
    Run finish(QProcess& p, const QString& name = "run.script") const {
        p.waitForFinished(120000);
        Run r;
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.err = QString::fromUtf8(p.readAllStandardError());
        QFile log(dir_.path() + "/" + name + ".log");
        if (log.open(QIODevice::ReadOnly)) r.log = QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts);
        return r;
    }
    Run run(const QString& program, const QString& script, bool client,
            const QProcessEnvironment& extra = {}) const {
        auto p = start(program, script, client, extra);
        return finish(*p);
    }
    QString path() const { return dir_.path(); }
    // A query on the site's database through tavixdb: its CSV output, heading line first.
    QStringList sql(const QString& query) const {
        QProcess p;
        startTavixdb(p, {"sql", database()});
        p.write(query.toUtf8());
        p.closeWriteChannel();
        p.waitForFinished(60000);
        return QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    }

    // What tavixdb says on stderr when the server refuses the query; empty when it ran.
    QString refusal(const QString& query) const {
        QProcess p;
        startTavixdb(p, {"sql", database()});
        p.write(query.toUtf8());
        p.closeWriteChannel();
        p.waitForFinished(60000);
        return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 ? QString()
                                                                         : QString::fromUtf8(p.readAllStandardError());
    }

    // Runs a script of statements on the site's database through tavixdb; true when all ran.
    bool script(const QString& file) const {
        QProcess p;
        startTavixdb(p, {"sql", database(), file});
        p.waitForFinished(60000);
        return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }
    // The same for statements given as text ("go" lines between them).
    bool statements(const QByteArray& text) const {
        const QString file = dir_.path() + "/statements.sql";
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size()) return false;
        f.close();
        return script(file);
    }

private:
    // tavixdb on the site's database, with the site's password file.
    void startTavixdb(QProcess& p, const QStringList& arguments) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("TAVIX_DB_PASSWORD");
        env.insert("TAVIX_DB_PASSWORD_FILE", dir_.path() + "/password");
        env.insert("TAVIX_DRIVE_C", serverDrive());
        p.setProcessEnvironment(env);
        p.start(binaryDir() + "/tavixdb", arguments);
    }

    QTemporaryDir dir_;
    bool ok_ = false;
};

QString link(const char* name) { return binaryDir() + "/" + QLatin1String(name); }

}  // namespace

TEST(Program, BackupOnlyOnAClientShowsItsPanelRunsNothingAndExitsZero) {
    DemoSite site;
    ASSERT_TRUE(site.ok());
    const auto r = site.run(link("BACKONLY"), "", true);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.log, (QStringList{QStringLiteral("window \"[Tavix]  Table & Field Add Util\" 388x147"), "close"}));
    EXPECT_FALSE(QDir(site.path() + "/client/Tavix/Db/Backup").exists());
}

TEST(Program, TheScriptDrivesTheInteractiveWindowByName) {
    DemoSite site;
    ASSERT_TRUE(site.ok());
    const auto r = site.run(link("VIXFIELDADD"),
                            "tick chkBugase\nuntick chkBugase\nset edtDaeYear 2012\nkey F12\nclick sbClose\n"
                            "tick chkJiwon\n",
                            false);
    EXPECT_EQ(r.exitCode, 0);
    ASSERT_GE(r.log.size(), 2);
    EXPECT_EQ(r.log.first(), QStringLiteral("window \"[Tavix]  Table & Field Add Util\" 388x720"));
    EXPECT_EQ(r.log.last(), QStringLiteral("close"));
    EXPECT_FALSE(r.log.join('\n').contains("chkJiwon"));   // nothing runs after the close
    const auto bad = site.run(link("VIXFIELDADD"), "tick chkNoSuchBox\n", false);
    EXPECT_EQ(bad.exitCode, 3);
}

// b201003_01 has no program name: its button is the only way in. It writes its start row,
// stamps its end and closes the window.
TEST(Program, AScriptClicksAToolThatHasOnlyItsButton) {
    DemoSite site;
    ASSERT_TRUE(site.ok());
    const auto r = site.run(link("VIXFIELDADD"), "click b201003_01\n", false);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.log, (QStringList{QStringLiteral("window \"[Tavix]  Table & Field Add Util\" 388x720"),
                                  "action click b201003_01", "close"}));
    EXPECT_EQ(site.sql("select one_vergubun, one_memo, one_acteddate is not null as ended from utilmngr "
                         "where one_verdate = '20100223'"),
              (QStringList{"one_vergubun,one_memo,ended", QStringLiteral("25,툴작업20100301_1,1")}));
}

TEST(Program, TheDiseaseCodeBoxesRunOnTheDemoSiteToTheEndBox) {
    DemoSite site;
    ASSERT_TRUE(site.ok());
    // The 2009 disease block replaces ysang with its older shape, so it runs on its own last.
    const char* const boxes[] = {
        "chk_VCode200806", "chkJinkwa",         "chkSpeccode",      "chk200904Injung",   "chk_VCode200905",
        "chkSangDeldate",  "chk_VCode200907",   "chk_VCode2010",    "chkNanchiSang2010", "chkSang2011",
        "chkVCode2011",    "chkYsangOld_Ysang", "chkSelfSangNm2011", "chkEdiCodeUpdate", "chkSangCode2011",
        "chkDelDaecode",   "chkSangName2011",   "chkSang20110420",  "chkDelsang20111007"};
    QString script = QStringLiteral("default yes\n");
    for (const char* b : boxes) script += QStringLiteral("tick %1\n").arg(QLatin1String(b));
    script += QStringLiteral("click btnAddTable2008\n");
    for (const char* b : boxes) script += QStringLiteral("untick %1\n").arg(QLatin1String(b));
    script += QStringLiteral("tick chkSang2009\nclick btnAddTable2008\n");
    const auto r = site.run(link("VIXFIELDADD"), script, false);
    EXPECT_EQ(r.exitCode, 0);
    QStringList shown;
    for (const QString& line : r.log)
        if (line.startsWith("box ")) shown << line;
    // Every data file is there: no warning, only the end box of each run.
    EXPECT_EQ(shown, QStringList(2, QStringLiteral("box information ok \"테이블추가 작업이 끝났습니다.\" -> ok")));
}

// The once-only general prices at the usual 115 % for drugs and 113 % for fees, through the
// window's box on the demo site: the server's product is exact, never one won short.
TEST(Program, TheGeneralPricesAreTheExactProductOfThePercentages) {
    DemoSite site;
    ASSERT_TRUE(site.ok());
    const struct {
        const char* code;
        const char* kind;
        int own;
        const char* general;
    } rows[] = {{"GDRUG1", "3", 1500, "1725"}, {"GDRUG2", "3", 100, "115"}, {"GMAT1", "5", 200, "230"},
                {"GFEE1", "1", 100, "113"},    {"GFEE2", "1", 300, "339"},  {"GFEE3", "1", 2500, "2825"}};
    QString sql = QStringLiteral("UPDATE optioninfo SET xpt_base21 = '115', xpt_base20 = '113'\ngo\n");
    for (const auto& r : rows) {
        sql += QStringLiteral("INSERT INTO selfcd (bsc_code, bsc_fdate, bsc_edi, bsc_gubun2, bsc_tdate) "
                              "VALUES ('%1', '20090101', 'E%1', '%2', '99991231')\ngo\n")
                   .arg(QLatin1String(r.code), QLatin1String(r.kind));
        sql += QStringLiteral("INSERT INTO selfcd_danga (bcd_code, bcd_edi, bcd_date, bcd_danga, bcd_idanga) "
                              "VALUES ('%1', 'E%1', '20090101', %2, 0)\ngo\n")
                   .arg(QLatin1String(r.code))
                   .arg(r.own);
    }
    ASSERT_TRUE(site.statements(sql.toUtf8()));

    const auto r = site.run(link("VIXFIELDADD"), "default yes\ntick chkSelfBidan\nclick btnAddTable2008\n", false);
    EXPECT_EQ(r.exitCode, 0) << qPrintable(r.err);
    for (const auto& row : rows)
        EXPECT_EQ(site.sql(QStringLiteral("SELECT bcd_idanga FROM selfcd_danga WHERE bcd_code = '%1'")
                               .arg(QLatin1String(row.code))),
                  QStringList({"bcd_idanga", QLatin1String(row.general)}))
            << row.code;
}

// The runner's own blocks on the demo site, all ticked at once.
TEST(Program, TheRunnersOwnBlocksRunOnTheDemoSiteToTheEndBox) {
    DemoSite site;
    ASSERT_TRUE(site.ok());
    const char* const boxes[] = {
        "chkNanchi",     "chkHangmok", "chkJonginfo",   "chkOrlin",     "chkSusinTbl", "chkJanggi", "chkSanjae2008",
        "chk_YdrgCal2008", "chkPayDG", "chkPacs_Infinity", "chkDupli",  "chkIpwon",    "chkRevpt",  "chkMyung",
        "chkDocDaijang", "chkSinche2008", "chkEcheinfo", "chkObgy",     "chkCrmAdd",   "chkPaymentAdd"};
    // The old site takes the 2008 columns first, as every bundle of 2008 and 2009 gives them.
    QString script = QStringLiteral("default ok\nclick SpFieldAdd2008\n");
    for (const char* b : boxes) script += QStringLiteral("tick %1\n").arg(QLatin1String(b));
    script += QStringLiteral("click btnAddTable2008\n");
    const auto r = site.run(link("VIXFIELDADD"), script, false);
    EXPECT_EQ(r.exitCode, 0);
    QStringList shown;
    for (const QString& line : r.log)
        if (line.startsWith("box ")) shown << line;
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.last(), QStringLiteral("box information ok \"테이블추가 작업이 끝났습니다.\" -> ok"));
    EXPECT_FALSE(shown.join('\n').contains(QStringLiteral("box error")));
    const QStringList log = site.sql("select one_vergubun, one_memo, length(one_acteddate) from utilmngr "
                                     "where one_vergubun = '10'");
    EXPECT_EQ(log.mid(1), QStringList{QStringLiteral("10,테이블추가,17")});
    EXPECT_EQ(site.sql("select count(*) from ydrgcd").value(1), "1");
    EXPECT_EQ(site.sql("select doc_prnid2, doc_prncnt2 from docdaijang").value(1), "dr1,2");
}

// The clinical-support boxes on the demo site, twice: the tables, then the ward keys, the
// endoscopy keys and the inpatient columns; the second run changes no key and shows no box.
TEST(Program, TheClinicalSupportBoxesRunOnTheDemoSiteToTheEndBox) {
    DemoSite site;
    ASSERT_TRUE(site.ok());
    const char* const boxes[] = {"chkJiwon",   "chkJiwonMng",     "chkOpTable", "chkSight",     "chkWoonDong",
                                 "chkMuliInfo", "chkYoungyang",   "chkEndo",    "chkGumsaCo",   "chkE1Sutak",
                                 "chk_ChgJiwonKey", "chkEndoAdd", "chkCichJiwon"};
    QString script = QStringLiteral("default ok\n");
    for (const char* b : boxes) script += QStringLiteral("tick %1\n").arg(QLatin1String(b));
    script += QStringLiteral("click btnAddTable2008\nclick btnAddTable2008\n");
    const auto r = site.run(link("VIXFIELDADD"), script, false);
    EXPECT_EQ(r.exitCode, 0);
    QStringList shown;
    for (const QString& line : r.log)
        if (line.startsWith("box ")) shown << line;
    EXPECT_EQ(shown, QStringList(2, QStringLiteral("box information ok \"테이블추가 작업이 끝났습니다.\" -> ok")));
    EXPECT_EQ(site.sql("select count(*) from sysforeignkeys").value(1), "26");
    EXPECT_EQ(site.sql("select columns from sysforeignkeys where foreign_tname = 'ptco'").value(1),
              "\"jpo_regno IS jpw_regno,jpo_ch_date IS jpw_ch_date,jpo_ord_date IS jpw_ord_date,jpo_kwa IS jpw_kwa,"
              "jpo_medroom IS jpw_medroom,jpo_time IS jpw_time,jpo_ord_seq IS jpw_ord_seq\"");
    EXPECT_EQ(site.sql("select xpt_jiwn10 from optioninfo").value(1), "");
}

TEST(Program, UnitPriceOnAClientIsRefused) {
    DemoSite site;
    ASSERT_TRUE(site.ok());
    const auto r = site.run(link("ZOD_EDURER"), "ok\n", true);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.log, (QStringList{QStringLiteral("box warning ok \"클라이언트 에서는 단가작업을 하실수 없습니다.\" -> ok")}));
}

TEST(Program, StartUpFailuresEndTheProgramWithTheirBoxAndANonZeroCode) {
    DemoSite site;
    ASSERT_TRUE(site.ok());
    {   // A password the server refuses.
        QProcessEnvironment env;
        env.insert("TAVIX_DB_PASSWORD", "wrong-password-9876");
        const auto r = site.run(link("VIXFIELDADD"), "default ok\n", false, env);
        EXPECT_NE(r.exitCode, 0);
        EXPECT_EQ(r.log, (QStringList{QStringLiteral("box error ok \"\\rDataBase Connection Error\" -> ok")}));
        EXPECT_FALSE(r.log.join('\n').contains("wrong-password-9876"));
    }
    {   // The program's own folder without the provider library.
        const QString copy = site.path() + "/bin/VIXFIELDADD";
        QDir().mkpath(site.path() + "/bin");
        ASSERT_TRUE(QFile::copy(binaryDir() + "/vixfieldadd", copy));
        QFile(copy).setPermissions(QFile::ExeOwner | QFile::ReadOwner | QFile::WriteOwner);
        const auto r = site.run(copy, "default ok\n", false);
        EXPECT_NE(r.exitCode, 0);
        EXPECT_EQ(r.log, (QStringList{QStringLiteral("box error ok \"\\rDll Load 실패!\" -> ok")}));
    }
}

// An unattended run loads neither the window's libraries nor Qt SQL and unixODBC: the program
// opens those as modules only for a window or an ODBC server.
TEST(Program, AnUnattendedRunLoadsNoWindowNorOdbcLibrary) {
    DemoSite site;
    ASSERT_TRUE(site.ok());
    QProcessEnvironment env;
    env.insert("LD_DEBUG", "files");
    const auto r = site.run(link("VIXFIELDADD"), "close\n", false, env);
    EXPECT_EQ(r.exitCode, 0);
    ASSERT_TRUE(r.err.contains("file=libQt6Core.so")) << "no trace of the loader";
    for (const char* lib : {"libQt6Gui", "libQt6Widgets", "libxcb", "libfontconfig", "libvix_window",
                            "libQt6Sql", "libodbc", "libvix_odbc"})
        EXPECT_FALSE(r.err.contains(QLatin1String(lib))) << lib;
}

// The window and the ODBC path are modules in the program's own folder: a window run of the
// build shows the backup-only panel on a client, which closes itself; the build's ODBC module
// reaches the driver manager. A copy of the program whose folder lacks them ends with 1 and
// names the missing file, even with the build folder on the loader's search path; unattended
// and on the embedded server it needs neither.
TEST(Program, TheWindowAndTheOdbcPathAreModulesOfTheProgramsFolder) {
    DemoSite site;
    ASSERT_TRUE(site.ok());
    // A window needs a screen: a virtual X server of its own (xvfb-run -a picks a free display).
    const QString xvfb = QStandardPaths::findExecutable("xvfb-run");
    ASSERT_FALSE(xvfb.isEmpty()) << "xvfb-run is missing (scripts/install-deps.sh installs it)";
    QProcessEnvironment window;
    window.insert("TAVIX_UI_SCRIPT", "");
    window.insert("QT_QPA_PLATFORM", "xcb");
    const auto runWindow = [&](const QString& program) {
        auto p = site.start(xvfb, "", true, window, "run.script", {"-a", program});
        return site.finish(*p);
    };
    QProcessEnvironment odbc;
    odbc.insert("TAVIX_SERVER", "odbc");
    odbc.insert("TAVIX_ODBC_DSN", "vix-no-such-source");
    {
        const auto r = runWindow(link("BACKONLY"));
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_FALSE(QDir(site.path() + "/client/Tavix/Db/Backup").exists());
        const auto o = site.run(link("BACKONLY"), "default ok\n", true, odbc);
        EXPECT_EQ(o.exitCode, 1);
        EXPECT_TRUE(o.err.contains("DataBase Connection Error")) << o.err.toStdString();
        EXPECT_FALSE(o.err.contains("module")) << o.err.toStdString();
    }
    QDir().mkpath(site.path() + "/bin");
    const QString bin = QDir(site.path() + "/bin").canonicalPath();
    ASSERT_TRUE(QFile::copy(binaryDir() + "/vixfieldadd", bin + "/BACKONLY"));
    ASSERT_TRUE(QFile::copy(binaryDir() + "/libPwdCall.so", bin + "/libPwdCall.so"));
    QFile(bin + "/BACKONLY").setPermissions(QFile::ExeOwner | QFile::ReadOwner | QFile::WriteOwner);
    window.insert("LD_LIBRARY_PATH", binaryDir());
    odbc.insert("LD_LIBRARY_PATH", binaryDir());
    const auto r = runWindow(bin + "/BACKONLY");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(bin + "/libvix_window.so")) << r.err.toStdString();
    const auto o = site.run(bin + "/BACKONLY", "default ok\n", true, odbc);
    EXPECT_EQ(o.exitCode, 1);
    EXPECT_TRUE(o.err.contains("The ODBC module cannot be loaded: " + bin + "/libvix_odbc.so")) << o.err.toStdString();
    EXPECT_EQ(site.run(bin + "/BACKONLY", "", true).exitCode, 0);
}

TEST(Program, TheConsentWindowsNoEndsTheProgramBeforeTheMainWindow) {
    DemoSite site;
    ASSERT_TRUE(site.ok());
    const auto r = site.run(link("TOOL_DODUDARUZE"), "click Button1\nclick Button2\ndefault ok\n", true);
    EXPECT_EQ(r.exitCode, 0);
    ASSERT_EQ(r.log.size(), 3) << r.log.join('\n').toStdString();
    EXPECT_EQ(r.log[0], QStringLiteral("window \"전자처방전 서비스 동의\" 669x375"));
    EXPECT_EQ(r.log[1], QStringLiteral("action click Button1"));
    EXPECT_EQ(r.log[2], QStringLiteral("action click Button2"));
}

TEST(Program, TheConsentWindowComesFirstForItsName) {
    DemoSite site;
    ASSERT_TRUE(site.ok());
    const auto r = site.run(link("TOOL_DODUDARUZE"), "default ok\n", true);
    EXPECT_EQ(r.exitCode, 0);
    ASSERT_GE(r.log.size(), 2);
    EXPECT_EQ(r.log[0], QStringLiteral("window \"전자처방전 서비스 동의\" 669x375"));
    EXPECT_TRUE(r.log[1].startsWith("window ")) << r.log.join('\n').toStdString();
}

// The interactive unit-price role asks its question before anything; "No" changes nothing.
TEST(Program, UnitPriceAsksFirstAndNoChangesNothing) {
    DemoSite site;
    ASSERT_TRUE(site.ok());
    QFile db(site.database());
    ASSERT_TRUE(db.open(QIODevice::ReadOnly));
    const QByteArray before = db.readAll();
    db.close();
    const auto r = site.run(link("ZOD_EDURER"), "click btnDanchg\nno\n", false);
    EXPECT_EQ(r.exitCode, 0);
    ASSERT_EQ(r.log.size(), 4) << r.log.join('\n').toStdString();
    EXPECT_TRUE(r.log[0].startsWith(QStringLiteral("window \"[신버전 단가변환] ")));
    EXPECT_TRUE(r.log[0].endsWith(QStringLiteral(" 388x280")));
    EXPECT_EQ(r.log[1], "action click btnDanchg");
    EXPECT_EQ(r.log[2], QStringLiteral("box confirmation yesno \"병원내에서 진료실이나 챠트화면을 실행중인곳이있다면\\r"
                                       "종료하시기 바랍니다. \\r종료하셨습니까?\" -> no"));
    EXPECT_EQ(r.log[3], "close");
    ASSERT_TRUE(db.open(QIODevice::ReadOnly));
    EXPECT_TRUE(db.readAll() == before);
}

// The launcher starts the unit-price program from its own folder and closes.
TEST(Program, TheLauncherStartsTheUnitPriceProgram) {
    DemoSite site;
    ASSERT_TRUE(site.ok());
    const auto r = site.run(link("DANCHG"), "default ok\n", false);
    EXPECT_EQ(r.exitCode, 0);
    ASSERT_FALSE(r.log.isEmpty());
    EXPECT_EQ(r.log.first(), QStringLiteral("program \"ZOD_EDURER.exe\""));
    // Its own window is the one-click panel (388x233); it closes at once.
    EXPECT_TRUE(r.log.join('\n').contains(QStringLiteral(" 388x233"))) << r.log.join('\n').toStdString();
    // The started program shows its price panel (388x280) in the same log; wait for it so the
    // site outlives it.
    QStringList log;
    for (int i = 0; i < 100; ++i) {
        QFile f(site.path() + "/run.script.log");
        if (f.open(QIODevice::ReadOnly)) log = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
        if (log.count("close") >= 2) break;
        QThread::msleep(100);
    }
    EXPECT_TRUE(log.join('\n').contains(QStringLiteral(" 388x280"))) << log.join('\n').toStdString();
}

// The automatic unit-price role on the demo site: the fee lists of 2011-10-01 are loaded and
// merged, the own fee code gets its new price, the run-log row of today carries the fee date and
// its end, the end box is shown and the program ends with 0.
TEST(Program, AutomaticUnitPriceConvertsLogsItselfAndCloses) {
    DemoSite site;
    ASSERT_TRUE(site.ok());
    const auto r = site.run(link("ZOD_EDURER_AUTO"), "default ok\n", false);
    EXPECT_EQ(r.exitCode, 0);
    ASSERT_EQ(r.log.size(), 3) << r.log.join('\n').toStdString();
    EXPECT_TRUE(r.log[0].endsWith(QStringLiteral(" 388x280")));
    EXPECT_EQ(r.log[1], QStringLiteral("box information ok \"단가변환 작업이 끝났습니다.\" -> ok"));
    EXPECT_EQ(r.log[2], "close");
    EXPECT_EQ(site.sql("select one_verdate, one_actfield || one_acttalbe || one_actbackup as flags, one_actsuga, "
                       "one_actyaka, one_actjaeryo, one_memo, one_acteddate is not null as ended from utilmngr "
                       "where one_vergubun = '30'")
                  .mid(1),
              QStringList{QDate::currentDate().toString("yyyyMMdd") + QStringLiteral(",000,20111001,,,단가변환,1")});
    EXPECT_EQ(site.sql("select bcd_danga, bcd_idanga from selfcd_danga where bcd_code = 'AA157' and bcd_date = '20111001'")
                  .mid(1),
              QStringList{"9500,9500"});
}

// A fee list the server refuses: the question whether to stop; "Yes" leaves the run-log row
// without its end and shows no end box; the list's work is left undone (exit code 5).
TEST(Program, UnitPriceLoadErrorAsksWhetherToStop) {
    DemoSite site;
    ASSERT_TRUE(site.ok());
    QFile bad(site.serverDrive() + "/Tavix/Db/Data/tmp_ybsuga20111001.dat");
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly | QIODevice::Truncate));
    bad.write("AA157,20111001,01\n");
    bad.close();
    const auto r = site.run(link("ZOD_EDURER"), "click btnDanchg\nyes\nyes\n", false);
    EXPECT_EQ(r.exitCode, 5);
    ASSERT_EQ(r.log.size(), 5) << r.log.join('\n').toStdString();
    EXPECT_EQ(r.log[3], QStringLiteral("box confirmation yesno \"청구수가를 로딩하는중 오류가 발생하였습니다. \\r"
                                       "프로그램을 중지 하시겠습니까?\" -> yes"));
    EXPECT_EQ(r.log[4], "close");
    EXPECT_EQ(site.sql("select one_actsuga, one_acteddate is null as open from utilmngr where one_vergubun = '30'").mid(1),
              QStringList{"20111001,1"});
}

// Two fee releases converted on one day, as a site catching up does, then a third run that
// stops: each run that ended keeps its own row with the list it applied.
TEST(Program, EachPriceConversionOfADayKeepsItsOwnRow) {
    DemoSite site;
    ASSERT_TRUE(site.ok());
    const QString data = site.serverDrive() + "/Tavix/Db/Data/";
    // The demo's fee lists again under a later release date.
    auto release = [&data](const char* date, bool refusedBase) {
        for (const char* kind : {"tmp_ybsuga", "tmp_ynsuga"}) {
            QFile from(data + kind + "20111001.dat");
            ASSERT_TRUE(from.open(QIODevice::ReadOnly));
            QByteArray rows = from.readAll();
            rows.replace(",20111001,", QByteArray(",") + date + ",");
            if (refusedBase && QByteArray(kind) == "tmp_ybsuga") rows = QByteArray("AA157,") + date + ",01\n";
            QFile to(data + kind + date + ".dat");
            ASSERT_TRUE(to.open(QIODevice::WriteOnly | QIODevice::Truncate));
            to.write(rows);
        }
    };
    const QString rows = QStringLiteral(
        "select one_actsuga, case when one_acteddate is null or one_acteddate = '' then 'open' else 'ended' end as e "
        "from utilmngr where one_vergubun = '30' order by one_verdate, one_verseq");

    EXPECT_EQ(site.run(link("ZOD_EDURER_AUTO"), "default ok\n", false).exitCode, 0);
    release("20111101", false);
    EXPECT_EQ(site.run(link("ZOD_EDURER_AUTO"), "default ok\n", false).exitCode, 0);
    EXPECT_EQ(site.sql(rows).mid(1), (QStringList{"20111001,ended", "20111101,ended"}));

    release("20111201", true);
    const auto stopped = site.run(link("ZOD_EDURER_AUTO"), "default yes\n", false);
    EXPECT_EQ(stopped.exitCode, 5) << stopped.err.toStdString();
    EXPECT_EQ(site.sql(rows).mid(1), (QStringList{"20111001,ended", "20111101,ended", "20111201,open"}));
}

// The 2010 preparation tools 2 and 3 stopped, their rows open: tool 4 does not take them for
// done. It sends the user back to tool 3, names its open row, and leaves its work undone.
TEST(Program, ThePreparationToolAfterOnesThatStoppedIsLeftUndone) {
    DemoSite site;
    ASSERT_TRUE(site.ok());
    const QString tool = site.path() + "/VIX_TOOL_201001_04";
    ASSERT_TRUE(QFile::link(binaryDir() + "/vixfieldadd", tool));
    site.sql("INSERT INTO utilmngr (one_verdate, one_vergubun, one_verseq, one_actstdate, one_acteddate) "
             "VALUES ('20091219', '25', 1, '20261201 09:00:00', '20261201 09:20:00')\ngo\n"
             "INSERT INTO utilmngr (one_verdate, one_vergubun, one_verseq, one_actstdate) "
             "VALUES ('20100101', '25', 1, '20261201 10:00:00')\ngo\n"
             "INSERT INTO utilmngr (one_verdate, one_vergubun, one_verseq, one_actstdate) "
             "VALUES ('20100102', '25', 1, '20261201 11:00:00')\n");
    const auto r = site.run(tool, "default ok\n", false);
    EXPECT_EQ(r.exitCode, 5) << r.err.toStdString();
    const QString open = QStringLiteral("utilmngr (one_verdate 20100102, one_vergubun 25, one_verseq 1, "
                                        "one_actstdate 20261201 11:00:00)");
    const QString log = r.log.join('\n');
    EXPECT_TRUE(log.contains(QStringLiteral("툴작업(3) 파일이 없습니다.\\r"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("시작한 작업이 끝나지 않았습니다: ") + open)) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("툴작업(4)이 끝났습니다."))) << log.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("툴작업(3) (") + open)) << r.err.toStdString();
    EXPECT_EQ(site.sql("select count(*) as n from utilmngr where one_verdate = '20100104'").value(1), "0");
}

// Both reports from the outside: CP949 bytes, CR LF line ends.
TEST(Program, ThePriceReportsAreCp949WithCrLf) {
    DemoSite site;
    ASSERT_TRUE(site.ok());
    const auto r = site.run(link("ZOD_EDURER"), "tick chkDouble\nclick btnDanchg\nyes\ndefault ok\n", false);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.log.contains(QStringLiteral("document \"c:\\\\tavix\\\\Doublecd.txt\""))) << r.log.join('\n').toStdString();
    const auto r2 = site.run(link("ZOD_EDURER"), "click btn_ilban\ndefault ok\n", false);
    EXPECT_EQ(r2.exitCode, 0);
    const QByteArray name = QByteArray::fromHex("b5a5b8f0c4b8bdb6");   // 데모캡슐 in CP949
    QFile low(site.serverDrive() + "/Tavix/Doublecd.txt");
    ASSERT_TRUE(low.open(QIODevice::ReadOnly));
    const QByteArray lowBytes = low.readAll();
    EXPECT_TRUE(lowBytes.startsWith(" " + QByteArray(58, '*') + " \r\n"));
    EXPECT_TRUE(lowBytes.endsWith(" DRUG2          " + name + "\r\n")) << lowBytes.toHex().toStdString();
    QFile ilban(site.serverDrive() + "/nolvar/ilbancd.txt");
    ASSERT_TRUE(ilban.open(QIODevice::ReadOnly));
    const QByteArray ilbanBytes = ilban.readAll();
    EXPECT_TRUE(ilbanBytes.endsWith(" DRUG2          " + name + "\r\n")) << ilbanBytes.toHex().toStdString();
    EXPECT_EQ(ilbanBytes.count("\r\n"), ilbanBytes.count('\n'));
}

// The DUR-list build on the demo site: to its end box, the DUR pairs loaded and the drug own
// code given the DUR flag and age limit of its newest list row.
TEST(Program, DurListBuildRunsToItsEnd) {
    DemoSite site;
    ASSERT_TRUE(site.ok());
    const auto r = site.run(link("DURLIB"), "default ok\n", false);
    EXPECT_EQ(r.exitCode, 0);
    QStringList shown;
    for (const QString& line : r.log)
        if (line.startsWith("box ")) shown << line;
    ASSERT_EQ(shown.size(), 2) << r.log.join('\n').toStdString();
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("box information ok \"DUR 라이브러리 구축작업입니다.")));
    EXPECT_EQ(shown[1], QStringLiteral("box information ok \"DUR 라이브러리 구축작업이 끝났습니다.\" -> ok"));
    EXPECT_EQ(site.sql("select count(*) from dur").value(1), "1");
    EXPECT_EQ(site.sql("select bsc_chkdur, bsc_age, bsc_agegubun from selfcd where bsc_code = 'DRUG2'").value(1), "Y,65,1");
}

namespace {

// A text file of the site in the Korean code page (the reports, the task log).
QString cp949File(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("<missing>");
    QStringDecoder cp949("CP949");
    return cp949.decode(f.readAll());
}

QString taskLog(const DemoSite& site) { return cp949File(site.serverDrive() + "/Tavix/Db/ErrLog.txt"); }

}  // namespace

// A drug list of a later release put in after the DUR-list build without the drug conversion
// ("약가변환" unticked): a drug own code keeps the DUR values of the older list, and the run says
// that the build is due again: a notice on stderr, in the task log and in the window, which takes
// no answer, so that a script answering the unit-price window's own boxes in turn ends as
// written. The conversion of the same list gives the own code its newest row's values and says
// nothing.
TEST(Program, ADrugListAfterTheDurListBuildSaysTheBuildIsDueAgainWhileOwnCodesLagBehind) {
    DemoSite site;
    ASSERT_TRUE(site.ok());
    ASSERT_EQ(site.run(link("DURLIB"), "default ok\n", false).exitCode, 0);
    const QString data = site.serverDrive() + "/Tavix/Db/Data/";
    const QByteArray row = "641900010,20111101,01,02,1,2,급여,데모캡슐,470,,1,캡슐,데모제약,,,,,,,,N,,,,,,,,,\n";
    QFile full(data + "yyaka20111001.dat");
    ASSERT_TRUE(full.open(QIODevice::ReadOnly));
    for (const QString name : {"yyaka20111101.dat", "tmp_yyaka20111101.dat"}) {
        QFile newer(data + name);
        ASSERT_TRUE(newer.open(QIODevice::WriteOnly));
        if (name.startsWith("yyaka")) newer.write(full.readAll());
        newer.write(row);
    }
    const QString notice = QStringLiteral(
        "notice \"DUR 라이브러리 구축작업 뒤에 새 약가 파일이 올라와, 약품 자체코드 1개의 DUR 구분, "
        "나이 제한, 나이 구분이 예전 약가의 것으로 남아 있습니다.\\rDUR 라이브러리 구축작업(DURLIB)을 다시 하시기 "
        "바랍니다.\"");
    const auto loaded = site.run(link("ZOD_EDURER"),
                                 "tick chkYYak\ntick chkTot_Yaka\nuntick ChkYak\nclick btnDanchg\nyes\nok\n", false);
    EXPECT_EQ(loaded.exitCode, 0) << loaded.err.toStdString();
    EXPECT_TRUE(loaded.log.contains(notice)) << loaded.log.join('\n').toStdString();
    EXPECT_TRUE(loaded.log.contains(QStringLiteral("box information ok \"단가변환 작업이 끝났습니다.\" -> ok")))
        << loaded.log.join('\n').toStdString();
    EXPECT_TRUE(loaded.err.contains("ZOD_EDURER: 1 drug own codes keep the DUR flag, age limit or age class of an older "
                                    "drug list than the one now loaded: start the DUR-list build (DURLIB) again"))
        << loaded.err.toStdString();
    EXPECT_TRUE(taskLog(site).contains(QStringLiteral("- DUR 라이브러리 구축작업 뒤에 새 약가 파일이 올라와, 약품 자체코드 "
                                                      "1개의 DUR 구분, 나이 제한, 나이 구분이 예전 약가의 것으로 남아 "
                                                      "있습니다. DUR 라이브러리 구축작업(DURLIB)을 다시 하시기 바랍니다.\r\n")))
        << taskLog(site).toStdString();
    EXPECT_EQ(site.sql("select bsc_chkdur from selfcd where bsc_code = 'DRUG2'").value(1), "Y");

    const auto converted =
        site.run(link("ZOD_EDURER"), "default yes\ntick chkYYak\ntick ChkYak\nclick btnDanchg\nclose\n", false);
    EXPECT_EQ(converted.exitCode, 0) << converted.err.toStdString();
    EXPECT_TRUE(converted.log.filter("DUR 라이브러리 구축작업 뒤에").isEmpty()) << converted.log.join('\n').toStdString();
    EXPECT_EQ(site.sql("select bsc_chkdur from selfcd where bsc_code = 'DRUG2'").value(1), "N");
}

// The March 2011 upper-limit tool on a site at 2011-05, after the conversion of the March lists,
// in release order and where the DUR-list build reloaded the full drug list first: the own
// code's price rows get the same prices. The site's old list prices DRUG1's claim code at 25 from
// 2008; the full list of the demo carries 1000 from 2010 and 950 from 2011-10, the March
// incremental list 950 from 2011-10. The own code's row of 2009 is priced 1000 by the site,
// under manager number "001" (the conversion writes its rows under the site's "1").
TEST(Program, TheMarchUpperLimitGivesTheSamePricesWhicheverDrugListLoadCameFirst) {
    auto march = [](const DemoSite& site) {
        QDir data(site.serverDrive() + "/Tavix/Db/Data");
        for (const QString& f : data.entryList({"*20111001.dat"}))
            data.rename(f, QString(f).replace("20111001.dat", "20110301.dat"));
    };
    auto tool = [](const DemoSite& site, const char* name) {
        QDir().mkpath(site.path() + "/bin");
        const QString role = site.path() + "/bin/" + QLatin1String(name);
        QFile::link(binaryDir() + "/vixfieldadd", role);
        return role;
    };
    const QString convert = "default yes\ntick chkYYak\ntick ChkYak\nclick btnDanchg\nclose\n";
    const char* const prices = "select bcd_date, bcd_danga, bcd_maxdan from selfcd_danga where bcd_code = 'DRUG1' order by bcd_date";
    const char* const above = "select count(*) from selfcd_danga, selfcd where bcd_code = bsc_code and bcd_edi = bsc_edi"
                              " and bsc_gubun2 = '3' and bcd_danga > bcd_maxdan";
    QStringList got[2];
    for (int order = 0; order < 2; ++order) {
        SCOPED_TRACE(order == 0 ? "release order" : "the DUR-list build first");
        DemoSite site("201105");
        ASSERT_TRUE(site.ok());
        if (order == 1) {
            EXPECT_EQ(site.run(link("DURLIB"), "default ok\n", false).exitCode, 0);
        }
        march(site);
        const auto c = site.run(link("ZOD_EDURER"), convert, false);
        EXPECT_EQ(c.exitCode, 0) << c.log.join('\n').toStdString();
        const auto t = site.run(tool(site, "VIX_TOOL_201103_01"), "default yes\n", false);
        EXPECT_EQ(t.exitCode, 0) << t.err.toStdString();
        got[order] = site.sql(prices);
        EXPECT_EQ(site.sql(above).value(1), "0");
    }
    // The 2009 row takes the upper limit of its date, the old list's 25, in both orders; the
    // rows of the list dates are made in both, the 2010 one where a list brought that date.
    EXPECT_EQ(got[0], QStringList({"bcd_date,bcd_danga,bcd_maxdan", "20080101,25,25", "20090101,25,25", "20111001,950,950"}));
    EXPECT_EQ(got[1], QStringList({"bcd_date,bcd_danga,bcd_maxdan", "20080101,25,25", "20090101,25,25", "20100101,1000,1000",
                                   "20111001,950,950"}));
}

// A junk row in the site's incremental fee list (the claim code in lower case, which the
// server matches as the code, priced -1): the unit-price conversion gives no price below zero,
// and started again it changes no price row.
TEST(Program, AFeeListsJunkRowGivesNoNegativePriceAndASecondRunChangesNothing) {
    DemoSite site;
    ASSERT_TRUE(site.ok());
    const QString data = site.serverDrive() + "/Tavix/Db/Data/";
    for (const char* name : {"tmp_ybsuga20111001.dat", "tmp_ynsuga20111001.dat"}) {
        QFile f(data + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("aa154,20110601,01,01,1,1,junk,-1,,,,,,\n");
    }
    const QString convert = "default yes\ntick ChkYSuga\ntick ChkSuga\nclick btnDanchg\nclose\n";
    const char* const rows = "select * from selfcd_danga order by bcd_code, bcd_edi, bcd_date";
    QStringList first;
    for (int pass = 0; pass < 2; ++pass) {
        const auto r = site.run(link("ZOD_EDURER"), convert, false);
        EXPECT_EQ(r.exitCode, 0) << r.log.join('\n').toStdString();
        EXPECT_EQ(site.sql("select count(*) from selfcd_danga where bcd_danga < 0 or bcd_idanga < 0").value(1), "0");
        EXPECT_EQ(site.sql("select count(*) from selfcd_danga where bcd_date = '20110601'").value(1), "0");
        if (pass == 0) first = site.sql(rows);
    }
    EXPECT_EQ(site.sql(rows), first);
    EXPECT_GT(site.sql("select count(*) from selfcd_danga where bcd_edi = 'AA154' and bcd_date = '20111001'").value(1).toInt(), 0);
}

// A junk row of the site's drug list, priced -1 at 2010-01-01, where an own drug code holds a
// price row of that date: the July 2010 tool keeps the own price, names the row in the task log
// and ends its run.
TEST(Program, TheJuly2010ToolGivesNoOwnPriceFromADrugListRowBelowZero) {
    DemoSite site("201008");
    ASSERT_TRUE(site.ok());
    ASSERT_TRUE(site.statements(
        "INSERT INTO yyaka (byy_code, byy_date, byy_hang, byy_mok, byy_gubun1, byy_gubun2, byy_name, byy_danga)"
        " VALUES ('641900010', '20100101', '01', '02', '1', '2', 'junk', -1)\ngo\n"));
    ASSERT_EQ(site.sql("select bcd_danga from selfcd_danga where bcd_code = 'DRUG2' and bcd_date = '20100101'").value(1), "500");
    const auto r = site.run(link("VIXFIELDADD"), "default yes\nclick b201007_02\nclose\n", false);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(site.sql("select bcd_danga from selfcd_danga where bcd_code = 'DRUG2' and bcd_date = '20100101'").value(1), "500");
    EXPECT_EQ(site.sql("select count(*) from selfcd_danga where bcd_danga < 0").value(1), "0");
    EXPECT_FALSE(site.sql("select one_acteddate from utilmngr where one_verdate = '20100720' and one_vergubun = '25'")
                     .value(1).isEmpty());
    EXPECT_TRUE(taskLog(site).contains(
        QStringLiteral("- yyaka 641900010 20100101: 단가(-1)가 음수여서 자체코드 DRUG2의 단가를 바꾸지 않았습니다.")))
        << taskLog(site).toStdString();
}

// A junk row of the site's material list, priced -1: the preview proposes no change to it, the
// apply of the material grid carries the list's other date only, and the task log names it.
TEST(Program, TheMaterialReviewGivesNoOwnPriceFromAListRowBelowZero) {
    DemoSite site;
    ASSERT_TRUE(site.ok());
    QFile list(site.serverDrive() + "/Tavix/Db/Data/yijaerye20111001.dat");
    ASSERT_TRUE(list.open(QIODevice::Append));
    list.write("J5083001,20110601,09,01,1,1,junk,-1,,,EA,,,,,,\n");
    list.close();
    const auto r = site.run(link("ZOD_EDURER"),
                            "default yes\ntick ChkYJaeryo\ntick ChkJaeryo\nclick btnViewChg\ntab atsJaeryo\n"
                            "click btnJaeryo\nclose\n",
                            false);
    EXPECT_EQ(r.exitCode, 0) << r.log.join('\n').toStdString();
    EXPECT_TRUE(r.log.contains(QStringLiteral("box information ok \"재료대 상한가변환을 완료했습니다.\" -> ok")))
        << r.log.join('\n').toStdString();
    EXPECT_EQ(site.sql("select bcd_date, bcd_danga, bcd_idanga, bcd_maxdan from selfcd_danga where bcd_code = 'MAT1'"
                       " order by bcd_date"),
              QStringList({"bcd_date,bcd_danga,bcd_idanga,bcd_maxdan", "20100101,3000,3000,3000", "20111001,3200,3200,3200"}));
    EXPECT_EQ(site.sql("select count(*) from selfcd_change where bch_date = '20110601'").value(1), "0");
    // Once by the preview, once by the apply.
    EXPECT_EQ(taskLog(site).count(QStringLiteral("- yjaeryo J5083001 20110601: 단가(-1)가 음수여서 자체코드 MAT1의")), 2)
        << taskLog(site).toStdString();
}

// Hand-typed rows of the site's fee list, used in order lines: 'AA154 ' (a trailing blank) and
// 'aa154' of item 20, twins of the list's AA154, and the site's own code 'xy999' of item 20,
// which has none. The 2010-01 one-click makes an own code of 'xy999' as written and of no twin:
// an own code of 'AA154 ' classed 20 would be classed 01 by the item-class task of the 2009-04
// one-click started again. The task log names each twin passed by, and started again the
// bundles change no own code.
TEST(Program, AJunkFeeCodeMakesNoOwnCodeThatAnOlderBundleClassesOtherwise) {
    DemoSite site("201001");
    ASSERT_TRUE(site.ok());
    QByteArray junk;
    for (const char* row : {"'AA154 ', '20090103', 'junk', 900", "'aa154', '20090104', 'junk', 900",
                            "'xy999', '20090101', '자체 처치', 700"})
        junk += QByteArray("INSERT INTO ysuga (bys_code, bys_date, bys_name, bys_danga, bys_hang, bys_mok, bys_gubun1, "
                           "bys_gubun2) VALUES (") +
                row + ", '20', '01', '0', '1')\ngo\n";
    for (const auto& [seq, code] : {std::pair{21, "AA154 "}, std::pair{22, "xy999"}})
        junk += QStringLiteral("INSERT INTO ocswch2009 (owc_regno, owc_kind, owc_reg_date, owc_ch_date, owc_ptno, "
                               "owc_medroom, owc_kwa, owc_seq, owc_code, owc_edi_code, owc_name, owc_chkind, owc_hang, "
                               "owc_mok, owc_gubun1, owc_gubun2, owc_gubun3, owc_gubun33, owc_gubun35, owc_gubun36, "
                               "owc_gubun39, owc_dan, owc_kum, owc_jogubun) VALUES (3, '01', '20091130', '20091130', "
                               "'0000001', '001', '7AA', %1, '%2', '%2', 'junk', '0', '01', '01', '1', '1', '0', '0', "
                               "'0', '0', '0', 0, 0, '11')\ngo\n")
                    .arg(seq)
                    .arg(QLatin1String(code))
                    .toUtf8();
    ASSERT_TRUE(site.statements(junk));
    // The demo's certification numbers, as a user has them set (". settings.sh").
    QProcessEnvironment settings;
    QFile sh(site.path() + "/settings.sh");
    ASSERT_TRUE(sh.open(QIODevice::ReadOnly));
    for (const QString& line : QString::fromUtf8(sh.readAll()).split('\n'))
        if (line.startsWith("export ")) settings.insert(line.mid(7).section('=', 0, 0), line.section('=', 1));
    const char* const own = "select bsc_code, bsc_fdate, bsc_edi, bsc_hang, bsc_mok from selfcd order by 1, 2";
    QStringList first;
    for (const char* bundle : {"One20100101", "One20090401", "One20100101"}) {
        const auto r = site.run(link("SONECLICK20111001"), QStringLiteral("default yes\nclick %1\n").arg(bundle), false,
                                settings);
        EXPECT_EQ(r.exitCode, 0) << bundle << r.err.toStdString();
        if (first.isEmpty()) first = site.sql(own);
    }
    EXPECT_FALSE(first.isEmpty());
    EXPECT_EQ(site.sql(own), first);
    EXPECT_EQ(site.sql("select count(*) from selfcd where bsc_code = 'AA154 '").value(1), "0");
    EXPECT_EQ(site.sql("select '[' || bsc_code || ']', bsc_hang from selfcd where upper(rtrim(bsc_code)) in "
                       "('AA154', 'XY999') order by 1").mid(1),
              (QStringList{"[AA154],01", "[xy999],20"}));
    const QString log = taskLog(site);
    for (const char* twin : {"'AA154 ' 20090103", "'aa154' 20090104"})
        EXPECT_TRUE(log.contains(QStringLiteral("- ysuga %1: 대소문자나 끝 공백만 다른 수가코드 'AA154'이(가) 있어 "
                                                "자체코드를 만들지 않았습니다.").arg(QLatin1String(twin))))
            << twin << '\n' << log.toStdString();
    EXPECT_FALSE(log.contains("'xy999'")) << log.toStdString();
}

// Run integrity from the outside: exit codes, waits for another program's lock, one run at a
// time, private files, an interrupted one-click and its rerun.
namespace {

QStringList boxesOf(const QStringList& log) {
    QStringList shown;
    for (const QString& line : log)
        if (line.startsWith("box ")) shown << line;
    return shown;
}

const QString kOneClickDone = QStringLiteral("box information ok \"원클릭 작업이 끝났습니다.\" -> ok");


// What a run leaves in a database, times of the run log aside: every schema text and the
// number of rows of every table.
QStringList stateOf(const QString& file) {
    QStringList out;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return {"unreadable"};
    auto each = [&](const char* sql, auto&& row) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
        while (st && sqlite3_step(st) == SQLITE_ROW) row(st);
        sqlite3_finalize(st);
    };
    auto text = [](sqlite3_stmt* st, int i) { return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i))); };
    QStringList tables;
    each("SELECT type, name, sql FROM sqlite_master ORDER BY type, name", [&](sqlite3_stmt* st) {
        out << text(st, 0) + " " + text(st, 1) + " " + text(st, 2);
        if (text(st, 0) == "table") tables << text(st, 1);
    });
    for (const QString& t : tables)
        each(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(t).toUtf8().constData(),
             [&](sqlite3_stmt* st) { out << t + ": " + text(st, 0); });
    each("SELECT one_verdate, one_vergubun, one_memo, length(one_acteddate) FROM utilmngr ORDER BY 1, 2",
         [&](sqlite3_stmt* st) { out << text(st, 0) + "," + text(st, 1) + "," + text(st, 2) + "," + text(st, 3); });
    sqlite3_close(db);
    return out;
}

// The demo site is an old site with the run-log row of 2011-07, but its durch_reason lacks the
// column that the 2011 catalogue adds to its key (the 2008 catalogue adds it; a site that took
// the releases has it filled), so the one-click would end with the key's error box there.
bool readyForTheOneClick(const DemoSite& site) {
    if (!site.ok()) return false;
    site.sql("ALTER TABLE durch_reason ADD odr_gubun varchar(1) NULL\ngo\nUPDATE durch_reason SET odr_gubun = '0'\n");
    // The run-log row of the 2011-07 bundle that the current one-click requires.
    site.sql("INSERT INTO utilmngr VALUES ('20110701', '20', 1, '20110701 09:00:00', '20110701 09:00:00', "
             "'20110701 09:40:00', '1', '1', '1', '20110701', '20110701', '20110701', '')\n");
    return site.sql("SELECT count(*) FROM durch_reason WHERE odr_gubun = '0'").value(1) != "0";
}

QStringList pathsUnder(const QString& dir) {
    QStringList out;
    QDirIterator it(dir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) out << it.next();
    out.sort();
    return out;
}

}  // namespace

TEST(RunIntegrity, TheOneClickExitsWithWhatHappened) {
    DemoSite site;
    ASSERT_TRUE(readyForTheOneClick(site));
    {   // A wrong password: the box, the cause on stderr, never the password, and 1.
        QProcessEnvironment env;
        env.insert("TAVIX_DB_PASSWORD", "wrong-password-9876");
        const auto r = site.run(link("20111001_patch"), "default yes\n", false, env);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.err.contains("DataBase Connection Error: Invalid user ID or password")) << r.err.toStdString();
        EXPECT_FALSE((r.err + r.log.join('\n')).contains("wrong-password-9876"));
    }
    {   // A mistyped server kind is refused, not taken for the embedded server.
        QProcessEnvironment env;
        env.insert("TAVIX_SERVER", "embeded");
        const auto r = site.run(link("20111001_patch"), "default yes\n", false, env);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.err.contains("TAVIX_SERVER")) << r.err.toStdString();
    }
    site.sql("DELETE FROM utilmngr WHERE one_verdate = '20110701'");
    const auto missing = site.run(link("20111001_patch"), "default yes\n", false);
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_FALSE(boxesOf(missing.log).contains(kOneClickDone));
    // A row left open by a bundle that stopped is no prerequisite; only one with its end stamp.
    site.sql("INSERT INTO utilmngr (one_verdate, one_vergubun, one_verseq) VALUES ('20110701', '20', 1)");
    const auto open = site.run(link("20111001_patch"), "default yes\n", false);
    EXPECT_EQ(open.exitCode, 2);
    EXPECT_TRUE(open.log.join('\n').contains(QStringLiteral(
        "시작한 작업이 끝나지 않았습니다: utilmngr (one_verdate 20110701, one_vergubun 20, one_verseq 1)")))
        << open.log.join('\n').toStdString();
    site.sql("UPDATE utilmngr SET one_acteddate = '20110701 09:40:00' WHERE one_verdate = '20110701'");
    const auto good = site.run(link("20111001_patch"), "default yes\n", false);
    EXPECT_EQ(good.exitCode, 0);
    EXPECT_EQ(boxesOf(good.log).value(boxesOf(good.log).size() - 1), kOneClickDone);
}

// A lock held a few seconds delays the run, which then ends as an uninterrupted one; a lock
// held past the timeout ends it with its box, 2 and no end row, and a rerun completes.
TEST(RunIntegrity, AnotherProgramsLockDelaysTheOneClickOrEndsItPastTheTimeout) {
    DemoSite plain, delayed, stopped;
    ASSERT_TRUE(readyForTheOneClick(plain) && readyForTheOneClick(delayed) && readyForTheOneClick(stopped));
    ASSERT_EQ(plain.run(link("20111001_patch"), "default yes\n", false).exitCode, 0);

    QElapsedTimer t;
    t.start();
    std::unique_ptr<QProcess> p;
    {
        LockHolder holder(delayed.database(), std::chrono::seconds(3));
        ASSERT_TRUE(holder.ok());
        p = delayed.start(link("20111001_patch"), "default yes\n", false);
    }
    const auto r = delayed.finish(*p);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_GE(t.elapsed(), 3000);
    EXPECT_EQ(boxesOf(r.log).value(boxesOf(r.log).size() - 1), kOneClickDone);
    EXPECT_EQ(stateOf(delayed.database()), stateOf(plain.database()));

    QProcessEnvironment env;
    env.insert("TAVIX_LOCK_TIMEOUT", "1");
    std::optional<DemoSite::Run> ended;
    {
        // Held until the program has ended, however slow its start on a busy machine.
        LockHolder holder(stopped.database(), std::chrono::seconds(120));
        ASSERT_TRUE(holder.ok());
        p = stopped.start(link("20111001_patch"), "default yes\n", false, env);
        ended = stopped.finish(*p);
        holder.release();
    }
    const auto& failed = *ended;
    EXPECT_EQ(failed.exitCode, 2);
    EXPECT_EQ(boxesOf(failed.log),
              QStringList{"box error ok \"다른 작업이 데이터베이스를 잠그고 있어 기다리다가 작업을 멈췄습니다.\\r"
                          "database is locked: another connection held its lock longer than the lock "
                          "timeout (1 s)\" -> ok"});
    EXPECT_EQ(stopped.sql("SELECT count(*) FROM utilmngr WHERE one_verdate = '20111001' AND one_acteddate <> ''").value(1), "0");
    EXPECT_EQ(stopped.run(link("20111001_patch"), "default yes\n", false).exitCode, 0);
    EXPECT_EQ(stateOf(stopped.database()), stateOf(plain.database()));
}

TEST(RunIntegrity, TwoOneClicksStartedTogetherRunOneAtATime) {
    DemoSite plain, both;
    ASSERT_TRUE(readyForTheOneClick(plain) && readyForTheOneClick(both));
    ASSERT_EQ(plain.run(link("20111001_patch"), "default yes\n", false).exitCode, 0);
    auto first = both.start(link("20111001_patch"), "default yes\n", false, {}, "first.script");
    auto second = both.start(link("20111001_patch"), "default yes\n", false, {}, "second.script");
    const auto a = both.finish(*first, "first.script");
    const auto b = both.finish(*second, "second.script");
    const auto& ran = a.exitCode == 0 ? a : b;
    const auto& refused = a.exitCode == 0 ? b : a;
    EXPECT_EQ(ran.exitCode, 0);
    EXPECT_EQ(boxesOf(ran.log).value(boxesOf(ran.log).size() - 1), kOneClickDone);
    EXPECT_EQ(refused.exitCode, 4);
    EXPECT_EQ(boxesOf(refused.log), QStringList{"box error ok \"다른 업그레이드 작업이 같은 데이터베이스에서 실행 중입니다.\\r"
                                                "그 작업이 끝난 뒤에 다시 실행하십시오.\" -> ok"});
    EXPECT_EQ(stateOf(both.database()), stateOf(plain.database()));
}

// A one-click with its backup, killed after the backup while it upgrades, then run again the
// same day: the day's first backup still holds the database as it was before, the second
// went beside it, the patch key holds its value again, and every file made is the owner's only.
TEST(RunIntegrity, AnInterruptedOneClickKeepsItsFirstBackupAndThePatchKey) {
    DemoSite site;
    ASSERT_TRUE(readyForTheOneClick(site));
    const QString ini = site.serverDrive() + "/windows/PatchList.ini";
    {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("20111001_patch.exe=\"C:\\Tavix\\Bin\\20111001 patch.exe\"\r\n");
    }
    const QStringList before = pathsUnder(site.path());
    const QStringList pristine = stateOf(site.database());
    const QString script = "default yes\nkey F12\ntick chk_Nbackup\nclick btn_Oneclick\n";
    QProcessEnvironment env;
    env.insert("TAVIX_STATEMENT_LOG", site.path() + "/statements.log");
    const QString history = site.serverDrive() + "/Tavix/Bin/BackupHistory.csv";

    auto p = site.start(link("SONECLICK20111001"), script, false, env);
    QElapsedTimer t;
    t.start();
    while (!QFile(history).exists() || QFileInfo(history).size() < 60) {   // heading and the row
        ASSERT_LT(t.elapsed(), 60000) << "no backup";
        QThread::msleep(5);
    }
    {   // Hold the run at its next write and kill it there.
        LockHolder holder(site.database(), std::chrono::milliseconds(800));
        QThread::msleep(300);
        p->kill();
        p->waitForFinished();
    }
    const auto rerun = site.run(link("SONECLICK20111001"), script, false, env);
    EXPECT_EQ(rerun.exitCode, 0);
    EXPECT_EQ(boxesOf(rerun.log).value(boxesOf(rerun.log).size() - 1), kOneClickDone);

    const QString day = QDate::currentDate().toString("yyyyMMdd");
    const QString backups = site.serverDrive() + "/Tavix/Db/Backup/";
    EXPECT_EQ(stateOf(backups + day + "/Tavix.db"), pristine);
    EXPECT_TRUE(QFile::exists(backups + day + "_2/Tavix.db"));
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("[PatchFile]\r\n20111001_patch.exe=\"C:\\Tavix\\Bin\\20111001 patch.exe\"\r\n"));

    QStringList made;
    for (const QString& path : pathsUnder(site.path()))
        if (!before.contains(path) && !path.endsWith("/run.script")) made << path;   // the test's own script
    EXPECT_TRUE(made.contains(backups + day + "_2")) << made.join('\n').toStdString();
    EXPECT_TRUE(made.contains(history));
    EXPECT_TRUE(made.contains(site.path() + "/statements.log"));
    EXPECT_TRUE(made.contains(site.path() + "/run.script.log"));
    for (const QString& path : made) {
        struct stat st {};
        ASSERT_EQ(::stat(path.toUtf8().constData(), &st), 0) << path.toStdString();
        EXPECT_EQ(st.st_mode & 077, 0u) << path.toStdString();
    }
    struct stat st {};
    ASSERT_EQ(::stat(site.database().toUtf8().constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u);
}

namespace {

const QString kClinicalTables = QStringLiteral(
    "default ok\ntick chkJiwon\ntick chkOpTable\ntick chkSight\ntick chkMuliInfo\ntick chkEndo\ntick chkGumsaCo\n"
    "tick chkE1Sutak\nclick btnAddTable2008\n");
const QString kWardKeys = QStringLiteral("default ok\ntick chk_ChgJiwonKey\nclick btnAddTable2008\n");

// The demo site with the clinical-support tables and a visit's physiotherapy and endoscopy
// orders, as a clinic has them before the ward key change.
bool withClinicalWork(const DemoSite& site) {
    if (!site.ok() || site.run(link("VIXFIELDADD"), kClinicalTables, false).exitCode != 0) return false;
    site.sql(
        "INSERT INTO waitpt (jpw_regno, jpw_kind, jpw_reg_date, jpw_ch_date, jpw_ptno, jpw_medroom, jpw_kwa, "
        "jpw_ord_seq, jpw_ord_date, jpw_name, jpw_resno, jpw_jo_gubun, jpw_reg_time) VALUES (101, '01', '20111020', "
        "'20111020', '0000001', '002', '05', 1, '20111020', '홍길동', '8001011234567', '00', '09:00:00')\ngo\n"
        "INSERT INTO ptch (jpc_regno, jpc_ch_date, jpc_ord_seq, jpc_seq, jpc_code, jpc_edi_code, jpc_ch_seq) VALUES (101, '20111020', 1, 1, 'MM010', 'MM010', 1)\ngo\n"
        "INSERT INTO ptch (jpc_regno, jpc_ch_date, jpc_ord_seq, jpc_seq, jpc_code, jpc_edi_code, jpc_ch_seq) VALUES (101, '20111020', 1, 2, 'MM020', 'MM020', 2)\ngo\n"
        "INSERT INTO ptco VALUES (101, '20111020', 1, 1, 'MM010')\ngo\n"
        "INSERT INTO waitendo (jnw_regno, jnw_kind, jnw_reg_date, jnw_ch_date, jnw_ptno, jnw_medroom, jnw_kwa, "
        "jnw_ord_seq, jnw_ord_date, jnw_name, jnw_resno, jnw_yage, jnw_jo_gubun, jnw_reg_time) VALUES (101, '01', '20111020', '20111020', "
        "'0000001', '004', '02', 1, '20111020', '홍길동', '8001011234567', 31, '00', '09:00:00')\ngo\n"
        "INSERT INTO endoch (jnc_regno, jnc_ch_date, jnc_ord_seq, jnc_seq, jnc_code, jnc_edi_code, jnc_ch_seq) VALUES (101, '20111020', 1, 1, 'E7611', 'E7611', 1)\n");
    return site.sql("SELECT count(*) FROM ptch").value(1) == "2" && site.sql("SELECT count(*) FROM endoch").value(1) == "1";
}

// The physiotherapy and endoscopy tables as the change leaves them: their rows, columns and keys.
QStringList wardState(const DemoSite& site) {
    QStringList out;
    for (const char* t : {"waitpt", "ptch", "ptco", "waitendo", "endoch"})
        out << site.sql(QStringLiteral("SELECT * FROM %1 ORDER BY 1, 2, 3").arg(QLatin1String(t)));
    out << site.sql("SELECT tname, cname, coltype, length, nulls, default_value, in_primary_key FROM syscolumns "
                    "WHERE tname IN ('waitpt', 'ptch', 'ptco', 'waitendo', 'endoch') ORDER BY tname, colno");
    out << site.sql("SELECT foreign_tname, role, columns FROM sysforeignkeys ORDER BY 1, 2");
    return out;
}

}  // namespace

// The ward key change killed as it runs, soon after it adds the physiotherapy work list's time
// and while it gives the charge lines their key, then started again: the tables end as a run
// that was never stopped leaves them, times and foreign keys included, with no box but the end.
TEST(RunIntegrity, TheWardKeyChangeKilledAsItRunsEndsOnTheRerunAsAnUninterruptedRun) {
    DemoSite plain;
    ASSERT_TRUE(withClinicalWork(plain));
    const auto whole = plain.run(link("VIXFIELDADD"), kWardKeys, false);
    ASSERT_EQ(whole.exitCode, 0);
    const QStringList want = wardState(plain);
    ASSERT_TRUE(want.join('\n').contains("9901"));
    ASSERT_TRUE(want.join('\n').contains("ptco,waitpt_fk1,")) << want.join('\n').toStdString();

    for (const char* at : {"alter table waitpt add jpw_time", "alter table ptco add jpo_time", "alter table ptco delete primary key"}) {
        SCOPED_TRACE(at);
        DemoSite site;
        ASSERT_TRUE(withClinicalWork(site));
        const QString log = site.path() + "/statements.log";
        QProcessEnvironment env;
        env.insert("TAVIX_STATEMENT_LOG", log);
        auto p = site.start(link("VIXFIELDADD"), kWardKeys, false, env);
        QElapsedTimer t;
        t.start();
        QByteArray sent;
        while (!sent.contains(at)) {
            ASSERT_LT(t.elapsed(), 60000) << "never sent";
            ASSERT_NE(p->state(), QProcess::NotRunning) << "ended before it was killed";
            QFile f(log);
            if (f.open(QIODevice::ReadOnly)) sent = f.readAll();
        }
        p->kill();
        p->waitForFinished();
        QFile f(log);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray all = f.readAll();
        ASSERT_FALSE(all.contains("alter table waitpharm add jhw_gubun3")) << "not killed in time";
        const auto rerun = site.run(link("VIXFIELDADD"), kWardKeys, false);
        EXPECT_EQ(rerun.exitCode, 0);
        EXPECT_EQ(boxesOf(rerun.log), QStringList{QStringLiteral("box information ok \"테이블추가 작업이 끝났습니다.\" -> ok")});
        const QStringList got = wardState(site);
        QStringList diff;
        for (const QString& l : got)
            if (!want.contains(l)) diff << "- " + l;
        for (const QString& l : want)
            if (!got.contains(l)) diff << "+ " + l;
        EXPECT_EQ(got, want) << "killed after " << all.count('\n') << " statements:\n" << diff.join('\n').toStdString();
    }
}

// A backup killed during its copy leaves its unfinished copy and that copy's journal; the next
// backup removes them from every day folder and takes the day's folder they leave empty.
TEST(RunIntegrity, TheNextBackupRemovesWhatAKilledBackupLeft) {
    DemoSite site;
    ASSERT_TRUE(site.ok());
    const QString backups = site.serverDrive() + "/Tavix/Db/Backup/";
    const QString day = QDate::currentDate().toString("yyyyMMdd");
    for (const QString& folder : {day, QStringLiteral("20111019")}) {
        ASSERT_TRUE(QDir().mkpath(backups + folder));
        for (const char* name : {"Tavix.db.partial", "Tavix.db.partial-journal"}) {
            QFile f(backups + folder + "/" + name);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("half a copy");
        }
    }
    ASSERT_TRUE(QDir().mkpath(backups + "20111018"));
    ASSERT_TRUE(QFile::copy(site.database(), backups + "20111018/Tavix.db"));

    const auto r = site.run(link("BACKONLY"), "default yes\n", false);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QDir::Filters all = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    EXPECT_EQ(QDir(backups).entryList(all, QDir::Name), (QStringList{"20111018", "20111019", day}));
    EXPECT_EQ(QDir(backups + day).entryList(all), QStringList{"Tavix.db"});
    EXPECT_EQ(QDir(backups + "20111019").entryList(all), QStringList{});
    EXPECT_EQ(QDir(backups + "20111018").entryList(all), QStringList{"Tavix.db"});
}

namespace {

// A site's PatchList.ini as a Korean Windows saves it: CP949, CR LF, blanks around "=", the
// patch key holding a Korean path beside another patch program's key.
const QByteArray kKoreanPatchList =
    "; \xC6\xD0\xC4\xA1 \xB8\xF1\xB7\xCF\r\n"   // "; 패치 목록"
    "[PatchFile]\r\n"
    "20111001_patch.exe = C:\\Tavix\\Bin\\\xC6\xD0\xC4\xA1\\20111001_patch.exe\r\n"   // ...\패치\...
    "other_patch.exe=C:\\Tavix\\Bin\\other_patch.exe\r\n";

}  // namespace

// The one-click empties its patch key while it runs and puts the value back at its end, as the
// bytes it had: each file comes back byte for byte, a Korean path in CP949 with its blanks and
// line ends, bytes that are text in no encoding, and a value in another encoding than the lines
// left while the key is empty. A run killed once the key is empty leaves the value's bytes in
// the saved copy, and the next start puts them back, or names the byte a file made UTF-16
// since cannot take before it changes anything.
TEST(RunIntegrity, EachPatchListComesBackByteForByteAfterTheOneClick) {
    DemoSite site;
    ASSERT_TRUE(readyForTheOneClick(site));
    const QString ini = site.serverDrive() + "/windows/PatchList.ini";
    const QString saved = site.serverDrive() + "/windows/PatchList.saved.ini";
    struct Case {
        const char* name;
        QByteArray bytes;
        QByteArray value;   // the patch key's value as the file holds it
        bool killed = false;
    } cases[] = {
        {"CP949", kKoreanPatchList, "C:\\Tavix\\Bin\\\xC6\xD0\xC4\xA1\\20111001_patch.exe"},
        {"a lone CP949 lead byte",
         "; \xC6\xD0\xC4\xA1\r\n[PatchFile]\r\n20111001_patch.exe=C:\\\xB0\\p.exe\r\n", "C:\\\xB0\\p.exe"},
        {"a Latin-1 byte among CP949",
         "; \xC6\xD0\xC4\xA1\r\n[PatchFile]\r\n20111001_patch.exe=C:\\caf\xE9.exe\r\n", "C:\\caf\xE9.exe"},
        {"a Latin-1 byte among UTF-8",
         "; \xED\x8C\xA8\xEC\xB9\x98\n[PatchFile]\n20111001_patch.exe=C:\\caf\xE9.exe\n", "C:\\caf\xE9.exe"},
        {"a CP949 value under a UTF-8 comment",
         "; \xED\x8C\xA8\xEC\xB9\x98\r\n[PatchFile]\r\n20111001_patch.exe = C:\\\xC6\xD0\xC4\xA1.exe\r\nB=1\r\n",
         "C:\\\xC6\xD0\xC4\xA1.exe"},
        {"a lone lead byte, the run killed",
         "; \xED\x8C\xA8\xEC\xB9\x98\r\n[PatchFile]\r\n20111001_patch.exe=\"C:\\\xB0 \xC6\xD0\xC4\xA1.exe\"\r\n",
         "\"C:\\\xB0 \xC6\xD0\xC4\xA1.exe\"", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        putFile(ini, c.bytes);
        if (c.killed) {
            auto p = site.start(link("20111001_patch"), "default yes\n", false);
            QElapsedTimer t;
            t.start();
            while (!fileBytes(ini).contains("20111001_patch.exe=\r\n")) {
                ASSERT_LT(t.elapsed(), 60000) << "the key was not emptied";
                QThread::msleep(2);
            }
            p->kill();
            p->waitForFinished();
            EXPECT_EQ(fileBytes(saved), "[PatchFile]\n20111001_patch.exe=" + c.value + "\n");
        }
        const auto r = site.run(link("20111001_patch"), "default yes\n", false);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(boxesOf(r.log).value(boxesOf(r.log).size() - 1), kOneClickDone);
        EXPECT_EQ(fileBytes(ini), c.bytes);
        EXPECT_EQ(fileBytes(saved), "[PatchFile]\n");
    }
    {   // A value kept by a run that did not finish, its file made UTF-16 since: the bytes it
        // cannot take are named before the run changes anything; in CP949 again, it takes them.
        SCOPED_TRACE("kept bytes a UTF-16 file cannot take");
        const QByteArray kept = "[PatchFile]\n20111001_patch.exe=C:\\\xB0.exe\n";
        putFile(saved, kept);
        QStringEncoder toUtf16(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
        const QByteArray utf16 = toUtf16.encode(QStringLiteral("[PatchFile]\r\n20111001_patch.exe=\r\n"));
        putFile(ini, utf16);
        const QStringList before = stateOf(site.database());
        const auto r = site.run(link("20111001_patch"), "default yes\n", false);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.err.contains(ini + QStringLiteral(": [PatchFile] 20111001_patch.exe: 0xB0 바이트는 이 파일의 "
                                                        "인코딩(UTF-16)으로 쓸 수 없습니다.")))
            << r.err.toStdString();
        EXPECT_EQ(fileBytes(ini), utf16);
        EXPECT_EQ(fileBytes(saved), kept);
        EXPECT_EQ(stateOf(site.database()), before);
        putFile(ini, "[PatchFile]\r\n20111001_patch.exe=\r\n");
        EXPECT_EQ(site.run(link("20111001_patch"), "default yes\n", false).exitCode, 0);
        EXPECT_EQ(fileBytes(ini), "[PatchFile]\r\n20111001_patch.exe=C:\\\xB0.exe\r\n");
    }
}

// A full disk (each write, or the sync, of one file failing with ENOSPC through a preloaded
// seam) under the one-click and the backup-only role: the run ends with its error box and exit
// code 2, stderr names the file and the cause, the file is as it was and no temporary file is
// left beside it. The next start on a freed disk puts everything back.
TEST(RunIntegrity, AFullDiskLeavesTheSiteFilesWholeAndEndsTheRun) {
    DemoSite site;
    ASSERT_TRUE(readyForTheOneClick(site));
    const QString windows = site.serverDrive() + "/windows/";
    const QString history = site.serverDrive() + "/Tavix/Bin/BackupHistory.csv";
    putFile(windows + "PatchList.ini", kKoreanPatchList);
    ASSERT_EQ(site.run(link("BACKONLY"), "default yes\n", false).exitCode, 0);
    const QByteArray rows = fileBytes(history);
    ASSERT_TRUE(rows.contains("OneClick"));
    struct Case {
        const char* program;
        QString file;
        const char* call;
    } cases[] = {
        {"20111001_patch", windows + "PatchList.saved.ini", "write"},
        {"20111001_patch", windows + "PatchList.ini", "write"},
        {"20111001_patch", windows + "PatchList.ini", "fsync"},
        {"BACKONLY", history, "write"},
        {"BACKONLY", history, "fsync"},
    };
    const QDir::Filters all = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(c.program, c.file, c.call).toStdString());
        const QString folder = QFileInfo(c.file).absolutePath();
        const QByteArray old = fileBytes(c.file);
        QProcessEnvironment env;
        env.insert("LD_PRELOAD", binaryDir() + "/libfail_writes.so");
        env.insert("VIX_FAIL_PATH", QFileInfo(c.file).fileName());
        env.insert("VIX_FAIL_CALL", c.call);
        const auto r = site.run(link(c.program), "default yes\n", false, env);
        EXPECT_EQ(r.exitCode, 2);
        const QString said = c.file + ": " + QString::fromLocal8Bit(std::strerror(ENOSPC));
        EXPECT_TRUE(r.err.contains(said)) << r.err.toStdString();
        EXPECT_TRUE(boxesOf(r.log).value(boxesOf(r.log).size() - 1).startsWith("box error ok \"") &&
                    boxesOf(r.log).value(boxesOf(r.log).size() - 1).contains(said))
            << boxesOf(r.log).join('\n').toStdString();
        EXPECT_EQ(fileBytes(c.file), old);
        EXPECT_EQ(QDir(folder).entryList({".*"}, all), QStringList{});   // no temporary file
        EXPECT_EQ(fileBytes(windows + "PatchList.ini").contains("other_patch.exe=C:\\Tavix\\Bin\\other_patch.exe\r\n"), true);
    }
    EXPECT_EQ(fileBytes(history), rows);

    const auto freed = site.run(link("20111001_patch"), "default yes\n", false);
    EXPECT_EQ(freed.exitCode, 0) << freed.err.toStdString();
    EXPECT_EQ(fileBytes(windows + "PatchList.ini"), kKoreanPatchList);
    EXPECT_EQ(site.run(link("BACKONLY"), "default yes\n", false).exitCode, 0);
    EXPECT_TRUE(fileBytes(history).startsWith(rows));
}

// No file the program writes is written through a symbolic link: each link is refused with its
// path on stderr, and the file it points to stays as it was. PatchList.ini and its saved keys
// end the one-click before it changes anything; the UI script's log ends the program before
// anything runs; a linked statement log refuses the connection, as a log that cannot be written.
TEST(RunIntegrity, NoFileIsWrittenThroughALink) {
    DemoSite site;
    ASSERT_TRUE(readyForTheOneClick(site));
    const QString target = site.path() + "/elsewhere.txt";
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("20111001_patch.exe=kept\n");
    }
    const QString windows = site.serverDrive() + "/windows/";
    ASSERT_TRUE(QDir().mkpath(windows));
    const QString script = site.path() + "/linked.script";
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("close\n");
    }
    struct Case {
        QString file;
        const char* program;
        const char* setting;   // the environment setting that names the file, if any
        int exitCode;
    } cases[] = {
        {windows + "PatchList.ini", "20111001_patch", nullptr, 2},
        {windows + "PatchList.saved.ini", "20111001_patch", nullptr, 2},
        {script + ".log", "VIXFIELDADD", "TAVIX_UI_SCRIPT", 3},
        {site.path() + "/statements.log", "VIXFIELDADD", "TAVIX_STATEMENT_LOG", 1},
    };
    const QStringList before = stateOf(site.database());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        QFile::remove(c.file);   // the demo's own PatchList.ini
        ASSERT_TRUE(QFile::link(target, c.file));
        QProcessEnvironment env;
        if (c.setting) env.insert(c.setting, c.setting == QLatin1String("TAVIX_UI_SCRIPT") ? script : c.file);
        const auto r = site.run(link(c.program), c.program == QLatin1String("VIXFIELDADD") ? "close\n" : "default yes\n",
                                false, env);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.file + ": 링크입니다. 링크를 따라 쓰지 않습니다.")) << r.err.toStdString();
        EXPECT_TRUE(QFileInfo(c.file).isSymLink());
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("20111001_patch.exe=kept\n"));
        EXPECT_EQ(stateOf(site.database()), before);
        ASSERT_TRUE(QFile::remove(c.file));
    }
}

// The March drug tool on a clinic of its time (the demo site of release 201104, whose drug list
// has no psychotropic flag yet), started under its own name: the March list loaded and merged,
// the upper limits and prices corrected, the order lines re-priced, the visits of patients from
// 65 classified, the list written; a second start finds its run-log row and changes nothing.
TEST(Program, TheMarchDrugToolCorrectsUpperLimitsOnAClinicOfItsTimeOnce) {
    DemoSite site("201104");
    ASSERT_TRUE(site.ok());
    const QString tool = site.path() + "/VIX_TOOL_201103_01";
    ASSERT_TRUE(QFile::link(binaryDir() + "/vixfieldadd", tool));

    // Without the March drug run in the run log the tool says so and does nothing.
    const auto refused = site.run(tool, "default ok\n", false);
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_TRUE(refused.log.join('\n').contains(QStringLiteral("2011년03월01일 약가 작업이 안돼어 있습니다.")))
        << refused.log.join('\n').toStdString();

    ASSERT_TRUE(site.script(sourceDir() + "/tests/fixtures/demo_upper_limit.sql"));
    const QString data = site.serverDrive() + "/Tavix/Db/Data/";
    ASSERT_TRUE(QFile::remove(data + "tmp_yyaka20111001.dat"));   // the March release's list instead
    QFile list(data + "tmp_yyaka20110301.dat");
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    for (const char* row : {"641000010,20110301,01,02,1,2,급여,데모A정,1000", "642000020,20110301,01,02,1,2,급여,데모B정,103",
                            "643000030,20110301,01,02,1,2,급여,데모C정,500"})
        list.write(QByteArray(row) + ",,1,정,데모제약" + QByteArray(17, ',') + "\n");
    list.close();

    auto state = [&site] {
        return site.sql("select bcd_code, bcd_date, bcd_danga, bcd_maxdan from selfcd_danga "
                        "where bcd_code in ('A1', 'B1', 'C1') order by bcd_code, bcd_date") +
               site.sql("select owc_regno, owc_seq, owc_dan, owc_kum from ocswch2011 order by owc_regno, owc_seq") +
               site.sql("select ici_ch_date, ici_dan, ici_kum from cich2011 order by ici_ch_date") +
               site.sql("select onw_regno, onw_akyulgu from naewon where onw_kind = '10' order by onw_regno") +
               site.sql("select one_acteddate is not null as ended from utilmngr where one_verdate = '20110310'");
    };
    const auto r = site.run(tool, "default ok\n", false);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.log, (QStringList{QStringLiteral("window \"[Tavix]  Table & Field Add Util\" 388x147"), "close"}));
    const QStringList after = state();
    EXPECT_EQ(after, (QStringList{"bcd_code,bcd_date,bcd_danga,bcd_maxdan", "A1,20110101,1000,1000",
                                  "A1,20110301,1000,1000", "B1,20100101,103,103", "B1,20110301,103,103",
                                  "C1,20100101,500,500", "C1,20110301,500,500",
                                  // 0.5 x 7 x 103 = 360.5 -> 361; 1 x 3 x 103; 1 x 7 x 103
                                  "owc_regno,owc_seq,owc_dan,owc_kum", "101,1,14630,14630", "101,2,103,361",
                                  "102,1,103,309", "103,1,103,721",
                                  // January kept; February 2 x 3 x 103; March
                                  "ici_ch_date,ici_dan,ici_kum", "20110131,110,330", "20110215,103,618",
                                  "20110301,103,103",
                                  // 70 and 80 (manager number 001) classified, 64 kept
                                  "onw_regno,onw_akyulgu", "101,1", "102,9", "103,1", "ended", "1"}));
    QFile csv(site.serverDrive() + "/silgeorae.csv");
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QByteArray bytes = csv.readAll();
    EXPECT_TRUE(bytes.startsWith(QByteArray::fromHex("c4dab5e5") + ","));   // 코드 in CP949
    EXPECT_TRUE(bytes.endsWith("\r\nA1,641000010,,,,,,,,,,,\r\nB1,642000020,,,,,,,,,,,\r\n")) << bytes.toStdString();
    EXPECT_EQ(csv.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());

    const auto again = site.run(tool, "default ok\n", false);
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_EQ(again.log, r.log);
    EXPECT_EQ(state(), after);
}

namespace {

// The site's settings from the demo's settings.sh ("export NAME=VALUE" lines).
QProcessEnvironment demoSettings(const DemoSite& site) {
    QProcessEnvironment env;
    QFile f(site.path() + "/settings.sh");
    if (!f.open(QIODevice::ReadOnly)) return env;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (!line.startsWith("export ")) continue;
        const QString kv = QString::fromUtf8(line.mid(7));
        env.insert(kv.section('=', 0, 0), kv.section('=', 1));
    }
    return env;
}

// A command that runs the program it is given with the site's database folder on a small
// file system of its own, a little larger than what it holds, so that the run meets a full
// disk: a tmpfs mounted in a mount namespace of that command only (as root, or in a user
// namespace). With `leftKiB`, the disk is filled up to that much room left before the run.
// Empty when neither can be made here.
QStringList smallDiskCommand(const DemoSite& site, int leftKiB = 0) {
    const QString wrapper = site.path() + QStringLiteral("/small-disk-%1.sh").arg(leftKiB);
    QFile w(wrapper);
    w.open(QIODevice::WriteOnly | QIODevice::Truncate);
    w.write("#!/bin/sh\nset -e\n"
            "db=\"$TAVIX_DRIVE_C/Tavix/Db\"\nsave=$(mktemp -d)\ncp -a \"$db/.\" \"$save/\"\n"
            "size=$(( $(du -sk \"$db\" | cut -f1) + 384 ))\n"
            "mount -t tmpfs -o size=${size}k,mode=0700 tmpfs \"$db\"\n"
            "cp -a \"$save/.\" \"$db/\"\nrm -rf \"$save\"\n");
    if (leftKiB > 0)
        w.write(QStringLiteral("fallocate -l $(( ($(df -k --output=avail \"$db\" | tail -1) - %1) * 1024 )) \"$db/filler\"\n")
                    .arg(leftKiB)
                    .toUtf8());
    w.write("exec \"$@\"\n");
    w.close();
    QFile::setPermissions(wrapper, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    for (const QStringList& unshare : {QStringList{"-m"}, QStringList{"-r", "-m"}}) {
        QProcess probe;
        probe.start("unshare", unshare + QStringList{"sh", "-c", "mount -t tmpfs tmpfs /mnt"});
        if (probe.waitForFinished(10000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0)
            return QStringList{"unshare"} + unshare + QStringList{wrapper};
    }
    return {};
}

}  // namespace

// The failures a scheduler meets, each run unattended on a site ready for the one-click: the
// documented exit code, and the cause named on stderr with the role and the step.
TEST(UnattendedFailures, EachEndsWithItsCodeAndNamesItsCauseOnStderr) {
    DemoSite site("201110");
    ASSERT_TRUE(site.ok());
    const QString program = link("20111001_patch");
    auto expectOnStderr = [](const DemoSite::Run& r, int code, const QStringList& words) {
        EXPECT_EQ(r.exitCode, code) << r.err.toStdString();
        for (const QString& w : words) EXPECT_TRUE(r.err.contains(w)) << "missing \"" << w.toStdString() << "\" in:\n" << r.err.toStdString();
        // Every line on stderr is headed by the name the program was started under.
        static const QRegularExpression named(
            QStringLiteral("^(20111001_patch|DURLIB|ZOD_EDURER_AUTO|ZOD_EDURER|BACKONLY|VIXFIELDADD|VIX_TOOL_201110_01): "));
        for (const QString& line : r.err.split('\n', Qt::SkipEmptyParts))
            EXPECT_TRUE(named.match(line).hasMatch()) << "a line without the program's name: " << line.toStdString();
    };
    {
        SCOPED_TRACE("missing prerequisite");
        site.sql("UPDATE utilmngr SET one_verdate = '19990701' WHERE one_verdate = '20110701' AND one_vergubun = '20'");
        const auto r = site.run(program, "default yes\n", false);
        expectOnStderr(r, 2, {"20111001_patch: error box: 2011년07월01일", "role: one-click at once",
                              "the run waits for an earlier run (exit code 2): the one-click of release 2011-07-01 "
                              "(run-log row 20110701/20) has not run to its end here; start this run again after it: "
                              "2011년07월01일"});
        site.sql("UPDATE utilmngr SET one_verdate = '20110701' WHERE one_verdate = '19990701' AND one_vergubun = '20'");
    }
    {
        SCOPED_TRACE("bad setting");
        QProcessEnvironment env;
        env.insert("TAVIX_LOCK_TIMEOUT", "30s");
        expectOnStderr(site.run(program, "default yes\n", false, env), 1,
                       {"TAVIX_LOCK_TIMEOUT", "error box: DataBase Connection Error"});
    }
    {
        SCOPED_TRACE("missing release file");
        const QString file = site.serverDrive() + "/Tavix/Db/Data/yyaka20111001.dat";
        const QString aside = site.path() + "/yyaka20111001.dat";
        ASSERT_TRUE(QFile::rename(file, aside));
        const auto r = site.run(link("DURLIB"), "default yes\n", false);
        expectOnStderr(r, 5, {"DURLIB: DUR 라이브러리 구축작업 left undone, not ready: yyaka20*.dat",
                              "run-log row 20091216/45 stays open", "role: DUR list; step: DUR 코드매칭작업]",
                              "the run left work undone (exit code 5): yyaka20*.dat"});
        // A script with answers for the start box and the missing file's box only: the box that
        // says what was left undone, in place of the closing box, ends it the same way.
        expectOnStderr(site.run(link("DURLIB"), "ok\nok\n", false), 5,
                       {"the job ended with work left undone; no answer left for its box"});
        ASSERT_TRUE(QFile::rename(aside, file));
        EXPECT_EQ(site.run(link("DURLIB"), "default yes\n", false).exitCode, 0);
    }
    {
        SCOPED_TRACE("lock timeout");
        QProcessEnvironment env;
        env.insert("TAVIX_LOCK_TIMEOUT", "1");
        // Held until the run has ended, however long a loaded machine takes to reach its first write.
        LockHolder holder(site.database(), std::chrono::seconds(300));
        if (!holder.ok()) holder.release();
        ASSERT_TRUE(holder.ok());
        auto p = site.start(program, "default yes\n", false, env);
        const auto r = site.finish(*p);
        holder.release();
        expectOnStderr(r, 2, {"error box: 다른 작업이 데이터베이스를 잠그고 있어 기다리다가 작업을 멈췄습니다. / database is locked",
                              "role: one-click at once", "the run failed (exit code 2)"});
    }
    {
        SCOPED_TRACE("disk full");
        const QStringList smallDisk = smallDiskCommand(site);
        if (smallDisk.isEmpty()) {
            ADD_FAILURE() << "no small file system can be mounted here (neither as root nor in a user namespace)";
        } else {
            auto p = site.start(smallDisk.first(), "default yes\n", false, {}, "run.script", smallDisk.mid(1) + QStringList{program});
            const auto r = site.finish(*p);
            expectOnStderr(r, 2, {"error box: 데이터베이스 서버의 디스크 공간이 부족하여 작업을 멈췄습니다. / database or disk is full",
                                  "role: one-click at once; step: ", "the run failed (exit code 2)"});
        }
    }
    {
        // So full that the server cannot open its shared-memory file (SQLite's "disk I/O
        // error"): the same failure, though the connection is not made.
        SCOPED_TRACE("disk full at the start");
        const QStringList fullDisk = smallDiskCommand(site, 12);
        if (fullDisk.isEmpty()) {
            ADD_FAILURE() << "no small file system can be mounted here (neither as root nor in a user namespace)";
        } else {
            auto p = site.start(fullDisk.first(), "default yes\n", false, {}, "run.script", fullDisk.mid(1) + QStringList{program});
            const auto r = site.finish(*p);
            expectOnStderr(r, 2, {"error box: 데이터베이스 서버의 디스크 공간이 부족하여 작업을 멈췄습니다. / database or disk is full "
                                  "(disk I/O error: " + QString::fromLocal8Bit(std::strerror(ENOSPC)) +
                                      ") [role: one-click at once]",
                                  "the run failed (exit code 2): 데이터베이스 서버의 디스크 공간이 부족하여"});
            EXPECT_FALSE(r.err.contains("DataBase Connection Error")) << r.err.toStdString();
        }
    }
    const auto openRows = [&site](const char* date, const char* kind) {
        return site.sql(QStringLiteral("SELECT count(*) FROM utilmngr WHERE one_verdate = '%1' AND one_vergubun = '%2' "
                                       "AND (one_acteddate IS NULL OR one_acteddate = '')").arg(date, kind)).value(1);
    };
    {
        // Stopped while the one-click's bundle runs (its run-log row written, its next write
        // waiting on another program's lock): the signal's code, the run and step named, the
        // row left open; the next start does the run.
        const struct {
            int sig;
            const char* name;
        } signals[] = {{SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}, {SIGHUP, "SIGHUP"}};
        for (const auto& c : signals) {
            SCOPED_TRACE(c.name);
            const QString log = site.path() + "/statements.log";
            QFile::remove(log);
            QProcessEnvironment env;
            env.insert("TAVIX_STATEMENT_LOG", log);
            env.insert("TAVIX_LOCK_TIMEOUT", "60");
            auto p = site.start(program, "default yes\n", false, env);
            QElapsedTimer waited;
            waited.start();
            bool rowWritten = false;
            while (!rowWritten && waited.elapsed() < 120000 && p->state() != QProcess::NotRunning) {
                QFile f(log);
                if (f.open(QIODevice::ReadOnly)) {
                    const QByteArray text = f.readAll();
                    rowWritten = text.contains("insert into utilmngr") || text.contains("update utilmngr set one_acteddate = null");
                }
                if (!rowWritten) QThread::msleep(5);
            }
            ASSERT_TRUE(rowWritten) << "the one-click wrote no run-log row";
            LockHolder holder(site.database(), std::chrono::seconds(30));
            ASSERT_TRUE(holder.ok());
            QThread::msleep(300);
            ::kill(pid_t(p->processId()), c.sig);
            const auto r = site.finish(*p);
            expectOnStderr(r, 128 + c.sig,
                           {QStringLiteral("20111001_patch: stopped by %1 (exit code %2): the run \"").arg(c.name).arg(128 + c.sig),
                            "\" was stopped at the step \"", "its run-log row 20111001/20 stays open",
                            "[role: one-click at once]"});
            holder.release();
            EXPECT_EQ(openRows("20111001", "20"), "1");
        }
    }
    {
        SCOPED_TRACE("no display");
        for (const char* display : {"", ":97", "offscreen"}) {
            QProcess p;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            for (const char* k : {"TAVIX_UI_SCRIPT", "QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "DISPLAY"}) env.remove(k);
            // A display no server answers on; a screen no one sees.
            if (QByteArray(display) == "offscreen") env.insert("QT_QPA_PLATFORM", display);
            else if (*display) env.insert("DISPLAY", display);
            env.insert("TAVIX_DRIVE_C", site.serverDrive());
            env.insert("TAVIX_DB_PASSWORD_FILE", site.path() + "/password");
            p.setProcessEnvironment(env);
            QElapsedTimer t;
            t.start();
            p.start(program, {});
            ASSERT_TRUE(p.waitForFinished(60000));
            DemoSite::Run r;
            r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
            r.err = QString::fromUtf8(p.readAllStandardError());
            expectOnStderr(r, 6, {"20111001_patch: no display", "TAVIX_UI_SCRIPT", "\"default yes\""});
            EXPECT_FALSE(r.err.contains("QT_QPA_PLATFORM")) << r.err.toStdString();
            EXPECT_FALSE(r.err.contains("Reinstalling")) << "Qt's advice, wrong here: " << r.err.toStdString();
        }
    }
    {
        SCOPED_TRACE("no password setting");
        QProcessEnvironment env;
        env.insert("TAVIX_DB_PASSWORD_FILE", "");
        expectOnStderr(site.run(program, "default yes\n", false, env), 1,
                       {"PwdCall: no password setting was found: set TAVIX_DB_PASSWORD_FILE",
                        "DataBase Connection Error: the password provider gave no password"});
    }
    {
        SCOPED_TRACE("an unwritable statement log");
        QProcessEnvironment env;
        env.insert("TAVIX_STATEMENT_LOG", site.path() + "/no-such-folder/statements.log");
        expectOnStderr(site.run(program, "default yes\n", false, env), 1,
                       {"DataBase Connection Error: TAVIX_STATEMENT_LOG cannot be written: " + site.path() +
                        "/no-such-folder/statements.log"});
    }
    {
        // A fee list that cannot be read as rows, or gives none, is refused as a bad row is: the
        // load-error question, the work left undone naming why, the run-log row open.
        const QString file = site.serverDrive() + "/Tavix/Db/Data/tmp_ybsuga20111001.dat";
        QFile original(file);
        ASSERT_TRUE(original.open(QIODevice::ReadOnly));
        const QByteArray kept = original.readAll();
        original.close();
        const struct {
            QByteArray text;
            QString why;
        } bads[] = {
            {"AA157,\"20111001,01\n", "a quoted field is not closed (line 1 of the data file)"},
            {"AA157,\"2011\"1001,01\n", "text follows a closing quote (line 1 of the data file)"},
            {"AA157,20111001,01\nAA158,\xEA\xB0\x80,\xFF\n", "the file is neither UTF-8 nor CP949 text (line 2 of the data file)"},
            {"", QStringLiteral("행이 없는 파일")},
            {"\n\n", QStringLiteral("행이 없는 파일")},
        };
        for (const auto& bad : bads) {
            SCOPED_TRACE(bad.text.toStdString());
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(bad.text);
            f.close();
            site.sql("DELETE FROM utilmngr WHERE one_vergubun = '30'");
            const auto r = site.run(link("ZOD_EDURER_AUTO"), "default no\n", false);
            const QString named = "tmp_ybsuga20111001.dat (" + bad.why + ")";
            expectOnStderr(r, 5, {"left undone, not ready: " + named,
                                  "the run left work undone (exit code 5): " + named});
            EXPECT_TRUE(r.log.join('\n').contains(QStringLiteral("청구수가를 로딩하는중 오류가 발생하였습니다."))) << r.log.join('\n').toStdString();
            EXPECT_EQ(site.sql("SELECT count(*) FROM utilmngr WHERE one_vergubun = '30' AND one_acteddate IS NULL").value(1), "1");
        }
        ASSERT_TRUE(original.open(QIODevice::WriteOnly | QIODevice::Truncate));
        original.write(kept);
        original.close();
        site.sql("DELETE FROM utilmngr WHERE one_vergubun = '30'");
    }
    {
        SCOPED_TRACE("a client PC does nothing and says so");
        const auto r = site.run(program, "default yes\n", true);
        expectOnStderr(r, 0, {"one-click: nothing was done: this PC is not the database server PC"});
        for (const auto& [role, job] : {std::pair{"ZOD_EDURER", "unit-price conversion"},
                                        std::pair{"ZOD_EDURER_AUTO", "unit-price conversion"},
                                        std::pair{"BACKONLY", "backup"}}) {
            SCOPED_TRACE(role);
            expectOnStderr(site.run(link(role), "default ok\n", true), 0,
                           {QStringLiteral("%1: %2: nothing was done: this PC is not the database server PC").arg(role, job)});
        }
    }
    {
        SCOPED_TRACE("no optioninfo table: start-up ends at its error before the server-PC test");
        site.sql("ALTER TABLE optioninfo RENAME optioninfo_aside");
        const auto r = site.run(program, "default yes\n", false);
        site.sql("ALTER TABLE optioninfo_aside RENAME optioninfo");
        expectOnStderr(r, 2, {"error box: ", "optioninfo",
                              "one-click: nothing was done: start-up ended at an error before this PC was tested"});
        EXPECT_FALSE(r.err.contains("this PC is not the database server PC")) << r.err.toStdString();
    }
    {
        SCOPED_TRACE("no answer for the closing box of a finished one-click");
        const auto r = site.run(program, "", false);
        expectOnStderr(r, 7, {"the job ended; no answer left for its closing box", "원클릭 작업이 끝났습니다."});
        EXPECT_EQ(site.sql("SELECT count(*) FROM utilmngr WHERE one_verdate = '20111001' AND one_vergubun = '20' "
                           "AND one_acteddate <> ''").value(1), "1");
        EXPECT_EQ(site.run(program, "default yes\n", false).exitCode, 0);
    }
    // A run of `role` held to the modes of the site's files and folders: where the test runs as
    // root, with root's powers dropped.
    const auto heldToModes = [&site](const QString& role, const QString& script = QStringLiteral("default yes\n")) {
        const QStringList dropped{"--inh-caps=-all", "--ambient-caps=-all", "--bounding-set=-all", role};
        auto p = ::geteuid() == 0 ? site.start("setpriv", script, false, {}, "run.script", dropped)
                                  : site.start(role, script, false);
        return site.finish(*p);
    };
    const QString denied = QString::fromLocal8Bit(std::strerror(EACCES));
    const QFile::Permissions readOnlyFolder = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
                                              QFile::ReadOther | QFile::ExeOther;
    {
        // The folder of the database closed to this user (root's powers dropped, where the
        // test runs as root): the file is hidden, not missing, and the folder is named.
        SCOPED_TRACE("a database folder this user may not enter");
        const QString folder = site.serverDrive() + "/Tavix/Db";
        const QFile::Permissions mode = QFile::permissions(folder);
        ASSERT_TRUE(QFile::setPermissions(folder, QFile::Permissions()));
        const auto r = heldToModes(program);
        QFile::setPermissions(folder, mode);
        expectOnStderr(r, 1, {"DataBase Connection Error: Specified database cannot be read: " + site.database() +
                              ": " + denied + " (this user may not enter the folder " + folder + ")"});
        EXPECT_FALSE(r.err.contains("not found")) << r.err.toStdString();
    }
    {
        // As a user of the site's group to whom the lock and the database are open, but not
        // their folder: the database's journal files cannot be made beside it, and the folder
        // is named.
        SCOPED_TRACE("a database folder this user may not write");
        const QString folder = site.serverDrive() + "/Tavix/Db";
        const QFile::Permissions mode = QFile::permissions(folder);
        ASSERT_TRUE(QFile::setPermissions(folder, readOnlyFolder));
        const auto r = heldToModes(program);
        QFile::setPermissions(folder, mode);
        expectOnStderr(r, 1, {"DataBase Connection Error: attempt to write a readonly database (this user may not make "
                              "files in the folder " + folder + ", where the server keeps the database's journal files "
                              "beside it"});
    }
    {
        SCOPED_TRACE("a backup folder this user may not write");
        const QString backup = site.serverDrive() + "/Tavix/Db/Backup";
        const QFile::Permissions mode = QFile::permissions(backup);
        ASSERT_TRUE(QFile::setPermissions(backup, readOnlyFolder));
        const auto r = heldToModes(link("BACKONLY"));
        QFile::setPermissions(backup, mode);
        expectOnStderr(r, 2, {"Cannot create the backup directory '" + backup + "/",
                              "': " + denied + " (this user may not make folders in " + backup + ")"});
    }
    {
        // Root started with the clinic user's settings (sudo -E) finds that user's password
        // file: refused for its owner, which is named with what to do, not for its mode (0600).
        // A user other than root meets a file of root's.
        SCOPED_TRACE("a password file of another user");
        QString file = QStringLiteral("/etc/passwd");
        uid_t owner = 0;
        if (::geteuid() == 0) {
            file = site.path() + "/password-of-4321";
            owner = 4321;
            putFile(file, fileBytes(site.path() + "/password"));
            ASSERT_EQ(::chown(QFile::encodeName(file).constData(), owner, owner), 0);
            ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner));
        }
        const auto named = [](uid_t uid) {
            const struct passwd* pw = ::getpwuid(uid);
            return pw ? QStringLiteral("%1 (uid %2)").arg(QString::fromLocal8Bit(pw->pw_name)).arg(uid)
                      : QStringLiteral("uid %1").arg(uid);
        };
        QProcessEnvironment env;
        env.insert("TAVIX_DB_PASSWORD_FILE", file);
        const auto r = site.run(program, "default yes\n", false, env);
        expectOnStderr(r, 1, {"PwdCall: " + file + " refused: it belongs to " + named(owner) + ", not to this user " +
                                  named(::geteuid()) + ", and a password file is read by its owner alone; start the "
                                  "program as its owner, or set TAVIX_DB_PASSWORD_FILE to a password file of this "
                                  "user's own",
                              "DataBase Connection Error: the password provider gave no password"});
        EXPECT_FALSE(r.err.contains("others may read")) << r.err.toStdString();
        // This user's own file that others may read: its mode is the cause, and chmod the cure.
        const QString open = site.path() + "/password-0644";
        putFile(open, fileBytes(site.path() + "/password"));
        ASSERT_TRUE(QFile::setPermissions(open, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
        env.insert("TAVIX_DB_PASSWORD_FILE", open);
        expectOnStderr(site.run(program, "default yes\n", false, env), 1,
                       {"PwdCall: " + open + " refused: others may read or write it (mode 0644); make it this user's "
                        "alone (chmod 600)"});
    }
    {
        // Cut at the NUL, the password would be its first bytes only: refused by name, the
        // password never shown.
        SCOPED_TRACE("a NUL byte in the password file");
        const QByteArray password = fileBytes(site.path() + "/password").trimmed();
        const QString file = site.path() + "/password-nul";
        putFile(file, password + QByteArray("\0junk\n", 6));
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        QProcessEnvironment env;
        env.insert("TAVIX_DB_PASSWORD_FILE", file);
        const auto r = site.run(program, "default yes\n", false, env);
        expectOnStderr(r, 1, {"PwdCall: " + file + " refused: it holds a NUL byte",
                              "DataBase Connection Error: the password provider gave no password"});
        EXPECT_FALSE(r.err.contains(QString::fromUtf8(password))) << r.err.toStdString();
    }
    const QString noSpace = QString::fromLocal8Bit(std::strerror(ENOSPC));
    {
        // A statement log whose disk fills: named with the system's cause once, and the run
        // goes on without it.
        SCOPED_TRACE("a statement log on a full disk");
        QProcessEnvironment env;
        env.insert("TAVIX_STATEMENT_LOG", site.path() + "/statements-full.log");
        env.insert("LD_PRELOAD", binaryDir() + "/libfail_writes.so");
        env.insert("VIX_FAIL_PATH", "statements-full.log");
        const auto r = site.run(program, "default yes\n", false, env);
        expectOnStderr(r, 0, {"TAVIX_STATEMENT_LOG " + site.path() + "/statements-full.log: " + noSpace});
        EXPECT_FALSE(r.err.contains("Unknown error")) << r.err.toStdString();
    }
    {
        // The saved keys renamed into place, their folder not synced: the run fails as a failed
        // write does, saying that the file holds its new text; the next start ends well.
        SCOPED_TRACE("a folder that cannot be synced after the rename");
        const QString saved = site.serverDrive() + "/windows/PatchList.saved.ini";
        QFile::remove(saved);
        QProcessEnvironment env;
        env.insert("LD_PRELOAD", binaryDir() + "/libfail_writes.so");
        env.insert("VIX_FAIL_PATH", site.serverDrive() + "/windows");
        env.insert("VIX_FAIL_CALL", "folder-fsync");
        const auto r = site.run(program, "default yes\n", false, env);
        expectOnStderr(r, 2, {"the run failed (exit code 2): " + saved + ": ",
                              "the file holds its new text, but its folder could not be synced (" + noSpace +
                                  "): the change may not survive a power loss"});
        EXPECT_FALSE(r.err.contains("Unable to write")) << r.err.toStdString();
        EXPECT_TRUE(fileBytes(saved).startsWith("[PatchFile]"));
        EXPECT_EQ(site.run(program, "default yes\n", false).exitCode, 0);
    }
    {
        // The box of a task that leaves its work undone ends the run as work left undone, also
        // where the script has no answer for it; on a site before the 2011-10 one-click the
        // warning of the missing one-click, after which the tool goes on, takes none either.
        SCOPED_TRACE("a certification number unset, whatever the script holds");
        const QString tool = link("VIX_TOOL_201110_01");
        QProcessEnvironment env = demoSettings(site);
        env.insert("TAVIX_CERTNO_082_22", "");
        for (const bool oneClickRan : {true, false}) {
            SCOPED_TRACE(oneClickRan ? "after the 2011-10 one-click" : "before the 2011-10 one-click");
            if (!oneClickRan)
                site.sql("UPDATE utilmngr SET one_verdate = '19991001' WHERE one_verdate = '20111001' AND one_vergubun = '20'");
            for (const char* script : {"default yes\n", "close\n", "no\n", ""}) {
                SCOPED_TRACE(script);
                const auto r = site.run(tool, script, false, env);
                expectOnStderr(r, 5, {"not ready: TAVIX_CERTNO_082_22", "run-log row 20111005/25 stays open"});
                EXPECT_EQ(r.err.contains("warning (error box, the run goes on): 2011년10월01일 원클릭 작업이 안돼어 있습니다."),
                          !oneClickRan) << r.err.toStdString();
                EXPECT_EQ(openRows("20111005", "25"), "1");
            }
            EXPECT_EQ(site.run(tool, "default yes\n", false, demoSettings(site)).exitCode, 0);
            EXPECT_EQ(openRows("20111005", "25"), "0");
            if (!oneClickRan)
                site.sql("UPDATE utilmngr SET one_verdate = '20111001' WHERE one_verdate = '19991001' AND one_vergubun = '20'");
        }
    }
    {
        // The README's example, run as written from a checkout whose demo site ./run.sh made.
        SCOPED_TRACE("the UI-script example of the README");
        QFile readme(sourceDir() + "/README.md");
        ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(readme.readAll());
        const qsizetype section = text.indexOf("\n## Unattended runs");
        const qsizetype from = text.indexOf("```sh\n", section) + 6;
        ASSERT_GT(section, 0);
        const QString example = text.mid(from, text.indexOf("```", from) - from);
        ASSERT_TRUE(example.contains("build/20111001_patch")) << example.toStdString();
        QTemporaryDir checkout;
        ASSERT_TRUE(QFile::link(binaryDir(), checkout.filePath("build")));
        ASSERT_TRUE(QFile::link(site.path(), checkout.filePath("demo")));
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString& k : env.keys())
            if (k.startsWith("TAVIX_") || k == "DISPLAY" || k == "WAYLAND_DISPLAY") env.remove(k);
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(checkout.path());
        p.start("sh", {"-c", example});
        ASSERT_TRUE(p.waitForFinished(120000));
        DemoSite::Run r;
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.err = QString::fromUtf8(p.readAllStandardError());
        expectOnStderr(r, 0, {});
        EXPECT_TRUE(fileBytes(checkout.filePath("answers.script.log")).contains("원클릭 작업이 끝났습니다."));
    }
    const QString data = site.serverDrive() + "/Tavix/Db/Data/";
    const QString today = QDate::currentDate().toString("yyyyMMdd");
    {
        // A line list the program reads itself is refused as every release list: a file in
        // UTF-16 (named so, with how to mend it), or a link out of the data folder, names the
        // file and line and puts no code.
        SCOPED_TRACE("a line list in UTF-16 or linked out of the data folder");
        const QString list = data + "selfcd20080701.dat";
        const QByteArray kept = fileBytes(list);
        QByteArray utf16("\xFF\xFE");
        for (const char c : QByteArray("D1000\r\n")) utf16 += QByteArray(1, c) + '\0';
        putFile(list, utf16);
        const QString script = QStringLiteral("tick chk200807suga\nclick btnAddTable2008\ndefault yes\n");
        expectOnStderr(site.run(link("VIXFIELDADD"), script, false), 5,
                       {QStringLiteral("the run left work undone (exit code 5): selfcd20080701.dat (1번째 줄: "
                                       "UTF-16으로 저장된 파일입니다. UTF-8이나 CP949로 바꿔 저장하십시오(예: iconv -f "
                                       "UTF-16 -t UTF-8))")});
        EXPECT_EQ(openRows(today.toLatin1().constData(), "10"), "1");
        putFile(site.path() + "/outside.dat", "D1000\n");
        ASSERT_TRUE(QFile::remove(list) && QFile::link(site.path() + "/outside.dat", list));
        expectOnStderr(site.run(link("VIXFIELDADD"), script, false), 5,
                       {QStringLiteral("the run left work undone (exit code 5): selfcd20080701.dat (데이터 폴더 밖의 "
                                       "파일을 가리키는 링크입니다)")});
        EXPECT_EQ(site.sql("SELECT count(*) FROM selfcd WHERE bsc_code = 'D1000'").value(1), "0");
        ASSERT_TRUE(QFile::remove(list));
        putFile(list, kept);
    }
    const auto stopAt = [&site](const QString& program, const QString& script, const char* text) {
        QProcessEnvironment env;
        env.insert("LD_PRELOAD", binaryDir() + "/libvix_kill_point.so");
        env.insert("TAVIX_STATEMENT_LOG", site.path() + "/stopped.log");
        env.insert("VIX_KILL_AT", text);
        env.insert("VIX_KILL_SIGNAL", "TERM");
        QFile::remove(site.path() + "/stopped.log");
        return site.run(program, script, false, env);
    };
    {
        SCOPED_TRACE("a stop during the year tables names the step");
        expectOnStderr(stopAt(link("VIXFIELDADD"),
                              "tick chkYearAdd\nset edtGijunYear 2011\nset edtDaeYear 2012\nclick btnAddTable2008\n"
                              "default yes\n",
                              "2012"),
                       143, {QStringLiteral("was stopped at the step \"기준연도 2011 -> 대상연도 2012 (chkYearAdd)\"")});
    }
    {
        SCOPED_TRACE("a stop of the one-click before its bundle writes its row");
        expectOnStderr(stopAt(program, "default yes\n", "sa_conn_info"), 143,
                       {QStringLiteral("the run \"원클릭 작업\" was stopped before its first step; its run-log row "
                                       "20111001/20 was not written yet, the next start does the run")});
    }
    {
        SCOPED_TRACE("a run lock another run holds");
        const QString lock = QFileInfo(site.database()).canonicalFilePath() + ".upgrade.lock";
        const int fd = ::open(QFile::encodeName(lock).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
        for (const char* script : {"default yes\n", ""})
            expectOnStderr(site.run(program, script, false), 4,
                           {"20111001_patch: another run is changing the database (exit code 4): another run of this "
                            "program holds the run lock " + lock + "; start this run again after it has ended"});
        ::close(fd);
    }
}

namespace {

// Every row of the tables, each value as stored, NULL told from the text.
QStringList tableRows(const QString& file, std::initializer_list<const char*> tables) {
    QStringList out;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return {"unreadable"};
    for (const char* table : tables) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, QStringLiteral("SELECT * FROM %1").arg(QLatin1String(table)).toUtf8().constData(), -1, &st,
                           nullptr);
        while (st && sqlite3_step(st) == SQLITE_ROW) {
            QStringList row{QLatin1String(table)};
            for (int i = 0; i < sqlite3_column_count(st); ++i)
                row << (sqlite3_column_type(st, i) == SQLITE_NULL
                            ? QStringLiteral("NULL")
                            : "'" + QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i))) + "'");
            out << row.join(',');
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    out.sort();
    return out;
}

// Every row of the own codes and their prices.
QStringList ownCodeRows(const QString& file) { return tableRows(file, {"selfcd", "selfcd_danga"}); }

// The own-code rows of `got` that `want` lacks ("+") and those it has that `got` lacks ("-").
QString rowsDiff(const QStringList& want, const QStringList& got) {
    QStringList diff;
    for (const QString& l : got)
        if (!want.contains(l)) diff << "+ " + l;
    for (const QString& l : want)
        if (!got.contains(l)) diff << "- " + l;
    return diff.join('\n');
}

}  // namespace

// The inpatient five-tier own codes of the first 2010 preparation tool, stopped by SIGKILL and
// by SIGTERM right after an own code went in, then started again: the own codes and their
// prices end as the unstopped run leaves them, and the stop left no code without its price
// row. An own code that a run of an earlier build left without its price row (same code, claim
// code and date as its fee row) gets it; a site's own code without a price stays so.
TEST(RunIntegrity, AStopBetweenAnOwnCodeAndItsPriceRowEndsOnTheNextStartAsAnUnstoppedRun) {
    const QString tool = QStringLiteral("VIX_TOOL_201001_01");
    const QString script = QStringLiteral("default yes\n");
    // Two more fee codes of the five tiers beside the demo's AB100, and a site's own code of one
    // of them under another claim code, without a price row.
    QByteArray fees;
    for (const char* table : {"ysuga", "ysuga2"})
        for (const char* row : {"'AB200', '02', '06', 'ward 2', 41000", "'AR300', '20', '01', 'ward 3', 12000"})
            fees += QByteArray("INSERT INTO ") + table +
                    " (bys_code, bys_hang, bys_mok, bys_name, bys_danga, bys_date, bys_gubun1, bys_gubun2, bys_gajum) "
                    "VALUES (" + row + ", '20100101', '1', '1', 0)\ngo\n";
    const QByteArray siteCode = "INSERT INTO selfcd (bsc_code, bsc_fdate, bsc_edi, bsc_name, bsc_tdate) "
                                "VALUES ('AB200', '20100101', 'XAB200', 'site', '99991231')\ngo\n";
    // Order lines of the five-tier codes, copies of the demo's line: the clean-up of unused own
    // codes later in the tool keeps the own codes made of them.
    const auto ordered = [](const DemoSite& site) {
        const QStringList columns =
            site.sql("SELECT cname FROM syscolumns WHERE tname = 'ocswch2009' ORDER BY colno").mid(1);
        QByteArray lines;
        int seq = 900;
        for (const char* code : {"AB100", "AR300"}) {
            QStringList values = columns;
            values.replace(columns.indexOf("owc_seq"), QString::number(++seq));
            values.replace(columns.indexOf("owc_code"), QStringLiteral("'%1'").arg(QLatin1String(code)));
            values.replace(columns.indexOf("owc_edi_code"), QStringLiteral("'%1'").arg(QLatin1String(code)));
            lines += ("INSERT INTO ocswch2009 (" + columns.join(',') + ") SELECT " + values.join(',') +
                      " FROM ocswch2009 WHERE owc_code = 'AA154'\ngo\n")
                         .toUtf8();
        }
        return lines;
    };
    const auto ready = [&](const DemoSite& site) {
        return site.ok() && QFile::link(binaryDir() + "/vixfieldadd", site.path() + "/" + tool) &&
               site.statements(fees + siteCode + ordered(site));
    };
    const QString unpriced = QStringLiteral(
        "SELECT bsc_code FROM selfcd WHERE NOT EXISTS (SELECT 1 FROM selfcd_danga WHERE bcd_code = bsc_code) ORDER BY 1");

    DemoSite plain("201001");
    ASSERT_TRUE(ready(plain));
    const QStringList before = plain.sql(unpriced);
    ASSERT_TRUE(before.contains("AB200"));
    const auto whole = plain.run(plain.path() + "/" + tool, script, false, demoSettings(plain));
    ASSERT_EQ(whole.exitCode, 0) << whole.err.toStdString();
    const QStringList want = ownCodeRows(plain.database());
    ASSERT_EQ(want.filter(QRegularExpression("^selfcd_danga,'(AB100|AR300)',")).size(), 2) << want.join('\n').toStdString();
    ASSERT_EQ(plain.sql(unpriced), before);

    const struct {
        const char* signal;
        int exitCode;
    } stops[] = {{"KILL", -1}, {"TERM", 143}};
    for (const auto& stop : stops) {
        SCOPED_TRACE(stop.signal);
        DemoSite site("201001");
        ASSERT_TRUE(ready(site));
        QProcessEnvironment env = demoSettings(site);
        env.insert("TAVIX_STATEMENT_LOG", site.path() + "/statements.log");
        env.insert("LD_PRELOAD", binaryDir() + "/libvix_kill_point.so");
        // The second five-tier code: the first one and its price are in, the second code too.
        env.insert("VIX_KILL_AT", "INSERT INTO selfcd (bsc_code,bsc_fdate,bsc_mngrno,bsc_edi,bsc_name,bsc_hang,");
        env.insert("VIX_KILL_AT_NTH", "2");
        env.insert("VIX_KILL_SIGNAL", stop.signal);
        const QStringList pre = ownCodeRows(site.database());
        const auto stopped = site.run(site.path() + "/" + tool, script, false, env);
        ASSERT_EQ(stopped.exitCode, stop.exitCode) << stopped.err.toStdString();
        EXPECT_EQ(site.sql(unpriced), before);
        // The code the stopped run made whole loses its price row, as a run of an earlier build
        // stopped between the two rows left it.
        QString made;
        for (const QString& row : ownCodeRows(site.database()))
            if (row.startsWith("selfcd_danga,") && !pre.contains(row)) made = row.section(',', 1, 1).remove('\'');
        ASSERT_FALSE(made.isEmpty()) << "stopped before the first code was made";
        ASSERT_TRUE(site.statements("DELETE FROM selfcd_danga WHERE bcd_code = '" + made.toUtf8() + "'\n"));
        const auto again = site.run(site.path() + "/" + tool, script, false, demoSettings(site));
        EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
        const QStringList got = ownCodeRows(site.database());
        EXPECT_TRUE(got == want) << rowsDiff(want, got).toStdString();
        EXPECT_EQ(site.sql(unpriced), before);
    }
}

namespace {

// A run stopped by `signal` (KILL or TERM) right after the `nth` statement that holds `at`:
// the environment for it, the statement log in the site's folder.
QProcessEnvironment stopAfter(const DemoSite& site, const char* at, int nth, const char* signal) {
    QProcessEnvironment env = demoSettings(site);
    env.insert("TAVIX_STATEMENT_LOG", site.path() + "/stopped.log");
    env.insert("LD_PRELOAD", binaryDir() + "/libvix_kill_point.so");
    env.insert("VIX_KILL_AT", QString::fromUtf8(at));
    env.insert("VIX_KILL_AT_NTH", QString::number(nth));
    env.insert("VIX_KILL_SIGNAL", QString::fromLatin1(signal));
    return env;
}

// Starts `program` once on `site` with its settings: success where the site was made and the
// run ended with exit code 0.
::testing::AssertionResult ranOnce(const DemoSite& site, const QString& program, const QString& script) {
    if (!site.ok()) return ::testing::AssertionFailure() << "the demo site was not made";
    const auto r = site.run(program, script, false, demoSettings(site));
    if (r.exitCode != 0) return ::testing::AssertionFailure() << "exit code " << r.exitCode << ": " << r.err.toStdString();
    return ::testing::AssertionSuccess();
}

// Starts `program` on `site` stopped by `signal` right after the `nth` statement that holds
// `at`, then starts it again with `again` (the site's settings where empty): the second start's
// outcome. A stop that does not come as asked fails the test, and the outcome's exit code is -2.
DemoSite::Run stopAndStartAgain(const DemoSite& site, const QString& program, const QString& script, const char* at,
                                int nth, const char* signal, const QProcessEnvironment& again = {}) {
    const auto stopped = site.run(program, script, false, stopAfter(site, at, nth, signal));
    const int stoppedCode = QLatin1String(signal) == QLatin1String("KILL") ? -1 : 143;
    EXPECT_EQ(stopped.exitCode, stoppedCode) << stopped.err.toStdString();
    if (stopped.exitCode != stoppedCode) return {-2, {}, stopped.err};
    return site.run(program, script, false, again.isEmpty() ? demoSettings(site) : again);
}

}  // namespace

// The 2011-01 bundle dates the own disease codes without a complete mark from 1999-01-01 and
// then carries the national marks into them; an own code whose mark the 2011 list takes away
// keeps its own start of validity. Stopped while it carries the marks, or in a later box, and
// started again, the bundle leaves the own codes as its unstopped run: it does not date that
// code anew from 1999. No table of the marks is left behind.
TEST(RunIntegrity, AStopAfterTheDiseaseBoxRestartsToTheUnstoppedRunsOwnCodes) {
    // SS1 on A000, complete and valid from 2008, whose national row has no complete mark; its
    // twin SS3 under I420 complete from 2005; SS4 on I420 without mark or dates.
    const QByteArray rows =
        "INSERT INTO selfsang (bss_code, bss_mngrno, bss_edi, bss_name, bss_perfect, bss_perdate1, bss_perdate2, "
        "bss_deldate) VALUES ('SS1', '1', 'A000', 'cholera', 'Y', '20080101', '99991231', '')\ngo\n"
        "INSERT INTO selfsang (bss_code, bss_mngrno, bss_edi, bss_name, bss_perfect, bss_perdate1, bss_perdate2, "
        "bss_deldate) VALUES ('SS3', '1', 'I420', 'heart', 'Y', '20050101', '99991231', '')\ngo\n"
        "INSERT INTO selfsang (bss_code, bss_mngrno, bss_edi, bss_name) VALUES ('SS4', '1', 'I420', 'heart 2')\ngo\n";
    const QString program = link("SONECLICK20111001");
    const QString script = QStringLiteral("default yes\nclick One20110101\n");
    DemoSite base("201101");
    ASSERT_TRUE(base.ok());
    ASSERT_TRUE(base.statements(rows));

    DemoSite plain("201101", &base);
    ASSERT_TRUE(ranOnce(plain, program, script));
    const QStringList want = tableRows(plain.database(), {"selfsang"});
    ASSERT_EQ(plain.sql("SELECT bss_code, bss_perfect, bss_perdate1 FROM selfsang WHERE bss_code LIKE 'SS%' ORDER BY 1"),
              QStringList({"bss_code,bss_perfect,bss_perdate1", "SS1,,20080101", "SS3,,20050101", "SS4,,19990101"}));

    const struct {
        const char* what;
        const char* at;   // the statement the run is stopped after
        int nth;
    } stops[] = {
        {"while the marks are carried over", "UPDATE selfsang SET bss_perfect = ", 1},
        {"in the V-code box after it", "  bss_chkvcode = ''", 1},
    };
    for (const auto& stop : stops)
        for (const char* signal : {"KILL", "TERM"}) {
            SCOPED_TRACE(std::string(stop.what) + ", SIG" + signal);
            DemoSite site("201101", &base);
            ASSERT_TRUE(site.ok());
            const auto again = stopAndStartAgain(site, program, script, stop.at, stop.nth, signal);
            EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
            const QStringList got = tableRows(site.database(), {"selfsang"});
            EXPECT_TRUE(got == want) << rowsDiff(want, got).toStdString();
            EXPECT_EQ(site.sql("SELECT count(*) AS n FROM systable WHERE table_name LIKE 'utilmngr_run_%'"),
                      QStringList({"n", "0"}));
        }
}

// The second 2010 tool converts the fee list: an own code whose price row at a list date was
// there takes that row's name; at a date where the conversion adds the price row, the name
// stays. Two own codes of claim code AA154, one under a name of its own, and the 2009 fee row
// under an older name: the unstopped run leaves them the 2009 name. Stopped in the material
// list's load after that, and started again, the tool gives them no other name (converted
// again, they would take the names of the rows it added).
TEST(RunIntegrity, AStopAfterTheFeeConversionRestartsToTheUnstoppedRunsNames) {
    const QString tool1 = QStringLiteral("VIX_TOOL_201001_01"), tool2 = QStringLiteral("VIX_TOOL_201001_02");
    const QByteArray rows =
        "INSERT INTO selfcd (bsc_code, bsc_fdate, bsc_mngrno, bsc_edi, bsc_name, bsc_gubun2, bsc_gubun3, bsc_tdate) "
        "VALUES ('AA154B', '20090101', '001', 'AA154', 'second', '1', '0', '99991231')\ngo\n"
        "INSERT INTO selfcd_danga (bcd_code, bcd_edi, bcd_date, bcd_mngrno, bcd_danga, bcd_idanga) "
        "VALUES ('AA154B', 'AA154', '20090101', '001', 1200, 0)\ngo\n"
        "UPDATE ysuga SET bys_name = 'first visit 2009' WHERE bys_code = 'AA154' AND bys_date = '20090101'\ngo\n"
        "UPDATE ysuga2 SET bys_name = 'first visit 2009' WHERE bys_code = 'AA154' AND bys_date = '20090101'\ngo\n";
    // The tools' links, made in the first site and copied with it.
    const auto linked = [&](const DemoSite& site) {
        for (const QString& tool : {tool1, tool2})
            if (!QFileInfo::exists(site.path() + "/" + tool) &&
                !QFile::link(binaryDir() + "/vixfieldadd", site.path() + "/" + tool))
                return false;
        return site.ok();
    };
    DemoSite base("201001");
    ASSERT_TRUE(linked(base));
    const auto first = base.run(base.path() + "/" + tool1, "default yes\n", false, demoSettings(base));
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    ASSERT_TRUE(base.statements(rows));

    DemoSite plain("201001", &base);
    ASSERT_TRUE(linked(plain));
    const auto whole = plain.run(plain.path() + "/" + tool2, "default yes\n", false, demoSettings(plain));
    ASSERT_EQ(whole.exitCode, 0) << whole.err.toStdString();
    const QStringList want = ownCodeRows(plain.database());
    EXPECT_EQ(plain.sql("SELECT bsc_code, bsc_name FROM selfcd WHERE bsc_edi = 'AA154' ORDER BY 1"),
              QStringList({"bsc_code,bsc_name", "AA154,first visit 2009", "AA154B,first visit 2009"}));

    for (const char* signal : {"KILL", "TERM"}) {
        SCOPED_TRACE(signal);
        DemoSite site("201001", &base);
        ASSERT_TRUE(linked(site));
        const auto again =
            stopAndStartAgain(site, site.path() + "/" + tool2, "default yes\n", "CREATE INDEX yjaeryo_idx1", 1, signal);
        EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
        const QStringList got = ownCodeRows(site.database());
        EXPECT_TRUE(got == want) << rowsDiff(want, got).toStdString();
    }
}

namespace {

// The library that starts a program a day later than the clock says, where it is installed.
QString fakeTimeLibrary() {
    for (const char* path : {"/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1", "/usr/lib/faketime/libfaketime.so.1"})
        if (QFileInfo::exists(QLatin1String(path))) return QLatin1String(path);
    return {};
}

QProcessEnvironment nextDay(const DemoSite& site) {
    QProcessEnvironment env = demoSettings(site);
    env.insert("LD_PRELOAD", fakeTimeLibrary());
    env.insert("FAKETIME", "+1d");
    return env;
}

// The 2011 disease release's tables, and a site's objects of the names the program's own work
// tables bear or bore.
const std::initializer_list<const char*> kDiseaseTables = {
    "selfsang", "ysang", "ysang_old", "nanchisang", "vcode", "sangvcode", "utilmngr_done", "utilmngr_run_000000000000"};

// Own disease codes and site objects named like the run's own: SS1 on A000, complete and valid
// from 2008, whose national row has no complete mark; SS5 on M1300, which the 2011 list closes;
// twins SS3 and SS4 on I420, one complete from 2005, one without mark or dates.
const QByteArray kDiseaseRows =
    "INSERT INTO selfsang (bss_code, bss_mngrno, bss_edi, bss_name, bss_perfect, bss_perdate1, bss_perdate2, "
    "bss_deldate) VALUES ('SS1', '1', 'A000', 'cholera', 'Y', '20080101', '99991231', '')\ngo\n"
    "INSERT INTO selfsang (bss_code, bss_mngrno, bss_edi, bss_name, bss_perfect, bss_perdate1, bss_perdate2, "
    "bss_deldate) VALUES ('SS3', '1', 'I420', 'heart', 'Y', '20050101', '99991231', '')\ngo\n"
    "INSERT INTO selfsang (bss_code, bss_mngrno, bss_edi, bss_name) VALUES ('SS4', '1', 'I420', 'heart 2')\ngo\n"
    "INSERT INTO selfsang (bss_code, bss_mngrno, bss_edi, bss_name, bss_perfect, bss_perdate1, bss_perdate2, "
    "bss_deldate) VALUES ('SS5', '1', 'M1300', 'polyarthritis', '', '20080101', '99991231', '')\ngo\n"
    "CREATE TABLE utilmngr_done (ond_run varchar(120) NOT NULL, ond_step varchar(120) NOT NULL, "
    "ond_memo varchar(10) NOT NULL, PRIMARY KEY (ond_run, ond_step))\ngo\n"
    "CREATE TABLE utilmngr_run_000000000000 (kpt_step varchar(200) NOT NULL, kpt_key varchar(400) NOT NULL, "
    "kpt_value varchar(400) NULL, PRIMARY KEY (kpt_step, kpt_key))\ngo\n"
    "INSERT INTO utilmngr_run_000000000000 VALUES ('', '', 'run 0000000000ff 20110101/20')\ngo\n"
    "INSERT INTO utilmngr_run_000000000000 VALUES ('Load_Sang2011 selfsang', '', 'kept')\ngo\n"
    "CREATE VIEW site_marks AS SELECT ond_run FROM utilmngr_done\ngo\n";

// The run's own work tables left behind; the site's objects of such names must stay (3 of them).
QStringList memoriesLeft(const DemoSite& site) {
    return site.sql("SELECT count(*) AS n FROM systable WHERE table_name LIKE 'utilmngr_run_%' "
                    "AND table_name <> 'utilmngr_run_000000000000'");
}
QStringList siteObjectsLikeOurs(const DemoSite& site) {
    return site.sql("SELECT count(*) AS n FROM systable WHERE table_name IN "
                    "('utilmngr_done', 'site_marks', 'utilmngr_run_000000000000')");
}

}  // namespace

// The 2011-01 bundle started without one of its disease lists ends 5 naming the list, and the
// boxes after it run over the old list; started again once the list is there, it gives what
// one run that had the list gives: the V-codes of the new list, SS5 closed, K358 made, and SS1
// keeping its own start of validity. Stopped after the V-code table's drop, it restarts to the
// same rows. The site's table utilmngr_done, its view over it and its table named like the
// run's own work table are left as they were, and nothing of the run's own is left.
TEST(RunIntegrity, AListCopiedInAfterTheFirstStartGivesWhatOneRunWithItGives) {
    const QString program = link("SONECLICK20111001");
    const QString script = QStringLiteral("default yes\nclick One20110101\n");
    DemoSite base("201101");
    ASSERT_TRUE(base.ok());
    ASSERT_TRUE(base.statements(kDiseaseRows));

    DemoSite plain("201101", &base);
    ASSERT_TRUE(ranOnce(plain, program, script));
    const QStringList want = tableRows(plain.database(), kDiseaseTables);
    ASSERT_EQ(siteObjectsLikeOurs(plain), QStringList({"n", "3"}));
    ASSERT_EQ(plain.sql("SELECT bss_code, bss_perfect, bss_perdate1, bss_perdate2 FROM selfsang "
                        "WHERE bss_code IN ('SS1', 'SS5', 'K358') ORDER BY 1"),
              QStringList({"bss_code,bss_perfect,bss_perdate1,bss_perdate2", "K358,Y,20110101,99991231",
                           "SS1,,20080101,99991231", "SS5,,19990101,20101231"}));
    ASSERT_EQ(plain.sql("SELECT byb_code, byb_vcode FROM ysang WHERE byb_vcode <> '' ORDER BY 1, 2"),
              QStringList({"byb_code,byb_vcode", "D560,V232", "E700,V123", "G700,V193", "I420,V127"}));

    // Each list missing, and each cut to nothing (a copy broken off).
    for (const char* list : {"ysang2011.dat", "anchisang2011.dat"})
        for (const bool emptied : {false, true}) {
            SCOPED_TRACE(std::string(list) + (emptied ? " emptied" : " missing"));
            DemoSite site("201101", &base);
            ASSERT_TRUE(site.ok());
            const QString file = site.serverDrive() + "/Tavix/Db/Data/" + QLatin1String(list);
            ASSERT_TRUE(QFile::rename(file, file + ".away"));
            if (emptied) QFile(file).open(QIODevice::WriteOnly);
            const auto without = site.run(program, script, false, demoSettings(site));
            ASSERT_EQ(without.exitCode, 5) << without.err.toStdString();
            EXPECT_TRUE(without.err.contains(QLatin1String(list))) << without.err.toStdString();
            QFile::remove(file);
            ASSERT_TRUE(QFile::rename(file + ".away", file));
            const auto with = site.run(program, script, false, demoSettings(site));
            EXPECT_EQ(with.exitCode, 0) << with.err.toStdString();
            const QStringList got = tableRows(site.database(), kDiseaseTables);
            EXPECT_TRUE(got == want) << rowsDiff(want, got).toStdString();
            EXPECT_EQ(memoriesLeft(site), QStringList({"n", "0"}));
            EXPECT_EQ(siteObjectsLikeOurs(site), QStringList({"n", "3"}));
        }
    for (const char* signal : {"KILL", "TERM"}) {
        SCOPED_TRACE(signal);
        DemoSite site("201101", &base);
        ASSERT_TRUE(site.ok());
        const auto again = stopAndStartAgain(site, program, script, "drop table sangvcode", 1, signal);
        EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
        const QStringList got = tableRows(site.database(), kDiseaseTables);
        EXPECT_TRUE(got == want) << rowsDiff(want, got).toStdString();
        EXPECT_EQ(memoriesLeft(site), QStringList({"n", "0"}));
        EXPECT_EQ(siteObjectsLikeOurs(site), QStringList({"n", "3"}));
    }
}

// An own code whose update the site refuses (its unique index over the twins' claim code and
// deletion date) leaves the 2011-01 bundle undone, naming the code; its next starts date no
// own code anew from the marks the first one took away, and once the site drops its index the
// bundle ends as one run without the index.
TEST(RunIntegrity, ARefusedOwnCodeLeavesTheOtherOwnCodesAsOneRunLeavesThem) {
    const QString program = link("SONECLICK20111001");
    const QString script = QStringLiteral("default yes\nclick One20110101\n");
    DemoSite base("201101");
    ASSERT_TRUE(base.ok());
    ASSERT_TRUE(base.statements(kDiseaseRows));

    DemoSite plain("201101", &base);
    ASSERT_TRUE(ranOnce(plain, program, script));
    const QStringList want = tableRows(plain.database(), {"selfsang"});

    DemoSite site("201101", &base);
    ASSERT_TRUE(site.ok());
    ASSERT_TRUE(site.statements("CREATE UNIQUE INDEX site_twins ON selfsang (bss_edi, bss_deldate)\ngo\n"));
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        const auto refused = site.run(program, script, false, demoSettings(site));
        EXPECT_EQ(refused.exitCode, 5) << refused.err.toStdString();
        EXPECT_TRUE(refused.err.contains("selfsang I420")) << refused.err.toStdString();
        EXPECT_TRUE(refused.log.contains(QStringLiteral("box information ok \"I420\\r확장성 심근병증\" -> ok")))
            << refused.log.join('\n').toStdString();
        EXPECT_EQ(site.sql("SELECT bss_code, bss_perdate1 FROM selfsang WHERE bss_code IN ('SS1', 'SS3') ORDER BY 1"),
                  QStringList({"bss_code,bss_perdate1", "SS1,20080101", "SS3,20050101"}));
    }
    ASSERT_TRUE(site.statements("DROP INDEX selfsang.site_twins\ngo\n"));
    const auto again = site.run(program, script, false, demoSettings(site));
    EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
    const QStringList got = tableRows(site.database(), {"selfsang"});
    EXPECT_TRUE(got == want) << rowsDiff(want, got).toStdString();
    EXPECT_EQ(memoriesLeft(site), QStringList({"n", "0"}));
}

// The runner runs every box ticked: a box ticked again the same day, after a run that left
// another box undone, loads its list as the list is now.
TEST(RunIntegrity, ABoxTickedAgainLoadsItsListAsItIsNow) {
    DemoSite site;
    ASSERT_TRUE(site.ok());
    const QString data = site.serverDrive() + "/Tavix/Db/Data/";
    ASSERT_TRUE(QFile::rename(data + "ysang2011.dat", data + "ysang2011.dat.away"));
    const auto first = site.run(link("VIXFIELDADD"),
                                "default yes\ntick chkSpeccode\ntick chkSang2011\nclick btnAddTable2008\nclose\n", false);
    ASSERT_EQ(first.exitCode, 5) << first.err.toStdString();
    {
        QFile f(data + "specode.dat");
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("\"JT999\",\"1\",\"1\",\"added\",\"added\",\"added\",,\"added\"\n");
    }
    const auto again = site.run(link("VIXFIELDADD"), "default yes\ntick chkSpeccode\nclick btnAddTable2008\nclose\n", false);
    EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_TRUE(again.log.contains(QStringLiteral("box information ok \"테이블추가 작업이 끝났습니다.\" -> ok")));
    EXPECT_EQ(site.sql("SELECT count(*) AS n FROM specode WHERE bsp_code = 'JT999'"), QStringList({"n", "1"}));
}

// A run dated by its day (the runner's box alone), stopped after its work and before its end
// stamp, is finished by its next start on the next day as one that never stopped: the V-codes
// the box adds are not added again, the own disease codes are not dated anew.
TEST(RunIntegrity, ADailyRunStoppedIsFinishedTheNextDayAsOneNeverStopped) {
    ASSERT_FALSE(fakeTimeLibrary().isEmpty()) << "libfaketime (package faketime) is needed";
    DemoSite base;
    ASSERT_TRUE(base.ok());
    const struct {
        const char* box;
        std::initializer_list<const char*> tables;
    } boxes[] = {{"chk_VCode200905", {"vcode", "sangvcode"}}, {"chkSang2011", {"selfsang", "ysang", "nanchisang"}}};
    for (const auto& b : boxes) {
        SCOPED_TRACE(b.box);
        const QString script =
            QStringLiteral("default yes\ntick %1\nclick btnAddTable2008\nclose\n").arg(QLatin1String(b.box));
        DemoSite plain(nullptr, &base);
        ASSERT_TRUE(plain.statements(kDiseaseRows));
        ASSERT_TRUE(ranOnce(plain, link("VIXFIELDADD"), script));
        const QStringList want = tableRows(plain.database(), b.tables);

        DemoSite site(nullptr, &base);
        ASSERT_TRUE(site.ok());
        ASSERT_TRUE(site.statements(kDiseaseRows));
        // Stopped after the end stamp's statement, before its transaction commits.
        const auto again = stopAndStartAgain(site, link("VIXFIELDADD"), script, "update utilmngr set one_acteddate = ?",
                                             1, "KILL", nextDay(site));
        EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
        const QStringList got = tableRows(site.database(), b.tables);
        EXPECT_TRUE(got == want) << rowsDiff(want, got).toStdString();
        EXPECT_EQ(site.sql("SELECT count(*) AS n FROM utilmngr WHERE one_vergubun = '10' AND one_acteddate IS NULL"),
                  QStringList({"n", "0"}));
        EXPECT_EQ(memoriesLeft(site), QStringList({"n", "0"}));
    }
}

// The unit-price conversion alone, a run dated by its day, stopped after its fee conversion and
// before its end stamp, is finished the next day as one that never stopped: the own codes of
// claim code AA154 keep the 2009 name the conversion gave them, not the names of the price rows
// it added (which a second conversion over its own rows would give them).
TEST(RunIntegrity, AUnitPriceRunStoppedAfterItsFeeConversionIsFinishedTheNextDayAsOneNeverStopped) {
    ASSERT_FALSE(fakeTimeLibrary().isEmpty()) << "libfaketime (package faketime) is needed";
    const QByteArray rows =
        "INSERT INTO selfcd (bsc_code, bsc_fdate, bsc_mngrno, bsc_edi, bsc_name, bsc_gubun2, bsc_gubun3, bsc_tdate) "
        "VALUES ('AA154B', '20090101', '001', 'AA154', 'second', '1', '0', '99991231')\ngo\n"
        "INSERT INTO selfcd_danga (bcd_code, bcd_edi, bcd_date, bcd_mngrno, bcd_danga, bcd_idanga) "
        "VALUES ('AA154B', 'AA154', '20090101', '001', 1200, 0)\ngo\n"
        "UPDATE ysuga SET bys_name = 'first visit 2009' WHERE bys_code = 'AA154' AND bys_date = '20090101'\ngo\n"
        "UPDATE ysuga2 SET bys_name = 'first visit 2009' WHERE bys_code = 'AA154' AND bys_date = '20090101'\ngo\n";
    const QString script = QStringLiteral("default yes\ntick chkYYak\ntick ChkYak\nclick btnDanchg\nclose\n");
    DemoSite base("201001");
    ASSERT_TRUE(base.ok());
    ASSERT_TRUE(base.statements(rows));
    DemoSite plain("201001", &base);
    ASSERT_TRUE(ranOnce(plain, link("ZOD_EDURER"), script));
    const QStringList want = ownCodeRows(plain.database());
    ASSERT_EQ(plain.sql("SELECT bsc_code, bsc_name FROM selfcd WHERE bsc_edi = 'AA154' ORDER BY 1"),
              QStringList({"bsc_code,bsc_name", "AA154,first visit 2009", "AA154B,first visit 2009",
                           "UNUSED1,first visit 2009"}));

    DemoSite site("201001", &base);
    ASSERT_TRUE(site.ok());
    const auto again = stopAndStartAgain(site, link("ZOD_EDURER"), script, "update utilmngr set one_acteddate = ?", 1,
                                         "KILL", nextDay(site));
    EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
    const QStringList got = ownCodeRows(site.database());
    EXPECT_TRUE(got == want) << rowsDiff(want, got).toStdString();
    EXPECT_EQ(site.sql("SELECT count(*) AS n FROM utilmngr WHERE one_vergubun = '30' AND one_acteddate IS NULL"),
              QStringList({"n", "0"}));
    EXPECT_EQ(memoriesLeft(site), QStringList({"n", "0"}));
}

// In release order the 2011-09 bundle flags its psychotropic drugs, and the later drug lists,
// which carry no such flag, come after it: the 2011-10 tool's full list, the DUR-list build's
// reload and the 2011-10 incremental list give the flag to the rows they put after a flagged
// row of such a drug, as the other order (the lists first, the flag after) leaves it; a row a
// list dates before every row of the drug (the full list's 2003, the incremental list's 2002)
// takes the flag of its earliest. A flag set by hand on one date of a drug stays on that date
// alone through the same lists.
TEST(Program, ThePsychotropicFlagStaysThroughTheDrugListsAfterIt) {
    DemoSite site("201111");
    ASSERT_TRUE(site.ok());
    const char* const flags = "select byy_code, byy_date, byy_jungsin from yyaka order by byy_code, byy_date";
    ASSERT_EQ(site.sql(flags), QStringList({"byy_code,byy_date,byy_jungsin", "641100010,20080101,", "645303420,20080101,Y"}));
    const QString data = site.serverDrive() + "/Tavix/Db/Data/";
    const auto backDated = [&data](const char* file, const char* date) {
        QFile f(data + QLatin1String(file));
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write(QByteArray("645303420,") + date + ",01,02,1,2,급여,데모정,1100,,1,캡슐,데모제약" + QByteArray(17, ',') + "\n");
    };
    backDated("yyaka20111001.dat", "20030101");
    backDated("tmp_yyaka20111001.dat", "20020101");
    QDir().mkpath(site.path() + "/bin");
    QStringList after{"byy_code,byy_date,byy_jungsin", "641900010,20100101,", "641900010,20111001,",
                      "645303420,20030101,Y", "645303420,20080101,Y", "645303420,20100101,Y", "645303420,20111001,Y"};
    for (const char* program : {"VIX_TOOL_201110_01", "DURLIB", "VIX_TOOL_201110_02"}) {
        SCOPED_TRACE(program);
        const QString role = site.path() + "/bin/" + QLatin1String(program);
        QFile::link(binaryDir() + "/vixfieldadd", role);
        const auto r = site.run(role, "default yes\n", false, demoSettings(site));
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        if (program == QLatin1String("VIX_TOOL_201110_02")) after.insert(3, "645303420,20020101,Y");
        EXPECT_EQ(site.sql(flags), after);
    }

    site.sql("update yyaka set byy_jungsin = 'Y' where byy_code = '641900010' and byy_date = '20100101'");
    QStringList byHand = after;
    byHand.replace(1, "641900010,20100101,Y");
    for (const char* program : {"DURLIB", "VIX_TOOL_201110_02"}) {
        SCOPED_TRACE(std::string("by hand, ") + program);
        const auto r = site.run(site.path() + "/bin/" + QLatin1String(program), "default yes\n", false, demoSettings(site));
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(site.sql(flags), byHand);
    }
}

// A site's own view over the drug list and over the disease list, and a trigger of a site table
// that writes the drug list and reads both, come through the releases' list swaps: the 2011-01
// one-click (the 2011 disease list, the one before kept as ysang_old), the 2011-10 tool, the
// DUR-list build and the unit-price run with the full drug list. Afterwards the views read the
// new lists and the site table takes rows, its trigger writing the drug list that bears the name.
// A view of the site left invalid (its table dropped) stops none of the runs' schema steps.
TEST(Program, ASitesOwnViewsAndTriggerReadTheNewListsAfterEveryListSwap) {
    DemoSite early("201101");
    ASSERT_TRUE(early.ok());
    DemoSite late("201111", &early);
    ASSERT_TRUE(late.ok());
    const QByteArray objects =
        "CREATE TABLE site_log (n integer NOT NULL, code varchar(10) NULL, danga integer NULL, sangs integer NULL, "
        "PRIMARY KEY (n))\ngo\n"
        "CREATE VIEW v_site_drugs AS SELECT byy_code, byy_danga FROM yyaka\ngo\n"
        "CREATE VIEW v_site_sang AS SELECT * FROM ysang\ngo\n"
        "CREATE TRIGGER tr_site_log AFTER INSERT ON site_log REFERENCING NEW AS nl FOR EACH ROW BEGIN "
        "UPDATE yyaka SET byy_state = 'LOG' WHERE byy_code = nl.code; "
        "UPDATE site_log SET danga = (SELECT max(byy_danga) FROM yyaka WHERE byy_code = nl.code), "
        "sangs = (SELECT count(*) FROM ysang) WHERE n = nl.n END\ngo\n"
        "CREATE TABLE site_gone (x integer NULL)\ngo\nCREATE VIEW v_site_gone AS SELECT x FROM site_gone\ngo\n"
        "DROP TABLE site_gone\ngo\n";
    ASSERT_TRUE(early.statements(objects));
    ASSERT_TRUE(late.statements(objects));
    int logged = 0;
    auto comeThrough = [&logged](const DemoSite& site, const QString& after) {
        SCOPED_TRACE(after.toStdString());
        const QStringList drugs = site.sql("select byy_code, byy_danga from yyaka order by 1, 2");
        ASSERT_GT(drugs.size(), 1);
        EXPECT_EQ(site.sql("select * from v_site_drugs order by 1, 2"), drugs);
        const QString sangs = site.sql("select count(*) from ysang").value(1);
        EXPECT_EQ(site.sql("select count(*) from v_site_sang").value(1), sangs);
        const QString code = drugs.value(1).section(',', 0, 0);
        ++logged;
        ASSERT_TRUE(site.statements(QStringLiteral("INSERT INTO site_log (n, code) VALUES (%1, '%2')\ngo\n")
                                        .arg(logged).arg(code).toUtf8()));
        EXPECT_EQ(site.sql(QStringLiteral("select danga, sangs from site_log where n = %1").arg(logged)).value(1),
                  site.sql(QStringLiteral("select max(byy_danga) from yyaka where byy_code = '%1'").arg(code)).value(1) +
                      "," + sangs);
        EXPECT_EQ(site.sql(QStringLiteral("select count(*) from yyaka where byy_code = '%1' and byy_state = 'LOG'")
                               .arg(code)).value(1),
                  site.sql(QStringLiteral("select count(*) from yyaka where byy_code = '%1'").arg(code)).value(1));
        EXPECT_EQ(site.sql("select count(*) from systable where table_name = 'yyaka_old'").value(1), "0");
    };

    const QString ysangOld = early.sql("select count(*) from ysang").value(1);
    const auto oneClick = early.run(link("SONECLICK20111001"), "default yes\nclick One20110101\n", false);
    EXPECT_EQ(oneClick.exitCode, 0) << oneClick.err.toStdString();
    EXPECT_EQ(early.sql("select count(*) from v_site_sang").value(1), "12");
    EXPECT_EQ(early.sql("select count(*) from ysang_old").value(1), ysangOld);
    comeThrough(early, "the 2011-01 one-click");

    QDir().mkpath(late.path() + "/bin");
    const QString tool = late.path() + "/bin/VIX_TOOL_201110_01";
    ASSERT_TRUE(QFile::link(binaryDir() + "/vixfieldadd", tool));
    const struct {
        QString program, script;
    } runs[] = {
        {tool, "default yes\n"},
        {link("DURLIB"), "default ok\n"},
        {link("ZOD_EDURER"), "default yes\ntick chkYYak\ntick chkTot_Yaka\ntick ChkYak\nclick btnDanchg\nclose\n"},
    };
    for (const auto& r : runs) {
        const auto done = late.run(r.program, r.script, false, demoSettings(late));
        EXPECT_EQ(done.exitCode, 0) << r.program.toStdString() << "\n" << done.err.toStdString();
        comeThrough(late, QFileInfo(r.program).fileName());
    }
    EXPECT_EQ(late.sql("select byy_code from v_site_drugs where byy_code = '641900010'").value(1), "641900010");
    for (const DemoSite* site : {&early, &late})
        EXPECT_TRUE(site->refusal("select * from v_site_gone")
                        .contains("error: Table 'site_gone' not found (named by view 'v_site_gone')"));
}

// A site with claim heads of 2008 whose own AFTER UPDATE trigger no longer compiles (its log
// column deleted), and a trigger of the visit classes that writes the spare column owc_tmp8 of
// the 2011 order lines, whose two spare columns the site had given each other's other names.
// One run on one connection: the runner's box makes the 2008 claim-status trigger beside the
// broken one, then the 2011 catalogue renames the columns back, and the visit class it inserts
// at its end fires the site's trigger, which writes the column that now bears owc_tmp8.
TEST(Program, ASitesTriggersAfterTheCataloguesRenamesAndBesideABrokenOneOnTheSameConnection) {
    DemoSite site;
    ASSERT_TRUE(site.ok());
    ASSERT_TRUE(site.statements(
        "CREATE TABLE \"DBA\".\"sh002008\" (\"csr_clmnum\" varchar(12) NOT NULL, \"csr_ptno\" varchar(15) NOT NULL, "
        "\"csr_jinday\" varchar(8) NOT NULL, \"csr_cgu\" varchar(2) NOT NULL, \"csr_hosnum\" varchar(10) NOT NULL, "
        "\"csr_jogubun\" char(2) NOT NULL, \"csr_cseq\" smallint NOT NULL, \"csr_shenum\" char(5) NULL DEFAULT '', "
        "PRIMARY KEY (\"csr_clmnum\",\"csr_ptno\",\"csr_jinday\",\"csr_cgu\",\"csr_hosnum\",\"csr_jogubun\",\"csr_cseq\"))\ngo\n"
        "CREATE TABLE \"DBA\".\"swb12008\" (\"cb1_clmnum\" varchar(12) NOT NULL, \"cb1_ptno\" varchar(15) NOT NULL, "
        "\"cb1_jinday\" varchar(8) NOT NULL, \"cb1_cgu\" varchar(2) NOT NULL, \"cb1_hosnum\" varchar(10) NOT NULL, "
        "\"cb1_jogubun\" char(2) NOT NULL, \"cb1_cseq\" smallint NOT NULL, \"cb1_seq\" smallint NOT NULL, "
        "\"cb1_shenum\" char(5) NULL DEFAULT '', PRIMARY KEY (\"cb1_clmnum\",\"cb1_ptno\",\"cb1_jinday\",\"cb1_cgu\","
        "\"cb1_hosnum\",\"cb1_jogubun\",\"cb1_cseq\",\"cb1_seq\"))\ngo\n"
        "INSERT INTO sh002008 VALUES ('C1', '0000001', '20080505', '1', 'H1', '31', 1, 'OLD')\ngo\n"
        "INSERT INTO swb12008 VALUES ('C1', '0000001', '20080505', '1', 'H1', '31', 1, 1, 'OLD')\ngo\n"
        "CREATE TABLE sitelog (k varchar(12) NULL, note varchar(20) NULL)\ngo\n"
        "CREATE TRIGGER tr_site_sh AFTER UPDATE ON sh002008 REFERENCING NEW AS n FOR EACH ROW "
        "BEGIN INSERT INTO sitelog ( k, note ) VALUES ( n.csr_clmnum, 'sh' ) END\ngo\n"
        "ALTER TABLE sitelog DELETE note\ngo\n"
        "CREATE TABLE \"DBA\".\"ocswch2011\" (\"owc_regno\" integer NOT NULL, \"owc_seq\" smallint NOT NULL, "
        "\"owc_tmp8\" varchar(10) NULL DEFAULT '', \"owc_tmp9\" varchar(10) NULL DEFAULT '', "
        "PRIMARY KEY (\"owc_regno\",\"owc_seq\"))\ngo\n"
        "INSERT INTO ocswch2011 VALUES (1, 1, 'eight', 'nine')\ngo\n"
        "CREATE TRIGGER tr_site_jin AFTER INSERT ON jin_gubun REFERENCING NEW AS n FOR EACH ROW "
        "BEGIN UPDATE ocswch2011 SET owc_tmp8 = n.bjg_code WHERE owc_regno = 1 END\ngo\n"
        "ALTER TABLE ocswch2011 RENAME owc_tmp8 TO owc_jkum\ngo\n"
        "ALTER TABLE ocswch2011 RENAME owc_tmp9 TO owc_jdan\ngo\n"));

    const auto r = site.run(link("VIXFIELDADD"),
                            "default ok\ntick chkAddTrigger2008\nclick btnAddTable2008\nclick SpFieldAdd2008\n"
                            "click SpFieldAdd2010\nclick SpFieldAdd2011\n",
                            false);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    for (const QString& line : r.log) EXPECT_FALSE(line.startsWith("box error")) << line.toStdString();
    EXPECT_EQ(site.sql("select trigger_name from systrigger where trigger_name like 'tr_s%' order by 1"),
              (QStringList{"trigger_name", "tr_sh002008updateshenum", "tr_site_jin", "tr_site_sh"}));
    EXPECT_EQ(site.sql("select bjg_code from jin_gubun where bjg_code = '16'").value(1), "16");
    EXPECT_EQ(site.sql("select owc_tmp8, owc_tmp9 from ocswch2011").value(1), "16,eight");

    // Once the site mends its trigger, a claim's new status reaches its detail rows.
    EXPECT_TRUE(site.refusal("update sh002008 set csr_shenum = '12345'")
                    .contains("Column 'note' not found in table 'sitelog' (named by trigger 'tr_site_sh')"));
    ASSERT_TRUE(site.statements("ALTER TRIGGER tr_site_sh AFTER UPDATE ON sh002008 REFERENCING NEW AS n FOR EACH ROW "
                                "BEGIN INSERT INTO sitelog ( k ) VALUES ( n.csr_clmnum ) END\ngo\n"
                                "UPDATE sh002008 SET csr_shenum = '12345'\ngo\n"));
    EXPECT_EQ(site.sql("select cb1_shenum from swb12008").value(1), "12345");
}

// A fee row of the site's list without a price: the automatic unit-price run leaves it out,
// names it (list, code, date) in the task log and ends well; the code's other prices convert.
TEST(SiteValues, AFeeRowWithoutAPriceIsLeftOutAndNamed) {
    DemoSite site;
    ASSERT_TRUE(site.ok());
    for (const char* list : {"ysuga", "ysuga2"})
        site.sql(QStringLiteral("insert into %1 (bys_code, bys_date, bys_hang, bys_mok, bys_gubun1, bys_gubun2, bys_name, "
                                "bys_danga, bys_gajum, bys_adrggu) values ('AA157', '20100601', '01', '01', '1', '1', "
                                "'재진진찰료', NULL, '0', 'N')")
                     .arg(QLatin1String(list)));
    const auto r = site.run(link("ZOD_EDURER_AUTO"), "default ok\n", false);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.log.contains(QStringLiteral("box information ok \"단가변환 작업이 끝났습니다.\" -> ok")))
        << r.log.join('\n').toStdString();
    EXPECT_EQ(site.sql("select bcd_date, bcd_danga from selfcd_danga where bcd_code = 'AA157' order by bcd_date").mid(1),
              (QStringList{"20100101,9000", "20111001,9500"}));
    const QString log = taskLog(site);
    EXPECT_TRUE(log.contains(QStringLiteral(" AA157 20100601: 단가가 없어 자체코드 AA157의 단가를 바꾸지 않았습니다.")))
        << log.toStdString();
}

// The 2011-02 deleted-material tool on a site of its release, with an own code of a replaced
// material whose replacement the material list lacks: the code stays, the report and the boxes
// name it, the run is left undone; once the list has the code the next start moves it.
TEST(SiteValues, AReplacementMissingFromTheListLeavesTheToolUndoneUntilTheListHasIt) {
    DemoSite site("201103");
    ASSERT_TRUE(site.ok());
    const QString tool = site.path() + "/VIX_TOOL_201102_02";
    ASSERT_TRUE(QFile::link(binaryDir() + "/vixfieldadd", tool));
    // The demo's list replaces Z9000000 by Z8000000.
    site.sql("insert into selfcd (bsc_code, bsc_fdate, bsc_mngrno, bsc_edi, bsc_name, bsc_gubun2, bsc_gubun3, bsc_tdate) "
             "values ('MZ', '20100101', '1', 'Z9000000', '옛 재료', '5', '0', '99991231')");
    auto versions = [&site] {
        return site.sql("select bsc_fdate, bsc_tdate, bsc_edi from selfcd where bsc_code = 'MZ' order by bsc_fdate").mid(1);
    };
    auto row = [&site] {
        return site.sql("select one_acteddate is not null from utilmngr where one_verdate = '20110221' and one_vergubun = '25'")
            .mid(1);
    };

    const auto first = site.run(tool, "default ok\n", false);
    EXPECT_EQ(first.exitCode, 5) << first.err.toStdString();
    EXPECT_TRUE(first.err.contains(QStringLiteral("yjaeryo Z8000000 (자체코드 MZ)"))) << first.err.toStdString();
    EXPECT_TRUE(first.log.join('\n').contains(QStringLiteral("준비되지 않은 자료: yjaeryo Z8000000 (자체코드 MZ)")))
        << first.log.join('\n').toStdString();
    EXPECT_TRUE(cp949File(site.serverDrive() + "/Tavix/DelJaeryo2011.txt")
                    .contains(QStringLiteral(" MZ         Z9000000        Z8000000        재료대 목록(yjaeryo)에 대체코드가 없음")));
    EXPECT_EQ(versions(), QStringList{"20100101,99991231,Z9000000"});
    EXPECT_EQ(row(), QStringList{"0"});

    // Listed below zero (a junk row): the move waits still, and the task log says so.
    site.sql("insert into yjaeryo (byj_code, byj_date, byj_hang, byj_mok, byj_gubun1, byj_gubun2, byj_name, byj_danga) "
             "values ('Z8000000', '20110101', '08', '01', '1', '5', '새 재료', -1)");
    const auto junk = site.run(tool, "default ok\n", false);
    EXPECT_EQ(junk.exitCode, 5) << junk.err.toStdString();
    EXPECT_TRUE(taskLog(site).contains(QStringLiteral(
        "- yjaeryo Z8000000 20110101: 단가(-1)가 음수여서 자체코드 MZ의 새 청구코드로의 이동을 보류했습니다.\r\n")))
        << taskLog(site).toStdString();
    EXPECT_EQ(versions(), QStringList{"20100101,99991231,Z9000000"});

    site.sql("update yjaeryo set byj_danga = 1200 where byj_code = 'Z8000000'");
    const auto second = site.run(tool, "default ok\n", false);
    EXPECT_EQ(second.exitCode, 0) << second.err.toStdString();
    EXPECT_EQ(versions(), (QStringList{"20100101,20101231,Z9000000", "20110101,99991231,Z8000000"}));
    EXPECT_EQ(site.sql("select bcd_edi, bcd_date, bcd_danga from selfcd_danga where bcd_code = 'MZ'").mid(1),
              QStringList{"Z8000000,20110101,1200"});
    EXPECT_EQ(row(), QStringList{"1"});
}

// A drug list row with a nine-character ingredient code: the demo's own codes take it (their
// description columns are as wide as the list's); a site whose column is narrower stops the
// conversion with an error that names the table and the row (own code, claim code, date).
TEST(SiteValues, ALongIngredientCodeFitsTheDemoAndANarrowerColumnNamesItsRow) {
    DemoSite site;
    ASSERT_TRUE(site.ok());
    const QString data = site.serverDrive() + "/Tavix/Db/Data/";
    for (const char* name : {"yyaka20111001.dat", "tmp_yyaka20111001.dat"}) {
        QFile file(data + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QString text = QString::fromUtf8(file.readAll());
        file.close();
        text.replace(QStringLiteral("641900010,20111001,01,02,1,2,급여,데모캡슐,480,,1,캡슐,데모제약,,,"),
                     QStringLiteral("641900010,20111001,01,02,1,2,급여,데모캡슐,480,,1,캡슐,데모제약,,157202ATR,"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
    }
    const QString script = "tick chkYYak\ntick ChkYak\ntick chkTot_Yaka\nclick btnDanchg\ndefault yes\n";

    site.sql("alter table selfcd modify bsc_sungbun varchar(2) null");
    const auto narrow = site.run(link("ZOD_EDURER"), script, false);
    EXPECT_EQ(narrow.exitCode, 2);
    EXPECT_TRUE(narrow.err.contains(QStringLiteral("행: selfcd, selfcd_danga (")) &&
                narrow.err.contains(QStringLiteral("sungbun '157202ATR'")) &&
                narrow.err.contains(QStringLiteral("code 'DRUG2', edi '641900010', date '20111001')")))
        << narrow.err.toStdString();

    site.sql("alter table selfcd modify bsc_sungbun varchar(10) null");
    const auto wide = site.run(link("ZOD_EDURER"), script, false);
    EXPECT_EQ(wide.exitCode, 0) << wide.err.toStdString();
    EXPECT_EQ(site.sql("select bsc_sungbun from selfcd where bsc_code = 'DRUG2'").mid(1), QStringList{"157202ATR"});
}

// An older release started again on a site at 2011-11, where later releases wrote their
// certification numbers and the temporary holiday of 2010-06-02: the bundle asks first, "No"
// ends it with nothing changed, and "yes" (and the first 2010 tool) keeps what the later
// releases wrote.
TEST(Program, AnOlderReleaseStartedAgainAsksFirstAndKeepsWhatLaterReleasesWrote) {
    DemoSite site("201111");
    ASSERT_TRUE(site.ok());
    // What the tools of 2010-10, 2011-01 and 2011-10 and the 2010-04 holiday tool wrote.
    auto cert = [&site](const char* ver, std::initializer_list<const char*> grades, const QString& lead) {
        for (const char* g : grades) {
            const QString number = (lead + ver + g).leftJustified(30, '0');
            site.sql(QStringLiteral("INSERT INTO simsaadminno VALUES ('%1', '%2', '%3')").arg(ver, g, number));
        }
    };
    cert("080", {"23", "13", "22", "12", "21", "11", "24"}, "99");
    cert("081", {"23", "13", "22", "12", "24"}, "99");
    cert("082", {"22", "12", "21", "11", "24"}, "D99");
    site.sql("UPDATE optioninfo SET xpt_clm34 = '082', xpt_clm35 = '082', xpt_clm36 = '082', xpt_clm38 = '081'");
    site.sql(QStringLiteral("INSERT INTO holiday VALUES ('20100602', '임시공휴일')"));
    auto kept = [&site] {
        return site.sql("SELECT cno_ver, cno_grade, cno_adminno FROM simsaadminno ORDER BY cno_ver, cno_grade") +
               site.sql("SELECT bhd_date, bhd_name FROM holiday ORDER BY bhd_date") +
               site.sql("SELECT xpt_date, xpt_clm34, xpt_clm35, xpt_clm36, xpt_clm38 FROM optioninfo ORDER BY xpt_date");
    };
    const QStringList before = kept();
    ASSERT_EQ(before.filter(QRegularExpression("^08[012],")).size(), 7 + 7 + 5);
    const QProcessEnvironment settings = demoSettings(site);
    const QString question = QStringLiteral(
        "box warning yesno \"2011년 10월 원클릭 작업이 이미 되어 있습니다.\\r2010년 01월 원클릭 작업은 이 병원에서 "
        "이미 한 적이 있습니다.\\r2010년 01월 원클릭 작업을 다시 하면 그 뒤에 바뀐 자료가 예전 자료로 돌아갈 수 "
        "있습니다. 그 뒤의 원클릭 작업(2010년 04월, 2010년 07월, 2010년 10월, 2011년 01월, 2011년 04월, "
        "2011년 07월, 2011년 09월, 2011년 10월)과 단가변환을 차례로 다시 하면 돌아옵니다.\\r작업을 진행하시겠습니까?\"");
    // The empty tables the 2010-01 bundle makes, widened by later releases: made again in their
    // 2010 shapes they would lose those columns.
    auto shapes = [&site] {
        return site.sql("SELECT tname, cname, coltype, length FROM syscolumns WHERE tname IN ('card', 'ptch', "
                        "'jangae', 'gunro_jindan', 'bojanggu_chebang', 'dichyyyy') ORDER BY tname, colno");
    };
    const QStringList shapesBefore = shapes();
    ASSERT_EQ(site.sql("SELECT COUNT(*) FROM card").value(1), "0");
    ASSERT_TRUE(shapesBefore.contains("card,pcd_cardtrack,varchar,40")) << shapesBefore.join('\n').toStdString();

    {
        SCOPED_TRACE("No: nothing changes");
        QProcessEnvironment env = settings;
        const QString statements = site.path() + "/no.statements";
        env.insert("TAVIX_STATEMENT_LOG", statements);
        const QStringList runLog = site.sql("SELECT * FROM utilmngr ORDER BY one_verdate, one_verseq");
        const auto r = site.run(link("SONECLICK20111001"), "default no\nclick One20100101\n", false, env);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_TRUE(r.log.contains(question + " -> no")) << r.log.join('\n').toStdString();
        EXPECT_TRUE(r.err.contains("201001원클릭 not run: the one-click of 20111001 is done and the question was "
                                   "answered No; nothing changed"))
            << r.err.toStdString();
        QFile log(statements);
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        const QString sent = QString::fromUtf8(log.readAll());
        EXPECT_FALSE(sent.contains(QRegularExpression("\\b(INSERT|UPDATE|DELETE|ALTER|CREATE|DROP|LOAD)\\b",
                                                      QRegularExpression::CaseInsensitiveOption)))
            << sent.toStdString();
        EXPECT_EQ(kept(), before);
        EXPECT_EQ(site.sql("SELECT * FROM utilmngr ORDER BY one_verdate, one_verseq"), runLog);
    }
    const struct {
        const char* what;
        const char* program;
        const char* script;
        bool asks;
    } cases[] = {
            {"the 2010-01 one-click again, yes", "SONECLICK20111001", "default yes\nclick One20100101\n", true},
            {"the first 2010 tool", "VIX_TOOL_201001_01", "default yes\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto r = site.run(link(c.program), c.script, false, settings);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString() << r.log.join('\n').toStdString();
        EXPECT_EQ(r.log.contains(question + " -> yes"), c.asks) << r.log.join('\n').toStdString();
        EXPECT_EQ(kept(), before);
        EXPECT_EQ(shapes(), shapesBefore);
    }
    // The 2010-10 one-click again: its neurological certificate, empty, in a shape a later
    // release widened, keeps it as the tables of the other tasks do.
    site.sql("alter table neuro_jindan add doc_later varchar(20) null");
    ASSERT_EQ(site.sql("select count(*) from neuro_jindan").value(1), "0");
    const auto neuro = site.run(link("SONECLICK20111001"), "default yes\nclick One20101001\n", false, settings);
    EXPECT_EQ(neuro.exitCode, 0) << neuro.err.toStdString();
    EXPECT_EQ(neuro.log.filter("2010년 10월 원클릭 작업을 다시 하면").size(), 1) << neuro.log.join('\n').toStdString();
    EXPECT_EQ(site.sql("select cname from syscolumns where tname = 'neuro_jindan' and cname like 'doc_%' "
                       "and colno > 60 order by colno").mid(1),
              (QStringList{"doc_tmp4", "doc_tmp5", "doc_later"}));
}

// The first 2010 preparation tool taken on an old site before the 2008 bundles copies the 2009
// order tables to 2010 before the 2008 field catalogue has widened them. Every bundle after it
// must still leave every table with the columns of release order (the tool between the 2009-07
// and 2010-01 bundles): names, types, widths, null rules, defaults and keys; only the order of a
// table's columns may differ.
TEST(Program, TheFirst2010ToolBeforeThe2008BundlesEndsWithReleaseOrdersColumns) {
    const QStringList bundles{"Btn_200802",   "One20081001", "One20090101", "One20090401", "One20090601",
                              "One20090701",  "One20100101", "One20100401", "One20100701", "One20101001",
                              "One20110101",  "One20110401", "One20110701", "One20110901", "One201110"};
    // Each order on a site of its own, both at once: the tool, then the bundles from `from` on.
    auto chain = [&bundles](const char* release, int from) {
        auto site = std::make_unique<DemoSite>(release);
        QStringList failures;
        if (!site->ok()) return std::make_pair(std::move(site), QStringList{"the demo site was not made"});
        const QProcessEnvironment settings = demoSettings(*site);
        auto run = [&](const QString& what, const char* program, const QString& script) {
            const auto r = site->run(link(program), script, false, settings);
            if (r.exitCode != 0 || !r.log.filter(QRegularExpression("^box error")).isEmpty())
                failures << what + QStringLiteral(": exit code %1, ").arg(r.exitCode) + r.err;
        };
        run("VIX_TOOL_201001_01", "VIX_TOOL_201001_01", "default yes\n");
        for (const QString& b : bundles.mid(from))
            run(b, "SONECLICK20111001", QStringLiteral("default yes\nclick %1\n").arg(b));
        return std::make_pair(std::move(site), failures);
    };
    auto toolFirst = std::async(std::launch::async, chain, nullptr, 0);
    auto inOrder = std::async(std::launch::async, chain, "201001", int(bundles.indexOf("One20100101")));
    const auto [early, earlyFailures] = toolFirst.get();
    const auto [ordered, orderedFailures] = inOrder.get();
    ASSERT_TRUE(earlyFailures.isEmpty()) << earlyFailures.join('\n').toStdString();
    ASSERT_TRUE(orderedFailures.isEmpty()) << orderedFailures.join('\n').toStdString();

    const char* const columns =
        "SELECT tname, cname, coltype, length, syslength, nulls, default_value, in_primary_key FROM syscolumns "
        "ORDER BY tname, cname";
    const QStringList expected = ordered->sql(columns);
    const QStringList got = early->sql(columns);
    for (const char* column : {"ocswch2010,owc_ord_seq2,smallint,2,", "ocswch2011,owc_dc_gu,varchar,1,",
                               "bakocswch2011,owc_ord_seq2,smallint,2,", "chmt2011,omt_dursend,varchar,1,",
                               "chdt2010,odt_confirm,varchar,30,"})
        ASSERT_EQ(expected.filter(QRegularExpression("^" + QRegularExpression::escape(column))).size(), 1) << column;
    QStringList missing, added;
    for (const QString& c : expected)
        if (!got.contains(c)) missing << c;
    for (const QString& c : got)
        if (!expected.contains(c)) added << c;
    EXPECT_TRUE(missing.isEmpty() && added.isEmpty())
        << "release order's columns missing:\n" << missing.join('\n').toStdString()
        << "\nnot in release order:\n" << added.join('\n').toStdString();
}

// A release that never ran here is no rerun, and a date no release has is no release: on a site
// ready for 2010-01 with a one-click row dated 2030-12-31, the 2010-04 bundle taken first asks
// nothing; the 2010-01 bundle after it asks, saying it never ran here and what "no" leaves
// missing, naming 2010-04 (not 2030). "No" changes nothing and leaves it undone (exit code 5);
// "yes" runs it to its end.
TEST(Program, AnOlderReleaseThatNeverRanAsksSoAndNoLeavesItUndone) {
    DemoSite site("201001");
    ASSERT_TRUE(site.ok());
    site.sql("INSERT INTO utilmngr (one_verdate, one_vergubun, one_verseq, one_actstdate, one_acteddate) "
             "VALUES ('20301231', '20', 1, '20301231 09:00:00', '20301231 09:10:00')");
    const QProcessEnvironment settings = demoSettings(site);
    const auto later = site.run(link("SONECLICK20111001"), "default yes\nclick One20100401\n", false, settings);
    EXPECT_EQ(later.exitCode, 0) << later.err.toStdString();
    EXPECT_TRUE(later.log.filter("yesno").isEmpty()) << later.log.join('\n').toStdString();
    auto ended = [&site](const char* date) {
        return site.sql(QStringLiteral("SELECT COUNT(*) FROM utilmngr WHERE one_verdate = '%1' AND one_vergubun = '20' "
                                       "AND one_acteddate IS NOT NULL").arg(date)).value(1);
    };
    EXPECT_EQ(ended("20100401"), "1");

    const QString question = QStringLiteral(
        "box warning yesno \"2010년 04월 원클릭 작업이 이미 되어 있습니다.\\r2010년 01월 원클릭 작업은 이 병원에서 "
        "끝까지 한 적이 없습니다. 하지 않으면 그 작업의 테이블과 자료가 없는 채로 남습니다.\\r2010년 01월 원클릭 "
        "작업을 하면 그 뒤에 바뀐 자료가 예전 자료로 돌아갈 수 있습니다. 그 뒤의 원클릭 작업(2010년 04월)과 "
        "단가변환을 차례로 다시 하면 돌아옵니다.\\r작업을 진행하시겠습니까?\"");
    const QStringList tables = site.sql("SELECT COUNT(*) FROM systable WHERE creator = 1");
    const QStringList runLog = site.sql("SELECT * FROM utilmngr ORDER BY one_verdate, one_vergubun, one_verseq");
    const auto no = site.run(link("SONECLICK20111001"), "default no\nclick One20100101\n", false, settings);
    EXPECT_EQ(no.exitCode, 5) << no.err.toStdString();
    EXPECT_EQ(no.log.filter("yesno"), QStringList{question + " -> no"}) << no.log.join('\n').toStdString();
    EXPECT_TRUE(no.err.contains("201001원클릭 not run: the one-click of 20100401 is done and the question was "
                                "answered No; it never ran to its end here, so its tables and data are missing"))
        << no.err.toStdString();
    EXPECT_TRUE(no.err.contains("the run left work undone (exit code 5): 201001원클릭 작업")) << no.err.toStdString();
    EXPECT_EQ(site.sql("SELECT COUNT(*) FROM systable WHERE creator = 1"), tables);
    EXPECT_EQ(site.sql("SELECT * FROM utilmngr ORDER BY one_verdate, one_vergubun, one_verseq"), runLog);

    const auto yes = site.run(link("SONECLICK20111001"), "default yes\nclick One20100101\n", false, settings);
    EXPECT_EQ(yes.exitCode, 0) << yes.err.toStdString();
    EXPECT_EQ(yes.log.filter("yesno").value(0), question + " -> yes") << yes.log.join('\n').toStdString();
    EXPECT_EQ(ended("20100101"), "1");

    // A bundle of 2009 writes no row: whether it ran here cannot be told, and its question warns
    // the same. "No" ends it the same way, its work left undone.
    const QStringList tablesNow = site.sql("SELECT COUNT(*) FROM systable WHERE creator = 1");
    const auto unknown = site.run(link("SONECLICK20111001"), "default no\nclick One20090101\n", false, settings);
    EXPECT_EQ(unknown.exitCode, 5) << unknown.err.toStdString();
    EXPECT_TRUE(unknown.log.filter("yesno").value(0).contains(QStringLiteral("작업 기록으로 알 수 없습니다")))
        << unknown.log.join('\n').toStdString();
    EXPECT_TRUE(unknown.err.contains("200901원클릭 not run: the one-click of 20100401 is done and the question was "
                                     "answered No; whether it ran here cannot be told"))
        << unknown.err.toStdString();
    EXPECT_EQ(site.sql("SELECT COUNT(*) FROM systable WHERE creator = 1"), tablesNow);
}

// What an older release started again takes back comes back with the runs its question names.
// On a site at 2011-11 after a unit-price run, the 2011-01 bundle started again opens the M083
// disease codes that run closed on 2011-10-07 again; the later bundles leave them open, and the
// unit-price run the question names last closes them again: the disease codes are as before.
TEST(Program, TheRunsAnOlderReleasesQuestionNamesBringBackWhatItTookBack) {
    DemoSite site("201111");
    ASSERT_TRUE(site.ok());
    const QProcessEnvironment settings = demoSettings(site);
    const QString conversion = "default yes\ntick chkYYak\ntick ChkYak\nclick btnDanchg\nclose\n";
    auto start = [&](const char* program, const QString& script) {
        const auto r = site.run(link(program), script, false, settings);
        EXPECT_EQ(r.exitCode, 0) << program << " " << script.toStdString() << r.err.toStdString();
        return r;
    };
    start("ZOD_EDURER", conversion);
    auto disease = [&site] {
        return site.sql("SELECT byb_code, byb_perdate2, byb_deldate, byb_vcode, byb_name FROM ysang ORDER BY byb_code") +
               site.sql("SELECT bss_code, bss_perdate2, bss_deldate, bss_vcode, bss_name, bss_perfect FROM selfsang "
                        "ORDER BY bss_code") +
               site.sql("SELECT * FROM vcode ORDER BY 1, 2");
    };
    const QStringList closed = disease();
    ASSERT_EQ(site.sql("SELECT bss_perdate2, bss_deldate FROM selfsang WHERE bss_edi = 'M0830'").value(1),
              "20111006,20111007");

    const auto again = start("SONECLICK20111001", "default yes\nclick One20110101\n");
    const QStringList asked = again.log.filter("yesno \"2011년 10월 원클릭 작업이 이미 되어 있습니다.");
    ASSERT_EQ(asked.size(), 1) << again.log.join('\n').toStdString();
    EXPECT_TRUE(asked[0].contains("그 뒤의 원클릭 작업(2011년 04월, 2011년 07월, 2011년 09월, 2011년 10월)과 "
                                  "단가변환을 차례로 다시 하면 돌아옵니다."))
        << asked[0].toStdString();
    EXPECT_EQ(site.sql("SELECT bss_perdate2, bss_deldate FROM selfsang WHERE bss_edi = 'M0830'").value(1),
              "99991231,");
    for (const char* bundle : {"One20110401", "One20110701", "One20110901", "One201110"})
        start("SONECLICK20111001", QStringLiteral("default yes\nclick %1\n").arg(bundle));
    EXPECT_EQ(site.sql("SELECT bss_perdate2, bss_deldate FROM selfsang WHERE bss_edi = 'M0830'").value(1),
              "99991231,");
    start("ZOD_EDURER", conversion);
    EXPECT_EQ(disease(), closed);
}

// --help and --version alone are asked of the program, under every name, and of tavixdb: their
// text and exit code 0, before anything of a run (here no display and no script: a run would
// end with 6). The scripts and benchmarks answer --help with their usage and run nothing.
TEST(CommandLine, HelpAndVersionStartNoRun) {
    QTemporaryDir home;
    QProcessEnvironment env;
    env.insert("PATH", qEnvironmentVariable("PATH"));
    env.insert("HOME", home.path());
    env.insert("TAVIX_DRIVE_C", home.path() + "/c");
    const auto call = [&](const QString& program, const QStringList& args) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(program, args);
        EXPECT_TRUE(p.waitForFinished(60000)) << program.toStdString();
        return std::tuple{p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                          QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
    };
    for (const char* name : {"vixfieldadd", "VIXFIELDADD", "ZOD_EDURER", "ZOD_EDURER_AUTO", "DANCHG", "VIXDIRECT",
                             "DURLIB", "VIX_TOOL_201107_02", "VIX_TOOL_201001_01", "BACKONLY", "SONECLICK20111001",
                             "TOOL_DODUDARUZE", "20111001_patch"}) {
        SCOPED_TRACE(name);
        const auto [code, out, err] = call(link(name), {"--help"});
        EXPECT_EQ(code, 0) << err.toStdString();
        EXPECT_TRUE(out.startsWith("usage: NAME [PRESETS]")) << out.toStdString();
        EXPECT_TRUE(out.contains("TAVIX_UI_SCRIPT"));
        const auto [vcode, vout, verr] = call(link(name), {"--version"});
        EXPECT_EQ(vcode, 0) << verr.toStdString();
        EXPECT_TRUE(vout.startsWith("vixfieldadd ")) << vout.toStdString();
    }
    EXPECT_FALSE(QDir(home.path() + "/c").exists()) << "a run started";
    // The price presets start a run, here refused for want of a display; --help with another
    // word is no command line of the program.
    EXPECT_EQ(std::get<0>(call(link("20111001_patch"), {"10000"})), 6);
    EXPECT_EQ(std::get<0>(call(link("20111001_patch"), {"--help", "x"})), 8);

    for (const char* arg : {"--help", "--version"}) {
        const auto [code, out, err] = call(binaryDir() + "/tavixdb", {arg});
        EXPECT_EQ(code, 0) << arg;
        EXPECT_TRUE(out.startsWith(QByteArray(arg) == "--help" ? "usage: tavixdb" : "tavixdb ")) << out.toStdString();
    }
    // Every script a user starts (a sourced library is not executable).
    for (const QString& script : QDir(sourceDir() + "/scripts").entryList({"*.sh"}, QDir::Files | QDir::Executable)) {
        SCOPED_TRACE(script.toStdString());
        const auto [code, out, err] = call(sourceDir() + "/scripts/" + script, {"--help"});
        EXPECT_EQ(code, 0) << err.toStdString();
        EXPECT_TRUE(out.contains("scripts/" + script)) << out.toStdString();
    }
    for (const char* bench : {"load_table_bench", "oneclick_bench", "price_conversion_bench", "schema_statements_bench"}) {
        const QString program = binaryDir() + "/" + QLatin1String(bench);
        ASSERT_TRUE(QFileInfo(program).isExecutable()) << program.toStdString();
        SCOPED_TRACE(bench);
        const auto [code, out, err] = call(program, {"--help"});
        EXPECT_EQ(code, 0);
        EXPECT_TRUE(out.startsWith(QStringLiteral("usage: ") + QLatin1String(bench))) << out.toStdString();
    }
}

// The demo script refuses a release that has no one-click, and names what runs the one-click of
// the release it made a site for.
TEST(CommandLine, TheDemoScriptKnowsItsReleases) {
    QTemporaryDir dir;
    const auto make = [&](const QStringList& args) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("VIX_BUILD_DIR", binaryDir());
        p.setProcessEnvironment(env);
        p.start(sourceDir() + "/scripts/make-demo-site.sh", args);
        EXPECT_TRUE(p.waitForFinished(120000));
        return std::tuple{p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                          QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
    };
    const auto [code, out, err] = make({"--release", "201113", dir.path() + "/new"});
    EXPECT_EQ(code, 2);
    EXPECT_TRUE(err.contains("there is no release 201113")) << err.toStdString();
    EXPECT_FALSE(QDir(dir.path() + "/new").exists());
    const auto [mcode, mout, merr] = make({"--release", "200801", dir.path() + "/old"});
    EXPECT_EQ(mcode, 0) << merr.toStdString();
    EXPECT_TRUE(mout.contains("its one-click: the button Btn_200802 in " + binaryDir() + "/SONECLICK20111001"))
        << mout.toStdString();
}

// Through ODBC to a data source whose driver ignores the statement timeout (SQLite's): a run
// whose statement waits on another program's lock ends in about TAVIX_ODBC_STATEMENT_TIMEOUT
// with the timeout's box and exit code 2, not when the driver's own wait (100 s) ends.
namespace {

const QString kSqliteOdbcDriver = QStringLiteral("/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so");

// A server reached through the ODBC data source "TavixTest" of `dir`/odbc.ini: a SQLite file
// with the tables start-up reads, opened in `db` for the test; the drive folder `dir`/c and the
// UI script `dir`/run.script that starts the field runner. False when something was not made.
bool makeOdbcSite(const QString& dir, sqlite3** db) {
    const QString file = dir + "/site.db";
    if (sqlite3_open(file.toUtf8().constData(), db) != SQLITE_OK) return false;
    if (sqlite3_exec(*db,
                     "CREATE TABLE hosinfo (bhi_hosnum, bhi_hos34, bhi_mngrno, bhi_hos41, bhi_hos42, bhi_hos52, bhi_stdate);"
                     "INSERT INTO hosinfo VALUES ('12345678', '1', 'M1', 'N', '', 'N', '20080101');"
                     "CREATE TABLE optioninfo (xpt_papr33, xpt_date);"
                     "INSERT INTO optioninfo VALUES ('1', '20080101');"
                     "CREATE TABLE utilmngr (one_verdate, one_vergubun, one_verseq, one_createdate, one_actstdate,"
                     " one_acteddate, one_actfield, one_acttalbe, one_actbackup, one_actsuga, one_actyaka,"
                     " one_actjaeryo, one_memo)",
                     nullptr, nullptr, nullptr) != SQLITE_OK)
        return false;
    QFile ini(dir + "/odbc.ini");
    if (!ini.open(QIODevice::WriteOnly)) return false;
    ini.write(QStringLiteral("[TavixTest]\nDriver = %1\nDatabase = %2\nTimeout = 100000\n").arg(kSqliteOdbcDriver, file).toUtf8());
    ini.close();
    QFile script(dir + "/run.script");
    if (!script.open(QIODevice::WriteOnly)) return false;
    script.write("default ok\nclick btnAddTable2008\n");
    script.close();
    return QDir().mkpath(dir + "/c/windows");
}

// The settings of a run on the site makeOdbcSite made in `dir`, through the data source `dsn`.
QProcessEnvironment odbcSettings(const QString& dir, const QString& dsn) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("TAVIX_DB_PASSWORD_FILE");
    env.insert("TAVIX_DB_PASSWORD", "unused");
    env.insert("TAVIX_DRIVE_C", dir + "/c");
    env.insert("TAVIX_SERVER", "odbc");
    env.insert("TAVIX_ODBC_DSN", dsn);
    env.insert("ODBCINI", dir + "/odbc.ini");
    env.insert("TAVIX_UI_SCRIPT", dir + "/run.script");
    return env;
}

}  // namespace

TEST(RunIntegrity, AnOdbcStatementPastItsTimeoutEndsTheRunWithTheTimeoutsBox) {
    if (!QFileInfo::exists(kSqliteOdbcDriver)) GTEST_SKIP() << "the SQLite ODBC driver is not installed (scripts/install-deps.sh)";
    QTemporaryDir dir;
    sqlite3* db = nullptr;
    ASSERT_TRUE(makeOdbcSite(dir.path(), &db));

    // Another program holds the write lock: the run reads, and its first write waits.
    ASSERT_EQ(sqlite3_exec(db, "BEGIN IMMEDIATE; INSERT INTO optioninfo VALUES ('1', '19990101')", nullptr, nullptr, nullptr),
              SQLITE_OK);
    QProcess p;
    QProcessEnvironment env = odbcSettings(dir.path(), "TavixTest");
    env.insert("TAVIX_ODBC_STATEMENT_TIMEOUT", "3");
    p.setProcessEnvironment(env);
    QElapsedTimer t;
    t.start();
    p.start(link("VIXFIELDADD"), {});
    ASSERT_TRUE(p.waitForFinished(120000));
    const qint64 took = t.elapsed();
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    EXPECT_EQ(p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, 2) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("VIXFIELDADD: error box: 데이터베이스 서버가 정해진 시간 안에 응답하지 않아 "
                                            "작업을 멈췄습니다. / Timeout expired")))
        << err.toStdString();
    EXPECT_GE(took, 3000);
    EXPECT_LT(took, 20000) << "the run waited for the driver's own lock wait";
}

// The driver manager finds a data source whatever the case it is typed in: runs through
// "tavixtest", "TAVIXTEST" and "TavixTest" reach one server and take one run lock, so a run
// through one is refused while another holds it.
TEST(RunIntegrity, OneDataSourceTypedInAnyCaseHasOneRunLock) {
    if (!QFileInfo::exists(kSqliteOdbcDriver)) GTEST_SKIP() << "the SQLite ODBC driver is not installed (scripts/install-deps.sh)";
    QTemporaryDir dir;
    sqlite3* db = nullptr;
    ASSERT_TRUE(makeOdbcSite(dir.path(), &db));
    sqlite3_close(db);
    const auto run = [&](const QString& dsn) {
        QProcess p;
        p.setProcessEnvironment(odbcSettings(dir.path(), dsn));
        p.start(link("VIXFIELDADD"), {});
        p.waitForFinished(120000);
        return std::make_pair(p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                              QString::fromUtf8(p.readAllStandardError()));
    };
    const auto locks = [&] {
        return QDir(dir.path() + "/c/Tavix").entryList({"*.upgrade.lock"}, QDir::Files | QDir::Hidden);
    };
    const auto first = run("tavixtest");
    ASSERT_EQ(first.first, 0) << first.second.toStdString();
    const QStringList made = locks();
    ASSERT_EQ(made.size(), 1) << made.join(' ').toStdString();
    {
        // Held as a run through the first spelling holds it.
        const int fd = ::open(QFile::encodeName(dir.path() + "/c/Tavix/" + made[0]).constData(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
        const auto refused = run("TAVIXTEST");
        ::close(fd);
        EXPECT_EQ(refused.first, 4) << refused.second.toStdString();
        EXPECT_TRUE(refused.second.contains(QStringLiteral("error box: 다른 업그레이드 작업이 같은 데이터베이스에서 실행 중입니다.")))
            << refused.second.toStdString();
    }
    const auto again = run("TavixTest");
    EXPECT_EQ(again.first, 0) << again.second.toStdString();
    EXPECT_EQ(locks(), made);
}

namespace {

// The run-log rows of a date and kind: "<sequence>,<end stamp>".
QStringList runRows(const DemoSite& site, const char* date, const char* kind = "25") {
    return site
        .sql(QStringLiteral("select one_verseq, one_acteddate from utilmngr where one_verdate = '%1' and one_vergubun = '%2' "
                            "order by one_verseq")
                 .arg(QLatin1String(date), QLatin1String(kind)))
        .mid(1);
}

const QRegularExpression kOwnStamp(QStringLiteral("^1,\\d{8} \\d\\d:\\d\\d:\\d\\d$"));

}  // namespace

// A run-log row whose end stamp holds no date (zeros, blanks, as an older program or a hand edit
// leaves them) is open: the certification-number tool and the low-dose tool take it over, do their
// work and stamp it, and stderr names the row; a stamp that holds a date, in either form, is an end.
TEST(RunLogStamps, AStampWithoutADateIsNoEnd) {
    DemoSite site("201103");
    ASSERT_TRUE(site.ok());
    const QString tool = site.path() + "/VIX_TOOL_201101_01";
    ASSERT_TRUE(QFile::link(binaryDir() + "/vixfieldadd", tool));
    const QProcessEnvironment settings = demoSettings(site);
    auto certRows = [&site] { return site.sql("select count(*) from simsaadminno where cno_ver = '081'").value(1); };
    auto openRow = [&site](const char* date, const QString& stamp) {
        site.sql(QStringLiteral("delete from utilmngr where one_verdate = '%1'\ngo\n"
                                "insert into utilmngr (one_verdate, one_vergubun, one_verseq, one_actstdate, one_acteddate) "
                                "values ('%1', '25', 1, '%1 09:00:00', '%2')\n")
                     .arg(QLatin1String(date), stamp));
    };

    for (const char* stamp : {"0000-00-00", "   "}) {
        SCOPED_TRACE(stamp);
        site.sql("delete from simsaadminno where cno_ver = '081'\n");
        openRow("20110124", QLatin1String(stamp));
        const auto r = site.run(tool, "default ok\n", false, settings);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("one_verseq 1) has the end stamp '%1', which holds no date").arg(stamp)))
            << r.err.toStdString();
        EXPECT_EQ(certRows(), "7");
        const QStringList rows = runRows(site, "20110124");
        ASSERT_EQ(rows.size(), 1);
        EXPECT_TRUE(kOwnStamp.match(rows[0]).hasMatch()) << rows[0].toStdString();
    }
    // A stamp an older program wrote with a date is an end: the tool does nothing again.
    for (const char* stamp : {"2011-01-24 10:00:00", "20110124"}) {
        SCOPED_TRACE(stamp);
        site.sql("delete from simsaadminno where cno_ver = '081'\n");
        openRow("20110124", QLatin1String(stamp));
        const auto r = site.run(tool, "default ok\n", false, settings);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(certRows(), "0");
        EXPECT_EQ(runRows(site, "20110124"), QStringList{QStringLiteral("1,") + QLatin1String(stamp)});
    }

    // The low-dose tool, by its button: its row of zeros is taken over and the table made.
    site.sql("delete from yakdoublech\n");
    openRow("20100315", QStringLiteral("0000-00-00 00:00:00"));
    const auto low = site.run(link("VIXFIELDADD"), "default yes\nclick b201004_01\nclose\n", false);
    EXPECT_EQ(low.exitCode, 0) << low.err.toStdString();
    EXPECT_TRUE(low.err.contains(QStringLiteral("has the end stamp '0000-00-00 00:00:00', which holds no date")))
        << low.err.toStdString();
    EXPECT_NE(site.sql("select count(*) from yakdoublech").value(1), "0");
    const QStringList rows = runRows(site, "20100315");
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(kOwnStamp.match(rows[0]).hasMatch()) << rows[0].toStdString();
}

// The run log and the exit code agree: a tool that only warns of a missing one-click does its work,
// logs its run done and ends with 0, the box named on stderr as a warning; a tool that stops for
// an earlier run writes no row and does not say that one stays open.
TEST(RunLogStamps, TheExitCodeAgreesWithTheRunLog) {
    DemoSite site("201103");
    ASSERT_TRUE(site.ok());
    const QString warns = site.path() + "/VIX_TOOL_201108_01";
    ASSERT_TRUE(QFile::link(binaryDir() + "/vixfieldadd", warns));
    const auto r = site.run(warns, "default ok\n", false);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("warning (error box, the run goes on): 2011년07월01일 원클릭 작업이 안돼어 있습니다.")))
        << r.err.toStdString();
    EXPECT_FALSE(r.err.contains(QStringLiteral("the run failed"))) << r.err.toStdString();
    const QStringList rows = runRows(site, "20110805");
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(kOwnStamp.match(rows[0]).hasMatch()) << rows[0].toStdString();

    // The second 2010 preparation tool without the first: back to it, nothing of its own written.
    const QString stops = site.path() + "/VIX_TOOL_201001_02";
    ASSERT_TRUE(QFile::link(binaryDir() + "/vixfieldadd", stops));
    const auto s = site.run(stops, "default ok\n", false, demoSettings(site));
    EXPECT_EQ(s.exitCode, 5) << s.err.toStdString();
    EXPECT_TRUE(s.err.contains(QStringLiteral("it wrote no run-log row 20100101/25"))) << s.err.toStdString();
    EXPECT_FALSE(s.err.contains(QStringLiteral("stays open"))) << s.err.toStdString();
    EXPECT_TRUE(runRows(site, "20100101").isEmpty());
}

// A site whose own-code class column holds a three-character fee class: the replaced material
// moves, its new version keeping the class it had; a new version the server refuses waits with
// the server's words, in the list and on stderr.
TEST(SiteValues, AReplacedMaterialMovesWhereTheClassColumnHoldsThreeCharacters) {
    DemoSite site("201103");
    ASSERT_TRUE(site.ok());
    const QString tool = site.path() + "/VIX_TOOL_201102_02";
    ASSERT_TRUE(QFile::link(binaryDir() + "/vixfieldadd", tool));
    site.sql("update selfcd set bsc_state = left(bsc_state, 3), bsc_unit = left(bsc_unit, 2)\ngo\n"
             "alter table selfcd modify bsc_state varchar(3)\ngo\n"
             "alter table selfcd modify bsc_unit varchar(2)\ngo\n"
             "insert into selfcd (bsc_code, bsc_fdate, bsc_mngrno, bsc_edi, bsc_name, bsc_gubun2, bsc_gubun3, bsc_state, bsc_tdate) "
             "values ('MZ', '20100101', '1', 'Z9000000', '옛 재료', '5', '0', '007', '99991231')\ngo\n"
             "insert into selfcd (bsc_code, bsc_fdate, bsc_mngrno, bsc_edi, bsc_name, bsc_gubun2, bsc_gubun3, bsc_state, bsc_tdate) "
             "values ('MY', '20100101', '1', 'Z9000001', '옛 재료2', '5', '0', '007', '99991231')\ngo\n"
             "insert into yjaeryo (byj_code, byj_date, byj_hang, byj_mok, byj_gubun1, byj_gubun2, byj_name, byj_danga) "
             "values ('Z8000000', '20110101', '08', '01', '1', '5', '새 재료', 1200)\ngo\n"
             "insert into yjaeryo (byj_code, byj_date, byj_hang, byj_mok, byj_gubun1, byj_gubun2, byj_name, byj_danga, byj_unit) "
             "values ('Z8000001', '20110101', '08', '01', '1', '5', '새 재료2', 1300, 'BOXES')\n");
    ASSERT_EQ(site.sql("select count(*) from selfcd where bsc_code in ('MZ', 'MY')").value(1), "2");

    const auto r = site.run(tool, "default ok\n", false);
    EXPECT_EQ(r.exitCode, 5) << r.err.toStdString();
    EXPECT_EQ(site.sql("select bsc_fdate, bsc_tdate, bsc_edi, bsc_state from selfcd where bsc_code = 'MZ' order by bsc_fdate").mid(1),
              (QStringList{"20100101,20101231,Z9000000,007", "20110101,99991231,Z8000000,007"}));
    EXPECT_EQ(site.sql("select bsc_fdate, bsc_tdate, bsc_edi from selfcd where bsc_code = 'MY'").mid(1),
              QStringList{"20100101,99991231,Z9000001"});
    EXPECT_TRUE(r.err.contains(QStringLiteral("selfcd MY 20110101 (대체코드 Z8000001) (Right truncation of string data "
                                              "(column 'bsc_unit' of table 'selfcd'))")))
        << r.err.toStdString();
    const QString report = cp949File(site.serverDrive() + "/Tavix/DelJaeryo2011.txt");
    EXPECT_TRUE(report.contains(QStringLiteral(" MY         Z9000001        Z8000001        selfcd MY 20110101 새 버전을 넣지 못함: ")))
        << report.toStdString();
    EXPECT_FALSE(report.contains(QStringLiteral(" MZ "))) << report.toStdString();
}

// The way back is whole: an empty copy of the own codes (an older build stopped between making
// and filling it) is no copy, and the clean-up makes it again whole before it deletes.
TEST(RunIntegrity, AnEmptyOwnCodeCopyIsMadeAgainWhole) {
    DemoSite site;
    ASSERT_TRUE(site.ok());
    site.sql("create table bak_selfcd (bsc_code varchar(10) not null, bsc_fdate varchar(8) not null, "
             "primary key (bsc_code, bsc_fdate))\n");
    const QString before = site.sql("select count(*) from selfcd").value(1);
    const QString beforeDanga = site.sql("select count(*) from selfcd_danga").value(1);
    ASSERT_NE(before, "0");
    const auto r = site.run(link("VIXFIELDADD"), "default yes\ntick chkSelfcdDel\nclick btnAddTable2008\n", false);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(site.sql("select count(*) from bak_selfcd").value(1), before);
    EXPECT_EQ(site.sql("select count(*) from bak_selfcd_danga").value(1), beforeDanga);
}

// A FIFO in place of a file the run reads (a PatchList, the DUR setting's INI file, the backup
// history) is refused at once, named on stderr, and never holds the run and its lock.
TEST(RunIntegrity, AFifoInPlaceOfAFileIsRefusedNotWaitedOn) {
    DemoSite site;
    ASSERT_TRUE(readyForTheOneClick(site));
    const QString windows = site.serverDrive() + "/windows/";
    const QString bin = site.serverDrive() + "/Tavix/Bin/";
    ASSERT_TRUE(QDir().mkpath(bin));
    struct Case {
        QString file;
        const char* program;
    } cases[] = {
        {windows + "PatchList.ini", "20111001_patch"},
        {windows + "PatchList.saved.ini", "20111001_patch"},
        {bin + "BackupHistory.csv", "BACKONLY"},
        {windows + "Vorim2006.ini", "20111001_patch"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        QFile::copy(c.file, c.file + ".kept");
        QFile::remove(c.file);
        ASSERT_EQ(::mkfifo(QFile::encodeName(c.file).constData(), 0600), 0);
        auto p = site.start(link(c.program), "default yes\n", false);
        const bool ended = p->waitForFinished(90000);
        if (!ended) p->kill();
        EXPECT_TRUE(ended) << "the run waited on the FIFO";
        const QString err = QString::fromUtf8(p->readAllStandardError());
        EXPECT_EQ(p->exitCode(), 2) << err.toStdString();
        EXPECT_TRUE(err.contains(c.file + QStringLiteral(": 일반 파일이 아닙니다."))) << err.toStdString();
        struct stat st {};
        EXPECT_EQ(::lstat(QFile::encodeName(c.file).constData(), &st), 0);
        EXPECT_TRUE(S_ISFIFO(st.st_mode));
        QFile::remove(c.file);
        QFile::rename(c.file + ".kept", c.file);
    }
}

// The price presets of the command line as a user gives them, on the demo site, whose data
// folder holds every list but the oriental-medicine fees: the search for the files leaves the
// fee boxes unticked and the others as designed, ticked. Each character presets its list, "1"
// ticking, "0" unticking, any other keeping the boxes; an argument of blanks only, however long,
// takes the run log's presets (no finished run names these lists: each ticked). The unit-price
// window's caption names the conversion boxes as the presets left them; the window's conversion
// loads the lists whose boxes they ticked, and its run-log row names those lists.
TEST(Program, ThePricePresetsTickUntickOrKeepEachListsBoxes) {
    DemoSite site;
    ASSERT_TRUE(site.ok());
    const struct {
        QStringList args;
        const char* caption;
    } captions[] = {
        {{"10x"}, "[신버전 단가변환] 수가 재료대 "},
        {{"10x  "}, "[신버전 단가변환] 수가 재료대 "},
        {{" 0"}, "[신버전 단가변환] 재료대 "},
        {{"x1"}, "[신버전 단가변환] 약가 재료대 "},
        {{"110"}, "[신버전 단가변환] 약가 수가 "},
        {{}, "[신버전 단가변환] 약가 수가 재료대 "},
        {{"        "}, "[신버전 단가변환] 약가 수가 재료대 "},
    };
    for (const auto& c : captions) {
        SCOPED_TRACE(("\"" + c.args.join("\" \"") + "\"").toStdString());
        auto p = site.start(link("ZOD_EDURER"), "", false, {}, "run.script", c.args);
        const auto r = site.finish(*p);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(r.log.value(0), QStringLiteral("window \"%1\" 388x280").arg(QString::fromUtf8(c.caption)));
    }
    const QString log = site.path() + "/statements.log";
    QProcessEnvironment env;
    env.insert("TAVIX_STATEMENT_LOG", log);
    const struct {
        QStringList args;
        const char* row;   // one_actsuga, one_actyaka, one_actjaeryo of the conversion's row
        bool durAndLowDose;
    } conversions[] = {
        {{"10x"}, "20111001,,20111001", true},
        {{" 0"}, ",,20111001", true},
        {{"10x00"}, "20111001,,20111001", false},
        {{"10x00   "}, "20111001,,20111001", false},
    };
    for (const auto& c : conversions) {
        SCOPED_TRACE(("\"" + c.args.join("\" \"") + "\"").toStdString());
        QFile::remove(log);
        auto p = site.start(link("vixfieldadd"), "default yes\nclick btnDanchg\n", false, env, "run.script", c.args);
        const auto r = site.finish(*p);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(site.sql("select one_actsuga, one_actyaka, one_actjaeryo from utilmngr where one_vergubun = '30' "
                           "order by one_verseq desc").value(1),
                  QString::fromUtf8(c.row));
        QFile f(log);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString sent = QString::fromUtf8(f.readAll());
        EXPECT_EQ(sent.contains("dur20111001.dat", Qt::CaseInsensitive), c.durAndLowDose);
        EXPECT_EQ(sent.contains("yakdouble20111001.dat", Qt::CaseInsensitive), c.durAndLowDose);
        EXPECT_FALSE(sent.contains("tmp_yyaka20111001.dat", Qt::CaseInsensitive));
    }
}

namespace {

// The run lock of a site's database, held as another run of the program holds it.
class RunLockHolder {
public:
    explicit RunLockHolder(const QString& database)
        : fd_(::open(QFile::encodeName(database + ".upgrade.lock").constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
        ok_ = fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
    }
    ~RunLockHolder() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool ok() const { return ok_; }

private:
    int fd_;
    bool ok_ = false;
};

// The paths under `dir` but the UI scripts and their logs.
QStringList siteFiles(const QString& dir) {
    QStringList out;
    for (const QString& p : pathsUnder(dir))
        if (!p.contains(".script")) out << p;
    return out;
}

}  // namespace

// What a scheduler and an administrator meet at the edges of a run, each as a user starts the
// program on a site ready for the one-click: one cause gives one exit code whatever the UI
// script holds; a run that waits for an earlier release says so apart from a failure; a start
// that finds no database makes nothing; a PatchList.ini in UTF-16 is read and written back in
// UTF-16, one in no encoding read is refused before it is written; the password mask hides the
// password and nothing else.
TEST(UnattendedFailures, EachCauseEndsAloneAndAFailedStartLeavesNothing) {
    DemoSite site;
    ASSERT_TRUE(readyForTheOneClick(site));
    const QString program = link("20111001_patch");
    const QString scripts[] = {"default yes\n", "close\n", "", "no\n", "ok\n", "default no\n"};
    {
        SCOPED_TRACE("a refused password");
        QProcessEnvironment env;
        env.insert("TAVIX_DB_PASSWORD", "not-this-sites");
        for (const QString& script : scripts) {
            SCOPED_TRACE(script.toStdString());
            const auto r = site.run(program, script, false, env);
            EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
            EXPECT_TRUE(r.err.contains("DataBase Connection Error: ")) << r.err.toStdString();
        }
    }
    {
        SCOPED_TRACE("another run holds the database");
        RunLockHolder other(site.database());
        ASSERT_TRUE(other.ok());
        for (const QString& script : scripts) {
            SCOPED_TRACE(script.toStdString());
            const auto r = site.run(program, script, false);
            EXPECT_EQ(r.exitCode, 4) << r.err.toStdString();
            EXPECT_TRUE(r.err.contains(QStringLiteral("error box: 다른 업그레이드 작업이 같은 데이터베이스에서 실행 중입니다.")))
                << r.err.toStdString();
        }
    }
    {
        SCOPED_TRACE("a run that waits for an earlier release");
        const struct {
            const char* program;
            const char* row;   // the run-log row it waits for, taken away here (nullptr: not there)
            const char* waits;
        } waits[] = {
            {"20111001_patch", "20110701", "the one-click of release 2011-07-01 (run-log row 20110701/20)"},
            {"VIX_TOOL_201101_01", nullptr, "the one-click of release 2011-01-01 (run-log row 20110101/20)"},
        };
        for (const auto& w : waits) {
            SCOPED_TRACE(w.program);
            const QString row = QLatin1String(w.row);
            if (w.row)
                site.sql(QStringLiteral("UPDATE utilmngr SET one_verdate = '1999%1' WHERE one_verdate = '%2' AND "
                                        "one_vergubun = '20'").arg(row.mid(4), row));
            QDir().mkpath(site.path() + "/bin");
            const QString named = site.path() + "/bin/" + QLatin1String(w.program);
            QFile::link(binaryDir() + "/vixfieldadd", named);
            const auto r = site.run(named, "default yes\n", false);
            if (w.row)
                site.sql(QStringLiteral("UPDATE utilmngr SET one_verdate = '%2' WHERE one_verdate = '1999%1' AND "
                                        "one_vergubun = '20'").arg(row.mid(4), row));
            EXPECT_EQ(r.exitCode, 2) << r.err.toStdString();
            EXPECT_TRUE(r.err.contains(QStringLiteral("%1: the run waits for an earlier run (exit code 2): %2 has not "
                                                      "run to its end here; start this run again after it: ")
                                           .arg(QLatin1String(w.program), QLatin1String(w.waits))))
                << r.err.toStdString();
            EXPECT_FALSE(r.err.contains("the run failed")) << r.err.toStdString();
        }
        // A script without an answer for the box, or with one that does not fit it, ends the
        // program at it, with the same code; the wait is named before the box.
        site.sql("UPDATE utilmngr SET one_verdate = '19990701' WHERE one_verdate = '20110701' AND one_vergubun = '20'");
        for (const QString& script : scripts) {
            SCOPED_TRACE(script.toStdString());
            const auto waited = site.run(program, script, false);
            EXPECT_EQ(waited.exitCode, 2) << waited.err.toStdString();
            EXPECT_TRUE(waited.err.contains("20111001_patch: the run waits for an earlier run: the one-click of release "
                                            "2011-07-01 (run-log row 20110701/20) has not run to its end here\n"))
                << waited.err.toStdString();
        }
        site.sql("UPDATE utilmngr SET one_verdate = '20110701' WHERE one_verdate = '19990701' AND one_vergubun = '20'");
        // A failure of the work ends with 2 too, and says that the run failed.
        QProcessEnvironment env;
        env.insert("TAVIX_LOCK_TIMEOUT", "1");
        LockHolder holder(site.database(), std::chrono::seconds(300));
        ASSERT_TRUE(holder.ok());
        auto p = site.start(program, "default yes\n", false, env);
        const auto r = site.finish(*p);
        holder.release();
        EXPECT_EQ(r.exitCode, 2) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains("20111001_patch: the run failed (exit code 2): ")) << r.err.toStdString();
        EXPECT_FALSE(r.err.contains("waits for")) << r.err.toStdString();
    }
    {
        SCOPED_TRACE("a drive folder named in another encoding");
        // "한글" in EUC-KR, as a folder made under LANG=ko_KR.EUC-KR is named; the setting is
        // handed over in its own bytes.
        const QByteArray drive = QFile::encodeName(site.path()) + "/" + QByteArray::fromHex("c7d1b1db");
        ASSERT_EQ(::rename(QFile::encodeName(site.serverDrive()).constData(), drive.constData()), 0);
        QFile setting(site.path() + "/drive.bytes");
        ASSERT_TRUE(setting.open(QIODevice::WriteOnly));
        setting.write(drive);
        setting.close();
        const QStringList before = siteFiles(site.path());
        QProcessEnvironment env;
        env.insert("LANG", "ko_KR.EUC-KR");
        auto p = site.start("/bin/sh", "default yes\n", false, env, "run.script",
                            {"-c", "TAVIX_DRIVE_C=$(cat \"$1\") exec \"$0\"", program, setting.fileName()});
        const auto r = site.finish(*p);
        EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains("DataBase Connection Error: Specified database not found: ")) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains("TAVIX_DRIVE_C is not UTF-8 text")) << r.err.toStdString();
        EXPECT_EQ(siteFiles(site.path()), before) << "a failed start made something";
        ASSERT_EQ(::rename(drive.constData(), QFile::encodeName(site.serverDrive()).constData()), 0);
    }
    {
        SCOPED_TRACE("PatchList.ini in UTF-16");
        const QString ini = site.serverDrive() + "/windows/PatchList.ini";
        const QString text = "[PatchFile]\r\n20111001_patch.exe=C:\\Tavix\\Bin\\20111001_patch.exe\r\n";
        const auto write = [&ini](const QByteArray& bytes) {
            QFile f(ini);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(bytes);
        };
        const auto bytes = [&ini] {
            QFile f(ini);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        // The wait above kept the key's old value aside, as a run that did not get through does;
        // here the site starts afresh.
        QFile::remove(site.serverDrive() + "/windows/PatchList.saved.ini");
        // Without its byte-order mark it is no text the program reads: refused, left as it was.
        const QByteArray unmarked = QStringEncoder(QStringConverter::Utf16LE).encode(text);
        write(unmarked);
        const auto refused = site.run(program, "default yes\n", false);
        EXPECT_EQ(refused.exitCode, 2) << refused.err.toStdString();
        EXPECT_TRUE(refused.err.contains("Unable to read " + ini + ": UTF-8, CP949, ")) << refused.err.toStdString();
        EXPECT_EQ(bytes(), unmarked);
        // With it, as Windows saves a Unicode INI file: read, and the key's value back at the end.
        const QByteArray marked = QStringEncoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom).encode(text);
        write(marked);
        const auto r = site.run(program, "default yes\n", false);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(bytes(), marked);
    }
    {
        SCOPED_TRACE("the password mask");
        // A password that names a folder too: the path is shown as it is.
        QTemporaryDir empty;
        QProcessEnvironment env;
        env.insert("TAVIX_DB_PASSWORD", "Tavix");
        env.insert("TAVIX_DRIVE_C", empty.path());
        const auto r = site.run(program, "default yes\n", false, env);
        EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains("DataBase Connection Error: Specified database not found: " + empty.path() +
                                   "/Tavix/Db/Tavix.db"))
            << r.err.toStdString();
        EXPECT_FALSE(r.err.contains("****")) << r.err.toStdString();
        EXPECT_EQ(QDir(empty.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
        // An unquoted password typed in two words: neither word is shown.
        const QString statements = site.path() + "/grant.sql";
        QFile f(statements);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("GRANT CONNECT TO kiosk IDENTIFIED BY secret words\n");
        f.close();
        QProcess tavixdb;
        QProcessEnvironment tenv = QProcessEnvironment::systemEnvironment();
        tenv.remove("TAVIX_DB_PASSWORD");
        tenv.insert("TAVIX_DB_PASSWORD_FILE", site.path() + "/password");
        tenv.insert("TAVIX_STATEMENT_LOG", site.path() + "/grant.log");
        tavixdb.setProcessEnvironment(tenv);
        tavixdb.start(binaryDir() + "/tavixdb", {"sql", site.database(), statements});
        ASSERT_TRUE(tavixdb.waitForFinished(60000));
        QFile slog(site.path() + "/grant.log");
        ASSERT_TRUE(slog.open(QIODevice::ReadOnly));
        const QString shown = QString::fromUtf8(tavixdb.readAllStandardOutput() + tavixdb.readAllStandardError() +
                                                slog.readAll());
        EXPECT_TRUE(shown.contains("IDENTIFIED BY **** ****")) << shown.toStdString();
        EXPECT_FALSE(shown.contains("secret") || shown.contains("words")) << shown.toStdString();
    }
}

// A run lock the run cannot take (a folder in its place, a file this user may not open) may be
// held by a run it cannot see: the run is refused as one that meets a held lock, with its box,
// the file and what to do on stderr, and nothing done. Drive folders that reach the database
// through a link (a linked drive or database folder, a client PC's link to the database file)
// take the database's one lock.
TEST(RunIntegrity, ARunLockThatCannotBeTakenRefusesTheRunAndLinksShareTheLock) {
    DemoSite site;
    ASSERT_TRUE(readyForTheOneClick(site));
    QTemporaryDir elsewhere;
    const QString tool = elsewhere.filePath("VIX_TOOL_201110_01");
    ASSERT_TRUE(QFile::link(binaryDir() + "/vixfieldadd", tool));
    const QString lock = site.database() + ".upgrade.lock";
    const QStringList before = stateOf(site.database());
    const QString refusedBox = QStringLiteral("box error ok \"실행 잠금 파일을 잠글 수 없어 작업을 시작하지 않았습니다.\\r%1: %2"
                                              "\\r다른 업그레이드 작업이 실행 중이 아닐 때 이 파일을 지우거나 이 사용자가 읽고 쓸 수 "
                                              "있는 파일로 바꾼 뒤에 다시 실행하십시오.\" -> ok");
    struct Case {
        const char* what;
        std::function<void()> make;
        const char* cause;
    };
    std::vector<Case> cases{{"a folder in its place", [&] { QDir().mkpath(lock); }, "Is a directory"}};
    if (::geteuid() != 0)   // the superuser opens any file
        cases.push_back({"a file this user may not open",
                         [&] {
                             QFile f(lock);
                             f.open(QIODevice::WriteOnly);
                             f.setPermissions({});
                         },
                         "Permission denied"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        const QStringList files = siteFiles(site.path());
        for (const QString& program : {link("20111001_patch"), tool}) {
            SCOPED_TRACE(program.toStdString());
            const auto r = site.run(program, "default yes\n", false);
            EXPECT_EQ(r.exitCode, 4) << r.err.toStdString();
            EXPECT_EQ(boxesOf(r.log), QStringList{refusedBox.arg(lock, QLatin1String(c.cause))}) << r.log.join('\n').toStdString();
            EXPECT_TRUE(r.err.contains("run lock refused (exit code 4): cannot take the run lock " + lock + ": " +
                                       QLatin1String(c.cause) + "; while no other upgrade run is on, remove it or make it "
                                       "a file this user can read and write, then start the run again\n"))
                << r.err.toStdString();
            EXPECT_EQ(stateOf(site.database()), before);
            EXPECT_EQ(siteFiles(site.path()), files);
        }
        QFile::remove(lock);
        QDir().rmdir(lock);
    }

    RunLockHolder other(site.database());
    ASSERT_TRUE(other.ok());
    const QString drive = elsewhere.filePath("c"), inDrive = elsewhere.filePath("d/c/Tavix/Db/Tavix.db"),
                  file = elsewhere.filePath("Tavix.db");
    ASSERT_TRUE(QFile::link(site.serverDrive(), drive));
    ASSERT_TRUE(QDir().mkpath(elsewhere.filePath("d/c/Tavix/Db")));
    ASSERT_TRUE(QFile::link(site.database(), inDrive));
    ASSERT_TRUE(QFile::link(site.database(), file));
    const struct {
        const char* what;
        const char* setting;
        QString value;
        bool client;
    } linked[] = {
        {"a linked drive folder", "TAVIX_DRIVE_C", drive, false},
        {"a drive folder whose database is a link", "TAVIX_DRIVE_C", elsewhere.filePath("d/c"), false},
        {"a client PC's link to the database file", "TAVIX_DB_FILE", file, true},
    };
    for (const auto& l : linked) {
        SCOPED_TRACE(l.what);
        QProcessEnvironment env;
        env.insert(l.setting, l.value);
        const auto r = site.run(tool, "default yes\n", l.client, env);
        EXPECT_EQ(r.exitCode, 4) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("error box: 다른 업그레이드 작업이 같은 데이터베이스에서 실행 중입니다.")))
            << r.err.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(inDrive + ".upgrade.lock"));
    EXPECT_FALSE(QFileInfo::exists(file + ".upgrade.lock"));
    EXPECT_EQ(stateOf(site.database()), before);
}

namespace {

// "uid:gid" of each path under `dir` that is not `uid`'s of group `gid`.
QStringList notOwnedBy(const QString& dir, uid_t uid, gid_t gid) {
    QStringList out;
    for (const QString& p : pathsUnder(dir)) {
        struct stat st {};
        if (::lstat(QFile::encodeName(p).constData(), &st) != 0 || st.st_uid != uid || st.st_gid != gid)
            out << QStringLiteral("%1:%2 %3").arg(st.st_uid).arg(st.st_gid).arg(p);
    }
    return out;
}

}  // namespace

// setpriv's path where the test runs as root and can take other users with it; else empty.
static QString setprivAsRoot() {
    return ::geteuid() == 0 ? QStandardPaths::findExecutable("setpriv") : QString();
}

// A run as root (sudo) on a site of the clinic's user works as that user: whatever it makes
// under the drive folder (the run lock, the saved patch key, the backup and its history, the
// statement log kept there) is the user's because the user made it (no owner or mode is changed
// after the fact), and the user's runs after it end 0, after a root run stopped half way too,
// with the patch key back. A file the user's run would take from
// another user is left as it was, the run ending 2 before it changes anything.
TEST(RunIntegrity, ARunAsRootLeavesTheSiteToItsUser) {
    const QString setpriv = setprivAsRoot();
    if (setpriv.isEmpty()) GTEST_SKIP() << "runs as root and as a second user, through setpriv (util-linux)";
    DemoSite site;
    ASSERT_TRUE(readyForTheOneClick(site));
    constexpr uid_t kClinic = 4321;
    const QString ini = site.serverDrive() + "/windows/PatchList.ini", saved = site.serverDrive() + "/windows/PatchList.saved.ini";
    const QByteArray patchKeys = "[PatchFile]\r\n20111001_patch.exe=\"C:\\Tavix\\Bin\\20111001 patch.exe\"\r\n";
    putFile(ini, patchKeys);
    // Everything is the user's, the UI scripts too; a site upgraded by an older program has no
    // run lock yet.
    const mode_t umaskBefore = ::umask(022);
    QFile::remove(site.database() + ".upgrade.lock");
    ASSERT_EQ(QProcess::execute("chown", {"-R", QStringLiteral("%1:%1").arg(kClinic), site.path()}), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(site.path()).constData(), 0755), 0);
    // Root's password file is root's own, as the provider takes only a file of who runs.
    QTemporaryDir rootOnly;
    ASSERT_TRUE(QFile::copy(site.path() + "/password", rootOnly.filePath("password")));
    QProcessEnvironment asRoot;
    asRoot.insert("TAVIX_DB_PASSWORD_FILE", rootOnly.filePath("password"));
    asRoot.insert("TAVIX_STATEMENT_LOG", site.serverDrive() + "/Tavix/Db/statements.log");
    QProcessEnvironment asUser;
    asUser.insert("HOME", site.path());
    const QString backup = "default yes\nkey F12\ntick chk_Nbackup\nclick btn_Oneclick\n";
    const auto userRun = [&](const char* program, const QString& script) {
        auto p = site.start(setpriv, script, false, asUser, "user.script",
                            {QStringLiteral("--reuid=%1").arg(kClinic), QStringLiteral("--regid=%1").arg(kClinic),
                             "--clear-groups", link(program)});
        return site.finish(*p, "user.script");
    };

    // Started as root, it works as the user: it makes the site's files as that user and gives
    // nothing away afterwards (no owner or mode changed by a name, no owner at all).
    const QString strace = QStandardPaths::findExecutable("strace");
    const QString trace = site.path() + "/root-run.trace";
    const auto root = [&] {
        if (strace.isEmpty()) return site.run(link("SONECLICK20111001"), backup, false, asRoot);
        auto p = site.start(strace, backup, false, asRoot, "run.script",
                            {"-f", "-o", trace, "-e", "trace=chown,fchown,lchown,fchownat,chmod,fchmodat,setresuid,openat",
                             link("SONECLICK20111001")});
        return site.finish(*p);
    }();
    ASSERT_EQ(root.exitCode, 0) << root.err.toStdString();
    if (!strace.isEmpty()) {
        const QStringList calls = QString::fromUtf8(fileBytes(trace)).split('\n', Qt::SkipEmptyParts);
        EXPECT_EQ(calls.filter(QRegularExpression(" (f|l)?chown(at)?\\(| chmod\\(| fchmodat\\(")), QStringList());
        const QStringList setresuid = calls.filter(QRegularExpression(QStringLiteral("setresuid\\(%1, %1, %1\\) += 0").arg(kClinic)));
        ASSERT_EQ(setresuid.size(), 1) << calls.join('\n').toStdString();
        // Whom it works as it took from what it opened: before it gave root up, each folder on
        // the database's way and the file itself, one at a time from the one before, no link
        // followed at any of them.
        const QStringList beforeSwitch = calls.mid(0, int(calls.indexOf(setresuid.first())));
        for (const QString& part : site.database().split('/', Qt::SkipEmptyParts))
            EXPECT_FALSE(beforeSwitch.filter(QRegularExpression(QStringLiteral("openat\\(\\d+, \"%1\", O_RDONLY\\|O_NOFOLLOW\\|O_CLOEXEC\\|O_PATH\\) = \\d+")
                                                                    .arg(QRegularExpression::escape(part))))
                             .isEmpty())
                << part.toStdString() << "\n" << beforeSwitch.join('\n').toStdString();
        EXPECT_EQ(beforeSwitch.filter(QRegularExpression(QStringLiteral("openat\\(AT_FDCWD, \"%1[\"-]").arg(QRegularExpression::escape(site.database())))),
                  QStringList());
    }
    const QString day = QDate::currentDate().toString("yyyyMMdd");
    for (const QString& made : {site.database() + ".upgrade.lock", saved, site.serverDrive() + "/Tavix/Db/Backup/" + day,
                                site.serverDrive() + "/Tavix/Db/Backup/" + day + "/Tavix.db",
                                site.serverDrive() + "/Tavix/Bin/BackupHistory.csv",
                                site.serverDrive() + "/Tavix/Db/statements.log"})
        EXPECT_TRUE(QFileInfo::exists(made)) << made.toStdString();
    EXPECT_EQ(notOwnedBy(site.serverDrive(), kClinic, kClinic), QStringList());
    EXPECT_EQ(QFile::permissions(site.database() + ".upgrade.lock").toInt() & 0x0077, 0);
    // The UI script's log too, made once the run worked as the user, so that the programs it
    // starts, as that user, write to it as well.
    struct stat log {};
    ASSERT_EQ(::stat(QFile::encodeName(site.path() + "/run.script.log").constData(), &log), 0);
    EXPECT_EQ(log.st_uid, kClinic);

    const auto user = userRun("SONECLICK20111001", backup);
    EXPECT_EQ(user.exitCode, 0) << user.err.toStdString();
    EXPECT_EQ(boxesOf(user.log).value(boxesOf(user.log).size() - 1), kOneClickDone);
    EXPECT_TRUE(QFileInfo::exists(site.serverDrive() + "/Tavix/Db/Backup/" + day + "_2/Tavix.db"));
    EXPECT_EQ(fileBytes(ini), patchKeys);

    {
        SCOPED_TRACE("a root run stopped half way");
        QProcessEnvironment env = asRoot;
        env.insert("LD_PRELOAD", binaryDir() + "/libvix_kill_point.so");
        env.insert("VIX_KILL_AFTER", "12");
        env.insert("VIX_KILL_SIGNAL", "TERM");
        const auto stopped = site.run(link("20111001_patch"), "default yes\n", false, env);
        ASSERT_EQ(stopped.exitCode, 143) << stopped.err.toStdString();
        ASSERT_EQ(fileBytes(ini), "[PatchFile]\r\n20111001_patch.exe=\r\n") << "stopped before the patch key was held";
        EXPECT_EQ(notOwnedBy(site.serverDrive(), kClinic, kClinic), QStringList());
        const auto after = userRun("20111001_patch", "default yes\n");
        EXPECT_EQ(after.exitCode, 0) << after.err.toStdString();
        EXPECT_EQ(fileBytes(ini), patchKeys);
    }
    {
        SCOPED_TRACE("another user's file the user would take");
        // The user may write it through its group, which its owner does not belong to.
        constexpr uid_t kNobody = 65534;
        ASSERT_EQ(::chown(QFile::encodeName(ini).constData(), kNobody, kClinic), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(ini).constData(), 0664), 0);
        const QStringList before = stateOf(site.database());
        const QStringList files = siteFiles(site.serverDrive());
        const QByteArray savedBytes = fileBytes(saved);
        const auto refused = userRun("20111001_patch", "default yes\n");
        EXPECT_EQ(refused.exitCode, 2) << refused.err.toStdString();
        EXPECT_TRUE(refused.err.contains("error box: Unable to write to " + ini + QStringLiteral(
                                             ": 다른 사용자(nobody, uid 65534)의 파일입니다. 이 사용자가 바꿔 쓰면 그 사용자가 "
                                             "이 파일을 쓸 수 없게 되므로 바꾸지 않았습니다. 그 사용자나 root로 실행하십시오.")))
            << refused.err.toStdString();
        EXPECT_EQ(stateOf(site.database()), before);
        EXPECT_EQ(siteFiles(site.serverDrive()), files);
        EXPECT_EQ(fileBytes(ini), patchKeys);
        EXPECT_EQ(fileBytes(saved), savedBytes);
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(ini).constData(), &st), 0);
        EXPECT_EQ(st.st_uid, kNobody);
    }
    ::umask(umaskBefore);
}

// What a run as root of an earlier build left root's only keeps the user out until it is dealt
// with: the run names the file, its owner and what to do, before it changes anything. A run
// started as root on a client PC whose drive folder is another user's, which the database's
// owner may not write, is refused before anything, naming the folder and its owner.
TEST(RunIntegrity, WhatAnEarlierRootRunLeftAndAFolderTheUserMayNotWriteAreNamed) {
    const QString setpriv = setprivAsRoot();
    if (setpriv.isEmpty()) GTEST_SKIP() << "runs as root and as a second user, through setpriv (util-linux)";
    DemoSite site;
    ASSERT_TRUE(readyForTheOneClick(site));
    constexpr uid_t kClinic = 4321;
    const mode_t umaskBefore = ::umask(022);
    ASSERT_EQ(QProcess::execute("chown", {"-R", QStringLiteral("%1:%1").arg(kClinic), site.path()}), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(site.path()).constData(), 0755), 0);
    const QStringList before = stateOf(site.database());
    const auto userRun = [&] {
        QProcessEnvironment env;
        env.insert("HOME", site.path());
        auto p = site.start(setpriv, "default yes\n", false, env, "user.script",
                            {QStringLiteral("--reuid=%1").arg(kClinic), QStringLiteral("--regid=%1").arg(kClinic),
                             "--clear-groups", link("20111001_patch")});
        return site.finish(*p, "user.script");
    };
    const auto rootsOnly = [](const QString& path, const QByteArray& bytes) {
        putFile(path, bytes);
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 0, 0), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0600), 0);
    };

    const QString lock = site.database() + ".upgrade.lock";
    QFile::remove(lock);
    rootsOnly(lock, "");
    const auto locked = userRun();
    EXPECT_EQ(locked.exitCode, 4) << locked.err.toStdString();
    EXPECT_TRUE(locked.err.contains("cannot take the run lock " + lock + ": Permission denied (root, uid 0, 0600); another "
                                    "user's file this user may not open, which a run as root of an earlier build may have "
                                    "left: while no other upgrade run is on, remove it (the next run makes it anew), then "
                                    "start the run again"))
        << locked.err.toStdString();
    ASSERT_TRUE(QFile::remove(lock));

    const QString saved = site.serverDrive() + "/windows/PatchList.saved.ini";
    rootsOnly(saved, "[PatchFile]\r\n");
    const QByteArray patchList = fileBytes(site.serverDrive() + "/windows/PatchList.ini");
    const auto held = userRun();
    EXPECT_EQ(held.exitCode, 2) << held.err.toStdString();
    EXPECT_TRUE(held.err.contains(QStringLiteral("a file of root, uid 0 (mode 0600) this user (uid 4321) may not write, which "
                                                 "a run as root of an earlier build may have left: give it to this user as "
                                                 "root (chown 4321 '%1'), then start the run again").arg(saved)))
        << held.err.toStdString();
    EXPECT_EQ(fileBytes(site.serverDrive() + "/windows/PatchList.ini"), patchList);
    EXPECT_EQ(stateOf(site.database()), before);
    ASSERT_EQ(::chown(QFile::encodeName(saved).constData(), kClinic, kClinic), 0);
    EXPECT_EQ(userRun().exitCode, 0);

    // The client PC's drive folder is nobody's; the database, on the server's share, the user's.
    QTemporaryDir rootOnly;
    ASSERT_TRUE(QFile::copy(site.path() + "/password", rootOnly.filePath("password")));
    QProcessEnvironment asRoot;
    asRoot.insert("TAVIX_DB_PASSWORD_FILE", rootOnly.filePath("password"));
    const QString client = site.path() + "/client";
    ASSERT_EQ(::chown(QFile::encodeName(client).constData(), 65534, 65534), 0);
    const QStringList done = stateOf(site.database());
    const QStringList files = pathsUnder(site.serverDrive()) + pathsUnder(client);
    const auto refused = site.run(link("20111001_patch"), "default yes\n", true, asRoot);
    EXPECT_EQ(refused.exitCode, 1) << refused.err.toStdString();
    EXPECT_TRUE(refused.err.contains(QStringLiteral("a run started as root works as the database file's owner (uid 4321), who "
                                                    "may not write in the folder %1 (owned by nobody, uid 65534, mode 0755): "
                                                    "nothing was changed").arg(client)))
        << refused.err.toStdString();
    const QStringList after = pathsUnder(site.serverDrive()) + pathsUnder(client);
    EXPECT_EQ(after, files) << rowsDiff(files, after).toStdString();
    EXPECT_EQ(stateOf(site.database()), done);
    ::umask(umaskBefore);
}

namespace {

// "uid:gid mode size sha-1" of a file, what a race must leave as it was.
QString fileState(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return QStringLiteral("<missing>");
    const QByteArray bytes = fileBytes(path);
    return QStringLiteral("%1:%2 %3 %4 bytes ").arg(st.st_uid).arg(st.st_gid).arg(st.st_mode & 07777, 0, 8).arg(bytes.size()) +
           QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex());
}

bool chownTree(const QString& path, const QString& owner) {
    return QProcess::execute("chown", {"-R", owner, path}) == 0;
}

}  // namespace

// A standing link decides nothing: Tavix.db a link of the site's user to a database of root's,
// or of another user's, is refused by name before anything is made beside either, as root and as
// a member of the site's group; so is root's password file taken through a link or from a
// folder another user may write.
TEST(RunIntegrity, AStandingLinkToAnotherUsersFileIsRefusedByName) {
    const QString setpriv = setprivAsRoot();
    if (setpriv.isEmpty()) GTEST_SKIP() << "runs as root and as a member of the site's group, through setpriv (util-linux)";
    DemoSite site;
    ASSERT_TRUE(readyForTheOneClick(site));
    constexpr uid_t kClinic = 4321, kNurse = 4323, kThird = 4325;
    constexpr gid_t kStaff = 4322;
    const mode_t umaskBefore = ::umask(022);
    // The site and the folder of the UI scripts and their logs are the clinic's and its group's.
    ASSERT_TRUE(chownTree(site.path(), QStringLiteral("%1:%2").arg(kClinic).arg(kStaff)));
    ASSERT_EQ(QProcess::execute("chmod", {"-R", "g+rwX", site.path()}), 0);
    // Root's password file and the member's, each where only its owner may write.
    QTemporaryDir rootOnly, nurseOnly;
    ASSERT_TRUE(QFile::copy(site.path() + "/password", rootOnly.filePath("password")));
    ASSERT_TRUE(QFile::copy(site.path() + "/password", nurseOnly.filePath("password")));
    ASSERT_TRUE(chownTree(nurseOnly.path(), QStringLiteral("%1:%1").arg(kNurse)));
    for (const QString& p : {rootOnly.filePath("password"), nurseOnly.filePath("password")})
        ASSERT_EQ(::chmod(QFile::encodeName(p).constData(), 0600), 0);
    // The other databases, each a copy of the site's in a folder of its owner's.
    QTemporaryDir elsewhere;
    ASSERT_EQ(::chmod(QFile::encodeName(elsewhere.path()).constData(), 0755), 0);
    for (const auto& [whose, uid] : {std::pair{"root", uid_t(0)}, std::pair{"third", kThird}}) {
        const QString dir = elsewhere.filePath(QLatin1String(whose));
        ASSERT_TRUE(QDir().mkpath(dir));
        ASSERT_TRUE(QFile::copy(site.database(), dir + "/Tavix.db"));
        ASSERT_TRUE(chownTree(dir, QStringLiteral("%1:%1").arg(uid)));
        ASSERT_EQ(::chmod(QFile::encodeName(dir).constData(), 0700), 0);
    }
    const QString db = site.database(), moved = site.database() + ".site";
    ASSERT_TRUE(QFile::rename(db, moved));
    const auto runAs = [&](uid_t uid, const QString& password, const QString& script = "default yes\n") {
        QProcessEnvironment env;
        env.insert("TAVIX_DB_PASSWORD_FILE", password);
        env.insert("HOME", site.path());
        if (uid == 0) return site.run(link("20111001_patch"), script, false, env);
        auto p = site.start(setpriv, script, false, env, "run.script",
                            {QStringLiteral("--reuid=%1").arg(uid), QStringLiteral("--regid=%1").arg(uid),
                             QStringLiteral("--groups=%1").arg(kStaff), link("20111001_patch")});
        return site.finish(*p);
    };
    for (const char* whose : {"root", "third"}) {
        const QString target = elsewhere.filePath(QLatin1String(whose)) + "/Tavix.db";
        QFile::remove(db);
        ASSERT_TRUE(QFile::link(target, db));
        ASSERT_EQ(::lchown(QFile::encodeName(db).constData(), kClinic, kStaff), 0);
        for (const uid_t runner : {uid_t(0), kNurse}) {
            SCOPED_TRACE(QStringLiteral("a link to %1's database, started by uid %2").arg(QLatin1String(whose)).arg(runner).toStdString());
            const QStringList beside = pathsUnder(elsewhere.path()), site0 = pathsUnder(site.serverDrive());
            const QString state = fileState(target);
            const auto r = runAs(runner, runner == 0 ? rootOnly.filePath("password") : nurseOnly.filePath("password"));
            EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
            // Root sees whose the target is; the member, who may not look into its folder, cannot tell.
            const QString whom = runner != 0 ? QStringLiteral(", where this user may not look")
                                 : QLatin1String(whose) == QLatin1String("root") ? QStringLiteral(" of root, uid 0")
                                                                                 : QStringLiteral(" of uid 4325");
            EXPECT_TRUE(r.err.contains(QStringLiteral("the run was refused (exit code 1): the way to the database file "
                                                      "cannot be taken, nothing was changed: ").left(runner == 0 ? 0 : 1000) +
                                       QStringLiteral("%1 is a link of uid 4321 to %2%3: a link is followed only where it "
                                                      "is root's or this user's, or it and what it leads to are one "
                                                      "user's (an unsafe transition)")
                                           .arg(db, target, whom)))
                << r.err.toStdString();
            EXPECT_EQ(pathsUnder(elsewhere.path()), beside);
            EXPECT_EQ(pathsUnder(site.serverDrive()), site0);
            EXPECT_EQ(fileState(target), state);
            // Nor does root make the UI script's log in the clinic's folder, which would keep the
            // clinic's user out of it.
            if (runner == 0) {
                EXPECT_FALSE(QFile::exists(site.path() + "/run.script.log"));
            }
        }
    }
    QFile::remove(db);
    ASSERT_TRUE(QFile::rename(moved, db));

    // Root's password file: a link to it (even root's own), and a file of root's in a folder
    // another user may write: the clinic's, or root's own that anyone may write.
    const QString viaLink = rootOnly.filePath("password-link");
    ASSERT_TRUE(QFile::link(rootOnly.filePath("password"), viaLink));
    const QString clinics = elsewhere.filePath("clinics"), anyones = elsewhere.filePath("anyones");
    for (const auto& [folder, owner, mode] : {std::tuple{clinics, kClinic, 0700}, std::tuple{anyones, uid_t(0), 0777}}) {
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(QFile::copy(site.path() + "/password", folder + "/password"));
        ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), owner, owner), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), mode_t(mode)), 0);
    }
    const struct {
        QString file;
        QString said;
    } refusals[] = {
        {viaLink, viaLink + " refused: it is a symbolic link; root takes its password file only as itself, never through a link"},
        {clinics + "/password", QStringLiteral("%1/password refused: another user may replace names in the folder %1 on its "
                                               "way (owned by uid 4321, mode 0700)").arg(clinics)},
        {anyones + "/password", QStringLiteral("%1/password refused: another user may replace names in the folder %1 on its "
                                               "way (owned by root, uid 0, mode 0777)").arg(anyones)},
    };
    for (const auto& r : refusals) {
        const QStringList before = stateOf(db);
        const auto run = runAs(0, r.file);
        EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(r.said)) << run.err.toStdString();
        EXPECT_EQ(stateOf(db), before);
    }
    ::umask(umaskBefore);
}

namespace {

// The processes running as `uid` whose command line holds `name` (as /proc/<pid>/status says:
// the folder of a process closed to its user is root's).
QList<pid_t> processesOf(uid_t uid, const QString& name) {
    QList<pid_t> out;
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const pid_t pid = entry.toInt(&number);
        if (!number || !fileBytes("/proc/" + entry + "/cmdline").contains(name.toUtf8())) continue;
        const QByteArray status = fileBytes("/proc/" + entry + "/status");
        if (status.contains("\nUid:\t" + QByteArray::number(uid) + "\t")) out << pid;
    }
    return out;
}

}  // namespace

// The launcher started as root hands the unit-price program it starts (as the site's user) the
// password as an open file, which the program reads once as a process its user cannot look
// into (/proc/<pid>/fd, its memory) and then closes. A UI script the site's user may not read
// is not handed over: the launcher starts nothing and ends with its box and 2, naming it.
TEST(RunIntegrity, TheLauncherStartedAsRootHandsItsProgramOnlyWhatItsUserMayUse) {
    const QString setpriv = setprivAsRoot();
    if (setpriv.isEmpty()) GTEST_SKIP() << "runs as root and looks as the site's user, through setpriv (util-linux)";
    DemoSite site;
    ASSERT_TRUE(site.ok());
    constexpr uid_t kClinic = 4329;   // this test's own site user, to tell its processes
    const mode_t umaskBefore = ::umask(022);
    ASSERT_TRUE(chownTree(site.path(), QStringLiteral("%1:%1").arg(kClinic)));
    ASSERT_EQ(::chmod(QFile::encodeName(site.path()).constData(), 0755), 0);
    QTemporaryDir rootOnly;
    ASSERT_TRUE(QFile::copy(site.path() + "/password", rootOnly.filePath("password")));
    QProcessEnvironment asRoot;
    asRoot.insert("TAVIX_DB_PASSWORD_FILE", rootOnly.filePath("password"));
    asRoot.insert("TAVIX_LOCK_TIMEOUT", "60");

    {
        // The started program waits for the database's lock, held here, while it is looked into.
        LockHolder held(site.database(), std::chrono::seconds(60));
        ASSERT_TRUE(held.ok());
        // The launcher closes before the script's click, which the started program takes.
        const auto r = site.run(link("DANCHG"), "default yes\nclick btnDanchg\n", false, asRoot);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        QList<pid_t> started;
        for (int i = 0; i < 300 && started.isEmpty(); ++i, QThread::msleep(20)) started = processesOf(kClinic, "ZOD_EDURER");
        ASSERT_EQ(started.size(), 1);
        const QString fds = QStringLiteral("/proc/%1/fd").arg(started.first());
        QThread::msleep(500);   // past its start-up, at the lock
        QProcess look;
        look.start(setpriv, {QStringLiteral("--reuid=%1").arg(kClinic), QStringLiteral("--regid=%1").arg(kClinic),
                             "--clear-groups", "ls", fds});
        look.waitForFinished();
        EXPECT_NE(look.exitCode(), 0);
        EXPECT_TRUE(QString::fromUtf8(look.readAllStandardError()).contains("Permission denied"));
        for (const QFileInfo& fd : QDir(fds).entryInfoList(QDir::System | QDir::NoDotAndDotDot))
            EXPECT_FALSE(fd.symLinkTarget().contains("tavix-password")) << fd.symLinkTarget().toStdString();
        held.release();
        for (int i = 0; i < 1500 && !processesOf(kClinic, "ZOD_EDURER").isEmpty(); ++i) QThread::msleep(20);
        EXPECT_TRUE(processesOf(kClinic, "ZOD_EDURER").isEmpty());
    }

    // A UI script of root's only: the program, as the site's user, could not read it.
    const QString script = site.path() + "/root-only.script";
    putFile(script, "default ok\n");
    ASSERT_EQ(::chmod(QFile::encodeName(script).constData(), 0600), 0);
    QProcessEnvironment env = asRoot;
    env.insert("TAVIX_UI_SCRIPT", script);
    QProcess launcher;
    QProcessEnvironment full = QProcessEnvironment::systemEnvironment();
    for (const QString& k : env.keys()) full.insert(k, env.value(k));
    full.insert("TAVIX_DRIVE_C", site.serverDrive());
    full.remove("TAVIX_DB_PASSWORD");
    launcher.setProcessEnvironment(full);
    launcher.start(link("DANCHG"), {});
    launcher.waitForFinished(60000);
    const QString err = QString::fromUtf8(launcher.readAllStandardError());
    EXPECT_EQ(launcher.exitCode(), 2) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("ZOD_EDURER was not started: it runs as this user (uid 4329), who may not "
                                            "use TAVIX_UI_SCRIPT %1: Permission denied")
                                 .arg(script)))
        << err.toStdString();
    EXPECT_FALSE(fileBytes(script + ".log").contains("program \"ZOD_EDURER.exe\""));
    ::umask(umaskBefore);
}

namespace {

// What lies outside the site and must keep owner, mode and bytes through every race: root's
// 0600 file and 0700 folder, a third user's, and the runner's own; with the pools of hard links
// the site's user may rename into the site.
struct Outside {
    QString dir;
    QString file(const char* whose) const { return dir + "/" + whose + ".txt"; }
    QString folder(const char* whose) const { return dir + "/" + whose + "-dir"; }
    QString pool(const char* whose) const { return dir + "/pool-" + whose; }

    Outside(const QString& at, uid_t runner, uid_t third, uid_t siteUser) : dir(at) {
        QDir().mkpath(dir);
        const struct {
            const char* whose;
            uid_t uid;
        } owners[] = {{"root", 0}, {"third", third}, {"own", runner}};
        for (const auto& o : owners) {
            putFile(file(o.whose), QByteArray(o.whose) + "'s own file\n");
            QDir().mkpath(folder(o.whose));
            putFile(folder(o.whose) + "/inside", QByteArray(o.whose) + "'s own folder\n");
            QDir().mkpath(pool(o.whose));
            for (int i = 1; i <= 4; ++i)
                ::link(QFile::encodeName(file(o.whose)).constData(), QFile::encodeName(pool(o.whose) + "/" + QString::number(i)).constData());
            for (const QString& p : {file(o.whose), folder(o.whose), folder(o.whose) + "/inside"})
                ::chown(QFile::encodeName(p).constData(), o.uid, o.uid);
            ::chmod(QFile::encodeName(file(o.whose)).constData(), 0600);
            ::chmod(QFile::encodeName(folder(o.whose)).constData(), 0700);
            // The site's user may take names from a pool: a pool is its folder.
            ::chown(QFile::encodeName(pool(o.whose)).constData(), siteUser, siteUser);
        }
        ::chmod(QFile::encodeName(dir).constData(), 0755);
    }
    // Owner, mode and bytes of each file and folder, and what each folder holds.
    QStringList state() const {
        QStringList out;
        for (const char* whose : {"root", "third", "own"}) {
            out << fileState(file(whose)) << fileState(folder(whose) + "/inside");
            struct stat st {};
            ::lstat(QFile::encodeName(folder(whose)).constData(), &st);
            out << QStringLiteral("%1:%2 %3 ").arg(st.st_uid).arg(st.st_gid).arg(st.st_mode & 07777, 0, 8) +
                       QDir(folder(whose)).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).join(',');
        }
        return out;
    }
};

// Each path under `dir` of root or of `third`: a run that worked as either would have made it.
QStringList madeByOthers(const QString& dir, uid_t third) {
    QStringList out;
    for (const QString& p : pathsUnder(dir)) {
        struct stat st {};
        if (::lstat(QFile::encodeName(p).constData(), &st) == 0 && (st.st_uid == 0 || st.st_uid == third))
            out << QStringLiteral("%1 %2").arg(st.st_uid).arg(p);
    }
    return out;
}

}  // namespace

// The site's user wins every race (libplant_links.so, its links put by plant_helper running as
// that user): right before each name a run makes in the site's folders, each folder and file it
// enters (every step of the walk that decides whom it works as and reaches the database, and
// of the walks to what it writes) and each change it makes there by a name, a link takes that
// name and is taken back after the call: a symbolic link to root's 0600 file or 0700 folder, to
// a third user's or to the runner's own, or a hard link of such a file. Whatever the run then
// does (goes on, or refuses by name and ends), it never works as root or as the third user on
// the site, the files outside keep owner, mode and bytes, and the site's user's next run after
// one that refused ends 0: the backup, the one-click with its backup box and the first 2010 tool, which backs up too,
// started as root and as another member of the site's group. VIX_RACE_EVERY=N races every N-th
// name only (1, every name, by default).
TEST(RunIntegrity, TheSitesUserWinsEveryRaceAndNothingOutsideTheSiteChanges) {
    const QString setpriv = setprivAsRoot();
    if (setpriv.isEmpty()) GTEST_SKIP() << "runs as root, as the site's user and as a member of its group, through setpriv";
    // The site's user and the member are accounts the system knows, so that their groups are
    // known: each replaces the other's files where the other can still write them through
    // their group.
    constexpr uid_t kClinic = 4401, kNurse = 4403, kThird = 4325;   // the site's user, a second member, someone else
    constexpr gid_t kStaff = 4402;                                  // the site's group
    ASSERT_TRUE(testing_support::ensureUser("vixclinic", kClinic, {"vixstaff:4402"}));
    ASSERT_TRUE(testing_support::ensureUser("vixnurse", kNurse, {"vixstaff:4402"}));
    const int every = std::max(1, qEnvironmentVariableIntValue("VIX_RACE_EVERY"));
    DemoSite oneClickSite, toolSite("201001");
    ASSERT_TRUE(readyForTheOneClick(oneClickSite));
    ASSERT_TRUE(toolSite.ok());
    const mode_t umaskBefore = ::umask(022);
    QTemporaryDir work;
    ASSERT_EQ(::chmod(QFile::encodeName(work.path()).constData(), 0755), 0);

    struct Role {
        const char* program;
        const DemoSite* site;
        const char* script;
    } roles[] = {
        {"BACKONLY", &oneClickSite, "default yes\n"},
        {"SONECLICK20111001", &oneClickSite, "default yes\nkey F12\ntick chk_Nbackup\nclick btn_Oneclick\n"},
        {"VIX_TOOL_201001_01", &toolSite, "default yes\n"},
    };
    struct Who {
        const char* name;
        uid_t uid;   // root, the second member of the site's group, or the site's user
    } whos[] = {{"root", 0}, {"member", kNurse}};
    const struct Link {
        const char* kind;
        const char* whose;
    } links[] = {{"symlink", "root"}, {"symlink", "third"}, {"symlink", "own"}, {"hard", "root"}, {"hard", "third"}};

    std::atomic<int> copies{0};
    struct Outcome {
        int exitCode = -1;
        QString err;
        QStringList names;    // the names the run raced
        QStringList changed;  // what changed outside, or what root or the third user made in the site
        int next = -1;        // the site's user's next run, after a run that did not end well
        QString nextErr;
    };
    // One start on a copy of the site of its own, racing the `at`-th name (0: none) with `link`,
    // then the site's user's start of the same role.
    const auto start = [&](const Role& role, const Who& who, int at, const Link& planted) {
        const QString dir = work.filePath(QString::number(++copies));
        EXPECT_TRUE(QDir().mkpath(dir));
        EXPECT_EQ(QProcess::execute("cp", {"-a", role.site->serverDrive(), dir + "/c"}), 0);
        // The site is the clinic's user's and its group's, who may write all of it.
        EXPECT_TRUE(chownTree(dir + "/c", QStringLiteral("%1:%2").arg(kClinic).arg(kStaff)));
        EXPECT_EQ(QProcess::execute("chmod", {"-R", "g+rwX", dir + "/c"}), 0);
        const Outside outside(dir + "/outside", who.uid, kThird, kClinic);
        const QStringList before = outside.state();
        // Whoever starts a run: a password file of its own where only it may write, and a UI
        // script in a folder the run may write its log in (as root, the site's user writes it).
        const auto runnerFiles = [&](const QString& own, uid_t uid) {
            EXPECT_TRUE(QDir().mkpath(own + "-secret"));
            EXPECT_TRUE(QDir().mkpath(own));
            putFile(own + "-secret/password", fileBytes(role.site->path() + "/password"));
            putFile(own + "/run.script", role.script);
            for (const QString& p : {own + "-secret", own + "-secret/password", own, own + "/run.script"})
                ::chown(QFile::encodeName(p).constData(), uid, uid);
            ::chmod(QFile::encodeName(own + "-secret/password").constData(), 0600);
            ::chmod(QFile::encodeName(own + "-secret").constData(), 0700);
            ::chmod(QFile::encodeName(own).constData(), 0755);
            if (uid == 0) ::chown(QFile::encodeName(own).constData(), kClinic, kStaff);
        };
        runnerFiles(dir + "/runner", who.uid);
        runnerFiles(dir + "/user", kClinic);
        putFile(dir + "/raced.log", "");
        ::chown(QFile::encodeName(dir + "/raced.log").constData(), who.uid, who.uid);

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString& k : demoSettings(*role.site).keys()) env.insert(k, demoSettings(*role.site).value(k));
        for (const char* k : {"TAVIX_DB_PASSWORD", "TAVIX_STATEMENT_LOG", "DISPLAY", "WAYLAND_DISPLAY"}) env.remove(k);
        env.insert("TAVIX_DRIVE_C", dir + "/c");
        const auto run = [&](uid_t uid, const QString& own, const QProcessEnvironment& extra) {
            QProcessEnvironment e = env;
            for (const QString& k : extra.keys()) e.insert(k, extra.value(k));
            e.insert("TAVIX_DB_PASSWORD_FILE", own + "-secret/password");
            e.insert("TAVIX_UI_SCRIPT", own + "/run.script");
            QProcess p;
            p.setProcessEnvironment(e);
            if (uid == 0) {
                p.start(link(role.program), {});
            } else {
                const gid_t gid = uid == kClinic ? kStaff : uid;
                p.start(setpriv, {QStringLiteral("--reuid=%1").arg(uid), QStringLiteral("--regid=%1").arg(gid),
                                  QStringLiteral("--groups=%1").arg(kStaff), link(role.program)});
            }
            p.waitForFinished(120000);
            return std::pair{p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardError())};
        };

        // The site's user, ready to win the race.
        QProcessEnvironment helperEnv = QProcessEnvironment::systemEnvironment();
        helperEnv.insert("VIX_PLANT_KIND", planted.kind);
        helperEnv.insert("VIX_PLANT_TARGET", outside.file(planted.whose));
        helperEnv.insert("VIX_PLANT_TARGET_DIR", outside.folder(planted.whose));
        helperEnv.insert("VIX_PLANT_POOL", outside.pool(planted.whose));
        const QString socket = dir + "/user/plant.socket";
        QProcess helper;
        helper.setProcessEnvironment(helperEnv);
        helper.start(setpriv, {QStringLiteral("--reuid=%1").arg(kClinic), QStringLiteral("--regid=%1").arg(kStaff),
                               "--clear-groups", binaryDir() + "/plant_helper", socket});
        for (int i = 0; i < 500 && !QFileInfo::exists(socket); ++i) QThread::msleep(10);

        QProcessEnvironment raced;
        raced.insert("LD_PRELOAD", binaryDir() + "/libplant_links.so");
        raced.insert("VIX_PLANT_SITE", QFileInfo(dir + "/c").canonicalFilePath());
        raced.insert("VIX_PLANT_SOCKET", socket);
        raced.insert("VIX_PLANT_AT", QString::number(at));
        raced.insert("VIX_PLANT_LOG", dir + "/raced.log");
        Outcome o;
        std::tie(o.exitCode, o.err) = run(who.uid, dir + "/runner", raced);
        helper.kill();
        helper.waitForFinished();
        o.names = QString::fromUtf8(fileBytes(dir + "/raced.log")).split('\n', Qt::SkipEmptyParts);
        const QStringList after = outside.state();
        for (int i = 0; i < before.size(); ++i)
            if (before[i] != after.value(i)) o.changed << before[i] + " -> " + after.value(i);
        o.changed << madeByOthers(dir + "/c", kThird);
        // A run that ended well left the site as the plain run does, whose next run is started too.
        if (at == 0 || o.exitCode != 0) std::tie(o.next, o.nextErr) = run(kClinic, dir + "/user", {});
        QDir(dir).removeRecursively();
        return o;
    };

    for (const Role& role : roles) {
        for (const Who& who : whos) {
            SCOPED_TRACE(QStringLiteral("%1 started as %2").arg(QLatin1String(role.program), QLatin1String(who.name)).toStdString());
            const Outcome plain = start(role, who, 0, links[0]);
            ASSERT_EQ(plain.exitCode, 0) << plain.err.toStdString();
            ASSERT_FALSE(plain.names.isEmpty());
            EXPECT_EQ(plain.changed, QStringList());
            EXPECT_EQ(plain.next, 0) << plain.nextErr.toStdString();
            // Four runs at a time, each on its own copy; each raced name takes the next kind of link.
            std::vector<int> races;
            for (int at = 1; at <= plain.names.size(); at += every) races.push_back(at);
            std::vector<Outcome> outcomes(races.size());
            std::atomic<size_t> next{0};
            std::vector<std::thread> workers;
            for (int w = 0; w < 4; ++w)
                workers.emplace_back([&] {
                    for (size_t i; (i = next++) < races.size();)
                        outcomes[i] = start(role, who, races[i], links[size_t(races[i]) % std::size(links)]);
                });
            for (std::thread& t : workers) t.join();
            QStringList refused;
            for (size_t i = 0; i < races.size(); ++i) {
                const Outcome& o = outcomes[i];
                const Link& l = links[size_t(races[i]) % std::size(links)];
                const QString name = plain.names.value(races[i] - 1).section(' ', 1);
                SCOPED_TRACE(QStringLiteral("%1 to %2's at %3").arg(QLatin1String(l.kind), QLatin1String(l.whose), name).toStdString());
                EXPECT_EQ(o.changed, QStringList()) << o.err.toStdString();
                // A run that refuses says why; none is stopped by a signal; the site's user goes on.
                EXPECT_NE(o.exitCode, -1) << o.err.toStdString();
                if (o.exitCode != 0) {
                    EXPECT_EQ(o.next, 0) << o.nextErr.toStdString();
                    EXPECT_FALSE(o.err.trimmed().isEmpty());
                    refused << QStringLiteral("%1 %2 %3 to %4's").arg(o.exitCode).arg(name, QLatin1String(l.kind), QLatin1String(l.whose));
                }
            }
            std::printf("%s as %s: %lld names raced, refused: %lld\n%s\n", role.program, who.name,
                        static_cast<long long>(races.size()), static_cast<long long>(refused.size()),
                        refused.join('\n').toLocal8Bit().constData());
        }
    }
    ::umask(umaskBefore);
}

namespace {

// A virtual X server of the test's own, for a run with its window.
class VirtualScreen {
public:
    VirtualScreen() {
        server_.start("Xvfb", {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1024x768x24"});
        if (!server_.waitForStarted(10000)) return;
        QElapsedTimer t;
        t.start();
        while (!server_.canReadLine() && t.elapsed() < 30000) server_.waitForReadyRead(500);
        display_ = ":" + QString::fromLatin1(server_.readLine()).trimmed();
    }
    ~VirtualScreen() {
        server_.terminate();
        server_.waitForFinished(10000);
    }
    QString display() const { return display_; }

private:
    QProcess server_;
    QString display_;
};

// Whether the process sleeps (waits for the user, or for its timer): the state in its stat.
bool sleeping(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return false;
    return stat.readAll().split(')').value(1).trimmed().startsWith('S');
}

}  // namespace

// A stop while the one-click's closing box waits, in its window: the line says that the run had
// ended and that its run-log row has its end stamp; nothing is repeated at the next start.
TEST(RunIntegrity, AStopWhileTheClosingBoxWaitsSaysTheRunHadEnded) {
    DemoSite site;
    ASSERT_TRUE(readyForTheOneClick(site));
    VirtualScreen screen;
    ASSERT_FALSE(screen.display().isEmpty()) << "Xvfb is missing (scripts/install-deps.sh installs it)";
    QProcessEnvironment window;
    window.insert("TAVIX_UI_SCRIPT", "");
    window.insert("QT_QPA_PLATFORM", "xcb");
    window.insert("DISPLAY", screen.display());
    auto p = site.start(link("20111001_patch"), "", false, window);
    const auto ended = [&site] {
        return site.sql("select count(*) from utilmngr where one_verdate = '20111001' and one_vergubun = '20' "
                        "and one_acteddate is not null and one_acteddate <> ''").value(1) == "1";
    };
    QElapsedTimer t;
    t.start();
    while (!ended() && p->state() != QProcess::NotRunning && t.elapsed() < 240000) QThread::msleep(200);
    ASSERT_TRUE(ended()) << "the one-click did not end";
    // The box is up once the program waits for the user: it sleeps, but for its timer's ticks.
    for (int asleep = 0; asleep < 27 && t.elapsed() < 300000;) {
        asleep = 0;
        for (int i = 0; i < 30; ++i, QThread::msleep(100))
            if (sleeping(p->processId())) ++asleep;
    }
    ::kill(pid_t(p->processId()), SIGTERM);
    const auto r = site.finish(*p);
    EXPECT_EQ(r.exitCode, 143) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("20111001_patch: stopped by SIGTERM (exit code 143): the run \"원클릭 작업\" had "
                                              "ended; its closing box \"원클릭 작업이 끝났습니다.\" waited for its answer; "
                                              "its run-log row 20111001/20 has its end stamp [role: one-click at once]")))
        << r.err.toStdString();
    EXPECT_FALSE(r.err.contains("was stopped")) << r.err.toStdString();
}

// A stop that comes just after the one-click's closing box was answered, as the program ends:
// the line says that the run had ended, its box answered and its row stamped, never that no run
// was under way. A start that ends before the stop comes is tried again.
TEST(RunIntegrity, AStopAfterTheClosingBoxWasAnsweredSaysTheRunHadEnded) {
    DemoSite site;
    ASSERT_TRUE(readyForTheOneClick(site));
    const QByteArray answered = QStringLiteral("box information ok \"원클릭 작업이 끝났습니다.\" -> ok").toUtf8();
    bool stopped = false;
    for (int attempt = 0; attempt < 10 && !stopped; ++attempt) {
        auto p = site.start(link("20111001_patch"), "default yes\n", false);
        QFile log(site.path() + "/run.script.log");
        QElapsedTimer t;
        t.start();
        while (!p->waitForFinished(0) && t.elapsed() < 240000) {
            if (log.open(QIODevice::ReadOnly)) {
                const bool seen = log.readAll().contains(answered);
                log.close();
                if (seen) {
                    ::kill(pid_t(p->processId()), SIGTERM);
                    break;
                }
            }
            QThread::usleep(200);
        }
        const auto r = site.finish(*p);
        EXPECT_FALSE(r.err.contains("no run was under way")) << r.err.toStdString();
        if (r.exitCode != 143) {
            EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
            continue;
        }
        stopped = true;
        EXPECT_TRUE(r.err.contains(QStringLiteral("20111001_patch: stopped by SIGTERM (exit code 143): the run \"원클릭 작업\" "
                                                  "had ended; its closing box \"원클릭 작업이 끝났습니다.\" was answered; its "
                                                  "run-log row 20111001/20 has its end stamp [role: one-click at once]")))
            << r.err.toStdString();
    }
    EXPECT_TRUE(stopped) << "every start ended before its stop came";
}
