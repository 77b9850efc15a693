#include "shell/jobs.h"

#include "form/form1.h"
#include "prices/price_reports.h"
#include "prices/preview_run.h"
#include "prices/review_grids.h"
#include "prices/unit_price_run.h"
#include "shell/bundles.h"
#include "shell/oneclick.h"
#include "shell/runner.h"
#include "shell/tools.h"
#include "yearly/catalogue2011.h"

namespace shell {

namespace {

struct ButtonJob {
    const char* button;
    JobFn run;
};

void closeWindow(form::TForm1& f) { f.Close(); }

const ButtonJob kButtons[] = {
    {"btnAddTable2008", &btnAddTable2008Click},
    {"SpFieldAdd2011", &yearly::SpFieldAdd2011Click},
    {"SpFieldAdd2010", &yearly::SpFieldAdd2010Click},
    {"SpFieldAdd2008", &yearly::SpFieldAdd2008Click},
    {"btn_Oneclick", &btn_OneclickClick},
    {"btnBaro", &btnBaroClick},
    {"btn_Tool", &btn_ToolClick},
    {"btnDanchg", &btnDanchgClick},
    {"btn_Double", &prices::btn_DoubleClick},
    {"btn_ilban", &prices::btn_ilbanClick},
    {"sbClose", &closeWindow},
    {"SpeedButton1", &closeWindow},
    {"SpeedButton3", &closeWindow},
    // The one-click bundles, each on its own button.
    {"Btn_200802", &Btn_200802Click},
    {"One20081001", &One20081001Click},
    {"One20090101", &One20090101Click},
    {"One20090401", &One20090401Click},
    {"One20090601", &One20090601Click},
    {"One20090701", &One20090701Click},
    {"One20100101", &One20100101Click},
    {"One20100401", &One20100401Click},
    {"One20100701", &One20100701Click},
    {"One20101001", &One20101001Click},
    {"One20110101", &One20110101Click},
    {"One20110401", &One20110401Click},
    {"One20110701", &One20110701Click},
    {"One20110901", &One20110901Click},
    {"One201110", &One201110Click},
    // The tools; three of them (b201003_01, b201012_01, b201107_) have no other way in.
    {"b201001_01", &b201001_01ToolClick},
    {"b201001_02", &b201001_02ToolClick},
    {"b201001_03", &b201001_03ToolClick},
    {"b201001_04", &b201001_04ToolClick},
    {"b201002_01", &b201002_01ToolClick},
    {"b201002_02", &b201002_02ToolClick},
    {"b201003_01", &b201003_01ToolClick},
    {"b201004_01", &b201004_01ToolClick},
    {"b201004_02", &b201004_02ToolClick},
    {"b201004_03", &b201004_03ToolClick},
    {"b201004_05", &b201004_05ToolClick},
    {"b201006_01", &b201006_01ToolClick},
    {"b201007_01", &b201007_01ToolClick},
    {"b201007_02", &b201007_02ToolClick},
    {"b201009_01", &b201009_01ToolClick},
    {"b201010_01", &b201010_01ToolClick},
    {"b201012_01", &b201012_01ToolClick},
    {"b201101_01", &b201101_01ToolClick},
    {"b201102_01", &b201102_01ToolClick},
    {"b201102_02", &b201102_02ToolClick},
    {"b201103_01", &b201103_01ToolClick},
    {"b201103_02", &b201103_02ToolClick},
    {"b201107_", &b201107_ToolClick},
    {"b201107_02", &b201107_02ToolClick},
    {"b201108_01", &b201108_01ToolClick},
    {"b201110_01", &b201110_01ToolClick},
    {"b201110_02", &b201110_02ToolClick},
    {"btnViewChg", &btnViewChgClick},
    {"btnYakaChg", &prices::btnYakaChgClick},
    {"btnJaeryo", &prices::btnJaeryoClick},
    {"SpeedButton2", &prices::SpeedButton2Click},
    {"SpeedButton4", &closeWindow},
    {"SpeedButton5", &closeWindow},
    {"SpeedButton6", &closeWindow},
};

}  // namespace

JobFn buttonJob(const QString& buttonName) {
    for (const ButtonJob& b : kButtons)
        if (buttonName.compare(QLatin1String(b.button), Qt::CaseInsensitive) == 0) return b.run;
    return nullptr;
}

void WireButtons(form::TForm1& f) {
    for (const ButtonJob& b : kButtons) {
        form::Component* c = f.find(QLatin1String(b.button));
        if (!c || c->kind != form::Component::Kind::Button) continue;
        JobFn run = b.run;
        static_cast<form::Button*>(c)->onClick = [&f, run] { run(f); };
    }
    form::Grid& drugs = f.grid(QStringLiteral("asgYaka"));
    drugs.getAlignment = &prices::asgYakaGetAlignment;
    drugs.getCellColor = &prices::asgYakaGetCellColor;
}

}  // namespace shell

namespace shell {
void btnDanchgClick(form::TForm1& f) { prices::btnDanchgClick(f); }
void btnViewChgClick(form::TForm1& f) { prices::btnViewChgClick(f); }
}  // namespace shell
