// The dated tools: copies of this program named "VIX_TOOL_<date>_<nn>.EXE". The dispatcher
// picks one handler from the tail of the executable name; each handler is also the click
// handler of a (hidden) button of the same name.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <vector>

namespace form {
class TForm1;
}

namespace shell {

using ToolFn = void (*)(form::TForm1&);

struct ToolName {
    const char* tail;      // upper-cased end of the executable path
    const char* caption;   // text of lblTooCaption
    ToolFn handler;
};

// The names in the order the dispatcher compares them.
const std::vector<ToolName>& toolNames();
// The entry whose tail ends the upper-cased path; nullptr when none does.
const ToolName* ToolFor(const QString& upperExePath);
// The names that start a tool in the tool role (VIX_TOOL_201001_01, ...), in the order above.
QStringList ToolProgramNames();

// The work the tools reach beyond the shell, by the name of the operation. An empty entry is
// work not built yet: a tool that needs it ends with an error naming it before it changes
// anything. The catalogues and the runner come from bundleServices(); a name bound to a task
// box ("Add_Susin081Table") uses that box's task.
struct ToolServices {
    std::map<QString, std::function<void(form::TForm1&)>> work;
};
ToolServices& toolServices();

// The file name (and PatchList.ini key) of a preparation tool's patch program, n = 1..4:
// the setting TAVIX_TOOLPATCH_<n> when present, else "VIX_TOOL_201001_0<n>.EXE".
QString ToolPatchProgram(int n);
// "Vorim 콜센타(<number>)로 전화주세요." with the number of the setting TAVIX_CALLCENTRE_TEL.
QString CallCentreLine();

// The four 2010 preparation tools.
void b201001_01ToolClick(form::TForm1& f);
void b201001_02ToolClick(form::TForm1& f);
void b201001_03ToolClick(form::TForm1& f);
void b201001_04ToolClick(form::TForm1& f);

// The dated tool runs.
void b201002_01ToolClick(form::TForm1& f);
void b201002_02ToolClick(form::TForm1& f);
void b201003_01ToolClick(form::TForm1& f);
void b201004_01ToolClick(form::TForm1& f);
void b201004_02ToolClick(form::TForm1& f);
void b201004_03ToolClick(form::TForm1& f);
void b201004_05ToolClick(form::TForm1& f);
void b201006_01ToolClick(form::TForm1& f);
void b201007_01ToolClick(form::TForm1& f);
void b201007_02ToolClick(form::TForm1& f);
void b201009_01ToolClick(form::TForm1& f);
void b201010_01ToolClick(form::TForm1& f);
void b201012_01ToolClick(form::TForm1& f);
void b201101_01ToolClick(form::TForm1& f);
void b201102_01ToolClick(form::TForm1& f);
void b201102_02ToolClick(form::TForm1& f);
void b201103_01ToolClick(form::TForm1& f);
void b201103_02ToolClick(form::TForm1& f);
void b201107_ToolClick(form::TForm1& f);
void b201107_02ToolClick(form::TForm1& f);
void b201108_01ToolClick(form::TForm1& f);
void b201110_01ToolClick(form::TForm1& f);
void b201110_02ToolClick(form::TForm1& f);

}  // namespace shell
