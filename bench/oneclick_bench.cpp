// The one-click upgrade and the field catalogues on a site of real size, timed as a user starts
// them: the program under its role name, unattended, as a whole process.
//
// The generated site: the demo site and the old sites of the three field catalogues (the
// fixtures of tests/fixtures), yearly table families 1995-2011, filler tables up to 312 tables
// with 115 foreign keys, and 13 large tables (those the one-click alters) holding
// 62,500 x factor rows each, loaded through LOAD TABLE. The direct run's site is the same with
// 300,000 order lines of 2009 and fee tables of 5,000 codes (--direct). The site views' site
// (--views) is one of 1,000 tables without rows, with 200 views of the site over the tables the
// one-click and the catalogues alter, beside the same site without them.
//
// Usage: kUsage below (--help prints it).
// The sites are made first; each round then runs every size in turn, and the ratios 4x/1x,
// 16x/1x and 1000/300 tables are the medians of the rounds' own ratios (a shared machine's
// speed moves during a benchmark). Prints every round, the medians and the ratios.
#include "support/fixtures.h"
#include "support/timing.h"
#include "support/usage.h"
#include "platform/drive.h"
#include "server/server.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <tuple>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

using bench::median;

const QString kPassword = QStringLiteral("bench-only-password");
constexpr int kBaseRows = 62500;
constexpr int kOneClickTables = 312;
constexpr int kForeignKeys = 115;

// A column as the catalogue lists it.
struct Column {
    QString name, type;
    int width = 0;
    bool key = false;
};

QList<Column> columnsOf(server::Connection& c, const QString& table) {
    QList<Column> out;
    const server::Result r = c.execute(
        "select cname, coltype, length, in_primary_key from syscolumns where tname = ? order by colno", {table});
    for (const QVariantList& row : r.rows)
        out << Column{row[0].toString(), row[1].toString().toLower(), row[2].toInt(), row[3].toString() == "Y"};
    return out;
}

// How many distinct values a column can hold, for spreading key values.
qint64 capacity(const Column& c) {
    if (c.type == "char" || c.type == "varchar") {
        qint64 n = 1;
        for (int i = 0; i < c.width && n < 1000000000LL; ++i) n *= 36;
        return n;
    }
    if (c.type == "tinyint") return 255;
    if (c.type == "smallint") return 32767;
    if (c.type == "integer" || c.type == "bigint" || c.type == "numeric" || c.type == "decimal") return 1000000000LL;
    return 1;
}

QByteArray base36(qint64 v, int width) {
    static const char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    QByteArray s;
    do {
        s.prepend(digits[v % 36]);
        v /= 36;
    } while (v > 0 && s.size() < width);
    return s;
}

// Writes `rows` lines of a data file for the table: key columns hold the row number spread
// over them (so every key is unique), the others short values that fit.
void writeRows(const QString& path, const QList<Column>& cols, qint64 rows) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) std::exit(2);
    QList<int> keys;
    for (int i = 0; i < cols.size(); ++i)
        if (cols[i].key) keys << i;
    QByteArray buf;
    buf.reserve(1 << 20);
    std::vector<qint64> keyValue(size_t(cols.size()), 0);
    for (qint64 r = 0; r < rows; ++r) {
        qint64 rest = r;
        for (int k = int(keys.size()) - 1; k >= 0; --k) {
            const qint64 cap = capacity(cols[keys[k]]);
            keyValue[size_t(keys[k])] = rest % cap;
            rest /= cap;
        }
        for (int i = 0; i < cols.size(); ++i) {
            if (i) buf += ',';
            const Column& c = cols[i];
            const qint64 v = c.key ? keyValue[size_t(i)] : r % 997;
            if (c.type == "char" || c.type == "varchar") {
                buf += '"';
                buf += base36(v, std::max(1, c.width));
                buf += '"';
            } else if (c.type == "long varchar") {
                buf += "\"메모 ";
                buf += QByteArray::number(v);
                buf += '"';
            } else if (c.type == "tinyint") {
                buf += QByteArray::number(v % 255);
            } else if (c.type == "smallint") {
                buf += QByteArray::number(v % 32767);
            } else if (c.type == "integer" || c.type == "bigint") {
                buf += QByteArray::number(v);
            } else if (c.type == "numeric" || c.type == "decimal" || c.type == "double" || c.type == "float") {
                buf += QByteArray::number(v % 1000) + ".5";
            } else if (c.type == "date") {
                buf += "2011-01-01";
            } else if (c.type == "time") {
                buf += "09:00:00";
            } else if (c.type == "timestamp" || c.type == "datetime") {
                buf += "2011-01-01 09:00:00";
            }
        }
        buf += '\n';
        if (buf.size() > (1 << 20) - 4096) {
            f.write(buf);
            buf.clear();
        }
    }
    f.write(buf);
}

// Yearly families the tasks know by name (a stem, its column prefix and a year range).
struct Family {
    const char* stem;
    const char* prefix;
    bool backup;  // a "bak" copy of each year
};
const Family kFamilies[] = {
    {"cib1", "ib1", true}, {"chdt", "cdt", false}, {"swb1", "sb1", false}, {"ocswco", "owo", false},
    {"sh21", "s21", false}, {"medrlt", "mrl", false},
};

QString fillerTable(const QString& name, const QString& prefix) {
    QStringList cols;
    cols << QStringLiteral("%1_key varchar(12) NOT NULL").arg(prefix)
         << QStringLiteral("%1_seq smallint NOT NULL").arg(prefix);
    for (int i = 0; i < 18; ++i) {
        const QString type = i % 5 == 4 ? QStringLiteral("integer") : QStringLiteral("varchar(%1)").arg(4 + i * 3);
        cols << QStringLiteral("%1_f%2 %3 NULL").arg(prefix).arg(i, 2, 10, QChar('0')).arg(type);
    }
    return QStringLiteral("create table \"DBA\".\"%1\" (%2, PRIMARY KEY (%3_key, %3_seq))")
        .arg(name, cols.join(", "), prefix);
}

struct Site {
    QString file;
    int tables = 0, foreignKeys = 0;
    qint64 rows = 0;
};

// The tables the one-click alters with rows in them: the large tables of a real site.
const char* kLargeTables[] = {"ptch", "examch", "xraych", "sightch", "qualify", "payment", "waitjin",
                              "sh212011", "cich2011", "medarl3", "medadr2", "patient", "bojanggu_chebang"};

