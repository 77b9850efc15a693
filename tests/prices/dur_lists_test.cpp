#include "prices/dur_lists.h"

#include "prices/drug_lists.h"
#include "support/site_form.h"

#include <gtest/gtest.h>

using testing_support::SiteForm;

namespace {

const QString kData = QStringLiteral("c:\\tavix\\db\\data\\");

// One line of a drug list with its DUR flag, age and age class (the 30 fields of yyaka).
QByteArray drugLine(const char* code, const char* date, const char* dur, const char* age, const char* ageClass) {
    QStringList f(30);
    f[0] = code; f[1] = date; f[2] = "01"; f[3] = "02"; f[4] = "1"; f[5] = "2"; f[6] = "급여";
    f[7] = "name"; f[8] = "100"; f[20] = dur; f[21] = age; f[22] = ageClass;
    return f.join(',').toUtf8() + "\n";
}

// One line of the low-dose list: low code, its name, high code, ..., multiple.
QByteArray doubleLine(const char* low, const char* high, const char* baesu = "2") {
    return QStringLiteral("%1,저함량,%2,고함량,제약,10,mg,20100101,,%3,,,\n")
        .arg(QLatin1String(low), QLatin1String(high), QLatin1String(baesu)).toUtf8();
}

class DurLists : public ::testing::Test {
protected:
    void SetUp() override {
        site.script(R"(
alter table selfcd add bsc_gubun1 varchar(1) NULL;
alter table selfcd add bsc_chkdouble varchar(1) NULL;
insert into selfcd (bsc_code, bsc_fdate, bsc_edi, bsc_name, bsc_gubun1, bsc_gubun2, bsc_gubun3, bsc_jaedivchk) values ('D1', '20100101', 'E1', 'd1', '1', '3', '0', 'Y');
insert into selfcd (bsc_code, bsc_fdate, bsc_edi, bsc_name, bsc_gubun1, bsc_gubun2, bsc_gubun3, bsc_jaedivchk) values ('D1', '20110101', 'E1', 'd1', '1', '3', '0', 'Y');
insert into selfcd (bsc_code, bsc_fdate, bsc_edi, bsc_name, bsc_gubun1, bsc_gubun2, bsc_gubun3, bsc_jaedivchk) values ('D3', '20100101', 'E1', 'd3', '3', '3', '0', 'Y');
insert into selfcd (bsc_code, bsc_fdate, bsc_edi, bsc_name, bsc_gubun1, bsc_gubun2, bsc_gubun3, bsc_jaedivchk) values ('DN', '20100101', 'E1', 'dn', NULL, '3', '1', 'Y');
insert into selfcd (bsc_code, bsc_fdate, bsc_edi, bsc_name, bsc_gubun1, bsc_gubun2, bsc_gubun3, bsc_jaedivchk) values ('D2', '20100101', 'E2', 'd2', '1', '3', '0', '');
insert into selfcd (bsc_code, bsc_fdate, bsc_edi, bsc_name, bsc_gubun1, bsc_gubun2, bsc_gubun3, bsc_jaedivchk) values ('D4', '20100101', 'E4', 'd4', '1', '3', '0', 'Y');
insert into selfcd (bsc_code, bsc_fdate, bsc_edi, bsc_name, bsc_gubun1, bsc_gubun2, bsc_gubun3, bsc_jaedivchk) values ('F1', '20100101', 'E1', 'f1', '1', '1', '0', 'Y');
)");
        site.exec(prices::YyakaTable().createText());
        site.f().edit("edt_dur").text = kData + "dur20110901.dat";
        site.f().edit("edt_Double").text = kData + "yakdouble20110901.dat";
        site.f().edit("edt_yyaka").text = kData + "yyaka20110901.dat";
        site.f().DataDir = kData;
    }
    void file(const QString& name, const QByteArray& content) { site.drive.writeFile(kData + name, content); }
    void makeRunLog() {
        site.exec("create table \"DBA\".\"utilmngr\" (one_verdate char(8) NOT NULL, one_vergubun varchar(2) NOT NULL, "
                  "one_verseq smallint NOT NULL, one_createdate varchar(20) NULL, one_actstdate varchar(20) NULL, "
                  "one_acteddate varchar(20) NULL, one_actfield varchar(1) NULL, one_acttalbe varchar(1) NULL, "
                  "one_actbackup varchar(1) NULL, one_actsuga varchar(20) NULL, one_actyaka varchar(20) NULL, "
                  "one_actjaeryo varchar(20) NULL, one_memo varchar(400) NULL, "
                  "PRIMARY KEY (one_verdate, one_verseq, one_vergubun))");
    }
    QStringList flags(const char* column) {
        return site.rows(QStringLiteral("select bsc_code, %1 from selfcd order by bsc_code, bsc_fdate").arg(column));
    }

