/*
 * Tests the KD-code match run. The run is started by checking chkYakaMach and clicking the 2008
 * table button. It moves each own code whose open version claims a nine-character code to the KD
 * code the drug table pairs with that claim code. The fixture helpers insert own-code versions,
 * price rows and drug rows, and read versions and prices back as '|'-joined rows. The tests cover
 * which versions close and open, which prices are copied, the run log row, the codes left
 * untouched, completion of a broken run by the next run, and the abort on an ambiguous pair.
 */
#include "prices/kd_code_match.h"

#include "shell/runner.h"
#include "support/site_form.h"

#include <gtest/gtest.h>

using testing_support::SiteForm;

namespace {

class KdCodeMatch : public ::testing::Test {
protected:
    // Every test starts with ChkOne checked; runBox toggles only chkYakaMach.
    void SetUp() override { site.f().setChecked("ChkOne", true); }

    // The box is checked only for the click. If the click throws, the uncheck is skipped, so the
    // box stays checked until the next runBox sets it again.
    void runBox() {
        site.f().setChecked("chkYakaMach", true);
        shell::btnAddTable2008Click(site.f());
        site.f().setChecked("chkYakaMach", false);
    }
    // An own code version: code, from, to, claim code, kind, manager number.
    void own(const char* code, const char* fdate, const char* tdate, const char* edi, const char* kind = "3",
             const char* mngrno = "2") {
        // The name, unit and third kind are fixed. The first test checks that name, kind, manager
        // number and unit carry over to the version opened on 20100101.
        site.exec("insert into selfcd (bsc_code, bsc_fdate, bsc_tdate, bsc_edi, bsc_gubun2, bsc_mngrno, bsc_name, "
                  "bsc_gubun3, bsc_unit) values (?, ?, ?, ?, ?, ?, '약품명', '0', 'T')",
                  {code, fdate, tdate, edi, kind, mngrno});
    }
    // The second price is danga + 100 and the upper limit equals danga. A row inserted with 100
    // therefore reads back as 100|200|5|0.00|급여|100.
    void price(const char* code, const char* edi, const char* date, int danga, const char* mngrno = "9") {
        site.exec("insert into selfcd_danga (bcd_code, bcd_edi, bcd_date, bcd_mngrno, bcd_danga, bcd_idanga, "
                  "bcd_outkum, bcd_jumsu, bcd_kind, bcd_maxdan) values (?, ?, ?, ?, ?, ?, 5, '0.00', '급여', ?)",
                  {code, edi, date, mngrno, danga, danga + 100, danga});
    }
    // A null claim code is stored when edicode is nullptr, which sets up a drug with no earlier
    // claim code.
    void drug(const char* code, const char* edicode, const char* date = "20100101") {
        site.exec("insert into yyaka (byy_code, byy_date, byy_danga, byy_edicode) values (?, ?, 10, ?)",
                  {code, date, edicode ? QVariant(edicode) : QVariant()});
    }
    // Versions come ordered by from-date, so the closed, cut and new versions read back in time
    // order.
    QStringList versions(const char* code) {
        return site.rows("select bsc_fdate, bsc_tdate, bsc_edi from selfcd where bsc_code = ? order by bsc_fdate",
                         {code});
    }
    QStringList prices(const char* code) {
        return site.rows("select bcd_edi, bcd_date, bcd_mngrno, bcd_danga, bcd_idanga, bcd_outkum, bcd_jumsu, bcd_kind, "
                         "bcd_maxdan from selfcd_danga where bcd_code = ? order by bcd_edi, bcd_date",
                         {code});
    }

