/*
 * Checks the year-end receipt task behind chkYearVou. A receipt head table that holds rows keeps
 * its shape, while the line table is created with a five-column key. A head table made fresh fills
 * its save time and amounts by default.
 */
#include "tables/yearend_receipt.h"

#include "shell/runner.h"
#include "support/site_form.h"

#include <QTime>
#include <gtest/gtest.h>

using testing_support::SiteForm;

namespace {

class YearEndReceipt : public ::testing::Test {
protected:
    void runBox() {
        f.setChecked("chkYearVou", true);
        shell::btnAddTable2008Click(f);
        f.setChecked("chkYearVou", false);
    }
    SiteForm site;
    form::TForm1& f = site.f();
};

TEST_F(YearEndReceipt, HeadsWithRowsStayAndMissingLinesAreCreated) {
    site.exec("create table vou_yearmt (vmt_ptno varchar(15) not null, primary key (vmt_ptno))");
    site.exec("insert into vou_yearmt values ('0000001')");
    runBox();
    // The head table with a row keeps its single column.
    EXPECT_EQ(site.columns("vou_yearmt"), QStringList{"vmt_ptno"});
    const QStringList cols = site.columns("vou_yeardt");
    ASSERT_EQ(cols.size(), 14);
    EXPECT_EQ(cols.last(), "vdt_tmpkum2");
    EXPECT_EQ(site.primaryKey("vou_yeardt"),
              (QStringList{"vdt_jindate", "vdt_mngrno", "vdt_prndate", "vdt_ptno", "vdt_seq"}));
    for (form::Label* l : {&f.lbl_info, &f.lblOneJackup, &f.lblToolJackup})
        EXPECT_EQ(l->caption, QStringLiteral("연말영수증 발급테이블 작업을 진행중 입니다. "));
}

TEST_F(YearEndReceipt, AHeadWithoutSaveTimeGetsTheServersTimeAndZeroAmounts) {
    runBox();
    ASSERT_EQ(site.columns("vou_yearmt").size(), 18);
    // The insert names no amount or save time, so both come from column defaults.
    site.exec("insert into vou_yearmt (vmt_ptno, vmt_prndate, vmt_seq, vmt_mngrno) values ('0000001', '20111231', 1, '1')");
    EXPECT_EQ(site.value("select vmt_gongjekum from vou_yearmt"), "0");
    // Only the first eight characters are parsed as a time, so any server time passes.
    EXPECT_TRUE(QTime::fromString(site.value("select vmt_save_time from vou_yearmt").left(8), "HH:mm:ss").isValid());
}

}  // namespace
