// Exact NUMERIC arithmetic through tavixdb, as an administrator runs it, against another build's
// tavixdb on the same database (the build before exact arithmetic computed NUMERIC in binary).
//
// A table of `rows` numeric(10,2) prices (0.01 to 99,999.99), loaded through LOAD TABLE; then
// each statement below, each run a whole tavixdb process on a fresh copy of the database:
//   start: SELECT 1 (what every run pays before its statement)
//   sum: SELECT SUM( price ) FROM charge
//   product sum: SELECT SUM( price * 1.15 ) FROM charge
//   update: UPDATE charge SET price = ROUND( price * 1.15, 2 )
// Each round runs every statement with this build and the other in turn, so that a shared
// machine's speed falls on both alike; the ratios are the medians of the rounds' own ratios, of
// the whole runs and of the runs after their start (the start's median taken off). The sqlite3
// shell's REAL arithmetic on the same statements is shown beside them (not part of a ratio).
// With --callgrind each run is counted once in instructions under valgrind's callgrind instead
// (the figure the machine's load does not move).
//
// Usage: kUsage below (--help prints it).
#include "support/fixtures.h"
#include "support/timing.h"
#include "support/usage.h"
#include "server/server.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

using bench::median;
using bench::seconds;

const char kUsage[] =
    "usage: numeric_bench [rows] [rounds] [OTHER-TAVIXDB]\n"
    "       numeric_bench --callgrind [rows] [OTHER-TAVIXDB]\n"
    "  (default 1000000 rows, 5 rounds; with --callgrind one round, counted in instructions)\n"
    "  OTHER-TAVIXDB: another build's tavixdb (with its PwdCall library beside it), run in turn\n"
    "  on a copy of the same database; without it this build is timed alone\n";

const QString kPassword = QStringLiteral("bench-only-password");

struct Statement {
    const char* name;
    const char* sql;      // as tavixdb runs it
    const char* shell;    // the same in the sqlite3 shell, on REAL values
};

const Statement kStatements[] = {
    {"start", "SELECT 1", nullptr},
    {"sum", "SELECT SUM( price ) FROM charge", "SELECT SUM(price) FROM charge;"},
    {"product sum", "SELECT SUM( price * 1.15 ) FROM charge", "SELECT SUM(price * 1.15) FROM charge;"},
    {"update", "UPDATE charge SET price = ROUND( price * 1.15, 2 )", "UPDATE charge SET price = ROUND(price * 1.15, 2);"},
};

[[noreturn]] void die(const QString& why) {
    std::fprintf(stderr, "numeric_bench: %s\n", qPrintable(why));
    std::exit(1);
}

struct Run {
    double cpu = 0, wall = 0;
    double instructions = 0;   // under callgrind
    QString output;
};

// Runs argv with stdin from `input`, stdout and stderr into `output`; its CPU time (user and
// system) and wall time. Exits the benchmark when the program fails.
Run runProgram(const QStringList& argv, const QString& input, const QString& output) {
    std::vector<QByteArray> args;
    for (const QString& a : argv) args.push_back(a.toLocal8Bit());
    std::vector<char*> argp;
    for (QByteArray& a : args) argp.push_back(a.data());
    argp.push_back(nullptr);
    const QByteArray in = input.toLocal8Bit(), out = output.toLocal8Bit();
    timespec start{}, end{};
    std::fflush(stdout);
    clock_gettime(CLOCK_MONOTONIC, &start);
    const pid_t pid = fork();
    if (pid < 0) die(QStringLiteral("cannot fork"));
    if (pid == 0) {
        if (!freopen(in.constData(), "r", stdin) || !freopen(out.constData(), "w", stdout) || dup2(1, 2) < 0) _exit(126);
        execv(argp[0], argp.data());
        _exit(127);
    }
    int status = 0;
    rusage u{};
    if (wait4(pid, &status, 0, &u) != pid) die(QStringLiteral("lost a child"));
    clock_gettime(CLOCK_MONOTONIC, &end);
    Run r;
    r.cpu = seconds(u.ru_utime) + seconds(u.ru_stime);
    r.wall = double(end.tv_sec - start.tv_sec) + double(end.tv_nsec - start.tv_nsec) / 1e9;
    QFile f(output);
    if (f.open(QIODevice::ReadOnly)) r.output = QString::fromUtf8(f.readAll()).trimmed();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        die(QStringLiteral("%1 failed: %2").arg(argv.join(' '), r.output));
    return r;
}

