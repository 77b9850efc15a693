#include "platform/headless_ui.h"
#include "platform/run_report.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <csignal>
#include <cstdlib>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace platform;

namespace {

struct Ended {
    int code;
};

class Headless : public ::testing::Test {
protected:
    std::unique_ptr<HeadlessUi> load(const QByteArray& script) {
        scriptPath = dir.path() + "/script";
        QFile f(scriptPath);
        f.open(QIODevice::WriteOnly);
        f.write(script);
        f.close();
        return std::make_unique<HeadlessUi>(scriptPath, [](int code) { throw Ended{code}; });
    }
    QStringList logLines() const {
        QFile f(scriptPath + ".log");
        if (!f.open(QIODevice::ReadOnly)) return {};
        QStringList lines = QString::fromUtf8(f.readAll()).split('\n');
        if (lines.last().isEmpty()) lines.removeLast();
        return lines;
    }
    int exitCodeOf(const std::function<void()>& fn) {
        try {
            fn();
        } catch (const Ended& e) {
            return e.code;
        }
        return -1;
    }
    QTemporaryDir dir;
    QString scriptPath;
};

TEST_F(Headless, BoxesTakeAnswersInOrderThenTheStandingAnswer) {
    auto ui = load("# answers\nyes\n\nok\ndefault no\n");
    ui->windowShown("[Tavix]  원클릭           ", 388, 233);
    EXPECT_EQ(ui->messageBox(MsgType::Confirmation, "백업?", Buttons::YesNo), Answer::Yes);
    EXPECT_EQ(ui->messageBox(MsgType::Information, "끝\r났습니다.", Buttons::Ok), Answer::Ok);
    EXPECT_EQ(ui->messageBox(MsgType::Confirmation, "q", Buttons::YesNo), Answer::No);
    EXPECT_EQ(ui->messageBox(MsgType::Warning, "w", Buttons::Ok), Answer::Ok);
    ui->openDocument("/c/Tavix/Doublecd.txt");
    ui->programStarted("/b/ZOD_EDURER", {"20110301"});
    ui->closeMainWindow();
    ui->closeMainWindow();
    EXPECT_EQ(logLines(), (QStringList{
        "window \"[Tavix]  원클릭           \" 388x233",
        "box confirmation yesno \"백업?\" -> yes",
        "box information ok \"끝\\r났습니다.\" -> ok",
        "box confirmation yesno \"q\" -> no",
        "box warning ok \"w\" -> ok",
        "document \"/c/Tavix/Doublecd.txt\"",
        "program \"/b/ZOD_EDURER\" \"20110301\"",
        "close",
    }));
}

// A box the script cannot answer ends the program: with 3, the script could not drive the run;
// with 2 when it is an error box (the job failed, whatever the script); with 7 when it is the
// closing box of a job that has ended (its work is done), with 5 when the box of a job that
// left work undone stands in its place. An answer that does not fit counts as none.
TEST_F(Headless, NoFittingAnswerEndsTheProgramWithWhatItMeans) {
    struct Case { QByteArray script; MsgType type; Buttons buttons; bool jobEnded; int code; } cases[] = {
        {"", MsgType::Warning, Buttons::Ok, false, 3},          // nothing left, no standing answer
        {"default ok\n", MsgType::Confirmation, Buttons::YesNo, false, 3},   // ok cannot answer a question
        {"yes\n", MsgType::Information, Buttons::Ok, false, 3},  // the next answer does not fit the box
        {"yes\n", MsgType::Information, Buttons::Ok, true, 7},
        {"no\n", MsgType::Error, Buttons::Ok, false, 2},
        {"ok\n", MsgType::Error, Buttons::YesNo, false, 3},
        {"click btnX\n", MsgType::Warning, Buttons::Ok, false, 3},   // an action is not an answer
        {"", MsgType::Information, Buttons::Ok, false, 3},      // a box before the job's end
        {"", MsgType::Error, Buttons::Ok, false, 2},
        {"click btnX\n", MsgType::Error, Buttons::Ok, true, 2},
        {"", MsgType::Information, Buttons::Ok, true, 7},       // the closing box of a finished job
        {"", MsgType::Confirmation, Buttons::YesNo, true, 3},
    };
    for (const Case& c : cases) {
        auto ui = load(c.script);
        if (c.jobEnded) ui->jobEnded();
        EXPECT_EQ(exitCodeOf([&] { ui->messageBox(c.type, "e", c.buttons); }), c.code) << c.script.constData();
        EXPECT_TRUE(logLines().last().startsWith("error ")) << c.script.constData();
    }
    // The box of a job that left work undone, in place of its closing box, ends it as that job.
    for (const QByteArray& script : {QByteArray(""), QByteArray("no\n"), QByteArray("click btnX\n")}) {
        auto undone = load(script);
        undone->jobLeftUndone();
        EXPECT_EQ(exitCodeOf([&] { undone->messageBox(MsgType::Warning, "e", Buttons::Ok); }), 5) << script.constData();
    }
    // So does the box of a task that leaves its work undone for want of its input, and the run
    // would go on after it: the program ends as that work, naming it; answered, the run goes on.
    for (const QByteArray& script : {QByteArray(""), QByteArray("no\n"), QByteArray("close\n")}) {
        auto undone = load(script);
        testing::internal::CaptureStderr();
        EXPECT_EQ(exitCodeOf([&] { undone->undoneBox(MsgType::Warning, "e", "not ready: X"); }), 5) << script.constData();
        EXPECT_THAT(testing::internal::GetCapturedStderr(), testing::HasSubstr("the job left work undone, not ready: X; "));
    }
    auto answered = load("ok\n");
    answered->undoneBox(MsgType::Information, "e", "not ready: X");
    EXPECT_EQ(logLines().last(), "box information ok \"e\" -> ok");
    // The end of a job is told for its next box only.
    auto ui = load("ok\n");
    ui->jobEnded();
    ui->messageBox(MsgType::Information, "첫째", Buttons::Ok);
    EXPECT_EQ(exitCodeOf([&] { ui->messageBox(MsgType::Information, "둘째", Buttons::Ok); }), 3);
}

// The box of a failed start ends the program with the start-up's own code whatever the script
// holds: no answer, one that does not fit, an action; answered, the caller halts with that code.
// Only that box does.
TEST_F(Headless, TheBoxOfAFailedStartEndsWithItsOwnCodeWhateverTheScript) {
    for (const QByteArray& script : {QByteArray(""), QByteArray("close\n"), QByteArray("no\n"), QByteArray("click btnX\n")}) {
        for (int code : {1, 4}) {
            auto ui = load(script);
            EXPECT_EQ(exitCodeOf([&] { ui->haltBox("\rDataBase Connection Error", code); }), code) << script.constData();
            EXPECT_TRUE(logLines().last().startsWith("error ")) << script.constData();
        }
    }
    auto ui = load("default no\nok\n");
    EXPECT_EQ(exitCodeOf([&] { ui->haltBox("\rDataBase Connection Error", 1); }), -1);   // answered: the caller halts
    EXPECT_EQ(exitCodeOf([&] { ui->haltBox("\rDataBase Connection Error", 1); }), -1);
    EXPECT_EQ(logLines().last(), "box error ok \"\\rDataBase Connection Error\" -> ok");
    ui = load("");
    EXPECT_EQ(exitCodeOf([&] { ui->messageBox(MsgType::Error, "e", Buttons::Ok); }), 2);
}

// An error box the run goes on after whatever is answered never ends the program: it takes an
// "ok" line or the standing answer, and without either it passes, any other line staying for
// the boxes after it.
TEST_F(Headless, ABoxTheRunGoesOnAfterTakesOkOrPassesLeavingOtherLines) {
    const struct {
        QByteArray script;
        const char* logged;   // the box's log line after its text
        int nextCode;         // an OK box after it: the code it ends the program with, -1 answered
    } cases[] = {
        {"ok\n", " -> ok", 3},
        {"default yes\n", " -> ok", -1},
        {"", " -> ok (no answer in the script; the run goes on)", 3},
        {"no\nok\n", " -> ok (no answer in the script; the run goes on)", 3},   // "no" stays, and fits no OK box
        {"close\n", " -> ok (no answer in the script; the run goes on)", 3},   // an action is no answer
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script.constData());
        auto ui = load(c.script);
        EXPECT_EQ(exitCodeOf([&] { ui->goOnBox("2011년10월01일 원클릭 작업이 안돼어 있습니다."); }), -1);
        EXPECT_EQ(logLines().last(), QStringLiteral("box error ok \"2011년10월01일 원클릭 작업이 안돼어 있습니다.\"") +
                                         QString::fromUtf8(c.logged));
        EXPECT_EQ(exitCodeOf([&] { ui->messageBox(MsgType::Information, "next", Buttons::Ok); }), c.nextCode);
    }
    auto question = load("no\n");
    question->goOnBox("w");
    EXPECT_EQ(question->messageBox(MsgType::Confirmation, "q", Buttons::YesNo), Answer::No);
}

