// The fee-class tables and their loads, through the runner's boxes.
#include "refcodes/fee_class_tables.h"

#include "form/task_frame.h"
#include "shell/runner.h"
#include "support/site_form.h"

#include <gtest/gtest.h>

using testing_support::SiteForm;

namespace {

const QString kData = QStringLiteral("C:\\Tavix\\Db\\Data\\");

struct ClassFile {
    const char* table;
    const char* file;
    QByteArray content;
    const char* warning;
};

const ClassFile kClassFiles[] = {
    {"stategumsa", "stategumsa.dat", "\"001\",\"혈액학검사\",\"Hematology\"\n\"002\",\"요검사\",\"\"\n",
     "검사분류 파일(stategumsa.dat)이 없습니다."},
    {"statexray", "statexray.dat", "\"001\",\"단순촬영\",\"Plain\"\n", "방사선분류 파일(statexray.dat)이 없습니다."},
    {"statesusul", "statesusul.dat", "\"001\",\"처치\",\"\"\n\"002\",\"수술\",\"\"\n\"003\",\"마취\",\"\"\n",
     "처치수술분류 파일(statesusul.dat)이 없습니다."},
    {"stateyaka", "stateyaka.dat", "\"100\",\"000\",\"000\",\"신경계\",\"\",\"\",\"\",\"\",\"\"\n",
     "약품분류 파일(stateyaka.dat)이 없습니다."},
};

class FeeClassTables : public ::testing::Test {
protected:
    FeeClassTables() {
        for (const char* t : {"ysuga", "ysuga2"})
            site.run(QStringLiteral("INSERT INTO %1 (bys_code, bys_date) VALUES ('G1500', '20100101')").arg(t));
        site.run("INSERT INTO selfcd (bsc_code, bsc_fdate, bsc_edi) VALUES ('OWN1', '20100101', 'G1500')");
        site.run("INSERT INTO selfcd (bsc_code, bsc_fdate, bsc_edi) VALUES ('OWN2', '20100101', 'G19991')");
    }
    void runBoxes(std::initializer_list<const char*> boxes) {
        for (const char* b : boxes) f.setChecked(b, true);
        shell::btnAddTable2008Click(f);
        for (const char* b : boxes) f.setChecked(b, false);
    }
    QStringList warnings() const {
        QStringList out;
        for (const auto& b : site.ui.boxes)
            if (b.type == platform::MsgType::Warning) out << b.text;
        return out;
    }
    void writeClassFiles(const QString& skip = {}) {
        for (const ClassFile& c : kClassFiles)
            if (skip != QLatin1String(c.table)) site.drive.writeFile(kData + c.file, c.content);
    }
    void addClassColumns() {
        site.script("ALTER TABLE ysuga ADD bys_state varchar(3) NULL DEFAULT '';\n"
                    "ALTER TABLE ysuga2 ADD bys_state varchar(3) NULL DEFAULT '';");
    }
    int rowCount(const QString& table) { return site.value("SELECT COUNT(*) FROM " + table).toInt(); }

