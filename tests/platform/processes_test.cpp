#include "platform/processes.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

TEST(Processes, SnapshotHoldsThisProgramWithExeAppended) {
    const QStringList names = platform::runningProcessNames();
    EXPECT_TRUE(names.contains("test_platform.EXE")) << names.join(",").toStdString();
    for (const QString& n : names) EXPECT_GT(n.lastIndexOf('.'), 0) << n.toStdString();
    // Kernel threads run no program file; where the system shows them, they are not listed.
    EXPECT_FALSE(names.contains("kthreadd.EXE"));
}

TEST(Processes, InProcessNamesCountAsRunning) {
    platform::setInProcessNames({"dbsrv12"});
    EXPECT_TRUE(platform::runningProcessNames().contains("dbsrv12.EXE"));
    platform::setInProcessNames({});
    EXPECT_FALSE(platform::runningProcessNames().contains("dbsrv12.EXE"));
}

TEST(Processes, OverrideReplacesTheSnapshot) {
    platform::setProcessListOverride([] { return QStringList{"dbsrv6.exe"}; });
    EXPECT_EQ(platform::runningProcessNames(), QStringList{"dbsrv6.exe"});
    platform::setProcessListOverride({});
    EXPECT_GT(platform::runningProcessNames().size(), 1);
}

}  // namespace
