#include "form/err_log.h"

#include "support/test_support.h"

#include "platform/cp949.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

TEST(ErrLog, AppendsLinesKeepingWhatIsThere) {
    testing_support::TempDrive drive;
    form::appendErrLog(QStringLiteral("- ocswch2009 테이블을 생성하는 중 오류발생."));
    form::appendErrLog(QStringLiteral("- chdt2009 테이블을 생성하는 중 오류발생."));
    QFile file(form::errLogPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // CP949, as the site's other text files.
    EXPECT_EQ(file.readAll(), platform::toCp949(QStringLiteral(
                                  "- ocswch2009 테이블을 생성하는 중 오류발생.\r\n- chdt2009 테이블을 생성하는 중 오류발생.\r\n")));
    EXPECT_TRUE(form::errLogPath().startsWith(drive.root()));
    EXPECT_EQ(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup |
                                    QFileDevice::WriteOther),
              QFileDevice::Permissions{});
}

// A log an earlier build wrote in UTF-8 goes on in UTF-8, so no file mixes the two; a log that
// is a link, a FIFO or a folder is never written through or waited on, and the task goes on.
TEST(ErrLog, KeepsAnEarlierLogsEncodingAndNeverWritesThroughALink) {
    testing_support::TempDrive drive;
    const QString path = form::errLogPath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("- waitexam 테이블이 이미 존재합니다.\r\n").toUtf8());
    }
    form::appendErrLog(QStringLiteral("- waitxray 테이블이 이미 존재합니다."));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()),
              QStringLiteral("- waitexam 테이블이 이미 존재합니다.\r\n- waitxray 테이블이 이미 존재합니다.\r\n"));
    file.close();
    QFile::remove(path);

    QTemporaryDir outside;
    const QString target = outside.filePath("elsewhere.txt");
    {
        QFile t(target);
        ASSERT_TRUE(t.open(QIODevice::WriteOnly));
        t.write("theirs\n");
    }
    ASSERT_TRUE(QFile::link(target, path));
    form::appendErrLog(QStringLiteral("- waitpt 테이블이 이미 존재합니다."));
    QFile t(target);
    ASSERT_TRUE(t.open(QIODevice::ReadOnly));
    EXPECT_EQ(t.readAll(), "theirs\n");
    QFile::remove(path);

    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    form::appendErrLog(QStringLiteral("- waitpt 테이블이 이미 존재합니다."));   // returns: nobody reads the FIFO
    EXPECT_FALSE(QFileInfo(path).isFile());
}

}  // namespace
