// The program: an unattended run (TAVIX_UI_SCRIPT) goes through its start-up and the script
// here; a run with a window opens the window module from the program's own folder, so that an
// unattended run never loads the GUI libraries.
#include "app/program_start.h"
#include "platform/exe_name.h"
#include "platform/headless_ui.h"
#include "platform/own_library.h"
#include "platform/private_files.h"
#include "platform/run_report.h"
#include "platform/stop_report.h"
#include "platform/version.h"
#include "shell/price_discovery.h"
#include "shell/roles.h"
#include "shell/script_actions.h"
#include "shell/tools.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <sys/prctl.h>

namespace {

// The script's leading "click Button1", "click Button2" and "close" lines are for the consent
// window; then it is closed with its close box.
void scriptedConsent(platform::HeadlessUi& ui, shell::TFHtml& fh) {
    using Kind = platform::ScriptAction::Kind;
    ui.runLeadingActions(
        [&fh](const platform::ScriptAction& a) {
            if (fh.Declined) return false;
            if (a.kind == Kind::Close) return true;
            return a.kind == Kind::Click && (a.name.compare("Button1", Qt::CaseInsensitive) == 0 ||
                                             a.name.compare("Button2", Qt::CaseInsensitive) == 0);
        },
        [&fh](const platform::ScriptAction& a) {
            if (a.kind != Kind::Click) return;
            if (a.name.compare("Button2", Qt::CaseInsensitive) == 0) fh.Button2Click();
            else fh.Button1Click();
        });
}

int runHeadless(platform::HeadlessUi& ui, const QString& exeName, const QStringList& args) {
    int code = 0;
    app::Started s = app::startProgram(
        ui, [&ui](shell::TFHtml& fh) { scriptedConsent(ui, fh); }, exeName, args, &code);
    if (!s.form) return code;
    form::TForm1& f = *s.form;
    ui.windowShown(f.caption, f.width, f.height);
    f.FormActivate();
    if (!f.closeRequested) {
        ui.runActions([&f](const platform::ScriptAction& a) { return shell::applyScriptAction(f, a); });
        if (!f.closeRequested) f.Close();   // the script is used up: the window closes
    }
    f.FormCloseQuery();
    f.FormClose();
    return f.ReportExit();
}

// Whether someone can see the window and answer it: X11 and Wayland need DISPLAY or
// WAYLAND_DISPLAY; the offscreen and minimal platforms show nothing to anyone, so a run there
// would wait for ever at its first box; another platform (vnc, ...) is a screen of its own.
bool displayReachable() {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    const bool x11 = !qEnvironmentVariableIsEmpty("DISPLAY");
    const bool wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    if (platform.isEmpty()) return x11 || wayland;
    if (platform.startsWith("xcb")) return x11;
    if (platform.startsWith("wayland")) return wayland;
    return !platform.startsWith("offscreen") && !platform.startsWith("minimal");
}

const char kHelp[] =
    "usage: NAME [PRESETS]\n"
    "       NAME --help | --version\n"
    "\n"
    "Upgrades and maintains the clinic's database. The name the program is started under\n"
    "chooses its role (the links in the program's folder, README \"Roles\"):\n"
    "  VIXFIELDADD         the window: task boxes, \"테이블추가실행\", field catalogues\n"
    "  ZOD_EDURER          the unit-price conversion (server PC)\n"
    "  ZOD_EDURER_AUTO     the unit-price conversion at once\n"
    "  DANCHG              starts ZOD_EDURER\n"
    "  VIXDIRECT           the direct run\n"
    "  DURLIB              the DUR-list build\n"
    "  VIX_TOOL_yyyymm_nn  a dated tool (README \"Roles\" lists them; another name of this\n"
    "                      length is refused)\n"
    "  BACKONLY            the backup only\n"
    "  SONECLICKyyyymmdd   the one-click on request (\"원클릭작업\", or a bundle's button)\n"
    "  any other name      the current one-click upgrade at once (20111001_patch), also a\n"
    "                      misspelt one (BAKONLY) or a tool's of another length (VIX_TOOL_201107)\n"
    "\n"
    "PRESETS, up to five characters, one for each price list in this order: fee list, drug\n"
    "list, material list, low-dose list, DUR list. \"1\" ticks the list's boxes, \"0\" unticks\n"
    "them, any other character (a blank, \"x\") and a list after the last character leave them\n"
    "as the search for the price files left them (\"10x\": fees ticked, drugs unticked). Without\n"
    "PRESETS, or with blanks only, the boxes come from the run log. An option, an argument of\n"
    "more than five characters (blanks at its end not counted) or a second argument is refused\n"
    "with this usage on stderr and exit status 8, before anything of a run starts.\n"
    "\n"
    "Without a display set TAVIX_UI_SCRIPT to a script file (the one line \"default yes\" answers\n"
    "every question yes; README \"Unattended runs\"). The database, password and site come from\n"
    "settings (README \"Settings\": TAVIX_DRIVE_C, TAVIX_DB_PASSWORD_FILE, ...).\n"
    "\n"
    "exit status: 0 done, 1 start-up failed, 2 an error box, 3 the UI script, 4 another run,\n"
    "5 work left undone, 6 no display, 7 no answer for the closing box, 8 the command line\n"
    "refused, 128+N stopped by signal N (README \"Exit codes\").\n";

// The command line, before anything of a run: --help and --version alone are asked of the
// program; else one argument at most, the price presets, and a tool's name must name a tool.
// Returns the exit code when the program ends here.
std::optional<int> commandLine(int argc, char** argv) {
    const QString program = QFileInfo(QString::fromLocal8Bit(argv[0])).fileName();
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(kHelp, stdout);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("vixfieldadd %s\n", platform::versionText());
        return 0;
    }
    const auto refuse = [&](const QString& why, bool usage) {
        std::fprintf(stderr, "%s: %s\n", program.toLocal8Bit().constData(), why.toLocal8Bit().constData());
        if (usage) std::fputs(kHelp, stderr);
        return form::kExitRefused;
    };
    if (argc > 2)
        return refuse(QStringLiteral("one argument at most, the price presets; nothing was started"), true);
    if (argc == 2) {
        const QString arg = QString::fromLocal8Bit(argv[1]);
        if (!shell::IsPricePresets(arg))
            return refuse(QStringLiteral("\"%1\" is no argument of this program: %2; nothing was started")
                              .arg(arg, arg.startsWith('-')
                                            ? QStringLiteral("it takes no option but --help and --version")
                                            : QStringLiteral("the price presets are up to five characters")),
                          true);
    }
    const QString exeName = platform::exeNameFromArgv0(QString::fromLocal8Bit(argv[0]));
    if (shell::chooseRole(exeName).role == shell::Role::Tool && !shell::ToolFor(exeName))
        return refuse(QStringLiteral("no tool has this name; nothing was started. The tools: ") +
                          shell::ToolProgramNames().join(QStringLiteral(", ")),
                      false);
    return std::nullopt;
}