// Tables the one-click needs in their old form that no fixture has.
const char* kExtraTables[] = {
    "create table \"DBA\".\"ptch\" (pch_ptno varchar(10) NOT NULL, pch_date char(8) NOT NULL, pch_seq smallint NOT NULL, "
    "pch_kwa varchar(3) NULL, pch_code varchar(10) NULL, pch_qty integer NULL, pch_memo varchar(60) NULL, "
    "pch_dr varchar(10) NULL, pch_amt integer NULL, pch_gubun char(1) NULL, PRIMARY KEY (pch_ptno, pch_date, pch_seq))",
    "create table \"DBA\".\"examch\" (ech_ptno varchar(10) NOT NULL, ech_date char(8) NOT NULL, ech_seq smallint NOT NULL, "
    "ech_code varchar(10) NULL, ech_result varchar(40) NULL, ech_unit varchar(10) NULL, ech_memo varchar(60) NULL, "
    "ech_dr varchar(10) NULL, ech_amt integer NULL, ech_gubun char(1) NULL, PRIMARY KEY (ech_ptno, ech_date, ech_seq))",
    "create table \"DBA\".\"qualify\" (bqf_ptno varchar(10) NOT NULL, bqf_date char(8) NOT NULL, bqf_seq smallint NOT NULL, "
    "bqf_kind varchar(2) NULL, bqf_cardno varchar(20) NULL, bqf_name varchar(20) NULL, bqf_memo varchar(60) NULL, "
    "PRIMARY KEY (bqf_ptno, bqf_date, bqf_seq))",
    "create table \"DBA\".\"waitjin\" (jjw_ch_date char(8) NOT NULL, jjw_ptno varchar(10) NOT NULL, jjw_seq smallint NOT NULL, "
    "jjw_kwa varchar(3) NULL, jjw_dr varchar(10) NULL, jjw_waitgu char(1) NULL, jjw_memo varchar(60) NULL, "
    "PRIMARY KEY (jjw_ch_date, jjw_ptno, jjw_seq))",
    "create table \"DBA\".\"bojanggu_chebang\" (bbc_code varchar(10) NOT NULL, bbc_seq integer NOT NULL, "
    "bbc_name varchar(60) NULL, bbc_kind char(1) NULL, bbc_amt integer NULL, PRIMARY KEY (bbc_code, bbc_seq))",
    "create table \"DBA\".\"medadr2\" (sdr_rltnum varchar(10) NOT NULL, sdr_tnday varchar(8) NOT NULL, "
    "sdr_seq smallint NOT NULL, sdr_code varchar(10) NULL, sdr_amt integer NULL, sdr_memo varchar(60) NULL, "
    "PRIMARY KEY (sdr_rltnum, sdr_tnday, sdr_seq))",
};

// Builds the site: `tables` tables in all, `rowsEach` rows in each large table.
Site makeSite(const QString& dir, int tables, int foreignKeys, qint64 rowsEach) {
    Site s;
    s.file = QStringLiteral("%1/site-%2-%3.db").arg(dir).arg(tables).arg(rowsEach);
    QFile::remove(s.file);
    server::createDatabase(s.file, kPassword);
    auto c = server::Connection::connect(s.file, "dba", kPassword);
    auto run = [&](const QString& sql) {
        try {
            c->execute(sql);
        } catch (const server::Error&) {
            // A table two fixtures both make, a row of a table made differently: the first one holds.
        }
    };
    // The demo site and the old catalogue sites (a site that took the earlier catalogues: the
    // newest one's tables first), then the rest of the demo site as scripts/make-demo-site.sh
    // makes it.
    for (const char* f : {"demo_site.sql", "catalogue2011_oldsite.sql", "catalogue2010_oldsite.sql",
                          "catalogue2008_oldsite.sql", "demo_site_old.sql", "demo_site_prices.sql"})
        for (const QString& sql : bench::fixtureStatements(f, true)) run(sql);
    for (const char* sql : kExtraTables) run(QString::fromUtf8(sql));
    // The old catalogue's site holds a groupcd row that refuses its new key; a real site does not.
    run("delete from groupcd where bgc_seq is null");
    // ... and a room twice, which refuses the room key.
    run("delete from room");
    run("insert into room values ('1', 'W1', '101', '1')");
    // The site took the one-click of 2011-07-01, which the one-click of 2011-10-01 asks for.
    run("INSERT INTO utilmngr VALUES ('20110701', '20', 1, '20110701 09:00:00', '20110701 09:00:00', "
        "'20110701 09:40:00', '1', '1', '1', '20110701', '20110701', '20110701', '')");
    for (const Family& fam : kFamilies)
        for (int year = 1995; year <= 2011; ++year) {
            const QString name = QStringLiteral("%1%2").arg(fam.stem).arg(year);
            run(fillerTable(name, fam.prefix));
            if (fam.backup) run(fillerTable("bak" + name, fam.prefix));
        }
    const int made = int(c->tableNames().size());
    // Filler tables, each the child of the one before it until the foreign keys asked are there.
    int fks = 0;
    for (int i = 0; made + i < tables; ++i) {
        const QString name = QStringLiteral("site_t%1").arg(i, 4, 10, QChar('0'));
        const QString prefix = QStringLiteral("st%1").arg(i);
        run(fillerTable(name, prefix));
        if (fks < foreignKeys && i > 0) {
            run(QStringLiteral("alter table %1 add foreign key %1_fk (%2_key, %2_seq) references \"DBA\".\"site_t%3\" "
                               "on update cascade").arg(name, prefix).arg(i - 1, 4, 10, QChar('0')));
            ++fks;
        }
    }
    s.tables = int(c->tableNames().size());
    s.foreignKeys = fks;
    if (rowsEach > 0) {
        const QString dataWin = QStringLiteral("C:\\Tavix\\Db\\Data\\bench_rows.dat");
        const QString dataPath = platform::mapPath(dataWin);
        QDir().mkpath(QFileInfo(dataPath).absolutePath());
        for (const char* t : kLargeTables) {
            const QList<Column> cols = columnsOf(*c, QString::fromLatin1(t));
            if (cols.isEmpty()) continue;
            c->execute(QStringLiteral("delete from %1").arg(QLatin1String(t)));
            writeRows(dataPath, cols, rowsEach);
            try {
                c->execute(QStringLiteral("load table %1 from '%2'").arg(QLatin1String(t), dataWin));
                s.rows += rowsEach;
            } catch (const server::Error& e) {
                std::fprintf(stderr, "rows of %s not loaded: %s\n", t, qPrintable(e.message()));
            }
        }
        QFile::remove(dataPath);
    }
    return s;
}

