#include "server/engine.h"

#include <QDateTime>
#include <QFile>
#include <QProcessEnvironment>
#include <mutex>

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
QString oneLine(QString s) {
    s.replace('\\', QStringLiteral("\\\\"));
    s.replace('\n', QStringLiteral("\\n"));
    s.replace('\r', QStringLiteral("\\r"));
    s.replace('\t', QStringLiteral("\\t"));
    return s;
}
}  // namespace

void logStatement(int connection, const QString& sql, bool ok, const QString& error) {
    std::lock_guard lock(logMutex());
    memoryLog().append({connection, sql, ok, error});
    const QString path = qEnvironmentVariable("TAVIX_STATEMENT_LOG");
    if (path.isEmpty()) return;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) return;
    // One line a statement: time, connection, outcome, statement, error.
    const QString line = QDateTime::currentDateTime().toString(Qt::ISODateWithMs) + '\t' +
                         QString::number(connection) + '\t' + (ok ? "OK" : "ERROR") + '\t' +
                         oneLine(sql) + '\t' + oneLine(error) + '\n';
    f.write(line.toUtf8());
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