TEST_F(Headless, ActionsRunInOrderWhileTheWindowWaitsAnswersMetThereAreSkipped) {
    auto ui = load("yes\ntick chkBugase\nuntick chkTmpjip\nset edt_tmp 2011 년 \nkey f9\n"
                   "click btnAddTable2008\nok\ndefault yes\nclick btnOther\n");
    QStringList applied;
    const bool open = ui->runActions([&](const ScriptAction& a) {
        applied << QString("%1:%2:%3").arg(int(a.kind)).arg(a.name, a.text);
        if (a.name == "btnAddTable2008") {
            EXPECT_EQ(ui->messageBox(MsgType::Information, "테이블추가 작업이 끝났습니다.", Buttons::Ok), Answer::Ok);
        }
        if (a.name == "btnOther") {
            EXPECT_EQ(ui->messageBox(MsgType::Confirmation, "q", Buttons::YesNo), Answer::Yes);
        }
        return true;
    });
    EXPECT_TRUE(open);
    EXPECT_TRUE(ui->usedUp());
    EXPECT_EQ(applied, (QStringList{"0:chkBugase:", "1:chkTmpjip:", "2:edt_tmp:2011 년 ", "4:F9:",
                                    "3:btnAddTable2008:", "3:btnOther:"}));
    EXPECT_TRUE(logLines().contains("box information ok \"테이블추가 작업이 끝났습니다.\" -> ok"));
    EXPECT_TRUE(logLines().contains("action set edt_tmp 2011 년"));
}

