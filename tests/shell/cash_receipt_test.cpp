/*
 * Checks two cash-receipt operations against a seeded site. shell::paymentadd sets each payment
 * addition's cash_resgu from the length of its receipt number. shell::UpdateCashresgu carries kind
 * 2 into the matching cash payment. Each test seeds rows through pay, runs the operation twice to
 * show a repeat changes nothing, and reads results back as '|'-joined rows.
 */
#include "shell/cash_receipt.h"

#include "fixtures/site_fixture.h"

#include <gtest/gtest.h>

using testing_support::Site;

namespace {

struct CashReceipt : ::testing::Test {
    Site site;
    form::TForm1& f = site.f();
    // A payment addition and, when `withCash`, its cash payment, keyed by patient number.
    void pay(const char* ptno, const QVariant& resno, const QVariant& resgu, const QVariant& cashno,
             bool withCash = true) {
        // The four placeholders take ptno, resno, resgu and cashno in that order; every other
        // column is the same for each row.
        site.run("INSERT INTO paymentadd VALUES ('20111001', ?, 1, '01', 'IM', '20111001', '20111001', 1, ?, ?, ?)",
                 {ptno, resno, resgu, cashno});
        if (withCash)
            site.run("INSERT INTO cash VALUES ('20111001', ?, 1, '01', 'IM', '20111001', '20111001', 1, '0', '')",
                     {ptno});
    }
};

TEST_F(CashReceipt, KindFollowsTheLengthOfTheReceiptNumber) {
    // Only the ten-digit numbers end as kind 3; nine and eleven digits both become 0, as the
    // expected rows show.
    pay("p9", "123456789", "9", "C1");
    pay("p10", "1234567890", "9", "C2");
    pay("p11", "12345678901", "9", "C3");
    pay("q'10", "0101234567", "9", "C4");         // a quote in a key value travels as a value
    pay("empty", "1234567890", "9", "");          // no cash number: kind kept
    pay("null", "1234567890", "9", QVariant());   // missing cash number: kind kept
    for (int run = 0; run < 2; ++run) {   // the second run changes nothing more
        shell::paymentadd(f);
        EXPECT_EQ(site.rows("SELECT ptno, cash_resgu FROM paymentadd ORDER BY ptno"),
                  (QStringList{"empty|9", "null|9", "p10|3", "p11|0", "p9|0", "q'10|3"}));
    }
    EXPECT_TRUE(f.qry_tmp.SQL.isEmpty());
    EXPECT_TRUE(f.Query1.SQL.isEmpty());
}

TEST_F(CashReceipt, KindTwoIsCopiedIntoTheMatchingCashPaymentOnly) {
    pay("a", "1234567890", "2", "C1");
    pay("b", "999", "3", "C2");
    // Passing false leaves this addition without a cash row, and the expected list shows that none
    // is created for it.
    pay("orphan", "555", "2", "C3", false);
    for (int run = 0; run < 2; ++run) {
        shell::UpdateCashresgu(f);
        EXPECT_EQ(site.rows("SELECT ptno, cash_resgu, resno FROM cash ORDER BY ptno"),
                  (QStringList{"a|2|1234567890", "b|0|"}));
    }
}

TEST_F(CashReceipt, AMissingTableEndsTheOperationWithTheError) {
    site.run("DROP TABLE cash");
    pay("a", "1234567890", "2", "C1", false);
    // The payment addition exists but the cash table is gone, so the update raises db::Error
    // instead of skipping, and DqSelf is left with no SQL text.
    EXPECT_THROW(shell::UpdateCashresgu(f), db::Error);
    EXPECT_TRUE(f.DqSelf.SQL.isEmpty());
}

}  // namespace
