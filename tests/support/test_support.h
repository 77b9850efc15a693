// Helpers shared by the tests: a fresh temporary drive folder per test.
#pragma once

#include <QString>
#include <QStringList>
#include <sys/types.h>
#include <QTemporaryDir>
#include <functional>
#include <memory>

namespace testing_support {

// Points TAVIX_DRIVE_C at a new empty folder for the life of the object.
class TempDrive {
public:
    TempDrive();
    ~TempDrive();
    QString root() const { return dir_->path(); }
    // Writes a file under the drive folder (a Windows or relative path), creating folders.
    QString writeFile(const QString& windowsPath, const QByteArray& content) const;

private:
    std::unique_ptr<QTemporaryDir> dir_;
    QByteArray oldValue_;
    bool hadOld_ = false;
};

QString sourceDir();
QString binaryDir();

// Runs `work` in a child process of its own (which may give up its rights) and answers what
// `work` answered, through a pipe.
QString inChildProcess(const std::function<QString()>& work);

// A user the system knows by name (made once with groupadd and useradd; root only): its own
// group of the same number, and the supplementary groups `groups` ("name:gid", made where
// missing). Answers whether the user is there afterwards.
bool ensureUser(const QString& name, uid_t uid, const QStringList& groups = {});

// A file's bytes, or "<missing>" where it cannot be read.
QByteArray fileBytes(const QString& path);
// Writes a file whole (its folder must exist); a failed open or write fails the test.
void putFile(const QString& path, const QByteArray& bytes);

}  // namespace testing_support

#include <ostream>

// Readable texts in test failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
