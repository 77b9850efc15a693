// LOAD TABLE against the sqlite3 shell's .import of the same file into the same table.
//
// Generates a data file of a fee-list-like table (15 text and number columns, quoted Korean
// names, some with commas), loads it with the server's LOAD TABLE into an empty table, and
// imports it with `sqlite3 ... .import` into the same table of a second database made by the
// server from the same statement. Both run in turn, several rounds, each into a fresh empty
// table; prints each round and the medians: rows per second of both and their ratio, and the
// peak memory of this process, which is that of the loads (the file is written in pieces and
// the shell is another process).
//
// Usage: kUsage below (--help prints it).
#include "platform/drive.h"
#include "server/server.h"
#include "support/usage.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <iconv.h>
#include <sys/resource.h>
#include <algorithm>
#include <random>
#include <vector>

namespace {

const char* kCreate =
    "CREATE TABLE \"DBA\".\"ysuga_bench\" ("
    "bsg_code varchar(10) NOT NULL, bsg_seq integer NOT NULL, bsg_name varchar(100) NULL, "
    "bsg_ename varchar(100) NULL, bsg_kind char(1) NULL, bsg_price integer NULL, "
    "bsg_price2 integer NULL, bsg_unit varchar(10) NULL, bsg_fdate char(8) NULL, "
    "bsg_tdate char(8) NULL, bsg_rate numeric(10,2) NULL, bsg_memo varchar(60) NULL, "
    "bsg_flag char(1) NULL, bsg_qty smallint NULL, bsg_group varchar(4) NULL, "
    "PRIMARY KEY (bsg_code, bsg_seq))";

// One line a row; only double quotes and no backslashes, so that both readers agree. Written
// in pieces, so that the file's size never sits in memory.
void writeData(QFile& file, int lines, bool cp949) {
    static const char* words[] = {"가정의학", "내과", "진찰료", "주사", "처치", "검사", "영상",
                                  "마취", "수술", "재료", "약품", "입원", "물리치료", "한방"};
    std::mt19937 rng(20111005);
    QByteArray out;
    iconv_t cd = cp949 ? iconv_open("CP949", "UTF-8") : iconv_t(-1);
    auto flush = [&] {
        if (cp949) {
            QByteArray converted(out.size(), '\0');
            char* in = out.data();
            size_t inLeft = size_t(out.size());
            char* o = converted.data();
            size_t outLeft = size_t(converted.size());
            iconv(cd, &in, &inLeft, &o, &outLeft);
            converted.truncate(converted.size() - qsizetype(outLeft));
            file.write(converted);
        } else {
            file.write(out);
        }
        out.clear();
    };
    char buf[512];
    for (int i = 0; i < lines; ++i) {
        const char* w1 = words[rng() % 14];
        const char* w2 = words[rng() % 14];
        const bool comma = i % 7 == 0;
        const int n = std::snprintf(
            buf, sizeof buf,
            "%c%08d,%d,\"%s %s%s %d\",\"Fee item %d\",%d,%u,%u,\"EA\",\"2011%02d01\",\"99991231\",%u.%02u,"
            "\"memo %d\",\"Y\",%u,\"G%03u\"\n",
            'A' + i % 26, i / 26, i % 26, w1, comma ? ", " : " ", w2, i, i, i % 9, unsigned(rng() % 1000000),
            unsigned(rng() % 1000000), 1 + i % 12, unsigned(rng() % 100), unsigned(rng() % 100), i,
            unsigned(rng() % 30000), unsigned(rng() % 1000));
        out.append(buf, n);
        if (out.size() > (1 << 20)) flush();
    }
    flush();
    if (cp949) iconv_close(cd);
}

double seconds(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e9; }

}  // namespace

const char kUsage[] =
    "usage: load_table_bench [lines] [rounds] [cp949]   (default 1000000 and 3; needs the sqlite3 shell)\n"
    "  cp949: the file is written in the Korean code page (the shell imports its bytes as they are)\n";

