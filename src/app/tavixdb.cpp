// tavixdb: the embedded server's own utilities.
//   tavixdb init FILE   creates an empty database; the dba password is the provider's.
//   tavixdb sql FILE    logs in as dba and runs the statements read from standard input; a
//                       statement ends at a line holding only "go". Rows print as CSV with a
//                       header; an error prints the statement and the error, exit status 1.
// FILE is a Linux path, or a Windows path mapped under the drive folder.
#include "platform/drive.h"
#include "platform/password.h"
#include "server/server.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>
#include <cstdio>

namespace {

QString csvField(const QVariant& v) {
    if (v.isNull()) return {};
    QString s = v.toString();
    if (s.contains(',') || s.contains('"') || s.contains('\n') || s.contains('\r')) {
        s.replace('"', QStringLiteral("\"\""));
        s = '"' + s + '"';
    }
    return s;
}

int usage() {
    std::fputs("usage: tavixdb init FILE | tavixdb sql FILE < statements\n", stderr);
    return 2;
}

QString databasePath(const QString& arg) {
    if (arg.startsWith('/') || arg.startsWith(QLatin1String("./")) || !arg.contains('\\'))
        return QFileInfo(arg).absoluteFilePath();
    return platform::mapPath(arg);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) return usage();
    const QString command = args[1];
    const QString file = databasePath(args[2]);

    const platform::PasswordResult pw = platform::obtainPassword(QCoreApplication::applicationDirPath());
    if (!pw.ok) {
        std::fprintf(stderr, "tavixdb: %s\n", qPrintable(pw.errorText.trimmed()));
        return 1;
    }
    if (pw.password.isEmpty()) {
        std::fputs("tavixdb: no dba password: set TAVIX_DB_PASSWORD or TAVIX_DB_PASSWORD_FILE\n", stderr);
        return 1;
    }

    try {
        if (command == QLatin1String("init")) {
            QDir().mkpath(QFileInfo(file).absolutePath());
            server::createDatabase(file, pw.password);
            return 0;
        }
        if (command != QLatin1String("sql")) return usage();
        auto conn = server::Connection::connect(file, QStringLiteral("dba"), pw.password, QStringLiteral("tavixdb"));
        QTextStream in(stdin);
        QTextStream out(stdout);
        QStringList lines;
        auto run = [&]() -> bool {
            const QString sql = lines.join('\n');
            lines.clear();
            if (sql.trimmed().isEmpty()) return true;
            try {
                const server::Result r = conn->execute(sql);
                if (r.isQuery) {
                    QStringList header;
                    for (const QString& c : r.columns) header << csvField(c);
                    out << header.join(',') << '\n';
                    for (const QVariantList& row : r.rows) {
                        QStringList f;
                        for (const QVariant& v : row) f << csvField(v);
                        out << f.join(',') << '\n';
                    }
                    out.flush();
                }
                return true;
            } catch (const server::Error& e) {
                out.flush();
                std::fprintf(stderr, "tavixdb: statement failed:\n%s\nerror: %s\n", qPrintable(sql),
                             qPrintable(e.message()));
                return false;
            }
        };
        QString line;
        while (in.readLineInto(&line)) {
            if (line.trimmed().compare(QLatin1String("go"), Qt::CaseInsensitive) == 0) {
                if (!run()) return 1;
            } else {
                lines << line;
            }
        }
        return run() ? 0 : 1;
    } catch (const server::Error& e) {
        std::fprintf(stderr, "tavixdb: %s\n", qPrintable(e.message()));
        return 1;
    }
}