    SiteForm site{{"old_site.sql", "refcodes_selfcd.sql"}};
    form::TForm1& f = site.f();
};

TEST_F(FeeClassTables, SugaJongReloadsTheFourTablesInOrderThenTheFixedClasses) {
    writeClassFiles();
    site.run("CREATE TABLE stategumsa (bqg_code char(3) NOT NULL, bqg_name char(60) NOT NULL, PRIMARY KEY (bqg_code))");
    site.run("INSERT INTO stategumsa VALUES ('999', 'old')");
    f.HosJong = "2";
    const int since = site.mark();
    runBoxes({"chk_SugaJong"});
    runBoxes({"chk_SugaJong"});   // a second run gives the same rows and adds the column once

    QStringList loads;
    for (const QString& s : site.sent(since))
        if (s.startsWith("load table") && !s.contains("_loadchk")) loads << s.section(' ', 2, 2);
    EXPECT_EQ(loads, (QStringList{"stategumsa", "statexray", "statesusul", "stateyaka", "stategumsa", "statexray",
                                  "statesusul", "stateyaka"}));
    EXPECT_TRUE(site.sent(since).contains("drop table stategumsa"));
    EXPECT_EQ(site.rows("SELECT bqg_code, bqg_name, bqg_ename FROM stategumsa ORDER BY bqg_code"),
              (QStringList{QString::fromUtf8("001|혈액학검사|Hematology"), QString::fromUtf8("002|요검사|")}));
    EXPECT_EQ(rowCount("statexray"), 1);
    EXPECT_EQ(rowCount("statesusul"), 3);
    EXPECT_EQ(site.primaryKey("stateyaka"), (QStringList{"bqy_l_code", "bqy_m_code", "bqy_s_code"}));
    EXPECT_EQ(site.columnType("ysuga", "bys_state"), "varchar(3)");
    EXPECT_EQ(site.columnType("ysuga2", "bys_state"), "varchar(3)");
    // The fixed classes follow the loads: G codes are class 001 in the hospital's table.
    EXPECT_EQ(site.value("SELECT bys_state FROM ysuga2 WHERE bys_code = 'G1500'"), "001");
    EXPECT_EQ(site.value("SELECT bsc_state FROM selfcd WHERE bsc_code = 'OWN1'"), "001");
    EXPECT_TRUE(warnings().isEmpty());
}

TEST_F(FeeClassTables, MissingClassFilesWarnAndTheFixedClassesStillRun) {
    writeClassFiles("stategumsa");
    f.HosJong = "1";
    runBoxes({"chk_SugaJong"});
    EXPECT_EQ(warnings(), (QStringList{QString::fromUtf8("검사분류 파일(stategumsa.dat)이 없습니다."),
                                       testing_support::runnerUndone({"stategumsa.dat"})}));
    EXPECT_FALSE(site.hasTable("stategumsa"));
    EXPECT_EQ(rowCount("statesusul"), 3);

    for (const ClassFile& c : kClassFiles) QFile::remove(site.drive.root() + "/Tavix/Db/Data/" + c.file);
    site.ui.boxes.clear();
    site.run("UPDATE ysuga SET bys_state = ''");
    runBoxes({"chk_SugaJong"});
    QStringList expected, files;
    for (const ClassFile& c : kClassFiles) {
        expected << QString::fromUtf8(c.warning);
        files << QLatin1String(c.file);
    }
    EXPECT_EQ(warnings(), expected << testing_support::runnerUndone(files));
    EXPECT_EQ(rowCount("statesusul"), 3);   // a table whose file is missing keeps its rows
    EXPECT_EQ(site.value("SELECT bys_state FROM ysuga WHERE bys_code = 'G1500'"), "001");
}

TEST_F(FeeClassTables, SugakindRangesGiveClassesToOwnCodesAndBothFeeTables) {
    site.drive.writeFile(kData + "sugakind.dat", "1,\"K01\",\"검사\",\"G1000\",\"G1999\",\"\"\n"
                                                 "2,\"K02\",\"기타\",\"HA000\",\"HA999\",\"\"\n");
    addClassColumns();
    f.HosJong = "1";   // a clinic too gets both fee tables classed
    runBoxes({"chkSugakind"});
    EXPECT_EQ(site.value("SELECT bys_state FROM ysuga WHERE bys_code = 'G1500'"), "K01");
    EXPECT_EQ(site.value("SELECT bys_state FROM ysuga2 WHERE bys_code = 'G1500'"), "K01");
    EXPECT_EQ(site.value("SELECT bsc_state FROM selfcd WHERE bsc_code = 'OWN1'"), "K01");
    // A six-character code sorts above the five-character bound it begins with.
    EXPECT_EQ(site.value("SELECT bsc_state FROM selfcd WHERE bsc_code = 'OWN2'"), "");
    EXPECT_TRUE(warnings().isEmpty());
}

TEST_F(FeeClassTables, BothBoxesLeaveTheSugakindClass) {
    writeClassFiles();
    site.drive.writeFile(kData + "sugakind.dat", "1,\"K01\",\"검사\",\"G1000\",\"G1999\",\"\"\n");
    f.HosJong = "2";
    runBoxes({"chk_SugaJong", "chkSugakind"});
    EXPECT_EQ(site.value("SELECT bys_state FROM ysuga2 WHERE bys_code = 'G1500'"), "K01");
}

TEST_F(FeeClassTables, SugakindWithoutItsFile) {
    // A table left by an earlier run: the warning, then its stored ranges apply.
    site.run("CREATE TABLE sugakind (bsk_seq smallint NOT NULL DEFAULT autoincrement, bsk_code varchar(10) NOT NULL, "
             "bsk_name varchar(50) NULL, bsk_scode1 varchar(5) NULL, bsk_scode2 varchar(5) NULL, "
             "bsk_gubun varchar(1) NULL, PRIMARY KEY (bsk_seq))");
    site.run("INSERT INTO sugakind (bsk_code, bsk_scode1, bsk_scode2) VALUES ('K09', 'G1500', 'G1500')");
    addClassColumns();
    runBoxes({"chkSugakind"});
    EXPECT_EQ(warnings(), (QStringList{QString::fromUtf8("수가분류 파일(sugakind.dat)이 없습니다."),
                                       testing_support::runnerUndone({"sugakind.dat"})}));
    EXPECT_EQ(site.value("SELECT bsc_state FROM selfcd WHERE bsc_code = 'OWN1'"), "K09");

    // No table at all: the warning, then the first update ends the run.
    site.run("DROP TABLE sugakind");
    site.ui.boxes.clear();
    f.setChecked("chkSugakind", true);
    EXPECT_THROW(shell::btnAddTable2008Click(f), std::exception);
    EXPECT_EQ(warnings(), QStringList{QString::fromUtf8("수가분류 파일(sugakind.dat)이 없습니다.")});
}

TEST_F(FeeClassTables, ARefusedFileKeepsItsTable) {
    writeClassFiles();
    runBoxes({"chk_SugaJong"});
    site.drive.writeFile(kData + "statexray.dat", "\"001\",\"too\",\"many\",\"fields\"\n");
    site.ui.boxes.clear();
    runBoxes({"chk_SugaJong"});
    EXPECT_EQ(rowCount("statexray"), 1);
    ASSERT_EQ(warnings().size(), 2);
    EXPECT_TRUE(warnings()[0].contains("statexray.dat"));
    EXPECT_EQ(warnings()[1], testing_support::runnerUndone({"statexray.dat (The row has 4 fields but table "
                                                            "'statexray_loadchk' has 3 columns (line 1 of the data file))"}));
}

// An empty file is no list: refused as a missing one is, the table keeps its ranges, and
// without a table the first update ends the run as it does without the file.
TEST_F(FeeClassTables, AnEmptySugakindFileIsRefusedAsAMissingOne) {
    site.drive.writeFile(kData + "sugakind.dat", "");
    addClassColumns();
    site.run("UPDATE selfcd SET bsc_state = 'old'");
    f.setChecked("chkSugakind", true);
    EXPECT_THROW(shell::btnAddTable2008Click(f), std::exception);
    f.setChecked("chkSugakind", false);
    EXPECT_FALSE(site.hasTable("sugakind"));
    EXPECT_EQ(site.column("SELECT DISTINCT bsc_state FROM selfcd"), QStringList{"old"});

    site.run("CREATE TABLE sugakind (bsk_seq smallint NOT NULL DEFAULT autoincrement, bsk_code varchar(10) NOT NULL, "
             "bsk_name varchar(50) NULL, bsk_scode1 varchar(5) NULL, bsk_scode2 varchar(5) NULL, "
             "bsk_gubun varchar(1) NULL, PRIMARY KEY (bsk_seq))");
    site.run("INSERT INTO sugakind (bsk_code, bsk_scode1, bsk_scode2) VALUES ('K09', 'G1500', 'G1500')");
    site.ui.boxes.clear();
    runBoxes({"chkSugakind"});
    EXPECT_EQ(warnings(), (QStringList{form::refusedFileText("sugakind.dat", QString::fromUtf8("행이 없는 파일")),
                                       testing_support::runnerUndone({QString::fromUtf8("sugakind.dat (행이 없는 파일)")})}));
    EXPECT_EQ(site.value("SELECT COUNT(*) FROM sugakind"), "1");
    EXPECT_EQ(site.value("SELECT bsc_state FROM selfcd WHERE bsc_code = 'OWN1'"), "K09");
}

}  // namespace
