#include "prices/drug_lists.h"

#include "platform/drive.h"
#include "support/site_form.h"
#include <QFile>
#include <sys/stat.h>

#include <gtest/gtest.h>

using testing_support::SiteForm;

namespace {

// One line of a drug list file: the 30 fields of yyaka, those not given empty.
QByteArray drugLine(const QString& code, const QString& date, const QString& name, const QString& price,
                    const QString& kind = QStringLiteral("급여"), const QString& outkum = {},
                    const QString& office = {}) {
    QStringList f(30);
    f[0] = code;
    f[1] = date;
    f[2] = "01";
    f[3] = "02";
    f[4] = "1";
    f[5] = "2";
    f[6] = kind;
    f[7] = name;
    f[8] = price;
    f[9] = outkum;
    f[12] = office;
    return f.join(',').toUtf8() + "\n";
}

const QString kData = QStringLiteral("c:\\tavix\\db\\data\\");

class DrugLists : public ::testing::Test {
protected:
    void SetUp() override {
        site.f().MngrNo = "1";
        // An older full list: fewer columns, flags set by other tasks.
        site.script(R"(
create table "DBA"."yyaka" (byy_code varchar(10) NOT NULL, byy_date char(8) NOT NULL, byy_name varchar(120) NOT NULL,
  byy_danga integer NOT NULL, byy_jungsin varchar(1) NULL, PRIMARY KEY (byy_code, byy_date));
insert into yyaka values ('A1', '20100101', 'old', 100, 'Y');
)");
    }
    void listFile(const QString& name, const QByteArray& content) {
        site.drive.writeFile(kData + name, content);
    }
    QStringList yyaka() {
        return site.rows("select byy_code, byy_date, byy_name, byy_danga from yyaka order by byy_code, byy_date");
    }
    QStringList leftovers() {
        QStringList out;
        for (const QString t : {"yyaka_load", "yyaka_old", "yyaka_tmp_load", "yyaka_bi_load"})
            if (site.hasTable(t)) out << t;
        return out;
    }

