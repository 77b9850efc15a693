#include "server/backup.h"

#include "platform/drive.h"
#include "platform/private_files.h"
#include "platform/run_report.h"
#include "platform/safe_walk.h"
#include "platform/site_owner.h"
#include "server/engine.h"
#include "server/extensions.h"
#include "server/file_guard.h"
#include "server/server.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <dirent.h>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace server {

namespace {

// SQLite's words, and the file it was refused when that was the cause.
QString sqliteMessage(sqlite3* db) {
    const QString link = takeRefusedOpen();
    return QString::fromUtf8(sqlite3_errmsg(db)) + (link.isEmpty() ? QString() : QStringLiteral(" (") + link + ')');
}

// A copy is written under this name beside its target, and renamed when complete; SQLite keeps
// its journal beside it.
const QString kUnfinished = QStringLiteral(".partial");
const QString kUnfinishedJournal = QStringLiteral(".partial-journal");

// Why `folder` could not be made, in the system's words, with the folder that refused it: the
// nearest one on its way that is there. Empty when nothing tells.
QString whyNotMade(const QString& folder) {
    const auto said = [](int e) { return QString::fromLocal8Bit(std::strerror(e)); };
    const QString target = QFileInfo(folder).absoluteFilePath();
    QString at = target;
    struct stat st {};
    while (::stat(QFile::encodeName(at).constData(), &st) != 0) {
        if (errno == EACCES) return hiddenBehind(at);
        if (errno != ENOENT) return QStringLiteral("%1 (%2)").arg(said(errno), at);
        const QString up = QFileInfo(at).absolutePath();
        if (up == at) return {};
        at = up;
    }
    if (!S_ISDIR(st.st_mode)) return QStringLiteral("%1 (%2)").arg(said(at == target ? EEXIST : ENOTDIR), at);
    if (::faccessat(AT_FDCWD, QFile::encodeName(at).constData(), W_OK | X_OK, AT_EACCESS) != 0)
        return QStringLiteral("%1 (this user may not make folders in %2)").arg(said(errno), at);
    return {};
}

}  // namespace

QString whyNoBackupFolder(const QString& folder) {
    struct stat st {};
    if (::stat(QFile::encodeName(folder).constData(), &st) == 0 && S_ISDIR(st.st_mode)) {
        if (::faccessat(AT_FDCWD, QFile::encodeName(folder).constData(), W_OK | X_OK, AT_EACCESS) == 0) return {};
        return QStringLiteral("%1 (this user may not make files in %2)")
            .arg(QString::fromLocal8Bit(std::strerror(errno)), QFileInfo(folder).absoluteFilePath());
    }
    return whyNotMade(folder);
}

QString backupFolderRefusal(const QString& folder) {
    const QString why = whyNotMade(folder);
    return QStringLiteral("Cannot create the backup directory '%1'").arg(folder) +
           (why.isEmpty() ? QString() : QStringLiteral(": ") + why);
}

namespace {

// The backup's folder held open for the copy: the one the caller made and pinned, else the one
// walked to now; the copy, its journal and its rename go through its descriptor, so a folder put
// at its name meanwhile changes nothing.
class CopyFolder {
public:
    explicit CopyFolder(const QString& folder) : folder_(folder) {
        const std::string named = QFile::encodeName(folder).toStdString();
        open_ = QFile::decodeName(platform::pinnedOpenPath(named).c_str());
        if (open_ != folder) return;
        platform::Walked w = platform::walkPath(named);
        if (!w.ok() || !S_ISDIR(w.st.st_mode)) return;
        platform::pinFolder(named, std::move(w.thing));
        pinned_ = true;
        open_ = QFile::decodeName(platform::pinnedOpenPath(named).c_str());
    }
    ~CopyFolder() {
        if (pinned_) platform::unpinFolder(QFile::encodeName(folder_).toStdString());
    }
    CopyFolder(const CopyFolder&) = delete;
    CopyFolder& operator=(const CopyFolder&) = delete;
    // A file in it, through the descriptor; and as the folder's own path names it.
    QString open(const QString& name) const { return QDir(open_).filePath(name); }
    QString shown(const QString& name) const { return QDir(folder_).filePath(name); }

private:
    QString folder_, open_;
    bool pinned_ = false;
};

}  // namespace

