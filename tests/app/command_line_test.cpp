// What a command line starts, and what a stop says: every role, benchmark and script refuses
// what it was not asked for before it does anything; a name that is no tool is refused; a stop
// names the step the window showed and the run-log row as it is.
#include "support/lock_holder.h"
#include "support/test_support.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <chrono>
#include <csignal>
#include <gtest/gtest.h>

using testing_support::binaryDir;
using testing_support::LockHolder;
using testing_support::sourceDir;

namespace {

struct Ended {
    int code = -1;   // -1: ended by a signal it did not catch
    QString out, err;
};

// A folder that stands for everything a start could touch: the working folder, TMPDIR, HOME,
// the drive folder, the UI script's log and a statement log all lie in it. Only the script is
// there before a start; whatever a start did leaves something more.
class Sandbox {
public:
    Sandbox() {
        QFile script(dir_.path() + "/script");
        script.open(QIODevice::WriteOnly);
        script.write("default yes\n");
        QDir(dir_.path()).mkdir("tmp");
        env_.insert("PATH", qEnvironmentVariable("PATH"));
        env_.insert("HOME", dir_.path());
        env_.insert("TMPDIR", dir_.path() + "/tmp");
        env_.insert("TAVIX_DRIVE_C", dir_.path() + "/c");
        env_.insert("TAVIX_DB_PASSWORD", "not-a-site");
        env_.insert("TAVIX_UI_SCRIPT", dir_.path() + "/script");
        env_.insert("TAVIX_STATEMENT_LOG", dir_.path() + "/statements.log");
        env_.insert("QT_QPA_PLATFORM", "offscreen");
    }
    QString path() const { return dir_.path(); }
    void setting(const QString& name, const QString& value) { env_.insert(name, value); }
    Ended run(const QString& program, const QStringList& args) const {
        QProcess p;
        p.setProcessEnvironment(env_);
        p.setWorkingDirectory(dir_.path());
        p.start(program, args);
        EXPECT_TRUE(p.waitForFinished(120000)) << program.toStdString();
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
    }
    // What a start left: every file and folder but the script and the empty TMPDIR.
    QStringList left() const {
        QStringList out = QDir(dir_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        out.removeAll("script");
        out.removeAll("bin");
        if (QDir(dir_.path() + "/tmp").isEmpty()) out.removeAll("tmp");
        return out;
    }
    // A link to the program under `name` in a folder of the sandbox, as a site installs it.
    QString link(const QString& name) const {
        QDir(dir_.path()).mkpath("bin");
        const QString at = dir_.path() + "/bin/" + name;
        QFile::link(binaryDir() + "/vixfieldadd", at);
        return at;
    }

private:
    QTemporaryDir dir_;
    QProcessEnvironment env_;
};

const char* const kRoleLinks[] = {"vixfieldadd", "VIXFIELDADD", "ZOD_EDURER", "ZOD_EDURER_AUTO", "DANCHG",
                                  "VIXDIRECT", "DURLIB", "VIX_TOOL_201107_02", "VIX_TOOL_201001_01", "BACKONLY",
                                  "SONECLICK20111001", "TOOL_DODUDARUZE", "20111001_patch"};

}  // namespace

// Under every name, what cannot be price presets (an option, more than five characters, a
// second argument) is refused with the usage on stderr and exit code 8, before a connection, a
// lock or a log; any argument of up to five characters (blanks at its end not counted), and one
// of blanks only, starts the run.
TEST(CommandLine, EveryRoleRefusesWhatCannotBePresetsAndStartsNothing) {
    const QStringList refused[] = {
        {"-h"}, {"--frobnicate"}, {"-1"}, {"101010"}, {"1    x"}, {"111111 "}, {QStringLiteral("가나다라마바")}, {"1", "0"},
        {"--help", "x"}, {"", "1"},
    };
    for (const char* name : kRoleLinks) {
        for (const QStringList& args : refused) {
            SCOPED_TRACE(std::string(name) + " " + args.join(' ').toStdString());
            Sandbox box;
            const Ended e = box.run(binaryDir() + "/" + name, args);
            EXPECT_EQ(e.code, 8) << e.err.toStdString();
            EXPECT_TRUE(e.err.startsWith(QLatin1String(name) + ": ")) << e.err.toStdString();
            EXPECT_TRUE(e.err.contains("nothing was started")) << e.err.toStdString();
            EXPECT_TRUE(e.err.contains("usage: NAME [PRESETS]")) << e.err.toStdString();
            EXPECT_TRUE(e.out.isEmpty()) << e.out.toStdString();
            EXPECT_EQ(box.left(), QStringList()) << "something was started";
        }
    }
    // Presets, or none: the run starts (here it fails at its connection, the drive being empty).
    // A character that is neither "1" nor "0" keeps its list's boxes; blanks only, however
    // many, are the run log's presets; blanks at the end do not count; a character is one however
    // many bytes it takes.
    const QStringList started[] = {{}, {""}, {"1"}, {"10110"}, {"10x"}, {" 0"}, {"x1"}, {"now"}, {"1 0"},
                                   {"1\n"}, {"       "}, {"11111 "}, {"10x00\t  "}, {QStringLiteral("가나다라마")},
                                   {QStringLiteral("1😀0")}};
    for (const QStringList& args : started) {
        SCOPED_TRACE(args.join(',').toStdString());
        Sandbox box;
        const Ended e = box.run(binaryDir() + "/20111001_patch", args);
        EXPECT_EQ(e.code, 1) << e.err.toStdString();
        EXPECT_TRUE(e.err.contains("DataBase Connection Error")) << e.err.toStdString();
    }
    Sandbox box;
    const Ended option = box.run(binaryDir() + "/vixfieldadd", {"-x"});
    EXPECT_TRUE(option.err.startsWith("vixfieldadd: \"-x\" is no argument of this program: it takes no option but "
                                      "--help and --version; nothing was started"))
        << option.err.toStdString();
    const Ended longer = box.run(binaryDir() + "/vixfieldadd", {"111111"});
    EXPECT_TRUE(longer.err.startsWith("vixfieldadd: \"111111\" is no argument of this program: the price presets are "
                                      "up to five characters; nothing was started"))
        << longer.err.toStdString();
}

// A file no one may write, which even root cannot (a 0444 file of the system), is named as
// that, not as Qt's "Unknown error".
TEST(CommandLine, AFileNoOneMayWriteIsNamedAsThat) {
    if (!QFileInfo::exists("/proc/version")) GTEST_SKIP() << "no /proc here";
    Sandbox box;
    QDir().mkpath(box.path() + "/c/Tavix/Db");
    ASSERT_EQ(box.run(binaryDir() + "/tavixdb", {"init", box.path() + "/c/Tavix/Db/Tavix.db"}).code, 0);
    box.setting("TAVIX_STATEMENT_LOG", "/proc/version");
    const Ended e = box.run(binaryDir() + "/20111001_patch", {});
    EXPECT_EQ(e.code, 1) << e.err.toStdString();
    EXPECT_TRUE(e.err.contains(QStringLiteral("TAVIX_STATEMENT_LOG cannot be written: /proc/version: "
                                              "아무도 쓸 수 없는 파일입니다(권한 0444).")))
        << e.err.toStdString();
    EXPECT_FALSE(e.err.contains("Unknown error")) << e.err.toStdString();
}

// A name in the tools' form that names no tool is refused, with the names that exist, which are
// the README's list of tools and the build's links; a name that is no role's, a tool's name of another length among
// them, runs the one-click (here it fails at its connection, the drive being empty).
TEST(CommandLine, ANameThatIsNoToolIsRefusedWithTheNamesThatExist) {
    QString names;
    for (const char* name : {"VIX_TOOL_201199_99", "VIX_TOOL_201107_99", "vix_tool_201001_05"}) {
        SCOPED_TRACE(name);
        Sandbox box;
        const Ended e = box.run(box.link(name), {});
        EXPECT_EQ(e.code, 8) << e.err.toStdString();
        EXPECT_TRUE(e.err.startsWith(QLatin1String(name) + ": no tool has this name; nothing was started. The tools: "))
            << e.err.toStdString();
        EXPECT_EQ(box.left(), QStringList()) << "something was started";
        names = e.err.section("The tools: ", 1).trimmed();
    }
    const QStringList tools = names.split(", ");
    EXPECT_EQ(tools.size(), 24) << names.toStdString();
    for (const char* tool : {"VIX_TOOL_201001_01", "VIX_TOOL_201004_04", "VIX_TOOL_201107_02", "VIX_TOOL_201110_02"})
        EXPECT_TRUE(tools.contains(tool)) << tool;
    EXPECT_FALSE(tools.contains("VIX_TOOL_201107"));
    QFile readme(sourceDir() + "/README.md");
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(readme.readAll());
    const qsizetype from = text.indexOf("The tools, each started by its name");
    ASSERT_GE(from, 0);
    const QString list = text.mid(from, text.indexOf("\n\n", from) - from);
    QStringList listed;
    static const QRegularExpression quoted("`(VIX_TOOL_[0-9_]+)`");
    for (auto m = quoted.globalMatch(list); m.hasNext();) listed << m.next().captured(1);
    EXPECT_EQ(listed, tools);
    // The build makes a link for each, as for every other role.
    for (const QString& tool : tools) {
        const QFileInfo link(binaryDir() + "/" + tool);
        EXPECT_TRUE(link.isSymLink()) << tool.toStdString();
        EXPECT_EQ(link.canonicalFilePath(), QFileInfo(binaryDir() + "/vixfieldadd").canonicalFilePath()) << tool.toStdString();
    }

    for (const char* name : {"VIX_TOOL_201107", "VIX_TOOL_201110_1", "BAKONLY"}) {
        SCOPED_TRACE(name);
        Sandbox box;
        const Ended e = box.run(box.link(name), {});
        EXPECT_EQ(e.code, 1) << e.err.toStdString();
        EXPECT_TRUE(e.err.contains("error box: DataBase Connection Error [role: one-click at once]"))
            << e.err.toStdString();
    }
}

// The benchmarks read their whole command line first: an unknown option, a word where a number
// belongs or a word too many ends them with 2 and their usage, before a site is made.
TEST(CommandLine, EveryBenchmarkRefusesAWrongCommandLineBeforeItMakesAnything) {
    const struct {
        const char* bench;
        QStringList wrong;
    } cases[] = {
        {"oneclick_bench", {"--version"}},         {"oneclick_bench", {"now"}},
        {"oneclick_bench", {"1", "1", "1", "1"}},  {"oneclick_bench", {"--startup", "x"}},
        {"oneclick_bench", {"--site", "d"}},       {"oneclick_bench", {"--views"}},
        {"oneclick_bench", {"--views", "2", "/nonexistent"}}, {"oneclick_bench", {"--views-callgrind", "a", "b"}},
        {"price_conversion_bench", {"--frobnicate"}},
        {"price_conversion_bench", {"4x"}},        {"price_conversion_bench", {"--site", "d", "1", "shop"}},
        {"load_table_bench", {"-v"}},              {"load_table_bench", {"10", "1", "utf8"}},
        {"login_hash_bench", {"--version"}},       {"login_hash_bench", {"3", "4"}},
        {"schema_statements_bench", {"many"}},     {"schema_statements_bench", {"-1"}},
    };
    for (const auto& c : cases) {
        const QString program = binaryDir() + "/" + QLatin1String(c.bench);
        ASSERT_TRUE(QFileInfo(program).isExecutable()) << program.toStdString();
        SCOPED_TRACE(std::string(c.bench) + " " + c.wrong.join(' ').toStdString());
        Sandbox box;
        const Ended e = box.run(program, c.wrong);
        EXPECT_EQ(e.code, 2) << e.err.toStdString();
        EXPECT_TRUE(e.err.contains("nothing was run")) << e.err.toStdString();
        EXPECT_TRUE(e.err.contains(QStringLiteral("usage: ") + QLatin1String(c.bench))) << e.err.toStdString();
        EXPECT_EQ(box.left(), QStringList()) << "something was made";
    }
}

// The scripts: an option they do not know or a word too many ends them with 2 and their usage
// on stderr, before anything is made or installed.
TEST(CommandLine, EveryScriptRefusesAWrongCommandLineBeforeItDoesAnything) {
    QStringList scripts{"bench/goals.sh"};
    for (const QString& s : QDir(sourceDir() + "/scripts").entryList({"*.sh"}, QDir::Files | QDir::Executable))
        scripts << "scripts/" + s;
    for (const QString& script : scripts) {
        // A word where a folder belongs is one that is no build folder; the demo script's one
        // word is its folder, so it is given two.
        const QStringList stray = script.endsWith("make-demo-site.sh") ? QStringList{"now", "then"}
                                  : QStringList{"now"};
        for (const QStringList& wrong : {QStringList{"--frobnicate"}, QStringList{"--version"}, stray,
                                         QStringList{"now", "then", "later"}}) {
            SCOPED_TRACE((script + " " + wrong.join(' ')).toStdString());
            Sandbox box;
            const Ended e = box.run(sourceDir() + "/" + script, wrong);
            EXPECT_EQ(e.code, 2) << e.err.toStdString();
            EXPECT_TRUE(e.err.contains("nothing was done")) << e.err.toStdString();
            EXPECT_TRUE(e.err.contains(script)) << "the usage: " << e.err.toStdString();
            EXPECT_FALSE(e.err.contains("Illegal option")) << e.err.toStdString();
            EXPECT_EQ(box.left(), QStringList()) << "something was made";
        }
    }
    Sandbox box;
    const Ended e = box.run(sourceDir() + "/bench/goals.sh", {"--help"});
    EXPECT_EQ(e.code, 0) << e.err.toStdString();
    EXPECT_TRUE(e.out.contains("bench/goals.sh [BUILD-DIR] [OUT-DIR]")) << e.out.toStdString();
    // A folder that is there but holds no benchmark is wrong use too.
    const Ended none = box.run(sourceDir() + "/bench/goals.sh", {sourceDir()});
    EXPECT_EQ(none.code, 2) << none.err.toStdString();
    EXPECT_TRUE(none.err.contains("holds no benchmark oneclick_bench")) << none.err.toStdString();
    EXPECT_TRUE(none.err.contains("nothing was done")) << none.err.toStdString();
    EXPECT_EQ(box.left(), QStringList()) << "something was made";
}

namespace {

// A demo site of release 2011-10 made by the project's script, the programs started on it
// with a statement log, and the run log read back.
class Site {
public:
    Site() {
        QProcess make;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("VIX_BUILD_DIR", binaryDir());
        make.setProcessEnvironment(env);
        make.start(sourceDir() + "/scripts/make-demo-site.sh", {"--release", "201110", dir_.path()});
        make.waitForFinished(300000);
        ok_ = make.exitStatus() == QProcess::NormalExit && make.exitCode() == 0;
        QFile script(dir_.path() + "/script");
        script.open(QIODevice::WriteOnly);
        script.write("default yes\n");
    }
    bool ok() const { return ok_; }
    QString database() const { return dir_.path() + "/c/Tavix/Db/Tavix.db"; }
    QString statementLog() const { return dir_.path() + "/statements.log"; }
    QString dataFile(const QString& name) const { return dir_.path() + "/c/Tavix/Db/Data/" + name; }
    std::unique_ptr<QProcess> start(const char* name, const QProcessEnvironment& extra = {}) const {
        QFile::remove(statementLog());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("TAVIX_DB_PASSWORD");
        env.insert("TAVIX_DB_PASSWORD_FILE", dir_.path() + "/password");
        env.insert("TAVIX_DRIVE_C", dir_.path() + "/c");
        env.insert("TAVIX_UI_SCRIPT", dir_.path() + "/script");
        env.insert("TAVIX_STATEMENT_LOG", statementLog());
        env.insert("TAVIX_LOCK_TIMEOUT", "60");
        for (const QString& k : extra.keys()) env.insert(k, extra.value(k));
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env);
        p->start(binaryDir() + "/" + QLatin1String(name), QStringList{});
        p->waitForStarted();
        return p;
    }
    // Waits until the statement log holds `text` (a statement the server has carried out).
    bool waitForStatement(QProcess& p, const QByteArray& text) const {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 120000 && p.state() != QProcess::NotRunning) {
            QFile f(statementLog());
            if (f.open(QIODevice::ReadOnly) && f.readAll().contains(text)) return true;
            QThread::usleep(500);
        }
        return false;
    }
    static Ended finish(QProcess& p) {
        p.waitForFinished(120000);
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
    }
    // The rows of utilmngr of a date and kind, "<seq> <ended or open>" each.
    QStringList rows(const QString& date, const char* kind) const {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("TAVIX_DB_PASSWORD");
        env.insert("TAVIX_DB_PASSWORD_FILE", dir_.path() + "/password");
        p.setProcessEnvironment(env);
        p.start(binaryDir() + "/tavixdb", {"sql", database()});
        p.write(QStringLiteral("SELECT one_verseq, CASE WHEN one_acteddate IS NULL OR one_acteddate = '' THEN 'open' "
                               "ELSE 'ended' END FROM utilmngr WHERE one_verdate = '%1' AND one_vergubun = '%2' "
                               "ORDER BY one_verseq\ngo\n").arg(date, QLatin1String(kind)).toUtf8());
        p.closeWriteChannel();
        p.waitForFinished(60000);
        QStringList out = QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        if (!out.isEmpty()) out.removeFirst();   // the heading
        for (QString& l : out) l.replace(',', ' ');
        return out;
    }

private:
    QTemporaryDir dir_;
    bool ok_ = false;
};

