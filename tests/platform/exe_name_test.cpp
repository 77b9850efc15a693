/*
 * Checks how argv[0] becomes the upper-cased Windows-style absolute name of the program, ending in
 * ".EXE". Each test works in a fresh canonical temp folder holding an executable and two relative
 * symlinks to it. The checks show that the link name is kept rather than its target, that relative
 * names resolve against the current folder, and that a bare name is searched along PATH. The
 * fixture restores the working folder and PATH after each test, because the tests change both. The
 * folder of the running program can also be replaced by an override.
 */
#include "platform/exe_name.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class ExeName : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // Canonical, so expected names still match when the temp folder is reached through a
        // symlink.
        root = QDir(dir.path()).canonicalPath();
        ASSERT_TRUE(QDir().mkpath(root + "/build"));
        QFile exe(root + "/build/vixfieldadd");
        ASSERT_TRUE(exe.open(QIODevice::WriteOnly));
        exe.close();
        exe.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The links have names different from their target, so the expected results show that the
        // link's own name is used, not the file it points to.
        ASSERT_TRUE(QFile::link("vixfieldadd", root + "/build/zod_edurer_auto"));
        ASSERT_TRUE(QFile::link("vixfieldadd", root + "/build/20111001_patch"));
        oldCwd = QDir::currentPath();
        oldPath = qgetenv("PATH");
    }
    void TearDown() override {
        QDir::setCurrent(oldCwd);
        qputenv("PATH", oldPath);
    }
    QTemporaryDir dir;
    QString root, oldCwd;
    QByteArray oldPath;
};

TEST_F(ExeName, LinkNameIsKeptUpperCasedWithExeAppended) {
    const QString up = root.toUpper();
    QDir::setCurrent(root);
    struct Case { QString argv0; QString expected; } cases[] = {
        {root + "/build/zod_edurer_auto", up + "/BUILD/ZOD_EDURER_AUTO.EXE"},
        {"build/zod_edurer_auto", up + "/BUILD/ZOD_EDURER_AUTO.EXE"},
        {"./build/../build/20111001_patch", up + "/BUILD/20111001_PATCH.EXE"},
        {root + "/VixFieldAdd.exe/tool", up + "/VIXFIELDADD.EXE/TOOL.EXE"},
        {root + "/build/Danchg.Exe", up + "/BUILD/DANCHG.EXE"},
        {root + "/build/.hidden", up + "/BUILD/.HIDDEN.EXE"},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::exeNameFromArgv0(c.argv0), c.expected) << c.argv0.toStdString();
}

TEST_F(ExeName, BareNameIsFoundAlongPathAsTheShellFoundIt) {
    // The first PATH entry does not exist, so the search must skip it and find the program in
    // build.
    qputenv("PATH", (root + "/nowhere:" + root + "/build").toUtf8());
    // The temp folder holds no such file, so a match can only come from PATH.
    QDir::setCurrent(QDir::tempPath());
    EXPECT_EQ(platform::exeNameFromArgv0("20111001_patch"), root.toUpper() + "/BUILD/20111001_PATCH.EXE");
}

TEST(ProgramDir, IsTheRealFolderOfTheRunningFileUnlessOverridden) {
    EXPECT_TRUE(QFile::exists(platform::programDir() + "/test_platform"));
    platform::setProgramDirOverride("/some/where");
    EXPECT_EQ(platform::programDir(), "/some/where");
    // An empty override clears the setting and restores the real folder.
    platform::setProgramDirOverride({});
    EXPECT_NE(platform::programDir(), "/some/where");
}

}  // namespace