TEST_F(Headless, CloseEndsTheActionsAndIsLogged) {
    auto ui = load("close\ntick chkBugase\n");
    int calls = 0;
    EXPECT_FALSE(ui->runActions([&](const ScriptAction&) { ++calls; return true; }));
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(ui->closed());
    EXPECT_EQ(logLines(), (QStringList{"action close", "close"}));
}

TEST_F(Headless, UnknownComponentEndsWithExitCodeThree) {
    auto ui = load("tick chkNoSuchBox\n");
    EXPECT_EQ(exitCodeOf([&] { ui->runActions([](const ScriptAction&) { return false; }); }), 3);
    EXPECT_TRUE(logLines().last().contains("chkNoSuchBox"));
}

TEST_F(Headless, ActionsAreNotAppliedWithinAnAction) {
    auto ui = load("click a\nclick b\n");
    QStringList applied;
    std::function<bool(const ScriptAction&)> apply = [&](const ScriptAction& a) {
        applied << a.name;
        EXPECT_TRUE(ui->runActions(apply));   // a run letting the window process messages
        return true;
    };
    ui->runActions(apply);
    EXPECT_EQ(applied, (QStringList{"a", "b"}));
}

TEST_F(Headless, ScriptLinesNotUnderstoodEndWithExitCodeThree) {
    for (const QByteArray bad : {"maybe\n", "default\n", "default later\n", "key F5\n", "tick\n",
                                 "tick a b\n", "close now\n"}) {
        EXPECT_EQ(exitCodeOf([&] { load(bad); }), 3) << bad.constData();
        EXPECT_TRUE(logLines().last().contains("not understood")) << bad.constData();
    }
    EXPECT_EQ(exitCodeOf([&] { HeadlessUi ui(dir.path() + "/missing", [](int c) { throw Ended{c}; }); }), 3);
}

// A refused line is shown cut short and with its control characters escaped: a stray binary
// or a huge line neither floods stderr nor breaks its lines.
TEST_F(Headless, ARefusedLineIsShownCutShortAndEscaped) {
    QByteArray line = "maybe \x01\x1B[2J";
    line.append('\0');
    line += QByteArray(10 * 1024 * 1024, 'x');
    testing::internal::CaptureStderr();
    EXPECT_EQ(exitCodeOf([&] { load(line + "\n"); }), 3);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_LT(err.size(), 1000u);
    EXPECT_THAT(err, testing::HasSubstr("line 1 not understood: \"maybe \\x01\\x1b[2J\\x00xxx"));
    EXPECT_THAT(err, testing::HasSubstr("xxx\"... (10485772 characters)\n"));
    EXPECT_EQ(err.find('\0'), std::string::npos);
    EXPECT_EQ(err.find('\x1B'), std::string::npos);
    EXPECT_LT(logLines().last().size(), 1000);
}

// A script that is a FIFO (nobody writing, or a writer that never stops), a device or a folder
// is refused at once with exit code 3, never waited on or read without end.
TEST_F(Headless, AScriptThatIsNoRegularFileIsRefusedAtOnce) {
    const QString fifo = dir.path() + "/fifo";
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString& path : {fifo, QString("/dev/zero"), QString("/dev/null"), dir.path()}) {
        EXPECT_EQ(exitCodeOf([&] { HeadlessUi ui(path, [](int c) { throw Ended{c}; }); }), 3) << path.toStdString();
    }
}

