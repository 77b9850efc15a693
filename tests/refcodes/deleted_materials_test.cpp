// The deleted-material list: rebuilt from its release file, the first entry of a code deciding
// its row; a missing or wrong file leaves the table as it was.
#include "refcodes/deleted_materials.h"

#include "support/site_form.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace testing_support;

namespace {

const QString kData = QStringLiteral("c:\\tavix\\db\\data\\");
// The rows the list's description gives: 12 entries, 11 codes, 6 of them replaced.
const refcodes::DelJaeryoCounts kTelling{12, 11, 6};

struct DeletedMaterials : ::testing::Test {
    SiteForm site{{"old_site.sql"}};
    form::TForm1& f = site.f();

    void tellingFile(const QString& name = QStringLiteral("deljaeryo2011.dat")) {
        QFile file(sourceDir() + "/tests/fixtures/data/deljaeryo_telling.dat");
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        site.drive.writeFile(kData + name, file.readAll());
    }
    void make() { refcodes::Make_DelJaeryoFrom(f, QStringLiteral("deljaeryo2011.dat"), kTelling); }
    QStringList rows() { return site.rows("SELECT del_code, del_daecode FROM deljaeryo ORDER BY del_code"); }
};

TEST_F(DeletedMaterials, TellingRowsFirstEntryOfACodeWins) {
    tellingFile();
    site.script("CREATE TABLE deljaeryo (del_code varchar(8) NOT NULL, del_daecode varchar(8) NOT NULL, PRIMARY KEY (del_code));\n"
                "INSERT INTO deljaeryo VALUES ('Z9999999', '');");
    make();
    const QStringList expected = {"B0026007|",         "F0001001|",         "F0024001|F0016301", "F0037003|F0038603",
                                  "F0037072|F0038172", "F0038072|F0038172", "K9001003|K3006013", "K9004005|",
                                  "K9011016|K3011016", "K9013016|",         "M3060207|"};
    EXPECT_EQ(rows(), expected);   // the extra row is gone; K9013016 keeps its first, empty replacement
    EXPECT_EQ(site.value("SELECT COUNT(*) FROM deljaeryo WHERE del_daecode IS NULL"), "0");
    EXPECT_EQ(site.value("SELECT COUNT(*) FROM deljaeryo WHERE del_daecode=''"), "5");
    EXPECT_TRUE(site.ui.boxes.empty());
    make();   // a second run gives the same rows
    EXPECT_EQ(rows(), expected);
}

TEST_F(DeletedMaterials, CodesTravelBound) {
    tellingFile();
    const int mark = site.mark();
    make();
    for (const QString& sql : site.sent(mark)) EXPECT_FALSE(sql.contains("F0001001")) << sql.toStdString();
}

// A missing file, or one that is not the release's list, keeps the rows the table had; a site
// without the table gets an empty one, so the deleted-material task can still join it.
TEST_F(DeletedMaterials, MissingOrWrongFileKeepsTheTable) {
    make();
    ASSERT_EQ(site.ui.boxes.size(), 1u);
    EXPECT_EQ(site.ui.boxes[0].text, QString::fromUtf8("삭제 재료대 파일(deljaeryo2011.dat)이 없습니다."));
    EXPECT_TRUE(site.hasTable("deljaeryo"));
    EXPECT_TRUE(rows().isEmpty());

    site.run("INSERT INTO deljaeryo VALUES ('F0001001', '')");
    const struct {
        const char* what;
        QByteArray content;
    } kWrong[] = {
        {"a row too few", "F0001001,\nF0037003,F0038603\n"},
        {"a lower-case code", QByteArray("f0001001,\n") + "x\n"},
        {"a code of seven digits", "F000100,\n"},
        {"a third field", "F0001001,,x\n"},
        {"a replacement that is a deleted code", "F0001001,\nF0037003,F0001001\n"},
    };
    for (const auto& c : kWrong) {
        site.ui.boxes.clear();
        site.drive.writeFile(kData + "deljaeryo2011.dat", c.content);
        make();
        ASSERT_EQ(site.ui.boxes.size(), 1u) << c.what;
        EXPECT_TRUE(site.ui.boxes[0].text.startsWith(QString::fromUtf8("삭제 재료대 파일(deljaeryo2011.dat)이 올바르지 않아")))
            << c.what;
        EXPECT_EQ(rows(), QStringList{"F0001001|"}) << c.what;
    }
    // The release file itself must hold the whole list: the telling rows alone are refused.
    site.ui.boxes.clear();
    tellingFile();
    refcodes::Make_DelJaeryo(f);
    ASSERT_EQ(site.ui.boxes.size(), 1u);
    EXPECT_TRUE(site.ui.boxes[0].text.contains(QString::fromUtf8("항목 12개, 코드 11개, 대체코드가 있는 코드 6개")));
    EXPECT_EQ(rows(), QStringList{"F0001001|"});
}

TEST_F(DeletedMaterials, WithoutATableTheFirstLookupEndsTheRun) {
    tellingFile();
    // A name that cannot be created: a view of that name takes its place.
    site.run("CREATE VIEW deljaeryo AS SELECT hosinfo.bhi_hosnum AS x FROM hosinfo");
    EXPECT_THROW(make(), std::exception);
}

}  // namespace
