#include "platform/password.h"

#include "support/test_support.h"

#include <QFile>
#include <QTemporaryDir>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <gtest/gtest.h>

namespace {

// Sets or clears an environment variable for the life of the object.
class EnvVar {
public:
    EnvVar(const char* name, const char* value) : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
        if (value) qputenv(name, value);
        else qunsetenv(name);
    }
    ~EnvVar() {
        if (had_) qputenv(name_, old_);
        else qunsetenv(name_);
    }

private:
    const char* name_;
    bool had_;
    QByteArray old_;
};

QString writeSecretFile(const QTemporaryDir& dir, const QByteArray& content, QFile::Permissions perms) {
    const QString path = dir.path() + "/password";
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(content);
    f.close();
    f.setPermissions(perms);
    return path;
}

TEST(Password, MissingLibraryGivesTheLoadFailureText) {
    QTemporaryDir empty;
    const auto r = platform::obtainPassword(empty.path());
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.errorText, QString("\rDll Load 실패!"));
    EXPECT_TRUE(r.password.isEmpty());
}

TEST(Password, LibraryWithoutTheExportGivesTheAddressFailureText) {
    // Any shared library without PasswordCall will do: a copy of the maths library.
    void* libm = ::dlopen("libm.so.6", RTLD_NOW);
    ASSERT_NE(libm, nullptr);
    Dl_info info{};
    ASSERT_NE(::dladdr(::dlsym(libm, "cos"), &info), 0);
    QTemporaryDir dir;
    ASSERT_TRUE(QFile::copy(QFile::decodeName(info.dli_fname), dir.path() + "/libPwdCall.so"));
    ::dlclose(libm);

    const auto r = platform::obtainPassword(dir.path());
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.errorText, QString("\rDLL에서 Fuction Address 호출실패"));
}

TEST(Password, RelativeFolderIsNeverSearched) {
    const auto r = platform::obtainPassword(".");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.errorText, QString("\rDll Load 실패!"));
}

TEST(PasswordProvider, TakesTheSettingFirst) {
    EnvVar pw("TAVIX_DB_PASSWORD", "from-env");
    EnvVar file("TAVIX_DB_PASSWORD_FILE", "/nonexistent");
    const auto r = platform::obtainPassword(testing_support::binaryDir());
    ASSERT_TRUE(r.ok) << r.errorText.toStdString();
    EXPECT_EQ(r.password, "from-env");
}

// The password is the file's first line as a person writes it: its line end and the blanks at
// its end are not part of it, nor are blank lines after it; other text after it refuses the file
// (no password), as does a first line without one.
TEST(PasswordProvider, ReadsTheFirstLineOfAFileOnlyItsOwnerMayRead) {
    QTemporaryDir dir;
    EnvVar pw("TAVIX_DB_PASSWORD", nullptr);
    const struct {
        QByteArray content;
        const char* password;
    } cases[] = {
        {"pass word", "pass word"},     {"pass word\n", "pass word"},   {"pass word \n", "pass word"},
        {"pass word\t \r\n", "pass word"}, {"pass word\n\n", "pass word"}, {"pass word\n \r\n\n", "pass word"},
        {" pass word\n", " pass word"}, {"pass word\nsecond\n", ""},    {"\npass word\n", ""},
        {"  \n", ""},                  {"", ""},
        {QByteArray("pass\0word\n", 10), ""}, {QByteArray("pass word\n\0", 11), ""},
    };
    for (const auto& c : cases) {
        const QString path = writeSecretFile(dir, c.content, QFile::ReadOwner | QFile::WriteOwner);
        EnvVar file("TAVIX_DB_PASSWORD_FILE", path.toUtf8().constData());
        const auto r = platform::obtainPassword(testing_support::binaryDir());
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.password, QString::fromUtf8(c.password)) << c.content.toStdString();
        QFile::remove(path);
    }
}

TEST(PasswordProvider, RefusesAFileOthersMayRead) {
    QTemporaryDir dir;
    EnvVar pw("TAVIX_DB_PASSWORD", nullptr);
    for (QFile::Permissions perms : {QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther,
                                     QFile::ReadOwner | QFile::ReadGroup,
                                     QFile::ReadOwner | QFile::WriteOwner | QFile::WriteGroup}) {
        const QString path = writeSecretFile(dir, "secret", perms);
        EnvVar file("TAVIX_DB_PASSWORD_FILE", path.toUtf8().constData());
        const auto r = platform::obtainPassword(testing_support::binaryDir());
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.password, "") << int(perms);
        QFile::remove(path);
    }
}

// A FIFO named as the password file is refused at once, never waited on; so is a folder.
TEST(PasswordProvider, APasswordFileMustBeARegularFile) {
    QTemporaryDir dir;
    EnvVar pw("TAVIX_DB_PASSWORD", nullptr);
    const QString fifo = dir.path() + "/fifo";
    ASSERT_EQ(mkfifo(fifo.toUtf8().constData(), 0600), 0);
    for (const QString& path : {fifo, dir.path()}) {
        EnvVar file("TAVIX_DB_PASSWORD_FILE", path.toUtf8().constData());
        const auto r = platform::obtainPassword(testing_support::binaryDir());
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.password, "") << path.toStdString();
    }
}

// A program of the suite hands the password over as an open file (TAVIX_DB_PASSWORD_FD). The
// program that reads it closes itself to its own user first (not dumpable: its /proc/<pid>/fd
// and memory are root's), and closes the handle once read, its number forgotten.
TEST(PasswordProvider, ReadsAHandedOverFileOnceClosedToItsOwnUser) {
    EnvVar pw("TAVIX_DB_PASSWORD", nullptr);
    EnvVar file("TAVIX_DB_PASSWORD_FILE", nullptr);
    const int fd = memfd_create("pw", MFD_CLOEXEC);
    ASSERT_GE(fd, 0);
    fchmod(fd, 0600);
    ASSERT_EQ(write(fd, "from-fd\n", 8), 8);
    EnvVar handle("TAVIX_DB_PASSWORD_FD", QByteArray::number(fd).constData());
    EXPECT_EQ(testing_support::inChildProcess([fd] {
                  const bool dumpable = prctl(PR_GET_DUMPABLE) == 1;
                  const auto r = platform::obtainPassword(testing_support::binaryDir());
                  return QStringLiteral("%1 %2 %3 %4 %5")
                      .arg(r.password, dumpable ? "dumpable" : "closed", prctl(PR_GET_DUMPABLE) == 1 ? "dumpable" : "closed",
                           fcntl(fd, F_GETFD) < 0 ? "handle gone" : "handle open",
                           qEnvironmentVariableIsSet("TAVIX_DB_PASSWORD_FD") ? "named" : "forgotten");
              }),
              "from-fd dumpable closed handle gone forgotten");
    close(fd);
}

TEST(PasswordProvider, NoSettingGivesAnEmptyPassword) {
    EnvVar pw("TAVIX_DB_PASSWORD", nullptr);
    EnvVar file("TAVIX_DB_PASSWORD_FILE", nullptr);
    const auto r = platform::obtainPassword(testing_support::binaryDir());
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.password, "");
}

TEST(Password, OverrideReplacesTheProvider) {
    platform::setPasswordOverride([](const QString&) {
        return platform::PasswordResult{false, "\rDll Load 실패!", {}};
    });
    EXPECT_FALSE(platform::obtainPassword(testing_support::binaryDir()).ok);
    platform::setPasswordOverride({});
    EXPECT_TRUE(platform::obtainPassword(testing_support::binaryDir()).ok);
}

}  // namespace
