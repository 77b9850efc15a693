// The DRG tariff tables of 2008, reloaded from their data files through their box.
#include "refcodes/drg_tariffs.h"

#include "support/table_shape.h"

#include <gtest/gtest.h>

using namespace testing_support;

namespace {

const QString kData = QStringLiteral("C:\\Tavix\\Db\\Data\\");
const QString kCalWarning = QStringLiteral("DRG 관련된 파일(ydrgcal20080101.dat)이 없습니다.");
const QString kCdWarning = QStringLiteral("DRG수가관련 파일(ydrgcd20080101.dat)이 없습니다.");

struct DrgTariffs : ::testing::Test {
    SiteForm site{{"old_site.sql"}};
    form::TForm1& f = site.f();
    QMap<QString, QStringList> shapes = expectedShapes("runner_block_shapes.txt");

    QStringList warnings() const {
        QStringList out;
        for (const auto& b : site.ui.boxes)
            if (b.type == platform::MsgType::Warning) out << b.text;
        return out;
    }
    void oldTable(const char* name) {
        site.run(QStringLiteral("create table %1 (old_col varchar(5) null)").arg(name));
        site.run(QStringLiteral("insert into %1 values ('OLD')").arg(name));
    }
};

TEST_F(DrgTariffs, BothFilesRebuildBothTables) {
    oldTable("ydrgcal");
    oldTable("ydrgcd");
    site.drive.writeFile(kData + "ydrgcal20080101.dat", "\"A0101\",\"20080101\",\"1\",\"1\",\"20\",1000,200,800\n");
    site.drive.writeFile(kData + "ydrgcd20080101.dat",
                         "\"A01010\",\"20080101\",\"3\",\"1\",\"10\",\"0.5\",\"\",\"\",\"\",\"\",\"수정체, 한쪽\",\"A\",\"02\",\"100\",\"\"\n");
    const int mark = site.mark();
    runBoxes(f, {"chk_YdrgCal2008"});
    EXPECT_TRUE(warnings().isEmpty());
    EXPECT_EQ(tableShape(site, "ydrgcal"), shapes["ydrgcal"]);
    EXPECT_EQ(tableShape(site, "ydrgcd"), shapes["ydrgcd"]);
    EXPECT_EQ(site.rows("select * from ydrgcal"), QStringList{"A0101|20080101|1|1|20|1000|200|800"});
    EXPECT_EQ(site.rows("select byd_drgcd, byd_name, byd_mdc from ydrgcd"), QStringList{"A01010|수정체, 한쪽|02"});
    const QStringList sent = site.sent(mark);
    EXPECT_TRUE(sent.contains("drop table ydrgcal "));
    EXPECT_TRUE(sent.contains("drop table ydrgcd "));
    EXPECT_TRUE(sent.contains("load table ydrgcd from 'c:\\tavix\\db\\data\\ydrgcd20080101.dat' format 'ascii' quotes on "
                              "escapes on strip off delimited by ',' "));
    EXPECT_EQ(f.lblToolJackup.caption, QStringLiteral("DRG 작업을 진행중 입니다. "));
}

TEST_F(DrgTariffs, AMissingFileWarnsAndLeavesItsTableWhileTheOtherIsReloaded) {
    oldTable("ydrgcal");
    site.drive.writeFile(kData + "ydrgcd20080101.dat", "\"A01010\",\"20080101\",,,,,,,,,,,,,\n");
    runBoxes(f, {"chk_YdrgCal2008"});
    EXPECT_EQ(warnings(), (QStringList{kCalWarning, testing_support::runnerUndone({"ydrgcal20080101.dat"})}));
    EXPECT_EQ(site.rows("select * from ydrgcal"), QStringList{"OLD"});
    EXPECT_EQ(site.rows("select byd_drgcd, byd_date, byd_name from ydrgcd"), QStringList{"A01010|20080101|<null>"});
}

// A file the server refuses (here a line with a field too few) would leave the tariffs empty:
// it warns with the server's reason and the table keeps its rows.
TEST_F(DrgTariffs, ARefusedFileKeepsTheTable) {
    oldTable("ydrgcal");
    site.drive.writeFile(kData + "ydrgcal20080101.dat", "\"A0101\",\"20080101\",\"1\",\"1\",\"20\",1000,200\n");
    runBoxes(f, {"chk_YdrgCal2008"});
    ASSERT_EQ(warnings().size(), 3);
    EXPECT_TRUE(warnings()[0].startsWith(refcodes::refusedFileText("ydrgcal20080101.dat", QString())));
    EXPECT_EQ(warnings()[1], kCdWarning);
    EXPECT_EQ(warnings()[2], testing_support::runnerUndone({"ydrgcal20080101.dat (The row has 7 fields but table "
                                                            "'ydrgcal_loadchk' has 8 columns (line 1 of the data file))",
                                                            "ydrgcd20080101.dat"}));
    EXPECT_EQ(site.rows("select * from ydrgcal"), QStringList{"OLD"});
    EXPECT_FALSE(site.hasTable("ydrgcal_loadchk"));
}

TEST_F(DrgTariffs, NoFilesWarnTwiceInOrderAndChangeNothing) {
    oldTable("ydrgcd");
    runBoxes(f, {"chk_YdrgCal2008"});
    EXPECT_EQ(warnings(), (QStringList{kCalWarning, kCdWarning,
                                       testing_support::runnerUndone({"ydrgcal20080101.dat", "ydrgcd20080101.dat"})}));
    EXPECT_FALSE(site.hasTable("ydrgcal"));
    EXPECT_EQ(site.rows("select * from ydrgcd"), QStringList{"OLD"});
}

}  // namespace
