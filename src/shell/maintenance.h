// Database maintenance before an upgrade run: connections, space, backup.
#pragma once

#include <QDateTime>
#include <QString>
#include <functional>

namespace form {
class TForm1;
}

namespace shell {
void Drop_Connection(form::TForm1& f);
void Add_DbSpace(form::TForm1& f);
void Make_DbBackup(form::TForm1& f);
// The Korean line of a backup that failed for its folder (a local path): the folder and the
// system's reason (`why`; empty where nothing tells).
QString BackupFolderLine(const QString& folder, const QString& why);

// True when the edition's database file (VALM: c:\quelor\db\valm2002.db, KESTO:
// c:\nolvar\db\kesto2002.db; for any other edition, or when that file is not here, the file the
// server uses) and its copy in `backupDir` (a Windows path) have the same size; false when
// either cannot be found.
bool FileSizeChk(form::TForm1& f, const QString& backupDir);

// The free space of a drive, in GiB cut to two decimals and scaled by 100 (1.999 GiB -> 199).
qint64 FreeGiBHundredths(qint64 freeBytes);

// The clock the backup reads; tests replace it.
struct MaintenanceHooks {
    std::function<QDateTime()> now;
};
MaintenanceHooks& maintenanceHooks();

// Connects the main connection when it is not connected, as the data-access layer does
// before a statement on a closed database.
void Connect_Db2002(form::TForm1& f);
}  // namespace shell
