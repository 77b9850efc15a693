#include "shell/backup_history.h"

#include "support/test_support.h"
#include "platform/scripted_ui.h"
#include "form/form1.h"
#include "shell/jobs.h"

#include <QFile>
#include <gtest/gtest.h>

using shell::BackupHistory;

namespace {

QList<QStringList> roundTrip(const QList<QStringList>& rows) {
    return BackupHistory::fromCsv(BackupHistory::toCsv(rows));
}

}  // namespace

TEST(BackupHistory, NewGridHasTitleRowAndOneEmptyRow) {
    BackupHistory g;
    ASSERT_EQ(g.rowCount(), 2);
    EXPECT_EQ(g.rows()[0],
              (QStringList{"백업일자", "백업시간", "백업폴더", "구분", "", ""}));
    EXPECT_TRUE(g.cell(0, 1).isEmpty());
}

TEST(BackupHistory, FieldsThatNeedQuotingReadBackUnchanged) {
    const QList<QStringList> rows = {
        {"백업일자", "백업시간", "백업폴더", "구분", "", ""},
        {"20111005", "10:00:01", "C:\\Tavix\\Db\\Backup\\20111005", "원클릭", "10:02:00", "OneClick"},
        {"a,b", "say \"hi\"", "two\r\nlines", " lead", "trail ", ""},
        {"", "", "", "", "", ""},
    };
    EXPECT_EQ(roundTrip(rows), rows);
    EXPECT_TRUE(BackupHistory::toCsv(rows).contains("\"say \"\"hi\"\"\""));
}

TEST(BackupHistory, ShortRowsArePaddedAndBothLineEndsAreRead) {
    const auto rows = BackupHistory::fromCsv("x,y\n1,2,3,4,5,6\r\n");
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0], (QStringList{"x", "y", "", "", "", ""}));
    EXPECT_EQ(rows[1][5], "6");
}

TEST(BackupHistory, SaveWritesWholeGridAndLoadReplacesIt) {
    testing_support::TempDrive drive;
    const QString path = drive.root() + "/hist.csv";
    BackupHistory g;
    g.setCell(0, 1, "20111005");
    g.addRow();
    g.setCell(0, 2, "20111006");
    g.saveToCsv(path);

    BackupHistory h;
    h.loadFromCsv(path);
    EXPECT_EQ(h.rows(), g.rows());
}

TEST(BackupHistory, UnreadableFileEndsTheRun) {
    BackupHistory g;
    EXPECT_THROW(g.loadFromCsv("/nonexistent/dir/hist.csv"), form::RunError);
    EXPECT_THROW(g.saveToCsv("/nonexistent/dir/hist.csv"), form::RunError);
}

TEST(BackupHistory, TheWindowKeepsOneGridForTheRun) {
    platform::ScriptedUi ui;
    shell::AppForm f(ui);
    BackupHistory& a = shell::backupGrid(f);
    a.setCell(0, 1, "x");
    EXPECT_EQ(&shell::backupGrid(f), &a);
    EXPECT_FALSE(a.visible);
}
