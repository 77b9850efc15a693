// Preparing the database server for an upgrade run: dropping the other connections, growing
// the database, and the online backup with its history file and size check.
#include "shell/maintenance.h"

#include "db/error_class.h"
#include "shell/backup_history.h"
#include "form/form1.h"
#include "platform/drive.h"
#include "platform/private_files.h"
#include "platform/programs.h"
#include "platform/safe_walk.h"
#include "platform/site_owner.h"
#include "form/common_routines.h"
#include "server/backup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// Whether the folder open as `fd` holds nothing.
bool emptyFolder(int fd) {
    const int listing = ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = listing >= 0 ? ::fdopendir(listing) : nullptr;
    if (!dir) {
        if (listing >= 0) ::close(listing);
        return false;
    }
    bool empty = true;
    while (const struct dirent* e = ::readdir(dir))
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) empty = false;
    ::closedir(dir);
    return empty;
}

// The day's backup folder, made in the backup root through the root's descriptor and held open
// (pinned) from then on, so that the copy goes into the folder made whatever its name stands
// for later. The first backup of a day goes to root\yyyyMMdd; a later one of the same day to
// root\yyyyMMdd_2, _3, ... beside it, so that no backup ever replaces another (a rerun after an
// interrupted upgrade would otherwise replace the pre-upgrade copy). A name that stands for a
// link, for a file or for a folder that holds anything is passed over; an empty folder is taken.
class DayFolder {
public:
    explicit DayFolder(const QString& day) {
        const QString root = platform::mapPath(QString::fromLatin1(kBackupRoot));
        platform::makePrivateDirs(root);
        const platform::Walked at = platform::walkPath(QFile::encodeName(root).toStdString());
        if (!at.ok() || !S_ISDIR(at.st.st_mode)) refuse(root + '/' + day);
        for (int n = 1;; ++n) {
            const QString name = n == 1 ? day : day + QStringLiteral("_%1").arg(n);
            const QByteArray local = QFile::encodeName(name);
            const bool made = ::mkdirat(at.thing.get(), local.constData(), 0700) == 0;
            if (!made && errno != EEXIST) refuse(root + '/' + name);
            platform::Fd fd(::openat(at.thing.get(), local.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            struct stat st {};
            if (!fd || ::fstat(fd.get(), &st) != 0) continue;
            if (made ? st.st_uid != ::geteuid() : !emptyFolder(fd.get())) continue;
            local_ = QDir(root).filePath(name);
            // Given to the site through the folder itself: its name may be another's by now.
            if (made) platform::giveToSite(fd.get(), local_);
            windowsPath_ = QString::fromLatin1(kBackupRoot) + '\\' + name;
            platform::pinFolder(QFile::encodeName(local_).toStdString(), std::move(fd));
            return;
        }
    }
    ~DayFolder() { platform::unpinFolder(QFile::encodeName(local_).toStdString()); }
    DayFolder(const DayFolder&) = delete;
    DayFolder& operator=(const DayFolder&) = delete;
    const QString& windowsPath() const { return windowsPath_; }

private:
    [[noreturn]] static void refuse(const QString& folder) {
        throw form::RunError(BackupFolderLine(folder, server::whyNoBackupFolder(folder)) + '\r' +
                             server::backupFolderRefusal(folder));
    }
    QString local_, windowsPath_;
};

}  // namespace

QString BackupFolderLine(const QString& folder, const QString& why) {
    return QStringLiteral("백업 폴더 %1 에 데이터베이스를 백업하지 못해 작업을 멈췄습니다%2")
        .arg(folder, why.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + why);
}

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
    const QString day = started.toString("yyyyMMdd");

    // An unknown free space counts as none, so the user is asked.
    if (FreeGiBHundredths(platform::freeSpace(QString::fromLatin1(kBackupRoot).left(3))) < 200) {
        const auto answer = f.ui.messageBox(
            platform::MsgType::Warning,
            QStringLiteral("백업경로의 여유공간이 2GB 이하입니다.\r디스크를 정리를 하시기 바랍니다.\r"
                           "뱍업을 진행하시겠습니까?"),
            platform::Buttons::YesNo);
        if (answer != platform::Answer::Yes) return;
    }

    if (!grid.cell(0, grid.rowCount() - 1).isEmpty()) grid.addRow();
    const int row = grid.rowCount() - 1;
    grid.setCell(0, row, day);
    grid.setCell(1, row, started.toString("HH:mm:ss"));
    grid.setCell(3, row, QStringLiteral("원클릭"));

    Connect_Db2002(f);
    const DayFolder made(day);
    const QString folder = made.windowsPath();
    grid.setCell(2, row, folder);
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