int main(int argc, char** argv) {
    if (bench::helpAsked(argc, argv, kUsage)) return 0;
    bench::checkWords(argc, argv, 1, 3, kUsage);
    const int lines = bench::number(argc, argv, 1, 1000000, 1, kUsage);
    const int rounds = bench::number(argc, argv, 2, 3, 1, kUsage);
    if (argc > 3 && QByteArray(argv[3]) != "cp949") bench::wrongUse(argv[0], "the third word is \"cp949\" or none", kUsage);
    QTemporaryDir drive;
    qputenv("TAVIX_DRIVE_C", drive.path().toUtf8());
    const QString dataWin = "C:\\Tavix\\Db\\Data\\ysuga_bench.dat";
    const QString dataPath = platform::mapPath(dataWin);
    QDir().mkpath(QFileInfo(dataPath).absolutePath());
    {
        QFile f(dataPath);
        if (!f.open(QIODevice::WriteOnly)) return 2;
        writeData(f, lines, argc > 3 && QByteArray(argv[3]) == "cp949");
    }
    const QString password = "bench-only";
    std::printf("rows: %d (file %.1f MB), rounds: %d\n", lines, QFileInfo(dataPath).size() / 1e6, rounds);
    std::vector<double> loadRates, importRates, ratios;
    for (int round = 1; round <= rounds; ++round) {
        const QString dbLoad = drive.path() + QString("/load%1.db").arg(round);
        const QString dbImport = drive.path() + QString("/import%1.db").arg(round);
        for (const QString& db : {dbLoad, dbImport}) {
            server::createDatabase(db, password);
            server::Connection::connect(db, "dba", password)->execute(kCreate);
        }

        // LOAD TABLE through the server.
        auto conn = server::Connection::connect(dbLoad, "dba", password);
        QElapsedTimer t;
        t.start();
        const server::Result r = conn->execute(
            "load table ysuga_bench from '" + dataWin +
            "' format 'ascii' quotes on escapes on strip off delimited by ',' ");
        const double loadSec = seconds(t);

        // The sqlite3 shell's CSV import of the same file into the same table.
        QProcess shell;
        t.restart();
        shell.start("sqlite3", {"-bail", dbImport, ".mode csv", ".import " + dataPath + " ysuga_bench"});
        shell.waitForFinished(-1);
        const double importSec = seconds(t);
        if (shell.exitCode() != 0) {
            std::fprintf(stderr, "sqlite3 .import failed: %s\n", shell.readAllStandardError().constData());
            return 1;
        }
        const qint64 imported = server::Connection::connect(dbImport, "dba", password)
                                    ->execute("SELECT count(*) FROM ysuga_bench").rows[0][0].toLongLong();
        const qint64 loaded = conn->execute("SELECT count(*) FROM ysuga_bench").rows[0][0].toLongLong();
        if (loaded != lines || imported != lines || r.rowsAffected != lines) {
            std::fprintf(stderr, "row counts differ: load %lld, import %lld, expected %d\n", loaded, imported, lines);
            return 1;
        }
        loadRates.push_back(lines / loadSec);
        importRates.push_back(lines / importSec);
        ratios.push_back(importSec / loadSec);
        std::printf("round %d: load table %.3f s, sqlite3 .import %.3f s, ratio %.2f\n", round, loadSec,
                    importSec, importSec / loadSec);
        conn.reset();
        QFile::remove(dbLoad);
        QFile::remove(dbImport);
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    };
    const double loadRate = median(loadRates), importRate = median(importRates);
    std::printf("load table      : %10.0f rows/s (median)\n", loadRate);
    std::printf("sqlite3 .import : %10.0f rows/s (median)\n", importRate);
    std::printf("ratio load/import: %.2f (median of the rounds)\n", median(ratios));
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak memory of the loads: %.1f MB\n", double(usage.ru_maxrss) / 1024.0);
    return 0;
}
