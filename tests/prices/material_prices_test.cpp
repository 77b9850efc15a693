#include "prices/material_prices.h"

#include "form/err_log.h"
#include "prices/change_log.h"
#include "prices/own_code_prices.h"
#include "prices/rerun_support.h"
#include "prices/material_site.h"
#include "support/site_form.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <functional>
#include <vector>

using testing_support::SiteForm;

namespace {

const QString kData = QStringLiteral("c:\\tavix\\db\\data\\");

// Material conversion on a small clinic: rule "2" with SugaRate "50".
class MaterialPrices : public MaterialSite {
protected:
    void SetUp() override {
        form::TForm1& f = site.f();
        f.MngrNo = "1";
        f.HosJong = "1";
        f.edit("edt_Jaeryo").text = kData + "yijaerye20110101.dat";
        f.LoadedLists["yjaeryo"] = f.edit("edt_Jaeryo").text;   // the list below, loaded in this run
        prices::Read_PriceSettings(f);
        site.exec(prices::YjaeryoTable().createText());
        site.script(QStringLiteral(R"(
insert into selfcd (bsc_code, bsc_fdate, bsc_edi, bsc_mngrno, bsc_gubun2, bsc_gubun3, bsc_jaedivchk, bsc_hang) values ('M1', '20100101', 'J1', '1', '5', '0', 'Y', '07');
insert into selfcd (bsc_code, bsc_fdate, bsc_edi, bsc_mngrno, bsc_gubun2, bsc_gubun3, bsc_jaedivchk, bsc_hang) values ('M2', '20100101', 'J2', '1', '5', '0', 'Y', '07');
insert into selfcd (bsc_code, bsc_fdate, bsc_edi, bsc_mngrno, bsc_gubun2, bsc_gubun3, bsc_jaedivchk, bsc_hang) values ('M3', '20100101', 'J3', '1', '5', '0', '', '07');
insert into selfcd (bsc_code, bsc_fdate, bsc_edi, bsc_mngrno, bsc_gubun2, bsc_gubun3, bsc_jaedivchk, bsc_hang) values ('M4', '20100101', 'J4', '1', '5', '0', 'Y', '07');
insert into selfcd (bsc_code, bsc_fdate, bsc_edi, bsc_mngrno, bsc_gubun2, bsc_gubun3, bsc_jaedivchk, bsc_hang) values ('M5', '20100101', 'J5', '2', '5', '0', '', '07');
insert into selfcd (bsc_code, bsc_fdate, bsc_edi, bsc_mngrno, bsc_gubun2, bsc_gubun3, bsc_jaedivchk, bsc_hang) values ('M6', '20100101', 'J6', '1', '5', '0', '', '07');
insert into selfcd (bsc_code, bsc_fdate, bsc_edi, bsc_mngrno, bsc_gubun2, bsc_gubun3, bsc_jaedivchk, bsc_hang) values ('M7', '20100101', 'J7', '1', '5', '0', 'Y', '07');
insert into selfcd (bsc_code, bsc_fdate, bsc_edi, bsc_mngrno, bsc_gubun2, bsc_gubun3, bsc_jaedivchk, bsc_hang) values ('K1', '20100101', 'K1234567', '1', '5', '0', '', '10');
insert into selfcd (bsc_code, bsc_fdate, bsc_edi, bsc_mngrno, bsc_gubun2, bsc_gubun3, bsc_jaedivchk, bsc_hang) values ('K2', '20100101', 'K123456', '1', '5', '0', '', '10');
insert into selfcd (bsc_code, bsc_fdate, bsc_edi, bsc_mngrno, bsc_gubun2, bsc_gubun3, bsc_jaedivchk, bsc_hang) values ('K3', '20100101', 'K7654321', '1', '5', '0', '', '20');
insert into selfcd_danga values ('M1', 'J1', '20110101', '1', 100, 120, 0, '0.00', '', 0);
insert into selfcd_danga values ('M2', 'J2', '20100101', '1', 100, 110, 0, '0.00', '', 0);
insert into selfcd_danga values ('M3', 'J3', '20100101', '1', 100, 110, 0, '0.00', '', 0);
insert into selfcd_danga values ('M5', 'J5', '20100101', '1', 100, 110, 0, '0.00', '', 5);
insert into selfcd_danga values ('M6', 'J6', '20091201', '1', 100, 110, 0, '0.00', '', 0);
insert into selfcd_danga values ('M6', 'J6', '20100315', '1', 100, 110, 0, '0.00', '', 0);
insert into selfcd_danga values ('M6', 'J6', '20100701', '1', 100, 110, 0, '0.00', '', 0);
insert into selfcd_danga values ('M7', 'J7', '20100101', '1', 100, 110, 0, '0.00', '', 7);
insert into selfcd_danga values ('K1', 'K1234567', '20100101', '1', 650, 700, 0, '0.00', '', 0);
)"));
        list("J1", "20110101", 0);
        list("J2", "20110101", 90);
        list("J3", "20110101", 80);
        list("J4", "20100101", 100);
        list("J5", "20110101", 50);
        list("J6", "20100101", 100);
        list("J6", "20100401", 90);
        list("K1234567", "20100101", 700);
        list("K1234567", "20110101", 500);
        list("K123456", "20110101", 1);
        list("K7654321", "20110101", 1);
    }
    QStringList log() {
        return site.rows("select bch_code, bch_date, bch_dandate, bch_danga, bch_afdanga, bch_outkum, bch_afoutkum, "
                         "bch_kind, bch_afkind, bch_office, bch_afoffice, bch_gubun, bch_chk from selfcd_change "
                         "order by bch_code, bch_date");
    }
};

TEST_F(MaterialPrices, ConversionCarriesPricesLogsThemAndSetsUpperLimits) {
    prices::Danchg_Jaeryo(site.f());
    // A list price of 0 at a date with a price row: own and general price 0.
    EXPECT_EQ(prices("M1"), QStringList({"20110101|0|0|0"}));
    // A new price: the rule's general price (90 * 50 / 100), upper limit from the list.
    EXPECT_EQ(prices("M2"), QStringList({"20100101|100|110|90", "20110101|90|45|90"}));
    // Without a mark: no new price, but an upper limit.
    EXPECT_EQ(prices("M3"), QStringList({"20100101|100|110|80"}));
    // No earlier price row: general price 0.
    EXPECT_EQ(prices("M4"), QStringList({"20100101|100|0|100"}));
    // Manager numbers differ: no upper limit.
    EXPECT_EQ(prices("M5"), QStringList({"20100101|100|110|5"}));
    // The price valid at the row's date; before the whole list, its first price.
    EXPECT_EQ(prices("M6"), QStringList({"20091201|100|110|100", "20100315|100|110|100", "20100701|100|110|90"}));
    // A claim code missing from the list keeps its upper limit.
    EXPECT_EQ(prices("M7"), QStringList({"20100101|100|110|7"}));
    // K codes wait for their own step.
    EXPECT_EQ(prices("K1"), QStringList({"20100101|650|700|700"}));
    EXPECT_EQ(log(), QStringList({"M2|20110101|20110101|100|90|0|0|||||5|Y", "M4|20100101|20110101|<null>|100|0|0|||||5|Y"}));
    EXPECT_EQ(site.f().statusBar().panels[1], "");

    // The second run for the same list finds every price row in place; the log keeps the
    // first run's rows.
    prices::Danchg_Jaeryo(site.f());
    EXPECT_EQ(site.value("select count(*) from selfcd_danga"), "11");
    EXPECT_EQ(log(), QStringList({"M2|20110101|20110101|100|90|0|0|||||5|Y", "M4|20100101|20110101|<null>|100|0|0|||||5|Y"}));
}

TEST_F(MaterialPrices, KCodesOfAClinicGetNewPricesEvenWithoutAMark) {
    prices::Danchg_Jaeryo(site.f());
    prices::Danchg_JaeryoK(site.f());
    // The price row at 20100101 is not updated (no mark); the new list date gets a row.
    EXPECT_EQ(prices("K1"), QStringList({"20100101|650|700|700", "20110101|500|250|500"}));
    EXPECT_TRUE(prices("K2").isEmpty());   // seven characters
    EXPECT_TRUE(prices("K3").isEmpty());   // item 20
    EXPECT_EQ(site.column("select bch_code from selfcd_change order by bch_code"), QStringList({"K1", "M2", "M4"}));

    // A second run: nothing is inserted again, and the log keeps the rows of the list.
    const QString count = site.value("select count(*) from selfcd_danga");
    prices::Danchg_Jaeryo(site.f());
    prices::Danchg_JaeryoK(site.f());
    EXPECT_EQ(site.value("select count(*) from selfcd_danga"), count);
    EXPECT_EQ(site.column("select bch_code from selfcd_change order by bch_code"), QStringList({"K1", "M2", "M4"}));
}

TEST_F(MaterialPrices, NonCoveredCodesAreLeftAloneUnderTheBox) {
    site.exec("update selfcd set bsc_gubun3 = '1' where bsc_code = 'M2'");
    prices::Danchg_Jaeryo(site.f());
    EXPECT_EQ(prices("M2"), QStringList({"20100101|100|110|0"}));
    site.f().setChecked("chk_Notdemand", false);
    prices::Danchg_Jaeryo(site.f());
    EXPECT_EQ(prices("M2"), QStringList({"20100101|100|110|90", "20110101|90|45|90"}));
}

TEST_F(MaterialPrices, LoadKeepsTheListWhenTheFileIsMissingOrBad) {
    prices::Load_Yjaeryo(site.f());
    EXPECT_EQ(site.ui.boxTexts(),
              QStringList({QStringLiteral("청구 재료대 파일이 없습니다.\r파일을 c:\\tavix\\db\\data\\ 에 복사한후 실행하십시요")}));
    site.drive.writeFile(kData + "yijaerye20110101.dat", "J9,20110101,07,01,1,1,x,notanumber,,,,,,,,,\n");
    prices::Load_Yjaeryo(site.f());
    EXPECT_EQ(site.f().LoadErrors, QStringLiteral("청구재료대 로드오류\r\n"));
    EXPECT_EQ(site.value("select count(*) from yjaeryo"), "11");

    site.drive.writeFile(kData + "yijaerye20110101.dat", "J9,20110101,07,01,1,1,x,5,,,,,,,,remark,R\n");
    prices::Load_Yjaeryo(site.f());
    EXPECT_EQ(site.rows("select byj_code, byj_danga, byj_bigo, byj_replace from yjaeryo"), QStringList({"J9|5|remark|R"}));
    EXPECT_EQ(site.column("select iname from sysindexes where tname = 'yjaeryo'"), QStringList({"yjaeryo_idx1"}));

    QStringList row(15);
    row[0] = "J9";
    row[1] = "20110101";
    row[6] = "y";
    row[7] = "6";
    prices::Put_YjaeryoRow(site.f(), row);
    EXPECT_EQ(site.rows("select byj_code, byj_danga, byj_bigo, byj_replace from yjaeryo"),
              QStringList({"J9|6|<null>|<null>"}));
}

// The material conversion of a clinic (with its K codes), started again after it ended or after
// it stopped at any of its writes, leaves the prices and the change log of one run; a proposal
// of a preview of the same list that it carries out becomes its applied row.
TEST_F(MaterialPrices, ASecondRunAndARunAfterAStopLeaveWhatOneRunLeaves) {
    prices::Add_SelfcdChange(site.f());
    site.exec("insert into selfcd_change (bch_code, bch_edi, bch_name, bch_date, bch_dandate, bch_mngrno, bch_gubun, "
              "bch_danga, bch_afdanga, bch_chk, bch_jaeryosanghan) "
              "values ('M2', 'J2', 'p', '20110101', '20110101', '1', '5', 100, 90, '', '')");
    const auto convert = [this] {
        prices::Danchg_Jaeryo(site.f());
        prices::Danchg_JaeryoK(site.f());
    };
    const rerun::Saved before(site, {"selfcd", "selfcd_danga", "selfcd_change"});
    int writes = 0;
    {
        rerun::StopAtWrite count(0);
        convert();
        writes = count.writes;
    }
    const QStringList once = rerun::prices(site), logged = rerun::changeLog(site);
    EXPECT_EQ(log(), QStringList({"K1|20110101|20110101|650|500|0|0|||||5|Y", "M2|20110101|20110101|100|90|0|0|||||5|Y",
                                  "M4|20100101|20110101|<null>|100|0|0|||||5|Y"}));

    convert();
    EXPECT_EQ(rerun::difference(rerun::prices(site), once), "");
    EXPECT_EQ(rerun::difference(rerun::changeLog(site), logged), "");

    ASSERT_GT(writes, 10);
    for (int n = 1; n <= writes; ++n) {
        before.restore(site);
        {
            rerun::StopAtWrite stop(n);
            EXPECT_ANY_THROW(convert()) << n;
        }
        convert();
        EXPECT_EQ(rerun::difference(rerun::prices(site), once), "") << "stopped at write " << n;
        EXPECT_EQ(rerun::difference(rerun::changeLog(site), logged), "") << "stopped at write " << n;
    }
}

// The upper limits come from two reads and the rows that change; a trigger on the price rows,
// which fires for every row the per-row walk updates, leaves the pass to that walk, with the
// same upper limits.
TEST_F(MaterialPrices, UpperLimitsGoInBatchesUnlessATriggerWatchesThePriceRows) {
    auto limits = [&] {
        return site.rows("select bcd_code, bcd_date, bcd_maxdan from selfcd_danga order by bcd_code, bcd_date");
    };
    auto lookups = [&](int mark) {
        const QStringList sent = site.sent(mark);
        return std::count_if(sent.begin(), sent.end(),
                             [](const QString& s) { return s.startsWith("SELECT TOP 1 byj_danga FROM yjaeryo"); });
    };
    int mark = site.mark();
    prices::Danchg_Jaeryo(site.f());
    EXPECT_EQ(lookups(mark), 0);
    const QStringList batched = limits();
    EXPECT_EQ(site.rows("select bcd_date, bcd_maxdan from selfcd_danga where bcd_code = 'M6' order by bcd_date"),
              QStringList({"20091201|100", "20100315|100", "20100701|90"}));
    EXPECT_EQ(site.f().statusBar().panels[1], "");

    site.exec("update selfcd_danga set bcd_maxdan = 1 where bcd_code = 'M6'");
    site.exec("create table tr_log (k varchar(10) null)");
    site.exec("create trigger tr_limit before update on selfcd_danga referencing new as n for each row "
              "begin insert into tr_log (k) values (n.bcd_code); end");
    mark = site.mark();
    prices::Danchg_Jaeryo(site.f());
    EXPECT_GT(lookups(mark), 0);
    EXPECT_EQ(limits(), batched);
    EXPECT_GT(site.value("select count(*) from tr_log where k = 'M6'").toInt(), 2);   // each of its rows
}

}  // namespace

namespace {

// The prices are carried from a few reads and batched writes where the rows are plainly clean,
// the change log row by row; an odd row leaves the whole pass to the per-row rule. Either way
// the price rows, the change log and the task log are those of the per-row rule, which a trigger
// on the own codes (never updated by these passes) forces.
TEST_F(MaterialPrices, CleanRowsTakeFewStatementsAndAnOddRowLeavesThePassToTheRowRule) {
    prices::Add_SelfcdChange(site.f());
    site.exec("create table tr_log (k varchar(10) null)");
    const rerun::Saved before(site, {"selfcd", "selfcd_danga", "selfcd_change", "yjaeryo"});
    struct Case {
        const char* name;
        std::function<void()> make;
        bool batched;
    };
    const std::vector<Case> cases = {
        {"clean", [] {}, true},
        {"own codes differing only in case",
         [&] {
             site.exec("insert into selfcd (bsc_code, bsc_fdate, bsc_edi, bsc_mngrno, bsc_gubun2, bsc_gubun3, "
                       "bsc_jaedivchk, bsc_hang) values ('m2', '20100201', 'J2', '1', '5', '0', 'Y', '07')");
         },
         false},
    };
    const auto perRow = [](const QStringList& sent) {
        return std::count_if(sent.begin(), sent.end(),
                             [](const QString& s) { return s.startsWith("SELECT * FROM selfcd_danga"); });
    };
    for (const Case& c : cases) {
        struct Result {
            QStringList prices, log, sent;
            QByteArray errors;
        };
        const auto run = [&](bool forced) {
            before.restore(site);
            c.make();
            if (forced)
                site.exec("create trigger tr_force before update on selfcd referencing new as n for each row "
                          "begin insert into tr_log (k) values (n.bsc_code); end");
            const qint64 from = QFileInfo(form::errLogPath()).size();
            const int mark = site.mark();
            prices::Danchg_Jaeryo(site.f());
            prices::Danchg_JaeryoK(site.f());
            QFile errors(form::errLogPath());
            Result r{rerun::prices(site), rerun::changeLog(site), site.sent(mark), {}};
            if (errors.open(QIODevice::ReadOnly)) {
                errors.seek(from);
                r.errors = errors.readAll();
            }
            if (forced) site.exec("drop trigger tr_force");
            return r;
        };
        const Result rule = run(true), got = run(false);
        EXPECT_GT(perRow(rule.sent), 0) << c.name;
        EXPECT_EQ(got.prices, rule.prices) << c.name;
        EXPECT_EQ(got.log, rule.log) << c.name;
        EXPECT_EQ(got.errors, rule.errors) << c.name;
        if (c.batched) {
            EXPECT_EQ(perRow(got.sent), 0) << c.name;
            EXPECT_LT(got.sent.size(), rule.sent.size() / 2) << c.name;
        } else {
            EXPECT_GT(perRow(got.sent), 0) << c.name;
        }
    }
}

// The change-log rows of the pass in a few statements against the per-row rule's (forced by a
// trigger on the own codes), over more codes than a batch of price rows: the same rows in the
// same order, the rows logged before kept or replaced alike, and a log row the server refuses
// stopping both at the same row.
TEST_F(MaterialPrices, TheFewStatementPassLogsAsTheRuleDoesOverRowsLoggedBefore) {
    prices::Add_SelfcdChange(site.f());
    site.exec("create table tr_log (k varchar(10) null)");
    // Seventy more codes with a new list price each (two batches of price rows); the name of the
    // last one is longer.
    for (int i = 100; i < 170; ++i) {
        const QString code = QStringLiteral("M%1").arg(i), edi = QStringLiteral("P%1").arg(i);
        site.exec("insert into selfcd (bsc_code, bsc_fdate, bsc_edi, bsc_mngrno, bsc_gubun2, bsc_gubun3, "
                  "bsc_jaedivchk, bsc_hang) values (?, '20100101', ?, '1', '5', '0', 'Y', '07')",
                  {code, edi});
        site.exec("insert into selfcd_danga values (?, ?, '20100101', '1', 100, 110, 0, '0.00', '', 0)", {code, edi});
        list(edi.toLatin1().constData(), "20110101", 200 + i);
    }
    site.exec("update yjaeryo set byj_name = 'a material with a long name' where byj_code = 'P169'");
    const rerun::Saved before(site, {"selfcd", "selfcd_danga", "selfcd_change", "yjaeryo"});
    const auto logged = [&](const char* code, const char* dandate, const char* chk) {
        site.exec("insert into selfcd_change (bch_code, bch_edi, bch_name, bch_date, bch_dandate, bch_mngrno, "
                  "bch_gubun, bch_danga, bch_afdanga, bch_chk) values (?, ?, 'earlier', '20110101', ?, '1', '5', 1, 2, ?)",
                  {code, QString(code).replace('M', 'P'), dandate, chk});
    };
    struct Case {
        const char* name;
        std::function<void()> make;
        bool fails = false;
        const char* undo = nullptr;
        const char* undoToo = nullptr;
        bool perRowAfterAll = false;   // the refused price row sends the pass to the per-row rule
    };
    const std::vector<Case> cases = {
        {"clean", [] {}},
        {"an applied row and a proposal of another list logged before",
         [&] {
             logged("M101", "20100701", "Y");
             logged("M150", "20100701", "");
             logged("M165", "20110101", "Y");
         }},
        {"a proposal of this list, which the applied row replaces", [&] { logged("M120", "20110101", ""); }},
        // A log with rows: an empty one is made anew, without the trigger or the narrow column.
        {"a trigger on the log",
         [&] {
             logged("M101", "20100701", "Y");
             site.exec("create trigger tr_log_ins after insert on selfcd_change referencing new as n for each row "
                       "begin insert into tr_log (k) values (n.bch_code); end");
         },
         false, "drop trigger tr_log_ins"},
        {"a name too wide for the log",
         [&] {
             logged("M101", "20100701", "Y");
             site.exec("alter table selfcd_change modify bch_name varchar(20) null");
         },
         true, "alter table selfcd_change modify bch_name varchar(150) null"},
        // The rule stops at the price row of M168 (a row of another code holds its claim code,
        // date and price), before the log row of M169 it cannot write;
        // the few-statement pass holds that price row in a batch when it meets the log row.
        {"a price row refused before a log row too wide",
         [&] {
             logged("M101", "20100701", "Y");
             site.exec("insert into selfcd_danga values ('Z168', 'P168', '20110101', '1', 368, 368, 0, '0.00', '', 0)");
             site.exec("create unique index ix_refused on selfcd_danga (bcd_edi, bcd_date, bcd_danga)");
             site.exec("alter table selfcd_change modify bch_name varchar(20) null");
         },
         true, "alter table selfcd_change modify bch_name varchar(150) null",
         "drop index selfcd_danga.ix_refused", true},
    };
    const auto perRow = [](const QStringList& sent) {
        return std::count_if(sent.begin(), sent.end(),
                             [](const QString& s) { return s.startsWith("SELECT * FROM selfcd_danga"); });
    };
    for (const Case& c : cases) {
        struct Result {
            QStringList prices, log, triggered, sent;
            QString error;
        };
        const auto run = [&](bool forced) {
            before.restore(site);
            site.exec("delete from tr_log");
            c.make();
            if (forced)
                site.exec("create trigger tr_force before update on selfcd referencing new as n for each row "
                          "begin insert into tr_log (k) values (n.bsc_code); end");
            const int mark = site.mark();
            Result r;
            try {
                prices::Danchg_Jaeryo(site.f());
            } catch (const form::RunError& e) {
                r.error = e.text();
            } catch (const db::Error& e) {
                r.error = e.message();
            }
            r.sent = site.sent(mark);
            // The log in the order its rows went in.
            r.prices = rerun::prices(site);
            r.log = site.rows("select * from selfcd_change");
            r.triggered = site.column("select k from tr_log where k like 'M%' order by k");
            if (forced) site.exec("drop trigger tr_force");
            if (c.undo) site.exec(c.undo);
            if (c.undoToo) site.exec(c.undoToo);
            return r;
        };
        const Result rule = run(true), got = run(false);
        EXPECT_GT(perRow(rule.sent), 64) << c.name;
        if (!c.perRowAfterAll) {
            EXPECT_EQ(perRow(got.sent), 0) << c.name;
        }
        EXPECT_EQ(got.prices, rule.prices) << c.name;
        EXPECT_EQ(got.log, rule.log) << c.name;
        EXPECT_EQ(got.triggered, rule.triggered) << c.name;
        EXPECT_EQ(got.error, rule.error) << c.name;
        EXPECT_EQ(!got.error.isEmpty(), c.fails) << c.name << ": " << got.error.toStdString();
    }
}

}  // namespace
