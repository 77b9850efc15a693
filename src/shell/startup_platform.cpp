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


void form::TakeSiteUser(platform::Ui& ui) {
    platform::holdPassword(defaultStartupHooks().password(ui));   // halts after the provider's box
    if (::geteuid() != 0) return;
    // Whose the site is: the database file's owner; over ODBC, or before a database is there,
    // the owner of the folder it lies in or the drive folder.
    const SiteDatabase site = siteDatabase();
    const QString drive = platform::driveRoot();
    QString reference, folder;
    if (site.ok && !site.odbc && QFileInfo(site.file).isFile()) {
        reference = site.file;
        folder = QFileInfo(QFileInfo(site.file).canonicalFilePath()).absolutePath();
    } else {
        const QString tavix = platform::mapPath(QStringLiteral("C:\\Tavix\\"));
        reference = QFileInfo(tavix).isDir() ? tavix : drive;
    }
    const QString refused = platform::becomeSiteUser(reference, {folder, drive});
    if (refused.isEmpty()) return ui.userSettled();
    platform::reportToStderr(QStringLiteral("the run was refused (exit code %1): ").arg(int(kExitStartFailed)) +
                             refused.section('\r', -1));
    ui.haltBox(refused, kExitStartFailed);
    throw HaltError(refused);
}