QString backupDatabase(sqlite3* db, const QString& folder) {
    const char* live = sqlite3_db_filename(db, "main");
    if (!live || !*live) throw Error(QStringLiteral("The database has no file to back up"));
    const QString pinned = QFile::decodeName(platform::pinnedOpenPath(QFile::encodeName(folder).toStdString()).c_str());
    if (!platform::makePrivateDirs(pinned)) throw Error(backupFolderRefusal(folder));
    const CopyFolder into(folder);
    const QString name = QFileInfo(QString::fromUtf8(live)).fileName();
    const QString target = into.open(name), shownTarget = into.shown(name);
    if (QFileInfo(target).canonicalFilePath() == QFileInfo(QString::fromUtf8(live)).canonicalFilePath())
        throw Error(QStringLiteral("The backup directory holds the database file itself"));

    // Fold the log into the file first, so that the copy and the live file show one size. A
    // passive checkpoint never waits for the other connections' writes.
    sqlite3_wal_checkpoint_v2(db, "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);

    // Written beside the target and renamed over it, so that a failed backup never leaves a
    // half-written copy under the database's name.
    const QString partial = target + kUnfinished, shownPartial = shownTarget + kUnfinished;
    QFile::remove(partial);
    {
        // Owner-only from its first byte, as the database it copies, and the site's owner's;
        // SQLite gives its journal the same owner.
        QFile made(partial);
        if (!made.open(QIODevice::WriteOnly | QIODevice::NewOnly, platform::kOwnerOnlyFile))
            throw Error(QStringLiteral("Cannot create the backup file '%1': %2").arg(shownPartial, made.errorString()));
        platform::giveToSite(made.handle(), partial);
    }
    sqlite3* dest = nullptr;
    int rc = sqlite3_open_v2(partial.toUtf8().constData(), &dest,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        QString msg = dest ? sqliteMessage(dest) : QStringLiteral("out of memory");
        sqlite3_close(dest);
        throw Error(QStringLiteral("Cannot create the backup file '%1': %2").arg(shownPartial, msg), {}, failureState(rc));
    }
    sqlite3_backup* b = sqlite3_backup_init(dest, "main", db, "main");
    if (!b) {
        const QString msg = sqliteMessage(dest), state = failureState(sqlite3_errcode(dest));
        sqlite3_close(dest);
        QFile::remove(partial);
        throw Error(QStringLiteral("Cannot start the backup: %1").arg(msg), {}, state);
    }
    // All pages in one step: the source stays read-locked on one snapshot for the whole copy,
    // so rows committed meanwhile by other connections are either wholly in it or not at all.
    do {
        rc = sqlite3_backup_step(b, -1);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) sqlite3_sleep(20);
    } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
    sqlite3_backup_finish(b);
    QString msg = rc == SQLITE_DONE ? QString() : QString::fromUtf8(sqlite3_errstr(rc));
    // What kind of failure it was, told by SQLite's code, never by the words around it.
    QString state = rc == SQLITE_DONE ? QString() : failureState(rc);
    if (!msg.isEmpty())
        if (const QString link = takeRefusedOpen(); !link.isEmpty()) msg += QStringLiteral(" (") + link + ')';
    // The copy keeps no log of its own: it must open alone, as a backup does.
    if (rc == SQLITE_DONE) {
        const int pragma = sqlite3_exec(dest, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
        if (pragma != SQLITE_OK) {
            msg = sqliteMessage(dest);
            state = failureState(pragma);
        }
    }
    sqlite3_close(dest);
    if (!msg.isEmpty()) {
        QFile::remove(partial);
        throw Error(QStringLiteral("The backup failed: %1").arg(msg), {}, state);
    }
    // One rename replaces an earlier copy of the day: whatever stands at the name is replaced,
    // never written through.
    if (::rename(QFile::encodeName(partial).constData(), QFile::encodeName(target).constData()) != 0) {
        const int e = errno;
        QFile::remove(partial);
        throw Error(QStringLiteral("Cannot write the backup file '%1': %2").arg(shownTarget, QString::fromLocal8Bit(std::strerror(e))));
    }
    // The log truncation: what the log holds goes into the file, as far as no other
    // connection's open read or write holds it back; the copy above is complete either way.
    sqlite3_wal_checkpoint_v2(db, "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    return shownTarget;
}

namespace {

// The entries of the folder open as `fd` (O_PATH), "." and ".." left out.
QList<QByteArray> entriesOf(int fd) {
    QList<QByteArray> names;
    const int listing = ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) return names;
    DIR* dir = ::fdopendir(listing);
    if (!dir) {
        ::close(listing);
        return names;
    }
    while (const struct dirent* e = ::readdir(dir)) {
        const QByteArray name(e->d_name);
        if (name != "." && name != "..") names << name;
    }
    ::closedir(dir);
    return names;
}

}  // namespace

void removeUnfinishedCopies(const QString& root) {
    // Folder by folder through their descriptors, no link followed: a folder put at a name
    // meanwhile is never one whose files are removed.
    const platform::Walked top = platform::walkPath(QFile::encodeName(root).toStdString());
    if (!top.ok() || !S_ISDIR(top.st.st_mode)) return;
    for (const QByteArray& day : entriesOf(top.thing.get())) {
        const platform::Fd folder(::openat(top.thing.get(), day.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!folder) continue;
        for (const QByteArray& name : entriesOf(folder.get())) {
            if (!name.endsWith(kUnfinished.toLatin1()) && !name.endsWith(kUnfinishedJournal.toLatin1())) continue;
            struct stat st {};
            if (::fstatat(folder.get(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
            if (::unlinkat(folder.get(), name.constData(), 0) != 0)
                platform::reportToStderr(QStringLiteral("%1: an unfinished backup copy not removed: %2")
                                             .arg(QDir(root).filePath(QFile::decodeName(day) + '/' + QFile::decodeName(name)),
                                                  QString::fromLocal8Bit(std::strerror(errno))));
        }
    }
}

// BACKUP DATABASE DIRECTORY '<folder>' [TRANSACTION LOG TRUNCATE | TRANSACTION LOG ONLY ...]
Result handleBackup(StatementContext& ctx) {
    const QList<Token>& t = ctx.tokens;
    int i = 0;
    auto word = [&](const char* w) { return i < t.size() && t[i].is(w) ? (++i, true) : false; };
    if (!word("backup") || !word("database") || !word("directory") || i >= t.size() ||
        t[i].kind != TokenKind::String)
        ctx.fail(QStringLiteral("Syntax error near '%1'").arg(i < t.size() ? t[i].text : QString()));
    const QString folder = t[i++].value();
    // The copy holds what is committed: a transaction of this connection would be missing
    // from it while the run took it for saved.
    if (ctx.conn.transactionDepth > 0)
        ctx.fail(QStringLiteral("BACKUP DATABASE cannot run while a transaction of its connection is open"));
    // The database is one file: its copy is the whole backup, and the log is folded into the
    // file afterwards. Other log treatments are not served.
    if (word("transaction")) {
        if (!word("log") || !word("truncate"))
            ctx.fail(QStringLiteral("Syntax error near '%1'").arg(i < t.size() ? t[i].text : QString()));
    }
    if (i < t.size() && !(t[i].isPunct(";") && i + 1 == t.size()))
        ctx.fail(QStringLiteral("Syntax error near '%1'").arg(t[i].text));
    try {
        backupDatabase(ctx.db(), platform::mapPath(folder));
    } catch (const Error& e) {
        throw Error(e.message(), ctx.sql, e.sqlState());
    }
    return Result{};
}

}  // namespace server
