// The README's settings table names every setting the program reads.
#include "support/test_support.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

using testing_support::sourceDir;

namespace {

QString readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The table rows of the section "## Settings".
QString settingsTable() {
    const QString readme = readAll(sourceDir() + "/README.md");
    // Searching with a newline on both sides matches only a line that is exactly "## Settings". A
    // heading such as "## Settings and more" does not match.
    const int start = int(readme.indexOf("\n## Settings\n"));
    if (start < 0) return {};
    // When no later "## " heading follows, end is -1, and mid then takes the rest of the README.
    const int end = int(readme.indexOf("\n## ", start + 1));
    QString rows;
    for (const QString& line : readme.mid(start, end < 0 ? -1 : end - start).split('\n'))
        if (line.startsWith('|')) rows += line + '\n';
    return rows;
}

// Every TAVIX_ name in the sources; a name ending in "_" is a prefix (TAVIX_PATCHKEY_<release>).
QSet<QString> settingsRead() {
    QSet<QString> names;
    // A name in a source file that ends in "_", such as TAVIX_PATCHKEY_, is kept as it is. It then
    // stands for the whole family of names with that prefix.
    static const QRegularExpression name("TAVIX_[A-Z0-9_]+");
    QDirIterator it(sourceDir() + "/src", {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        auto m = name.globalMatch(readAll(it.next()));
        while (m.hasNext()) names.insert(m.next().captured());
    }
    return names;
}

TEST(Readme, TheSettingsTableNamesEverySettingInTheSources) {
    const QString table = settingsTable();
    ASSERT_FALSE(table.isEmpty());
    const QSet<QString> names = settingsRead();
    // Ensures the scan found the sources at all. Without it, an empty set would let the loop pass
    // with nothing checked.
    ASSERT_TRUE(names.contains("TAVIX_DRIVE_C"));
    for (const QString& n : names) {
        // The backtick before the name and the lookahead after it match the name only as a whole
        // code-quoted token. So TAVIX_DB_PASSWORD is not found inside `TAVIX_DB_PASSWORD_FILE`. A
        // prefix such as TAVIX_PATCHKEY_ still matches `TAVIX_PATCHKEY_<release>`, because "<" is
        // outside the excluded set.
        const QRegularExpression row('`' + QRegularExpression::escape(n) + "(?![A-Z0-9_])");
        EXPECT_TRUE(row.match(table).hasMatch()) << n.toStdString() << " is read in src/ but not in the README's settings table";
    }
}

}  // namespace