// The environment of an unattended run on a drive folder: its password file, the UI script.
QProcessEnvironment runEnvironment(const QString& drive, const QString& script) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TAVIX_DRIVE_C", drive);
    env.insert("TAVIX_DB_PASSWORD_FILE", drive + "/password");
    env.remove("TAVIX_DB_PASSWORD");
    env.remove("TAVIX_STATEMENT_LOG");
    env.insert("TAVIX_UI_SCRIPT", script);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    return env;
}

// A fresh drive folder holding a copy of the site, with the INI files and the password file a
// site has; returns the environment to start the program in.
QProcessEnvironment prepareDrive(const QString& drive, const Site& site, const QString& script) {
    QDir(drive).removeRecursively();
    for (const char* d : {"Tavix/Db/Data", "Tavix/Db/Backup", "Tavix/Bin", "windows"}) QDir().mkpath(drive + "/" + d);
    QFile::copy(site.file, drive + "/Tavix/Db/Tavix.db");
    // The release's data files of the reference loads, as the demo site has them: without them
    // the one-click leaves its work undone.
    const QDir fixtures(QStringLiteral(VIX_SOURCE_DIR "/tests/fixtures/data"));
    for (const QString& name : fixtures.entryList({QStringLiteral("*.dat")}, QDir::Files))
        QFile::copy(fixtures.filePath(name), drive + "/Tavix/Db/Data/" + name);
    bench::writeSiteSettings(drive, kPassword);
    bench::writeOwnerOnly(drive + "/script", script.toUtf8());
    const QProcessEnvironment env = runEnvironment(drive, drive + "/script");
    // A site's database is on the disk before a run starts: without this, the first fsync of
    // the run waits for the copy just made (a quarter of a second at 16x).
    ::sync();
    return env;
}

struct Timing {
    double wall = 0, cpu = 0;
    double instructions = 0;   // under callgrind, in millions
};

double childCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// One start of `program`, to its end: wall and CPU seconds of the whole process; with
// `callgrind`, its instructions counted under valgrind's callgrind.
Timing timeStart(const QString& program, const QProcessEnvironment& env, const QStringList& arguments = {},
                 bool callgrind = false) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProgram(callgrind ? QStringLiteral("valgrind") : program);
    p.setArguments(callgrind ? QStringList{QStringLiteral("--tool=callgrind"), QStringLiteral("--callgrind-out-file=/dev/null"),
                                           program} + arguments
                             : arguments);
    const double cpu0 = childCpuSeconds();
    QElapsedTimer t;
    t.start();
    p.start();
    p.waitForFinished(-1);
    Timing r{double(t.nsecsElapsed()) / 1e9, 0};
    r.cpu = childCpuSeconds() - cpu0;
    const QByteArray err = p.readAllStandardError();
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "%s ended with %d: %s\n", qPrintable(program), p.exitCode(), err.constData());
        std::exit(1);
    }
    if (callgrind) {
        static const QRegularExpression collected(QStringLiteral("Collected : (\\d+)"));
        const QRegularExpressionMatch m = collected.match(QString::fromUtf8(err));
        if (!m.hasMatch()) {
            std::fprintf(stderr, "no instruction count from callgrind: %s\n", err.constData());
            std::exit(1);
        }
        r.instructions = m.captured(1).toDouble() / 1e6;
    }
    return r;
}

// Runs the program under a role name on a fresh copy of the site; the whole process's seconds.
double runRole(const QString& role, const QString& drive, const Site& site, const QString& script) {
    return timeStart(QCoreApplication::applicationDirPath() + "/" + role, prepareDrive(drive, site, script)).wall;
}

// The three field catalogues as a user runs them: three starts of VIXFIELDADD (of the build
// folder `build`, this one's by default) on one fresh copy of the site, each pressing one
// catalogue's button; the seconds of the three together. `log`: a statement log to keep.
Timing runCatalogues(const QString& drive, const Site& site, const QString& build = {}, bool callgrind = false,
                     const QString& log = {}) {
    Timing sum;
    bool fresh = true;
    for (const char* button : {"SpFieldAdd2008", "SpFieldAdd2010", "SpFieldAdd2011"}) {
        const QString script = QStringLiteral("default yes\nclick %1\nclose\n").arg(QLatin1String(button));
        QProcessEnvironment env;
        if (fresh) {
            env = prepareDrive(drive, site, script);
        } else {
            bench::writeOwnerOnly(drive + "/script", script.toUtf8());
            env = runEnvironment(drive, drive + "/script");
        }
        if (!log.isEmpty()) env.insert("TAVIX_STATEMENT_LOG", log);
        fresh = false;
        const QString folder = build.isEmpty() ? QCoreApplication::applicationDirPath() : build;
        const Timing t = timeStart(folder + "/VIXFIELDADD", env, {}, callgrind);
        sum.wall += t.wall;
        sum.cpu += t.cpu;
        sum.instructions += t.instructions;
    }
    return sum;
}

