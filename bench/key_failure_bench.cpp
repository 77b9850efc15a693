// The server's words for a foreign key a statement broke, through tavixdb as an administrator
// meets them, on a database that holds a large table besides: `lines` order lines with a key to
// a fee list, `orphans` of them without their fee (as a load or an earlier mend may leave them),
// and a small parent table with its child. To name the key, the server runs the failed
// statement again with the keys' checks deferred and looks for the rows it left without their
// parent. Each figure is a whole tavixdb run of one statement, each of which fails and so
// changes nothing (every run reads the same database):
//   start: SELECT 1 (what every run pays before its statement)
//   child row: INSERT INTO kid VALUES ( 1, 999 ), a child without its parent
//   parent row: DELETE FROM par WHERE k = 1, a parent its child refers to
//   line row: the last order line's code made one the fee list lacks, a row of the large table
//     after all those already without their fee
// in turn with another build's tavixdb when one is given, so that a shared machine's speed
// falls on both alike; the ratios are the medians of the rounds' own. The error each build
// printed is shown: the two must say the same.
//
// Usage: kUsage below (--help prints it).
#include "server/server.h"
#include "support/fixtures.h"
#include "support/timing.h"
#include "support/usage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

using bench::median;
using bench::seconds;

const char kUsage[] =
    "usage: key_failure_bench [lines] [orphans] [rounds] [OTHER-TAVIXDB]\n"
    "  (default 1200000 order lines, 10000 of them without their fee, 5 rounds)\n"
    "  OTHER-TAVIXDB: another build's tavixdb (with its PwdCall library beside it), run in turn\n"
    "  on the same database; without it this build is timed alone\n";

const QString kPassword = QStringLiteral("bench-only-password");

struct Statement {
    const char* name;
    const char* sql;
    bool fails;
};

const Statement kStatements[] = {
    {"start", "SELECT 1", false},
    {"child row", "INSERT INTO kid VALUES ( 1, 999 )", true},
    {"parent row", "DELETE FROM par WHERE k = 1", true},
    {"line row", "UPDATE orderline SET code = 'none' WHERE k = ( SELECT MAX( k ) FROM orderline )", true},
};

[[noreturn]] void die(const QString& why) {
    std::fprintf(stderr, "key_failure_bench: %s\n", qPrintable(why));
    std::exit(1);
}

struct Run {
    double cpu = 0;
    int exitCode = 0;
    QString output;
};

// Runs argv with stdout and stderr into `output`: its CPU time (user and system), exit code and
// what it printed.
Run runProgram(const QStringList& argv, const QString& output) {
    std::vector<QByteArray> args;
    for (const QString& a : argv) args.push_back(a.toLocal8Bit());
    std::vector<char*> argp;
    for (QByteArray& a : args) argp.push_back(a.data());
    argp.push_back(nullptr);
    const QByteArray out = output.toLocal8Bit();
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid < 0) die(QStringLiteral("cannot fork"));
    if (pid == 0) {
        if (!freopen("/dev/null", "r", stdin) || !freopen(out.constData(), "w", stdout) || dup2(1, 2) < 0) _exit(126);
        execv(argp[0], argp.data());
        _exit(127);
    }
    int status = 0;
    rusage u{};
    if (wait4(pid, &status, 0, &u) != pid) die(QStringLiteral("lost a child"));
    Run r;
    r.cpu = seconds(u.ru_utime) + seconds(u.ru_stime);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    QFile f(output);
    if (f.open(QIODevice::ReadOnly)) r.output = QString::fromUtf8(f.readAll()).trimmed();
    return r;
}

// The order lines, one a line: "key,code", the codes of the fee list in turn.
void writeLines(const QString& path, int lines, int codes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) die("cannot write " + path);
    QByteArray out;
    char buf[64];
    for (int k = 1; k <= lines; ++k) {
        out.append(buf, std::snprintf(buf, sizeof buf, "%d,F%05d\n", k, k % codes));
        if (out.size() > (1 << 20)) {
            f.write(out);
            out.clear();
        }
    }
    f.write(out);
}

void execOrDie(sqlite3* db, const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) die(QStringLiteral("%1: %2").arg(sql, err ? err : ""));
}

}  // namespace

