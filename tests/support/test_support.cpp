/*
 * Implements the shared test helpers: a scoped TAVIX_DRIVE_C override backed by a temporary
 * folder, small whole-file read and write helpers, the source and build folder paths, creation of
 * system users through groupadd and useradd, and a fork-and-pipe runner that returns a child's
 * text. The server's statement log is switched on while this file's statics are initialised. A
 * TempDrive should outlive every path mapped through it, since its destructor restores or unsets
 * the variable and the folder is removed with it.
 */
#include "test_support.h"

#include "platform/drive.h"
#include "server/server.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <cstdlib>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>
#include <gtest/gtest.h>

namespace testing_support {

namespace {
// Tests read the statements the server received.
const bool kStatementLogKept = [] {
    // Runs once in the lambda of a static initialiser, so no test has to turn the log on itself.
    server::keepStatementLog(true);
    return true;
}();
}  // namespace

TempDrive::TempDrive() : dir_(std::make_unique<QTemporaryDir>()) {
    // Whether the variable existed is kept apart from its value, so the destructor can tell an
    // empty value from an unset one.
    hadOld_ = qEnvironmentVariableIsSet("TAVIX_DRIVE_C");
    oldValue_ = qgetenv("TAVIX_DRIVE_C");
    qputenv("TAVIX_DRIVE_C", dir_->path().toUtf8());
}

TempDrive::~TempDrive() {
    // dir_ is destroyed after this body, so the folder goes away only once the variable no longer
    // points at it.
    if (hadOld_) qputenv("TAVIX_DRIVE_C", oldValue_);
    else qunsetenv("TAVIX_DRIVE_C");
}

QString TempDrive::writeFile(const QString& windowsPath, const QByteArray& content) const {
    // A failed open writes nothing, yet the mapped path is still returned.
    const QString path = platform::mapPath(windowsPath);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(content);
    return path;
}

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void putFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // An ASSERT in a void helper returns from putFile only; the calling test carries on but is
    // marked failed.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size()) << path.toStdString();
}

// Both macros must expand to string literals for QStringLiteral.
QString sourceDir() { return QStringLiteral(VIX_SOURCE_DIR); }
QString binaryDir() { return QStringLiteral(VIX_BINARY_DIR); }

bool ensureUser(const QString& name, uid_t uid, const QStringList& groups) {
    const QByteArray local = name.toLocal8Bit();
    // An existing user answers true without its uid or groups being checked.
    if (::getpwnam(local.constData())) return true;
    if (::geteuid() != 0) return false;
    QStringList names;
    for (const QString& g : groups) {
        // Made by whichever test comes first; another's failure to make it again is no failure.
        QProcess::execute("groupadd", {"-g", g.section(':', 1), g.section(':', 0, 0)});
        names << g.section(':', 0, 0);
    }
    QProcess::execute("groupadd", {"-g", QString::number(uid), name});
    // -N because the user's own group was made just above; -M with a nonexistent home and nologin
    // shell.
    QStringList args{"-M", "-N", "-u", QString::number(uid), "-g", QString::number(uid), "-d", "/nonexistent",
                     "-s", "/usr/sbin/nologin"};
    if (!names.isEmpty()) args << "-G" << names.join(',');
    QProcess::execute("useradd", args << name);
    // Success is judged by looking the name up again, not by the tools' exit codes.
    return ::getpwnam(local.constData()) != nullptr;
}

QString inChildProcess(const std::function<QString()>& work) {
    int fds[2];
    if (::pipe(fds) != 0) return QStringLiteral("pipe failed");
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        // _exit skips the atexit handlers and static destructors the child copied from the test
        // process.
        const QByteArray bytes = work().toUtf8();
        [[maybe_unused]] const ssize_t n = ::write(fds[1], bytes.constData(), size_t(bytes.size()));
        ::_exit(0);
    }
    ::close(fds[1]);
    QByteArray got;
    char buffer[4096];
    // Reads until end of file, which comes once the child exits and its write end closes; the
    // parent's own write end was closed above for this reason.
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) got.append(buffer, n);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return QString::fromUtf8(got);
}

}  // namespace testing_support