// Start-up at 300 and at 1000 tables in turn: VIXFIELDADD with the script "close"; with
// `otherBuild`, that build's VIXFIELDADD after this one's on each site, on a fresh copy.
int startUpBySize(const QString& work, int runs, const QString& otherBuild) {
    const QString drive = work + "/c";
    qputenv("TAVIX_DRIVE_C", drive.toUtf8());
    std::map<int, Site> sites;
    for (int tables : {300, 1000}) {
        sites[tables] = makeSite(work, tables, kForeignKeys, 0);
        // A global temporary work table, as a site that took the yearly aggregation's holds.
        server::Connection::connect(sites[tables].file, "dba", kPassword)
            ->execute("create global temporary table \"DBA\".\"tmpwork\" (w_code varchar(10) NOT NULL, "
                      "w_seq integer NOT NULL, w_name varchar(40) NULL, PRIMARY KEY (w_code, w_seq)) on commit preserve rows");
    }
    QStringList builds{QCoreApplication::applicationDirPath()};
    if (!otherBuild.isEmpty()) builds << otherBuild;
    std::map<std::pair<int, int>, std::vector<double>> wall, cpu;   // (build, tables)
    std::map<int, std::vector<double>> wallRatios, cpuRatios;
    std::map<int, std::vector<double>> sqliteCpu;   // the sqlite3 shell reading each site's schema
    for (int r = 1; r <= runs; ++r) {
        std::printf("  start-up run %d:", r);
        for (int b = 0; b < int(builds.size()); ++b) {
            for (const auto& [tables, site] : sites) {
                const Timing t = timeStart(builds[b] + "/VIXFIELDADD", prepareDrive(drive, site, "close\n"));
                wall[{b, tables}].push_back(t.wall);
                cpu[{b, tables}].push_back(t.cpu);
                std::printf(" %s%d tables %.3f s wall, %.3f s CPU;", b ? "other build " : "", site.tables, t.wall, t.cpu);
            }
            wallRatios[b].push_back(wall[{b, 1000}].back() / wall[{b, 300}].back());
            cpuRatios[b].push_back(cpu[{b, 1000}].back() / cpu[{b, 300}].back());
        }
        // SQLite alone on the same files: any statement makes it parse the whole schema first.
        for (const auto& [tables, site] : sites) {
            const Timing t = timeStart(QStringLiteral("/usr/bin/sqlite3"), QProcessEnvironment::systemEnvironment(),
                                       {QStringLiteral("-batch"), site.file, QStringLiteral("SELECT 1 FROM sqlite_schema LIMIT 1")});
            sqliteCpu[tables].push_back(t.cpu);
            std::printf(" sqlite3 %d tables %.3f s CPU;", tables, t.cpu);
        }
        std::printf("\n");
        std::fflush(stdout);
    }
    for (int b = 0; b < int(builds.size()); ++b) {
        const char* who = b ? "other build " : "";
        for (const auto& [tables, site] : sites)
            std::printf("%sstart-up %4d tables: %.3f s CPU, %.3f s wall (medians)\n", who, tables,
                        median(cpu[{b, tables}]), median(wall[{b, tables}]));
        std::printf("%sstart-up 1000/300: CPU %.2f, wall %.2f (medians of the runs' ratios; goal 1.10)\n", who,
                    median(cpuRatios[b]), median(wallRatios[b]));
        std::printf("%swhat 1000 tables add to a start-up: %.3f s CPU\n", who,
                    median(cpu[{b, 1000}]) - median(cpu[{b, 300}]));
    }
    std::printf("the sqlite3 shell reading the schema: %.3f s CPU at 300 tables, %.3f s at 1000; what 1000 tables"
                " add to it: %.3f s CPU\n",
                median(sqliteCpu[300]), median(sqliteCpu[1000]), median(sqliteCpu[1000]) - median(sqliteCpu[300]));
    return 0;
}

int startUp(const QString& work, int runs, const QString& otherBuild, const QString& otherDrive) {
    const QString drive = work + "/c";
    qputenv("TAVIX_DRIVE_C", drive.toUtf8());
    const Site site = makeSite(work, kOneClickTables, kForeignKeys, 0);
    const QString otherDb = otherDrive + "/Tavix/Db/Tavix.db", otherCopy = work + "/other.db";
    if (!otherBuild.isEmpty() && !QFile::copy(otherDb, otherCopy)) {
        std::fprintf(stderr, "no site at %s\n", qPrintable(otherDb));
        return 2;
    }
    const QProcessEnvironment other = runEnvironment(otherDrive, work + "/other.script");
    QFile script(work + "/other.script");
    script.open(QIODevice::WriteOnly);
    script.write("close\n");
    script.close();
    std::vector<double> wall, cpu, otherWall, otherCpu, ratios;
    for (int r = 1; r <= runs; ++r) {
        const Timing a = timeStart(QCoreApplication::applicationDirPath() + "/VIXFIELDADD",
                                   prepareDrive(drive, site, "close\n"));
        wall.push_back(a.wall);
        cpu.push_back(a.cpu);
        std::printf("  start-up run %d: %.3f s wall, %.3f s CPU", r, a.wall, a.cpu);
        if (!otherBuild.isEmpty()) {
            QFile::remove(otherDb);
            QFile::copy(otherCopy, otherDb);
            const Timing b = timeStart(otherBuild + "/VIXFIELDADD", other);
            otherWall.push_back(b.wall);
            otherCpu.push_back(b.cpu);
            ratios.push_back(b.wall / a.wall);
            std::printf("; other build %.3f s wall, %.3f s CPU", b.wall, b.cpu);
        }
        std::printf("\n");
        std::fflush(stdout);
    }
    if (!otherBuild.isEmpty()) {
        QFile::remove(otherDb);
        QFile::copy(otherCopy, otherDb);
    }
    std::printf("start-up: %.3f s wall, %.3f s CPU (medians)\n", median(wall), median(cpu));
    if (!otherBuild.isEmpty()) {
        std::printf("other build: %.3f s wall, %.3f s CPU (medians)\n", median(otherWall), median(otherCpu));
        std::printf("other/this, median of the pairs (wall): %.2f\n", median(ratios));
    }
    double load[3] = {};
    if (getloadavg(load, 3) > 0) std::printf("load average %.1f %.1f %.1f\n", load[0], load[1], load[2]);
    return 0;
}

// ---- The direct run at a real site's size ----------------------------------------------------

// A fee code of the direct-run site; every twentieth newest name is wider than an order
// line's name column (100 bytes), so that its lines take the name cut.
QByteArray directFee(int j) { return "D" + QByteArray::number(j).rightJustified(6, '0'); }
QByteArray directFeeName(int j, bool newest) {
    if (newest && j % 20 == 0) return "\"" + QString(60, QChar(0xD55C)).toUtf8() + QByteArray::number(j) + "\"";
    return "\"수가 " + QByteArray::number(j) + (newest ? " 새" : "") + "\"";
}

