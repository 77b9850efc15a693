// The unit-price conversion at a hospital's size, against the same work written as set-based
// SQL on SQLite.
//
// The generated site: the demo site of scripts/make-demo-site.sh (a hospital from 2011, with
// the general-price rule "2" and rates 110 and 120), 6,000 own codes x factor (3,000 drugs,
// 2,000 fees, 1,000 materials) with their price rows, a drug list of about 20,000 rows, fee
// lists of 10,000 rows, a material list of 15,000 rows, incremental fee lists of 1,000 rows,
// DUR, low-dose and non-covered drug lists, all x factor, and 125,000 x factor order lines.
// The clinic-shaped site is the same with a clinic's price history: every own drug and own fee
// code holds 24 older price rows (2004 to 2009, a quarter apart) besides those of the
// hospital's shape, and its incremental fee lists are a quarter of the fee codes (1,250 rows).
//
// Each round runs, for each shape and size in turn and each on a fresh copy of the site:
//   - ZOD_EDURER, every list loaded in full and every kind converted (a script ticks the boxes
//     and presses the button), and the same work as one sqlite3 shell run of set-based SQL
//     (the lists imported with .import, each conversion a few statements per list date, and
//     the read of the low-dose report both roles write);
//   - ZOD_EDURER_AUTO as it starts (the incremental fee lists merged and converted, the DUR
//     list), and its set-based SQL;
// then checks that the eleven price tables of the two databases hold the same rows (values and
// their types), and prints the whole-process times, the ratios, the growth against 1x and the
// peak memory of each run. Given another build's folder, each round also runs that build's two
// roles on fresh copies of the same sites, right after this build's, and prints this build's
// CPU time against the other's: a build before a change and after it, measured in one call.
//
// Usage: kUsage below (--help prints it).
// Needs the sqlite3 shell. A run that ends badly, or tables that differ, end the benchmark
// with exit code 1.
#include "support/fixtures.h"
#include "support/timing.h"
#include "support/usage.h"
#include "platform/drive.h"
#include "prices/drug_lists.h"
#include "prices/dur_lists.h"
#include "prices/fee_lists.h"
#include "prices/material_prices.h"
#include "prices/price_lists.h"
#include "server/server.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <map>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <tuple>
#include <vector>

extern char** environ;

