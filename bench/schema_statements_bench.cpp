// Schema statements on a database of realistic size: the one-click run sends about 2,000 of
// them (column additions, modifies, key drops and adds, foreign keys) to a database of a few
// hundred tables. Prints the time per statement of each kind.
//
// Usage: kUsage below (--help prints it).
#include "server/server.h"
#include "support/usage.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

namespace {

void timeKind(server::Connection& c, const char* kind, const QStringList& statements) {
    QElapsedTimer t;
    t.start();
    for (const QString& s : statements) c.execute(s);
    const double ms = double(t.nsecsElapsed()) / 1e6;
    std::printf("%-28s %5lld statements  %8.1f ms total  %6.2f ms each\n", kind,
                static_cast<long long>(statements.size()), ms, ms / double(statements.size()));
}

}  // namespace

const char kUsage[] =
    "usage: schema_statements_bench [tables]      (default 300 tables of 20 columns, 200 rows each third)\n";

int main(int argc, char** argv) {
    if (bench::helpAsked(argc, argv, kUsage)) return 0;
    bench::checkWords(argc, argv, 1, 1, kUsage);
    const int tables = bench::number(argc, argv, 1, 300, 2, kUsage);
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString file = dir.path() + "/bench.db";
    server::createDatabase(file, "bench-pw");
    auto c = server::Connection::connect(file, "dba", "bench-pw");

    QStringList create, rows, add, modify, pkCycle, fk, dml;
    for (int t = 0; t < tables; ++t) {
        QStringList cols;
        for (int i = 0; i < 20; ++i) cols << QStringLiteral("c%1_%2 varchar(20) NULL default ''").arg(t).arg(i);
        create << QStringLiteral("create table \"DBA\".\"tab%1\" (k%1 integer NOT NULL, s%1 smallint NOT NULL, %2, "
                                 "PRIMARY KEY (k%1, s%1))").arg(t).arg(cols.join(", "));
        create << QStringLiteral("create index tab%1_idx1 on DBA.tab%1(c%1_1 ASC)").arg(t);
        if (t % 3 == 0)
            for (int r = 0; r < 200; ++r)
                rows << QStringLiteral("insert into tab%1 (k%1, s%1, c%1_1) values (%2, 1, 'v%2')").arg(t).arg(r);
    }
    for (int i = 0; i < 200; ++i) add << QStringLiteral("alter table tab%1 add x%2 varchar(10) default ''").arg(i % tables).arg(i);
    for (int i = 0; i < 100; ++i)
        modify << QStringLiteral("alter table tab%1 modify c%1_%2 varchar(30) default 'a'").arg(i % tables).arg(i % 20);
    for (int i = 1; i <= 25; ++i) {
        fk << QStringLiteral("alter table tab%1 add foreign key tab0_fk%2 (k%1, s%1) references DBA.tab0 (k0, s0) "
                             "on update cascade on delete cascade").arg(i * 3 % (tables - 1) + 1).arg(i);
    }
    for (int i = 3; i < std::min(tables, 28); ++i) {
        pkCycle << QStringLiteral("alter table tab%1 delete primary key").arg(i);
        pkCycle << QStringLiteral("alter table tab%1 modify s%1 NOT NULL").arg(i);
        pkCycle << QStringLiteral("alter table tab%1 add primary key (k%1,s%1)").arg(i);
    }
    for (int i = 0; i < 500; ++i)
        dml << QStringLiteral("update tab%1 set c%1_2 = 'u' where k%1 = %2").arg(i % tables / 3 * 3).arg(i % 200);

    timeKind(*c, "create table / index", create);
    timeKind(*c, "insert", rows);
    timeKind(*c, "alter add column", add);
    timeKind(*c, "alter modify", modify);
    timeKind(*c, "add foreign key", fk);
    timeKind(*c, "primary key drop/modify/add", pkCycle);
    timeKind(*c, "update one row", dml);
    return 0;
}
