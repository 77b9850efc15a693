#include "server/engine.h"

#include "platform/private_files.h"

#include <QDateTime>
#include <QFile>
#include <QProcessEnvironment>
#include <QRegularExpression>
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
// A statement that carries a password (GRANT ... IDENTIFIED BY, CREATE USER, ALTER USER,
// CONNECT ... IDENTIFIED BY) is logged with the password masked.
QString maskSecrets(const QString& sql) {
    static const QRegularExpression identified(
        QStringLiteral("(\\bIDENTIFIED\\s+BY\\s+)('(?:[^']|'')*'?|\"(?:[^\"]|\"\")*\"?|[^\\s;,]+)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression pwd(QStringLiteral("(\\b(?:PWD|PASSWORD)\\s*=\\s*)([^;\\s']+|'(?:[^']|'')*'?)"),
                                        QRegularExpression::CaseInsensitiveOption);
    QString out = sql;
    out.replace(identified, QStringLiteral("\\1****"));
    out.replace(pwd, QStringLiteral("\\1****"));
    return out;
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
    const QString shown = maskSecrets(sql);
    memoryLog().append({connection, shown, ok, maskSecrets(error)});
    const QString path = qEnvironmentVariable("TAVIX_STATEMENT_LOG");
    if (path.isEmpty()) return;
    QFile f(path);
    if (!platform::openPrivateAppend(f)) return;
    // One line a statement: time, connection, outcome, statement, error.
    const QString line = QDateTime::currentDateTime().toString(Qt::ISODateWithMs) + '\t' +
                         QString::number(connection) + '\t' + (ok ? "OK" : "ERROR") + '\t' +
                         oneLine(shown) + '\t' + oneLine(maskSecrets(error)) + '\n';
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
