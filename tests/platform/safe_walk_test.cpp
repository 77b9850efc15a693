#include "platform/safe_walk.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using testing_support::fileBytes;
using testing_support::putFile;

namespace {

constexpr uid_t kUser = 4321, kOther = 4325;

std::string local(const QString& path) { return QFile::encodeName(path).toStdString(); }

void own(const QString& path, uid_t uid, mode_t mode = 0) {
    ASSERT_EQ(::lchown(local(path).c_str(), uid, uid), 0) << path.toStdString();
    if (mode) {
        ASSERT_EQ(::chmod(local(path).c_str(), mode), 0) << path.toStdString();
    }
}

// The walk's outcome in a few words: "ok <owner>", or "refused <errno name or unsafe words>".
QString outcome(const platform::Walked& w) {
    if (w.ok()) return QStringLiteral("ok %1").arg(w.st.st_uid);
    if (!w.unsafe.empty()) return QStringLiteral("unsafe");
    return QStringLiteral("refused %1").arg(QString::fromLatin1(strerrorname_np(w.error)));
}

}  // namespace

// Which links a walk follows, walked as a user other than root: one of root's or of its own,
// one that leads to a thing of its own owner; not one of another user that leads elsewhere, nor
// a loop; a link at the end where none is taken; a last name not there where one may be missing.
TEST(SafeWalk, ALinkIsFollowedOnlyWhereItIsSafe) {
    if (::geteuid() != 0) GTEST_SKIP() << "makes links of other users";
    QTemporaryDir dir;
    ASSERT_EQ(::chmod(local(dir.path()).c_str(), 0755), 0);
    const QString root = dir.path();
    putFile(root + "/root.txt", "root's");
    putFile(root + "/user.txt", "the user's");
    putFile(root + "/other.txt", "another's");
    own(root + "/user.txt", kUser, 0600);
    own(root + "/other.txt", kOther, 0600);
    const auto linkOf = [&](const QString& name, const QString& target, uid_t uid) {
        ASSERT_TRUE(QFile::link(target, root + "/" + name));
        own(root + "/" + name, uid);
    };
    linkOf("by-root", "other.txt", 0);
    linkOf("own", "other.txt", kUser);
    linkOf("others-own", "other.txt", kOther);
    linkOf("to-root", "root.txt", kOther);
    linkOf("to-user", "user.txt", kOther);
    linkOf("loop-a", "loop-b", kOther);
    linkOf("loop-b", "loop-a", kOther);
    const struct {
        const char* name;
        platform::WalkOptions options;
        const char* expected;
    } cases[] = {
        {"by-root", {}, "ok 4325"},
        {"own", {}, "ok 4325"},
        {"others-own", {}, "ok 4325"},
        {"to-root", {}, "unsafe"},
        {"to-user", {}, "unsafe"},
        {"loop-a", {}, "refused ELOOP"},
        {"own", {.lastNoFollow = true}, "refused ELOOP"},
        {"missing", {}, "refused ENOENT"},
        {"missing/deeper", {.lastMayBeMissing = true}, "refused ENOENT"},
    };
    for (const auto& c : cases) {
        const QString got = testing_support::inChildProcess([&] {
            if (::setresuid(kUser, kUser, kUser) != 0) return QStringLiteral("setresuid");
            return outcome(platform::walkPath(local(root + "/" + c.name), c.options));
        });
        EXPECT_EQ(got, QLatin1String(c.expected)) << c.name;
    }
    const platform::Walked missing = platform::walkPath(local(root + "/new.txt"), {.lastMayBeMissing = true});
    EXPECT_TRUE(missing.ok() && missing.missing && missing.name == "new.txt" && missing.folder);
}

// Which folders on the way let another user replace a name, for a run that stays root: one of
// another user's, one its group (not root's) or anyone may write; not a sticky folder above a
// name of root's.
TEST(SafeWalk, AFolderAnotherUserMayWriteIsNotedOnTheWay) {
    if (::geteuid() != 0) GTEST_SKIP() << "makes folders of other users";
    const struct {
        uid_t owner;
        gid_t group;
        mode_t mode;
        uid_t fileOwner;
        bool exposed;
    } cases[] = {
        {0, 0, 0755, 0, false},          {0, 0, 0775, 0, false},       {0, kUser, 0775, 0, true},
        {0, 0, 0777, 0, true},           {0, 0, 01777, 0, false},      {0, 0, 01777, kUser, true},
        {kUser, kUser, 0700, 0, true},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        ASSERT_EQ(::chmod(local(dir.path()).c_str(), 0755), 0);
        const QString folder = dir.path() + "/site";
        ASSERT_TRUE(QDir().mkpath(folder));
        putFile(folder + "/file", "x");
        ASSERT_EQ(::chown(local(folder).c_str(), c.owner, c.group), 0);
        ASSERT_EQ(::chmod(local(folder).c_str(), c.mode), 0);
        ASSERT_EQ(::chown(local(folder + "/file").c_str(), c.fileOwner, 0), 0);
        const platform::Walked w = platform::walkPath(local(folder + "/file"), {.trusted = 0});
        ASSERT_TRUE(w.ok());
        EXPECT_EQ(w.exposed.empty() ? "" : QString::fromStdString(w.exposed), c.exposed ? folder : "")
            << std::oct << c.mode << " owner " << std::dec << c.owner << " group " << c.group;
    }
}

// A pinned folder is used through its descriptor: whatever its name stands for later, a walk
// and a path through the pin reach the folder pinned, and messages name it by its own path.
TEST(SafeWalk, APinnedFolderIsTheOneWalkedToWhateverItsNameStandsForLater) {
    QTemporaryDir dir;
    const QString folder = dir.path() + "/day";
    ASSERT_TRUE(QDir().mkpath(folder));
    platform::Walked w = platform::walkPath(local(folder));
    ASSERT_TRUE(w.ok());
    platform::pinFolder(local(folder), std::move(w.thing));

    // The site's user swaps the folder for a link to another.
    ASSERT_TRUE(QDir().mkpath(dir.path() + "/elsewhere"));
    ASSERT_TRUE(QDir().rename(folder, dir.path() + "/moved"));
    ASSERT_TRUE(QFile::link(dir.path() + "/elsewhere", folder));

    const std::string through = platform::pinnedOpenPath(local(folder + "/copy"));
    EXPECT_EQ(through.rfind("/proc/self/fd/", 0), 0u) << through;
    putFile(QString::fromStdString(through), "the copy");
    EXPECT_EQ(fileBytes(dir.path() + "/moved/copy"), "the copy");
    EXPECT_FALSE(QFile::exists(dir.path() + "/elsewhere/copy"));
    EXPECT_EQ(platform::shownPath(through), local(folder + "/copy"));
    const platform::Walked again = platform::walkPath(local(folder + "/copy"));
    EXPECT_TRUE(again.ok() && again.path == local(folder + "/copy"));

    platform::unpinFolder(local(folder));
    EXPECT_EQ(platform::pinnedOpenPath(local(folder + "/copy")), local(folder + "/copy"));
}
