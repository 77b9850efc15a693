#include "form/err_log.h"

#include "support/test_support.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

TEST(ErrLog, AppendsLinesKeepingWhatIsThere) {
    testing_support::TempDrive drive;
    tables::appendErrLog(QStringLiteral("- ocswch2009 테이블을 생성하는 중 오류발생."));
    tables::appendErrLog(QStringLiteral("- chdt2009 테이블을 생성하는 중 오류발생."));
    QFile file(tables::errLogPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()),
              QStringLiteral("- ocswch2009 테이블을 생성하는 중 오류발생.\r\n- chdt2009 테이블을 생성하는 중 오류발생.\r\n"));
    EXPECT_TRUE(tables::errLogPath().startsWith(drive.root()));
    EXPECT_EQ(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup |
                                    QFileDevice::WriteOther),
              QFileDevice::Permissions{});
}

}  // namespace