// The 312-table site with `lines` order lines of 2009 (four fifths outpatient, one fifth
// inpatient, ten a visit, the months of the year alike) and fee tables of 5,000 codes at two
// dates each, both kinds of site alike.
Site makeDirectSite(const QString& dir, qint64 lines) {
    Site s = makeSite(dir, kOneClickTables, kForeignKeys, 0);
    auto c = server::Connection::connect(s.file, "dba", kPassword);
    const QString dataWin = QStringLiteral("C:\\Tavix\\Db\\Data\\bench_rows.dat");
    const QString dataPath = platform::mapPath(dataWin);
    QDir().mkpath(QFileInfo(dataPath).absolutePath());
    auto load = [&](const QString& table, const std::function<void(QFile&, const QList<Column>&)>& write) {
        const QList<Column> cols = columnsOf(*c, table);
        QFile f(dataPath);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::exit(2);
        write(f, cols);
        f.close();
        c->execute(QStringLiteral("load table %1 from '%2'").arg(table, dataWin));
        QFile::remove(dataPath);
    };
    // A row of `cols` from values by column name; the others empty.
    auto row = [](const QList<Column>& cols, const std::map<QString, QByteArray>& values) {
        QByteArrayList out;
        for (const Column& col : cols) {
            const auto it = values.find(col.name.toLower());
            out << (it == values.end() ? QByteArray() : it->second);
        }
        return out.join(',') + '\n';
    };
    constexpr int kFees = 5000;
    for (const char* fee : {"ysuga", "ysuga2"}) {
        c->execute(QStringLiteral("delete from %1").arg(QLatin1String(fee)));
        load(QLatin1String(fee), [&](QFile& f, const QList<Column>& cols) {
            for (int j = 0; j < kFees; ++j)
                for (const bool newest : {false, true})
                    f.write(row(cols, {{"bys_code", directFee(j)}, {"bys_date", newest ? "20090101" : "20080101"},
                                       {"bys_hang", "01"}, {"bys_mok", "01"}, {"bys_name", directFeeName(j, newest)},
                                       {"bys_danga", QByteArray::number(1000 + j)}}));
        });
    }
    const qint64 outpatient = lines / 5 * 4;
    const qint64 visits = (lines + 9) / 10;
    auto day = [](qint64 visit) {
        return "2009" + QByteArray::number(1 + visit % 12).rightJustified(2, '0') +
               QByteArray::number(1 + visit / 12 % 28).rightJustified(2, '0');
    };
    c->execute("delete from naewon where onw_ch_date like '2009%'");
    load(QStringLiteral("naewon"), [&](QFile& f, const QList<Column>& cols) {
        for (qint64 v = 0; v < visits; ++v)
            f.write(row(cols, {{"onw_regno", QByteArray::number(1000000 + v)}, {"onw_ptno", QByteArray::number(v % 9000)},
                               {"onw_reg_date", day(v)}, {"onw_ch_date", day(v)}, {"onw_kind", v * 10 < outpatient ? "01" : "02"},
                               {"onw_medroom", "001"}, {"onw_kwa", "01"}, {"onw_claim", ""}, {"onw_qua_seq", "1"}}));
    });
    for (const auto& [table, p] : {std::pair{"ocswch2009", "owc"}, std::pair{"cich2009", "ici"}}) {
        const bool out = QLatin1String(table) == QLatin1String("ocswch2009");
        const QByteArray x = p;
        c->execute(QStringLiteral("delete from %1").arg(QLatin1String(table)));
        load(QLatin1String(table), [&](QFile& f, const QList<Column>& cols) {
            QByteArray buf;
            for (qint64 r = out ? 0 : outpatient; r < (out ? outpatient : lines); ++r) {
                const qint64 v = r / 10;
                const int j = int((r * 7919) % kFees);
                buf += row(cols, {{x + "_regno", QByteArray::number(1000000 + v)}, {x + "_kind", out ? "01" : "02"},
                                  {x + "_reg_date", day(v)}, {x + "_ch_date", day(v)}, {x + "_ptno", QByteArray::number(v % 9000)},
                                  {x + "_medroom", "001"}, {x + "_kwa", "01"}, {x + "_seq", QByteArray::number(r % 10 + 1)},
                                  {x + "_code", directFee(j)}, {x + "_edi_code", directFee(j)}, {x + "_name", "\"처방명\""},
                                  {x + "_chkind", QByteArray::number("02891"[r % 5] - '0')}, {x + "_hang", "01"},
                                  {x + "_mok", "01"}, {x + "_gubun1", "1"}, {x + "_gubun2", r % 4 == 3 ? "3" : "1"},
                                  {x + "_gubun3", r % 9 == 8 ? "1" : "0"}, {x + "_gubun33", "1"}, {x + "_gubun35", "1"},
                                  {x + "_gubun36", "1"}, {x + "_gubun39", "0"}, {x + "_dan", "1000"}, {x + "_kum", "1000"},
                                  {x + "_jogubun", "01"}});
                if (buf.size() > (1 << 20)) {
                    f.write(buf);
                    buf.clear();
                }
            }
            f.write(buf);
        });
    }
    const server::Result n = c->execute("select (select count(*) from ocswch2009) + (select count(*) from cich2009)");
    if (n.rows.value(0).value(0).toLongLong() != lines) {
        std::fprintf(stderr, "the direct-run site holds %s order lines, not %lld\n",
                     qPrintable(n.rows.value(0).value(0).toString()), static_cast<long long>(lines));
        std::exit(1);
    }
    return s;
}

// The names of the 2009-11 and 2009-12 fee lines as one set-based statement for each order
// table, the direct run's own work at this size, in the sqlite3 shell.
QString directRunSql() {
    QString sql;
    for (const auto& [table, p] : {std::pair{"ocswch2009", "owc"}, std::pair{"cich2009", "ici"}})
        sql += QStringLiteral(
                   "UPDATE %1 SET %2_name = (SELECT bys_name FROM ysuga WHERE bys_code = %2_edi_code AND bys_date ="
                   " (SELECT MAX(bys_date) FROM ysuga WHERE bys_code = %2_edi_code))"
                   " WHERE (%2_ch_date LIKE '200911%' OR %2_ch_date LIKE '200912%') AND %2_chkind IN ('0','2','8','9')"
                   " AND %2_gubun2 = '1' AND (%2_gubun3 = '0' OR %2_gubun33 = '0' OR %2_gubun35 = '0' OR %2_gubun36 = '0')"
                   " AND EXISTS (SELECT 1 FROM ysuga WHERE bys_code = %2_edi_code);\n")
                   .arg(QLatin1String(table), QLatin1String(p));
    return sql;
}

