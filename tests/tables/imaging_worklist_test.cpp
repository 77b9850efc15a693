// The PACS modality worklist, through its box.
#include "tables/imaging_worklist.h"
#include "tables/imaging_tables.h"

#include "support/table_shape.h"

#include <gtest/gtest.h>

using namespace testing_support;

namespace {

struct ImagingWorklist : ::testing::Test {
    SiteForm site{{"old_site.sql"}};
    form::TForm1& f = site.f();
    QMap<QString, QStringList> shapes = expectedShapes("runner_block_shapes.txt");
};

TEST_F(ImagingWorklist, MissingWorklistComesWithItsIndexAndTheTextOnTwoLabels) {
    f.lblOneJackup.caption = "before";
    const int mark = site.mark();
    runBoxes(f, {"chkPacs_Infinity"});
    EXPECT_EQ(tableShape(site, "mwl"), shapes["mwl"]);
    EXPECT_EQ(site.f().Db2002.tableNames().filter(QRegularExpression("^(DBA\\.)?mwl$")).size(), 1);   // its case kept
    EXPECT_EQ(indexesOf(site, "mwl"), QStringList{"mwl_idx1|TRIGGER_DTTM ASC,PATIENT_ID ASC|Non-unique"});
    EXPECT_TRUE(site.sent(mark).filter(QRegularExpression("^drop table")).isEmpty());
    EXPECT_EQ(f.lbl_info.caption, QStringLiteral("PACS 테이블을 생성중입니다. "));
    EXPECT_EQ(f.lblToolJackup.caption, f.lbl_info.caption);
    EXPECT_EQ(f.lblOneJackup.caption, "before");

    const QStringList before = snapshot(site);
    runBoxes(f, {"chkPacs_Infinity"});
    EXPECT_EQ(snapshot(site), before);
}

// A worklist that exists, empty or not, is not touched: it gets no index from this box.
TEST_F(ImagingWorklist, AnExistingWorklistStaysWithoutTheIndex) {
    site.run(tables::mwlCreateText());
    const int mark = site.mark();
    runBoxes(f, {"chkPacs_Infinity"});
    EXPECT_TRUE(indexesOf(site, "mwl").isEmpty());
    EXPECT_TRUE(site.sent(mark).filter(QRegularExpression("^(drop|CREATE)", QRegularExpression::CaseInsensitiveOption))
                    .isEmpty());
    EXPECT_EQ(tableShape(site, "mwl"), shapes["mwl"]);
}

}  // namespace
