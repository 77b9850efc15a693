// Own codes made from fee codes, through the runner's boxes.
#include "refcodes/selfcd_from_fees.h"

#include "form/err_log.h"
#include "server/server.h"
#include "shell/runner.h"
#include "support/site_form.h"

#include <QFile>
#include <QStringDecoder>
#include <gtest/gtest.h>

using testing_support::SiteForm;

namespace {

const QString kData = QStringLiteral("C:\\Tavix\\Db\\Data\\");

class SelfcdFromFees : public ::testing::Test {
protected:
    SelfcdFromFees() {
        f.HosJong = "2";
        f.MngrNo = "7";
    }
    void fee(const QString& code, const QString& date, int price, const QString& hang = QStringLiteral("02"),
             const QString& table = QStringLiteral("ysuga2")) {
        site.run(QStringLiteral("INSERT INTO %1 VALUES (?, ?, ?, '05', 'A', '1', ?, ?, '1.25', 'Y')").arg(table),
                 {code, date, hang, "name " + code, price});
    }
    void runBox(const char* box) {
        f.setChecked(box, true);
        shell::btnAddTable2008Click(f);
        f.setChecked(box, false);
    }
    QStringList own(const QString& code) {
        return site.rows("SELECT bsc_fdate, bsc_edi, bsc_mngrno, bsc_name, bsc_hang, bsc_mok, bsc_mokdt, bsc_hangsan, "
                         "bsc_moksan, bsc_gubun1, bsc_gubun2, bsc_gubun3, bsc_gubun39, bsc_tdate, bsc_chkadrg, "
                         "bsc_sujijung, bsc_sugrade, bsc_special, bsc_state FROM selfcd WHERE bsc_code = ? "
                         "ORDER BY bsc_fdate",
                         {code});
    }
    QStringList prices(const QString& code) {
        return site.rows("SELECT bcd_edi, bcd_date, bcd_mngrno, bcd_danga, bcd_idanga, bcd_maxdan, bcd_jumsu "
                         "FROM selfcd_danga WHERE bcd_code = ? ORDER BY bcd_date",
                         {code});
    }
    void options(const QString& rule, const QString& rate) {
        site.run("UPDATE optioninfo SET xpt_base22 = ?, xpt_base21 = ?, xpt_base20 = '999'", {rule, rate});
    }