    SiteForm site{{"prices_site.sql"}};
};

}  // namespace

TEST_F(DurLists, DurListLoadsItsPairsAMissingFileIsSkippedSilentlyABadOneWarns) {
    file("dur20110901.dat", "A1,B1,20110901,에이,비,병용금기,01\nA2,B2,,,,,\n");
    prices::Load_Dur(site.f());
    EXPECT_EQ(site.rows("select * from dur order by btd_durcd1"),
              QStringList({QStringLiteral("A1|B1|20110901|에이|비|병용금기|01"), "A2|B2|<null>|<null>|<null>|<null>|<null>"}));
    EXPECT_EQ(site.primaryKey("dur"), QStringList({"btd_durcd1", "btd_durcd2"}));
    EXPECT_EQ(site.columnDefault("dur", "btd_durdate"), "''");
    EXPECT_EQ(site.f().statusBar().panels[0], "");

    // No file at all: skipped without a word, nothing left undone.
    site.f().edit("edt_dur").text = QStringLiteral("해당파일 없음");
    prices::Load_Dur(site.f());
    EXPECT_TRUE(site.ui.boxes.empty());
    EXPECT_TRUE(site.f().UndoneWork().isEmpty());

    // A line the table refuses (a duplicate pair), or a file without a row (blanks only among
    // them): the list stays, a
    // warning says so and the list's work is left undone.
    site.f().edit("edt_dur").text = kData + "dur20110901.dat";
    for (const QByteArray& content : {QByteArray("C1,D1,,,,,\nC1,D1,,,,,\n"), QByteArray(), QByteArray("\n \n")}) {
        site.ui.boxes.clear();
        file("dur20110901.dat", content);
        prices::Load_Dur(site.f());
        EXPECT_EQ(site.ui.boxTexts(),
                  QStringList({QStringLiteral("DUR 관련 코드 파일(dur20110901.dat)을 올리지 못했습니다.\r이전 목록을 그대로 둡니다.")}))
            << content.toStdString();
    }
    EXPECT_EQ(site.column("select btd_durcd1 from dur order by btd_durcd1"), QStringList({"A1", "A2"}));
    EXPECT_TRUE(site.f().LoadErrors.isEmpty());
    EXPECT_FALSE(site.hasTable("dur_load"));
    // Each refused file is named with why it gave no list.
    EXPECT_EQ(site.f().UndoneWork(),
              QStringList({"dur20110901.dat (Primary key for table 'dur' is not unique (line 2 of the data file))",
                           QStringLiteral("dur20110901.dat (행이 없는 파일)")}));
}

