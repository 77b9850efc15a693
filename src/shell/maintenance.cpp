// Preparing the database server for an upgrade run: dropping the other connections, growing
// the database, and the online backup with its history file and size check.
#include "shell/maintenance.h"

#include "db/error_class.h"
#include "shell/backup_history.h"
#include "form/form1.h"
#include "platform/drive.h"
#include "platform/programs.h"
#include "form/common_routines.h"
#include "server/backup.h"

#include <QDir>
#include <QFileInfo>

namespace shell {

namespace {

const char* const kBackupRoot = "C:\\Tavix\\Db\\Backup";
const char* const kHistoryFile = "C:\\Tavix\\Bin\\BackupHistory.csv";
const char* const kLiveDbFile = "C:\\Tavix\\Db\\Tavix.db";
constexpr qint64 kGiB = 1073741824;

// Closes and clears a query component whatever happens in between.
using db::Borrowed;

bool isConnectionNumber(const QString& s) {
    if (s.isEmpty() || s.size() > 10) return false;
    for (QChar c : s)
        if (!c.isDigit()) return false;
    return true;
}

// A local path: the window may hold the file's Windows path.
QString liveDatabaseFile(const form::TForm1& f) {
    return platform::localPath(f.DbFilePath.isEmpty() ? QString::fromLatin1(kLiveDbFile) : f.DbFilePath);
}

// The day's backup folder: the first backup of a day goes to root\yyyyMMdd; a later one of the
// same day to root\yyyyMMdd_2, _3, ... beside it, so that no backup ever replaces another (a
// rerun after an interrupted upgrade would otherwise replace the pre-upgrade copy).
// A folder that is a symbolic link counts as used: a backup never goes through a link to
// wherever it points.
QString freshBackupFolder(const QString& dayFolder) {
    auto used = [](const QString& windowsPath) {
        const QString local = platform::mapPath(windowsPath);
        if (QFileInfo(local).isSymLink()) return true;
        const QDir d(local);
        return d.exists() && !d.isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    };
    if (!used(dayFolder)) return dayFolder;
    for (int n = 2;; ++n) {
        const QString next = dayFolder + QStringLiteral("_%1").arg(n);
        if (!used(next)) return next;
    }
}

}  // namespace

MaintenanceHooks& maintenanceHooks() {
    static MaintenanceHooks hooks{[] { return QDateTime::currentDateTime(); }};
    return hooks;
}

void Connect_Db2002(form::TForm1& f) {
    if (f.Db2002.connected()) return;
    if (f.hooks.connect) f.hooks.connect(f.Db2002, f.Password);
    else f.Db2002.open(db::defaultSettings(), f.Password);
}

// Drops every connection of the server but the program's own two, which the run goes on
// using; listing fails loudly, a single drop that fails is passed over.
void Drop_Connection(form::TForm1& f) {
    Connect_Db2002(f);
    const int own1 = f.Db2002.connectionNumber(), own2 = f.bdeCon.connectionNumber();
    Borrowed list(f.qry_tmp);
    Borrowed drop(f.DqField2002);
    list.q.add(QStringLiteral("sa_conn_info "));
    list.q.open();
    for (list.q.first(); !list.q.eof(); list.q.next()) {
        const QString number = list.q.str(QStringLiteral("number")).trimmed();
        if (!isConnectionNumber(number)) continue;
        const int n = number.toInt();
        if (n == own1 || n == own2) continue;
        try {
            drop.q.close();
            drop.q.clear();
            drop.q.add(QStringLiteral("DROP CONNECTION ") + number);
            drop.q.execSQL();
        } catch (const db::Error& e) {
            if (!db::isRefusal(e)) throw;   // a connection gone meanwhile is refused, not failed
        }
    }
}

void Add_DbSpace(form::TForm1& f) {
    Connect_Db2002(f);
    Borrowed q(f.DqField2002);
    q.q.add(QStringLiteral("ALTER DBSPACE SYSTEM ADD 50000 "));
    q.q.execSQL();
}

qint64 FreeGiBHundredths(qint64 freeBytes) {
    if (freeBytes <= 0) return 0;
    return freeBytes / kGiB * 100 + (freeBytes % kGiB) * 100 / kGiB;
}

namespace {

// What the backup writes is never reached through a symbolic link: the history file and the
// backup root are refused before anything is written, naming the link.
void refuseLink(const QString& localPath) {
    if (QFileInfo(localPath).isSymLink())
        throw form::RunError(QStringLiteral("백업 경로가 링크입니다. 링크를 지운 뒤에 다시 실행하십시오: ") + localPath);
}

}  // namespace

void Make_DbBackup(form::TForm1& f) {
    f.ProcessMessages();
    MaintenanceHooks& hooks = maintenanceHooks();
    BackupHistory& grid = backupGrid(f);
    const QString historyPath = platform::mapPath(QString::fromLatin1(kHistoryFile));
    refuseLink(historyPath);
    refuseLink(platform::mapPath(QString::fromLatin1(kBackupRoot)));
    // A backup killed during its copy left its unfinished copy behind; its day folder, empty
    // again, is taken as if it had not been used.
    server::removeUnfinishedCopies(platform::mapPath(QString::fromLatin1(kBackupRoot)));
    if (QFileInfo::exists(historyPath)) grid.loadFromCsv(historyPath);
    BackupHistory::checkSavable(historyPath);

    const QDateTime started = hooks.now();
    const QString folder = freshBackupFolder(QString::fromLatin1(kBackupRoot) + '\\' + started.toString("yyyyMMdd"));

    // An unknown free space counts as none, so the user is asked.
    if (FreeGiBHundredths(platform::freeSpace(folder.left(3))) < 200) {
        const auto answer = f.ui.messageBox(
            platform::MsgType::Warning,
            QStringLiteral("백업경로의 여유공간이 2GB 이하입니다.\r디스크를 정리를 하시기 바랍니다.\r"
                           "뱍업을 진행하시겠습니까?"),
            platform::Buttons::YesNo);
        if (answer != platform::Answer::Yes) return;
    }

    if (!grid.cell(0, grid.rowCount() - 1).isEmpty()) grid.addRow();
    const int row = grid.rowCount() - 1;
    grid.setCell(0, row, started.toString("yyyyMMdd"));
    grid.setCell(1, row, started.toString("HH:mm:ss"));
    grid.setCell(2, row, folder);
    grid.setCell(3, row, QStringLiteral("원클릭"));

    Connect_Db2002(f);
    form::Make_Dirs(folder);
    {
        Borrowed q(f.DqField2002);
        q.q.add(QStringLiteral("BACKUP DATABASE DIRECTORY '") + folder +
                QStringLiteral("' TRANSACTION LOG TRUNCATE"));
        q.q.execSQL();
    }

    grid.setCell(4, row, hooks.now().toString("HH:mm:ss"));
    grid.setCell(5, row, QStringLiteral("OneClick"));
    form::Make_Dirs(QString::fromLatin1(kHistoryFile).section('\\', 0, -2));
    grid.saveToCsv(historyPath);

    if (!FileSizeChk(f, folder)) f.BackupSizeDiff = true;
}

// The file pair of the size check: the edition's database file and the name of its copy in the
// backup folder (VALM and KESTO keep theirs in their own folders); any other edition, or one
// whose file is not on this PC, checks the server's database file against its copy. MEV is
// checked like every other: a backup that was not compared does not pass.
namespace {
struct SizePair {
    QString live, copyName;
};
SizePair sizePair(const form::TForm1& f) {
    const auto edition = [](const char* live, const char* copy) {
        return SizePair{platform::localPath(QString::fromLatin1(live)), QString::fromLatin1(copy)};
    };
    SizePair p;
    if (f.BrandPg == QLatin1String("VALM")) p = edition("c:\\quelor\\db\\valm2002.db", "valm2002.db");
    else if (f.BrandPg == QLatin1String("KESTO")) p = edition("c:\\nolvar\\db\\kesto2002.db", "kesto2002.db");
    if (!p.live.isEmpty() && platform::fileSize(p.live) >= 0) return p;
    const QString live = liveDatabaseFile(f);
    return {live, QFileInfo(live).fileName()};
}
}  // namespace

// A pair that cannot be found is not a checked backup, so it does not pass.
bool FileSizeChk(form::TForm1& f, const QString& backupDir) {
    const SizePair p = sizePair(f);
    const qint64 liveSize = platform::fileSize(p.live);
    const qint64 copySize = platform::fileSize(QDir(platform::mapPath(backupDir)).filePath(p.copyName));
    return liveSize >= 0 && copySize >= 0 && liveSize == copySize;
}

}  // namespace shell
