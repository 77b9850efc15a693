#include "prices/report_file.h"

#include "form/form1.h"
#include "platform/cp949.h"
#include "platform/drive.h"
#include "platform/private_files.h"

#include <QFileInfo>

namespace prices {

namespace {

[[noreturn]] void fileError(const QString& path, const QString& reason) {
    throw form::RunError(QStringLiteral("보고서 파일을 쓸 수 없습니다: %1\r%2").arg(path, reason));
}

}  // namespace

ReportFile::ReportFile(const QString& windowsPath) : path_(windowsPath) {
    const QString local = platform::mapPath(windowsPath);
    if (!platform::makePrivateDirs(QFileInfo(local).absolutePath()))
        fileError(path_, QStringLiteral("폴더를 만들 수 없습니다."));
    // Never through a link to another file; a report left by an earlier run keeps nobody
    // else's eyes on it either.
    QString error;
    if (!platform::openNoFollow(file_, local, platform::WriteMode::Truncate, &error)) fileError(path_, error);
}

void ReportFile::line(const QString& text) {
    const QByteArray bytes = platform::toCp949(text) + "\r\n";
    if (file_.write(bytes) != bytes.size() || !file_.flush()) fileError(path_, file_.errorString());
}

void ReportFile::close() {
    file_.close();
    if (file_.error() != QFileDevice::NoError) fileError(path_, file_.errorString());
}

}  // namespace prices
