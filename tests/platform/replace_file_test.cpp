#include "platform/replace_file.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <random>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using platform::FileWriteError;
using platform::replaceFile;
using testing_support::fileBytes;
using testing_support::putFile;

namespace {

struct stat statOf(const QString& path) {
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st;
}

// What is in the folder besides the file itself: a temporary file left behind.
QStringList strays(const QString& folder, const QString& name) {
    QStringList out = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    out.removeAll(name);
    return out;
}

// A file that exists keeps its mode and owner unless it is to be its owner's only; a new one is
// its owner's only from the start.
TEST(ReplaceFile, KeepsTheModeAndOwnerOfTheFileItReplaces) {
    QTemporaryDir dir;
    const QString kept = dir.path() + "/kept.ini", narrowed = dir.path() + "/report.txt";
    for (const QString& p : {kept, narrowed}) {
        putFile(p, "old");
        ASSERT_EQ(::chmod(QFile::encodeName(p).constData(), 0644), 0);
    }
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(QFile::encodeName(kept).constData(), 4321, 4322), 0);
    }
    replaceFile(kept, "new");
    replaceFile(narrowed, "new", platform::OldMode::OwnerOnly);
    EXPECT_EQ(fileBytes(kept), "new");
    EXPECT_EQ(statOf(kept).st_mode & 07777, 0644u);
    if (root) {
        EXPECT_EQ(statOf(kept).st_uid, 4321u);
        EXPECT_EQ(statOf(kept).st_gid, 4322u);
    }
    EXPECT_EQ(statOf(narrowed).st_mode & 07777, 0600u);

    const QString made = dir.path() + "/BackupHistory.csv";
    replaceFile(made, "rows");
    EXPECT_EQ(fileBytes(made), "rows");
    EXPECT_EQ(statOf(made).st_mode & 07777, 0600u);
    EXPECT_EQ(strays(dir.path(), "kept.ini"), (QStringList{"BackupHistory.csv", "report.txt"}));
}

// A link, a FIFO or a folder in the file's place is refused before anything is written; a write
// that fails (the file size limit here, as a full disk) leaves the old file whole, names the
// file and the cause, and leaves no temporary file.
TEST(ReplaceFile, AFailureLeavesTheOldFileWhole) {
    QTemporaryDir dir;
    const QString target = dir.path() + "/target";
    putFile(target, "target");
    const QString link = dir.path() + "/link.ini", fifo = dir.path() + "/fifo.ini", folder = dir.path() + "/folder.ini";
    ASSERT_TRUE(QFile::link(target, link));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(QDir().mkdir(folder));
    struct Case {
        QString path;
        QString cause;
    } cases[] = {
        {link, QStringLiteral("링크입니다. 링크를 따라 쓰지 않습니다.")},
        {fifo, QStringLiteral("일반 파일이 아닙니다.")},
        {folder, QStringLiteral("일반 파일이 아닙니다.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        try {
            replaceFile(c.path, "new");
            ADD_FAILURE() << "written";
        } catch (const FileWriteError& e) {
            EXPECT_EQ(e.path, c.path);
            EXPECT_EQ(e.cause, c.cause);
        }
    }
    EXPECT_EQ(fileBytes(target), "target");

    const QString full = dir.path() + "/PatchList.ini";
    putFile(full, "[PatchFile]\r\nA=1\r\n");
    struct rlimit before {};
    ::getrlimit(RLIMIT_FSIZE, &before);
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = before;
    small.rlim_cur = 8;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    QString said;
    try {
        replaceFile(full, QByteArray(4096, 'x'));
    } catch (const FileWriteError& e) {
        said = QString::fromUtf8(e.what());
    }
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldSignal);
    EXPECT_EQ(said, full + ": " + QString::fromLocal8Bit(std::strerror(EFBIG)));
    EXPECT_EQ(fileBytes(full), "[PatchFile]\r\nA=1\r\n");
    EXPECT_EQ(strays(dir.path(), "PatchList.ini"), (QStringList{"fifo.ini", "folder.ini", "link.ini", "target"}));
}

// A process killed at any moment of its writes leaves the old text or the new one, never
// neither nor a mix; what it left of its temporary file goes with the next write of the file.
TEST(ReplaceFile, AKillAtAnyMomentLeavesTheOldOrTheNewFile) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/PatchList.ini";
    const QByteArray a(256 * 1024, 'a'), b(256 * 1024, 'b');
    replaceFile(path, a);
    std::mt19937 random(7);
    for (int i = 0; i < 40; ++i) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int n = 0;; ++n) replaceFile(path, n % 2 ? a : b);
        }
        ::usleep(std::uniform_int_distribution<useconds_t>(0, 3000)(random));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        const QByteArray now = fileBytes(path);
        ASSERT_TRUE(now == a || now == b) << "kill " << i << ": " << now.size() << " bytes";
    }
    replaceFile(path, "last");
    EXPECT_EQ(fileBytes(path), "last");
    EXPECT_EQ(strays(dir.path(), "PatchList.ini"), QStringList{});
}

}  // namespace
