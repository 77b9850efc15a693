// Schema statements on a database of realistic size: the one-click run sends about 2,000 of
// them (column additions, modifies, key drops and adds, foreign keys) to a database of a few
// hundred tables, and the renames of its list swaps and catalogue steps, also where a site has a
// view and a trigger of its own, and column additions where a site has 400 views over one table.
// Prints the time per statement of each kind.
//
// Usage: kUsage below (--help prints it).
#include "server/server.h"
#include "support/usage.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_ZERO_STATS
#define CALLGRIND_DUMP_STATS_AT(what)
#endif

namespace {

// Under valgrind's callgrind each kind's statements are a dump of their own, named by the kind.
void timeKind(server::Connection& c, const char* kind, const QStringList& statements) {
    QElapsedTimer t;
    CALLGRIND_ZERO_STATS;
    t.start();
    for (const QString& s : statements) c.execute(s);
    CALLGRIND_DUMP_STATS_AT(kind);
    const double ms = double(t.nsecsElapsed()) / 1e6;
    std::printf("%-28s %5lld statements  %8.1f ms total  %6.2f ms each\n", kind,
                static_cast<long long>(statements.size()), ms, ms / double(statements.size()));
}

}  // namespace

const char kUsage[] =
    "usage: schema_statements_bench [tables]      (default 300 tables of 20 columns, 200 rows each third)\n"
    "  under valgrind --tool=callgrind each kind of statement is a dump of its own, named by the kind\n";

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

    // The renames of the program: columns of the 2011 catalogue, a list swapped away and back.
    // Then the same with a site's own view over a table and a trigger of another table that
    // writes it, which the renames leave naming what they named.
    auto renames = [&](int round) {
        QStringList columns, swaps;
        for (int i = 0; i < std::min(50, tables); ++i)
            columns << QStringLiteral("alter table tab%1 rename c%1_3 to r%2_%1").arg(i).arg(round);
        for (int i = 0; i < 25; ++i) {
            const int t = (i * 7 + round) % tables;
            swaps << QStringLiteral("alter table tab%1 rename tab%1_old").arg(t);
            swaps << QStringLiteral("alter table tab%1_old rename tab%1").arg(t);
        }
        for (int i = 0; i < std::min(50, tables); ++i)
            columns << QStringLiteral("alter table tab%1 rename r%2_%1 to c%1_3").arg(i).arg(round);
        timeKind(*c, round == 0 ? "rename column" : "rename column, site view", columns);
        timeKind(*c, round == 0 ? "rename table" : "rename table, site view", swaps);
    };
    renames(0);
    c->execute("create view v_site as select k1, c1_1 from tab1");
    c->execute("create trigger tr_site after insert on tab2 referencing new as n for each row "
               "begin update tab1 set c1_1 = n.c2_1 where k1 = n.k2 end");
    renames(1);

    // A site's views: 400 of them reading one table with SELECT *, which gains each column added
    // to it; the same additions on a table no view reads, which they must not slow.
    const int viewed = 5 % tables, other = 6 % tables;
    for (int i = 0; i < 400; ++i) c->execute(QStringLiteral("create view v_star%1 as select * from tab%2").arg(i).arg(viewed));
    QStringList underViews, besideViews;
    for (int i = 0; i < 10; ++i) {
        underViews << QStringLiteral("alter table tab%1 add y%2 varchar(10) default ''").arg(viewed).arg(i);
        besideViews << QStringLiteral("alter table tab%1 add y%2 varchar(10) default ''").arg(other).arg(i);
    }
    timeKind(*c, "add column, 400 views on it", underViews);
    timeKind(*c, "add column, 400 views beside", besideViews);
    return 0;
}
