// The program: consent window for its name, the main window's start-up, the data module, then
// the user's turn (the window's event loop, or the script of an unattended run).
#include "gui/consent_window.h"
#include "gui/main_window.h"
#include "gui/qt_ui.h"
#include "platform/exe_name.h"
#include "platform/headless_ui.h"
#include "platform/private_files.h"
#include "shell/consent.h"
#include "form/dm_mst.h"
#include "form/form1.h"
#include "shell/jobs.h"
#include "shell/script_actions.h"

#include <QApplication>
#include <QCoreApplication>
#include <memory>

namespace {

constexpr int kHalted = shell::kExitStartFailed;   // a start-up failure ended the program after its box

// Runs the consent window; false when the program is to end here.
bool consentGiven(platform::Ui& ui, bool headless, int* exitCode) {
    shell::TFHtml fh(ui);
    fh.FormCreate();
    ui.windowShown(fh.caption, fh.width, fh.height);
    try {
        fh.FormShow();
    } catch (const std::exception& e) {
        ui.messageBox(platform::MsgType::Error, shell::errorText(e), platform::Buttons::Ok);
        *exitCode = kHalted;
        return false;
    }
    if (!headless) {
        gui::showConsentWindow(fh);
    } else {
        // An unattended run takes the script's leading "click Button1", "click Button2" and
        // "close" for this window; then it is closed with its close box.
        using Kind = platform::ScriptAction::Kind;
        static_cast<platform::HeadlessUi&>(ui).runLeadingActions(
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
    if (fh.Declined) {
        *exitCode = 0;
        return false;
    }
    return true;
}

void createDataModule(shell::TForm1& f, shell::TDMmst& dm) {
    try {
        dm.DataModuleCreate();
    } catch (const std::exception& e) {
        f.ShowError(shell::errorText(e));   // start-up goes on without the DUR client
    }
}

// The program up to the user's turn: the consent window for its name, the main window's
// start-up and the data module. Empty when the program ends before its window shows.
struct Started {
    std::unique_ptr<shell::TForm1> form;
    std::unique_ptr<shell::TDMmst> dm;
};

Started startProgram(platform::Ui& ui, bool headless, const QString& exeName,
                     const QStringList& args, int* code) {
    *code = 0;
    if (shell::needsConsent(exeName) && !consentGiven(ui, headless, code)) return {};
    Started s;
    s.form = std::make_unique<shell::AppForm>(ui);
    s.form->ExeName = exeName;
    s.form->Args = args;
    s.form->FormCreate();
    s.dm = std::make_unique<shell::TDMmst>(*s.form);
    s.form->DMmst = s.dm.get();
    createDataModule(*s.form, *s.dm);
    if (s.form->terminateRequested) return {};
    return s;
}

int runHeadless(platform::HeadlessUi& ui, const QString& exeName, const QStringList& args) {
    int code = 0;
    Started s = startProgram(ui, true, exeName, args, &code);
    if (!s.form) return code;
    shell::TForm1& f = *s.form;
    ui.windowShown(f.caption, f.width, f.height);
    f.FormActivate();
    if (!f.closeRequested) {
        ui.runActions([&f](const platform::ScriptAction& a) { return shell::applyScriptAction(f, a); });
        if (!f.closeRequested) f.Close();   // the script is used up: the window closes
    }
    f.FormCloseQuery();
    f.FormClose();
    return f.ExitCode();
}

int runWindow(gui::QtUi& ui, const QString& exeName, const QStringList& args) {
    int code = 0;
    Started s = startProgram(ui, false, exeName, args, &code);
    if (!s.form) return code;
    gui::MainWindow w(*s.form, ui);
    ui.windowShown(s.form->caption, s.form->width, s.form->height);
    w.show();
    const int loop = QApplication::exec();
    return loop != 0 ? loop : s.form->ExitCode();
}

}  // namespace

int main(int argc, char** argv) {
    platform::restrictNewFiles();   // the clinic's data is its owner's only
    std::unique_ptr<platform::HeadlessUi> headless;
    if (!qEnvironmentVariable("TAVIX_UI_SCRIPT").isEmpty()) {
        QCoreApplication app(argc, argv);
        headless = platform::HeadlessUi::fromEnvironment();
        const QString exeName = platform::exeNameFromArgv0(QString::fromLocal8Bit(argv[0]));
        try {
            return runHeadless(*headless, exeName, app.arguments().mid(1));
        } catch (const shell::HaltError& h) {
            return h.exitCode();
        }
    }
    QApplication app(argc, argv);
    gui::QtUi ui;
    const QString exeName = platform::exeNameFromArgv0(QString::fromLocal8Bit(argv[0]));
    try {
        return runWindow(ui, exeName, app.arguments().mid(1));
    } catch (const shell::HaltError& h) {
        return h.exitCode();
    }
}
