/*
 * Checks how Windows-style paths are mapped onto the folder that stands for drive C, using a fresh
 * TempDrive as that root in each test. Parts of a path that already exist on disk are matched
 * ignoring case and take the on-disk spelling, while new parts keep the spelling given. Any drive
 * letter, or none, maps onto the same root, and ".." can never climb above it. The tests also
 * cover paths that pass through unchanged, the case-insensitive Windows folder, and the root taken
 * from an environment setting.
 */
#include "platform/drive.h"

#include "support/test_support.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using testing_support::TempDrive;

namespace {

TEST(Drive, MatchesExistingComponentsIgnoringCaseAndKeepsNewOnesAsWritten) {
    TempDrive drive;
    ASSERT_TRUE(QDir().mkpath(drive.root() + "/Tavix/DB/data"));
    // Only Tavix/DB/data exists, so "Backup" and "New" are new parts and are kept as written; a
    // trailing separator is kept, and bare "c:" gives the root with no slash.
    struct Case { const char* windows; QString expected; } cases[] = {
        {"c:\\tavix\\db\\data\\x.dat", drive.root() + "/Tavix/DB/data/x.dat"},
        {"C:\\TAVIX\\Db\\DATA\\", drive.root() + "/Tavix/DB/data/"},
        {"\\tavix\\db\\Backup\\20111001\\", drive.root() + "/Tavix/DB/Backup/20111001/"},
        {"c:/tavix/db/./data/y.dat", drive.root() + "/Tavix/DB/data/y.dat"},
        {"c:\\", drive.root() + "/"},
        {"c:", drive.root()},
        {"d:\\tavix\\New\\a.txt", drive.root() + "/Tavix/New/a.txt"},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::mapPath(c.windows), c.expected) << c.windows;
}

TEST(Drive, DotDotNeverLeavesTheDriveFolder) {
    TempDrive drive;
    // Each ".." at the root is dropped rather than followed, so both climbs end inside the drive
    // folder.
    EXPECT_EQ(platform::mapPath("c:\\..\\..\\etc\\passwd"), drive.root() + "/etc/passwd");
    EXPECT_EQ(platform::mapPath("c:\\tavix\\..\\bin\\x"), drive.root() + "/bin/x");
}

TEST(Drive, PathsAlreadyUnderTheDriveFolderAndLocalPathsPassThrough) {
    TempDrive drive;
    const QString under = drive.root() + "/Tavix/x.db";
    EXPECT_EQ(platform::mapPath(under), under);
    EXPECT_EQ(platform::localPath(under), under);
    EXPECT_EQ(platform::localPath("/tmp/elsewhere/file"), "/tmp/elsewhere/file");
    EXPECT_EQ(platform::localPath("c:\\tavix\\a"), drive.root() + "/tavix/a");
}

TEST(Drive, WindowsFolderIsMatchedIgnoringCase) {
    TempDrive drive;
    // No Windows folder exists yet, so the default spelling "Windows" is returned.
    EXPECT_EQ(platform::windowsDir(), drive.root() + "/Windows");
    ASSERT_TRUE(QDir().mkpath(drive.root() + "/WINDOWS"));
    EXPECT_EQ(platform::windowsDir(), drive.root() + "/WINDOWS");
}

TEST(Drive, RootComesFromTheSetting) {
    TempDrive drive;
    // Compared in cleaned form, so any trailing or doubled separator in the TempDrive root does
    // not matter.
    EXPECT_EQ(platform::driveRoot(), QDir::cleanPath(drive.root()));
    qunsetenv("TAVIX_DRIVE_C");
    // With the variable unset, the root falls back to a folder ending in tavix/c.
    EXPECT_TRUE(platform::driveRoot().endsWith("/tavix/c"));
}

}  // namespace
