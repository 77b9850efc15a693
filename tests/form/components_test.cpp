#include "form/components.h"

#include "form/form1.h"
#include "platform/cp949.h"
#include "platform/scripted_ui.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using form::Grid;

namespace {

Grid gridWith(std::initializer_list<const char*> headers) {
    Grid g("g");
    for (const char* h : headers) g.columns.push_back({QString::fromUtf8(h)});
    return g;
}

}  // namespace

TEST(Grid, CommaSeparatedTextQuotesWhatNeedsIt) {
    Grid g = gridWith({"코드", "b", "c", "d"});
    const int r = g.addRow();
    g.setCell(0, r, "a,b");
    g.setCell(1, r, "say \"hi\"");
    g.setCell(2, r, " x");
    g.setCell(3, r, "two\nlines");
    const int plain = g.addRow();
    g.setCell(0, plain, "A1");                 // cells never written are empty fields
    EXPECT_EQ(g.toCsv(),
              "코드,b,c,d\r\n\"a,b\",\"say \"\"hi\"\"\",\" x\",\"two\nlines\"\r\nA1,,,\r\n");
    g.clearRows();                             // the header row stays
    EXPECT_EQ(g.toCsv(), "코드,b,c,d\r\n");
}

TEST(Grid, SavedFilesAreTheOwnersAlone) {
    testing_support::TempDrive drive;
    const QString path = QDir(drive.root()).filePath("grid.csv");
    {
        QFile old(path);   // an earlier file readable by everyone is replaced and closed up
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("a much longer earlier content\r\n");
        old.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    }
    Grid g = gridWith({"코드", "a"});
    g.saveToCsv(path);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), platform::toCp949("코드,a\r\n"));   // the site's code page
    EXPECT_EQ(f.permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup | QFileDevice::WriteOther |
                                 QFileDevice::WriteGroup),
              QFileDevice::Permissions());

    const QString bad = path + "/no/such/folder.csv";
    try {
        g.saveToCsv(bad);
        ADD_FAILURE() << "a file that cannot be written must end the run";
    } catch (const form::RunError& e) {
        EXPECT_TRUE(e.text().contains(bad)) << e.what();
    }
}

TEST(Grid, TheUpperLimitListAndItsOptionsAreOnTheWindow) {
    platform::ScriptedUi ui;
    form::TForm1 f(ui);
    const Grid& g = f.grid("asgSugaAdd");
    QStringList headers;
    for (int col = 0; col < g.colCount(); ++col) headers << g.cell(col, 0);
    EXPECT_EQ(headers, (QStringList{"코드", "일자", "항", "목", "구분1", "구분2", "명칭", "단가", "가점", "수술",
                                    "사용끝일", "보험100", "adrggu"}));
    EXPECT_EQ(g.rowCount(), 1);           // the header row alone
    EXPECT_GE(g.left, f.width);           // outside the visible area
    EXPECT_EQ(f.chk("chkCh2_Ch3").caption, "비급처방(2) 전액본인부담으로");
    EXPECT_FALSE(f.chk("chkCh2_Ch3").visible);
    EXPECT_FALSE(f.edit("edtsangongyulgu").visible);
}