namespace {

using bench::median;
using bench::seconds;

const QString kPassword = QStringLiteral("bench-only-password");
const char* kListDate = "20111001";   // the release of the lists, their FileDate
const char* kMngrNo = "1";
const char* kRule = "2";              // xpt_base22: the percentage price
const int kSugaRate = 110;            // xpt_base20, fees and materials
const int kYakaRate = 120;            // xpt_base21, drugs

// The eleven price tables the two sides must leave alike.
const char* kPriceTables[] = {"selfcd", "selfcd_danga", "selfcd_change", "yyaka", "yyaka_bi", "ysuga",
                              "ysuga2", "ysuga3", "yjaeryo", "dur", "yakdoublech"};

[[noreturn]] void die(const QString& why) {
    std::fprintf(stderr, "price_conversion_bench: %s\n", qPrintable(why));
    std::exit(1);
}

// ---- Sizes and generated values ----------------------------------------------------------

// A hospital's site, or the same with many price rows for each own drug.
enum class Shape { Hospital, Clinic };
const char* shapeName(Shape s) { return s == Shape::Clinic ? "clinic" : "hospital"; }

struct Sizes {
    int drugCodes, drugOwn, feeCodes, feeOwn, materialCodes, materialOwn, biRows, durRows, doubleRows;
    qint64 orderLines;
    int drugHistory;   // older price rows of each own drug
    int feeHistory;    // older price rows of each own fee code
    int incrementalEvery;   // two of every so many fee codes have an incremental row
    Sizes(int k, Shape shape)
        : drugCodes(9000 * k), drugOwn(3000 * k), feeCodes(5000 * k), feeOwn(2000 * k),
          materialCodes(7500 * k), materialOwn(1000 * k), biRows(1000 * k), durRows(2000 * k),
          doubleRows(500 * k), orderLines(125000LL * k), drugHistory(shape == Shape::Clinic ? 24 : 0),
          feeHistory(shape == Shape::Clinic ? 24 : 0), incrementalEvery(shape == Shape::Clinic ? 8 : 10) {}
};

QByteArray drugCode(int j) { return "6" + QByteArray::number(j).rightJustified(8, '0'); }
QByteArray feeCode(int j) { return (j % 10 == 0 ? "AR" : "FE") + QByteArray::number(j).rightJustified(7, '0'); }
QByteArray materialCode(int j) { return "J" + QByteArray::number(j).rightJustified(7, '0'); }
QByteArray num(qint64 v) { return QByteArray::number(v); }

// The drug list: every code at 20100101 and 20111001, every fifth also at 20110101; the
// price of 20111001 stays, falls or rises by the code.
struct DrugRow {
    const char* date;
    int price;
};
std::vector<DrugRow> drugRows(int j) {
    const int p0 = 100 + (j * 37) % 5000;
    std::vector<DrugRow> rows{{"20100101", p0}};
    int last = p0;
    if (j % 5 == 0) rows.push_back({"20110101", last = p0 + 10});
    rows.push_back({kListDate, j % 3 == 0 ? last : j % 3 == 1 ? last - (j % 7 + 1) * 5 : last + 20});
    return rows;
}
QByteArray drugOutkum(int j) { return j % 11 == 0 ? "30" : ""; }
int feePrice(int j, bool later) {
    const int f0 = 1000 + (j * 53) % 20000;
    return !later || j % 4 == 0 ? f0 : f0 + 100 + j % 50;
}
int materialPrice(int j, bool later) {
    const int m0 = 500 + (j * 29) % 30000;
    if (!later) return m0;
    return j % 5 == 0 ? 0 : j % 5 == 1 ? m0 : m0 + 50;
}

// ---- Files and processes -----------------------------------------------------------------

class Writer {
public:
    explicit Writer(const QString& path) : f_(path) {
        if (!f_.open(QIODevice::WriteOnly | QIODevice::Truncate)) die("cannot write " + path);
        buf_.reserve(1 << 20);
    }
    ~Writer() { f_.write(buf_); }
    void row(std::initializer_list<QByteArray> fields) {
        bool first = true;
        for (const QByteArray& v : fields) {
            if (!first) buf_ += ',';
            first = false;
            buf_ += v;
        }
        buf_ += '\n';
        if (buf_.size() > (1 << 20) - 8192) {
            f_.write(buf_);
            buf_.clear();
        }
    }
    void row(const QList<QByteArray>& fields) {
        buf_ += fields.join(',');
        buf_ += '\n';
        if (buf_.size() > (1 << 20) - 8192) {
            f_.write(buf_);
            buf_.clear();
        }
    }

private:
    QFile f_;
    QByteArray buf_;
};

struct RunResult {
    double wall = 0, cpu = 0;
    double peakMb = 0;
    int exitCode = -1;
};

const char* kMeasure = "--measure-child";

// `price_conversion_bench --measure-child REPORT PROGRAM ARGS...`, started by runChild: runs
// PROGRAM in a child of its own (same environment, stdin and stdout) and writes its wall time,
// CPU time, peak memory and exit code to REPORT. Linux counts, in a process's peak memory, the
// peak of the memory it had when it called exec; a program started by posix_spawn (a vfork)
// from this benchmark, whose sites make it large, would have the benchmark's peak as its own.
// This small process forks instead, before it has grown.
int measureChild(char** argv) {
    timespec start{}, end{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    const pid_t pid = fork();
    if (pid < 0) return 126;
    if (pid == 0) {
        execv(argv[3], argv + 3);
        _exit(127);
    }
    int status = 0;
    rusage u{};
    if (wait4(pid, &status, 0, &u) != pid) return 126;
    clock_gettime(CLOCK_MONOTONIC, &end);
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    FILE* report = std::fopen(argv[2], "w");
    if (!report) return 126;
    std::fprintf(report, "%.6f %.6f %ld %d\n", double(end.tv_sec - start.tv_sec) + double(end.tv_nsec - start.tv_nsec) / 1e9,
                 seconds(u.ru_utime) + seconds(u.ru_stime), u.ru_maxrss, code);
    std::fclose(report);
    return code;
}

// Starts argv[0] with the environment, stdin from `input` (or /dev/null) and stdout and stderr
// into `output`, through --measure-child; waits for it. Wall, CPU and peak memory of that one
// process.
RunResult runChild(const QStringList& argv, const QProcessEnvironment& env, const QString& input,
                   const QString& output) {
    const QString report = output + QStringLiteral(".measured");
    std::vector<QByteArray> args, envs;
    for (const QString& a : QStringList{QCoreApplication::applicationFilePath(), QLatin1String(kMeasure), report} + argv)
        args.push_back(a.toLocal8Bit());
    for (const QString& e : env.toStringList()) envs.push_back(e.toLocal8Bit());
    std::vector<char*> argp, envp;
    for (QByteArray& a : args) argp.push_back(a.data());
    argp.push_back(nullptr);
    for (QByteArray& e : envs) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const QByteArray in = (input.isEmpty() ? QStringLiteral("/dev/null") : input).toLocal8Bit();
    const QByteArray out = output.toLocal8Bit();
    posix_spawn_file_actions_addopen(&actions, 0, in.constData(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    QFile::remove(report);
    pid_t pid = 0;
    if (posix_spawn(&pid, argp[0], &actions, nullptr, argp.data(), envp.data()) != 0)
        die("cannot start " + argv.first());
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    waitpid(pid, &status, 0);
    QFile f(report);
    RunResult r;
    long peakKb = 0;
    if (!f.open(QIODevice::ReadOnly) ||
        std::sscanf(f.readAll().constData(), "%lf %lf %ld %d", &r.wall, &r.cpu, &peakKb, &r.exitCode) != 4)
        die("cannot start " + argv.first());
    r.peakMb = double(peakKb) / 1024.0;
    return r;
}

// The sqlite3 shell on `db` with `sql`, untimed; its output.
QString sqliteShell(const QString& db, const QString& sql) {
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), db});
    p.write(sql.toUtf8());
    p.closeWriteChannel();
    p.waitForFinished(-1);
    if (p.exitCode() != 0) die("sqlite3 failed: " + QString::fromUtf8(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// ---- The site ------------------------------------------------------------------------------

struct Column {
    QString name, type;
    int width = 0;
    bool key = false, notNull = false;
};

QList<Column> columnsOf(server::Connection& c, const QString& table) {
    QList<Column> out;
    const server::Result r = c.execute(
        "select cname, coltype, length, in_primary_key, nulls from syscolumns where tname = ? order by colno", {table});
    for (const QVariantList& row : r.rows)
        out << Column{row[0].toString(), row[1].toString().toLower(), row[2].toInt(), row[3].toString() == "Y",
                      row[4].toString() == "N"};
    return out;
}

// A row of `table` from named values; the other columns are left empty (NULL).
QList<QByteArray> tableRow(const QList<Column>& cols, const std::map<QString, QByteArray>& values) {
    QList<QByteArray> out;
    for (const Column& c : cols) {
        const auto it = values.find(c.name.toLower());
        out << (it == values.end() ? QByteArray() : it->second);
    }
    return out;
}

// Order lines: ten a visit, each naming an own code of the site.
void writeOrderLines(const QString& path, qint64 rows) {
    Writer w(path);
    for (qint64 r = 0; r < rows; ++r)
        w.row({num(r / 10), num(r % 10), "01", "2011" + num(101 + (r / 1000) % 1100 % 12 * 100 + r % 28).rightJustified(4, '0'),
               num(r / 37), "D" + num(r % 3000).rightJustified(7, '0'), drugCode(int(r % 3000) * 3), "약품" + num(r % 3000), "3",
               "1", "3", num(100 + r % 900), num(300 + r % 2700), ""});
}

// The change log as the conversion creates it.
const char* kChangeLog =
    "CREATE TABLE \"DBA\".\"selfcd_change\" (\"bch_code\" varchar(10) NOT NULL, \"bch_edi\" varchar(10) NOT NULL,"
    " \"bch_name\" varchar(150) NULL, \"bch_date\" char(8) NOT NULL, \"bch_dandate\" char(8) NOT NULL,"
    " \"bch_mngrno\" varchar(1) NOT NULL, \"bch_gubun\" varchar(1) NULL, \"bch_danga\" integer NULL,"
    " \"bch_afdanga\" integer NULL, \"bch_outkum\" integer NULL DEFAULT 0, \"bch_afoutkum\" integer NULL DEFAULT 0,"
    " \"bch_kind\" varchar(30) NULL, \"bch_afkind\" varchar(30) NULL, \"bch_office\" varchar(80) NULL,"
    " \"bch_afoffice\" varchar(80) NULL, \"bch_chk\" char(1) NULL, \"bch_jaeryosanghan\" char(1) NULL,"
    " PRIMARY KEY (\"bch_code\",\"bch_edi\",\"bch_date\",\"bch_mngrno\"))";

const prices::ListTable& listTable(const QString& name) {
    if (name == "yyaka") return prices::YyakaTable();
    if (name == "yyaka_bi") return prices::YyakaBiTable();
    if (name == "yjaeryo") return prices::YjaeryoTable();
    if (name == "dur") return prices::DurTable();
    if (name == "yakdoublech") return prices::YakDoubleTable();
    return prices::FeeTable(name);
}

// The list files of the release, by the table each one fills.
struct ListFileSpec {
    const char* file;
    const char* table;
};
const ListFileSpec kListFiles[] = {
    {"yyaka20111001.dat", "yyaka"},           {"yyakabi20111001.dat", "yyaka_bi"},
    {"ynsuga20111001.dat", "ysuga"},          {"ybsuga20111001.dat", "ysuga2"},
    {"yhsuga20111001.dat", "ysuga3"},         {"tmp_ynsuga20111001.dat", "ysuga_tmp"},
    {"tmp_ybsuga20111001.dat", "ysuga2_tmp"}, {"tmp_yhsuga20111001.dat", "ysuga3_tmp"},
    {"yijaerye20111001.dat", "yjaeryo"},      {"dur20111001.dat", "dur"},
    {"yakdouble20111001.dat", "yakdoublech"},
};

void writeLists(const QString& dir, const Sizes& s) {
    {
        Writer w(dir + "/yyaka20111001.dat");
        for (int j = 0; j < s.drugCodes; ++j)
            for (const DrugRow& r : drugRows(j))
                w.row({drugCode(j), r.date, "01", "02", "1", "2", j % 13 == 0 ? "전문" : "급여", "약품" + num(j),
                       num(r.price), drugOutkum(j), "1", "정", "제약" + num(j % 400), "01", j % 9 == 0 ? "" : "A1",
                       "", "", "", "", "", j % 2 ? "Y" : "N", j % 6 == 0 ? "65" : "", j % 6 == 0 ? "1" : "", "", "",
                       "", "", "", "", ""});
    }
    {
        Writer w(dir + "/yyakabi20111001.dat");
        for (int j = 0; j < s.biRows; ++j)
            w.row({"B" + num(j).rightJustified(8, '0'), kListDate, "", "비급여약" + num(j), "Drug " + num(j), "01", "02",
                   "1", "2", "1", "정", "제약", "", "", "", "", ""});
    }
    for (const char* f : {"ynsuga", "ybsuga", "yhsuga"}) {
        Writer w(dir + "/" + f + "20111001.dat");
        for (int j = 0; j < s.feeCodes; ++j)
            for (const bool later : {false, true})
                w.row({feeCode(j), later ? kListDate : "20100101", "01", "01", "1", "1", "수가" + num(j),
                       num(feePrice(j, later)), j % 6 == 0 ? "" : "0", "", "", "", "", ""});
    }
    for (const char* f : {"tmp_ynsuga", "tmp_ybsuga", "tmp_yhsuga"}) {
        Writer w(dir + "/" + f + "20111001.dat");
        for (int j = 0; j < s.feeCodes; ++j) {
            if (j % s.incrementalEvery == 1)
                w.row({feeCode(j), "20111101", "01", "01", "1", "1", "수가" + num(j) + " 개정",
                       num(feePrice(j, true) + 300), "0", "", "", "", "", ""});
            else if (j % s.incrementalEvery == 2)
                w.row({feeCode(j), kListDate, "02", "01", "1", "1", "수가" + num(j), num(feePrice(j, true) + 7), "",
                       "", "", "", "", ""});
        }
    }
    {
        Writer w(dir + "/yijaerye20111001.dat");
        for (int j = 0; j < s.materialCodes; ++j)
            for (const bool later : {false, true})
                w.row({materialCode(j), later ? kListDate : "20100101", "09", "01", "1", "1", "재료" + num(j),
                       num(materialPrice(j, later)), "메디칼" + num(j % 300), "", "EA", "", "", "", "", "", ""});
    }
    {
        Writer w(dir + "/dur20111001.dat");
        for (int j = 0; j < s.durRows; ++j)
            w.row({drugCode(j * 4), drugCode(j * 4 + 1), kListDate, "약품" + num(j * 4), "약품" + num(j * 4 + 1),
                   "병용금기", "01"});
    }
    {
        Writer w(dir + "/yakdouble20111001.dat");
        for (int j = 0; j < s.doubleRows; ++j)
            w.row({drugCode(j * 9), "약품" + num(j * 9), drugCode(j * 9 + 1), "약품" + num(j * 9 + 1), "제약", "1",
                   "정", kListDate, "", "2", "", "", ""});
    }
}

// The own codes and their price rows, as data files for LOAD TABLE.
void writeOwnCodes(server::Connection& c, const QString& selfcdPath, const QString& dangaPath,
                   const QString& purchasePath, const Sizes& s) {
    const QList<Column> sc = columnsOf(c, "selfcd");
    const QList<Column> dc = columnsOf(c, "selfcd_danga");
    Writer own(selfcdPath), prices(dangaPath), bought(purchasePath);
    auto code = [&](const QByteArray& ownCode, const QByteArray& edi, const char* kind, const QByteArray& mark,
                    bool covered) {
        own.row(tableRow(sc, {{"bsc_code", ownCode}, {"bsc_fdate", "20100101"}, {"bsc_mngrno", kMngrNo},
                              {"bsc_edi", edi}, {"bsc_name", "자체" + ownCode}, {"bsc_gubun1", "1"},
                              {"bsc_gubun2", kind}, {"bsc_gubun3", covered ? "0" : "1"}, {"bsc_jaedivchk", mark},
                              {"bsc_office", "예전제약"}, {"bsc_tdate", "99991231"}, {"bsc_hang", "10"}}));
    };
    auto price = [&](const QByteArray& ownCode, const QByteArray& edi, const char* date, qint64 danga, qint64 idanga,
                     qint64 maxdan, const QByteArray& outkum, const char* jumsu, const char* kind) {
        prices.row(tableRow(dc, {{"bcd_code", ownCode}, {"bcd_edi", edi}, {"bcd_date", date}, {"bcd_mngrno", kMngrNo},
                                 {"bcd_danga", num(danga)}, {"bcd_idanga", num(idanga)}, {"bcd_maxdan", num(maxdan)},
                                 {"bcd_outkum", outkum}, {"bcd_jumsu", jumsu}, {"bcd_kind", kind}}));
    };
    for (int i = 0; i < s.drugOwn; ++i) {
        const int j = i % 50 == 49 ? s.drugCodes + i : i * 3;   // a few claim codes the list lacks
        const QByteArray oc = "D" + num(i).rightJustified(7, '0'), edi = drugCode(j);
        code(oc, edi, "3", i % 10 < 7 ? "Y" : i % 10 < 9 ? "N" : "", i % 23 != 0);
        const int p0 = 100 + (j * 37) % 5000;
        const QByteArray kind = j % 13 == 0 ? "전문" : "급여";
        for (int h = 0; h < s.drugHistory; ++h) {
            const QByteArray date = num(2004 + h / 4) + num(1 + 3 * (h % 4)).rightJustified(2, '0') + "01";
            const int old = p0 / 2 + h * 3 + 1;
            price(oc, edi, date.constData(), old, h % 5 == 0 ? 0 : old + 10, old, drugOutkum(j), "0.00", kind);
        }
        switch (i % 4) {
        case 1:   // the site charges the upper limit
            price(oc, edi, "20100101", p0, i % 8 == 1 ? 0 : p0 + 20, p0, drugOutkum(j), "0.00", kind);
            break;
        case 2:   // the site set its own, lower price
            price(oc, edi, "20100101", p0 - 50, p0 + 100, p0, drugOutkum(j), "0.00", kind);
            break;
        case 3:   // a price row at the new list date already
            price(oc, edi, "20100101", p0, p0 + 20, p0, drugOutkum(j), "0.00", kind);
            price(oc, edi, kListDate, p0 + 500, p0 + 600, p0, drugOutkum(j), "0.00", kind);
            break;
        default:  // no price row yet
            break;
        }
        if (j % 7 == 0) bought.row({edi, "20110101", "11100011"});
    }
    for (int i = 0; i < s.feeOwn; ++i) {
        const int j = (i * 5 / 2) % s.feeCodes;
        const QByteArray oc = "F" + num(i).rightJustified(7, '0'), edi = feeCode(j);
        code(oc, edi, "1", "Y", i % 17 != 0);
        const int f0 = feePrice(j, false);
        for (int h = 0; h < s.feeHistory; ++h) {
            const QByteArray date = num(2004 + h / 4) + num(1 + 3 * (h % 4)).rightJustified(2, '0') + "01";
            const int old = f0 / 2 + h * 3 + 1;
            price(oc, edi, date.constData(), old, old + 10, 0, "0", "0", "");
        }
        if (i % 3 == 1) price(oc, edi, "20100101", f0, f0 + 100, 0, "0", "0", "");
        if (i % 3 == 2) {
            price(oc, edi, "20100101", f0 + 1, i % 6 == 2 ? 0 : f0, 0, "0", "0", "");
            price(oc, edi, kListDate, f0, f0, 0, "0", "0", "");
        }
    }
    for (int i = 0; i < s.materialOwn; ++i) {
        const int j = (i * 7) % s.materialCodes;
        const QByteArray oc = "M" + num(i).rightJustified(7, '0'), edi = materialCode(j);
        code(oc, edi, "5", i % 8 == 7 ? "" : "Y", i % 19 != 0);
        const int m0 = materialPrice(j, false);
        if (i % 3 == 1) price(oc, edi, "20100101", m0, m0 + 10, 0, "0", "0.00", "");
        if (i % 3 == 2) {
            price(oc, edi, "20100101", m0, i % 6 == 2 ? 0 : m0 + 10, 0, "0", "0.00", "");
            price(oc, edi, kListDate, m0 + 5, m0 + 15, 0, "0", "0.00", "");
        }
    }
}

struct Site {
    int factor = 0;
    Shape shape = Shape::Hospital;
    QString dir;     // the database and the list files
    QString file;    // the database
};

// Builds the site of `factor` in `dir`: the database and the release's list files.
Site makeSite(const QString& dir, const QString& drive, int factor, Shape shape) {
    Site site{factor, shape, dir, dir + "/site.db"};
    QDir().mkpath(dir + "/data");
    QFile::remove(site.file);
    server::createDatabase(site.file, kPassword);
    auto c = server::Connection::connect(site.file, "dba", kPassword);
    auto run = [&](const QString& sql) {
        try {
            c->execute(sql);
        } catch (const server::Error& e) {
            die("the site: " + e.message() + "\n" + sql);
        }
    };
    for (const char* f : {"demo_site.sql", "demo_site_old.sql", "demo_site_prices.sql"})
        for (const QString& sql : bench::fixtureStatements(f, false)) run(sql);
    // A hospital since 2011, with the general-price rule "2" and its rates.
    run("INSERT INTO hosinfo (bhi_stdate, bhi_hosnum, bhi_hos03, bhi_hos34, bhi_mngrno, bhi_hos41, bhi_hos42, "
        "bhi_hos52, bhi_usechk) VALUES ('20110101', '11100011', '벤치병원', '3', '1', 'N', 'N', 'N', 'Y')");
    run(QStringLiteral("INSERT INTO optioninfo (xpt_date, xpt_papr33, xpt_base20, xpt_base21, xpt_base22) "
                       "VALUES ('20110101', '0', '%1', '%2', '%3')")
            .arg(kSugaRate).arg(kYakaRate).arg(QLatin1String(kRule)));
    run("CREATE TABLE \"DBA\".\"purchase\" (bpc_edi char(10) NOT NULL, bpc_date char(8) NOT NULL, "
        "bpc_hosnum char(10) NOT NULL, PRIMARY KEY (bpc_edi, bpc_date, bpc_hosnum))");
    run(QString::fromLatin1(kChangeLog));
    // The lists in the form this release loads them, holding nothing yet.
    for (const ListFileSpec& l : kListFiles) {
        const prices::ListTable& t = listTable(QLatin1String(l.table));
        try {
            c->execute("drop table " + QLatin1String(l.table));
        } catch (const server::Error&) {
        }
        run(t.createText());
        for (const QString& index : t.indexTexts()) run(index);
    }

    const Sizes s(factor, shape);
    const QString data = platform::mapPath(QStringLiteral("C:\\Tavix\\Db\\Data"));
    QDir().mkpath(data);
    writeOwnCodes(*c, data + "/b_selfcd.dat", data + "/b_danga.dat", data + "/b_purchase.dat", s);
    for (const char* t : {"selfcd", "selfcd_danga", "purchase"}) {
        const QString file = t == QLatin1String("selfcd") ? "b_selfcd.dat" : t == QLatin1String("purchase") ? "b_purchase.dat" : "b_danga.dat";
        run(QStringLiteral("load table %1 from 'C:\\Tavix\\Db\\Data\\%2'").arg(QLatin1String(t), file));
        QFile::remove(data + "/" + file);
    }
    // Earlier conversions' change rows: other lists, and a few of this list's dates and codes
    // (the first change of a key stays).
    for (int i = 0; i < s.drugOwn; i += 10) {
        const QByteArray oc = "D" + num(i).rightJustified(7, '0');
        const int j = i % 50 == 49 ? s.drugCodes + i : i * 3;
        run(QStringLiteral("INSERT INTO selfcd_change (bch_code, bch_edi, bch_name, bch_date, bch_dandate, bch_mngrno, "
                           "bch_gubun, bch_danga, bch_afdanga, bch_chk) VALUES ('%1', '%2', '예전', '%3', '%4', '1', '3', "
                           "100, 90, 'Y')")
                .arg(QString::fromLatin1(oc), QString::fromLatin1(drugCode(j)),
                     i % 20 == 0 ? QLatin1String(kListDate) : QLatin1String("20100101"),
                     i % 20 == 0 ? QLatin1String("20110901") : QLatin1String("20100101")));
    }
    // Order lines of 2011: the site's size, not read by the conversion.
    run("CREATE TABLE \"DBA\".\"ocswch2011\" (owc_regno integer NOT NULL, owc_seq smallint NOT NULL, owc_kind char(2) NULL,"
        " owc_ch_date varchar(8) NULL, owc_ptno varchar(15) NULL, owc_code varchar(10) NULL, owc_edi_code varchar(10) NULL,"
        " owc_name varchar(100) NULL, owc_gubun2 varchar(1) NULL, owc_dose varchar(10) NULL, owc_day varchar(3) NULL,"
        " owc_dan integer NULL, owc_kum integer NULL, owc_confirm varchar(30) NULL, PRIMARY KEY (owc_regno, owc_seq))");
    writeOrderLines(data + "/b_lines.dat", s.orderLines);
    run("load table ocswch2011 from 'C:\\Tavix\\Db\\Data\\b_lines.dat'");
    QFile::remove(data + "/b_lines.dat");
    c.reset();

    writeLists(dir + "/data", s);
    return site;
}

// ---- Runs ------------------------------------------------------------------------------------

// A drive folder for the site's runs: the release's list files, the INI files, the password;
// the database is put in by freshDatabase.
QString makeDrive(const QString& drive, const Site& site) {
    QDir(drive).removeRecursively();
    for (const char* d : {"Tavix/Db/Data", "Tavix/Db/Backup", "Tavix/Bin", "windows", "nolvar"}) QDir().mkpath(drive + "/" + d);
    for (const ListFileSpec& l : kListFiles)
        QFile::copy(site.dir + "/data/" + l.file, drive + "/Tavix/Db/Data/" + l.file);
    bench::writeSiteSettings(drive, kPassword);
    bench::writeOwnerOnly(drive + "/full.script",
          "default yes\ntick chkYYak\ntick chkTot_Yaka\ntick ChkYSuga\ntick chkTot_Suga\ntick ChkYJaeryo\n"
          "tick ChkYak\ntick ChkSuga\ntick ChkJaeryo\ntick ChkDur\ntick chkDouble\nclick btnDanchg\n");
    bench::writeOwnerOnly(drive + "/auto.script", "default yes\n");
    bench::writeOwnerOnly(drive + "/close.script", "close\n");
    return drive;
}

// A fresh copy of the site's database at `path`, on the disk before a timed run starts.
void freshDatabase(const Site& site, const QString& path) {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) QFile::remove(path + suffix);
    if (!QFile::copy(site.file, path)) die("cannot copy the site to " + path);
    ::sync();
}

// ---- The same work as set-based SQL ----------------------------------------------------------

// The most list dates one claim code has in the generated lists (the drug list's 2010, 2011
// and 2011-10 rows; the fee list after the incremental merge): one step per date.
constexpr int kMaxDates = 3;

QString pct(const QString& price, int rate) {
    return QStringLiteral("CAST(round(%1 * %2 / 100.0) AS INTEGER)").arg(price).arg(rate);
}

// The general price of the rule for a list price `p` and an earlier general price `g`.
QString ruled(const QString& p, const QString& g, int rate) {
    return QStringLiteral("CASE WHEN %2 = 0 THEN 0 WHEN '%3' = '1' THEN %1 WHEN '%3' = '2' THEN %4 ELSE %2 END")
        .arg(p, g, QLatin1String(kRule), pct(p, rate));
}

// The list file `file` into `table` as LOAD TABLE fills it: an empty field is NULL in a
// nullable column and '' or 0 in a NOT NULL one.
QString importList(const QString& table, const QString& file) {
    const prices::ListTable& t = listTable(table);
    QStringList stage, cols, exprs;
    int i = 0;
    for (const prices::ListColumn& c : t.columns) {
        const QString f = QStringLiteral("c%1").arg(++i);
        stage << f;
        cols << QLatin1String(c.name);
        QString e = c.notNull ? f : QStringLiteral("NULLIF(%1, '')").arg(f);
        if (c.number()) e = QStringLiteral("CAST(%1 AS INTEGER)").arg(e);
        exprs << e;
    }
    return QStringLiteral("CREATE TEMP TABLE s_%1 (%2);\n.import --csv --schema temp '%3' s_%1\n"
                          "DELETE FROM %1;\nINSERT INTO %1 (%4) SELECT %5 FROM temp.s_%1;\nDROP TABLE temp.s_%1;\n")
        .arg(table, stage.join(", "), file, cols.join(", "), exprs.join(", "));
}

// The price row at the list date (a) and, without one, the earlier price row (e) of each list
// row of rank `rank` in `from`, into the temporary table `into`.
QString priceRowsOf(const QString& into, const QString& from, int rank, const QString& extra) {
    return QStringLiteral(
               "DROP TABLE IF EXISTS temp.%1;\n"
               "CREATE TEMP TABLE %1 AS SELECT l.*, a.rowid AS arow, a.bcd_danga AS a_danga, a.bcd_outkum AS a_outkum,"
               " COALESCE(a.bcd_kind, '') AS a_kind, e.rowid AS erow, e.bcd_date AS e_date, e.bcd_danga AS e_danga,"
               " COALESCE(CAST(e.bcd_danga AS TEXT), '') AS e_danga_t, COALESCE(CAST(e.bcd_maxdan AS TEXT), '') AS e_maxdan_t,"
               " e.bcd_outkum AS e_outkum, COALESCE(CAST(e.bcd_outkum AS TEXT), '') AS e_outkum_t,"
               " COALESCE(e.bcd_kind, '') AS e_kind, COALESCE(e.bcd_idanga, 0) AS g, COALESCE(e.bcd_danga, 0) AS le%4"
               " FROM %2 l"
               " LEFT JOIN selfcd_danga a ON a.bcd_code = l.code AND a.bcd_edi = l.edi AND a.bcd_date = l.dt"
               " LEFT JOIN selfcd_danga e ON a.rowid IS NULL AND e.bcd_code = l.code AND e.bcd_edi = l.edi AND e.bcd_date ="
               " (SELECT max(x.bcd_date) FROM selfcd_danga x WHERE x.bcd_code = l.code AND x.bcd_edi = l.edi AND x.bcd_date < l.dt)"
               " WHERE l.rk = %3;\n")
        .arg(into, from).arg(rank).arg(extra);
}

const char* kChangeColumns =
    "bch_code, bch_edi, bch_name, bch_date, bch_dandate, bch_mngrno, bch_gubun, bch_danga, bch_afdanga, bch_outkum,"
    " bch_afoutkum, bch_kind, bch_afkind, bch_office, bch_afoffice, bch_chk, bch_jaeryosanghan";

// The drug conversion of a first run of the list (the site holds no log row of it): proposals
// of a preview of the list give way to the conversion's applied rows, each own code takes its
// description once from its last list row, and the first change logged of a key stays.
QString drugConversion() {
    const QString d0 = QLatin1String(kListDate), m = QLatin1String(kMngrNo);
    QString sql = QStringLiteral(
        "DELETE FROM selfcd_change WHERE bch_dandate = '%1' AND bch_gubun = '3' AND (bch_chk IS NULL OR bch_chk <> 'Y');\n"
        "CREATE TEMP TABLE dcode AS SELECT bsc_code AS code, bsc_edi AS edi, COALESCE(bsc_office, '') AS office,"
        " COALESCE(bsc_jaedivchk, '') AS mark, EXISTS (SELECT 1 FROM purchase WHERE bpc_edi = bsc_edi) AS bought"
        " FROM selfcd WHERE bsc_gubun2 = '3' AND NOT (bsc_edi = '' OR bsc_edi IS NULL) AND bsc_gubun3 = '0';\n"
        "CREATE TEMP TABLE dlist AS SELECT d.*, y.byy_date AS dt, y.byy_danga AS p, COALESCE(CAST(y.byy_danga AS TEXT), '') AS pt,"
        " y.byy_outkum AS k, COALESCE(CAST(y.byy_outkum AS TEXT), '') AS kt, COALESCE(y.byy_kind, '') AS t,"
        " COALESCE(y.byy_name, '') AS name, COALESCE(y.byy_office, '') AS loffice, COALESCE(y.byy_state, '') AS state,"
        " COALESCE(y.byy_sungbun, '') AS sungbun, COALESCE(y.byy_standard, '') AS standard, COALESCE(y.byy_unit, '') AS unit,"
        " COALESCE(y.byy_chkdur, '') AS chkdur, COALESCE(y.byy_age, '') AS age, COALESCE(y.byy_agegubun, '') AS agegubun,"
        " row_number() OVER (PARTITION BY d.code, d.edi ORDER BY y.byy_date) AS rk"
        " FROM dcode d JOIN yyaka y ON y.byy_code = d.edi;\n"
        "CREATE INDEX temp.dlist_rk ON dlist (rk);\n"
        "CREATE TEMP TABLE ddesc (code, edi, ddate, state, loffice, sungbun, chkdur, age, standard, unit, agegubun,"
        " PRIMARY KEY (code, edi));\n").arg(d0);
    const QString own =
        "CASE WHEN erow IS NULL THEN p WHEN e_danga_t <> e_maxdan_t THEN (CASE WHEN mark = 'Y' THEN p ELSE le END)"
        " WHEN NOT bought AND mark = 'Y' THEN p WHEN p < le THEN p ELSE le END";
    const QString general =
        QStringLiteral("CASE WHEN erow IS NULL THEN (CASE WHEN '%1' = '2' THEN %2 ELSE p END)"
                       " WHEN e_danga_t <> e_maxdan_t THEN (CASE WHEN mark = 'Y' THEN %3 ELSE g END)"
                       " WHEN NOT bought AND mark = 'Y' THEN %3 WHEN p < le THEN %3 ELSE g END")
            .arg(QLatin1String(kRule), pct("p", kYakaRate), ruled("p", "g", kYakaRate));
    for (int rank = 1; rank <= kMaxDates; ++rank) {
        // act 1: a price row at the list date; 2: the list brings no new price; 3: a new row.
        // lower: a price row at the list date of a code with a mark falls to the list price.
        sql += priceRowsOf("dstep0", "dlist", rank, {});
        sql += QStringLiteral(
            "DROP TABLE IF EXISTS temp.dstep;\n"
            "CREATE TEMP TABLE dstep AS SELECT *, CASE WHEN arow IS NOT NULL THEN 1"
            " WHEN erow IS NOT NULL AND pt = e_maxdan_t AND kt = e_outkum_t AND t = e_kind AND p >= le THEN 2 ELSE 3 END AS act,"
            " arow IS NOT NULL AND p < COALESCE(a_danga, 0) AND mark <> '' AS lower"
            " FROM temp.dstep0;\n"
            "INSERT OR IGNORE INTO selfcd_change (%1) SELECT code, edi, name, dt, '%2', '%3', '3', a_danga, p, a_outkum, k,"
            " a_kind, t, office, loffice, 'Y', '' FROM dstep WHERE act = 1 AND lower;\n"
            "UPDATE selfcd_danga SET bcd_kind = d.t, bcd_danga = CASE WHEN d.lower THEN d.p ELSE selfcd_danga.bcd_danga END"
            " FROM dstep d WHERE selfcd_danga.bcd_code = d.code AND selfcd_danga.bcd_edi = d.edi"
            " AND selfcd_danga.bcd_date = CASE WHEN d.act = 1 THEN d.dt ELSE d.e_date END"
            " AND (d.act = 1 OR (d.act = 2 AND d.e_danga_t <> ''))"
            " AND EXISTS (SELECT 1 FROM selfcd s WHERE s.bsc_code = d.code AND s.bsc_edi = d.edi AND NOT (s.bsc_jaedivchk = ''"
            " OR s.bsc_jaedivchk IS NULL) AND s.bsc_gubun3 = '0');\n"
            "INSERT OR IGNORE INTO selfcd_change (%1) SELECT code, edi, name, dt, '%2', '%3', '3',"
            " CASE WHEN erow IS NULL THEN p ELSE e_danga END, p, CASE WHEN erow IS NULL THEN NULL ELSE e_outkum END, k,"
            " CASE WHEN erow IS NULL THEN '' ELSE e_kind END, t, office, loffice, 'Y', '' FROM dstep WHERE act = 3;\n"
            "INSERT INTO selfcd_danga (bcd_code, bcd_edi, bcd_date, bcd_mngrno, bcd_danga, bcd_idanga, bcd_outkum, bcd_jumsu,"
            " bcd_kind, bcd_maxdan) SELECT code, edi, dt, '%3', %4, %5, k, '0.00', t, p FROM dstep WHERE act = 3;\n"
            "INSERT OR REPLACE INTO ddesc SELECT code, edi, CASE WHEN act = 2 THEN e_date ELSE dt END, state, loffice, sungbun,"
            " chkdur, age, standard, unit, agegubun FROM dstep WHERE act <> 2 OR e_danga_t <> '';\n")
                   .arg(QLatin1String(kChangeColumns), d0, m, own, general);
    }
    // Each own code's description from its last list row that met a price row.
    sql += QStringLiteral(
        "UPDATE selfcd SET bsc_state = d.state, bsc_office = d.loffice, bsc_sungbun = d.sungbun, bsc_chkdur = d.chkdur,"
        " bsc_age = d.age, bsc_standard = d.standard, bsc_unit = d.unit, bsc_agegubun = d.agegubun FROM ddesc d"
        " WHERE selfcd.bsc_code = d.code AND selfcd.bsc_edi = d.edi AND NOT (selfcd.bsc_jaedivchk = '' OR"
        " selfcd.bsc_jaedivchk IS NULL) AND selfcd.bsc_gubun3 = '0' AND EXISTS (SELECT 1 FROM selfcd_danga x"
        " WHERE x.bcd_code = d.code AND x.bcd_edi = d.edi AND x.bcd_date = d.ddate);\n");
    // The upper limits of the price rows of the codes that follow the list.
    sql += QStringLiteral(
        "CREATE TEMP TABLE p2 AS SELECT d.rowid AS drow, s.bsc_code AS code, s.bsc_edi AS edi, d.bcd_date AS dt,"
        " d.bcd_danga AS danga FROM selfcd s, selfcd_danga d WHERE s.bsc_gubun2 = '3' AND NOT (s.bsc_edi = '' OR s.bsc_edi IS NULL)"
        " AND s.bsc_jaedivchk = 'Y' AND s.bsc_gubun3 = '0' AND s.bsc_code = d.bcd_code AND s.bsc_edi = d.bcd_edi"
        " AND s.bsc_mngrno = d.bcd_mngrno;\n"
        "CREATE TEMP TABLE p2l AS SELECT p2.*, COALESCE((SELECT max(byy_date) FROM yyaka WHERE byy_code = p2.edi"
        " AND byy_date <= p2.dt), (SELECT max(byy_date) FROM yyaka WHERE byy_code = p2.edi)) AS ld FROM p2;\n"
        "CREATE TEMP TABLE p2x AS SELECT q.*, y.byy_danga AS p, COALESCE(y.byy_name, '') AS name, y.byy_outkum AS k,"
        " COALESCE(y.byy_kind, '') AS t, COALESCE(y.byy_office, '') AS loffice FROM p2l q JOIN yyaka y"
        " ON y.byy_code = q.edi AND y.byy_date = q.ld;\n"
        "INSERT OR IGNORE INTO selfcd_change (%1) SELECT code, edi, name, dt, ld, '%2', '3', danga, p, k, k, t, t,"
        " loffice, loffice, 'Y', '' FROM p2x WHERE COALESCE(danga, 0) > p;\n"
        "UPDATE selfcd_danga SET bcd_maxdan = x.p, bcd_danga = CASE WHEN COALESCE(x.danga, 0) > x.p THEN x.p"
        " ELSE selfcd_danga.bcd_danga END FROM p2x x WHERE selfcd_danga.rowid = x.drow;\n")
               .arg(QLatin1String(kChangeColumns), m);
    return sql;
}

// The fee conversion of the pairs `pairs` (a select of code and edi) from the list `list`.
QString feeConversion(const QString& list, const QString& pairs) {
    QString sql = QStringLiteral(
        "DROP TABLE IF EXISTS temp.fpair;\nDROP TABLE IF EXISTS temp.flist;\n"
        "CREATE TEMP TABLE fpair AS %2;\n"
        "CREATE TEMP TABLE flist AS SELECT f.code, f.edi, y.bys_date AS dt, y.bys_danga AS p,"
        " COALESCE(CAST(y.bys_danga AS TEXT), '') AS pt, COALESCE(y.bys_name, '') AS name,"
        " NULLIF(COALESCE(y.bys_gajum, ''), '') AS jumsu,"
        " row_number() OVER (PARTITION BY f.code, f.edi ORDER BY y.bys_date) AS rk FROM fpair f JOIN %1 y ON y.bys_code = f.edi;\n"
        "CREATE INDEX temp.flist_rk ON flist (rk);\n").arg(list, pairs);
    for (int rank = 1; rank <= kMaxDates; ++rank) {
        sql += priceRowsOf("fstep", "flist", rank, {});
        sql += QStringLiteral(
            "UPDATE selfcd SET bsc_name = s.name FROM fstep s WHERE s.arow IS NOT NULL AND selfcd.bsc_code = s.code"
            " AND selfcd.bsc_edi = s.edi AND selfcd.bsc_gubun3 = '0';\n"
            "UPDATE selfcd_danga SET bcd_danga = s.p FROM fstep s WHERE selfcd_danga.rowid = s.arow;\n"
            "INSERT INTO selfcd_danga (bcd_code, bcd_edi, bcd_date, bcd_mngrno, bcd_danga, bcd_idanga, bcd_outkum,"
            " bcd_jumsu, bcd_kind) SELECT code, edi, dt, '%1', p, CASE WHEN erow IS NULL THEN 0 ELSE %2 END, 0, jumsu, ''"
            " FROM fstep WHERE arow IS NULL AND pt <> e_danga_t;\n")
                   .arg(QLatin1String(kMngrNo), ruled("p", "g", kSugaRate));
    }
    return sql;
}

QString materialConversion() {
    const QString d1 = QLatin1String(kListDate), m = QLatin1String(kMngrNo);
    QString sql = QStringLiteral(
        "DELETE FROM selfcd_change WHERE bch_dandate = '%1' AND bch_gubun = '5' AND (bch_chk IS NULL OR bch_chk <> 'Y');\n"
        "CREATE TEMP TABLE mpair AS SELECT bsc_code AS code, bsc_edi AS edi FROM selfcd WHERE bsc_gubun2 = '5'"
        " AND NOT (bsc_edi = '' OR bsc_edi IS NULL) AND NOT (bsc_jaedivchk = '' OR bsc_jaedivchk IS NULL)"
        " AND bsc_gubun3 = '0' GROUP BY bsc_code, bsc_edi;\n"
        "CREATE TEMP TABLE mlist AS SELECT f.code, f.edi, y.byj_date AS dt, y.byj_danga AS p,"
        " COALESCE(CAST(y.byj_danga AS TEXT), '') AS pt, COALESCE(y.byj_name, '') AS name,"
        " row_number() OVER (PARTITION BY f.code, f.edi ORDER BY y.byj_date) AS rk FROM mpair f JOIN yjaeryo y ON y.byj_code = f.edi;\n"
        "CREATE INDEX temp.mlist_rk ON mlist (rk);\n").arg(d1);
    for (int rank = 1; rank <= kMaxDates; ++rank) {
        sql += priceRowsOf("mstep", "mlist", rank, {});
        sql += QStringLiteral(
            "UPDATE selfcd_danga SET bcd_danga = s.p, bcd_idanga = CASE WHEN s.pt = '0' THEN s.p ELSE selfcd_danga.bcd_idanga END"
            " FROM mstep s WHERE selfcd_danga.rowid = s.arow;\n"
            "INSERT INTO selfcd_danga (bcd_code, bcd_edi, bcd_date, bcd_mngrno, bcd_danga, bcd_idanga, bcd_outkum,"
            " bcd_jumsu, bcd_kind) SELECT code, edi, dt, '%2', p, CASE WHEN erow IS NULL THEN 0 ELSE %3 END, 0, '0.00', ''"
            " FROM mstep WHERE arow IS NULL AND pt <> e_danga_t;\n"
            "INSERT OR IGNORE INTO selfcd_change (%4) SELECT code, edi, name, dt, '%1', '%2', '5', e_danga, p, 0, 0, '', '',"
            " '', '', 'Y', '' FROM mstep WHERE arow IS NULL AND pt <> e_danga_t;\n")
                   .arg(d1, m, ruled("p", "g", kSugaRate), QLatin1String(kChangeColumns));
    }
    // Upper limits of every material price row: the list price valid at its date, else the first.
    sql += QStringLiteral(
        "UPDATE selfcd_danga SET bcd_maxdan = COALESCE("
        "(SELECT byj_danga FROM yjaeryo WHERE byj_code = selfcd_danga.bcd_edi AND byj_date <= selfcd_danga.bcd_date ORDER BY byj_date DESC LIMIT 1),"
        "(SELECT byj_danga FROM yjaeryo WHERE byj_code = selfcd_danga.bcd_edi AND byj_date > selfcd_danga.bcd_date ORDER BY byj_date ASC LIMIT 1))"
        " WHERE rowid IN (SELECT d.rowid FROM selfcd s, selfcd_danga d WHERE s.bsc_gubun2 = '5'"
        " AND NOT (s.bsc_edi = '' OR s.bsc_edi IS NULL) AND s.bsc_gubun3 = '0' AND s.bsc_code = d.bcd_code"
        " AND s.bsc_edi = d.bcd_edi AND s.bsc_mngrno = d.bcd_mngrno)"
        " AND EXISTS (SELECT 1 FROM yjaeryo WHERE byj_code = selfcd_danga.bcd_edi);\n");
    return sql;
}

// The rows of the incremental list `from` into the list `into`, as one replacement of each
// row: a text column read as NULL is written as ''.
QString mergeList(const QString& from, const QString& into) {
    const prices::ListTable& t = listTable(into);
    QStringList sets, cols, exprs;
    for (size_t i = 0; i < t.columns.size(); ++i) {
        const prices::ListColumn& c = t.columns[i];
        const QString e = c.number() ? QStringLiteral("t.%1").arg(QLatin1String(c.name))
                                     : QStringLiteral("COALESCE(t.%1, '')").arg(QLatin1String(c.name));
        cols << QLatin1String(c.name);
        exprs << e;
        if (i >= 2) sets << QStringLiteral("%1 = %2").arg(QLatin1String(c.name), e);
    }
    const QString key = QLatin1String(t.columns[0].name), date = QLatin1String(t.columns[1].name);
    return QStringLiteral(
               "UPDATE %2 SET %3 FROM %1 t WHERE %2.%6 = t.%6 AND %2.%7 = t.%7;\n"
               "INSERT INTO %2 (%4) SELECT %5 FROM %1 t WHERE NOT EXISTS (SELECT 1 FROM %2 x WHERE x.%6 = t.%6 AND x.%7 = t.%7);\n")
        .arg(from, into, sets.join(", "), cols.join(", "), exprs.join(", "), key, date);
}

QString scriptHead() {
    return QStringLiteral(".bail on\nPRAGMA cache_size=-16384;\nPRAGMA synchronous=FULL;\nBEGIN IMMEDIATE;\n");
}

// Both roles end, after their commit, with the report of the own codes flagged by the low-dose
// list (c:\tavix\Doublecd.txt): a read of the whole own-code table, written to a file in the
// drive as the role writes its own.
QString lowDoseReport(const QString& data) {
    return QStringLiteral(".output '%1/../../../Doublecd.sql.txt'\n"
                          "SELECT DISTINCT bsc_code, bsc_name FROM selfcd WHERE bsc_chkdouble = 'Y'"
                          " ORDER BY bsc_code, bsc_name;\n"
                          ".output stdout\n")
        .arg(data);
}

QString fullScript(const QString& data) {
    auto file = [&](const char* name) { return data + "/" + name; };
    QString sql = scriptHead();
    sql += importList("yyaka_bi", file("yyakabi20111001.dat"));
    sql += importList("yyaka", file("yyaka20111001.dat"));
    sql += drugConversion();
    sql += importList("ysuga", file("ynsuga20111001.dat"));
    sql += importList("ysuga2", file("ybsuga20111001.dat"));
    sql += feeConversion("ysuga2", "SELECT bsc_code AS code, bsc_edi AS edi FROM selfcd WHERE bsc_gubun2 = '1'"
                                   " AND NOT (bsc_edi = '' OR bsc_edi IS NULL) AND bsc_gubun3 = '0' GROUP BY bsc_code, bsc_edi");
    sql += importList("yjaeryo", file("yijaerye20111001.dat"));
    sql += materialConversion();
    sql += importList("dur", file("dur20111001.dat"));
    sql += importList("yakdoublech", file("yakdouble20111001.dat"));
    sql += QStringLiteral(
        "UPDATE yyaka SET byy_chkdouble = 'Y' WHERE byy_code IN (SELECT byd_codelow FROM yakdoublech);\n"
        "UPDATE selfcd SET bsc_chkdouble = 'Y' WHERE bsc_gubun2 = '3' AND bsc_gubun1 <> '3'"
        " AND bsc_edi IN (SELECT byd_codelow FROM yakdoublech);\n");
    return sql + QStringLiteral("COMMIT;\n") + lowDoseReport(data);
}

QString autoScript(const QString& data) {
    auto file = [&](const char* name) { return data + "/" + name; };
    QString sql = scriptHead();
    sql += importList("ysuga_tmp", file("tmp_ynsuga20111001.dat"));
    sql += importList("ysuga2_tmp", file("tmp_ybsuga20111001.dat"));
    sql += mergeList("ysuga_tmp", "ysuga");
    sql += mergeList("ysuga2_tmp", "ysuga2");
    sql += feeConversion("ysuga2", "SELECT bsc_code AS code, bsc_edi AS edi FROM selfcd WHERE bsc_gubun2 = '1'"
                                   " AND bsc_edi IN (SELECT bys_code FROM ysuga2_tmp) AND bsc_gubun3 = '0'"
                                   " GROUP BY bsc_code, bsc_edi");
    sql += QStringLiteral("UPDATE ysuga2 SET bys_hang = '21' WHERE bys_code LIKE 'AR%';\n");
    sql += importList("dur", file("dur20111001.dat"));
    return sql + QStringLiteral("COMMIT;\n") + lowDoseReport(data);
}

// ---- Checks and rounds ------------------------------------------------------------------------

// The rows of the eleven price tables that only one of the two databases holds; empty when
// they hold the same rows, values and their types alike.
QString differences(const QString& program, const QString& setBased) {
    QString sql = QStringLiteral("ATTACH '%1' AS p;\nATTACH '%2' AS s;\n").arg(program, setBased);
    for (const char* t : kPriceTables) {
        const QString cols = sqliteShell(program, QStringLiteral("SELECT group_concat(name, ',') FROM pragma_table_info('%1');")
                                                      .arg(QLatin1String(t)));
        QStringList exprs;
        for (const QString& c : cols.split(',')) exprs << QStringLiteral("%1 COLLATE BINARY, typeof(%1)").arg(c);
        const QString select = exprs.join(", ");
        sql += QStringLiteral("SELECT '%1', (SELECT count(*) FROM (SELECT %2 FROM p.%1 EXCEPT SELECT %2 FROM s.%1)),"
                              " (SELECT count(*) FROM (SELECT %2 FROM s.%1 EXCEPT SELECT %2 FROM p.%1)),"
                              " (SELECT count(*) FROM p.%1), (SELECT count(*) FROM s.%1);\n")
                   .arg(QLatin1String(t), select);
    }
    QStringList bad;
    for (const QString& line : sqliteShell(":memory:", sql).split('\n')) {
        const QStringList f = line.split('|');
        if (f.size() == 5 && (f[1] != "0" || f[2] != "0" || f[3] != f[4]))
            bad << QStringLiteral("%1: %2 rows only after the program, %3 only after the SQL (%4 and %5 rows)")
                       .arg(f[0], f[1], f[2], f[3], f[4]);
    }
    return bad.join('\n');
}

struct Sample {
    RunResult program, sql;
};

// One kind of run on fresh copies: the program's role, then the set-based SQL; the tables checked.
// The role of the build in `dir` on a fresh copy; a run that does not end well ends the benchmark.
RunResult runRole(const Site& site, const QString& drive, const QString& work, const QString& dir, const QString& role,
                  const QString& script) {
    const QString db = drive + "/Tavix/Db/Tavix.db";
    freshDatabase(site, db);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TAVIX_DRIVE_C", drive);
    env.insert("TAVIX_DB_PASSWORD_FILE", drive + "/password");
    env.remove("TAVIX_DB_PASSWORD");
    env.remove("TAVIX_STATEMENT_LOG");
    env.remove("TAVIX_DANCHG_FOLLOWUP");
    env.insert("TAVIX_UI_SCRIPT", drive + "/" + script);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    QFile::remove(drive + "/" + script + ".log");
    const RunResult r = runChild({dir + "/" + role}, env, {}, work + "/program.out");
    QFile log(drive + "/" + script + ".log");
    log.open(QIODevice::ReadOnly);
    const QString events = QString::fromUtf8(log.readAll());
    if (r.exitCode != 0 || events.contains("box error") || !events.contains("단가변환 작업이 끝났습니다")) {
        QFile out(work + "/program.out");
        out.open(QIODevice::ReadOnly);
        die(QStringLiteral("%1/%2 ended with %3:\n%4\n%5").arg(dir, role).arg(r.exitCode).arg(
            QString::fromUtf8(out.readAll()), events));
    }
    return r;
}

Sample runBoth(const Site& site, const QString& drive, const QString& work, const QString& role,
               const QString& script, const QString& sqlScript) {
    Sample s;
    const QString db = drive + "/Tavix/Db/Tavix.db";
    s.program = runRole(site, drive, work, QCoreApplication::applicationDirPath(), role, script);
    const QString copy = work + "/setbased.db";
    freshDatabase(site, copy);
    const QString scriptFile = work + "/setbased.sql";
    {
        QFile f(scriptFile);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(sqlScript.toUtf8());
    }
    s.sql = runChild({QStringLiteral("/usr/bin/sqlite3"), QStringLiteral("-batch"), copy}, QProcessEnvironment::systemEnvironment(),
                     scriptFile, work + "/setbased.out");
    if (s.sql.exitCode != 0) {
        QFile out(work + "/setbased.out");
        out.open(QIODevice::ReadOnly);
        die("the set-based SQL failed: " + QString::fromUtf8(out.readAll()));
    }
    const QString diff = differences(db, copy);
    if (!diff.isEmpty())
        die(QStringLiteral("%1 on the %2 site at %3x: the price tables differ\n%4")
                .arg(role, QLatin1String(shapeName(site.shape))).arg(site.factor).arg(diff));
    return s;
}

// A start of the program that does no work (VIXFIELDADD, its window closed at once) on a fresh
// copy: what every role pays before its work, the login hash included.
RunResult runStart(const Site& site, const QString& drive, const QString& work) {
    freshDatabase(site, drive + "/Tavix/Db/Tavix.db");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TAVIX_DRIVE_C", drive);
    env.insert("TAVIX_DB_PASSWORD_FILE", drive + "/password");
    env.remove("TAVIX_DB_PASSWORD");
    env.remove("TAVIX_STATEMENT_LOG");
    env.insert("TAVIX_UI_SCRIPT", drive + "/close.script");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    const RunResult r = runChild({QCoreApplication::applicationDirPath() + "/VIXFIELDADD"}, env, {}, work + "/start.out");
    if (r.exitCode != 0) die(QStringLiteral("a start without work ended with %1").arg(r.exitCode));
    return r;
}

}  // namespace

const char kUsage[] =
    "usage: price_conversion_bench [max-factor] [rounds] [OTHER-BUILD]   (default 16 and 3: 1x, 4x,\n"
    "    16x, on the hospital-shaped and the clinic-shaped site; with the folder of another build,\n"
    "    its roles too, in turn with this build's, and this build's CPU time against theirs)\n"
    "usage: price_conversion_bench --site DRIVE FACTOR [clinic]   only makes a site's drive folder,\n"
    "    with the UI scripts and the set-based SQL of both runs (sqlite3 DB < DRIVE/full.sql)\n";

int main(int argc, char** argv) {
    if (argc >= 4 && QByteArray(argv[1]) == kMeasure) return measureChild(argv);
    if (bench::helpAsked(argc, argv, kUsage)) return 0;
    // The command line, read whole before anything is made.
    const bool siteOnly = argc > 1 && QByteArray(argv[1]) == "--site";
    int maxFactor = 16, rounds = 3, siteFactor = 1;
    if (siteOnly) {
        if (argc < 4 || argc > 5 || (argc == 5 && QByteArray(argv[4]) != "clinic"))
            bench::wrongUse(argv[0], "--site takes DRIVE FACTOR [clinic]", kUsage);
        siteFactor = bench::number(argc, argv, 3, 1, 1, kUsage);
    } else {
        bench::checkWords(argc, argv, 1, 3, kUsage);
        maxFactor = bench::number(argc, argv, 1, 16, 1, kUsage);
        rounds = bench::number(argc, argv, 2, 3, 1, kUsage);
    }
    QString other;   // another build's folder, whose roles run in turn with this build's
    if (!siteOnly && argc > 3) {
        other = QFileInfo(QString::fromLocal8Bit(argv[3])).absoluteFilePath();
        for (const char* role : {"ZOD_EDURER", "ZOD_EDURER_AUTO"})
            if (!QFileInfo(other + "/" + role).isExecutable())
                bench::wrongUse(argv[0], (other + " has no " + role).toStdString(), kUsage);
    }
    QCoreApplication app(argc, argv);
    QTemporaryDir work;
    if (siteOnly) {
        const QString drive = QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath();
        const Shape shape = argc >= 5 ? Shape::Clinic : Shape::Hospital;
        qputenv("TAVIX_DRIVE_C", drive.toUtf8());
        const Site site = makeSite(work.path() + "/site", drive, siteFactor, shape);
        makeDrive(drive, site);
        freshDatabase(site, drive + "/Tavix/Db/Tavix.db");
        QFile::copy(site.file, drive + "/site.db");
        for (const auto& [name, text] : {std::pair{"full.sql", fullScript(drive + "/Tavix/Db/Data")},
                                         std::pair{"auto.sql", autoScript(drive + "/Tavix/Db/Data")}}) {
            QFile f(drive + "/" + name);
            f.open(QIODevice::WriteOnly);
            f.write(text.toUtf8());
        }
        std::printf("%s: %s site of %dx (a copy in site.db); password in password; UI scripts full.script and "
                    "auto.script; the set-based SQL in full.sql and auto.sql\n",
                    qPrintable(drive), shapeName(shape), site.factor);
        return 0;
    }

    // The sites first; then each round runs every size of both shapes in turn, so that the
    // machine's changing speed falls on all of them alike.
    using Key = std::pair<Shape, int>;
    std::map<Key, Site> sites;
    std::map<Key, QString> drives;
    for (const Shape shape : {Shape::Hospital, Shape::Clinic}) {
        for (int factor = 1; factor <= maxFactor; factor *= 4) {
            QElapsedTimer gen;
            gen.start();
            const Key key{shape, factor};
            const QString name = QStringLiteral("%1%2").arg(QLatin1String(shapeName(shape))).arg(factor);
            const QString drive = work.path() + "/c_" + name;
            qputenv("TAVIX_DRIVE_C", drive.toUtf8());
            QDir().mkpath(drive);
            sites[key] = makeSite(work.path() + "/site_" + name, drive, factor, shape);
            drives[key] = makeDrive(drive, sites[key]);
            std::printf("%s site %2dx: %.0f MB (made in %.1f s)\n", shapeName(shape), factor,
                        QFileInfo(sites[key].file).size() / 1e6, double(gen.nsecsElapsed()) / 1e9);
            std::fflush(stdout);
        }
    }
    struct Series {
        std::vector<double> program, sql, ratio, programCpu, sqlCpu, cpuRatio, growth, cpuGrowth, peak;
    };
    std::map<Key, std::vector<double>> startCpu;   // a start without work, on each site
    std::map<Key, Series> full, automatic;
    struct Others {
        std::vector<double> cpu, ratio, peak;   // the other build's CPU, this build's against it
    };
    std::map<Key, Others> fullOther, automaticOther;
    // A run of each role on each site first, not counted: the first run on a site paid for
    // reading its files into the page cache (a third more CPU than the runs after it).
    for (const auto& [key, site] : sites) {
        qputenv("TAVIX_DRIVE_C", drives[key].toUtf8());
        runRole(site, drives[key], work.path(), QCoreApplication::applicationDirPath(), "ZOD_EDURER", "full.script");
        runRole(site, drives[key], work.path(), QCoreApplication::applicationDirPath(), "ZOD_EDURER_AUTO", "auto.script");
    }
    for (int r = 1; r <= rounds; ++r) {
        for (const auto& [key, site] : sites) {
            const auto [shape, factor] = key;
            const Key first{shape, 1};
            qputenv("TAVIX_DRIVE_C", drives[key].toUtf8());
            const QString data = drives[key] + "/Tavix/Db/Data";
            // The other build's roles before this build's in every second round, after them in the
            // others: neither build always runs first on a site.
            RunResult otherFull, otherAuto;
            auto runOther = [&] {
                otherFull = runRole(site, drives[key], work.path(), other, "ZOD_EDURER", "full.script");
                otherAuto = runRole(site, drives[key], work.path(), other, "ZOD_EDURER_AUTO", "auto.script");
            };
            if (!other.isEmpty() && r % 2 == 0) runOther();
            const Sample a = runBoth(site, drives[key], work.path(), "ZOD_EDURER", "full.script", fullScript(data));
            const Sample b = runBoth(site, drives[key], work.path(), "ZOD_EDURER_AUTO", "auto.script", autoScript(data));
            if (!other.isEmpty() && r % 2 == 1) runOther();
            if (!other.isEmpty()) {
                for (auto [series, role, o, mine] : {std::tuple{&fullOther[key], "ZOD_EDURER", otherFull, a.program},
                                                     std::tuple{&automaticOther[key], "ZOD_EDURER_AUTO", otherAuto, b.program}}) {
                    series->cpu.push_back(o.cpu);
                    series->ratio.push_back(mine.cpu / o.cpu);
                    series->peak.push_back(o.peakMb);
                    std::printf("  round %d %s %2dx: %s of the other build %.2f s CPU, %.0f MB (this build x%.2f)\n", r,
                                shapeName(shape), factor, role, o.cpu, o.peakMb, mine.cpu / o.cpu);
                }
            }
            const RunResult start = runStart(site, drives[key], work.path());
            startCpu[key].push_back(start.cpu);
            for (auto [series, s] : {std::pair{&full[key], a}, std::pair{&automatic[key], b}}) {
                series->program.push_back(s.program.wall);
                series->sql.push_back(s.sql.wall);
                series->ratio.push_back(s.program.wall / s.sql.wall);
                series->programCpu.push_back(s.program.cpu);
                series->sqlCpu.push_back(s.sql.cpu);
                series->cpuRatio.push_back(s.program.cpu / s.sql.cpu);
                series->peak.push_back(s.program.peakMb);
            }
            if (factor > 1) {
                full[key].growth.push_back(a.program.wall / full[first].program.back());
                automatic[key].growth.push_back(b.program.wall / automatic[first].program.back());
                full[key].cpuGrowth.push_back(a.program.cpu / full[first].programCpu.back());
                automatic[key].cpuGrowth.push_back(b.program.cpu / automatic[first].programCpu.back());
            }
            std::printf("  round %d %s %2dx: full %.2f s wall, %.2f s CPU, %.0f MB against SQL %.2f s, %.2f s CPU"
                        " (CPU x%.2f); automatic %.2f s, %.2f s CPU, %.0f MB against SQL %.2f s, %.2f s CPU"
                        " (CPU x%.2f); tables equal\n",
                        r, shapeName(shape), factor, a.program.wall, a.program.cpu, a.program.peakMb, a.sql.wall,
                        a.sql.cpu, a.program.cpu / a.sql.cpu, b.program.wall, b.program.cpu, b.program.peakMb,
                        b.sql.wall, b.sql.cpu, b.program.cpu / b.sql.cpu);
            std::printf("  round %d %s %2dx: a start without work %.3f s CPU\n", r, shapeName(shape), factor, start.cpu);
            std::fflush(stdout);
        }
    }
    for (const auto& [name, table] : {std::pair{"full conversion", &full}, std::pair{"automatic role", &automatic}}) {
        for (const auto& [key, s] : *table) {
            const auto [shape, factor] = key;
            std::printf("%s, %s %2dx: CPU %.2f s against set-based SQL %.2f s, ratio %.2f; wall %.2f s against %.2f s,"
                        " ratio %.2f; peak %.0f MB", name, shapeName(shape), factor, median(s.programCpu),
                        median(s.sqlCpu), median(s.cpuRatio), median(s.program), median(s.sql), median(s.ratio),
                        median(s.peak));
            if (factor > 1) {
                std::printf(", growth %dx/1x CPU %.2f, wall %.2f", factor, median(s.cpuGrowth), median(s.growth));
                std::printf(", peak %dx/1x %.2f", factor, median(s.peak) / median((*table)[Key{shape, 1}].peak));
            }
            std::printf("\n");
        }
    }
    // What the roles' work costs beside its anchor once the start every role pays is set aside.
    for (const auto& [key, s] : automatic) {
        const auto [shape, factor] = key;
        std::vector<double> workRatio;
        for (size_t i = 0; i < s.programCpu.size(); ++i)
            workRatio.push_back((s.programCpu[i] - startCpu[key][i]) / s.sqlCpu[i]);
        std::printf("automatic role, %s %2dx: a start without work (VIXFIELDADD, script close) %.3f s CPU; the role's"
                    " CPU after it %.2f s against set-based SQL %.2f s, ratio %.2f\n",
                    shapeName(shape), factor, median(startCpu[key]), median(s.programCpu) - median(startCpu[key]),
                    median(s.sqlCpu), median(workRatio));
    }
    if (!other.isEmpty()) {
        for (const auto& [name, table, mine] : {std::tuple{"full conversion", &fullOther, &full},
                                                std::tuple{"automatic role", &automaticOther, &automatic}}) {
            for (const auto& [key, o] : *table) {
                const auto [shape, factor] = key;
                const Series& m = (*mine)[key];
                std::printf("%s, %s %2dx, this build against %s: CPU %.2f s against %.2f s, ratio %.2f; peak %.0f MB"
                            " against %.0f MB\n",
                            name, shapeName(shape), factor, qPrintable(other), median(m.programCpu), median(o.cpu),
                            median(o.ratio), median(m.peak), median(o.peak));
            }
        }
    }
    std::printf("(medians of %d rounds; ratios and growth are the medians of the rounds' own)\n", rounds);
    double load[3] = {};
    if (getloadavg(load, 3) > 0) std::printf("load average %.1f %.1f %.1f\n", load[0], load[1], load[2]);
    return 0;
}