TEST_F(DurLists, LowDoseListFlagsTheListedDrugsAndTheirOwnCodesOnlyEverSettingTheFlag) {
    site.exec("insert into yyaka (byy_code, byy_date, byy_hang, byy_mok, byy_gubun1, byy_gubun2, byy_name, byy_danga) "
              "values ('E1', '20110101', '01', '02', '1', '2', 'e1', 100)");
    site.exec("insert into yyaka (byy_code, byy_date, byy_hang, byy_mok, byy_gubun1, byy_gubun2, byy_name, byy_danga) "
              "values ('E4', '20110101', '01', '02', '1', '2', 'e4', 100)");
    file("yakdouble20110901.dat", doubleLine("E1", "H1") + doubleLine("E1", "H2", "4"));
    prices::Load_YakDouble(site.f());
    EXPECT_EQ(site.rows("select byd_codelow, byd_codehigh, byd_baesu from yakdoublech order by byd_codehigh"),
              QStringList({"E1|H1|2", "E1|H2|4"}));
    EXPECT_EQ(site.rows("select byy_code, byy_chkdouble from yyaka order by byy_code"),
              QStringList({"E1|Y", "E4|<null>"}));
    // Drug own codes of the claim code, except those of kind "3" and those without a kind.
    EXPECT_EQ(flags("bsc_chkdouble"), QStringList({"D1|Y", "D1|Y", "D2|<null>", "D3|<null>", "D4|<null>",
                                                   "DN|<null>", "F1|<null>"}));

    // The same file again changes nothing; a newer list without E1 leaves its flags set.
    prices::Load_YakDouble(site.f());
    file("yakdouble20110901.dat", doubleLine("E4", "H4"));
    prices::Load_YakDouble(site.f());
    EXPECT_EQ(flags("bsc_chkdouble"), QStringList({"D1|Y", "D1|Y", "D2|<null>", "D3|<null>", "D4|Y",
                                                   "DN|<null>", "F1|<null>"}));
    EXPECT_TRUE(site.ui.boxes.empty());
}

TEST_F(DurLists, LowDoseListWithoutItsFileWarnsAndFlagsNothing) {
    site.f().edit("edt_Double").text = QStringLiteral("해당파일 없음");
    prices::Load_YakDouble(site.f());
    EXPECT_EQ(site.ui.boxTexts(),
              QStringList({QStringLiteral("저함량 배수처방 파일이 없습니다.\r파일을 c:\\tavix\\db\\data\\ 복사한후 실행하십시요")}));
    EXPECT_FALSE(site.hasTable("yakdoublech"));
    EXPECT_EQ(site.f().UndoneWork(), QStringList({"yakdouble20*.dat"}));
}

// A low-dose file the server refuses, or one without a row: the list stays, no flag is set
// from it, a warning says so and the work is left undone.
TEST_F(DurLists, LowDoseListRefusedKeepsTheListAndFlagsNothing) {
    site.exec("insert into yyaka (byy_code, byy_date, byy_hang, byy_mok, byy_gubun1, byy_gubun2, byy_name, byy_danga) "
              "values ('E1', '20110101', '01', '02', '1', '2', 'e1', 100)");
    file("yakdouble20110901.dat", "E9,low,E8,high,office,10,mg,20110901,,2,,,\n");
    prices::Load_YakDouble(site.f());
    site.exec("delete from yakdoublech");
    site.exec("insert into yakdoublech (byd_codelow, byd_codehigh, byd_applydate, byd_baesu) values ('E1', 'E2', '20110101', 2)");
    for (const QByteArray& content : {QByteArray("E1,low,E2,high,office,10,mg,20110901,,many,,,\n"), QByteArray()}) {
        site.ui.boxes.clear();
        file("yakdouble20110901.dat", content);
        prices::Load_YakDouble(site.f());
        EXPECT_EQ(site.ui.boxTexts(), QStringList({QStringLiteral("저함량 배수처방 파일(yakdouble20110901.dat)을 올리지 "
                                                                  "못했습니다.\r이전 목록을 그대로 둡니다.")}));
    }
    EXPECT_EQ(site.column("select byd_codelow from yakdoublech"), QStringList({"E1"}));
    EXPECT_EQ(site.value("select byy_chkdouble from yyaka where byy_code = 'E1'"), "");
    EXPECT_EQ(site.f().UndoneWork(),
              QStringList({"yakdouble20110901.dat (Cannot convert 'many' to a smallint (column byd_baesu) (line 1 of the "
                           "data file))",
                           QStringLiteral("yakdouble20110901.dat (행이 없는 파일)")}));
}

