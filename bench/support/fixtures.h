// The statements of a test fixture, for the benchmarks that build their sites from them.
#pragma once

#include <QFile>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <cstdlib>

namespace bench {

// "go" lines end a statement; with `semicolonEnds` a ';' at a line's end does too (the fixtures
// written for the command line). Comment lines are dropped.
inline QStringList fixtureStatements(const QString& name, bool semicolonEnds) {
    QFile file(QStringLiteral(VIX_SOURCE_DIR "/tests/fixtures/") + name);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "no fixture %s\n", qPrintable(name));
        std::exit(2);
    }
    QStringList out;
    QString current;
    for (const QString& line : QString::fromUtf8(file.readAll()).split('\n')) {
        const QString t = line.trimmed();
        if (t.startsWith(QLatin1String("--"))) continue;
        if (t.compare(QLatin1String("go"), Qt::CaseInsensitive) == 0) {
            if (!current.trimmed().isEmpty()) out << current;
            current.clear();
        } else if (semicolonEnds && t.endsWith(';')) {
            current += line.left(line.lastIndexOf(';'));
            out << current;
            current.clear();
        } else {
            current += line + '\n';
        }
    }
    if (!current.trimmed().isEmpty()) out << current;
    return out;
}

}  // namespace bench
