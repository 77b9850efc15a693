// Entry points whose work has not landed yet: each ends the run with an error naming itself.
// Each definition moves to its own source file when its work lands.
#include "shell/form1.h"
#include "shell/maintenance.h"
#include "shell/oneclick.h"
#include "shell/runner.h"
#include "yearly/catalogue2011.h"

namespace {
[[noreturn]] void notBuilt(const char* name) {
    throw shell::RunError(QStringLiteral("%1: 이 작업은 아직 구현되지 않았습니다.").arg(QLatin1String(name)));
}
}  // namespace

namespace shell {
void btnAddTable2008Click(TForm1&) { notBuilt("btnAddTable2008Click"); }
void btn_OneclickClick(TForm1&) { notBuilt("btn_OneclickClick"); }
void Drop_Connection(TForm1&) { notBuilt("Drop_Connection"); }
void Add_DbSpace(TForm1&) { notBuilt("Add_DbSpace"); }
void Make_DbBackup(TForm1&) { notBuilt("Make_DbBackup"); }
}  // namespace shell

namespace yearly {
void SpFieldAdd2011Click(shell::TForm1&) { notBuilt("SpFieldAdd2011Click"); }
void Restore_FieldName2011(shell::TForm1&) { notBuilt("Restore_FieldName2011"); }
}  // namespace yearly
