// tavixdb: the embedded server's own utilities, for making and inspecting a database by hand.
// The usage text below says what it does; errors go to stderr and name the file they concern.
#include "platform/drive.h"
#include "platform/password.h"
#include "platform/private_files.h"
#include "platform/safe_walk.h"
#include "platform/site_user.h"
#include "platform/version.h"
#include "server/server.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

const char kUsage[] =
    "usage: tavixdb init FILE\n"
    "       tavixdb sql FILE [SCRIPT]\n"
    "       tavixdb --help | --version\n"
    "\n"
    "commands:\n"
    "  init FILE          create an empty database; its dba password is the database password\n"
    "  sql FILE [SCRIPT]  log in as dba and run the statements of SCRIPT, or of standard input\n"
    "                     when SCRIPT is missing or \"-\". A statement ends at a line holding\n"
    "                     only \"go\" (any case), or at the end of the input. Rows print to\n"
    "                     stdout as CSV with a header line; the first statement that fails\n"
    "                     prints its place, its text and the server's error, and stops.\n"
    "\n"
    "FILE is a Linux path, or a Windows path (C:\\Tavix\\Db\\Tavix.db) under TAVIX_DRIVE_C.\n"
    "The password comes from TAVIX_DB_PASSWORD, else from the file named by\n"
    "TAVIX_DB_PASSWORD_FILE (one line; it must be yours and readable by no one else).\n"
    "\n"
    "exit status: 0 done, 1 a statement, the database or the password failed, 2 wrong use\n";

int usage(const char* problem = nullptr) {
    if (problem) std::fprintf(stderr, "tavixdb: %s\n", problem);
    std::fputs(kUsage, stderr);
    return 2;
}

void fail(const QString& what, const QString& text) {
    std::fprintf(stderr, "tavixdb: %s: %s\n", qPrintable(what), qPrintable(text));
}

// A NUMERIC shows the digits of its scale (0.10), as the server's own tools show it.
QString csvField(const QVariant& v, int numericScale = -1) {
    if (v.isNull()) return {};
    QString s = server::shownValue(v, numericScale);
    if (s.contains(',') || s.contains('"') || s.contains('\n') || s.contains('\r')) {
        s.replace('"', QStringLiteral("\"\""));
        s = '"' + s + '"';
    }
    return s;
}

QString databasePath(const QString& arg) {
    if (arg.startsWith('/') || arg.startsWith(QLatin1String("./")) || !arg.contains('\\'))
        return QFileInfo(arg).absoluteFilePath();
    return platform::mapPath(arg);
}

