// What start-up takes from the platform layer by default.
#include "form/form1.h"

#include "db/odbc_backend.h"
#include "platform/drive.h"
#include "platform/exe_name.h"
#include "platform/password.h"
#include "platform/processes.h"
#include "platform/programs.h"
#include "platform/run_report.h"
#include "platform/site_user.h"

#include <QDir>
#include <QFileInfo>
#include <unistd.h>

namespace {

// The database a run works on: over ODBC a data source, else the embedded server's file (a
// client PC's through TAVIX_DB_FILE). Not ok when the settings name none.
struct SiteDatabase {
    bool ok = false;
    bool odbc = false;
    QString dataSource;
    QString file;
};

SiteDatabase siteDatabase() {
    SiteDatabase site;
    db::ConnectionSettings s;
    try {
        s = db::defaultSettings();
    } catch (const std::exception&) {
        return site;
    }
    site.ok = true;
    site.odbc = s.kind == db::ConnectionSettings::Kind::Odbc;
    site.dataSource = s.dataSource;
    if (!site.odbc) {
        const QString file = qEnvironmentVariable("TAVIX_DB_FILE");
        site.file = file.isEmpty() ? s.databaseFile : platform::localPath(file);
    }
    return site;
}

}  // namespace

form::StartupHooks form::defaultStartupHooks() {
    StartupHooks h;
    h.password = [](platform::Ui& ui) -> QString {
        // Read once, before a run started as root gave root up (TakeSiteUser).
        if (const QString* held = platform::heldPassword()) return *held;
        platform::PasswordResult r = platform::obtainPassword(platform::programDir());
        if (!r.ok) {
            ui.haltBox(r.errorText, kExitStartFailed);
            throw HaltError(r.errorText);
        }
        return r.password;
    };
    h.connect = [](db::Database& d, const QString& password) {
        db::ConnectionSettings s = db::defaultSettings();
        // A client PC reaches the server's database where the setting TAVIX_DB_FILE says.
        const QString file = qEnvironmentVariable("TAVIX_DB_FILE");
        if (s.kind == db::ConnectionSettings::Kind::Embedded && !file.isEmpty())
            s.databaseFile = platform::localPath(file);
        d.open(s, password);
        return s.kind == db::ConnectionSettings::Kind::Embedded;
    };
    h.processes = [] { return platform::runningProcessNames(); };
    h.startProgram = [](const QString& program, const QStringList& args) {
        platform::startDetached(program, args);   // a failed start goes unnoticed, as before
    };
    h.fileExists = [](const QString& windowsPath) {
        return QFileInfo(platform::mapPath(windowsPath)).isFile();
    };
    h.runLockPath = []() -> QString {
        const SiteDatabase site = siteDatabase();
        if (!site.ok) return {};   // the connection step reports the setting
        if (site.odbc) {
            // A server elsewhere: runs started from this machine wait for each other. The data
            // source is named as the driver manager finds it, which ignores case: "SQ8" and
            // "Sq8" reach one server and take one lock.
            const QString source = db::odbcSourceName(site.dataSource);
            return QDir::cleanPath(platform::mapPath(QStringLiteral("C:\\Tavix\\")) + QStringLiteral("/odbc-") +
                                   QString::fromLatin1(source.toUtf8().toHex()) + QStringLiteral(".upgrade.lock"));
        }
        // No database, nothing to guard: a start that finds none makes nothing, and the
        // connection step names what it did not find.
        const QFileInfo info(site.file);
        if (!info.isFile()) return {};
        // Beside the file itself, links resolved: drive folders that reach one database through
        // a linked folder or a link to the file share one lock.
        return info.canonicalFilePath() + QStringLiteral(".upgrade.lock");
    };
    return h;
}


namespace {

// The folders a run writes in (the Data folder it only reads), as whom it works: checked before
// anything of the site changes.
QList<platform::SiteFolder> siteFolders(const SiteDatabase& site) {
    using platform::mapPath;
    QList<platform::SiteFolder> folders;
    if (site.ok && !site.odbc)
        folders << platform::SiteFolder{QFileInfo(QFileInfo(site.file).canonicalFilePath()).absolutePath()};
    for (const char* folder : {"C:\\", "C:\\Tavix", "C:\\Windows", "C:\\Tavix\\Bin", "C:\\Tavix\\Db", "C:\\Tavix\\Db\\Backup"})
        folders << platform::SiteFolder{QDir::cleanPath(mapPath(QLatin1String(folder)))};
    folders << platform::SiteFolder{QDir::cleanPath(mapPath(QStringLiteral("C:\\Tavix\\Db\\Data"))), true};
    if (const QString log = qEnvironmentVariable("TAVIX_STATEMENT_LOG"); !log.isEmpty())
        folders << platform::SiteFolder{QFileInfo(log).absolutePath()};
    return folders;
}

}  // namespace

void form::TakeSiteUser(platform::Ui& ui) {
    const bool root = ::geteuid() == 0;
    if (root) ui.userSettling();
    platform::holdPassword(defaultStartupHooks().password(ui));   // halts after the provider's box
    // Whose the site is: the database file's owner; over ODBC, or before a database is there,
    // the owner of the folder it lies in or the drive folder. The database file is the one the
    // walk reached: the server opens that same file.
    const SiteDatabase site = siteDatabase();
    const QFileInfo file(site.file);
    const bool database = site.ok && !site.odbc && (file.isFile() || file.isSymLink());
    if (!root && !database) return;
    platform::SiteOwner owner;
    if (database) owner = platform::decideSiteOwner(site.file, true);
    if (!owner.reached && owner.refused.isEmpty() && root) {
        const QString tavix = platform::mapPath(QStringLiteral("C:\\Tavix\\"));
        owner = platform::decideSiteOwner(QFileInfo(tavix).isDir() ? tavix : platform::driveRoot(), false);
    }
    QString refused = owner.refused;
    if (root && refused.isEmpty()) refused = platform::becomeSiteUser(owner, siteFolders(site));
    if (refused.isEmpty()) return ui.userSettled();
    platform::reportToStderr(QStringLiteral("the run was refused (exit code %1): ").arg(int(kExitStartFailed)) +
                             refused.section('\r', -1));
    ui.haltBox(refused, kExitStartFailed);
    throw HaltError(refused);
}
