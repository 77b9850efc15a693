#include "prices/batch_writes.h"

#include "support/site_form.h"

#include <gtest/gtest.h>

using testing_support::SiteForm;

namespace {

// Two texts are equal for the server exactly when their folded forms are: ASCII letters fold,
// no other character does.
TEST(ServerEqual, AgreesWithTheFoldedTexts) {
    const struct {
        const char* a;
        const char* b;
        bool equal;
    } cases[] = {
        {"K001", "K001", true},   {"k001", "K001", true},  {"AbZ", "aBz", true},     {"", "", true},
        {"K001", "K002", false},  {"K001", "K0011", false}, {"K001", "", false},     {"@", "`", false},
        {"[", "{", false},        {"가A", "가a", true},     {"가", "각", false},     {"É", "é", false},
        {"Ä1", "ä1", false},      {"\xEF\xBC\xA1", "\xEF\xBD\x81", false},   // full-width A and a
    };
    for (const auto& c : cases) {
        const QString a = QString::fromUtf8(c.a), b = QString::fromUtf8(c.b);
        SCOPED_TRACE(QStringLiteral("%1 / %2").arg(a, b).toStdString());
        EXPECT_EQ(prices::ServerEqual(a, b), c.equal);
        EXPECT_EQ(prices::ServerFolded(a) == prices::ServerFolded(b), c.equal);
    }
}

// Updates of several sizes, columns and filters one after another: each writes its own rows,
// finding a key as the column's own "=" does (in any case of its letters).
TEST(UpdateRows, EachShapeWritesItsRowsByTheColumnsCompare) {
    SiteForm site{{"prices_site.sql"}};
    site.script(QStringLiteral(R"(
insert into selfcd_danga values ('A', 'FA', '20110101', '1', 900, 950, 0, '', '', 0);
insert into selfcd_danga values ('B', 'FB', '20110101', '1', 900, 950, 0, '', '', 0);
insert into selfcd_danga values ('C', 'FC', '20110101', '1', 900, 950, 0, '', '', 0);
insert into selfcd_danga values ('C', 'FC', '20120101', '1', 900, 950, 7, '', '', 0);
)"));
    db::Query& q = site.f().adoQry;
    const QStringList keys{"bcd_code", "bcd_edi", "bcd_date"};
    auto rows = [&] {
        return site.rows("select bcd_code, bcd_date, bcd_danga, bcd_idanga from selfcd_danga order by bcd_code, bcd_date");
    };

    prices::UpdateRows(q, "selfcd_danga", "bcd_danga", keys,
                       {{"a", "fa", "20110101", "1000"}, {"B", "FB", "20110101", "1001"}});
    EXPECT_EQ(rows(), QStringList({"A|20110101|1000|950", "B|20110101|1001|950", "C|20110101|900|950",
                                   "C|20120101|900|950"}));

    // The same size and column again, with other rows and values.
    prices::UpdateRows(q, "selfcd_danga", "bcd_danga", keys,
                       {{"C", "FC", "20110101", "1100"}, {"c", "fC", "20120101", "1200"}});
    // Another size; a key no row has changes nothing.
    prices::UpdateRows(q, "selfcd_danga", "bcd_idanga", keys,
                       {{"A", "FA", "20110101", "10"}, {"B", "FB", "20110101", "20"}, {"X", "FX", "20110101", "30"}});
    EXPECT_EQ(rows(), QStringList({"A|20110101|1000|10", "B|20110101|1001|20", "C|20110101|1100|950",
                                   "C|20120101|1200|950"}));

    // The same size with a filter, then without it: the filter holds only where it is given.
    prices::UpdateRows(q, "selfcd_danga", "bcd_idanga", keys, {{"C", "FC", "20110101", "1"}, {"C", "FC", "20120101", "2"}},
                       {"   AND bcd_outkum = 0"});
    EXPECT_EQ(rows()[3], "C|20120101|1200|950");
    EXPECT_EQ(rows()[2], "C|20110101|1100|1");
    prices::UpdateRows(q, "selfcd_danga", "bcd_idanga", keys, {{"C", "FC", "20110101", "3"}, {"C", "FC", "20120101", "4"}});
    EXPECT_EQ(rows()[2], "C|20110101|1100|3");
    EXPECT_EQ(rows()[3], "C|20120101|1200|4");
}

}  // namespace
