// The once-only general prices of own-code price rows.
#include "refcodes/selfcd_general_price.h"

#include "shell/direct_run.h"
#include "shell/runner.h"
#include "support/site_form.h"

#include <gtest/gtest.h>

using testing_support::SiteForm;

namespace {

class SelfBidanga : public ::testing::Test {
protected:
    // One own code of the kind with one price row.
    void priced(const QString& code, const QString& kind, int own, int general) {
        site.run("INSERT INTO selfcd (bsc_code, bsc_fdate, bsc_edi, bsc_gubun2) VALUES (?, '20090101', ?, ?)",
                 {code, "E" + code, kind});
        site.run("INSERT INTO selfcd_danga (bcd_code, bcd_edi, bcd_date, bcd_danga, bcd_idanga) "
                 "VALUES (?, ?, '20090101', ?, ?)",
                 {code, "E" + code, own, general});
    }
    QString general(const QString& code) {
        return site.value("SELECT bcd_idanga FROM selfcd_danga WHERE bcd_code = ?", {code});
    }
    void runBox() {
        f.setChecked("chkSelfBidan", true);
        shell::btnAddTable2008Click(f);
        f.setChecked("chkSelfBidan", false);
    }
    // Kind, memo and whether the end is stamped, per run-log row of the task.
    QStringList logRows() {
        QStringList out;
        for (const QString& r : site.rows("SELECT one_vergubun, one_memo, one_acteddate FROM utilmngr "
                                          "WHERE one_verdate = '20091215'"))
            out << r.section('|', 0, 1) + (r.section('|', 2).isEmpty() || r.endsWith("<null>") ? "|open" : "|ended");
        return out;
    }

    SiteForm site{{"old_site.sql", "refcodes_selfcd.sql"}};
    form::TForm1& f = site.f();
};

TEST(PercentFactor, ShortestDecimal) {
    const struct {
        const char* percent;
        const char* factor;
    } cases[] = {{"120", "1.2"}, {"110", "1.1"}, {"85", "0.85"}, {"100", "1"}, {"", "1"},
                 {"0", "0"},     {"5", "0.05"},  {"250", "2.5"}, {"-10", "-0.1"}};
    for (const auto& c : cases) EXPECT_EQ(refcodes::PercentFactor(c.percent), c.factor) << c.percent;
    for (const char* bad : {"12.5", "abc", "1 "}) EXPECT_THROW(refcodes::PercentFactor(bad), std::exception) << bad;
}

TEST_F(SelfBidanga, DrugAndFeePercentagesOnceOnly) {
    site.run("UPDATE optioninfo SET xpt_base21 = '120', xpt_base20 = '110'");
    priced("DRUG", "3", 1000, 0);
    priced("MAT", "5", 1000, 0);
    priced("K4", "4", 1000, 0);
    priced("FEE", "1", 1000, 0);
    priced("KIND2", "2", 1000, 0);
    priced("SET", "3", 1000, 900);    // a general price already set stays
    priced("ZERO", "3", 0, 0);        // no own price, no general price
    priced("ODD", "1", 1005, 0);      // 1105.5 is cut to whole won
    runBox();
    const struct {
        const char* code;
        const char* general;
    } expected[] = {{"DRUG", "1200"}, {"MAT", "1200"}, {"K4", "1200"}, {"FEE", "1100"},
                    {"KIND2", "0"},   {"SET", "900"},  {"ZERO", "0"}, {"ODD", "1105"}};
    for (const auto& e : expected) EXPECT_EQ(general(e.code), e.general) << e.code;
    EXPECT_EQ(logRows(), QStringList{QString::fromUtf8("DC|비급여단가 업데이트|ended")});

    // A second run, from the box or from the DUR-list build, changes nothing.
    site.run("UPDATE selfcd_danga SET bcd_idanga = 0");
    runBox();
    shell::directRunServices().Update_SelfBidanga(f);
    EXPECT_EQ(general("DRUG"), "0");
    EXPECT_EQ(logRows().size(), 1);
}

// A row left open by a run that ended early is no proof: the next run does the work.
TEST_F(SelfBidanga, ARowWithoutItsEndStampRunsAgain) {
    site.run("UPDATE optioninfo SET xpt_base21 = '100', xpt_base20 = '100'");
    priced("DRUG", "3", 1000, 0);
    f.Add_UtilMngr();
    f.Write_UtilMngr("20091215", "DC", "S", {}, {}, {}, {}, QString::fromUtf8("비급여단가 업데이트"));
    runBox();
    EXPECT_EQ(general("DRUG"), "1000");
    EXPECT_EQ(logRows(), QStringList{QString::fromUtf8("DC|비급여단가 업데이트|ended")});
}

TEST_F(SelfBidanga, EmptyPercentageGivesTheOwnPrice) {
    site.run("UPDATE optioninfo SET xpt_base21 = '', xpt_base20 = ''");
    priced("DRUG", "3", 1000, 0);
    priced("FEE", "1", 700, 0);
    runBox();
    EXPECT_EQ(general("DRUG"), "1000");
    EXPECT_EQ(general("FEE"), "700");
}

TEST_F(SelfBidanga, APercentageThatIsNoWholeNumberEndsTheRunAndLeavesNoRunLogRow) {
    site.run("UPDATE optioninfo SET xpt_base21 = '100', xpt_base20 = '12.5'");
    priced("DRUG", "3", 1000, 0);
    f.setChecked("chkSelfBidan", true);
    EXPECT_THROW(shell::btnAddTable2008Click(f), std::exception);
    EXPECT_TRUE(logRows().isEmpty());
    EXPECT_EQ(general("DRUG"), "0");

    // Once the option is mended the task runs.
    site.run("UPDATE optioninfo SET xpt_base20 = '100'");
    runBox();
    EXPECT_EQ(general("DRUG"), "1000");
}

}  // namespace
