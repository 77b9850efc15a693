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
}  // namespace shell
