#include "form/err_log.h"

#include "platform/cp949.h"
#include "platform/drive.h"
#include "platform/private_files.h"
#include "platform/run_report.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <unistd.h>

namespace form {

QString errLogPath() { return platform::mapPath(QStringLiteral("c:\\tavix\\db\\ErrLog.txt")); }

namespace {

// A log an earlier build wrote in UTF-8 goes on in UTF-8, so that no file mixes the two;
// otherwise CP949, as the site's other text files. Its start tells.
bool writtenInUtf8(QFile& file) {
    QByteArray head(4096, '\0');
    const ssize_t n = ::pread(file.handle(), head.data(), size_t(head.size()), 0);
    head.truncate(n > 0 ? qsizetype(n) : 0);
    for (char c : head)
        if (static_cast<unsigned char>(c) >= 0x80) return platform::isUtf8(head, head.size() == 4096);
    return false;
}

}  // namespace

void appendErrLog(const QString& line) {
    const QString path = errLogPath();
    platform::makePrivateDirs(QFileInfo(path).absolutePath());
    QFile file;
    // It names the site's tables: for its owner's eyes only; and never written through a link.
    QString error;
    if (!platform::openNoFollow(file, path, platform::WriteMode::AppendRead, &error)) {
        platform::reportToStderr(QStringLiteral("ErrLog.txt: ") + error);
        return;
    }
    const QString text = line + QStringLiteral("\r\n");
    const QByteArray bytes = writtenInUtf8(file) ? text.toUtf8() : platform::toCp949(text);
    // A line the log does not take (a full disk) is named, never dropped without a word.
    if (file.write(bytes) != bytes.size() || !file.flush())
        platform::reportToStderr(path + QStringLiteral(": ") + file.errorString());
}

}  // namespace form
