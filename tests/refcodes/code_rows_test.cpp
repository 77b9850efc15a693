// Own-code item classes, insurance kinds and the long-term care visit class, through their boxes.
#include "refcodes/code_rows.h"

#include "support/table_shape.h"

#include <gtest/gtest.h>

using namespace testing_support;

namespace {

struct CodeRows : ::testing::Test {
    SiteForm site{{"old_site.sql", "runner_blocks_site.sql"}};
    form::TForm1& f = site.f();
};

TEST_F(CodeRows, ItemClassesElevenAndTwelveMoveToFourteen) {
    runBoxes(f, {"chkHangmok"});
    const QStringList expected = {"S01|01|01|01|01", "S11|14|01|14|01", "S12|14|02|14|02", "S14|14|03|14|03"};
    EXPECT_EQ(site.rows("select * from selfcd order by bsc_code"), expected);
    runBoxes(f, {"chkHangmok"});
    EXPECT_EQ(site.rows("select * from selfcd order by bsc_code"), expected);
}

TEST_F(CodeRows, OnlyTheMissingInsuranceKindsAreAdded) {
    runBoxes(f, {"chkJonginfo"});
    const QStringList expected = {"11|건강보험|Y", "23|차상위(기존)|N", "24|차상위2종|Y", "25|차상위장애(기존)|N"};
    EXPECT_EQ(site.rows("select * from jonginfo order by bji_code"), expected);
    const int mark = site.mark();
    runBoxes(f, {"chkJonginfo"});
    EXPECT_EQ(site.rows("select * from jonginfo order by bji_code"), expected);
    EXPECT_TRUE(site.sent(mark).filter(QRegularExpression("^insert into jonginfo")).isEmpty());

    site.run("delete from jonginfo where bji_code in ('23', '25')");
    runBoxes(f, {"chkJonginfo"});
    EXPECT_EQ(site.rows("select * from jonginfo where bji_code > '20' order by bji_code"),
              (QStringList{"23|차상위1종|Y", "24|차상위2종|Y", "25|차상위2종장애|Y"}));
}

// The visit class is sent on every run; the key refuses it the second time and the run goes on.
TEST_F(CodeRows, LongTermCareVisitClassIsThereOnce) {
    runBoxes(f, {"chkJanggi"});
    const int mark = site.mark();
    runBoxes(f, {"chkJanggi"});
    EXPECT_EQ(site.sent(mark).filter(QRegularExpression("^insert into jin_gubun")).size(), 1);
    EXPECT_EQ(site.rows("select * from jin_gubun order by bjg_code"), (QStringList{"01|외래|Y", "12|시설내 진료|N"}));
    EXPECT_EQ(site.ui.boxTexts(), QStringList(2, QStringLiteral("테이블추가 작업이 끝났습니다.")));
}

// Nothing of boxes 2 and 3 is guarded: a site without the table ends the run there.
TEST_F(CodeRows, WithoutTheirTableTheUnguardedBoxesEndTheRun) {
    for (const char* table : {"selfcd", "jonginfo"}) site.run(QStringLiteral("drop table %1").arg(table));
    for (const char* box : {"chkHangmok", "chkJonginfo"}) {
        SCOPED_TRACE(box);
        f.setChecked(box, true);
        EXPECT_THROW(shell::btnAddTable2008Click(f), std::exception);
        f.setChecked(box, false);
        EXPECT_TRUE(f.gg1.visible);
    }
    EXPECT_TRUE(site.ui.boxes.empty());
}

}  // namespace
