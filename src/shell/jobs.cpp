#include "shell/jobs.h"

#include "form/form1.h"
#include "shell/oneclick.h"
#include "shell/runner.h"
#include "yearly/catalogue2011.h"

namespace shell {

namespace {

struct ButtonJob {
    const char* button;
    JobFn run;
};

void closeWindow(TForm1& f) { f.Close(); }

const ButtonJob kButtons[] = {
    {"btnAddTable2008", &btnAddTable2008Click},
    {"SpFieldAdd2011", &yearly::SpFieldAdd2011Click},
    {"SpFieldAdd2010", &yearly::SpFieldAdd2010Click},
    {"SpFieldAdd2008", &yearly::SpFieldAdd2008Click},
    {"btn_Oneclick", &btn_OneclickClick},
    {"btnBaro", &btnBaroClick},
    {"btn_Tool", &btn_ToolClick},
    {"btnDanchg", &btnDanchgClick},
    {"sbClose", &closeWindow},
    {"SpeedButton1", &closeWindow},
    {"SpeedButton3", &closeWindow},
};

}  // namespace

JobFn buttonJob(const QString& buttonName) {
    for (const ButtonJob& b : kButtons)
        if (buttonName.compare(QLatin1String(b.button), Qt::CaseInsensitive) == 0) return b.run;
    return nullptr;
}

void WireButtons(TForm1& f) {
    for (const ButtonJob& b : kButtons) {
        Component* c = f.find(QLatin1String(b.button));
        if (!c || c->kind != Component::Kind::Button) continue;
        JobFn run = b.run;
        static_cast<Button*>(c)->onClick = [&f, run] { run(f); };
    }
}

}  // namespace shell

// The unit-price conversion has not landed yet: it ends its run with an error naming itself.
namespace shell {
void btnDanchgClick(TForm1&) { NotBuilt(QStringLiteral("btnDanchgClick")); }
}  // namespace shell
