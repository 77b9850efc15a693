#include "server/engine.h"

#include "platform/private_files.h"
#include "platform/run_report.h"

#include <QDateTime>
#include <QFile>
#include <QProcessEnvironment>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <unistd.h>

namespace server {

namespace {
std::mutex& logMutex() {
    static std::mutex m;
    return m;
}
QList<LoggedStatement>& memoryLog() {
    static QList<LoggedStatement> log;
    return log;
}
std::atomic<bool>& keptInMemory() {
    static std::atomic<bool> kept{false};
    return kept;
}
QString oneLine(QString s) {
    s.replace('\\', QStringLiteral("\\\\"));
    s.replace('\n', QStringLiteral("\\n"));
    s.replace('\r', QStringLiteral("\\r"));
    s.replace('\t', QStringLiteral("\\t"));
    return s;
}
}  // namespace

void keepStatementLog(bool keep) { keptInMemory() = keep; }

void logStatement(int connection, const QString& sql, bool ok, const QString& error) {
    // A production run keeps nothing: a conversion sends a million statements.
    const bool kept = keptInMemory();
    if (!kept && qEnvironmentVariableIsEmpty("TAVIX_STATEMENT_LOG")) return;
    std::lock_guard lock(logMutex());
    const QString shown = maskSecrets(sql);
    const QString said = maskSecrets(error, sql);
    if (kept) memoryLog().append({connection, shown, ok, said});
    const QString path = qEnvironmentVariable("TAVIX_STATEMENT_LOG");
    if (path.isEmpty()) return;
    QFile f(path);
    QString refused;
    // One line a statement: time, connection, outcome, statement, error.
    const QByteArray line = (QDateTime::currentDateTime().toString(Qt::ISODateWithMs) + '\t' +
                             QString::number(connection) + '\t' + (ok ? "OK" : "ERROR") + '\t' +
                             oneLine(shown) + '\t' + oneLine(said) + '\n').toUtf8();
    if (platform::openPrivateAppend(f, &refused)) {
        // Written straight to the file, so that a failure keeps the system's cause (a full disk).
        const char* p = line.constData();
        qsizetype left = line.size();
        while (left > 0) {
            const ssize_t n = ::write(f.handle(), p, size_t(left));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                refused = QString::fromLocal8Bit(std::strerror(n < 0 ? errno : EIO));
                break;
            }
            p += n;
            left -= n;
        }
    }
    if (!refused.isEmpty()) {
        // Said once: the run goes on without its log, as a run without the setting does.
        static std::atomic<bool> told{false};
        if (!told.exchange(true))
            platform::reportToStderr(QStringLiteral("TAVIX_STATEMENT_LOG %1: %2").arg(path, refused));
    }
}

QList<LoggedStatement> statementLog() {
    std::lock_guard lock(logMutex());
    return memoryLog();
}

void clearStatementLog() {
    std::lock_guard lock(logMutex());
    memoryLog().clear();
}

}  // namespace server
