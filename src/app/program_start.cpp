#include "app/program_start.h"

#include "shell/jobs.h"

namespace app {

namespace {

constexpr int kHalted = form::kExitStartFailed;   // a start-up failure ended the program after its box

// Runs the consent window; false when the program is to end here.
bool consentGiven(platform::Ui& ui, const std::function<void(shell::TFHtml&)>& consentWindow,
                  int* exitCode) {
    shell::TFHtml fh(ui);
    fh.FormCreate();
    ui.windowShown(fh.caption, fh.width, fh.height);
    try {
        fh.FormShow();
    } catch (const std::exception& e) {
        ui.haltBox(form::errorText(e), kHalted);
        *exitCode = kHalted;
        return false;
    }
    consentWindow(fh);
    if (fh.Declined) {
        *exitCode = 0;
        return false;
    }
    return true;
}

void createDataModule(form::TForm1& f, form::TDMmst& dm) {
    try {
        dm.DataModuleCreate();
    } catch (const std::exception& e) {
        f.ShowError(form::errorText(e));   // start-up goes on without the DUR client
    }
}

}  // namespace

Started startProgram(platform::Ui& ui, const std::function<void(shell::TFHtml&)>& consentWindow,
                     const QString& exeName, const QStringList& args, int* code) {
    *code = 0;
    form::TakeSiteUser(ui);   // before anything of the site is opened
    if (shell::needsConsent(exeName) && !consentGiven(ui, consentWindow, code)) return {};
    Started s;
    s.form = std::make_unique<shell::AppForm>(ui);
    s.form->ExeName = exeName;
    s.form->Args = args;
    s.form->FormCreate();
    s.dm = std::make_unique<form::TDMmst>(*s.form);
    s.form->DMmst = s.dm.get();
    createDataModule(*s.form, *s.dm);
    if (s.form->terminateRequested) return {};
    return s;
}

}  // namespace app
