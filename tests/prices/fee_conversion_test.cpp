#include "prices/fee_conversion.h"

#include "prices/fee_lists.h"
#include "prices/own_code_prices.h"
#include "support/site_form.h"

#include <gtest/gtest.h>

#include <algorithm>

using testing_support::SiteForm;

namespace {

// Fee conversion on a small site: rule "2" with SugaRate "50" (the option row of 20110101).
class FeeConversion : public ::testing::Test {
protected:
    void SetUp() override {
        form::TForm1& f = site.f();
        f.MngrNo = "1";
        f.HosJong = "1";
        prices::Read_PriceSettings(f);
        for (const char* t : {"ysuga", "ysuga2", "ysuga_tmp", "ysuga2_tmp"}) site.exec(prices::FeeTable(t).createText());
        site.script(QStringLiteral(R"(
insert into selfcd (bsc_code, bsc_fdate, bsc_edi, bsc_name, bsc_gubun2, bsc_gubun3) values ('A', '20100101', 'FA', 'old', '1', '0');
insert into selfcd (bsc_code, bsc_fdate, bsc_edi, bsc_name, bsc_gubun2, bsc_gubun3) values ('A', '20110101', 'FA', 'old', '1', '0');
insert into selfcd (bsc_code, bsc_fdate, bsc_edi, bsc_name, bsc_gubun2, bsc_gubun3) values ('B', '20100101', 'FB', 'b', '1', '0');
insert into selfcd (bsc_code, bsc_fdate, bsc_edi, bsc_name, bsc_gubun2, bsc_gubun3) values ('C', '20100101', 'FC', 'c', '1', '0');
insert into selfcd (bsc_code, bsc_fdate, bsc_edi, bsc_name, bsc_gubun2, bsc_gubun3) values ('D', '20100101', 'FD', 'd', '1', '0');
insert into selfcd (bsc_code, bsc_fdate, bsc_edi, bsc_name, bsc_gubun2, bsc_gubun3) values ('E', '20100101', 'FE', 'e', '1', '0');
insert into selfcd (bsc_code, bsc_fdate, bsc_edi, bsc_name, bsc_gubun2, bsc_gubun3) values ('N', '20100101', 'FN', 'n', '1', '1');
insert into selfcd (bsc_code, bsc_fdate, bsc_edi, bsc_name, bsc_gubun2, bsc_gubun3) values ('Z', '20100101', 'FZ', 'z', '1', '0');
insert into selfcd (bsc_code, bsc_fdate, bsc_edi, bsc_name, bsc_gubun2, bsc_gubun3) values ('Y', '20100101', 'FB', 'y', '3', '0');
insert into selfcd_danga values ('A', 'FA', '20110101', '1', 900, 950, 0, '', '', 0);
insert into selfcd_danga values ('B', 'FB', '20100101', '1', 1000, 300, 0, '', '', 0);
insert into selfcd_danga values ('C', 'FC', '20100101', '1', 1000, 1100, 0, '', '', 0);
insert into selfcd_danga values ('N', 'FN', '20100101', '1', 1000, 1100, 0, '', '', 0);
insert into selfcd_danga values ('Z', 'FZ', '20100101', '1', 1000, 1100, 0, '', '', 0);
)"));
        list("ysuga", "FA", "20110101", "새이름", 1000);
        list("ysuga", "FB", "20110101", "b", 1001, "12.5");
        list("ysuga", "FC", "20110101", "c", 1000);
        list("ysuga", "FD", "20100101", "d", 1000);
        list("ysuga", "FD", "20110101", "d", 1000);
        list("ysuga", "FN", "20110101", "n", 500);
        list("ysuga", "FZ", "20110101", "z", 0);
        list("ysuga2", "FB", "20110101", "b", 2000);
        list("ysuga2", "ARX", "20110101", "ar", 1);
        list("ysuga2", "AB1", "20110101", "ab", 1);
    }
    void list(const char* table, const char* code, const char* date, const char* name, int price,
              const char* gajum = nullptr) {
        site.exec(QStringLiteral("insert into %1 (bys_code, bys_date, bys_hang, bys_mok, bys_gubun1, bys_gubun2, "
                                 "bys_name, bys_danga, bys_gajum) values (?, ?, '01', '01', '1', '1', ?, ?, ?)")
                      .arg(table),
                  {code, date, QString::fromUtf8(name), price, gajum ? QVariant(gajum) : QVariant()});
    }
    // The statements sent that start with `start`; the per-row rule reads each price row it
    // visits with "SELECT TOP 1 * FROM selfcd_danga".
    static long sentStarting(const QStringList& sent, const char* start = "SELECT TOP 1 * FROM selfcd_danga") {
        return long(std::count_if(sent.begin(), sent.end(),
                                  [&](const QString& s) { return s.startsWith(QLatin1String(start)); }));
    }
    QStringList prices() {
        return site.rows("select bcd_code, bcd_date, bcd_danga, bcd_idanga, bcd_outkum, bcd_jumsu, bcd_kind, "
                         "bcd_mngrno from selfcd_danga order by bcd_code, bcd_date");
    }

    SiteForm site{{"prices_site.sql"}};
};

TEST_F(FeeConversion, ClinicConvertsFromTheClinicList) {
    prices::Danchg_Suga(site.f());
    EXPECT_EQ(prices(), QStringList({
                            "A|20110101|1000|950|0|||1",          // row at the list date: price, name
                            "B|20100101|1000|300|0|||1",
                            "B|20110101|1001|501|0|12.5||1",      // 1001 * 50 / 100 = 500.5 -> 501
                            "C|20100101|1000|1100|0|||1",         // same price: nothing written
                            "D|20100101|1000|0|0|<null>||1",      // no earlier row: general 0, once
                            "N|20100101|1000|1100|0|||1",         // not covered: left alone
                            "Z|20100101|1000|1100|0|||1",
                            "Z|20110101|0|0|0|<null>||1",         // a list price of 0 is a change too
                        }));
    EXPECT_EQ(site.column("select bsc_name from selfcd where bsc_code = 'A'"),
              QStringList({QStringLiteral("새이름"), QStringLiteral("새이름")}));
    EXPECT_EQ(site.value("select bsc_name from selfcd where bsc_code = 'B'"), "b");
    EXPECT_EQ(site.f().g.maxValue, 6);
    EXPECT_EQ(site.f().g.progress, 6);
    EXPECT_EQ(site.f().caption, "Z");
    EXPECT_FALSE(site.hasTable("selfcd_change"));

    const QStringList first = prices();
    prices::Danchg_Suga(site.f());
    EXPECT_EQ(prices(), first);
}

TEST_F(FeeConversion, HospitalConvertsFromTheHospitalListAndNonCoveredCodesWhenAsked) {
    site.f().HosJong = "";
    site.f().setChecked("chk_Notdemand", false);
    prices::Danchg_Suga(site.f());
    EXPECT_EQ(site.rows("select bcd_code, bcd_date, bcd_danga, bcd_idanga from selfcd_danga "
                        "where bcd_date = '20110101' order by bcd_code"),
              QStringList({"A|20110101|900|950", "B|20110101|2000|1000"}));
    EXPECT_EQ(site.value("select bsc_name from selfcd where bsc_code = 'A'"), "old");
}

TEST_F(FeeConversion, NonCoveredCodeTakesItsNewPriceWhenTheBoxIsUnticked) {
    site.f().setChecked("chk_Notdemand", false);
    prices::Danchg_Suga(site.f());
    EXPECT_EQ(site.value("select bcd_danga from selfcd_danga where bcd_code = 'N' and bcd_date = '20110101'"), "500");
}

TEST_F(FeeConversion, IncrementalFormVisitsTheCodesOfTheIncrementalRowsAndMendsTheArItems) {
    list("ysuga_tmp", "FB", "20110101", "b", 1001);
    list("ysuga_tmp", "FB", "20100101", "b", 1000);
    list("ysuga_tmp", "FX", "20110101", "x", 1);
    const int mark = site.mark();
    prices::Danchg_SugaTmp(site.f());
    EXPECT_EQ(site.sent(mark).last(), "UPDATE ysuga2 SET bys_hang='21'\n WHERE bys_code LIKE 'AR%'");
    EXPECT_EQ(site.rows("select bcd_code, bcd_date, bcd_danga, bcd_idanga from selfcd_danga "
                        "where bcd_code in ('A', 'B', 'D') order by bcd_code, bcd_date"),
              QStringList({"A|20110101|900|950", "B|20100101|1000|300", "B|20110101|1001|501"}));
    EXPECT_EQ(site.f().g.maxValue, 3);   // one step per incremental row
    EXPECT_EQ(site.f().g.progress, 3);
    // The closing correction runs at a clinic too and touches only the AR codes of ysuga2.
    EXPECT_EQ(site.rows("select bys_code, bys_hang from ysuga2 order by bys_code"),
              QStringList({"AB1|01", "ARX|21", "FB|01"}));
}

TEST_F(FeeConversion, BadRateOrMissingListEndsTheRun) {
    site.f().SugaRate = "x";
    EXPECT_THROW(prices::Danchg_Suga(site.f()), form::RunError);
    site.f().SugaRate = "50";
    site.exec("drop table ysuga_tmp");
    EXPECT_THROW(prices::Danchg_SugaTmp(site.f()), db::Error);
    EXPECT_EQ(site.f().statusBar().panels[0], "");
}

// The conversion's result comes from a few statements where the rows are plainly clean; a trigger
// on the price rows, which would see each row's update, leaves the work to the per-row rule, with
// the same rows and names and the trigger firing once for each changed row.
TEST_F(FeeConversion, CleanRowsTakeFewStatementsAndATriggerLeavesThemToTheRowRule) {
    const QStringList expected = {"A|20110101|1000|950|0|||1",  "B|20100101|1000|300|0|||1",
                                  "B|20110101|1001|501|0|12.5||1", "C|20100101|1000|1100|0|||1",
                                  "D|20100101|1000|0|0|<null>||1", "N|20100101|1000|1100|0|||1",
                                  "Z|20100101|1000|1100|0|||1",   "Z|20110101|0|0|0|<null>||1"};
    int mark = site.mark();
    prices::Danchg_Suga(site.f());
    EXPECT_EQ(prices(), expected);
    EXPECT_EQ(sentStarting(site.sent(mark)), 0);
    EXPECT_LT(site.sent(mark).size(), 15);
    EXPECT_EQ(site.column("select bsc_name from selfcd where bsc_code = 'A'"),
              QStringList({QStringLiteral("새이름"), QStringLiteral("새이름")}));

    site.exec("delete from selfcd_danga where bcd_date = '20110101' and bcd_code <> 'A'");
    site.exec("update selfcd_danga set bcd_danga = 900 where bcd_code = 'A'");
    site.exec("update selfcd set bsc_name = 'old' where bsc_code = 'A'");
    site.exec("create table tr_log (k varchar(10) null)");
    site.exec("create trigger tr_price after update on selfcd_danga referencing new as n for each row "
              "begin insert into tr_log (k) values (n.bcd_code); end");
    mark = site.mark();
    prices::Danchg_Suga(site.f());
    EXPECT_EQ(prices(), expected);
    EXPECT_GT(sentStarting(site.sent(mark)), 0);
    EXPECT_EQ(site.column("select k from tr_log"), QStringList({"A"}));   // 900 -> 1000; B's 1000 stays
    EXPECT_EQ(site.value("select bsc_name from selfcd where bsc_code = 'A'"), QStringLiteral("새이름"));
    EXPECT_EQ(site.f().caption, "Z");
}

// A code visited twice meets on its second visit the price row its first visit added, and takes
// that list row's name; visited once it keeps the name of the row that was there.
TEST_F(FeeConversion, SecondVisitOfACodeTakesTheNameOfTheRowItsFirstVisitAdded) {
    list("ysuga", "FC", "20120101", "c 2012", 1200);
    site.exec("update ysuga set bys_name = 'c 2011' where bys_code = 'FC' and bys_date = '20110101'");
    site.exec("insert into selfcd_danga values ('C', 'FC', '20110101', '1', 1000, 1100, 0, '', '', 0)");
    list("ysuga_tmp", "FC", "20120101", "c 2012", 1200);
    prices::Danchg_SugaTmp(site.f());
    EXPECT_EQ(site.value("select bsc_name from selfcd where bsc_code = 'C'"), "c 2011");
    EXPECT_EQ(site.value("select bcd_idanga from selfcd_danga where bcd_code = 'C' and bcd_date = '20120101'"),
              "600");   // 1200 * 50 / 100

    site.exec("delete from selfcd_danga where bcd_code = 'C' and bcd_date = '20120101'");
    site.exec("update selfcd set bsc_name = 'c' where bsc_code = 'C'");
    list("ysuga_tmp", "FC", "20110101", "c 2011", 1000);
    prices::Danchg_SugaTmp(site.f());
    EXPECT_EQ(site.value("select bsc_name from selfcd where bsc_code = 'C'"), "c 2012");
    EXPECT_EQ(site.rows("select bcd_date, bcd_danga from selfcd_danga where bcd_code = 'C' order by bcd_date"),
              QStringList({"20100101|1000", "20110101|1000", "20120101|1200"}));
    EXPECT_EQ(site.f().caption, "C");
}

// The incremental form leaves as its caption the own code of the last incremental row that has
// one, as the per-row rule (made to run by a trigger) does, though the own codes go in another
// order than their claim codes: AA's claim code comes after Z's.
TEST_F(FeeConversion, IncrementalFormCaptionIsTheOwnCodeOfTheLastRowWithOne) {
    site.exec("insert into selfcd (bsc_code, bsc_fdate, bsc_edi, bsc_name, bsc_gubun2, bsc_gubun3) "
              "values ('AA', '20100101', 'FZZ', 'aa', '1', '0')");
    list("ysuga", "FZZ", "20110101", "aa", 700);
    for (const char* edi : {"FZ", "FZZ", "FZZZ"}) list("ysuga_tmp", edi, "20110101", "t", 1);
    site.exec("create trigger tr_name after update on selfcd referencing new as n for each row begin end");
    for (const bool perRow : {true, false}) {
        SCOPED_TRACE(perRow ? "per-row rule" : "set-based");
        if (!perRow) site.exec("drop trigger tr_name");
        site.f().caption.clear();
        const int mark = site.mark();
        prices::Danchg_SugaTmp(site.f());
        EXPECT_EQ(sentStarting(site.sent(mark)) > 0, perRow);
        EXPECT_EQ(site.f().caption, "AA");
        EXPECT_EQ(site.f().g.maxValue, 3);
    }
}

// Own codes that differ only in case leave it to the server which of them a visit names; the
// per-row rule does that work, and the code gets its one new row.
// Junk rows of a site's list: a price below zero, under the claim code in lower case (the server
// matches it as the code). Both forms pass them by, so no own or general price becomes negative,
// and a second run changes nothing.
TEST_F(FeeConversion, AListRowPricedBelowZeroGivesNoPrice) {
    list("ysuga", "fb", "20100601", "junk", -1);
    list("ysuga", "FC", "20100601", "junk", -1);
    list("ysuga_tmp", "fb", "20100601", "junk", -1);
    for (const bool incremental : {true, false}) {
        SCOPED_TRACE(incremental ? "incremental form" : "whole form");
        for (int pass = 0; pass < 2; ++pass) {
            if (incremental)
                prices::Danchg_SugaTmp(site.f());
            else
                prices::Danchg_Suga(site.f());
            EXPECT_EQ(site.value("select count(*) from selfcd_danga where bcd_danga < 0 or bcd_idanga < 0"), "0");
            EXPECT_EQ(site.value("select count(*) from selfcd_danga where bcd_date = '20100601'"), "0");
        }
    }
    EXPECT_EQ(site.value("select bcd_danga from selfcd_danga where bcd_code = 'B' and bcd_date = '20110101'"), "1001");
}

TEST_F(FeeConversion, OwnCodesDifferingOnlyInCaseGoByTheRowRule) {
    site.exec("insert into selfcd (bsc_code, bsc_fdate, bsc_edi, bsc_name, bsc_gubun2, bsc_gubun3) "
              "values ('d', '20110101', 'FD', 'd', '1', '0')");
    list("ysuga_tmp", "FD", "20110101", "d", 1000);
    for (const bool incremental : {true, false}) {
        SCOPED_TRACE(incremental ? "incremental form" : "whole form");
        site.exec("delete from selfcd_danga where bcd_code = 'D'");
        const int mark = site.mark();
        if (incremental)
            prices::Danchg_SugaTmp(site.f());
        else
            prices::Danchg_Suga(site.f());
        const QStringList sent = site.sent(mark);
        EXPECT_TRUE(std::any_of(sent.begin(), sent.end(),
                                [](const QString& s) { return s.startsWith("SELECT TOP 1 * FROM selfcd_danga"); }));
        EXPECT_EQ(site.rows("select bcd_date, bcd_danga, bcd_idanga from selfcd_danga where bcd_code = 'D'"),
                  QStringList({"20100101|1000|0"}));
    }
}

}  // namespace

namespace {

// The incremental form with more codes than a batch holds: a full batch of each kind of write
// and a rest, all of it without the per-row rule, the rest of a kind in the full batch's text;
// the rows and names come out as the per-row rule (made to run by a trigger) writes them.
TEST_F(FeeConversion, IncrementalFormWithMoreCodesThanABatchWritesAsTheRowRule) {
    QString setUp;
    for (int k = 1; k <= 70; ++k) {
        const QString code = QStringLiteral("K%1").arg(k, 3, 10, QLatin1Char('0')), edi = 'E' + code;
        setUp += QStringLiteral("insert into selfcd (bsc_code, bsc_fdate, bsc_edi, bsc_name, bsc_gubun2, bsc_gubun3) "
                                "values ('%1', '20100101', '%2', 'k', '1', '0');\n")
                     .arg(code, edi);
        for (const char* date : {"20100101", "20110101"})
            setUp += QStringLiteral("insert into selfcd_danga values ('%1', '%2', '%3', '1', 900, 950, 0, '', '', 0);\n")
                         .arg(code, edi, QLatin1String(date));
    }
    site.script(setUp);
    for (int k = 1; k <= 70; ++k) {
        const QByteArray edi = QStringLiteral("EK%1").arg(k, 3, 10, QLatin1Char('0')).toLatin1();
        list("ysuga", edi, "20110101", "k 2011", 1000);   // a changed price and a name
        list("ysuga", edi, "20120101", "k 2012", 1100);   // a new price row
        list("ysuga_tmp", edi, "20120101", "k 2012", 1100);
    }
    auto result = [&] {
        return QStringList{site.rows("select bcd_code, bcd_date, bcd_danga, bcd_idanga, bcd_jumsu from selfcd_danga "
                                     "where bcd_code like 'K%' order by bcd_code, bcd_date")
                               .join(' '),
                           site.rows("select bsc_code, bsc_name from selfcd where bsc_code like 'K%' order by bsc_code")
                               .join(' ')};
    };
    auto texts = [](const QStringList& sent, const char* start) {
        QStringList found;
        for (const QString& s : sent)
            if (s.startsWith(QLatin1String(start)) && !found.contains(s)) found << s;
        return found.size();
    };

    int mark = site.mark();
    prices::Danchg_SugaTmp(site.f());
    const QStringList setBased = result();
    const QStringList sent = site.sent(mark);
    EXPECT_EQ(sentStarting(sent), 0);
    EXPECT_LT(sent.size(), 20);
    EXPECT_EQ(texts(sent, "UPDATE selfcd_danga SET bcd_danga = CASE"), 1);
    EXPECT_EQ(texts(sent, "UPDATE selfcd SET bsc_name = CASE"), 1);
    EXPECT_TRUE(setBased[0].contains("K070|20110101|1000|950|"));
    EXPECT_TRUE(setBased[0].contains("K070|20120101|1100|"));
    EXPECT_TRUE(setBased[1].contains("K070|k 2011"));

    site.exec("delete from selfcd where bsc_code like 'K%'");
    site.exec("delete from selfcd_danga where bcd_code like 'K%'");
    site.script(setUp);
    site.exec("create trigger tr_name after update on selfcd referencing new as n for each row begin end");
    mark = site.mark();
    prices::Danchg_SugaTmp(site.f());
    EXPECT_GT(sentStarting(site.sent(mark)), 0);
    EXPECT_EQ(result(), setBased);
}

// The whole form reads the own codes a few rows at a time (here 8): a code whose two validity
// rows straddle a page's end, codes whose list brings a new row, a changed price or nothing,
// and a code with no list row come out as the per-row rule (made to run by a trigger) writes
// them, over several pages.
TEST_F(FeeConversion, WholeFormReadInPagesWritesAsTheRowRule) {
    site.script(QStringLiteral("delete from ysuga;\n"));
    QString setUp = QStringLiteral("delete from selfcd;\ndelete from selfcd_danga;\n");
    for (int k = 1; k <= 30; ++k) {
        const QString code = QStringLiteral("P%1").arg(k, 3, 10, QLatin1Char('0')), edi = 'E' + code;
        for (const char* from : {"20100101", "20110101"}) {
            if (k % 4 != 0 && QLatin1String(from) == QLatin1String("20110101")) continue;   // every fourth code twice
            setUp += QStringLiteral("insert into selfcd (bsc_code, bsc_fdate, bsc_edi, bsc_name, bsc_gubun2, bsc_gubun3) "
                                    "values ('%1', '%2', '%3', 'p', '1', '0');\n")
                         .arg(code, QLatin1String(from), edi);
        }
        setUp += QStringLiteral("insert into selfcd_danga values ('%1', '%2', '20100101', '1', 900, 950, 0, '', '', 0);\n")
                     .arg(code, edi);
    }
    site.script(setUp);
    for (int k = 1; k <= 30; ++k) {
        const QByteArray edi = QStringLiteral("EP%1").arg(k, 3, 10, QLatin1Char('0')).toLatin1();
        if (k % 5 == 0) continue;                                                 // no list row
        list("ysuga", edi, "20100101", "p 2010", k % 3 == 0 ? 900 : 1000);      // unchanged or changed
        if (k % 2 == 0) list("ysuga", edi, "20110101", "p 2011", 1100 + k);    // a new price row
    }
    auto result = [&] {
        return QStringList{site.rows("select bcd_code, bcd_date, bcd_danga, bcd_idanga, bcd_jumsu from selfcd_danga "
                                     "order by bcd_code, bcd_date")
                               .join(' '),
                           site.rows("select bsc_code, bsc_fdate, bsc_name from selfcd order by bsc_code, bsc_fdate")
                               .join(' ')};
    };

    const int pageRowsBefore = prices::SetFeePageRows(8);
    int mark = site.mark();
    prices::Danchg_Suga(site.f());
    const QStringList paged = result();
    const QStringList sent = site.sent(mark);
    EXPECT_EQ(sentStarting(sent), 0);
    // A read of 8 list rows a page (ending inside a code's rows, which the next page reads
    // whole) and one of their codes' price rows; no read of the keys alone.
    EXPECT_GE(sentStarting(sent, "SELECT TOP 8 bsc_code, bsc_edi, 0 AS part"), 5);
    EXPECT_EQ(sentStarting(sent, "SELECT TOP 8 bsc_code, bsc_edi\n  FROM selfcd"), 0);
    EXPECT_EQ(site.f().caption, "P030");
    EXPECT_TRUE(paged[0].contains("P004|20100101|1000|950|"));
    EXPECT_TRUE(paged[0].contains("P004|20110101|1104|"));
    EXPECT_TRUE(paged[1].contains("P004|20100101|p 2010 P004|20110101|p 2010")) << paged[1].toStdString();
    EXPECT_TRUE(paged[1].contains("P005|20100101|p "));

    // A page of two list rows comes to hold only P004's (two validity rows, two list rows): the
    // row rule takes the conversion, with the same result.
    site.script(setUp);
    prices::SetFeePageRows(2);
    mark = site.mark();
    prices::Danchg_Suga(site.f());
    EXPECT_GT(sentStarting(site.sent(mark)), 0);
    EXPECT_EQ(result(), paged);

    site.script(setUp);
    site.exec("create trigger tr_name after update on selfcd referencing new as n for each row begin end");
    prices::SetFeePageRows(8);
    mark = site.mark();
    prices::Danchg_Suga(site.f());
    prices::SetFeePageRows(pageRowsBefore);
    EXPECT_GT(sentStarting(site.sent(mark)), 0);
    EXPECT_EQ(result(), paged);
}

// The incremental form reads the visited own codes a few at a time too (here 8): a claim code
// with two incremental rows visits its codes twice, a code's two validity rows straddle a
// page's end, codes no incremental row names stay as they were; the result, the caption and
// the gauge are the per-row rule's.
TEST_F(FeeConversion, IncrementalFormReadInPagesWritesAsTheRowRule) {
    QString setUp = QStringLiteral("delete from selfcd;\ndelete from selfcd_danga;\n");
    for (int k = 1; k <= 30; ++k) {
        const QString code = QStringLiteral("Q%1").arg(k, 3, 10, QLatin1Char('0')), edi = 'E' + code;
        for (const char* from : {"20100101", "20110101"}) {
            if (k % 4 != 0 && QLatin1String(from) == QLatin1String("20110101")) continue;   // every fourth code twice
            setUp += QStringLiteral("insert into selfcd (bsc_code, bsc_fdate, bsc_edi, bsc_name, bsc_gubun2, bsc_gubun3) "
                                    "values ('%1', '%2', '%3', 'q', '1', '0');\n")
                         .arg(code, QLatin1String(from), edi);
        }
        // An older price history: rows the rule meets only where a list date comes before 2010.
        for (const char* older : {"20070101", "20080101"})
            setUp += QStringLiteral("insert into selfcd_danga values ('%1', '%2', '%3', '1', 700, 750, 0, '', '', 0);\n")
                         .arg(code, edi, QLatin1String(older));
        setUp += QStringLiteral("insert into selfcd_danga values ('%1', '%2', '20100101', '1', 900, 950, 0, '', '', 0);\n")
                     .arg(code, edi);
    }
    site.script(setUp);
    for (int k = 1; k <= 30; ++k) {
        const QByteArray edi = QStringLiteral("EQ%1").arg(k, 3, 10, QLatin1Char('0')).toLatin1();
        if (k % 5 == 0) continue;   // not visited
        if (k % 7 == 0) list("ysuga", edi, "20090601", "q 2009", 800 + k);   // between two older price rows
        list("ysuga", edi, "20110101", "q 2011", 1000 + k);
        list("ysuga_tmp", edi, "20110101", "q 2011", 1000 + k);
        if (k % 3 == 0) {   // a second incremental row: visited twice
            list("ysuga", edi, "20120101", "q 2012", 1200 + k);
            list("ysuga_tmp", edi, "20120101", "q 2012", 1200 + k);
        }
    }
    auto result = [&] {
        return QStringList{site.rows("select bcd_code, bcd_date, bcd_danga, bcd_idanga, bcd_jumsu from selfcd_danga "
                                     "order by bcd_code, bcd_date")
                               .join(' '),
                           site.rows("select bsc_code, bsc_fdate, bsc_name from selfcd order by bsc_code, bsc_fdate")
                               .join(' '),
                           site.f().caption, QString::number(site.f().g.progress)};
    };

    const int pageRowsBefore = prices::SetFeePageRows(8);
    int mark = site.mark();
    prices::Danchg_SugaTmp(site.f());
    const QStringList paged = result();
    const QStringList sent = site.sent(mark);
    EXPECT_EQ(sentStarting(sent), 0);
    // A read a page, with its keys (a page of 8 own-code rows ends inside Q008's two rows, which
    // the next page reads whole), and no read of the keys alone.
    EXPECT_GE(sentStarting(sent, "WITH visited AS (SELECT TOP 8 bsc_code, bsc_edi"), 3);
    // After the first page, whose codes held three price rows each, a page reads a code's price
    // rows from the earlier row of its first list date on.
    EXPECT_GE(sentStarting(sent, "WITH visited AS (SELECT TOP 8 bsc_code, bsc_edi, (SELECT MAX(x.bcd_date)"), 2);
    EXPECT_EQ(sentStarting(sent, "SELECT TOP 8 bsc_code, bsc_edi\n  FROM selfcd"), 0);
    EXPECT_EQ(paged[2], "Q029");
    EXPECT_EQ(paged[3], "32");   // one step per incremental row
    EXPECT_TRUE(paged[0].contains("Q004|20100101|900|950| Q004|20110101|1004|")) << paged[0].toStdString();
    EXPECT_TRUE(paged[0].contains("Q003|20120101|1203|"));
    EXPECT_TRUE(paged[0].contains("Q005|20100101|900|950| Q006"));
    // A list date between older price rows: its earlier row is the one of 2008.
    EXPECT_TRUE(paged[0].contains("Q007|20080101|700|750| Q007|20090601|807|")) << paged[0].toStdString();
    // A name comes with a price row at the list date: a code visited twice has the one it added.
    EXPECT_TRUE(paged[1].contains("Q004|20100101|q Q004|20110101|q Q005")) << paged[1].toStdString();
    EXPECT_TRUE(paged[1].contains("Q012|20100101|q 2012 Q012|20110101|q 2012 Q013"));
    EXPECT_TRUE(paged[1].contains("Q005|20100101|q "));

    // A page of two rows comes to hold only Q004's two validity rows: it would come again for
    // ever, so the row rule takes the conversion, with the same result.
    site.script(setUp);
    site.f().caption.clear();
    prices::SetFeePageRows(2);
    mark = site.mark();
    prices::Danchg_SugaTmp(site.f());
    EXPECT_GT(sentStarting(site.sent(mark)), 0);
    EXPECT_EQ(result(), paged);

    site.script(setUp);
    site.exec("create trigger tr_name after update on selfcd referencing new as n for each row begin end");
    site.f().caption.clear();
    prices::SetFeePageRows(8);
    mark = site.mark();
    prices::Danchg_SugaTmp(site.f());
    prices::SetFeePageRows(pageRowsBefore);
    EXPECT_GT(sentStarting(site.sent(mark)), 0);
    EXPECT_EQ(result(), paged);
}

}  // namespace
