// --version names the commit the program was built from, the same in the program and in tavixdb.
#include "support/test_support.h"

#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

using testing_support::binaryDir;
using testing_support::sourceDir;

namespace {

QString output(const QString& program, const QStringList& args, int* code = nullptr) {
    QProcess p;
    p.start(program, args);
    EXPECT_TRUE(p.waitForFinished(60000)) << program.toStdString();
    if (code) *code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace

TEST(Version, NamesTheCommitOfTheBuild) {
    int code = -1;
    const QString program = output(binaryDir() + "/20111001_patch", {"--version"}, &code);
    EXPECT_EQ(code, 0);
    const QString tool = output(binaryDir() + "/tavixdb", {"--version"});
    static const QRegularExpression form(
        "^vixfieldadd 0\\.1 \\((?:commit ([0-9a-z.-]+)( with changes not committed)?|built outside git, commit unknown)\\)\n$");
    const QRegularExpressionMatch m = form.match(program);
    ASSERT_TRUE(m.hasMatch()) << program.toStdString();
    EXPECT_EQ(tool, "tavixdb" + program.mid(program.indexOf(' ')));

    // Built from a checkout: the commit is one of it (the build may be older than its head).
    if (m.captured(1).isEmpty()) {
        EXPECT_NE(QProcess::execute("git", {"-C", sourceDir(), "rev-parse", "--git-dir"}), 0)
            << "built in a checkout, but no commit named";
        return;
    }
    const QString hash = m.captured(1).section('-', -1).remove(QRegularExpression("^g"));
    EXPECT_EQ(QProcess::execute("git", {"-C", sourceDir(), "cat-file", "-e", hash + "^{commit}"}), 0)
        << hash.toStdString();
}