// /proc/<pid>/status: whether the process catches SIGTERM yet.
bool catchesSigterm(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return false;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("SigCgt:")) return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGTERM - 1)) & 1;
    return false;
}

}  // namespace

// A stop says where the run was: at start-up that no run had begun; before the run-log row's
// insert that the row is not written (and none is); during a step the step the window shows,
// and so does the line of a run that failed there.
TEST(CommandLine, AStopOrAFailureNamesTheStepAndTheRowAsTheyAre) {
    Site site;
    ASSERT_TRUE(site.ok());
    const QString today = QDate::currentDate().toString("yyyyMMdd");
    {
        SCOPED_TRACE("a stop at start-up");
        auto p = site.start("20111001_patch");
        QElapsedTimer t;
        t.start();
        while (!catchesSigterm(p->processId()) && t.elapsed() < 10000) QThread::usleep(100);
        ::kill(pid_t(p->processId()), SIGTERM);
        const Ended e = Site::finish(*p);
        EXPECT_EQ(e.code, 143) << e.err.toStdString();
        EXPECT_TRUE(e.err.contains("20111001_patch: stopped by SIGTERM (exit code 143): no run had begun"))
            << e.err.toStdString();
    }
    {
        SCOPED_TRACE("a stop while the run-log row's insert waits for another program's lock");
        LockHolder holder(site.database(), std::chrono::seconds(120));
        ASSERT_TRUE(holder.ok());
        auto p = site.start("20111001_patch");
        ASSERT_TRUE(site.waitForStatement(*p, "select max(one_verseq) as maxseq from utilmngr"));
        QThread::msleep(300);
        ::kill(pid_t(p->processId()), SIGTERM);
        const Ended e = Site::finish(*p);
        holder.release();
        EXPECT_EQ(e.code, 143) << e.err.toStdString();
        EXPECT_TRUE(e.err.contains("its run-log row 20111001/20 was not written yet")) << e.err.toStdString();
        EXPECT_FALSE(e.err.contains("stays open")) << e.err.toStdString();
        EXPECT_EQ(site.rows("20111001", "20"), QStringList());
    }
    // The fee list made long enough that its load is under way for a while.
    {
        QFile fees(site.dataFile("tmp_ynsuga20111001.dat"));
        ASSERT_TRUE(fees.open(QIODevice::Append));
        for (int i = 0; i < 150000; ++i)
            fees.write(QStringLiteral("ZZ%1,20111001,01,01,1,1,시험수가%1,%2,,,,,,\n").arg(i, 6, 10, QChar('0')).arg(1000 + i % 500).toUtf8());
    }
    const QByteArray feeStep = "CREATE TABLE \"DBA\".\"ysuga_tmp\"";
    const struct {
        const char* what;
        bool stop;   // else a failure: another program's lock past the lock timeout
    } cases[] = {{"a stop during the fee list's load", true}, {"a failure during the fee list's load", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QProcessEnvironment env;
        if (!c.stop) env.insert("TAVIX_LOCK_TIMEOUT", "1");
        auto p = site.start("ZOD_EDURER_AUTO", env);
        ASSERT_TRUE(site.waitForStatement(*p, feeStep));
        std::unique_ptr<LockHolder> holder;
        if (c.stop) ::kill(pid_t(p->processId()), SIGTERM);
        else holder = std::make_unique<LockHolder>(site.database(), std::chrono::seconds(60));
        const Ended e = Site::finish(*p);
        if (holder) holder->release();
        if (c.stop) {
            EXPECT_EQ(e.code, 143) << e.err.toStdString();
            EXPECT_TRUE(e.err.contains("ZOD_EDURER_AUTO: stopped by SIGTERM (exit code 143): the run \"단가변환 작업\" was "
                                       "stopped at the step \"청구 수가 로드중...\"; its run-log row " + today +
                                       "/30 stays open")) << e.err.toStdString();
        } else {
            EXPECT_EQ(e.code, 2) << e.err.toStdString();
            EXPECT_TRUE(e.err.contains("ZOD_EDURER_AUTO: the run failed (exit code 2): ")) << e.err.toStdString();
            EXPECT_TRUE(e.err.contains("[role: automatic unit-price; step: 청구 수가 로드중...]\n")) << e.err.toStdString();
        }
        const QStringList rows = site.rows(today, "30");
        EXPECT_TRUE(!rows.isEmpty() && rows.last().endsWith("open")) << rows.join('|').toStdString();
    }
}
