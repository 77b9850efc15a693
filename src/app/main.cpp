// The program: an unattended run (TAVIX_UI_SCRIPT) goes through its start-up and the script
// here; a run with a window opens the window module from the program's own folder, so that an
// unattended run never loads the GUI libraries.
#include "app/program_start.h"
#include "platform/exe_name.h"
#include "platform/headless_ui.h"
#include "platform/own_library.h"
#include "platform/private_files.h"
#include "shell/script_actions.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>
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

// Whether Qt can reach a window system: an explicit platform other than X11 and Wayland
// (offscreen, vnc, ...) needs none; otherwise DISPLAY or WAYLAND_DISPLAY must be set.
bool displayReachable() {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    const bool x11 = !qEnvironmentVariableIsEmpty("DISPLAY");
    const bool wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    if (platform.isEmpty()) return x11 || wayland;
    if (platform.startsWith("xcb")) return x11;
    if (platform.startsWith("wayland")) return wayland;
    return true;
}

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
