// Whether the database server runs on this computer.
#include "form/form1.h"
#include "form/run_steps.h"

void form::TForm1::DecideServerPC() {
    MarkServerPcTested(*this);
    Memo1 = hooks.processes();
    const QString server = DbVer == "1" ? QStringLiteral("DBSRV12.EXE") : QStringLiteral("DBSRV6.EXE");
    // The embedded server runs inside this program, so it counts as the running server.
    bool found = EmbeddedServer;
    for (const QString& name : Memo1) {
        if (found) break;
        found = name.toUpper().contains(server);
    }
    if (found) {
        DbFilePath = QStringLiteral("C:\\Tavix\\Db\\Tavix.db");
        IsServerPC = hooks.fileExists(DbFilePath);
    } else {
        IsServerPC = false;
    }
    if (BrandPg == "MEV") IsServerPC = true;
}
