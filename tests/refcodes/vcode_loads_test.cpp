// The V-code loads of 2009 and 2011 through their boxes.
#include "refcodes/vcode_loads.h"

#include "refcodes/sang_site.h"

#include <gtest/gtest.h>

namespace {

using testing_support::SangSite;

QString u(const char* s) { return QString::fromUtf8(s); }

TEST(VcodeLoads, VCode200905AddsItsRangesWithoutItsFileAndAssigns) {
    SangSite site;
    site.runBoxes({"chk_VCode200905"});
    EXPECT_EQ(site.warnings(),
              (QStringList{u("sangvcode 관련된 파일이 없습니다."), SangSite::runnerUndone({"sangvcode20090520.dat"})}));
    const QStringList added = site.rows(
        "SELECT bvc_code, bvc_name, bvc_rate, bvc_s1, bvc_e1 FROM vcode WHERE bvc_seq > 4 ORDER BY bvc_seq");
    ASSERT_EQ(added.size(), 18);
    EXPECT_EQ(added.first(), u("V232|지중해빈혈|20|D56|D569"));
    EXPECT_EQ(added[4], u("V127|심근질환|20|I420|I425"));
    EXPECT_EQ(added.last(), u("V245|여린엑스 증후군|20|Q992|Q992"));
    // Update_Vcode follows: the new V127 range reaches I425, the fixed range stops at I4249.
    EXPECT_EQ(site.national("I425"), "V127|<null>");
    EXPECT_EQ(site.national("D569"), "V232|<null>");
    EXPECT_EQ(site.f().lbl_info.caption, u("청구상병테이블 작업을 진행중 입니다. "));

    // The run left its list undone: its next start, with the list, does that and adds no row
    // twice. A run after one that ended adds them again; the V-codes stay the same.
    site.sampleFile("sangvcode20090520.dat");
    site.runBoxes({"chk_VCode200905"});
    EXPECT_EQ(site.value("SELECT count(*) FROM vcode WHERE bvc_code = 'V245'"), "1");
    site.runBoxes({"chk_VCode200905"});
    EXPECT_EQ(site.value("SELECT count(*) FROM vcode WHERE bvc_code = 'V245'"), "2");
    EXPECT_EQ(site.national("I425"), "V127|<null>");
}

TEST(VcodeLoads, VCode200905OnThe2009ShapeInsertsNothingAndShowsNothing) {
    SangSite site;
    site.sampleFile("sangvcode20090520.dat");
    site.sampleFile("vcode20090701.dat");
    site.runBoxes({"chk_VCode200907"});
    EXPECT_TRUE(site.warnings().isEmpty());
    EXPECT_EQ(site.rows("SELECT bvc_seq, bvc_code, bvc_s1, bvc_e1, bvc_sdate FROM vcode ORDER BY bvc_seq"),
              QStringList({"1|V232|D56|D569|20090701", "2|V127|I420|I425|20090701"}));
    EXPECT_EQ(site.rows("SELECT bsv_code, bsv_vcode FROM sangvcode"), QStringList{"E700|V123"});

    site.runBoxes({"chk_VCode200905"});
    EXPECT_TRUE(site.warnings().isEmpty());
    EXPECT_EQ(site.value("SELECT count(*) FROM vcode"), "2");
    EXPECT_EQ(site.national("D560"), "V232|<null>");
    EXPECT_EQ(site.national("E701", u("이름가")), "|<null>");   // the reloaded list lacks E701
}

TEST(VcodeLoads, VCode2011ReloadsBothAndAssignsBy2011Rules) {
    SangSite site;
    site.sampleFile("vcode201101.dat");
    site.sampleFile("sangvcode20110101.dat");
    site.runBoxes({"chkVCode2011"});
    EXPECT_TRUE(site.warnings().isEmpty());
    EXPECT_EQ(site.value("SELECT count(*) FROM vcode"), "3");
    EXPECT_EQ(site.national("G700"), "V193|<null>");      // V194 of the range becomes V193
    EXPECT_EQ(site.national("I425"), "|<null>");          // no range now, and none before
    EXPECT_EQ(site.national("Z999"), "V888|<null>");      // no rule: kept
    EXPECT_EQ(site.national("E700", u("고전적 페닐케톤뇨증")), "V123|Y");
    EXPECT_EQ(site.national("E701", u("이름가")), "|<null>");
    EXPECT_EQ(site.own("S-G700"), "V193|");
    EXPECT_EQ(site.own("E700"), "|Y");
}

TEST(VcodeLoads, VCode2011WithoutFilesStillAssigns) {
    SangSite site;
    site.runBoxes({"chkVCode2011"});
    EXPECT_EQ(site.warnings().size(), 3);   // the two files and the runner's end box
    EXPECT_EQ(site.national("G700"), "V193|<null>");
    EXPECT_EQ(site.national("E701", u("이름나")), "V112|Y");
}

}  // namespace