// Without its module the program cannot show a window: it says so and ends as a failed start.
int runWindowModule(int* argc, char** argv) {
    QString error;
    auto entry = reinterpret_cast<app::WindowEntry>(
        platform::ownLibraryFunction(QString::fromLatin1(app::kWindowModule), app::kWindowEntry, &error));
    if (!entry) {
        platform::reportToStderr(QStringLiteral("cannot show the window: ") + error);
        return form::kExitStartFailed;
    }
    return entry(argc, argv);
}

// Run before the libraries' own start-up code (the loader calls it with main's arguments): a stop
// from the program's first moments on says what it stopped.
void earlyStopReport(int argc, char** argv, char**) { platform::installStopReport(argc > 0 ? argv[0] : nullptr); }
[[gnu::used, gnu::section(".preinit_array")]] void (*earlyStopReportEntry)(int, char**, char**) = earlyStopReport;

// A program handed the password closes its memory and open files to its own user before
// anything else of it runs: that user could read the handle through /proc/<pid>/fd meanwhile.
void closedToItsUser(int, char**, char**) {
    if (std::getenv("TAVIX_DB_PASSWORD_FD")) ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
}
[[gnu::used, gnu::section(".preinit_array")]] void (*closedToItsUserEntry)(int, char**, char**) = closedToItsUser;

}  // namespace

int main(int argc, char** argv) {
    platform::restrictNewFiles();   // the clinic's data is its owner's only
    if (const std::optional<int> ended = commandLine(argc, argv)) return *ended;
    platform::nameQtMessages();
    if (qEnvironmentVariable("TAVIX_UI_SCRIPT").isEmpty()) {
        // Started from a scheduler without a display: say what to set, instead of Qt's abort.
        if (!displayReachable()) {
            std::fprintf(stderr, "%s: %s\n", QFileInfo(QString::fromLocal8Bit(argv[0])).fileName().toLocal8Bit().constData(),
                         app::kNoDisplayText);
            return form::kExitNoDisplay;
        }
        return runWindowModule(&argc, argv);
    }
    QCoreApplication app(argc, argv);
    std::unique_ptr<platform::HeadlessUi> headless = platform::HeadlessUi::fromEnvironment();
    const QString exeName = platform::exeNameFromArgv0(QString::fromLocal8Bit(argv[0]));
    try {
        return runHeadless(*headless, exeName, app.arguments().mid(1));
    } catch (const form::HaltError& h) {
        return h.exitCode();
    }
}
