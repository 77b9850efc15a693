#include "platform/run_report.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <cstdio>

namespace platform {

QString oneLine(const QString& boxText) {
    static const QRegularExpression breaks(QStringLiteral("[\r\n]+"));
    QStringList parts;
    for (const QString& p : boxText.split(breaks))
        if (!p.trimmed().isEmpty()) parts << p.trimmed();
    return parts.join(QStringLiteral(" / "));
}

void reportToStderr(const QString& text) {
    const QStringList args = QCoreApplication::instance() ? QCoreApplication::arguments() : QStringList();
    QString program = args.isEmpty() ? QString() : QFileInfo(args.first()).fileName();
    if (program.isEmpty()) program = QStringLiteral("vixfieldadd");
    const QByteArray line = (program + QStringLiteral(": ") + text + '\n').toUtf8();
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
}

}  // namespace platform
