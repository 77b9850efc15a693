// The statements of a test fixture, for the benchmarks that build their sites from them, and
// the settings files of the sites they make.
#pragma once

#include <QDir>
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

// A file of a site's drive folder, readable by its owner only, as the program's own are.
inline void writeOwnerOnly(const QString& path, const QByteArray& text) {
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(text);
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
}

// The INI files a site's PC holds and the password file, in a drive folder whose `windows`
// folder exists.
inline void writeSiteSettings(const QString& drive, const QString& password) {
    writeOwnerOnly(drive + "/windows/BRAND.INI", "[Brand]\r\nPg=KESTO\r\n");
    writeOwnerOnly(drive + "/windows/Vorim2006.ini", "[Config]\r\nDUR=0\r\n");
    writeOwnerOnly(drive + "/windows/PatchList.ini", "[PatchFile]\r\n");
    writeOwnerOnly(drive + "/password", password.toUtf8());
}

// A drive folder `c` in `root` with the database's data folder, made the program's drive with
// `password` for the database, for benchmarks that time whole tavixdb runs on bench.db there.
inline QString makeBenchDrive(const QString& root, const QString& password) {
    const QString drive = root + QStringLiteral("/c");
    QDir().mkpath(drive + QStringLiteral("/Tavix/Db/Data"));
    qputenv("TAVIX_DRIVE_C", drive.toUtf8());
    qputenv("TAVIX_DB_PASSWORD", password.toUtf8());
    return drive;
}

}  // namespace bench