    SiteForm site{{"old_site.sql", "refcodes_selfcd.sql"}};
    form::TForm1& f = site.f();
};

TEST(SelfcdGeneralPrice, RuleTwoTakesTheDrugPercentageRounded) {
    struct Case {
        const char* rule;
        const char* rate;
        int64_t price;
        int64_t general;
    };
    const Case cases[] = {
        {"2", "110", 1005, 1106},            // 1105.5, halves away from zero
        {"2", "85", 1000, 850},
        {"2", "150", 20000000, 30000000},    // the product passes 32 bits
        {"2", "100", 0, 0},
        {"1", "110", 1000, 1000},
        {"0", "110", 1000, 1000},
        {"", "", 1000, 1000},                // no conversion without rule "2"
        {"3", "abc", 7, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule + std::string("/") + c.rate);
        EXPECT_EQ(refcodes::SelfcdGeneralPrice(c.rule, c.rate, c.price), c.general);
    }
    for (const char* bad : {"", "12.5", "1 1"})
        EXPECT_THROW(refcodes::SelfcdGeneralPrice("2", bad, 1000), std::exception) << bad;
}

TEST_F(SelfcdFromFees, FiveDanMakesOneCodeFromTheFirstRowAndSkipsCodesThatExist) {
    fee("AB100", "20080101", 1000);
    fee("AB100", "20090101", 1100);
    fee("AB100", "20100101", 1200);
    fee("AR200", "20090101", 500);
    fee("X0001", "20090101", 300, "20");   // item 20
    fee("X0002", "20090101", 300, "21");   // neither prefix nor item
    fee("AB300", "20090101", 900);
    site.run("INSERT INTO selfcd (bsc_code, bsc_fdate, bsc_edi) VALUES ('AB300', '20050101', 'OTHER')");
    runBox("chk5Selfcd");

    EXPECT_EQ(own("AB100"), QStringList{"20080101|AB100|7|name AB100|02|05|00|02|05|A|1|0|0|99991231|||||"});
    EXPECT_EQ(prices("AB100"), QStringList{"AB100|20080101|7|1000|1000|0|1.25"});
    EXPECT_EQ(own("AR200").size(), 1);
    EXPECT_EQ(own("X0001").size(), 1);
    EXPECT_TRUE(own("X0002").isEmpty());
    EXPECT_EQ(site.rows("SELECT bsc_fdate, bsc_edi FROM selfcd WHERE bsc_code = 'AB300'"),
              QStringList{"20050101|OTHER"});   // untouched
    EXPECT_TRUE(prices("AB300").isEmpty());
}

// The price row failing (a stop between the two rows): the own code is undone with it, and the
// next run makes both. An own code an earlier build's stopped run left without any price row
// (the fee code as its code and claim code, from the fee row's date) gets it; a site's own code
// of another claim code or date, or with a price row of another date, stays as it is.
TEST_F(SelfcdFromFees, FiveDanPutsACodeWithItsPriceOrNeitherAndCompletesACodeLeftWithout) {
    fee("AB100", "20090101", 1100);
    fee("AB200", "20090101", 2000);
    fee("AB300", "20090101", 3000);
    fee("AB400", "20090101", 4000);
    fee("AB500", "20090101", 5000);
    site.run("INSERT INTO selfcd (bsc_code, bsc_fdate, bsc_edi) VALUES ('AB200', '20090101', 'AB200')");
    site.run("INSERT INTO selfcd (bsc_code, bsc_fdate, bsc_edi) VALUES ('AB300', '20090101', 'OTHER')");
    site.run("INSERT INTO selfcd (bsc_code, bsc_fdate, bsc_edi) VALUES ('AB400', '20080101', 'AB400')");
    site.run("INSERT INTO selfcd (bsc_code, bsc_fdate, bsc_edi) VALUES ('AB500', '20090101', 'AB500')");
    site.run("INSERT INTO selfcd_danga (bcd_code, bcd_edi, bcd_date, bcd_danga) VALUES ('AB500', 'AB500', '20080101', 1)");
    server::setFaultHook([](const QString& sql) {
        return sql.startsWith("INSERT INTO selfcd_danga") ? server::Fault::IoError : server::Fault::None;
    });
    EXPECT_THROW(runBox("chk5Selfcd"), std::exception);
    server::setFaultHook({});
    EXPECT_TRUE(own("AB100").isEmpty());

    runBox("chk5Selfcd");
    EXPECT_EQ(prices("AB100"), QStringList{"AB100|20090101|7|1100|1100|0|1.25"});
    EXPECT_EQ(prices("AB200"), QStringList{"AB200|20090101|7|2000|2000|0|1.25"});
    EXPECT_TRUE(prices("AB300").isEmpty());
    EXPECT_TRUE(prices("AB400").isEmpty());
    EXPECT_EQ(prices("AB500"), QStringList{"AB500|20080101||1|0|0|"});
}

// Hand-typed rows of a site's fee list. A code that differs from another code of the list only
// in the case of its letters or in trailing blanks (a twin, which the server takes for the same
// code in some comparisons and not in others) makes no own code and no price row, whichever
// comes first, and the task log names it with its twin; so do two hand-typed spellings of one
// code. A site's own code with lower-case letters or blanks and no twin is made as written. A
// price below zero makes no price row.
TEST_F(SelfcdFromFees, ATwinOfAFeeCodeMakesNoOwnCodeButASitesOwnSpellingIsMade) {
    fee("ab100", "20090102", 1000);   // before its list spelling
    fee("AB100", "20090101", 1000);
    fee("AB101", "20090101", 900);
    fee("AB101 ", "20090102", 900);
    fee("Ab102", "20090101", 800);
    fee("aB102", "20090102", 800);
    fee("xy999", "20090101", 700, "20");
    fee("ab105 ", "20090101", 600, "20");
    fee("AB 106", "20090101", 500);
    fee("AB200", "20090101", -1);
    QFile::remove(form::errLogPath());
    runBox("chk5Selfcd");
    runBox("chkSuga_5");

    auto spelled = [&](const char* sql) {
        QStringList out = site.column(sql);
        out.sort();
        return out;
    };
    EXPECT_EQ(spelled("SELECT '[' || bsc_code || ']' || bsc_fdate FROM selfcd WHERE bsc_fdate LIKE '2009%'"),
              (QStringList{"[AB 106]20090101", "[AB100]20090101", "[AB101]20090101", "[AB200]20090101",
                           "[ab105 ]20090101", "[xy999]20090101"}));
    EXPECT_EQ(spelled("SELECT '[' || bcd_code || ']' || bcd_date FROM selfcd_danga WHERE bcd_date LIKE '2009%'"),
              (QStringList{"[AB 106]20090101", "[AB100]20090101", "[AB101]20090101", "[ab105 ]20090101",
                           "[xy999]20090101"}));
    EXPECT_EQ(site.value("SELECT COUNT(*) FROM selfcd_danga WHERE bcd_danga < 0 OR bcd_idanga < 0"), "0");

    QFile log(form::errLogPath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QStringDecoder("CP949").decode(log.readAll());
    const char* const twins[][3] = {
        {"ab100", "20090102", "AB100"}, {"AB101 ", "20090102", "AB101"},
        {"Ab102", "20090101", "aB102"}, {"aB102", "20090102", "Ab102"}};
    for (const auto& t : twins)
        EXPECT_TRUE(text.contains(QStringLiteral("- ysuga2 '%1' %2: 대소문자나 끝 공백만 다른 수가코드 '%3'이(가) 있어 "
                                                 "자체코드를 만들지 않았습니다.")
                                      .arg(QLatin1String(t[0]), QLatin1String(t[1]), QLatin1String(t[2]))))
            << t[0] << '\n' << text.toStdString();
    for (const char* made : {"'xy999'", "'ab105 '", "'AB 106'"}) EXPECT_FALSE(text.contains(made)) << made;
}

TEST_F(SelfcdFromFees, Suga5PricesEveryDatedRowOnceWithTheGeneralPrice) {
    options("2", "110");
    fee("AB100", "20080101", 1005);
    fee("AB100", "20090101", 1000);
    fee("AB100", "20100101", 2000);
    site.run("INSERT INTO selfcd (bsc_code, bsc_fdate, bsc_edi, bsc_name) VALUES ('C1234', '20050101', 'OTHER', 'mine')");
    fee("C1234", "20090101", 400);
    runBox("chkSuga_5");
    runBox("chkSuga_5");   // a second run adds nothing

    EXPECT_EQ(own("AB100"), QStringList{"20080101|AB100|7|name AB100|02|05|00|02|05|A|1|0|1|99991231|Y||||"});
    EXPECT_EQ(prices("AB100"), (QStringList{"AB100|20080101|7|1005|1106|1005|1.25", "AB100|20090101|7|1000|1100|1000|1.25",
                                            "AB100|20100101|7|2000|2200|2000|1.25"}));
    // An own code of that code keeps its row but gets the price rows it lacks.
    EXPECT_EQ(site.rows("SELECT bsc_edi, bsc_name FROM selfcd WHERE bsc_code = 'C1234'"), QStringList{"OTHER|mine"});
    EXPECT_EQ(prices("C1234"), QStringList{"C1234|20090101|7|400|440|400|1.25"});
    EXPECT_EQ(f.GeneralPriceRule, "2");
    EXPECT_EQ(f.YakaRate, "110");
    EXPECT_EQ(f.SugaRate, "999");
}

TEST_F(SelfcdFromFees, Suga5TakesFiveCharacterCodesAndEightCharacterAbCodes) {
    const struct {
        const char* code;
        bool taken;
    } cases[] = {{"C123", false}, {"C1234", true}, {"C12345", false},
                 {"AB12345", false}, {"AB123456", true}, {"AB1234567", false}};
    for (const auto& c : cases) fee(c.code, "20090101", 100);
    runBox("chkSuga_5");
    for (const auto& c : cases) EXPECT_EQ(own(c.code).size(), c.taken ? 1 : 0) << c.code;
}

TEST_F(SelfcdFromFees, GumsaMarksLabTestsAsSentOut) {
    fee("D1000", "20090101", 700, "09");
    fee("D2000", "20090101", 700, "10");
    runBox("chkSuga_Gumsa");   // no contracted institution: empty code and grade
    EXPECT_EQ(own("D1000"), QStringList{"20090101|D1000|7|name D1000|09|02|00|09|02|1|1|0|1|99991231|Y|||OutExam|"});
    EXPECT_TRUE(own("D2000").isEmpty());

    site.run("INSERT INTO sujijung VALUES ('12345678', '3')");
    fee("D3000", "20090101", 700, "09");
    runBox("chkSuga_Gumsa");
    EXPECT_EQ(site.rows("SELECT bsc_sujijung, bsc_sugrade FROM selfcd WHERE bsc_code = 'D3000'"),
              QStringList{"12345678|3"});
}

TEST_F(SelfcdFromFees, ClinicReadsYsugaAndANewCodeTakesItsFeeClass) {
    f.HosJong = "1";
    site.run("ALTER TABLE ysuga ADD bys_state varchar(3) NULL DEFAULT ''");
    site.run("INSERT INTO ysuga (bys_code, bys_date, bys_hang, bys_danga, bys_state) VALUES ('D5000', '20090101', '09', 10, '004')");
    fee("D6000", "20090101", 700, "09");   // the hospital's table
    runBox("chkSuga_Gumsa");
    EXPECT_EQ(site.value("SELECT bsc_state FROM selfcd WHERE bsc_code = 'D5000'"), "004");
    EXPECT_TRUE(own("D6000").isEmpty());
}

TEST_F(SelfcdFromFees, BadDrugPercentageUnderRuleTwoEndsTheRun) {
    options("2", "12.5");
    fee("C1234", "20090101", 400);
    f.setChecked("chkSuga_5", true);
    EXPECT_THROW(shell::btnAddTable2008Click(f), std::exception);
    EXPECT_TRUE(own("C1234").isEmpty());   // the own code goes with the price it could not get
    EXPECT_TRUE(prices("C1234").isEmpty());

    options("1", "");   // any other rule needs no percentage
    f.setChecked("chkSuga_5", true);
    shell::btnAddTable2008Click(f);
    EXPECT_EQ(prices("C1234"), QStringList{"C1234|20090101|7|400|400|400|1.25"});
}

TEST_F(SelfcdFromFees, ListFilesAreReadUpToTheirCountAndFailuresStayQuiet) {
    fee("L0001", "20090101", 100);
    fee("L0002", "20090101", 200);
    fee("L0002", "20100101", 250);
    fee("L0009", "20090101", 900);
    site.drive.writeFile(kData + "selfcd20080701.dat", "  L0001  \n\n   \nNOFEE\nL0002\n");
    // Seven plus one lines are read: the ninth is not.
    site.drive.writeFile(kData + "selfcd20080707.dat", "a\nb\nc\nd\ne\nf\ng\nL0001\nL0009\n");
    runBox("chk200807suga");
    runBox("chk200807suga");   // every insert is tried again and refused

    EXPECT_EQ(own("L0001").size(), 1);
    EXPECT_EQ(own("L0002"), QStringList{"20090101|L0002|7|name L0002|02|05|00|02|05|A|1|0|0|99991231|||||"});
    EXPECT_EQ(prices("L0002"), QStringList{"L0002|20090101|7|200|200|0|1.25"});
    EXPECT_TRUE(own("L0009").isEmpty());
    EXPECT_EQ(site.ui.count(platform::MsgType::Error), 0);
}

TEST_F(SelfcdFromFees, MissingListFileWarnsAndAMissingFeeTableEndsTheListNamed) {
    site.run("DROP TABLE ysuga2");
    site.drive.writeFile(kData + "selfcd20080707.dat", "L0001\nL0002\n");
    runBox("chk200807suga");   // no first file, and no fee table for the second
    EXPECT_EQ(site.ui.count(platform::MsgType::Error), 0);
    EXPECT_EQ(site.ui.boxTexts(),
              (QStringList{QString::fromUtf8("2008년7월 자체코드 파일(selfcd20080701.dat)이 없습니다."),
                           testing_support::runnerUndone(
                               {"selfcd20080701.dat", "ysuga2 L0001 (Table 'ysuga2' not found)"})}));
}

// A list is read as every release list is: a file in UTF-16 or a link out of the data folder is
// refused with the file (and the line) named, no code of it is put, and the run stays undone.
TEST_F(SelfcdFromFees, AListInUtf16OrLinkedOutOfTheDataFolderIsRefusedNamed) {
    fee("L0001", "20090101", 100);
    site.drive.writeFile(kData + "selfcd20080707.dat", "NOFEE\n");
    QByteArray utf16("\xFF\xFE");
    for (const char c : QByteArray("L0001\r\n")) utf16 += QByteArray(1, c) + '\0';
    site.drive.writeFile(kData + "selfcd20080701.dat", utf16);
    runBox("chk200807suga");
    const QString why =
        QString::fromUtf8("UTF-16으로 저장된 파일입니다. UTF-8이나 CP949로 바꿔 저장하십시오(예: iconv -f UTF-16 -t UTF-8)");
    EXPECT_EQ(site.ui.boxTexts(),
              (QStringList{QString::fromUtf8("2008년7월 자체코드 파일(selfcd20080701.dat) 1번째 줄이 올바르지 않습니다: ") + why,
                           testing_support::runnerUndone({"selfcd20080701.dat (1번째 줄: " + why + ")"})}));
    EXPECT_TRUE(own("L0001").isEmpty());

    const QString outside = site.drive.writeFile("C:\\elsewhere\\codes.dat", "L0001\n");
    const QString list = site.drive.writeFile(kData + "selfcd20080701.dat", "");
    ASSERT_TRUE(QFile::remove(list) && QFile::link(outside, list));
    site.ui.boxes.clear();
    runBox("chk200807suga");
    const QString link = QString::fromUtf8("데이터 폴더 밖의 파일을 가리키는 링크입니다");
    EXPECT_EQ(site.ui.boxTexts(),
              (QStringList{QString::fromUtf8("2008년7월 자체코드 파일(selfcd20080701.dat)이 올바르지 않습니다: ") + link,
                           testing_support::runnerUndone({"selfcd20080701.dat (" + link + ")"})}));
    EXPECT_TRUE(own("L0001").isEmpty());
}

// Rows the own-code table refuses are each named, the rest of the list goes on, and the run
// stays undone until a start makes them; rows already there on a rerun are no refusal.
TEST_F(SelfcdFromFees, RefusedListRowsAreNamedAndTheRunStaysUndoneUntilTheyGoIn) {
    fee("L0001", "20090101", 100);
    fee("L0002", "20090101", 200);
    site.drive.writeFile(kData + "selfcd20080701.dat", "L0001\nL0002\n");
    site.drive.writeFile(kData + "selfcd20080707.dat", "NOFEE\n");
    site.run("ALTER TABLE selfcd MODIFY bsc_name varchar(4) NULL");
    runBox("chk200807suga");
    const QString box = site.ui.boxTexts().value(0);
    EXPECT_TRUE(box.startsWith(QString::fromUtf8("테이블추가 작업이 끝나지 않았습니다.")) &&
                box.contains("selfcd L0001 20090101 (Right truncation of string data (column 'bsc_name' of table "
                             "'selfcd'))") &&
                box.contains("selfcd L0002 20090101 ("))
        << box.toStdString();
    EXPECT_TRUE(own("L0001").isEmpty());
    EXPECT_EQ(prices("L0002"), QStringList{"L0002|20090101|7|200|200|0|1.25"});

    site.run("ALTER TABLE selfcd MODIFY bsc_name varchar(150) NULL");
    site.ui.boxes.clear();
    runBox("chk200807suga");
    EXPECT_EQ(site.ui.boxTexts(), QStringList{QString::fromUtf8("테이블추가 작업이 끝났습니다.")});
    EXPECT_EQ(own("L0001").size(), 1);
    EXPECT_EQ(own("L0002").size(), 1);
}

// The pattern members name a refused own code the same way, each run, until it goes in.
TEST_F(SelfcdFromFees, PatternMembersNameARefusedOwnCode) {
    fee("AB100", "20090101", 100);
    site.run("ALTER TABLE selfcd MODIFY bsc_name varchar(4) NULL");
    for (const char* box : {"chk5Selfcd", "chkSuga_5"}) {
        site.ui.boxes.clear();
        runBox(box);
        EXPECT_TRUE(site.ui.boxTexts().value(0).contains(
            "selfcd AB100 20090101 (Right truncation of string data (column 'bsc_name' of table 'selfcd'))"))
            << box << site.ui.boxTexts().join('\n').toStdString();
    }
    EXPECT_TRUE(own("AB100").isEmpty());
    site.run("ALTER TABLE selfcd MODIFY bsc_name varchar(150) NULL");
    site.ui.boxes.clear();
    runBox("chkSuga_5");
    EXPECT_EQ(site.ui.boxTexts(), QStringList{QString::fromUtf8("테이블추가 작업이 끝났습니다.")});
    EXPECT_EQ(own("AB100").size(), 1);
}

}  // namespace