// VIXDIRECT on fresh copies of a site of `lines` order lines, beside the set-based statements
// alone in the sqlite3 shell on a copy of the same site.
int directRun(const QString& work, int runs, qint64 lines) {
    const QString drive = work + "/c";
    qputenv("TAVIX_DRIVE_C", drive.toUtf8());
    QElapsedTimer gen;
    gen.start();
    const Site site = makeDirectSite(work, lines);
    std::printf("direct-run site: %lld order lines of 2009, %.0f MB (made in %.1f s)\n", static_cast<long long>(lines),
                QFileInfo(site.file).size() / 1e6, double(gen.nsecsElapsed()) / 1e9);
    std::fflush(stdout);
    const QString sqlFile = work + "/direct.sql", copy = work + "/direct-copy.db";
    {
        QFile f(sqlFile);
        f.open(QIODevice::WriteOnly);
        f.write(("BEGIN;\n" + directRunSql() + "COMMIT;\n").toUtf8());
    }
    std::vector<double> wall, cpu, sqlWall, sqlCpu, ratios;
    for (int r = 1; r <= runs; ++r) {
        const Timing a = timeStart(QCoreApplication::applicationDirPath() + "/VIXDIRECT", prepareDrive(drive, site, "default yes\n"));
        QFile::remove(copy);
        QFile::copy(site.file, copy);
        ::sync();
        const Timing b = timeStart(QStringLiteral("/bin/sh"), QProcessEnvironment::systemEnvironment(),
                                   {QStringLiteral("-c"), QStringLiteral("exec sqlite3 -batch '%1' < '%2'").arg(copy, sqlFile)});
        wall.push_back(a.wall);
        cpu.push_back(a.cpu);
        sqlWall.push_back(b.wall);
        sqlCpu.push_back(b.cpu);
        ratios.push_back(a.cpu / b.cpu);
        std::printf("  direct run %d: VIXDIRECT %.2f s wall, %.2f s CPU; set-based statements %.2f s wall, %.2f s CPU\n", r,
                    a.wall, a.cpu, b.wall, b.cpu);
        std::fflush(stdout);
    }
    QFile::remove(copy);
    QFile::remove(site.file);
    std::printf("direct run, %lld order lines: VIXDIRECT %.2f s CPU, %.2f s wall against the set-based statements"
                " %.2f s CPU, %.2f s wall; CPU ratio %.2f (medians)\n",
                static_cast<long long>(lines), median(cpu), median(wall), median(sqlCpu), median(sqlWall), median(ratios));
    double load[3] = {};
    if (getloadavg(load, 3) > 0) std::printf("load average %.1f %.1f %.1f\n", load[0], load[1], load[2]);
    return 0;
}

// ---- A site's own views over the tables the one-click and the catalogues alter ---------------

constexpr int kViewsSiteTables = 1000;
// The sites' numbers of views, beside the site without any.
constexpr int kSiteViewCounts[] = {200, 1000};

// The tables a run of the one-click and of the three field catalogues alters on a copy of
// `site`, in the order it first alters them (this build's runs, read from their statement log).
QStringList alteredTables(const QString& work, const Site& site) {
    const QString drive = work + "/probe", log = work + "/probe.log";
    QFile::remove(log);
    QProcessEnvironment env = prepareDrive(drive, site, "default yes\n");
    env.insert("TAVIX_STATEMENT_LOG", log);
    timeStart(QCoreApplication::applicationDirPath() + "/20111001_patch", env);
    runCatalogues(drive, site, {}, false, log);
    QFile f(log);
    if (!f.open(QIODevice::ReadOnly)) std::exit(2);
    static const QRegularExpression alter(QStringLiteral("^alter table\\s+(?:\"?dba\"?\\.)?\"?(\\w+)\"?"),
                                          QRegularExpression::CaseInsensitiveOption);
    QStringList tables;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split('\t');   // time, connection, outcome, statement, error
        if (fields.size() < 4 || fields[2] != "OK") continue;
        const QRegularExpressionMatch m = alter.match(QString::fromUtf8(fields[3]));
        if (m.hasMatch() && !tables.contains(m.captured(1).toLower())) tables << m.captured(1).toLower();
    }
    QDir(drive).removeRecursively();
    QFile::remove(log);
    return tables;
}

// A copy of `site` with `count` views of the site over `tables` in turn, of the forms a site
// writes, one after another: SELECT * alone and with a WHERE, two columns with a WHERE, an
// alias of the table and of a column, x.*, a join of two altered tables, a computed column.
Site withSiteViews(const QString& work, const Site& site, const QStringList& tables, int count) {
    Site s = site;
    s.file = work + QStringLiteral("/site-views-%1.db").arg(count);
    QFile::remove(s.file);
    QFile::copy(site.file, s.file);
    auto c = server::Connection::connect(s.file, "dba", kPassword);
    int made = 0;
    for (int i = 0; made < count && i < count * 4; ++i) {
        const QString table = tables[i % tables.size()], other = tables[(i + 1) % tables.size()];
        const QList<Column> cols = columnsOf(*c, table), otherCols = columnsOf(*c, other);
        if (cols.size() < 2 || otherCols.size() < 2) continue;
        const QString a = cols[0].name, b = cols[1].name;
        QString select;
        switch (made % 7) {
        case 0: select = QStringLiteral("select * from %1").arg(table); break;
        case 1: select = QStringLiteral("select * from %1 where 1 = 1").arg(table); break;
        case 2: select = QStringLiteral("select %1, %2 from %3 where %1 is not null").arg(a, b, table); break;
        case 3: select = QStringLiteral("select x.%1 as first_col, x.%2 from %3 x where x.%2 is not null").arg(a, b, table); break;
        case 4: select = QStringLiteral("select x.* from %1 x where 1 = 1").arg(table); break;
        case 5:
            select = QStringLiteral("select t.*, o.%1 as other_col from %2 t join %3 o on o.%1 is not null")
                         .arg(otherCols[1].name, table, other);
            break;
        default: select = QStringLiteral("select %1, %2 || '' as second_text from %3").arg(a, b, table); break;
        }
        try {
            c->execute(QStringLiteral("create view site_v%1 as %2").arg(made, 4, 10, QChar('0')).arg(select));
            ++made;
        } catch (const server::Error& e) {
            std::fprintf(stderr, "a view over %s not made: %s\n", qPrintable(table), qPrintable(e.message()));
        }
    }
    if (made < count) std::exit(2);
    return s;
}

