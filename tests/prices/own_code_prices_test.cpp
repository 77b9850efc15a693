#include "prices/own_code_prices.h"

#include "support/site_form.h"

#include <gtest/gtest.h>

using prices::GeneralPrice;
using prices::NoEarlierRow;
using testing_support::SiteForm;

namespace {

struct RuleCase {
    const char* what;
    const char* listPrice;
    bool earlier;
    int64_t earlierGeneral;
    const char* rule;
    const char* rate;
    NoEarlierRow noEarlier;
    const char* expected;
};

TEST(GeneralPriceRule, TableOfCases) {
    const NoEarlierRow list = NoEarlierRow::ListPrice, zero = NoEarlierRow::GeneralZero;
    const RuleCase cases[] = {
        {"rule 2 with a rate", "1000", true, 1100, "2", "110", zero, "1100"},
        {"rule 2 rounds half away from zero", "1235", true, 300, "2", "50", zero, "618"},
        {"fee example: 500.5", "1001", true, 300, "2", "50", zero, "501"},
        {"rule 2 rounds down below the half", "1001", true, 300, "2", "33", zero, "330"},
        {"rule 2, list price 0", "0", true, 300, "2", "110", zero, "0"},
        {"rule 1 takes the list price", "950", true, 1100, "1", "110", zero, "950"},
        {"rule 0 keeps the earlier general price", "950", true, 1100, "0", "110", zero, "1100"},
        {"an empty rule keeps it", "950", true, 1100, "", "", zero, "1100"},
        {"' 2' is not rule 2", "950", true, 1100, " 2", "110", zero, "1100"},
        {"'02' is not rule 2", "950", true, 1100, "02", "110", zero, "1100"},
        {"earlier general 0 under rule 0", "950", true, 0, "0", "110", zero, "0"},
        {"earlier general 0 under rule 1", "950", true, 0, "1", "110", zero, "0"},
        {"earlier general 0 under rule 2", "950", true, 0, "2", "110", zero, "0"},
        {"no earlier row reads as 0", "950", false, 0, "2", "110", zero, "0"},
        {"no earlier row, drug conversion, rule 2", "950", false, 0, "2", "110", list, "1045"},
        {"no earlier row, drug conversion, rule 0", "950", false, 0, "0", "110", list, "950"},
        {"no earlier row, drug conversion, empty rule", "950", false, 0, "", "", list, "950"},
        {"earlier row, drug conversion, rule 0", "950", true, 1100, "0", "", list, "1100"},
        {"beyond 32 bits in the product", "30000000", true, 1, "2", "150", zero, "45000000"},
    };
    for (const RuleCase& c : cases)
        EXPECT_EQ(GeneralPrice(c.listPrice, c.earlier, c.earlierGeneral, c.rule, c.rate, c.noEarlier),
                  QString::fromLatin1(c.expected))
            << c.what;
}

TEST(GeneralPriceRule, RateThatIsNoWholeNumberIsAnErrorOnlyWhereTheRuleNeedsIt) {
    for (const char* rate : {"", "abc", "1.5", "11 0"})
        EXPECT_THROW(GeneralPrice("1000", true, 1100, "2", rate, NoEarlierRow::GeneralZero), form::RunError) << rate;
    EXPECT_EQ(GeneralPrice("1000", true, 1100, "1", "abc", NoEarlierRow::GeneralZero), "1000");
    try {
        GeneralPrice("1000", true, 1100, "2", "abc", NoEarlierRow::GeneralZero);
    } catch (const form::RunError& e) {
        EXPECT_EQ(e.text(), QStringLiteral("일반단가 비율 'abc'은(는) 정수가 아닙니다."));
    }
}

TEST(WholeNumbers, RowValuesReadEmptyAsZeroSettingsDoNot) {
    EXPECT_EQ(prices::RowNumber("", "x"), 0);
    EXPECT_EQ(prices::RowNumber(" 12", "x"), 12);
    EXPECT_EQ(prices::RowNumber("-5", "x"), -5);
    EXPECT_THROW(prices::RowNumber("12a", "x"), form::RunError);
    EXPECT_THROW(prices::SettingNumber("", "x"), form::RunError);
    EXPECT_EQ(prices::SettingNumber("110", "x"), 110);
}

class OwnCodePrices : public ::testing::Test {
protected:
    SiteForm site{{"prices_site.sql"}};
};

TEST_F(OwnCodePrices, SettingsComeFromTheNewestOptionRowNotAfterToday) {
    prices::Read_PriceSettings(site.f());
    EXPECT_EQ(site.f().GeneralPriceRule, "2");
    EXPECT_EQ(site.f().SugaRate, "50");
    EXPECT_EQ(site.f().YakaRate, "110");

    site.f().Today = "20071231";
    prices::Read_PriceSettings(site.f());
    EXPECT_TRUE(site.f().GeneralPriceRule.isEmpty());
    EXPECT_TRUE(site.f().SugaRate.isEmpty());
    EXPECT_TRUE(site.f().YakaRate.isEmpty());
}

TEST_F(OwnCodePrices, PriceRowAtTheDateAndTheEarlierOne) {
    site.script(R"(
insert into selfcd_danga values ('S1', 'E1', '20100101', '1', 1000, 1100, NULL, '0.00', '급여', 1000);
insert into selfcd_danga values ('S1', 'E1', '20110101', '1', 900, 990, 5, '0.00', '급여', 900);
insert into selfcd_danga values ('S1', 'E2', '20090101', '1', 1, 1, 0, '0.00', '', 1);
)");
    const prices::PriceRow at = prices::PriceRowAt(site.f().qry_tmp, "S1", "E1", "20110101");
    EXPECT_TRUE(at.found);
    EXPECT_EQ(at.danga, "900");
    EXPECT_EQ(at.outkum, "5");
    EXPECT_FALSE(prices::PriceRowAt(site.f().qry_tmp, "S1", "E1", "20110102").found);

    const prices::PriceRow e = prices::EarlierPriceRow(site.f().qry_tmp, "S1", "E1", "20110101");
    EXPECT_EQ(e.date, "20100101");
    EXPECT_EQ(e.outkum, "");   // a null reads as the empty text
    EXPECT_EQ(prices::EarlierPriceRow(site.f().qry_tmp, "S1", "E1", "20111231").date, "20110101");
    EXPECT_FALSE(prices::EarlierPriceRow(site.f().qry_tmp, "S1", "E1", "20100101").found);
}

TEST_F(OwnCodePrices, FilterFollowsTheNonCoveredBoxAndIlbanKeepsGeneralPrices) {
    form::TForm1& f = site.f();
    EXPECT_TRUE(f.checked("chk_Notdemand"));   // ticked when the window opens
    EXPECT_EQ(prices::OwnCodeFilter(f, "3", prices::Mark::NotEmpty),
              QStringList({" WHERE bsc_gubun2 = '3' ", "   AND NOT(bsc_edi = '' OR bsc_edi IS NULL)",
                           "   AND NOT(bsc_jaedivchk ='' OR bsc_jaedivchk IS NULL)", "   AND bsc_gubun3 = '0'"}));
    f.setChecked("chk_Notdemand", false);
    EXPECT_EQ(prices::OwnCodeFilter(f, "5", prices::Mark::Any, false),
              QStringList({"   AND bsc_gubun2 = '5' ", "   AND NOT(bsc_edi = '' OR bsc_edi IS NULL)"}));
    EXPECT_EQ(prices::UpdateFilter(f, prices::Mark::Follows), QStringList({"   AND bsc_jaedivchk = 'Y'"}));

    f.GeneralPriceRule = "2";
    EXPECT_EQ(prices::RuleInForce(f), "2");
    f.setChecked("chk_ilban", true);
    EXPECT_EQ(prices::RuleInForce(f), "0");
}

TEST_F(OwnCodePrices, PurchaseTest) {
    site.exec("insert into purchase values ('E1', '20110101', '11100011')");
    prices::PurchaseTest bought(site.f());
    EXPECT_TRUE(bought("E1"));
    EXPECT_FALSE(bought("E2"));
    site.exec("drop table purchase");
    prices::PurchaseTest none(site.f());
    EXPECT_FALSE(none("E1"));
}

}  // namespace
