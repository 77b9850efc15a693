// The program: an unattended run (TAVIX_UI_SCRIPT) goes through its start-up and the script
// here; a run with a window opens the window module from the program's own folder, so that an
// unattended run never loads the GUI libraries.
#include "app/program_start.h"
#include "platform/exe_name.h"
#include "platform/headless_ui.h"
#include "platform/own_library.h"
#include "platform/private_files.h"
#include "platform/stop_report.h"
#include "platform/version.h"
#include "shell/script_actions.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>
#include <cstring>
#include <memory>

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
    "  VIX_TOOL_yyyymm_nn  a dated tool\n"
    "  BACKONLY            the backup only\n"
    "  SONECLICKyyyymmdd   the one-click on request (\"원클릭작업\", or a bundle's button)\n"
    "  any other name      the current one-click upgrade at once (20111001_patch)\n"
    "\n"
    "PRESETS, up to five characters, tick (1) or untick (0) the price boxes in this order: fee\n"
    "list, drug list, material list, low-dose list, DUR list; any other character leaves a box.\n"
    "\n"
    "Without a display set TAVIX_UI_SCRIPT to a script file (the one line \"default yes\" answers\n"
    "every question yes; README \"Unattended runs\"). The database, password and site come from\n"
    "settings (README \"Settings\": TAVIX_DRIVE_C, TAVIX_DB_PASSWORD_FILE, ...).\n"
    "\n"
    "exit status: 0 done, 1 start-up failed, 2 an error box, 3 the UI script, 4 another run,\n"
    "5 work left undone, 6 no display, 7 no answer for the closing box, 128+N stopped by signal N\n"
    "(README \"Exit codes\").\n";

// Without its module the program cannot show a window: it says so and ends as a failed start.
int runWindowModule(int* argc, char** argv) {
    QString error;
    auto entry = reinterpret_cast<app::WindowEntry>(
        platform::ownLibraryFunction(QString::fromLatin1(app::kWindowModule), app::kWindowEntry, &error));
    if (!entry) {
        std::fprintf(stderr, "vixfieldadd: cannot show the window: %s\n", error.toLocal8Bit().constData());
        return form::kExitStartFailed;
    }
    return entry(argc, argv);
}

}  // namespace

int main(int argc, char** argv) {
    platform::restrictNewFiles();   // the clinic's data is its owner's only
    // Alone, these two are asked of the program, not of a run; any other first argument is
    // the price presets.
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(kHelp, stdout);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("vixfieldadd %s\n", platform::versionText());
        return 0;
    }
    platform::installStopReport(QFileInfo(QString::fromLocal8Bit(argv[0])).fileName());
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