// The one-click and the three field catalogues on a site of 1,000 tables without rows, and on
// the same site with 200 and with 1,000 views over the tables they alter, in turn; with
// `otherBuild` that build's after this one's on each, on fresh copies. `rounds` rounds in CPU
// seconds, or one in instructions under callgrind.
int siteViews(const QString& work, int rounds, const QString& otherBuild, bool callgrind) {
    const QString drive = work + "/c";
    qputenv("TAVIX_DRIVE_C", drive.toUtf8());
    const Site plain = makeSite(work, kViewsSiteTables, kForeignKeys, 0);
    const QStringList tables = alteredTables(work, plain);
    if (tables.isEmpty()) {
        std::fprintf(stderr, "the runs altered no table\n");
        return 1;
    }
    std::map<int, Site> sites{{0, plain}};
    for (const int count : kSiteViewCounts) sites.emplace(count, withSiteViews(work, plain, tables, count));
    std::printf("site: %d tables, %d foreign keys; 200 and 1000 site views of mixed forms over the %lld tables the runs "
                "alter\n", plain.tables, plain.foreignKeys, static_cast<long long>(tables.size()));
    QStringList builds{QCoreApplication::applicationDirPath()};
    if (!otherBuild.isEmpty()) builds << otherBuild;
    // figure[{what, build, views}]: one value a round
    std::map<std::tuple<int, int, int>, std::vector<double>> figure;
    auto value = [&](const Timing& t) { return callgrind ? t.instructions : t.cpu; };
    const char* unit = callgrind ? "million instructions" : "s CPU";
    for (int r = 1; r <= rounds; ++r) {
        std::printf("  round %d:", r);
        for (int b = 0; b < int(builds.size()); ++b)
            for (const auto& [views, site] : sites) {
                const Timing one = timeStart(builds[b] + "/20111001_patch", prepareDrive(drive, site, "default yes\n"), {},
                                             callgrind);
                const Timing cat = runCatalogues(drive, site, builds[b], callgrind);
                figure[{0, b, views}].push_back(value(one));
                figure[{1, b, views}].push_back(value(cat));
                std::printf(" %s%d views: one-click %.3f, catalogues %.3f;", b ? "other build " : "", views, value(one),
                            value(cat));
                std::fflush(stdout);
            }
        std::printf("\n");
    }
    const char* what[] = {"one-click", "catalogues"};
    for (int w = 0; w < 2; ++w)
        for (int b = 0; b < int(builds.size()); ++b)
            for (const int count : kSiteViewCounts) {
                const std::vector<double>& none = figure[{w, b, 0}];
                const std::vector<double>& many = figure[{w, b, count}];
                std::vector<double> ratios;
                for (size_t k = 0; k < none.size(); ++k) ratios.push_back(many[k] / none[k]);
                std::printf("%s%s: %.3f %s without site views, %.3f with %d; with/without %.3f (median of the rounds' "
                            "ratios; goal 1.10)\n",
                            b ? "other build " : "", what[w], median(none), unit, median(many), count, median(ratios));
            }
    if (builds.size() > 1)
        for (int w = 0; w < 2; ++w)
            for (const auto& [views, site] : sites) {
                std::vector<double> ratios;
                for (size_t k = 0; k < figure[{w, 0, views}].size(); ++k)
                    ratios.push_back(figure[{w, 0, views}][k] / figure[{w, 1, views}][k]);
                std::printf("%s, %d site views: this build / other build %.3f (median of the rounds' ratios)\n", what[w],
                            views, median(ratios));
            }
    for (const auto& [views, site] : sites) QFile::remove(site.file);
    double load[3] = {};
    if (getloadavg(load, 3) > 0) std::printf("load average %.1f %.1f %.1f\n", load[0], load[1], load[2]);
    return 0;
}

}  // namespace

const char kUsage[] =
    "usage: oneclick_bench [max-factor] [rounds] [catalogue-rounds]\n"
    "usage: oneclick_bench --site DRIVE FACTOR [TABLES]   only makes the site's drive folder (database,\n"
    "    INI files, password file, an unattended script \"default yes\") for timing a role by hand\n"
    "usage: oneclick_bench --startup RUNS   times the start-up: VIXFIELDADD with the script \"close\" on\n"
    "    sites without rows of 300 and of 1000 tables (one a global temporary table) in turn, RUNS\n"
    "    times, each on a fresh copy\n"
    "usage: oneclick_bench --startup RUNS OTHER-BUILD   the same, each site in turn with another build\n"
    "    folder's VIXFIELDADD (a build whose server opens this build's sites)\n"
    "usage: oneclick_bench --startup RUNS OTHER-BUILD OTHER-DRIVE   the same on the 312-table site, in\n"
    "    turn with another build folder and a drive folder made by that build's --site DRIVE 0\n"
    "    (its login hash is that build's); prints the median of the pairs' ratios\n"
    "    max-factor: the one-click runs at 1x, 4x, ... up to it (default 4; 16 for 1x, 4x, 16x)\n"
    "    rounds: one-click runs per factor, each on a fresh copy of the site (default 3)\n"
    "    catalogue-rounds: runs of the three field catalogues at 300 and at 1000 tables, three\n"
    "    processes each as a user starts them (default 3; 0 leaves them out)\n"
    "usage: oneclick_bench --direct RUNS [LINES]   times the direct run (VIXDIRECT) on a site of LINES\n"
    "    order lines of 2009 (default 300000), RUNS times on a fresh copy, beside the set-based\n"
    "    statements of its fee names alone in the sqlite3 shell\n"
    "usage: oneclick_bench --views ROUNDS [OTHER-BUILD]   the one-click (20111001_patch) and the three\n"
    "    field catalogues on a site of 1000 tables without rows, and on the same site with 200 and\n"
    "    with 1000 site views of mixed forms over the tables they alter (SELECT * alone and with a\n"
    "    WHERE, named and aliased columns, x.*, a join, a computed column), each on a fresh copy, in\n"
    "    CPU time; with OTHER-BUILD (another build folder) its roles in turn on the same sites\n"
    "usage: oneclick_bench --views-callgrind [OTHER-BUILD]   the same once, in instructions under\n"
    "    valgrind's callgrind (which the machine's load does not move)\n";

