// The eye-test, nutrition and physiotherapy order tables.
#include "tables/room_order_tables.h"

#include "clinical_definitions.h"
#include "shell/runner.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using testing_support::SiteForm;

namespace {

struct RoomOrders : ::testing::Test {
    SiteForm site{{"old_site.sql", "tables_jiwon_site.sql"}};
    form::TForm1& f = site.f();

    void runBoxes(std::initializer_list<const char*> boxes) {
        for (const char* b : boxes) f.setChecked(b, true);
        shell::btnAddTable2008Click(f);
        for (const char* b : boxes) f.setChecked(b, false);
    }
};

TEST_F(RoomOrders, EmptySiteGetsTablesIndexKeysAndRows) {
    qputenv("TAVIX_PGFILE_FOOD", "FoodSite.exe");
    runBoxes({"chkJiwon", "chkSight", "chkMuliInfo", "chkYoungyang"});
    qunsetenv("TAVIX_PGFILE_FOOD");
    testing_support::expectDefined(site, {"waitsight", "sightch", "jiwn_foodself", "waitfood", "foodch", "ptch"});
    EXPECT_EQ(site.columns("sightch").size(), 127);
    EXPECT_EQ(site.rows("select iname, colnames from sysindexes where tname = 'sightch'"),
              QStringList{"sightch_idx1|jsc_ptno ASC"});
    EXPECT_EQ(testing_support::foreignKeysOf(site, "sightch"),
              QStringList{"waitsight_fk1>waitsight:jsc_regno IS jsw_regno,jsc_ch_date IS jsw_ch_date,jsc_ord_seq IS jsw_ord_seq"});
    EXPECT_EQ(testing_support::foreignKeysOf(site, "foodch"),
              QStringList{"waitfood_fk1>waitfood:jfc_regno IS jfw_regno,jfc_ch_date IS jfw_ch_date,jfc_gu IS jfw_gu,"
                          "jfc_ord_seq IS jfw_ord_seq"});
    EXPECT_EQ(testing_support::foreignKeysOf(site, "ptch"),
              QStringList{"waitpt_fk1>waitpt:jpc_regno IS jpw_regno,jpc_ch_date IS jpw_ch_date,jpc_ord_seq IS jpw_ord_seq"});
    EXPECT_EQ(site.rows("select xpg_class, xpg_sclass, xpg_name, xpg_explain, xpg_file, xpg_part from pg_id "
                        "where xpg_class = '41' order by xpg_sclass"),
              (QStringList{QStringLiteral("41|00|영양실|식이처방 조회 및 마감/통계관리||2"),
                           QStringLiteral("41|01||식이처방 조회 및 마감/통계관리|FoodSite.exe|2")}));

    site.run("INSERT INTO jiwn_foodself (jfs_code, jfs_kind, jfs_fdate, jfs_name) VALUES ('F1', '01', '20110101', 'rice')");
    EXPECT_EQ(site.value("select jfs_tdate from jiwn_foodself"), "99991231");
    site.run("INSERT INTO waitsight (jsw_regno, jsw_kind, jsw_reg_date, jsw_ch_date, jsw_ptno, jsw_medroom, jsw_kwa, "
             "jsw_ord_seq, jsw_ord_date, jsw_name, jsw_resno, jsw_yage, jsw_jo_gubun) "
             "VALUES (1, '01', '20111020', '20111020', 'P1', '001', '01', 1, '20111020', 'n', '1', 30, '00')");
    EXPECT_FALSE(site.value("select jsw_reg_time from waitsight").isEmpty());
    EXPECT_EQ(site.value("select jsw_sight_uid || '/' || jsw_iwgu from waitsight"), "/");
}

TEST_F(RoomOrders, ASecondRunChangesNothing) {
    runBoxes({"chkJiwon", "chkSight", "chkMuliInfo", "chkYoungyang"});
    site.run("INSERT INTO waitfood (jfw_regno, jfw_reg_date, jfw_ch_date, jfw_ptno, jfw_gu, jfw_ord_seq, jfw_name, "
             "jfw_resno, jfw_yage, jfw_jo_gubun) VALUES (1, '20111020', '20111020', 'P1', 1, 1, 'n', '1', 30, '00')");
    site.run("INSERT INTO foodch (jfc_regno, jfc_ch_date, jfc_ptno, jfc_gu, jfc_ord_seq, jfc_seq, jfc_kcode, jfc_code, "
             "jfc_name) VALUES (1, '20111020', 'P1', 1, 1, 1, 'K', 'C', 'rice')");
    site.run("INSERT INTO jiwn_foodself (jfs_code, jfs_kind, jfs_fdate, jfs_name) VALUES ('F1', '01', '20110101', 'rice')");
    EXPECT_EQ(site.value("select jfc_cnt from foodch"), "1");
    const int mark = site.mark();
    runBoxes({"chkYoungyang"});
    EXPECT_TRUE(site.sent(mark).filter(QRegularExpression("^(drop|CREATE)")).isEmpty());
    EXPECT_EQ(site.value("select count(*) from pg_id where xpg_class = '41'"), "2");
    EXPECT_EQ(site.value("select count(*) from foodch"), "1");
    EXPECT_EQ(site.ui.count(platform::MsgType::Error), 0);
}

TEST_F(RoomOrders, AnEmptyOrderTableIsMadeAnewUnderAFilledWorkList) {
    runBoxes({"chkSight"});
    site.run("INSERT INTO waitsight (jsw_regno, jsw_kind, jsw_reg_date, jsw_ch_date, jsw_ptno, jsw_medroom, jsw_kwa, "
             "jsw_ord_seq, jsw_ord_date, jsw_name, jsw_resno, jsw_yage, jsw_jo_gubun) "
             "VALUES (1, '01', '20111020', '20111020', 'P1', '001', '01', 1, '20111020', 'n', '1', 30, '00')");
    site.run("DROP TABLE sightch");
    site.run("CREATE TABLE \"DBA\".\"sightch\" (\"jsc_regno\" integer NOT NULL, PRIMARY KEY (\"jsc_regno\"))");
    const int mark = site.mark();
    runBoxes({"chkSight"});
    EXPECT_EQ(site.columns("sightch").size(), 127);
    EXPECT_EQ(site.value("select count(*) from sysindexes where tname = 'sightch'"), "1");
    EXPECT_EQ(testing_support::foreignKeysOf(site, "sightch").size(), 1);
    EXPECT_EQ(site.sent(mark).filter(QRegularExpression("^drop table waitsight")).size(), 0);
    EXPECT_EQ(site.value("select count(*) from waitsight"), "1");
}

}  // namespace
