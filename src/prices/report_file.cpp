#include "prices/report_file.h"

#include "form/form1.h"
#include "platform/cp949.h"
#include "platform/drive.h"
#include "platform/private_files.h"
#include "platform/replace_file.h"

#include <QFileInfo>

namespace prices {

namespace {

[[noreturn]] void fileError(const QString& path, const QString& reason) {
    throw form::RunError(QStringLiteral("보고서 파일을 쓸 수 없습니다: %1\r%2").arg(path, reason));
}

}  // namespace

ReportFile::ReportFile(const QString& windowsPath) : path_(windowsPath), local_(platform::mapPath(windowsPath)) {
    if (!platform::makePrivateDirs(QFileInfo(local_).absolutePath()))
        fileError(path_, QStringLiteral("폴더를 만들 수 없습니다."));
    // Never through a link to another file.
    try {
        platform::checkReplaceable(local_, platform::OldMode::OwnerOnly);
    } catch (const platform::FileWriteError& e) {
        fileError(path_, e.cause);
    }
}

void ReportFile::line(const QString& text) { text_ += platform::toCp949(text) + "\r\n"; }

void ReportFile::close() {
    // A report left by an earlier run keeps nobody else's eyes on it either.
    try {
        platform::replaceFile(local_, text_, platform::OldMode::OwnerOnly);
    } catch (const platform::FileWriteError& e) {
        if (e.replaced) throw form::RunError(QStringLiteral("보고서 파일: %1: %2").arg(path_, e.cause));
        fileError(path_, e.cause);
    }
}

}  // namespace prices