    SiteForm site{{"prices_site.sql"}};
};

// The full list's rows replace those of their code and date, its layout and indexes replace the
// table's; the older dates of a code the file carries stay, with their flags, since the price
// valid at an older price row's date is read from them; a code the file no longer carries goes.
// The psychotropic flag, which no list carries, goes to each row the list puts from its code's
// row valid at that date: the row of the same date, else the one of the greatest date before it,
// else, for a date before every row of the drug, its earliest row (A1's 2003 row).
// A flag set on one date stays there (A1), one on the newest date goes on to the dates after it
// (D1); a row of another drug keeps what the list gives.
TEST_F(DrugLists, FullListReplacesItsRowsAndTheLayoutAndKeepsOlderDates) {
    site.exec("insert into yyaka values ('A1', '20090101', 'older', 120, 'Y')");
    site.exec("update yyaka set byy_jungsin = '' where byy_date = '20100101'");   // A1 flagged in 2009 only
    site.exec("insert into yyaka values ('B1', '20090101', 'plain', 200, '')");
    site.exec("insert into yyaka values ('C1', '20090101', 'taken off', 300, 'Y')");
    site.exec("insert into yyaka values ('C1', '20100101', 'taken off', 310, NULL)");
    site.exec("insert into yyaka values ('D1', '20080101', 'first', 420, '')");
    site.exec("insert into yyaka values ('D1', '20100101', 'marked', 400, 'Y')");
    listFile("yyaka20110301.dat", drugLine("A1", "20030101", "back", "130") + drugLine("B1", "20030101", "b0", "210") +
                                      drugLine("A1", "20100101", "new", "100") +
                                      drugLine("A1", "20110301", QStringLiteral("새약"), "90") +
                                      drugLine("B1", "20110301", "it's", "200") + drugLine("D1", "20080101", "d", "420") +
                                      drugLine("D1", "20100101", "d", "400") + drugLine("D1", "20110301", "d", "380"));
    site.f().edit("edt_yyaka").text = kData + "yyaka20110301.dat";
    prices::Load_Yyaka(site.f());
    EXPECT_EQ(site.rows("select byy_code, byy_date, byy_name, byy_danga, byy_jungsin, byy_hang from yyaka"
                        " order by byy_code, byy_date"),
              QStringList({"A1|20030101|back|130|Y|01", "A1|20090101|older|120|Y|", "A1|20100101|new|100|<null>|01",
                           QStringLiteral("A1|20110301|새약|90|<null>|01"), "B1|20030101|b0|210|<null>|01",
                           "B1|20090101|plain|200||",
                           "B1|20110301|it's|200|<null>|01", "D1|20080101|d|420|<null>|01", "D1|20100101|d|400|Y|01",
                           "D1|20110301|d|380|Y|01"}));
    EXPECT_EQ(site.columns("yyaka").size(), 30);
    EXPECT_EQ(site.column("select iname from sysindexes where tname = 'yyaka' order by iname"),
              QStringList({"yyaka_idx1", "yyaka_idx2"}));
    EXPECT_TRUE(leftovers().isEmpty());
    EXPECT_TRUE(site.f().LoadErrors.isEmpty());
    EXPECT_EQ(site.f().YakaListDate, "20110301");
    EXPECT_EQ(site.f().statusBar().panels[0], "");
    EXPECT_TRUE(site.ui.boxes.empty());
}

TEST_F(DrugLists, MissingFileWarnsAndKeepsTheList) {
    struct Case {
        void (*load)(form::TForm1&);
        const char* box;
        const char* text;
    };
    const Case cases[] = {
        {&prices::Load_Yyaka, "edt_yyaka", "청구 약가 파일이 없습니다.\r파일을 c:\\tavix\\db\\data\\ 에 복사한후 실행하십시요"},
        {&prices::Load_YyakaTmp, "edt_yyaka_tmp", "청구 약가 파일이 없습니다.\r파일을 c:\\tavix\\db\\data\\ 에 복사한후 실행하십시요"},
        {&prices::Load_YyakaBi, "edt_yyaka_bi",
         "비급여 청구 약가 파일이 없습니다.\r파일을 c:\\tavix\\db\\data\\ 에 복사한후 실행하십시요"},
    };
    listFile("elsewhere.dat", drugLine("A1", "20110301", "x", "1"));
    for (const char* text : {"해당파일 없음", "c:\\tavix\\db\\data\\yyaka20990101.dat", "c:\\tavix\\yyaka20110301.dat"}) {
        for (const Case& c : cases) {
            site.ui.boxes.clear();
            site.f().edit(c.box).text = QString::fromUtf8(text);
            c.load(site.f());
            ASSERT_EQ(site.ui.boxTexts(), QStringList({QString::fromUtf8(c.text)})) << text;
            EXPECT_EQ(site.ui.lastBox().type, platform::MsgType::Warning);
        }
    }
    EXPECT_EQ(yyaka(), QStringList({"A1|20100101|old|100"}));
    EXPECT_TRUE(site.f().LoadErrors.isEmpty());
    EXPECT_TRUE(site.f().YakaListDate.isEmpty());
    // Each list's work is left for a run with its file, named by the file or its pattern.
    EXPECT_EQ(site.f().UndoneWork(), QStringList({"yyaka20*.dat", "tmp_yyaka20*.dat", "yyakabi20*.dat",
                                                  "yyaka20990101.dat", "yyaka20110301.dat"}));
}

TEST_F(DrugLists, FailedLoadKeepsThePreviousListAndRecordsItsLine) {
    listFile("yyaka20110301.dat", drugLine("A1", "20110301", "x", "90") + drugLine("B1", "20110301", "y", "many"));
    listFile("tmp_yyaka20110701.dat", drugLine("A1", "20110701", "x", "90") + "A2,20110701\n");
    site.f().edit("edt_yyaka").text = kData + "yyaka20110301.dat";
    site.f().edit("edt_yyaka_tmp").text = kData + "tmp_yyaka20110701.dat";
    site.exec(prices::YyakaTmpTable().createText());
    site.exec("insert into yyaka_tmp (byy_code, byy_date, byy_hang, byy_mok, byy_gubun1, byy_gubun2, byy_name, "
              "byy_danga) values ('T1', '20110101', '', '', '', '', 'staged', 5)");

    prices::Load_Yyaka(site.f());
    prices::Load_YyakaTmp(site.f());
    EXPECT_EQ(site.f().LoadErrors, QStringLiteral("청구약가 로드 오류\r\n청구약가 로드 오류\r\n"));
    EXPECT_EQ(yyaka(), QStringList({"A1|20100101|old|100"}));
    // The staging list keeps no rows of an earlier run to be merged as this one's.
    EXPECT_TRUE(site.column("select byy_name from yyaka_tmp").isEmpty());
    EXPECT_TRUE(leftovers().isEmpty());
    EXPECT_TRUE(site.f().YakaListDate.isEmpty());
    EXPECT_TRUE(site.f().YakaTmpDate.isEmpty());
    EXPECT_TRUE(site.ui.boxes.empty());
    // Each file is named with why it gave no list.
    EXPECT_EQ(site.f().UndoneWork(),
              QStringList({"yyaka20110301.dat (Cannot convert 'many' to a integer (column byy_danga) (line 2 of the data file))",
                           "tmp_yyaka20110701.dat (The row has 2 fields but table 'yyaka_tmp' has 30 columns (line 2 of the "
                           "data file))"}));
    prices::Merge_YyakaTmp(site.f());
    EXPECT_EQ(yyaka(), QStringList({"A1|20100101|old|100"}));
}

// A file that gives no row is no list: 0 bytes, blank lines or blanks only, a byte-order mark
// alone, fail as a refused file does, and the list stays as it was. The work left undone names
// the file and why.
TEST_F(DrugLists, AFileWithoutARowIsAFailedLoad) {
    const struct {
        QByteArray content;
        QString why;
    } cases[] = {
        {QByteArray(), QStringLiteral("행이 없는 파일")},
        {QByteArray("\n\n"), QStringLiteral("행이 없는 파일")},
        {QByteArray("\r\n  \r\n"), QStringLiteral("행이 없는 파일")},
        {QByteArray("\xEF\xBB\xBF"), QStringLiteral("행이 없는 파일")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content.toStdString());
        site.f().LoadErrors.clear();
        listFile("yyaka20110301.dat", c.content);
        site.f().edit("edt_yyaka").text = kData + "yyaka20110301.dat";
        prices::Load_Yyaka(site.f());
        EXPECT_EQ(site.f().LoadErrors, QStringLiteral("청구약가 로드 오류\r\n"));
        EXPECT_EQ(yyaka(), QStringList({"A1|20100101|old|100"}));
        EXPECT_TRUE(leftovers().isEmpty());
        EXPECT_FALSE(prices::ListLoaded(site.f(), "yyaka"));
        EXPECT_TRUE(site.f().UndoneWork().contains("yyaka20110301.dat (" + c.why + ")")) << site.f().UndoneWork().join(" | ").toStdString();
    }
}

// A FIFO under the list's name is named as such, not as a missing file, and never opened.
TEST_F(DrugLists, AFifoInPlaceOfTheListIsNamedSo) {
    listFile("yyaka20110301.dat", "");
    const QString path = platform::mapPath(kData + "yyaka20110301.dat");
    QFile::remove(path);
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    site.f().edit("edt_yyaka").text = kData + "yyaka20110301.dat";
    site.ui.boxes.clear();
    prices::Load_Yyaka(site.f());
    EXPECT_EQ(yyaka(), QStringList({"A1|20100101|old|100"}));
    ASSERT_FALSE(site.ui.boxes.empty());
    EXPECT_TRUE(site.ui.boxes.front().text.startsWith(QStringLiteral("yyaka20110301.dat 파일이 일반 파일이 아닙니다.\r")))
        << site.ui.boxes.front().text.toStdString();
    EXPECT_TRUE(site.f().UndoneWork().contains(QStringLiteral("yyaka20110301.dat (일반 파일이 아닙니다.)")))
        << site.f().UndoneWork().join(" | ").toStdString();
}

TEST_F(DrugLists, QuoteInTheFileNameTravelsDoubled) {
    listFile("yyaka2011'0301.dat", drugLine("Q1", "20110301", "q", "7"));
    site.f().edit("edt_yyaka").text = kData + "yyaka2011'0301.dat";
    prices::Load_Yyaka(site.f());
    EXPECT_TRUE(site.f().LoadErrors.isEmpty());
    EXPECT_EQ(yyaka(), QStringList({"Q1|20110301|q|7"}));   // A1, not in the file, went
}

TEST_F(DrugLists, MergeReplacesWholeRowsAndAddsNewOnes) {
    listFile("yyaka20110301.dat", drugLine("A1", "20110101", "a", "100", QStringLiteral("급여"), "5", "maker") +
                                      drugLine("A1", "20110301", "a", "100") + drugLine("C1", "20110301", "c", "300"));
    listFile("tmp_yyaka20110701.dat",
             drugLine("A1", "20110301", "a2", "90") + drugLine("A1", "20110701", "a3", "80") +
                 drugLine("D1", "20110701", "d", "400", QStringLiteral("급여"), "3"));
    site.f().edit("edt_yyaka").text = kData + "yyaka20110301.dat";
    site.f().edit("edt_yyaka_tmp").text = kData + "tmp_yyaka20110701.dat";
    prices::Load_Yyaka(site.f());
    site.exec("update yyaka set byy_pack = 'Y', byy_outkum = 9, byy_office = 'm' where byy_date = '20110301'");
    prices::Load_YyakaTmp(site.f());
    EXPECT_EQ(site.f().YakaListDate, "20110301");
    prices::Merge_YyakaTmp(site.f());
    EXPECT_EQ(site.f().YakaListDate, "20110701");
    EXPECT_EQ(site.rows("select byy_code, byy_date, byy_name, byy_danga, byy_outkum, byy_office, byy_pack "
                        "from yyaka order by byy_code, byy_date"),
              QStringList({"A1|20100101|old|100|<null>|<null>|<null>", "A1|20110101|a|100|5|maker|<null>",
                           "A1|20110301|a2|90|<null>||Y",
                           "A1|20110701|a3|80|<null>||Y", "C1|20110301|c|300|9|m|Y", "D1|20110701|d|400|3||"}));
}

// The flags no list carries stay on the rows they mark through a merge: the row it replaces
// keeps its own, a row it adds takes that of the drug's row of the greatest date before it (also
// where that row is one the merge replaced), or of its earliest row for a date before them all
// (the 2005 rows); a flag set on one date stays there (Q1); a flag the staging row gives is the
// list's; a drug without the flag gets none.
TEST_F(DrugLists, MergeKeepsTheFlagsOnTheDrugsTheyMark) {
    site.exec("drop table yyaka");
    site.exec(prices::YyakaTable().createText());
    site.script(R"(
insert into yyaka (byy_code, byy_date, byy_hang, byy_mok, byy_gubun1, byy_gubun2, byy_name, byy_danga, byy_pack, byy_jungsin)
  values ('P1', '20100101', '', '', '', '', 'p', 100, '', 'Y');
insert into yyaka (byy_code, byy_date, byy_hang, byy_mok, byy_gubun1, byy_gubun2, byy_name, byy_danga, byy_pack, byy_jungsin)
  values ('Q1', '20080101', '', '', '', '', 'q', 100, 'Y', 'Y');
insert into yyaka (byy_code, byy_date, byy_hang, byy_mok, byy_gubun1, byy_gubun2, byy_name, byy_danga, byy_pack, byy_jungsin)
  values ('Q1', '20100101', '', '', '', '', 'q', 100, NULL, NULL);
insert into yyaka (byy_code, byy_date, byy_hang, byy_mok, byy_gubun1, byy_gubun2, byy_name, byy_danga, byy_pack, byy_jungsin)
  values ('R1', '20100101', '', '', '', '', 'r', 100, '', '');
)");
    QByteArray listed = drugLine("R1", "20111001", "r", "80");
    listed.replace(listed.size() - 1, 1, "Y\n");   // a flag the list gives
    listFile("tmp_yyaka20111001.dat", drugLine("P1", "20050101", "p0", "110") + drugLine("Q1", "20050101", "q0", "110") +
                                          drugLine("R1", "20050101", "r0", "110") +
                                          drugLine("P1", "20100101", "p2", "90") + drugLine("P1", "20111001", "p3", "80") +
                                          drugLine("Q1", "20100101", "q3", "90") +
                                          drugLine("Q1", "20111001", "q2", "80") + listed +
                                          drugLine("S1", "20111001", "s", "70"));
    site.f().edit("edt_yyaka_tmp").text = kData + "tmp_yyaka20111001.dat";
    prices::Load_YyakaTmp(site.f());
    for (int merge = 0; merge < 2; ++merge) {   // a second merge changes nothing
        prices::Merge_YyakaTmp(site.f());
        EXPECT_EQ(site.rows("select byy_code, byy_date, byy_name, byy_pack, byy_jungsin from yyaka order by byy_code, byy_date"),
                  QStringList({"P1|20050101|p0||Y", "P1|20100101|p2||Y", "P1|20111001|p3||Y", "Q1|20050101|q0|Y|Y",
                               "Q1|20080101|q|Y|Y", "Q1|20100101|q3||", "Q1|20111001|q2||", "R1|20050101|r0||",
                               "R1|20100101|r||", "R1|20111001|r||Y", "S1|20111001|s||"}));
    }
}

// A site before the release that added byy_pack and byy_jungsin to the full list (the 2011-03
// tool runs there): the merge leaves the two out while the staging rows leave them empty, and
// refuses a row with a value for one before it copies anything.
TEST_F(DrugLists, MergeIntoAListWithoutTheLaterFlagColumns) {
    site.exec("drop table yyaka");
    site.exec(prices::YyakaTable().createText());
    site.exec("alter table yyaka drop byy_jungsin");
    site.exec("alter table yyaka drop byy_pack");
    site.exec("insert into yyaka (byy_code, byy_date, byy_hang, byy_mok, byy_gubun1, byy_gubun2, byy_name, "
              "byy_danga) values ('A1', '20110101', '', '', '', '', 'a', 100)");
    listFile("tmp_yyaka20110301.dat", drugLine("A1", "20110101", "a2", "90") + drugLine("B1", "20110301", "b", "80"));
    site.f().edit("edt_yyaka_tmp").text = kData + "tmp_yyaka20110301.dat";
    prices::Load_YyakaTmp(site.f());
    EXPECT_EQ(prices::MergeListTable(site.f(), "yyaka_tmp", prices::YyakaTable()), 2);
    const QStringList merged{"A1|20110101|a2|90", "B1|20110301|b|80"};
    EXPECT_EQ(yyaka(), merged);
    EXPECT_EQ(site.columns("yyaka").size(), 28);

    QByteArray flagged = drugLine("C1", "20110301", "c", "70");
    flagged.replace(flagged.size() - 1, 1, "Y\n");   // byy_jungsin, the last field
    listFile("tmp_yyaka20110302.dat", drugLine("A1", "20110101", "a3", "60") + flagged);
    site.f().edit("edt_yyaka_tmp").text = kData + "tmp_yyaka20110302.dat";
    prices::Load_YyakaTmp(site.f());
    try {
        prices::Merge_YyakaTmp(site.f());
        ADD_FAILURE() << "a flag the list cannot hold must end the run";
    } catch (const form::RunError& e) {
        EXPECT_TRUE(e.text().contains("byy_jungsin") && e.text().contains("C1")) << e.what();
    }
    EXPECT_EQ(yyaka(), merged);   // nothing copied
}

TEST_F(DrugLists, PutRowDropsTheFlagsAndAFailedReplacementKeepsTheRow) {
    site.exec("drop table yyaka");
    site.exec(prices::YyakaTable().createText());
    site.exec("insert into yyaka (byy_code, byy_date, byy_hang, byy_mok, byy_gubun1, byy_gubun2, byy_name, "
              "byy_danga, byy_pack, byy_jungsin) values ('A1', '20110101', '', '', '', '', 'a', 100, 'Y', 'Y')");
    QStringList row(28);
    row[0] = "A1";
    row[1] = "20110101";
    row[7] = "b";
    row[8] = "120";
    prices::Put_YyakaRow(site.f(), row);
    EXPECT_EQ(site.rows("select byy_name, byy_danga, byy_pack, byy_jungsin from yyaka"),
              QStringList({"b|120|<null>|<null>"}));
    // Empty flags (a list that took the flag columns with an empty default after its rows) stay
    // as they are, so that a second put changes nothing.
    site.exec("update yyaka set byy_pack = 'Y', byy_jungsin = ''");
    for (int put = 0; put < 2; ++put) {
        prices::Put_YyakaRow(site.f(), row);
        EXPECT_EQ(site.rows("select byy_name, byy_danga, coalesce(byy_pack, '<null>'), coalesce(byy_jungsin, '<null>') from yyaka"),
                  QStringList({"b|120|<null>|"}));
    }

    row[7] = QString(121, 'n');   // too wide for byy_name
    EXPECT_THROW(prices::Put_YyakaRow(site.f(), row), db::Error);
    EXPECT_EQ(site.rows("select byy_name, byy_danga from yyaka"), QStringList({"b|120"}));
    row[0] = "N1";
    EXPECT_THROW(prices::Put_YyakaRow(site.f(), row), db::Error);
    EXPECT_EQ(site.value("select count(*) from yyaka"), "1");
}

// A site before 2011 has the list without the package and psychotropic flags.
TEST_F(DrugLists, PutRowOnTheListOfAnOlderSite) {
    site.exec("drop table yyaka");
    prices::ListTable older = prices::YyakaTable();
    older.columns.resize(28);
    site.exec(older.createText());
    site.exec("insert into yyaka (byy_code, byy_date, byy_hang, byy_mok, byy_gubun1, byy_gubun2, byy_name, byy_danga) "
              "values ('A1', '20100101', '', '', '', '', 'a', 100)");
    QStringList row(28);
    row[0] = "A1";
    row[1] = "20100101";
    row[7] = "b";
    row[8] = "120";
    row[27] = "Y";
    prices::Put_YyakaRow(site.f(), row);
    row[1] = "20100201";
    prices::Put_YyakaRow(site.f(), row);
    EXPECT_EQ(site.rows("select byy_date, byy_name, byy_danga, byy_silgeorae from yyaka order by 1"),
              QStringList({"20100101|b|120|Y", "20100201|b|120|Y"}));
}

TEST_F(DrugLists, NonCoveredListLoads) {
    QStringList f(17);
    f[0] = "N1";
    f[1] = "20110401";
    f[3] = QStringLiteral("비급여약");
    f[4] = "drug";
    listFile("yyakabi20110401.dat", f.join(',').toUtf8() + "\n");
    site.f().edit("edt_yyaka_bi").text = kData + "yyakabi20110401.dat";
    prices::Load_YyakaBi(site.f());
    EXPECT_EQ(site.rows("select byy_code, byy_name, byy_ename from yyaka_bi"),
              QStringList({QStringLiteral("N1|비급여약|drug")}));
    EXPECT_EQ(site.column("select iname from sysindexes where tname = 'yyaka_bi'"), QStringList({"yyaka_bi_idx1"}));
    EXPECT_TRUE(site.f().YakaListDate.isEmpty());
}

TEST_F(DrugLists, SuspendedDrugsMoveTheirRowsToTheSuspensionDate) {
    site.exec("drop table yyaka");
    site.exec(prices::YyakaTable().createText());
    site.exec(prices::YyakaTmpTable().createText());
    const QString ins = "insert into %1 (byy_code, byy_date, byy_hang, byy_mok, byy_gubun1, byy_gubun2, byy_name, "
                        "byy_danga, byy_kind) values (?, ?, '', '', '', '', 'n', ?, ?)";
    const QString cov = QStringLiteral("급여"), stop = QStringLiteral("급여정지");
    for (const auto& r : std::vector<QVariantList>{{"S1", "20110219", 100, cov}, {"S1", "20110301", 90, cov},
                                                   {"S1", "20110310", 80, QStringLiteral("삭제")},
                                                   {"S2", "20110301", 50, cov}, {"K1", "20110219", 10, cov},
                                                   {"K1", "20110301", 9, cov}})
        site.exec(ins.arg("yyaka"), r);
    site.exec(ins.arg("yyaka_tmp"), {"S1", "20110225", 0, stop});
    site.exec(ins.arg("yyaka_tmp"), {"S2", "20110220", 0, stop});
    site.script(QStringLiteral(R"(
insert into selfcd (bsc_code, bsc_fdate, bsc_edi, bsc_gubun2) values ('D1', '20100101', 'S1', '3');
insert into selfcd (bsc_code, bsc_fdate, bsc_edi, bsc_gubun2) values ('F1', '20100101', 'S1', '1');
insert into selfcd_danga (bcd_code, bcd_edi, bcd_date, bcd_kind, bcd_danga) values ('D1', 'S1', '20110219', '급여', 100);
insert into selfcd_danga (bcd_code, bcd_edi, bcd_date, bcd_kind, bcd_danga) values ('D1', 'S1', '20110301', '급여', 90);
insert into selfcd_danga (bcd_code, bcd_edi, bcd_date, bcd_kind, bcd_danga) values ('F1', 'S1', '20110219', '급여', 100);
)"));
    // Staged rows no load of this program run brought correct nothing.
    const QStringList before = site.rows("select byy_code, byy_date from yyaka order by byy_code, byy_date");
    prices::Fix_YakaGubyeoStop(site.f());
    EXPECT_EQ(site.rows("select byy_code, byy_date from yyaka order by byy_code, byy_date"), before);
    site.f().LoadedLists["yyaka_tmp"] = kData + "tmp_yyaka20110301.dat";
    prices::Fix_YakaGubyeoStop(site.f());
    EXPECT_EQ(site.rows("select byy_code, byy_date, byy_kind from yyaka order by byy_code, byy_date"),
              QStringList({QStringLiteral("K1|20110219|급여"), QStringLiteral("K1|20110301|급여"),
                           QStringLiteral("S1|20110225|급여"), QStringLiteral("S1|20110310|삭제")}))
        << "S2 has no row of 20110219: it only loses its covered rows after the suspension";
    // Only drug own codes move; covered price rows after the suspension go, whatever the code.
    EXPECT_EQ(site.rows("select bcd_code, bcd_date from selfcd_danga order by bcd_code, bcd_date"),
              QStringList({"D1|20110225", "F1|20110219"}));
}

TEST_F(DrugLists, SuspensionStopsAtTheFirstRefusedMove) {
    site.exec("drop table yyaka");
    site.exec(prices::YyakaTable().createText());
    site.exec(prices::YyakaTmpTable().createText());
    const QString ins = "insert into %1 (byy_code, byy_date, byy_hang, byy_mok, byy_gubun1, byy_gubun2, byy_name, "
                        "byy_danga, byy_kind) values (?, ?, '', '', '', '', 'n', 1, ?)";
    const QString cov = QStringLiteral("급여"), stop = QStringLiteral("급여정지");
    site.exec(ins.arg("yyaka"), {"A1", "20110219", cov});
    site.exec(ins.arg("yyaka"), {"A1", "20110220", QStringLiteral("삭제")});   // the move meets it
    site.exec(ins.arg("yyaka"), {"B1", "20110219", cov});
    site.exec(ins.arg("yyaka_tmp"), {"A1", "20110220", stop});
    site.exec(ins.arg("yyaka_tmp"), {"B1", "20110221", stop});
    site.f().LoadedLists["yyaka_tmp"] = kData + "tmp_yyaka20110301.dat";
    prices::Fix_YakaGubyeoStop(site.f());
    EXPECT_EQ(site.rows("select byy_code, byy_date from yyaka order by byy_code, byy_date"),
              QStringList({"A1|20110219", "A1|20110220", "B1|20110219"}));
}

// A site whose price rows or lists lack the kind column is told which one; nothing moves.
TEST_F(DrugLists, SuspensionWithoutAKindColumnWarnsAndChangesNothing) {
    const struct {
        const char* table;
        const char* column;
    } cases[] = {{"yyaka_tmp", "byy_kind"}, {"yyaka", "byy_kind"}, {"selfcd_danga", "bcd_kind"}};
    for (const auto& c : cases) {
        SiteForm s{{"prices_site.sql"}};
        s.exec(prices::YyakaTable().createText());
        s.exec(prices::YyakaTmpTable().createText());
        const QString ins = "insert into %1 (byy_code, byy_date, byy_hang, byy_mok, byy_gubun1, byy_gubun2, byy_name, "
                            "byy_danga, byy_kind) values (?, ?, '', '', '', '', 'n', 1, ?)";
        s.exec(ins.arg("yyaka"), {"S1", "20110219", QStringLiteral("급여")});
        s.exec(ins.arg("yyaka"), {"S1", "20110301", QStringLiteral("급여")});
        s.exec(ins.arg("yyaka_tmp"), {"S1", "20110225", QStringLiteral("급여정지")});
        s.exec(QStringLiteral("alter table %1 delete %2").arg(QLatin1String(c.table), QLatin1String(c.column)));
        s.f().LoadedLists["yyaka_tmp"] = kData + "tmp_yyaka20110301.dat";   // staged by this run
        prices::Fix_YakaGubyeoStop(s.f());
        EXPECT_EQ(s.ui.boxTexts(),
                  QStringList({QStringLiteral("급여정지 약가 작업에 필요한 %1 테이블의 %2 컬럼이 없습니다.\r작업을 하지 않았습니다.")
                                   .arg(QLatin1String(c.table), QLatin1String(c.column))}));
        EXPECT_EQ(s.column("select byy_date from yyaka order by 1"), QStringList({"20110219", "20110301"})) << c.table;
        EXPECT_EQ(s.f().UndoneWork(), QStringList({QStringLiteral("%1.%2").arg(QLatin1String(c.table), QLatin1String(c.column))}));
    }
}

}  // namespace
