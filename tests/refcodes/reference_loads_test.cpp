// Reference tables reloaded from release files through their boxes: a missing file warns, a file
// the server refuses warns, and both keep the table's rows.
#include "refcodes/reference_loads.h"

#include "refcodes/disease_tables.h"
#include "support/site_form.h"
#include "support/table_shape.h"

#include <gtest/gtest.h>

using namespace testing_support;

namespace {

// Release files are written under this directory, and the load statement sent to the server names
// each file with this exact prefix, so the path text must match byte for byte.
const QString kData = QStringLiteral("c:\\tavix\\db\\data\\");
// Text of the last box on a run that leaves nothing undone; tests compare it with the final box,
// not with a warning.
const QString kEnd = QStringLiteral("테이블추가 작업이 끝났습니다.");

// Each test builds a fresh site from old_site.sql and seeds every table a load touches with a
// known row, so a table that was kept can be told apart from one that was reloaded.
struct ReferenceLoads : ::testing::Test {
    SiteForm site{{"old_site.sql"}};
    form::TForm1& f = site.f();

    void SetUp() override {
        // The card table starts without the three columns the card load adds, and optioninfo's
        // xpt_clm26 starts at varchar(4), so widening it to varchar(8) is visible; stndrate holds
        // grades 3, 4 and 5 of 20000101 and grade 4 of 20100101.
        site.script(
            "CREATE TABLE ypharm (byp_code varchar(5) NOT NULL, byp_danga integer NULL, PRIMARY KEY (byp_code));\n"
            "INSERT INTO ypharm VALUES ('OLD01', 100);\n"
            "CREATE TABLE cardinfo (bci_code varchar(2) NOT NULL, bci_name varchar(20) NULL, PRIMARY KEY (bci_code));\n"
            "INSERT INTO cardinfo VALUES ('99', 'OLD');\n"
            "CREATE TABLE card (pcd_cardseq integer NOT NULL DEFAULT autoincrement, pcd_amt integer NULL, PRIMARY KEY (pcd_cardseq));\n"
            "ALTER TABLE optioninfo ADD xpt_clm26 varchar(4) NULL;\n"
            "CREATE TABLE stndrate (xst_date varchar(8) NOT NULL, xst_grade varchar(1) NOT NULL, xst_rate varchar(5) NULL,"
            " PRIMARY KEY (xst_date, xst_grade));\n"
            "INSERT INTO stndrate VALUES ('20000101', '3', 'a3');\n"
            "INSERT INTO stndrate VALUES ('20000101', '4', 'a4');\n"
            "INSERT INTO stndrate VALUES ('20000101', '5', 'a5');\n"
            "INSERT INTO stndrate VALUES ('20100101', '4', 'b4');");
        // The five vaccination tables share one shape, and each gets a row named after its own
        // table, so a row left in place reads "old|<table>".
        for (const char* t : {"vacpart", "vactime", "vactype", "vacvolm", "basevac"}) {
            site.run(QStringLiteral("CREATE TABLE %1 (code varchar(3) NOT NULL, name varchar(10) NULL, PRIMARY KEY (code))").arg(t));
            site.run(QStringLiteral("INSERT INTO %1 VALUES ('old', '%1')").arg(t));
        }
    }
    // Keeps only Warning boxes, in the order shown; information boxes such as kEnd are dropped, so
    // an empty result means nothing warned even when a box appeared.
    QStringList warnings() const {
        QStringList out;
        for (const auto& b : site.ui.boxes)
            if (b.type == platform::MsgType::Warning) out << b.text;
        return out;
    }
};

TEST_F(ReferenceLoads, PharmacyFeesReplacedFromTheRunnersFile) {
    site.drive.writeFile(kData + "ypharm201101.dat", "\"A0001\",1200\n\"A0002\",1300\n");
    // The mark is taken after the file is written, so sent(mark) holds only the statements of this
    // run.
    const int mark = site.mark();
    runBoxes(f, {"chkYPharm"});
    EXPECT_TRUE(warnings().isEmpty());
    EXPECT_EQ(site.rows("SELECT * FROM ypharm ORDER BY byp_code"), (QStringList{"A0001|1200", "A0002|1300"}));
    const QStringList sent = site.sent(mark);
    // The table is truncated before the load, and both statement texts end with a space that is
    // compared exactly.
    EXPECT_TRUE(sent.contains("TRUNCATE TABLE ypharm "));
    EXPECT_TRUE(sent.contains("load table ypharm from 'c:\\tavix\\db\\data\\ypharm201101.dat' format 'ascii' quotes on "
                              "escapes on strip off delimited by ',' "));
    EXPECT_EQ(f.lblToolJackup.caption, QString::fromUtf8("약국수가 작업을 진행중 입니다. "));
    // A successful load leaves no ypharm_loadchk table behind.
    EXPECT_FALSE(site.hasTable("ypharm_loadchk"));
    EXPECT_EQ(site.ui.boxes.back().text, kEnd);
}

TEST_F(ReferenceLoads, MissingOrRefusedFileKeepsThePharmacyFees) {
    // No file ypharm209901.dat exists, so this call only warns.
    refcodes::Load_YPharm(f, QStringLiteral("ypharm209901.dat"));
    EXPECT_EQ(warnings(), QStringList{QString::fromUtf8("약국수가 관련된 파일(ypharm209901.dat)이 없습니다.")});
    // Boxes are cleared so the second call's warnings are counted on their own.
    site.ui.boxes.clear();
    // The repeated key A0001 makes the server refuse the file; OLD01 must still be there
    // afterwards, so the refusal is found before ypharm loses its rows.
    site.drive.writeFile(kData + "ypharm201107.dat", "\"A0001\",1200\n\"A0001\",1300\n");   // a key twice
    refcodes::Load_YPharm(f, QStringLiteral("ypharm201107.dat"));
    ASSERT_EQ(warnings().size(), 1);
    // Only the prefix is compared, because the server's reason follows it.
    EXPECT_TRUE(warnings()[0].startsWith(refcodes::refusedFileText("ypharm201107.dat", QString())));
    EXPECT_EQ(site.rows("SELECT * FROM ypharm"), QStringList{"OLD01|100"});
    EXPECT_FALSE(site.hasTable("ypharm_loadchk"));
}

// When ypharm has been dropped, the load shows no box and does not create the table.
TEST_F(ReferenceLoads, WithoutItsTableALoadChangesNothingAndShowsNothing) {
    site.run("DROP TABLE ypharm");
    site.drive.writeFile(kData + "ypharm201101.dat", "\"A0001\",1200\n");
    refcodes::Load_YPharm(f, QStringLiteral("ypharm201101.dat"));
    EXPECT_TRUE(site.ui.boxes.empty());
    EXPECT_FALSE(site.hasTable("ypharm"));
}

// Only vactype.dat exists: the other four files each warn in table order, then the runner's undone
// box lists all four, while vactype is still loaded.
TEST_F(ReferenceLoads, VaccinationTablesAreIndependentAndWarnInOrder) {
    site.drive.writeFile(kData + "vactype.dat", "\"T01\",\"new\"\n");
    runBoxes(f, {"chkVacAddDat"});
    EXPECT_EQ(warnings(), (QStringList{QString::fromUtf8("예방접종 추가 파일(vacpart.dat)이 없습니다."),
                                       QString::fromUtf8("예방접종 추가 파일(vactime.dat)이 없습니다."),
                                       QString::fromUtf8("예방접종 추가 파일(vacvolm.dat)이 없습니다."),
                                       QString::fromUtf8("예방접종 추가 파일(basevac.dat)이 없습니다."),
                                       testing_support::runnerUndone({"vacpart.dat", "vactime.dat", "vacvolm.dat",
                                                                      "basevac.dat"})}));
    EXPECT_EQ(site.rows("SELECT * FROM vactype"), QStringList{"T01|new"});
    for (const char* t : {"vacpart", "vactime", "vacvolm", "basevac"})
        EXPECT_EQ(site.rows(QStringLiteral("SELECT * FROM %1").arg(t)), QStringList{"old|" + QString(t)}) << t;
}

TEST_F(ReferenceLoads, CardCompaniesAndTheCardColumnsAlsoWithoutTheFile) {
    // The file is missing here, yet the card columns are added and xpt_clm26 is widened; only
    // cardinfo keeps its old row.
    runBoxes(f, {"chkKocesCard"});
    EXPECT_EQ(warnings(), (QStringList{QString::fromUtf8("코세스 카드사관련 파일(cardoffice.dat)이 없습니다."),
                                       testing_support::runnerUndone({"cardoffice.dat"})}));
    EXPECT_EQ(site.rows("SELECT * FROM cardinfo"), QStringList{"99|OLD"});
    EXPECT_EQ(site.columnType("card", "pcd_cardtrack"), "varchar(40)");
    EXPECT_EQ(site.columnType("card", "pcd_augubun"), "varchar(1)");
    EXPECT_EQ(site.columnType("card", "pcd_junmun"), "varchar(10)");
    EXPECT_EQ(site.columnType("optioninfo", "xpt_clm26"), "varchar(8)");

    site.ui.boxes.clear();
    // With the file present, a direct call replaces cardinfo and warns nothing.
    site.drive.writeFile(kData + "cardoffice.dat", "\"01\",\"국민\"\n\"02\",\"비씨\"\n");
    refcodes::Load_KocesCard(f);
    EXPECT_TRUE(warnings().isEmpty());
    EXPECT_EQ(site.rows("SELECT * FROM cardinfo ORDER BY bci_code"), (QStringList{"01|국민", "02|비씨"}));
}

// The standard rates of grades 4 and 5 of 2000-01-01 are deleted only once the file is known to
// load in their place.
TEST_F(ReferenceLoads, HospitalGradeRatesReplacedOnlyByAFileThatLoads) {
    // The stndrate rows as SetUp seeds them; cases that must change nothing expect exactly these
    // rows.
    const QStringList before = {"20000101|3|a3", "20000101|4|a4", "20000101|5|a5", "20100101|4|b4"};
    const struct {
        const char* what;
        const char* file;   // nullptr: no file
        QStringList rows;
        bool warned;
        // Reason text that the runner's undone box puts in parentheses after the file name.
        const char* why = "";   // what the work left undone says of the file
    } kCases[] = {
        {"no file: nothing happens, nothing is shown, nothing is left undone", nullptr, before, false},
        {"the two grades replaced, other dates and grades untouched",
         "\"20000101\",\"4\",\"n4\"\n\"20000101\",\"5\",\"n5\"\n",
         {"20000101|3|a3", "20000101|4|n4", "20000101|5|n5", "20100101|4|b4"}, false},
        {"a file the server refuses", "\"20000101\",\"4\"\n", before, true,
         "The row has 2 fields but table 'stndrate_loadchk' has 3 columns (line 1 of the data file)"},
        {"a row of a date and grade that stays", "\"20000101\",\"4\",\"n4\"\n\"20100101\",\"4\",\"x\"\n", before, true,
         "파일의 1개 행이 남겨둘 기준정보와 같은 일자, 종별입니다."},
    };
    // Each case gets its own site, because a run changes stndrate and the next case must start
    // from the seeded rows.
    for (const auto& c : kCases) {
        SiteForm s{{"old_site.sql"}};
        s.script("CREATE TABLE stndrate (xst_date varchar(8) NOT NULL, xst_grade varchar(1) NOT NULL, xst_rate varchar(5) NULL,"
                 " PRIMARY KEY (xst_date, xst_grade));\n"
                 "INSERT INTO stndrate VALUES ('20000101', '3', 'a3');\n"
                 "INSERT INTO stndrate VALUES ('20000101', '4', 'a4');\n"
                 "INSERT INTO stndrate VALUES ('20000101', '5', 'a5');\n"
                 "INSERT INTO stndrate VALUES ('20100101', '4', 'b4');");
        // A null file means nothing is written, so the load finds no file.
        if (c.file) s.drive.writeFile(kData + "stndrate100101.dat", c.file);
        runBoxes(s.f(), {"chkJongStnd"});
        EXPECT_EQ(s.rows("SELECT * FROM stndrate ORDER BY xst_date, xst_grade"), c.rows) << c.what;
        // A refused file is left undone (the runner's end box names it); a missing one is not.
        EXPECT_EQ(s.ui.count(platform::MsgType::Warning), c.warned ? 2 : 0) << c.what;
        EXPECT_FALSE(s.hasTable("stndrate_loadchk")) << c.what;
        // The last box either names the file and its reason as undone, or is kEnd when nothing is
        // left undone.
        EXPECT_EQ(s.ui.boxes.back().text,
                  c.warned ? testing_support::runnerUndone({"stndrate100101.dat (" + QString::fromUtf8(c.why) + ")"}) : kEnd)
            << c.what;
    }
}

TEST_F(ReferenceLoads, JongStndDeletesAsWrittenAndWithoutItsTableEndsTheRun) {
    site.drive.writeFile(kData + "stndrate100101.dat", "\"20000101\",\"4\",\"n4\"\n");
    const int mark = site.mark();
    refcodes::Load_JongStnd(f);
    const QStringList sent = site.sent(mark);
    // One DELETE per grade, sent with this exact spacing and these line breaks.
    EXPECT_TRUE(sent.contains("DELETE from stndrate \n WHERE xst_date='20000101'\n   AND xst_grade='4'"));
    EXPECT_TRUE(sent.contains("DELETE from stndrate \n WHERE xst_date='20000101'\n   AND xst_grade='5'"));
    // With stndrate dropped, the failure escapes as an exception instead of a warning box.
    site.run("DROP TABLE stndrate");
    EXPECT_THROW(refcodes::Load_JongStnd(f), std::exception);
}

}  // namespace
