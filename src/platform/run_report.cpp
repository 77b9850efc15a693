#include "platform/run_report.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <cerrno>
#include <cstdio>

namespace platform {

QString oneLine(const QString& boxText) {
    static const QRegularExpression breaks(QStringLiteral("[\r\n]+"));
    QStringList parts;
    for (const QString& p : boxText.split(breaks))
        if (!p.trimmed().isEmpty()) parts << p.trimmed();
    return parts.join(QStringLiteral(" / "));
}

QString programName() {
    const QStringList args = QCoreApplication::instance() ? QCoreApplication::arguments() : QStringList();
    // Before the application object, or without one: the name the system started it under.
    QString program = args.isEmpty() ? QString::fromLocal8Bit(program_invocation_short_name)
                                     : QFileInfo(args.first()).fileName();
    return program.isEmpty() ? QStringLiteral("vixfieldadd") : program;
}

namespace {

void namedQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    // Qt ends the program itself after a fatal message.
    for (const QString& line : qFormatLogMessage(type, context, message).split('\n', Qt::SkipEmptyParts))
        reportToStderr(line);
}

}  // namespace

void nameQtMessages() { qInstallMessageHandler(namedQtMessage); }

void reportToStderr(const QString& text) {
    const QByteArray line = (programName() + QStringLiteral(": ") + text + '\n').toUtf8();
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
}

}  // namespace platform