TEST_F(DurLists, CodeMatchingGivesEachDrugOwnCodeItsNewestListRowAndLogsItself) {
    site.f().caption = QStringLiteral("[신버전 단가변환] ");
    file("yyaka20110901.dat", drugLine("E1", "20110101", "Y", "12", "1") + drugLine("E1", "20110901", "N", "65", "2") +
                                   drugLine("E1", "20100101", "", "", "") + drugLine("E4", "20110101", "Y", "3", "9"));
    makeRunLog();
    prices::Update_SelfcdDur(site.f());

    EXPECT_EQ(site.rows("select bsc_code, bsc_chkdur, bsc_age, bsc_agegubun from selfcd order by bsc_code, bsc_fdate"),
              QStringList({"D1|N|65|2", "D1|N|65|2",   // the newest list row decides
                           "D2|<null>|<null>|<null>",  // no conversion mark
                           "D3|N|65|2",
                           "D4|Y|3|9",
                           "DN|<null>|<null>|<null>",  // not covered, under chk_Notdemand
                           "F1|<null>|<null>|<null>"}));
    EXPECT_EQ(site.rows("select one_verdate, one_vergubun, one_actfield || one_acttalbe || one_actbackup, "
                        "one_acteddate is not null from utilmngr"),
              QStringList({"20091216|45|000|1"}));
    EXPECT_EQ(site.f().g.maxValue, 4);   // D1 twice (two periods), D3, D4
    EXPECT_EQ(site.f().g.progress, 4);
    EXPECT_EQ(site.f().caption, QStringLiteral("[신버전 단가변환]  D4"));

    // Without chk_Notdemand the non-covered code is matched too.
    site.f().setChecked("chk_Notdemand", false);
    prices::Update_SelfcdDur(site.f());
    EXPECT_EQ(site.value("select bsc_chkdur from selfcd where bsc_code = 'DN'"), "N");
}

// After the build, a newer drug list row with other DUR values leaves the own codes of its drug
// behind until the build runs again; one with the same values, or a build not ended, does not.
TEST_F(DurLists, OwnCodesBehindANewerListAreCountedOnlyAfterABuildThatEnded) {
    makeRunLog();
    EXPECT_EQ(prices::StaleDurCodes(site.f()), 0);   // no build here
    file("yyaka20110901.dat", drugLine("E1", "20110101", "Y", "12", "1") + drugLine("E4", "20110101", "Y", "3", "9"));
    prices::Update_SelfcdDur(site.f());
    EXPECT_EQ(prices::StaleDurCodes(site.f()), 0);

    auto newer = [this](const char* code, const char* dur, const char* age) {
        site.exec("insert into yyaka (byy_code, byy_date, byy_hang, byy_mok, byy_gubun1, byy_gubun2, byy_name, "
                  "byy_danga, byy_chkdur, byy_age, byy_agegubun) values (?, '20111001', '01', '02', '1', '2', 'n', "
                  "100, ?, ?, '1')",
                  {QString::fromLatin1(code), QString::fromLatin1(dur), QString::fromLatin1(age)});
    };
    newer("E4", "Y", "3");   // the class differs: 1 against the build's 9
    newer("E1", "Y", "12");  // the same values
    // D4 (E4); not D1 and D3 (E1), nor the codes the build does not walk.
    EXPECT_EQ(prices::StaleDurCodes(site.f()), 1);
    site.exec("update yyaka set byy_chkdur = 'N' where byy_code = 'E1' and byy_date = '20111001'");
    EXPECT_EQ(prices::StaleDurCodes(site.f()), 3);   // D1 (two periods), D3, D4

    prices::Note_DurListAgain(site.f());   // a notice: no box to answer
    EXPECT_TRUE(site.ui.boxes.empty());
    ASSERT_EQ(site.ui.notices.size(), 1);
    EXPECT_TRUE(site.ui.notices[0].contains(QStringLiteral("약품 자체코드 3개의")));

    site.exec("update utilmngr set one_acteddate = NULL");   // a build that did not end
    EXPECT_EQ(prices::StaleDurCodes(site.f()), 0);
}