// The log is the record of an unattended run: one that is a folder is refused before anything
// runs (exit code 3), and a line it does not take later (a folder put in its place, a file that
// may grow no more) is named on stderr, never dropped without a word.
TEST_F(Headless, ALogThatTakesNoLineIsNamedOnStderr) {
    scriptPath = dir.path() + "/script";
    QFile f(scriptPath);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("default ok\n");
    f.close();
    const QString log = scriptPath + ".log";
    ASSERT_TRUE(QDir().mkdir(log));
    testing::internal::CaptureStderr();
    EXPECT_EQ(exitCodeOf([&] { HeadlessUi ui(scriptPath, [](int c) { throw Ended{c}; }); }), 3);
    EXPECT_THAT(testing::internal::GetCapturedStderr(), testing::StartsWith((programName() + ": " + log + ": ").toStdString()));

    ASSERT_TRUE(QDir().rmdir(log));
    HeadlessUi ui(scriptPath, [](int c) { throw Ended{c}; });
    ui.userSettled();   // a run as root makes its log then
    ASSERT_TRUE(QFile::remove(log));
    ASSERT_TRUE(QDir().mkdir(log));
    testing::internal::CaptureStderr();
    EXPECT_EQ(ui.messageBox(MsgType::Information, "a", Buttons::Ok), Answer::Ok);
    EXPECT_THAT(testing::internal::GetCapturedStderr(), testing::StartsWith((programName() + ": " + log + ": ").toStdString()));
    ASSERT_TRUE(QDir().rmdir(log));

    for (int i = 0; i < 20; ++i) ui.messageBox(MsgType::Information, "b", Buttons::Ok);
    const qint64 size = QFileInfo(log).size();
    ASSERT_GT(size, 500);   // so that the child's stderr, in a file too, takes its line
    const auto full = [&] {   // in a child of its own: the log may grow no more
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        limit.rlim_cur = limit.rlim_max = rlim_t(size);
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ui.messageBox(MsgType::Information, "c", Buttons::Ok);
        std::_Exit(0);
    };
    EXPECT_EXIT(full(), ::testing::ExitedWithCode(0), "script\\.log: ");
}

TEST_F(Headless, RealExitOnMissingAnswer) {
    QFile f(dir.path() + "/s");
    f.open(QIODevice::WriteOnly);
    f.close();
    EXPECT_EXIT(
        {
            HeadlessUi ui(dir.path() + "/s");
            ui.messageBox(MsgType::Warning, "\rDll Load 실패!", Buttons::Ok);
        },
        ::testing::ExitedWithCode(3), "no answer left");
}

TEST_F(Headless, ChosenBySetting) {
    qunsetenv("TAVIX_UI_SCRIPT");
    EXPECT_EQ(HeadlessUi::fromEnvironment(), nullptr);
    load("ok\n");
    qputenv("TAVIX_UI_SCRIPT", scriptPath.toUtf8());
    auto ui = HeadlessUi::fromEnvironment();
    qunsetenv("TAVIX_UI_SCRIPT");
    ASSERT_NE(ui, nullptr);
    EXPECT_EQ(ui->logPath(), scriptPath + ".log");
}

}  // namespace

TEST_F(Headless, GridRowsAndTabs) {
    auto ui = load("untick asgYaka 2\ntick asgSangJae 10\ntab atsJaeryo\n");
    QList<ScriptAction> applied;
    ui->runActions([&](const ScriptAction& a) {
        applied << a;
        return true;
    });
    ASSERT_EQ(applied.size(), 3);
    EXPECT_EQ(applied[0].kind, ScriptAction::Kind::Untick);
    EXPECT_EQ(applied[0].name, QStringLiteral("asgYaka"));
    EXPECT_EQ(applied[0].row, 2);
    EXPECT_EQ(applied[1].kind, ScriptAction::Kind::Tick);
    EXPECT_EQ(applied[1].row, 10);
    EXPECT_EQ(applied[2].kind, ScriptAction::Kind::Tab);
    EXPECT_EQ(applied[2].name, QStringLiteral("atsJaeryo"));
    EXPECT_EQ(applied[2].row, -1);
    for (const QByteArray bad : {"untick asgYaka 0\n", "untick asgYaka -1\n", "tick asgYaka 2 3\n", "tab\n",
                                 "tab a b\n"})
        EXPECT_EQ(exitCodeOf([&] { load(bad); }), 3) << bad.constData();
}
