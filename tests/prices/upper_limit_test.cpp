#include "prices/upper_limit.h"

#include "fees/engine_site.h"
#include "platform/cp949.h"
#include "platform/drive.h"
#include "prices/drug_lists.h"
#include "shell/runner.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using testing_support::EngineSite;

namespace {

const QString kTitles = QStringLiteral("코드,일자,항,목,구분1,구분2,명칭,단가,가점,수술,사용끝일,보험100,adrggu\r\n");

// A clinic with two drugs charged above the list price (B1 at 110 against 103, A1 at 1200
// against 1000), one at it (C1), one not covered (U1) and one without a list row (D1); the
// March visits of patients aged 70 and 64 with B1 lines; February and March inpatient lines.
class UpperLimit : public ::testing::Test {
protected:
    void SetUp() override {
        form::TForm1& f = site.f();
        f.DMmst = site.dm.get();
        f.HosJong = "1";
        f.MngrNo = "1";
        site.exec(prices::YyakaTable().createText());
        site.rate("20080101", "1");
        site.script(QStringLiteral(R"(
alter table optioninfo add xpt_mngrno varchar(1) NULL;
alter table optioninfo add xpt_base18 varchar(10) NULL;
alter table optioninfo add xpt_pay04 varchar(1) NULL;
alter table optioninfo add xpt_base24 varchar(1) NULL;
alter table optioninfo add xpt_pay22 varchar(10) NULL;
update optioninfo set xpt_mngrno = '1', xpt_base18 = '5', xpt_pay04 = '1', xpt_base24 = '1', xpt_pay22 = '' where xpt_date = '20110101';
update optioninfo set xpt_mngrno = '2', xpt_base24 = '0', xpt_pay22 = '30' where xpt_date = '20991231';
update hosinfo set bhi_hos37 = 'N';
insert into selfcd (bsc_code, bsc_fdate, bsc_edi, bsc_mngrno, bsc_gubun2, bsc_gubun3, bsc_jaedivchk) values ('A1', '20100101', '641000010', '1', '3', '0', 'N');
insert into selfcd (bsc_code, bsc_fdate, bsc_edi, bsc_mngrno, bsc_gubun2, bsc_gubun3, bsc_jaedivchk) values ('B1', '20100101', '642000020', '1', '3', '0', 'N');
insert into selfcd (bsc_code, bsc_fdate, bsc_edi, bsc_mngrno, bsc_gubun2, bsc_gubun3, bsc_jaedivchk) values ('C1', '20100101', '643000030', '1', '3', '0', 'N');
insert into selfcd (bsc_code, bsc_fdate, bsc_edi, bsc_mngrno, bsc_gubun2, bsc_gubun3, bsc_jaedivchk) values ('U1', '20100101', '644000040', '1', '3', '1', 'N');
insert into selfcd (bsc_code, bsc_fdate, bsc_edi, bsc_mngrno, bsc_gubun2, bsc_gubun3, bsc_jaedivchk) values ('D1', '20100101', '645000050', '1', '3', '0', 'N');
insert into selfcd_danga values ('A1', '641000010', '20110101', '1', 1200, 1200, NULL, '0.00', '급여', 1200);
insert into selfcd_danga values ('B1', '642000020', '20100101', '1', 110, 110, NULL, '0.00', '급여', 110);
insert into selfcd_danga values ('C1', '643000030', '20100101', '1', 500, 500, NULL, '0.00', '급여', 500);
insert into selfcd_danga values ('U1', '644000040', '20100101', '1', 900, 900, NULL, '0.00', '급여', 900);
insert into selfcd_danga values ('D1', '645000050', '20100101', '1', 700, 700, NULL, '0.00', '급여', 700);
insert into purchase values ('641000010', '20101201', '11100011');
create table "DBA"."cich2011" (ici_regno integer NOT NULL, ici_kind char(2) NOT NULL, ici_ch_date varchar(8) NOT NULL,
  ici_seq smallint NOT NULL, ici_code varchar(10) NULL, ici_edi_code varchar(10) NULL, ici_jogubun char(2) NULL,
  ici_dose varchar(10) NULL, ici_day varchar(3) NULL, ici_dan integer NULL, ici_kum integer NULL,
  ici_cancel_date timestamp NULL, PRIMARY KEY (ici_regno, ici_kind, ici_ch_date, ici_seq));
insert into cich2011 values (7, '1', '20110131', 1, 'B1', '642000020', '21', '1', '3', 110, 330, NULL);
insert into cich2011 values (7, '1', '20110215', 1, 'B1', '642000020', '21', '2', '3', 110, 660, NULL);
insert into cich2011 values (7, '1', '20110301', 1, 'B1', '642000020', '31', '1', '1', 110, 110, NULL);
insert into cich2011 values (8, '1', '20110215', 1, 'B1', '642000020', '11', '2', '3', 110, 660, NULL);
)"));
        list("641000010", "20100101", 1000);
        list("642000020", "20100101", 103);
        list("643000030", "20100101", 500);
        list("644000040", "20100101", 800);

        // P1, 70: 14,630 won of fees and B1 0.5 x 7 at 110 (385): 15,010, class 9 today.
        site.visit({.regno = 1, .ptno = "P1", .date = "20110302"});
        site.line({.regno = 1, .seq = 1, .hang = "1", .kum = 14630});
        site.line({.regno = 1, .seq = 2, .hang = "3", .gubun2 = "3", .kum = 385, .excp = "01", .edi = "642000020",
                   .code = "B1", .dose = "0.5", .day = "7"});
        // P2, 64: not classified again; a cancelled line is re-priced all the same.
        site.visit({.regno = 2, .ptno = "P2", .date = "20110303", .age = 64});
        site.line({.regno = 2, .seq = 1, .hang = "3", .gubun2 = "3", .kum = 330, .excp = "01", .edi = "642000020",
                   .cancelled = true, .code = "B1", .dose = "1", .day = "3"});
        // P3, 80, manager number 2; type 11 line not re-priced; a February line not either.
        site.visit({.regno = 3, .ptno = "P3", .date = "20110304", .mngrno = "2", .age = 80});
        site.line({.regno = 3, .seq = 1, .hang = "3", .gubun2 = "3", .kum = 770, .excp = "01", .edi = "642000020",
                   .code = "B1", .dose = "1", .day = "7"});
        site.visit({.regno = 4, .ptno = "P4", .date = "20110305", .jogubun = "11"});
        site.line({.regno = 4, .seq = 1, .kum = 110, .edi = "642000020", .code = "B1"});
        site.visit({.regno = 5, .ptno = "P5", .date = "20110228"});
        site.line({.regno = 5, .seq = 1, .kum = 110, .edi = "642000020", .code = "B1"});
        site.run("UPDATE naewon SET onw_akyulgu = '9'");
    }

    void list(const char* edi, const char* date, int price) {
        site.exec("insert into yyaka (byy_code, byy_date, byy_hang, byy_mok, byy_gubun1, byy_gubun2, byy_kind, "
                  "byy_name, byy_danga, byy_office, byy_state) values (?, ?, '01', '02', '1', '2', '급여', ?, ?, '', '001')",
                  {edi, date, QStringLiteral("약 ") + edi, price});
    }
    QStringList prices(const char* code) {
        return site.rows("select bcd_date, bcd_danga, bcd_maxdan from selfcd_danga where bcd_code = ? order by bcd_date",
                         {code});
    }
    QStringList outLines() {
        return site.rows("select owc_regno, owc_seq, owc_dan, owc_kum from ocswch2011 order by owc_regno, owc_seq");
    }
    QStringList inLines() {
        return site.rows("select ici_regno, ici_ch_date, ici_dan, ici_kum from cich2011 order by ici_regno, ici_ch_date");
    }
    QStringList classes() { return site.column("select onw_akyulgu from naewon order by onw_regno"); }
    QStringList everything() {
        return prices("A1") + prices("B1") + prices("C1") + prices("U1") + prices("D1") + outLines() + inLines() +
               classes() + site.rows("select * from selfcd order by bsc_code");
    }
    QString report() { return platform::mapPath("c:\\silgeorae.csv"); }
    QByteArray reportText() {
        QFile file(report());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<no file>");
    }

    EngineSite site{{"prices_site.sql", "fees_engine_site.sql"}};
};

TEST_F(UpperLimit, CorrectsRepricesClassifiesAndWritesTheList) {
    form::TForm1& f = site.f();
    prices::Update_YakaSangDanga(f);

    // Options of manager number 1's newest row.
    EXPECT_TRUE(f.checked("chkCh2_Ch3"));
    EXPECT_EQ(f.edit("edtsangongyulgu").text, "0");

    // Upper limits to the list price, then the reconversion lowers the own prices to it (and
    // gives A1 its row of the list date 20100101).
    EXPECT_EQ(prices("A1"), (QStringList{"20100101|1000|1000", "20110101|1000|1000"}));
    EXPECT_EQ(prices("B1"), (QStringList{"20100101|103|103"}));
    EXPECT_EQ(prices("C1"), (QStringList{"20100101|500|500"}));
    EXPECT_EQ(prices("U1"), (QStringList{"20100101|900|900"}));   // not covered
    EXPECT_EQ(prices("D1"), (QStringList{"20100101|700|700"}));   // no list row

    // March outpatient lines of B1 at 103: 0.5 x 7 x 103 = 360.5 -> 361; the cancelled line
    // too; type 11 and the February visit keep theirs.
    EXPECT_EQ(outLines(), (QStringList{"1|1|<null>|14630", "1|2|103|361", "2|1|103|309", "3|1|103|721",
                                       "4|1|<null>|110", "5|1|<null>|110"}));
    // Inpatient: February and March lines of types 2 and 3; January, type 1 untouched.
    EXPECT_EQ(inLines(), (QStringList{"7|20110131|110|330", "7|20110215|103|618", "7|20110301|103|103",
                                      "8|20110215|110|660"}));
    // P1 now 14,991 -> 14,990: flat, class 1; P2 (64) kept; P3 of manager number 2 classified
    // (721 won: class 1); the visits without B1 lines kept.
    EXPECT_EQ(classes(), (QStringList{"1", "9", "1", "9", "9"}));

    // The list: one row per price row above its limit, the title row first.
    EXPECT_EQ(reportText(), platform::toCp949(kTitles) + "A1,641000010,,,,,,,,,,,\r\n" + "B1,642000020,,,,,,,,,,,\r\n");
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ReadOther | QFileDevice::WriteOther;
    EXPECT_EQ(QFile::permissions(report()) & others, QFileDevice::Permissions());
    EXPECT_TRUE(QFile::permissions(report()) & QFileDevice::ReadOwner);
    EXPECT_EQ(f.grid("asgSugaAdd").rowCount(), 3);
}

TEST_F(UpperLimit, ASecondRunChangesNothing) {
    prices::Update_YakaSangDanga(site.f());
    const QStringList first = everything();
    prices::Update_YakaSangDanga(site.f());
    EXPECT_EQ(everything(), first);
    EXPECT_EQ(reportText(), platform::toCp949(kTitles));
    EXPECT_EQ(site.f().grid("asgSugaAdd").rowCount(), 1);
}

// The reconversion differs from the drug price conversion: it keeps no change log, leaves the
// own code's standard and unit alone, and gives every covered drug's price row (not only the
// codes marked "Y") the list price as its upper limit.
TEST_F(UpperLimit, TheReconversionSetsEveryDrugsUpperLimitAndKeepsNoLog) {
    site.script(QStringLiteral(R"(
insert into selfcd (bsc_code, bsc_fdate, bsc_edi, bsc_mngrno, bsc_gubun2, bsc_gubun3, bsc_jaedivchk, bsc_standard, bsc_unit) values ('E1', '20100101', '646000060', '1', '3', '0', 'N', 'old', 'T');
insert into selfcd_danga values ('E1', '646000060', '20100101', '1', 400, 400, NULL, '0.00', '급여', 0);
)"));
    site.exec("insert into yyaka (byy_code, byy_date, byy_hang, byy_mok, byy_gubun1, byy_gubun2, byy_kind, byy_name, "
              "byy_danga, byy_office, byy_state, byy_standard, byy_unit) values ('646000060', '20100101', '01', '02', "
              "'1', '2', '급여', 'e', 450, '', '001', 'new', 'C')");
    prices::Update_YakaSangDanga(site.f());
    EXPECT_EQ(prices("E1"), (QStringList{"20100101|400|450"}));
    EXPECT_EQ(site.rows("select bsc_standard, bsc_unit from selfcd where bsc_code = 'E1'"), (QStringList{"old|T"}));
    EXPECT_FALSE(site.f().Db2002.tableNames().contains("selfcd_change", Qt::CaseInsensitive));
}

// A site without an options row of manager number 1 runs with every option empty.
TEST_F(UpperLimit, WithoutOptionsOfManagerOneTheOptionsAreEmpty) {
    site.run("DELETE FROM optioninfo WHERE xpt_mngrno = '1'");
    site.f().setChecked("chkCh2_Ch3", true);
    prices::Update_YakaSangDanga(site.f());
    EXPECT_FALSE(site.f().checked("chkCh2_Ch3"));
    EXPECT_EQ(site.f().edit("edtsangongyulgu").text, "0");
    EXPECT_EQ(classes(), (QStringList{"1", "9", "1", "9", "9"}));
}

// Without purchase rows only the reconversion runs: no list, no re-pricing, no file.
TEST_F(UpperLimit, WithoutPurchasesOnlyTheReconversionRuns) {
    site.run("DELETE FROM purchase");
    form::Grid& grid = site.f().grid("asgSugaAdd");   // a list left from an earlier run is emptied
    grid.setCell(0, grid.addRow(), "old");
    prices::Update_YakaSangDanga(site.f());
    EXPECT_EQ(prices("B1"), (QStringList{"20100101|103|103"}));
    EXPECT_EQ(outLines()[1], "1|2|<null>|385");
    EXPECT_EQ(classes(), (QStringList{"9", "9", "9", "9", "9"}));
    EXPECT_FALSE(QFile::exists(report()));
    EXPECT_EQ(site.f().grid("asgSugaAdd").rowCount(), 1);
}

// Nothing above the list price: no reconversion (C1's general price stays), the title alone.
TEST_F(UpperLimit, NothingAboveTheLimitWritesTheTitleAlone) {
    site.run("UPDATE selfcd_danga SET bcd_danga = 100 WHERE bcd_code = 'B1'");
    site.run("UPDATE selfcd_danga SET bcd_danga = 1000, bcd_maxdan = 1000 WHERE bcd_code = 'A1'");
    prices::Update_YakaSangDanga(site.f());
    EXPECT_EQ(prices("A1"), (QStringList{"20110101|1000|1000"}));   // equal: left alone, not reconverted
    EXPECT_EQ(prices("B1"), (QStringList{"20100101|100|110"}));     // below: left alone
    EXPECT_EQ(outLines()[1], "1|2|<null>|385");
    EXPECT_EQ(reportText(), platform::toCp949(kTitles));
}

// A hospital re-prices the lines and classifies no visit.
TEST_F(UpperLimit, AHospitalKeepsTheClasses) {
    site.f().HosJong = "2";
    prices::Update_YakaSangDanga(site.f());
    EXPECT_EQ(outLines()[1], "1|2|103|361");
    EXPECT_EQ(classes(), (QStringList{"9", "9", "9", "9", "9"}));
}

// The engine's error keeps the stored class: rates that do not reach March 2011.
TEST_F(UpperLimit, AnEngineErrorKeepsTheStoredClass) {
    site.run("UPDATE stndrate SET xst_date = '20120101'");
    prices::Update_YakaSangDanga(site.f());
    EXPECT_EQ(outLines()[1], "1|2|103|361");
    EXPECT_EQ(classes(), (QStringList{"9", "9", "9", "9", "9"}));
}

// A listed code with lines of a period but no price row on or before its date ends the task
// before the file is written.
TEST_F(UpperLimit, AListedCodeWithoutAPriceForItsLinesEndsTheTask) {
    site.run("UPDATE ocswch2011 SET owc_code = 'A1', owc_edi_code = '641000010' WHERE owc_regno = 1 AND owc_seq = 2");
    site.run("UPDATE selfcd_danga SET bcd_date = '20110305' WHERE bcd_code = 'A1'");
    site.run("DELETE FROM yyaka WHERE byy_code = '641000010'");
    site.script("insert into yyaka (byy_code, byy_date, byy_hang, byy_mok, byy_gubun1, byy_gubun2, byy_name, byy_danga) "
                "values ('641000010', '20110305', '01', '02', '1', '2', 'x', 1000);");
    try {
        prices::Update_YakaSangDanga(site.f());
        FAIL() << "no error";
    } catch (const form::RunError& e) {
        EXPECT_TRUE(e.text().contains("A1 641000010: 20110301")) << e.text().toStdString();
    }
    EXPECT_FALSE(QFile::exists(report()));
}

// The box of the runner reaches the task.
TEST_F(UpperLimit, TheRunnersBoxRunsIt) {
    site.f().Add_UtilMngr();
    site.f().setChecked("chkYakaSangDanga", true);
    shell::btnAddTable2008Click(site.f());
    EXPECT_EQ(outLines()[1], "1|2|103|361");
    EXPECT_TRUE(QFile::exists(report()));
}

}  // namespace
