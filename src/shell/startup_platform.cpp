// What start-up takes from the platform layer by default.
#include "form/form1.h"

#include "db/odbc_backend.h"
#include "platform/drive.h"
#include "platform/exe_name.h"
#include "platform/password.h"
#include "platform/processes.h"
#include "platform/programs.h"

#include <QDir>
#include <QFileInfo>

form::StartupHooks form::defaultStartupHooks() {
    StartupHooks h;
    h.password = [](platform::Ui& ui) -> QString {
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
        db::ConnectionSettings s;
        try {
            s = db::defaultSettings();
        } catch (const std::exception&) {
            return {};   // the connection step reports the setting
        }
        if (s.kind == db::ConnectionSettings::Kind::Odbc) {
            // A server elsewhere: runs started from this machine wait for each other. The data
            // source is named as the driver manager finds it, which ignores case: "SQ8" and
            // "Sq8" reach one server and take one lock.
            const QString source = db::odbcSourceName(s.dataSource);
            return QDir::cleanPath(platform::mapPath(QStringLiteral("C:\\Tavix\\")) + QStringLiteral("/odbc-") +
                                   QString::fromLatin1(source.toUtf8().toHex()) + QStringLiteral(".upgrade.lock"));
        }
        const QString file = qEnvironmentVariable("TAVIX_DB_FILE");
        const QString db = file.isEmpty() ? s.databaseFile : platform::localPath(file);
        // No database, nothing to guard: a start that finds none makes nothing, and the
        // connection step names what it did not find.
        const QFileInfo info(db);
        if (!info.isFile()) return {};
        // Beside the file itself, links resolved: drive folders that reach one database through
        // a linked folder or a link to the file share one lock.
        return info.canonicalFilePath() + QStringLiteral(".upgrade.lock");
    };
    return h;
}

