/*
 * Tests the chkDur_Prescno box against a dur_prescno table prepared in an older shape. When that
 * table is empty, a run replaces it with the full columns, a four-column primary key and the
 * dur_prescno_idx1 index, and shows its text on two labels. When it holds a row, the table, its
 * columns and its data stay as they were, and no statement naming the index is sent. runBox ticks
 * the box, clicks the add-table handler and unticks it. indexes reads the index names through a
 * table opened on the form's Db2002 connection.
 */
#include "tables/dur_prescno.h"

#include "shell/runner.h"
#include "support/site_form.h"

#include <gtest/gtest.h>

using testing_support::SiteForm;

namespace {

class DurPrescno : public ::testing::Test {
protected:
    void runBox() {
        f.setChecked("chkDur_Prescno", true);
        shell::btnAddTable2008Click(f);
        f.setChecked("chkDur_Prescno", false);
    }
    QStringList indexes() {
        db::Table t(&f.Db2002);
        t.tableName = "dur_prescno";
        t.open();
        return t.indexNames();
    }
    SiteForm site;
    // Declared after site so that site exists when f is bound to its form.
    form::TForm1& f = site.f();
};

TEST_F(DurPrescno, EmptyOldShapeIsCreatedAnewWithKeyDefaultAndIndex) {
    site.exec("create table dur_prescno (odn_regno integer not null, odn_old char(1) null, primary key (odn_regno))");
    f.lblToolJackup.caption = "before";
    runBox();
    EXPECT_EQ(site.columns("dur_prescno"),
              (QStringList{"odn_regno", "odn_kind", "odn_ch_date", "odn_ptno", "odn_medroom", "odn_kwa",
                           "odn_presc_seq", "odn_gubun"}));
    // The key columns are listed sorted, as primaryKey returns them.
    EXPECT_EQ(site.primaryKey("dur_prescno"), (QStringList{"odn_ch_date", "odn_kind", "odn_kwa", "odn_regno"}));
    EXPECT_TRUE(indexes().contains("dur_prescno_idx1"));
    site.exec("insert into dur_prescno (odn_regno, odn_kind, odn_ch_date, odn_ptno, odn_kwa) "
              "values (1, '01', '20110401', '0000001', '01')");
    // odn_presc_seq was not given and reads back empty.
    EXPECT_EQ(site.value("select odn_presc_seq from dur_prescno"), "");
    EXPECT_EQ(f.lbl_info.caption, QStringLiteral("처방전간 DUR 발급번호 테이블 작업을 진행중 입니다. "));
    EXPECT_EQ(f.lblOneJackup.caption, f.lbl_info.caption);
    EXPECT_EQ(f.lblToolJackup.caption, "before");
}

TEST_F(DurPrescno, TableWithRowsIsUntouchedAndGetsNoIndex) {
    site.exec("create table dur_prescno (odn_regno integer not null, odn_ch_date varchar(8) null, primary key (odn_regno))");
    site.exec("insert into dur_prescno values (1, '20110401')");
    const int mark = site.mark();
    runBox();
    EXPECT_EQ(site.columns("dur_prescno"), (QStringList{"odn_regno", "odn_ch_date"}));
    EXPECT_FALSE(indexes().contains("dur_prescno_idx1"));
    EXPECT_TRUE(site.sent(mark).filter("dur_prescno_idx1").isEmpty());
}

}  // namespace