// Runs the statements of `in`; `source` names it in messages. Answers the exit status.
int runScript(server::Connection& conn, QTextStream& in, const QString& source) {
    QTextStream out(stdout);
    QStringList lines;
    int lineNo = 0, firstLine = 0;
    auto run = [&]() -> bool {
        const QString sql = lines.join('\n');
        lines.clear();
        if (sql.trimmed().isEmpty()) return true;
        try {
            const server::Result r = conn.execute(sql);
            if (r.isQuery) {
                QStringList header;
                for (const QString& c : r.columns) header << csvField(c);
                out << header.join(',') << '\n';
                for (const QVariantList& row : r.rows) {
                    QStringList f;
                    for (int c = 0; c < row.size(); ++c) f << csvField(row[c], r.numericScales.value(c, -1));
                    out << f.join(',') << '\n';
                }
                out.flush();
            }
            return true;
        } catch (const server::Error& e) {
            out.flush();
            std::fprintf(stderr, "tavixdb: %s:%d: statement failed:\n%s\nerror: %s\n", qPrintable(source),
                         firstLine, qPrintable(server::maskSecrets(sql)),
                         qPrintable(server::maskSecrets(e.message(), sql)));
            return false;
        }
    };
    QString line;
    while (in.readLineInto(&line)) {
        ++lineNo;
        if (line.trimmed().compare(QLatin1String("go"), Qt::CaseInsensitive) == 0) {
            if (!run()) return 1;
        } else if (!lines.isEmpty() || !line.trimmed().isEmpty()) {
            if (lines.isEmpty()) firstLine = lineNo;   // a statement's place is its first line
            lines << line;
        }
    }
    return run() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    platform::restrictNewFiles();
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) return usage();
    const QString command = args[0];
    if (command == QLatin1String("--help") || command == QLatin1String("-h")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (command == QLatin1String("--version") && args.size() == 1) {
        std::printf("tavixdb %s\n", platform::versionText());
        return 0;
    }
    // Wrong use is told before any password is looked for.
    if (command != QLatin1String("init") && command != QLatin1String("sql"))
        return usage(qPrintable(QStringLiteral("unknown command '%1'").arg(command)));
    if (args.size() < 2) return usage(qPrintable(QStringLiteral("%1: no database FILE").arg(command)));
    if (args.size() > (command == QLatin1String("sql") ? 3 : 2)) return usage("too many arguments");

    const QString file = databasePath(args[1]);
    const QString scriptArg = args.value(2, QStringLiteral("-"));
    QFile scriptFile;
    const bool fromStdin = scriptArg == QLatin1String("-");
    if (command == QLatin1String("sql") && !fromStdin) {
        scriptFile.setFileName(scriptArg);
        if (!scriptFile.open(QIODevice::ReadOnly)) {
            fail(scriptArg, QStringLiteral("cannot read the script: ") + scriptFile.errorString());
            return 1;
        }
    }

    const platform::PasswordResult pw = platform::obtainPassword(QCoreApplication::applicationDirPath());
    if (!pw.ok) {
        std::fprintf(stderr, "tavixdb: %s\n", qPrintable(pw.errorText.trimmed()));
        return 1;
    }
    if (pw.password.isEmpty()) {
        // A setting that gave no password was named by the provider with its cause; the advice to
        // set one is for a user who has none.
        if (qEnvironmentVariableIsSet("TAVIX_DB_PASSWORD"))
            std::fputs("tavixdb: no dba password: TAVIX_DB_PASSWORD is empty\n", stderr);
        else if (qEnvironmentVariableIsEmpty("TAVIX_DB_PASSWORD_FILE") && qEnvironmentVariableIsEmpty("TAVIX_DB_PASSWORD_FD"))
            std::fputs("tavixdb: no dba password: set TAVIX_DB_PASSWORD or TAVIX_DB_PASSWORD_FILE\n", stderr);
        return 1;
    }

    // Root works as the owner of what it walked to (the database file; for `init`, the nearest
    // folder there is on the new file's way), as the program does: what it makes beside the
    // database is that user's because that user makes it. The file walked to is the one opened.
    const bool init = command == QLatin1String("init");
    QString site = QFileInfo(file).absolutePath();
    if (init)
        while (!QFileInfo::exists(site) && !QFileInfo(site).isRoot()) site = QFileInfo(site).absolutePath();
    const bool database = !init && (QFileInfo(file).isFile() || QFileInfo(file).isSymLink());
    if (::geteuid() == 0 || database) {
        const platform::SiteOwner owner = platform::decideSiteOwner(init ? site : file, database);
        QString refused = owner.refused;
        if (refused.isEmpty())
            refused = platform::becomeSiteUser(owner, {platform::SiteFolder{init ? site : QFileInfo(file).absolutePath()}});
        if (!refused.isEmpty()) {
            fail(file, refused.section('\r', -1));
            return 1;
        }
    }

    try {
        if (init) {
            // Made through the new folder's descriptor, whatever its name stands for later.
            const QString folder = QFileInfo(file).absolutePath();
            platform::makePrivateDirs(folder);
            platform::Walked made = platform::walkPath(QFile::encodeName(folder).toStdString());
            if (!made.ok()) {
                fail(file, QString::fromLocal8Bit(made.why().c_str()));
                return 1;
            }
            platform::pinFolder(QFile::encodeName(folder).toStdString(), std::move(made.thing));
            server::createDatabase(file, pw.password);
            return 0;
        }
        if (!QFileInfo(file).isFile()) {
            const QString hidden = server::hiddenBehind(file);
            fail(file, hidden.isEmpty() ? QStringLiteral("no such database file") : hidden);
            return 1;
        }
        auto conn = server::Connection::connect(file, QStringLiteral("dba"), pw.password, QStringLiteral("tavixdb"));
        QFile in;
        if (fromStdin) in.open(stdin, QIODevice::ReadOnly);
        QTextStream stream(fromStdin ? static_cast<QIODevice*>(&in) : &scriptFile);
        return runScript(*conn, stream, fromStdin ? QStringLiteral("stdin") : scriptArg);
    } catch (const server::Error& e) {
        fail(file, e.message());
        return 1;
    }
}
