// The health check-up reception kind and tables, through their box.
#include "tables/checkup_tables.h"

#include "shell/runner.h"
#include "support/site_form.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using testing_support::SiteForm;

namespace {

// The four check-up tables the box creates; the test without jin_gubun checks that none of them
// exists after the failed run.
const QStringList kTables = {"health_patient", "health_wch", "health_clinic", "health_paywait"};

// Each test gets a site from old_site.sql plus a jin_gubun table that holds only kind '01', so the
// box finds its kind table and must add kind '99' itself.
struct CheckupTables : ::testing::Test {
    SiteForm site{{"old_site.sql"}};
    form::TForm1& f = site.f();

    void SetUp() override {
        // jin_gubun is where the box writes its reception kind; the test that drops it shows that
        // the run stops before any check-up table is made.
        site.script("CREATE TABLE \"DBA\".\"jin_gubun\" (\"bjg_code\" varchar(2) NOT NULL, \"bjg_name\" varchar(30) NULL,"
                    " \"bjg_use\" varchar(1) NULL DEFAULT 'Y', \"bjg_sort\" smallint NULL DEFAULT 0,"
                    " PRIMARY KEY (\"bjg_code\"));\n"
                    "INSERT INTO jin_gubun VALUES ('01', '일반', 'Y', 1);\n");
    }
    // Ticks chkJonggum only for this call and unticks it afterwards, so a second runBox in one
    // test sends the same box again and nothing stays checked for later runs. It returns what
    // RunOutermost reports, which is false when the run ended on an error.
    bool runBox() {
        f.setChecked("chkJonggum", true);
        const bool ok = f.RunOutermost([&] { shell::btnAddTable2008Click(f); });
        f.setChecked("chkJonggum", false);
        return ok;
    }
    // Reads one column's type, length, nullability and default from syscolumns as a single
    // pipe-joined row, e.g. "varchar|6|Y|<null>". A missing column gives "<missing>", so the
    // failed comparison shows a readable value rather than an empty string.
    QString shape(const QString& table, const QString& column) {
        const QStringList r = site.rows("SELECT coltype, length, nulls, default_value FROM syscolumns "
                                        "WHERE tname = ? AND cname = ?",
                                        {table, column});
        return r.isEmpty() ? QStringLiteral("<missing>") : r.first();
    }
};

// On a fresh site one run adds kind '99' with use 'N' and sort 0, and makes all four tables with
// their column counts, last columns, keys and chosen column shapes.
TEST_F(CheckupTables, FreshSiteGetsTheReceptionKindAndTheFourTables) {
    ASSERT_TRUE(runBox());
    EXPECT_EQ(site.rows("SELECT bjg_code, bjg_name, bjg_use, bjg_sort FROM jin_gubun WHERE bjg_code = '99'"),
              QStringList{"99|Ardeno검진접수|N|0"});
    // Each case pins the column count, the last column (its position shows the column order is
    // kept) and the primary key as primaryKey lists it.
    struct Case {
        const char* table;
        int columns;
        const char* last;
        QStringList key;
    } cases[] = {
        {"health_patient", 28, "hpt_sex", {"hpt_ch_date", "hpt_ptno", "hpt_reg_date", "hpt_seq"}},
        {"health_wch", 22, "hwc_modality", {"hwc_regno", "hwc_seq"}},
        {"health_clinic", 13, "hec_gubun", {"hec_exmnum", "hec_regno", "hec_seq"}},
        {"health_paywait", 10, "hwt_up_date", {"hwt_regno"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        const QStringList cols = site.columns(c.table);
        EXPECT_EQ(cols.size(), c.columns);
        // value() gives an empty string on an empty list, so a table that was never made fails
        // here without an out-of-range access.
        EXPECT_EQ(cols.value(cols.size() - 1), c.last);
        // These expected keys are in alphabetical order; the order in which health_patient's key
        // is declared is checked separately, on the statement text.
        EXPECT_EQ(site.primaryKey(c.table), c.key);
    }
    EXPECT_EQ(shape("health_patient", "hpt_zipCod"), "varchar|6|Y|<null>");
    EXPECT_EQ(shape("health_patient", "hpt_jogubun"), "varchar|2|N|<null>");
    EXPECT_EQ(shape("health_wch", "hwc_reg_date"), "varchar|8|N|<null>");
    EXPECT_EQ(shape("health_clinic", "hec_result"), "varchar|2000|Y|<null>");
    EXPECT_EQ(shape("health_paywait", "hwt_ptno"), "char|15|N|<null>");
    // The declared key order of health_patient (seq, reg_date, ptno, ch_date) can only be seen in
    // the sent statement, and exactly one such statement must have been sent.
    EXPECT_TRUE(site.sent().filter("PRIMARY KEY (\"hpt_seq\",\"hpt_reg_date\",\"hpt_ptno\",\"hpt_ch_date\")").size() == 1);
}

TEST_F(CheckupTables, TheServerNumbersRegistrationsInsideTheFourColumnKey) {
    ASSERT_TRUE(runBox());
    // Both rows are inserted with the same dates and no hpt_seq, so the server must number them
    // inside the key: 1 for P1, then 2 for P2.
    for (const char* ptno : {"P1", "P2"})
        site.exec("INSERT INTO health_patient (hpt_reg_date, hpt_ch_date, hpt_ptno, hpt_exmnum, hpt_regno, hpt_name, "
                  "hpt_jogubun) VALUES ('20111020', '20111020', ?, 1, 1, 'n', '11')",
                  {QString::fromLatin1(ptno)});
    EXPECT_EQ(site.rows("SELECT hpt_seq, hpt_ptno FROM health_patient ORDER BY hpt_seq"), (QStringList{"1|P1", "2|P2"}));
}

// After the site edits row '99', a second run must send no insert into jin_gubun and must leave
// the edited name and use as they are.
TEST_F(CheckupTables, TheReceptionKindIsInsertedOnceAndASiteRowStaysAsItIs) {
    ASSERT_TRUE(runBox());
    site.exec("UPDATE jin_gubun SET bjg_name = '검진', bjg_use = 'Y' WHERE bjg_code = '99'");
    // The mark is taken after the first run, so sent(mark) covers only the statements of the
    // second run.
    const int mark = site.mark();
    ASSERT_TRUE(runBox());
    EXPECT_EQ(site.sent(mark).filter("insert into jin_gubun", Qt::CaseInsensitive), QStringList{});
    EXPECT_EQ(site.rows("SELECT bjg_name, bjg_use FROM jin_gubun WHERE bjg_code = '99'"), QStringList{"검진|Y"});
}

// With jin_gubun gone, runBox returns false, exactly one error box is shown and none of the four
// tables exists.
TEST_F(CheckupTables, WithoutJinGubunTheRunEndsBeforeAnyCheckupTable) {
    site.exec("DROP TABLE jin_gubun");
    EXPECT_FALSE(runBox());
    EXPECT_EQ(site.ui.count(platform::MsgType::Error), 1);
    for (const QString& t : kTables) EXPECT_FALSE(site.hasTable(t)) << t.toStdString();
}

TEST_F(CheckupTables, TablesInUseStayAndEmptyOnesAreMadeAgain) {
    // health_paywait has a different shape but holds a row, so it must stay; health_clinic is
    // empty, so it must be made again with its full 13 columns.
    site.script("CREATE TABLE \"DBA\".\"health_paywait\" (\"hwt_regno\" integer NOT NULL, \"hwt_memo\" varchar(10) NULL,"
                " PRIMARY KEY (\"hwt_regno\"));\n"
                "INSERT INTO health_paywait VALUES (7, 'kept');\n"
                "CREATE TABLE \"DBA\".\"health_clinic\" (\"hec_regno\" integer NOT NULL, PRIMARY KEY (\"hec_regno\"));\n");
    QStringList seen;
    // A caption counts only while lbl_info, lblOneJackup and lblToolJackup all show the same text,
    // so captions set on a single label are not recorded.
    site.ui.onProcessMessages = [&] {
        if (f.lbl_info.caption == f.lblOneJackup.caption && f.lbl_info.caption == f.lblToolJackup.caption)
            seen << f.lbl_info.caption;
    };
    ASSERT_TRUE(runBox());
    site.ui.onProcessMessages = nullptr;
    EXPECT_EQ(site.columns("health_paywait"), (QStringList{"hwt_regno", "hwt_memo"}));
    EXPECT_EQ(site.value("SELECT hwt_memo FROM health_paywait"), "kept");
    EXPECT_EQ(site.columns("health_clinic").size(), 13);
    // Message processing can fire many times during one step, so duplicates are removed. The
    // filter keeps the check-up captions in the order they first appeared; kept tables show theirs
    // too.
    seen.removeDuplicates();
    EXPECT_EQ(seen.filter("종합검진"), (QStringList{"종합검진 대상자 인적정보  작업을 진행중 입니다. ",
                                                   "종합검진 대상자 Order Table 작업을 진행중 입니다. ",
                                                   "종합검진 검진결과 작업을 진행중 입니다. ",
                                                   "종합검진 수납대기 작업을 진행중 입니다. "}));
}

}  // namespace