int main(int argc, char** argv) {
    if (bench::helpAsked(argc, argv, kUsage)) return 0;
    bench::checkWords(argc, argv, 1, 4, kUsage);
    const int lines = bench::number(argc, argv, 1, 1200000, 10, kUsage);
    const int orphans = bench::number(argc, argv, 2, 10000, 0, kUsage);
    const int rounds = bench::number(argc, argv, 3, 5, 1, kUsage);
    if (orphans > lines / 2) bench::wrongUse(argv[0], "more orphans than half the lines", kUsage);
    const bool otherGiven = argc > 4;
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    const QString mine = QFileInfo(self).absolutePath() + QStringLiteral("/tavixdb");
    const QString other = otherGiven ? QFileInfo(QString::fromLocal8Bit(argv[4])).absoluteFilePath() : QString();
    if (!QFileInfo(mine).isExecutable()) die(mine + " is not built");
    if (otherGiven && !QFileInfo(other).isExecutable()) die(other + " is no program");

    QTemporaryDir dir;
    if (!dir.isValid()) die(QStringLiteral("no temporary folder"));
    const QString drive = bench::makeBenchDrive(dir.path(), kPassword);
    const QString db = drive + QStringLiteral("/Tavix/Db/bench.db");
    const int codes = 5000;
    {
        const QString data = drive + QStringLiteral("/Tavix/Db/Data/");
        writeLines(data + QStringLiteral("lines.dat"), lines, codes);
        QFile fees(data + QStringLiteral("fees.dat"));
        if (!fees.open(QIODevice::WriteOnly)) die(QStringLiteral("cannot write the fee list"));
        for (int k = 0; k < codes; ++k) fees.write(QStringLiteral("F%1,fee %2\n").arg(k, 5, 10, QChar('0')).arg(k).toUtf8());
        fees.close();
        server::createDatabase(db, kPassword);
        auto conn = server::Connection::connect(db, QStringLiteral("dba"), kPassword);
        for (const char* sql : {
                 "CREATE TABLE \"DBA\".\"fee\" (code varchar(8) NOT NULL, name varchar(20) NULL, PRIMARY KEY (code))",
                 "CREATE TABLE \"DBA\".\"orderline\" (k integer NOT NULL, code varchar(8) NULL, PRIMARY KEY (k))",
                 "ALTER TABLE orderline ADD FOREIGN KEY fk_line_fee (code) REFERENCES fee (code)",
                 "LOAD TABLE fee FROM 'C:\\Tavix\\Db\\Data\\fees.dat'",
                 "LOAD TABLE orderline FROM 'C:\\Tavix\\Db\\Data\\lines.dat'",
                 "CREATE TABLE \"DBA\".\"par\" (k integer NOT NULL, PRIMARY KEY (k))",
                 "CREATE TABLE \"DBA\".\"kid\" (k integer NOT NULL, pk integer NULL, PRIMARY KEY (k))",
                 "ALTER TABLE kid ADD FOREIGN KEY fk_kid_par (pk) REFERENCES par (k)",
                 "INSERT INTO par VALUES (1)",
                 "INSERT INTO kid VALUES (2, 1)",
             })
            conn->execute(QString::fromUtf8(sql));
    }
    QFile::remove(drive + QStringLiteral("/Tavix/Db/Data/lines.dat"));
    QFile::remove(drive + QStringLiteral("/Tavix/Db/Data/fees.dat"));
    // The lines left without their fee, written past the server as an older tool could have.
    if (orphans > 0) {
        sqlite3* raw = nullptr;
        if (sqlite3_open(db.toUtf8().constData(), &raw) != SQLITE_OK) die("cannot open " + db);
        execOrDie(raw, "PRAGMA foreign_keys = OFF");
        const QByteArray sql =
            QStringLiteral("UPDATE orderline SET code = 'X' || k WHERE k % %1 = 0 AND k < %2").arg(lines / orphans).arg(lines).toUtf8();
        execOrDie(raw, sql.constData());
        sqlite3_close(raw);
    }
    std::printf("%d order lines (%d without their fee), %d round%s, CPU time (user + system) of each whole tavixdb run\n",
                lines, orphans, rounds, rounds == 1 ? "" : "s");
    std::printf("this build: %s\n", qPrintable(mine));
    if (otherGiven) std::printf("other build: %s\n", qPrintable(other));

    QList<QPair<QString, QString>> builds{{QStringLiteral("this"), mine}};
    if (otherGiven) builds << qMakePair(QStringLiteral("other"), other);
    std::map<QString, std::map<QString, std::vector<double>>> figure;   // [statement][build]
    std::map<QString, std::map<QString, QString>> said;
    const QString script = dir.path() + QStringLiteral("/statement.sql");
    const QString out = dir.path() + QStringLiteral("/out.txt");
    for (int round = 1; round <= rounds; ++round) {
        std::printf("  round %d:", round);
        for (const Statement& s : kStatements) {
            QFile f(script);
            if (!f.open(QIODevice::WriteOnly)) die("cannot write " + script);
            f.write(QByteArray(s.sql) + "\n");
            f.close();
            std::printf(" %s", s.name);
            // The other build first in every second round.
            for (int n = 0; n < builds.size(); ++n) {
                const auto& b = builds[round % 2 == 0 ? builds.size() - 1 - n : n];
                const Run r = runProgram({b.second, QStringLiteral("sql"), db, script}, out);
                if (r.exitCode != (s.fails ? 1 : 0))
                    die(QStringLiteral("%1 on \"%2\" ended with %3: %4").arg(b.second, s.sql).arg(r.exitCode).arg(r.output));
                figure[s.name][b.first].push_back(r.cpu);
                const qsizetype error = r.output.indexOf(QLatin1String("error: "));
                said[s.name][b.first] = error >= 0 ? r.output.mid(error) : r.output.section('\n', -1);
            }
            for (const auto& b : builds) std::printf(" %.3f", figure[s.name][b.first].back());
            std::printf(";");
        }
        std::printf("\n");
    }
    bool same = true;
    for (const Statement& s : kStatements) {
        const std::vector<double>& a = figure[s.name][QStringLiteral("this")];
        std::printf("%s: this build %.3f s CPU", s.name, median(a));
        if (otherGiven) {
            const std::vector<double>& b = figure[s.name][QStringLiteral("other")];
            std::vector<double> ratio;
            for (size_t k = 0; k < a.size(); ++k) ratio.push_back(a[k] / std::max(1e-9, b[k]));
            std::printf(", other build %.3f s; this/other %.2f", median(b), median(ratio));
        }
        std::printf("\n");
        for (const auto& [who, text] : said[s.name]) std::printf("    %s said: %s\n", qPrintable(who), qPrintable(text));
        if (otherGiven && said[s.name][QStringLiteral("this")] != said[s.name][QStringLiteral("other")]) same = false;
    }
    if (!same) {
        std::printf("the two builds' errors differ\n");
        return 1;
    }
    return 0;
}
