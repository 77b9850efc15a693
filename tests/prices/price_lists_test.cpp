#include "prices/price_lists.h"

#include "prices/change_log.h"
#include "support/site_form.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using testing_support::SiteForm;

namespace {

TEST(FileDate, EachListNameForm) {
    struct Case {
        const char* box;
        const QStringList& words;
        const char* date;
    };
    const Case cases[] = {
        {"c:\\tavix\\db\\data\\yyaka20110301.dat", prices::kDrugWords, "20110301"},
        {"C:\\Tavix\\Db\\Data\\tmp_yyaka20110701.dat", prices::kDrugWords, "20110701"},
        {"c:\\tavix\\db\\data\\tmp_yyaka20110701_a.dat", prices::kDrugWords, "20110701_A"},
        {"c:\\tavix\\db\\data\\yyakabi20110401.dat", prices::kDrugWords, "BI20110401"},
        {"c:\\tavix\\db\\data\\ynsuga20110101.dat", prices::kFeeWords, "20110101"},
        {"c:\\tavix\\db\\data\\tmp_ybsuga20110701.dat", prices::kFeeWords, "20110701"},
        {"c:\\tavix\\db\\data\\yijaerye20110101.dat", prices::kMaterialWords, "20110101"},
        {"d:\\lists\\yyaka20110301.dat", prices::kDrugWords, "D:\\LISTS\\20110301"},
        {"해당파일 없음", prices::kDrugWords, "해당파일 없음"},
        {"", prices::kFeeWords, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(prices::FileDate(QString::fromUtf8(c.box), c.words), QString::fromUtf8(c.date)) << c.box;
}

TEST(FileDate, LogKeyFitsItsColumn) {
    EXPECT_EQ(prices::LogDateKey("20110301"), "20110301");
    EXPECT_EQ(prices::LogDateKey("20110701_A"), "20110701");
    EXPECT_EQ(prices::LogDateKey(QStringLiteral("해당파일 없음")), "");
    EXPECT_EQ(prices::LogDateKey(""), "");
}

class PriceLists : public ::testing::Test {
protected:
    SiteForm site{{"prices_site.sql"}};
};

TEST_F(PriceLists, RunDatesFollowTheBoxes) {
    form::TForm1& f = site.f();
    f.edit("edt_yyaka").text = "c:\\tavix\\db\\data\\yyaka20110301.dat";
    f.edit("edt_yyaka_tmp").text = "c:\\tavix\\db\\data\\tmp_yyaka20110701.dat";
    f.edit("edt_ybsuga").text = "c:\\tavix\\db\\data\\ybsuga20110101.dat";
    f.edit("edt_ybsuga_tmp").text = "c:\\tavix\\db\\data\\tmp_ybsuga20110701.dat";
    f.edit("edt_ynsuga_tmp").text = "c:\\tavix\\db\\data\\tmp_ynsuga20110801.dat";
    f.edit("edt_Jaeryo").text = QStringLiteral("해당파일 없음");
    f.setChecked("chkYYak", true);
    f.setChecked("ChkYSuga", true);
    f.setChecked("ChkYJaeryo", true);
    f.setChecked("chkTot_Yaka", false);
    f.setChecked("chkTot_Suga", false);
    f.HosJong = "1";   // the hospital boxes give the fee date at a clinic too
    EXPECT_EQ(prices::DrugFileDate(f), "20110701");
    EXPECT_EQ(prices::FeeFileDate(f), "20110701");
    EXPECT_EQ(prices::MaterialFileDate(f), QStringLiteral("해당파일 없음"));
    f.setChecked("chkTot_Yaka", true);
    f.setChecked("chkTot_Suga", true);
    EXPECT_EQ(prices::DrugFileDate(f), "20110301");
    EXPECT_EQ(prices::FeeFileDate(f), "20110101");
    f.setChecked("chkSugaDanwi", true);
    EXPECT_EQ(prices::FeeFileDate(f), "20100201");
    f.setChecked("chkYYak", false);
    f.setChecked("ChkYJaeryo", false);
    EXPECT_EQ(prices::DrugFileDate(f), "");
    EXPECT_EQ(prices::MaterialFileDate(f), "");
}

TEST_F(PriceLists, ListFileMustBeARegularFileInTheDataFolder) {
    site.drive.writeFile("c:\\Tavix\\Db\\Data\\yyaka20110301.dat", "x\n");
    site.drive.writeFile("c:\\Tavix\\Db\\Data\\sub\\yyaka20110401.dat", "x\n");
    site.drive.writeFile("c:\\Tavix\\other\\yyaka20110301.dat", "x\n");
    site.drive.writeFile("c:\\Tavix\\Db\\Data\\dir.dat\\x", "x");

    using prices::FileTest;
    const QString good = "c:\\tavix\\db\\data\\yyaka20110301.dat";
    EXPECT_EQ(prices::ListFile(good, FileTest::Trimmed), good);
    EXPECT_EQ(prices::ListFile("  " + good + " ", FileTest::Trimmed), good);
    EXPECT_EQ(prices::ListFile(good + " ", FileTest::AsWritten), "");
    EXPECT_EQ(prices::ListFile("C:\\TAVIX\\DB\\DATA\\YYAKA20110301.DAT", FileTest::Trimmed),
              "C:\\TAVIX\\DB\\DATA\\YYAKA20110301.DAT");
    EXPECT_EQ(prices::ListFile("c:\\tavix\\db\\data\\sub\\yyaka20110401.dat", FileTest::Trimmed),
              "c:\\tavix\\db\\data\\sub\\yyaka20110401.dat");
    for (const char* bad : {"c:\\tavix\\other\\yyaka20110301.dat", "c:\\tavix\\db\\data\\..\\other\\yyaka20110301.dat",
                            "c:\\tavix\\db\\data\\missing.dat", "c:\\tavix\\db\\data\\", "c:\\tavix\\db\\data\\dir.dat",
                            "c:\\tavix\\db\\data/yyaka20110301.dat", "해당파일 없음", ""})
        EXPECT_EQ(prices::ListFile(QString::fromUtf8(bad), FileTest::Trimmed), "") << bad;
}

TEST_F(PriceLists, ListFileRefusesALinkOutOfTheDataFolder) {
    const QString outside = site.drive.writeFile("c:\\Tavix\\outside.dat", "x\n");
    const QString dataFile = site.drive.writeFile("c:\\Tavix\\Db\\Data\\keep.dat", "x\n");
    const QString link = QFileInfo(dataFile).absolutePath() + "/link.dat";
    ASSERT_TRUE(QFile::link(outside, link));
    EXPECT_EQ(prices::ListFile("c:\\tavix\\db\\data\\link.dat", prices::FileTest::Trimmed), "");
}

TEST_F(PriceLists, StatusBarShowsTheLoadAndIsEmptiedAfter) {
    prices::ShowStatus(site.f(), " 청구 약가 로드중...");
    EXPECT_EQ(site.f().statusBar().panels[0], QStringLiteral(" 청구 약가 로드중..."));
    EXPECT_EQ(site.f().statusBar().panels[1], "");
    prices::ClearStatus(site.f());
    EXPECT_EQ(site.f().statusBar().panels[0], "");
}

}  // namespace