int main(int argc, char** argv) {
    if (bench::helpAsked(argc, argv, kUsage)) return 0;
    // The command line, read whole before anything is made.
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    int maxFactor = 4, rounds = 3, catalogueRounds = 3, runs = 0, siteFactor = 0, siteTables = kOneClickTables;
    int directLines = 300000;
    QString viewsOther;   // --views: another build folder
    if (mode == "--direct") {
        if (argc < 3 || argc > 4) bench::wrongUse(argv[0], "--direct takes RUNS [LINES]", kUsage);
        runs = bench::number(argc, argv, 2, 1, 1, kUsage);
        directLines = bench::number(argc, argv, 3, 300000, 10, kUsage);
    } else if (mode == "--startup") {
        if (argc < 3 || argc > 5) bench::wrongUse(argv[0], "--startup takes RUNS [OTHER-BUILD [OTHER-DRIVE]]", kUsage);
        runs = bench::number(argc, argv, 2, 1, 1, kUsage);
    } else if (mode == "--views" || mode == "--views-callgrind") {
        const bool counted = mode == "--views-callgrind";
        if (argc < (counted ? 2 : 3) || argc > (counted ? 3 : 4))
            bench::wrongUse(argv[0], counted ? "--views-callgrind takes [OTHER-BUILD]" : "--views takes ROUNDS [OTHER-BUILD]",
                            kUsage);
        runs = counted ? 1 : bench::number(argc, argv, 2, 1, 1, kUsage);
        if (const int other = counted ? 2 : 3; argc > other) {
            viewsOther = QFileInfo(QString::fromLocal8Bit(argv[other])).absoluteFilePath();
            if (!QFileInfo(viewsOther + "/VIXFIELDADD").isExecutable())
                bench::wrongUse(argv[0], std::string(argv[other]) + " holds no VIXFIELDADD (a build folder)", kUsage);
        }
    } else if (mode == "--site") {
        if (argc < 4 || argc > 5) bench::wrongUse(argv[0], "--site takes DRIVE FACTOR [TABLES]", kUsage);
        siteFactor = bench::number(argc, argv, 3, 0, 0, kUsage);
        siteTables = bench::number(argc, argv, 4, kOneClickTables, 2, kUsage);
    } else {
        bench::checkWords(argc, argv, 1, 3, kUsage);
        maxFactor = bench::number(argc, argv, 1, 4, 1, kUsage);
        rounds = bench::number(argc, argv, 2, 3, 1, kUsage);
        catalogueRounds = bench::number(argc, argv, 3, 3, 0, kUsage);
    }
    QCoreApplication app(argc, argv);
    QTemporaryDir work;
    if ((argc == 3 || argc == 4) && mode == "--startup") {
        const QString otherBuild = argc == 4 ? QFileInfo(QString::fromLocal8Bit(argv[3])).absoluteFilePath() : QString();
        const int code = startUpBySize(work.path(), runs, otherBuild);
        double load[3] = {};
        if (getloadavg(load, 3) > 0) std::printf("load average %.1f %.1f %.1f\n", load[0], load[1], load[2]);
        return code;
    }
    if (mode == "--startup") {
        const QString otherBuild = QFileInfo(QString::fromLocal8Bit(argv[3])).absoluteFilePath();
        const QString otherDrive = QFileInfo(QString::fromLocal8Bit(argv[4])).absoluteFilePath();
        return startUp(work.path(), runs, otherBuild, otherDrive);
    }
    if (mode == "--direct") return directRun(work.path(), runs, directLines);
    if (mode == "--views" || mode == "--views-callgrind")
        return siteViews(work.path(), runs, viewsOther, mode == "--views-callgrind");
    if (mode == "--site") {
        const QString drive = QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath();
        qputenv("TAVIX_DRIVE_C", drive.toUtf8());
        const Site site = makeSite(work.path(), siteTables, kForeignKeys, qint64(kBaseRows) * siteFactor);
        prepareDrive(drive, site, "default yes\n");
        std::printf("%s: %d tables, %d foreign keys, %lld rows; password in %s/password\n", qPrintable(drive),
                    site.tables, site.foreignKeys, static_cast<long long>(site.rows), qPrintable(drive));
        return 0;
    }
    const QString drive = work.path() + "/c";
    qputenv("TAVIX_DRIVE_C", drive.toUtf8());  // where the generator's data files go

    // The sites are made first and the rounds run the sizes in turn, so that a change in the
    // machine's speed during the benchmark (a shared machine's load) falls on every size alike;
    // the ratios are the medians of each round's ratios.
    std::map<int, Site> sites;
    for (int factor = 1; factor <= maxFactor; factor *= 4) {
        QElapsedTimer gen;
        gen.start();
        const Site site = makeSite(work.path(), kOneClickTables, kForeignKeys, qint64(kBaseRows) * factor);
        std::printf("site %2dx: %d tables, %d foreign keys, %lld rows in large tables, %.0f MB (made in %.1f s)\n",
                    factor, site.tables, site.foreignKeys, static_cast<long long>(site.rows),
                    QFileInfo(site.file).size() / 1e6, double(gen.nsecsElapsed()) / 1e9);
        std::fflush(stdout);
        sites[factor] = site;
    }
    std::map<int, std::vector<double>> oneClick, oneClickRatios;
    for (int r = 1; r <= rounds; ++r) {
        std::printf("  one-click round %d:", r);
        for (const auto& [factor, site] : sites) {
            oneClick[factor].push_back(runRole("20111001_patch", drive, site, "default yes\n"));
            std::printf(" %dx %.2f s", factor, oneClick[factor].back());
            if (factor > 1) oneClickRatios[factor].push_back(oneClick[factor].back() / oneClick[1].back());
            std::fflush(stdout);
        }
        std::printf("\n");
    }
    for (const auto& [factor, site] : sites) QFile::remove(site.file);
    for (const auto& [factor, t] : oneClick) std::printf("one-click %2dx: %7.2f s (median)\n", factor, median(t));
    for (const auto& [factor, q] : oneClickRatios)
        std::printf("one-click %dx/1x: %.2f (median of the rounds' ratios)\n", factor, median(q));

    if (catalogueRounds > 0) {
        std::map<int, Site> catalogueSites;
        for (int tables : {300, 1000}) catalogueSites[tables] = makeSite(work.path(), tables, kForeignKeys, 0);
        std::map<int, std::vector<double>> catalogue, catalogueCpu;
        std::vector<double> ratios, cpuRatios;
        for (int r = 1; r <= catalogueRounds; ++r) {
            std::printf("  catalogues round %d (three processes):", r);
            for (const auto& [tables, site] : catalogueSites) {
                const Timing t = runCatalogues(drive, site);
                catalogue[tables].push_back(t.wall);
                catalogueCpu[tables].push_back(t.cpu);
                std::printf(" %d tables %.2f s wall, %.2f s CPU;", site.tables, t.wall, t.cpu);
                std::fflush(stdout);
            }
            ratios.push_back(catalogue[1000].back() / catalogue[300].back());
            cpuRatios.push_back(catalogueCpu[1000].back() / catalogueCpu[300].back());
            std::printf("\n");
        }
        for (const auto& [tables, site] : catalogueSites) QFile::remove(site.file);
        for (int tables : {300, 1000})
            std::printf("catalogues %4d tables: %.2f s CPU, %.2f s wall (medians, three processes)\n", tables,
                        median(catalogueCpu[tables]), median(catalogue[tables]));
        std::printf("catalogues 1000/300: CPU %.2f, wall %.2f (medians of the rounds' ratios; goal 1.15)\n",
                    median(cpuRatios), median(ratios));
    }
    double load[3] = {};
    if (getloadavg(load, 3) > 0) std::printf("load average %.1f %.1f %.1f\n", load[0], load[1], load[2]);
    return 0;
}