QString whichProgram(const QString& name) {
    for (const QString& dir : qEnvironmentVariable("PATH").split(':'))
        if (QFileInfo(dir + '/' + name).isExecutable()) return dir + '/' + name;
    return {};
}

// The prices, one a line: "key,price".
void writePrices(const QString& path, int rows) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) die("cannot write " + path);
    std::mt19937 rng(20111001);
    QByteArray out;
    char buf[64];
    for (int k = 1; k <= rows; ++k) {
        const unsigned cents = 1 + unsigned(rng() % 9999999);
        out.append(buf, std::snprintf(buf, sizeof buf, "%d,%u.%02u\n", k, cents / 100, cents % 100));
        if (out.size() > (1 << 20)) {
            f.write(out);
            out.clear();
        }
    }
    f.write(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (bench::helpAsked(argc, argv, kUsage)) return 0;
    bool callgrind = false;
    int first = 1;
    if (argc > 1 && QByteArray(argv[1]) == "--callgrind") {
        callgrind = true;
        first = 2;
    }
    std::vector<char*> words{argv[0]};
    for (int i = first; i < argc; ++i) words.push_back(argv[i]);
    const int nwords = int(words.size());
    bench::checkWords(nwords, words.data(), 1, callgrind ? 2 : 3, kUsage);
    const int otherWord = callgrind ? 2 : 3;
    const bool otherGiven = nwords > otherWord;
    const int rows = bench::number(nwords, words.data(), 1, 1000000, 1, kUsage);
    const int rounds = callgrind ? 1 : bench::number(nwords, words.data(), 2, 5, 1, kUsage);
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    const QString mine = QFileInfo(self).absolutePath() + QStringLiteral("/tavixdb");
    const QString other = otherGiven ? QFileInfo(QString::fromLocal8Bit(words[size_t(otherWord)])).absoluteFilePath() : QString();
    if (!QFileInfo(mine).isExecutable()) die(mine + " is not built");
    if (otherGiven && !QFileInfo(other).isExecutable()) die(other + " is no program");
    const QString valgrind = whichProgram(QStringLiteral("valgrind"));
    if (callgrind && valgrind.isEmpty()) die(QStringLiteral("--callgrind needs valgrind"));
    const QString shell = whichProgram(QStringLiteral("sqlite3"));

    QTemporaryDir dir;
    if (!dir.isValid()) die(QStringLiteral("no temporary folder"));
    const QString drive = bench::makeBenchDrive(dir.path(), kPassword);
    const QString db = drive + QStringLiteral("/Tavix/Db/bench.db");
    {
        writePrices(drive + QStringLiteral("/Tavix/Db/Data/prices.dat"), rows);
        server::createDatabase(db, kPassword);
        auto conn = server::Connection::connect(db, QStringLiteral("dba"), kPassword);
        conn->execute(QStringLiteral("CREATE TABLE \"DBA\".\"charge\" (k integer NOT NULL, price numeric(10,2) NOT NULL, "
                                     "PRIMARY KEY (k))"));
        conn->execute(QStringLiteral("LOAD TABLE charge FROM 'C:\\Tavix\\Db\\Data\\prices.dat'"));
    }
    QFile::remove(drive + QStringLiteral("/Tavix/Db/Data/prices.dat"));
    std::printf("%d numeric(10,2) rows, %d round%s, %s\n", rows, rounds, rounds == 1 ? "" : "s",
                callgrind ? "instructions under callgrind" : "CPU time (user + system) of each whole tavixdb run");
    std::printf("this build: %s\n", qPrintable(mine));
    if (otherGiven) std::printf("other build: %s\n", qPrintable(other));

    struct Builds {
        QString name, program;
    };
    QList<Builds> builds{{QStringLiteral("this"), mine}};
    if (otherGiven) builds << Builds{QStringLiteral("other"), other};
    // figure[statement][build]: one value a round
    std::map<QString, std::map<QString, std::vector<double>>> figure;
    std::map<QString, std::vector<double>> shellCpu;
    std::map<QString, std::map<QString, QString>> outputs;
    const QString copy = drive + QStringLiteral("/Tavix/Db/run.db");
    for (int round = 1; round <= rounds; ++round) {
        for (const Statement& s : kStatements) {
            const QString script = dir.path() + QStringLiteral("/statement.sql");
            {
                QFile f(script);
                if (!f.open(QIODevice::WriteOnly)) die("cannot write " + script);
                f.write(QByteArray(s.sql) + "\n");
            }
            for (const Builds& b : builds) {
                QFile::remove(copy);
                if (!QFile::copy(db, copy)) die("cannot copy " + db);
                QStringList argv{b.program, QStringLiteral("sql"), copy, script};
                const QString out = dir.path() + QStringLiteral("/out.txt");
                if (callgrind) {
                    const QString counts = dir.path() + QStringLiteral("/callgrind.out");
                    argv = QStringList{valgrind, QStringLiteral("--tool=callgrind"), "--callgrind-out-file=" + counts} + argv;
                    const Run r = runProgram(argv, QStringLiteral("/dev/null"), out);
                    static const QRegularExpression collected(QStringLiteral("Collected : (\\d+)"));
                    const QRegularExpressionMatch m = collected.match(r.output);
                    if (!m.hasMatch()) die("no instruction count from callgrind: " + r.output);
                    figure[s.name][b.name].push_back(m.captured(1).toDouble() / 1e6);
                    QFile::remove(counts);
                    outputs[s.name][b.name] = r.output.split('\n').filter(QRegularExpression(QStringLiteral("^[^=]"))).join(' ');
                } else {
                    const Run r = runProgram(argv, QStringLiteral("/dev/null"), out);
                    figure[s.name][b.name].push_back(r.cpu);
                    outputs[s.name][b.name] = r.output.split('\n').join(' ');
                }
            }
            if (s.shell && !shell.isEmpty() && !callgrind) {
                QFile::remove(copy);
                if (!QFile::copy(db, copy)) die("cannot copy " + db);
                const QString in = dir.path() + QStringLiteral("/shell.sql");
                QFile f(in);
                if (!f.open(QIODevice::WriteOnly)) die("cannot write " + in);
                f.write(s.shell);
                f.close();
                const Run r = runProgram({shell, QStringLiteral("-batch"), copy}, in, dir.path() + QStringLiteral("/shell.txt"));
                shellCpu[s.name].push_back(r.cpu);
                outputs[s.name][QStringLiteral("sqlite3")] = r.output;
            }
        }
        if (!callgrind) {
            std::printf("  round %d:", round);
            for (const Statement& s : kStatements) {
                std::printf(" %s", s.name);
                for (const Builds& b : builds) std::printf(" %.3f", figure[s.name][b.name].back());
                std::printf(";");
            }
            std::printf("\n");
        }
    }
    QFile::remove(copy);

    const char* unit = callgrind ? "million instructions" : "s CPU";
    for (const Statement& s : kStatements) {
        const std::vector<double>& a = figure[s.name][QStringLiteral("this")];
        std::printf("%s: this build %.3f %s", s.name, median(a), unit);
        if (otherGiven) {
            const std::vector<double>& b = figure[s.name][QStringLiteral("other")];
            std::vector<double> whole, after;
            const std::vector<double>& a0 = figure["start"][QStringLiteral("this")];
            const std::vector<double>& b0 = figure["start"][QStringLiteral("other")];
            for (size_t k = 0; k < a.size(); ++k) {
                whole.push_back(a[k] / b[k]);
                if (QByteArray(s.name) != "start") after.push_back((a[k] - a0[k]) / std::max(1e-9, b[k] - b0[k]));
            }
            std::printf(", other build %.3f; this/other %.2f", median(b), median(whole));
            if (!after.empty()) std::printf(", after the start %.2f", median(after));
        }
        if (shellCpu.count(s.name)) std::printf("; sqlite3 shell on REAL %.3f s CPU", median(shellCpu[s.name]));
        std::printf("\n");
        for (const auto& [who, text] : outputs[s.name])
            if (who != QLatin1String("start") && QByteArray(s.name) != "start")
                std::printf("    %s printed: %s\n", qPrintable(who), qPrintable(text.left(120)));
    }
    return 0;
}