    // Each test gets a new fixture, so each starts from the two scripts' data.
    SiteForm site{{"old_site.sql", "tariffs_site.sql"}};
};

TEST_F(KdCodeMatch, AnOpenDrugCodeMovesToItsKdCodeWithItsPriceHistory) {
    drug("640901430", "A06552971");
    drug("640901430", "A06552971", "20081101");   // one pair, however many dates
    own("S1", "20070101", "20071231", "A06552971");
    own("S1", "20080101", "99991231", "A06552971");
    price("S1", "A06552971", "20080101", 100);
    price("S1", "A06552971", "20090301", 120);
    price("S1", "A06552971", "20100201", 130);   // from 2010 on: not copied
    runBox();

    // Only claim code A06552971 and KD code 640901430 make a pair, and the pair is written once to
    // yakamach.
    EXPECT_EQ(site.rows("select byy_kdcode, byy_edicode from yakamach"), QStringList({"640901430|A06552971"}));
    // The earlier closed version keeps its end; only the open one closes on 20091231.
    EXPECT_EQ(versions("S1"), QStringList({"20070101|20071231|A06552971", "20080101|20091231|A06552971",
                                           "20100101|99991231|640901430"}));
    EXPECT_EQ(site.rows("select bsc_name, bsc_gubun2, bsc_mngrno, bsc_unit from selfcd where bsc_fdate = '20100101'"),
              QStringList({QStringLiteral("약품명|3|2|T")}));
    // Copies carry the moved version's manager number; the later one is copied again as 20100101.
    EXPECT_EQ(prices("S1"), QStringList({QStringLiteral("640901430|20080101|2|100|200|5|0.00|급여|100"),
                                         QStringLiteral("640901430|20090301|2|120|220|5|0.00|급여|120"),
                                         QStringLiteral("640901430|20100101|2|120|220|5|0.00|급여|120"),
                                         QStringLiteral("A06552971|20080101|9|100|200|5|0.00|급여|100"),
                                         QStringLiteral("A06552971|20090301|9|120|220|5|0.00|급여|120"),
                                         QStringLiteral("A06552971|20100201|9|130|230|5|0.00|급여|130")}));
    // The caption shows own code, KD code and the new version's from-date of the moved code.
    EXPECT_EQ(site.f().lbl_info.caption, QStringLiteral("S1/640901430/20100101"));
    // One utilmngr row per run, keyed by 20100101, with its end time set once the run finishes.
    EXPECT_EQ(site.rows("select one_vergubun, one_memo, one_acteddate is not null from utilmngr "
                       "where one_verdate = '20100101'"),
              QStringList({QStringLiteral("39|2010약가매치|1")}));
}

// Each case below fails exactly one condition: kind 3, valid before 2010, open to 99991231, a pair
// in the drug table, or a nine-character claim code.
TEST_F(KdCodeMatch, OnlyOpenNineCharacterDrugCodesValidBefore2010WithAnotherKdCodeMove) {
    drug("640901430", "A06552971");
    drug("641111111", "641111111");   // the same code in both columns: no pair
    drug("642222222", nullptr);       // no earlier claim code: no pair
    drug("643333333", "A0655297");    // an eight-character claim code
    drug("644444444", "A065529710");  // a ten-character claim code
    struct Case {
        const char* code;
        const char* fdate;
        const char* tdate;
        const char* edi;
        const char* kind;
    } cases[] = {
        {"FEE", "20080101", "99991231", "A06552971", "1"},      // a fee code
        {"MAT", "20080101", "99991231", "A06552971", "5"},      // a material code
        {"NEW", "20100201", "99991231", "A06552971", "3"},      // valid from 2010 on
        {"SHUT", "20080101", "20091130", "A06552971", "3"},     // closed
        {"SAME", "20080101", "99991231", "641111111", "3"},
        {"NULLPAIR", "20080101", "99991231", "642222222", "3"},
        {"EIGHT", "20080101", "99991231", "A0655297", "3"},
        {"TEN", "20080101", "99991231", "A065529710", "3"},
        {"NOPAIR", "20080101", "99991231", "B06552971", "3"},
    };
    for (const Case& c : cases) {
        own(c.code, c.fdate, c.tdate, c.edi, c.kind);
        price(c.code, c.edi, "20080101", 100);
    }
    // A version of 20100101 claiming another code is the site's own period: passed over.
    own("OTHER", "20080101", "99991231", "A06552971");
    own("OTHER", "20100101", "99991231", "X1");
    price("OTHER", "A06552971", "20080101", 100);

    // Whole-table snapshots show that neither versions nor price rows change.
    const QStringList before = site.rows("select * from selfcd order by bsc_code, bsc_fdate");
    const QStringList pricesBefore = site.rows("select * from selfcd_danga order by bcd_code, bcd_edi, bcd_date");
    runBox();
    EXPECT_EQ(site.rows("select * from selfcd order by bsc_code, bsc_fdate"), before);
    EXPECT_EQ(site.rows("select * from selfcd_danga order by bcd_code, bcd_edi, bcd_date"), pricesBefore);
}

// S2 has no price rows at all. S3's only row, from 20091201, is copied as itself and again as
// 20100101, which gives two copies.
TEST_F(KdCodeMatch, ACodeWithoutEarlierPricesMovesWithoutPriceRowsAndASecondRunWritesNothing) {
    drug("640901430", "A06552971");
    own("S2", "20090101", "99991231", "A06552971");
    own("S3", "20090101", "99991231", "A06552971");
    price("S3", "A06552971", "20091201", 70);
    runBox();
    EXPECT_EQ(versions("S2"), QStringList({"20090101|20091231|A06552971", "20100101|99991231|640901430"}));
    EXPECT_TRUE(prices("S2").isEmpty());
    EXPECT_EQ(site.value("select count(*) from selfcd_danga where bcd_code = 'S3' and bcd_edi = '640901430'"), "2");

    // Snapshots taken after the first run. The second run must match them, since every code has
    // already moved.
    const QStringList own = site.rows("select * from selfcd order by bsc_code, bsc_fdate");
    const QStringList rows = site.rows("select * from selfcd_danga order by bcd_code, bcd_edi, bcd_date");
    runBox();
    EXPECT_EQ(site.rows("select * from selfcd order by bsc_code, bsc_fdate"), own);
    EXPECT_EQ(site.rows("select * from selfcd_danga order by bcd_code, bcd_edi, bcd_date"), rows);
    // Each run that ended keeps its own row.
    EXPECT_EQ(site.value("select count(*) from utilmngr where one_verdate = '20100101' and one_vergubun = '39' "
                         "and one_acteddate is not null"), "2");
}

// The preset copy at 20090301 makes the first run throw after writing the new version but before
// closing the old one.
TEST_F(KdCodeMatch, AMoveBrokenOffPartWayIsCompletedByTheNextRun) {
    drug("640901430", "A06552971");
    own("S1", "20080101", "99991231", "A06552971");
    price("S1", "A06552971", "20080101", 100);
    price("S1", "A06552971", "20090301", 120);
    // A copy already there stops the first run after the new version was written.
    price("S1", "640901430", "20090301", 999);
    EXPECT_THROW(runBox(), std::exception);
    // The old version is still open to 99991231 after the throw.
    EXPECT_EQ(versions("S1"), QStringList({"20080101|99991231|A06552971", "20100101|99991231|640901430"}));
    // The run log's end was not written.
    EXPECT_EQ(site.value("select one_acteddate is null from utilmngr where one_verdate = '20100101'"), "1");

    // The rerun closes the old version and keeps the 999 copy as it was. It ends with copies at
    // 20080101, 20090301 and 20100101, the last from the price valid then (120).
    runBox();
    EXPECT_EQ(versions("S1"), QStringList({"20080101|20091231|A06552971", "20100101|99991231|640901430"}));
    EXPECT_EQ(site.column("select bcd_date || ':' || bcd_danga from selfcd_danga where bcd_edi = '640901430' "
                         "order by bcd_date"),
              QStringList({"20080101:100", "20090301:999", "20100101:120"}));
}

// A claim code paired with two KD codes throws before any version is written, so S1 keeps its
// single open version.
TEST_F(KdCodeMatch, AClaimCodeWithTwoKdCodesEndsTheRunBeforeAnyCodeMoves) {
    drug("640901430", "A06552971");
    drug("640901440", "A06552971");
    own("S1", "20080101", "99991231", "A06552971");
    EXPECT_THROW(runBox(), std::exception);
    EXPECT_EQ(versions("S1"), QStringList({"20080101|99991231|A06552971"}));
}

}  // namespace
