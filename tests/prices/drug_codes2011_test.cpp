#include "prices/drug_codes2011.h"

#include "platform/drive.h"
#include "shell/runner.h"
#include "support/site_form.h"

#include <QFile>
#include <gtest/gtest.h>

using testing_support::SiteForm;

namespace {

class DrugCodes2011 : public ::testing::Test {
protected:
    void SetUp() override { site.f().setChecked("ChkOne", true); }

    // Puts a fixture's rows into the data folder under the name the task reads, padded to
    // the list's length with made-up codes that match no row of the site: each fixture row
    // goes to its place in the list (1-based; 0 the last).
    void releaseFile(const QString& fixture, const QString& name, int count, QList<int> places) {
        QFile in(testing_support::sourceDir() + "/tests/fixtures/" + fixture);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        QList<QByteArray> given;
        for (const QByteArray& l : in.readAll().split('\n'))
            if (!l.trimmed().isEmpty()) given << l.trimmed();
        ASSERT_EQ(given.size(), places.size());
        QList<QByteArray> lines;
        for (int i = 1; i <= count; ++i) lines << "6100" + QByteArray::number(1000 + i) + "0,filler";
        for (int k = 0; k < places.size(); ++k) lines[places[k] == 0 ? count - 1 : places[k] - 1] = given[k];
        if (name == prices::kDeletedDrugsFile)
            for (QByteArray& l : lines) l.replace("filler", QString("삭제").toUtf8());
        site.drive.writeFile("C:\\Tavix\\Db\\Data\\" + name, lines.join("\r\n") + "\r\n");
    }
    // The demo's diabetes name list, all eleven codes.
    void diabetesList() {
        QFile in(testing_support::sourceDir() + "/tests/fixtures/data/" + prices::kDiabetesNamesFile);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        site.drive.writeFile(QStringLiteral("C:\\Tavix\\Db\\Data\\") + prices::kDiabetesNamesFile, in.readAll());
    }
    void runBox(const char* box) {
        site.f().setChecked(box, true);
        shell::btnAddTable2008Click(site.f());
        site.f().setChecked(box, false);
    }

    SiteForm site{{"drug2011_site.sql"}};
};

TEST_F(DrugCodes2011, DeletedDrugsZeroTheirRowsOfTheListDateOnly) {
    releaseFile("drug2011_deldrug_20110228.dat", prices::kDeletedDrugsFile, 121, {1, 41, 0});
    runBox("chksilgeorae_delyaka");
    EXPECT_EQ(site.rows("select byy_code, byy_date, byy_kind, byy_danga from yyaka "
                       "where byy_code <> '645303420' order by byy_code, byy_date"),
              QStringList({QStringLiteral("641600710|20110101|급여|480"),
                           QStringLiteral("641600710|20110228|삭제|0"),
                           QStringLiteral("649800780|20110228|급여정지|0")}));
    EXPECT_EQ(site.rows("select bcd_edi, bcd_date, bcd_kind, bcd_danga, bcd_idanga, bcd_outkum, bcd_maxdan "
                       "from selfcd_danga order by bcd_edi, bcd_date"),
              QStringList({QStringLiteral("641600710|20110101|급여|480|580|10|480"),
                           QStringLiteral("641600710|20110228|삭제|0|0|0|0"),
                           QStringLiteral("649800780|20110228|급여정지|0|0|0|0")}));
    EXPECT_TRUE(site.ui.boxes.empty());
}

TEST_F(DrugCodes2011, MissingReleaseFileWarnsAndTheRunGoesOn) {
    runBox("chksilgeorae_delyaka");
    EXPECT_EQ(site.ui.boxTexts(), QStringList({QStringLiteral("실거래 삭제약가 파일(deldrug_20110228.dat)이 없습니다."),
                                              testing_support::runnerUndone({"deldrug_20110228.dat"})}));
    EXPECT_EQ(site.ui.lastBox().type, platform::MsgType::Warning);
    EXPECT_EQ(site.value("select byy_danga from yyaka where byy_code = '641600710' and byy_date = '20110228'"), "500");

    // Without its list the psychotropic task still adds its columns.
    site.ui.boxes.clear();
    runBox("chkHangJungsin");
    EXPECT_EQ(site.ui.boxTexts(), QStringList({QStringLiteral("향정신성 의약품 파일(jungsin_20110901.dat)이 없습니다."),
                                              testing_support::runnerUndone({"jungsin_20110901.dat"})}));
    EXPECT_TRUE(site.columns("yyaka").contains("byy_jungsin"));
    EXPECT_TRUE(site.columns("yyaka_tmp").contains("byy_pack"));
}

TEST_F(DrugCodes2011, AReleaseFileThatDoesNotFitChangesNothingAndTheRunGoesOn) {
    releaseFile("drug2011_deldrug_20110228.dat", prices::kDeletedDrugsFile, 120, {1, 41, 0});
    runBox("chksilgeorae_delyaka");
    EXPECT_EQ(site.ui.boxTexts(),
              QStringList({QStringLiteral("실거래 삭제약가 파일(deldrug_20110228.dat) 120번째 줄이 올바르지 않습니다: "
                                          "행이 121개여야 하는데 120개입니다"),
                           testing_support::runnerUndone(
                               {QStringLiteral("deldrug_20110228.dat (120번째 줄: 행이 121개여야 하는데 120개입니다)")})}));
    EXPECT_EQ(site.value("select byy_danga from yyaka where byy_code = '641600710' and byy_date = '20110228'"), "500");

    site.ui.boxes.clear();
    site.drive.writeFile("C:\\Tavix\\Db\\Data\\Pojang201107.dat", "645303420\r\n64160071\r\n");
    runBox("chkPojang201107");
    EXPECT_EQ(site.ui.boxTexts(),
              QStringList({QStringLiteral("포장단위 파일(Pojang201107.dat) 2번째 줄이 올바르지 않습니다: "
                                          "코드 '64160071'의 형식이 맞지 않습니다"),
                           testing_support::runnerUndone(
                               {QStringLiteral("Pojang201107.dat (2번째 줄: 코드 '64160071'의 형식이 맞지 않습니다)")})}));
    EXPECT_EQ(site.column("select coalesce(bsc_pack, '-') from selfcd where bsc_edi = '645303420'"),
              QStringList({"-", "-"}));

    // A package code twice is no list of the release either.
    site.ui.boxes.clear();
    site.drive.writeFile("C:\\Tavix\\Db\\Data\\Pojang201107.dat", "645303420\r\n641600710\r\n645303420\r\n");
    runBox("chkPojang201107");
    EXPECT_EQ(site.ui.boxTexts(),
              QStringList({QStringLiteral("포장단위 파일(Pojang201107.dat) 3번째 줄이 올바르지 않습니다: "
                                          "코드 '645303420'이(가) 두 번 나옵니다"),
                           testing_support::runnerUndone(
                               {QStringLiteral("Pojang201107.dat (3번째 줄: 코드 '645303420'이(가) 두 번 나옵니다)")})}));
    EXPECT_EQ(site.column("select coalesce(bsc_pack, '-') from selfcd where bsc_edi = '645303420'"),
              QStringList({"-", "-"}));
}

TEST_F(DrugCodes2011, PsychotropicDrugsAreFlaggedOnEveryDateAndRowAndListedOnce) {
    releaseFile("drug2011_jungsin_20110901.dat", prices::kPsychotropicDrugsFile, 56, {1, 30, 0});
    prices::Add_DangnyoYaka(site.f());   // creates yyakaadd, as the runner does earlier
    runBox("chkHangJungsin");
    runBox("chkHangJungsin");
    EXPECT_EQ(site.column("select byy_jungsin from yyaka where byy_code = '645303420'"), QStringList({"Y", "Y"}));
    // Other drugs keep the new column's empty default.
    EXPECT_EQ(site.column("select byy_jungsin from yyaka where byy_code = '641600710'"), QStringList({"", ""}));
    EXPECT_EQ(site.column("select bsc_gubun4 from selfcd where bsc_edi = '645303420'"), QStringList({"Y", "Y"}));
    EXPECT_EQ(site.rows("select bya_code, bya_date, bya_name, bya_danga from yyakaadd where bya_gubun = 'H' "
                       "and bya_name <> 'filler' order by bya_code"),
              QStringList({QStringLiteral("641702540|20110901|피나팜캅셀2.5mg|0"),
                           QStringLiteral("642702340|20110901|알작스정0.25mg|0"),
                           QStringLiteral("645303420|20110901|한림알프라졸람정0.5mg|0")}));
}

TEST_F(DrugCodes2011, DiabetesRowsAreRewrittenAndPsychotropicRowsKept) {
    diabetesList();
    runBox("chkDangnyo201107");
    site.exec("insert into yyakaadd values ('645303420', '20110901', 'x', 0, 'H')");
    site.exec("update yyakaadd set bya_danga = 1 where bya_code = '65560008J'");
    runBox("chkDangnyo201107");
    EXPECT_EQ(site.value("select count(*) from yyakaadd where bya_gubun = 'J' and bya_date = '20110701'"), "11");
    EXPECT_EQ(site.value("select count(*) from yyakaadd where bya_gubun = 'H'"), "1");
    EXPECT_EQ(site.rows("select bya_code, bya_danga from yyakaadd where bya_code in "
                       "('65560008J', '65560345J', '64160464J') order by bya_code"),
              QStringList({"64160464J|141", "65560008J|94", "65560345J|118"}));
    EXPECT_EQ(site.value("select bya_name from yyakaadd where bya_code = '65560345J'"),
              QStringLiteral("글루코다운오알서방정750mg"));
}

TEST_F(DrugCodes2011, WithoutTheNameListTheDiabetesRowsStayAndARowTheListLeavesOutKeepsItsName) {
    diabetesList();
    runBox("chkDangnyo201107");
    const QString all = "select bya_code, bya_name, bya_danga from yyakaadd where bya_gubun = 'J' order by 1";
    const QStringList before = site.rows(all);
    ASSERT_EQ(before.size(), 11);
    ASSERT_TRUE(before.contains(QStringLiteral("65560008J|데모메트포르민서방정1|94")));

    struct Case {
        const char* name;
        QByteArray file;   // empty: no file
        const char* box;
    } cases[] = {
        {"missing", "", "당뇨병용제 명칭 파일(dangnyo_20110701.dat)이 없습니다."},
        {"refused", "6556000J,x\r\n", "당뇨병용제 명칭 파일(dangnyo_20110701.dat) 1번째 줄이 올바르지 않습니다: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = site.drive.writeFile(QStringLiteral("C:\\Tavix\\Db\\Data\\") + prices::kDiabetesNamesFile, c.file);
        if (c.file.isEmpty()) QFile::remove(path);
        site.ui.boxes.clear();
        runBox("chkDangnyo201107");
        ASSERT_FALSE(site.ui.boxTexts().isEmpty());
        EXPECT_TRUE(site.ui.boxTexts().first().startsWith(QString::fromUtf8(c.box))) << site.ui.boxTexts().first().toStdString();
        EXPECT_EQ(site.rows(all), before);
    }

    // A list of two codes: the other nine keep the names they have.
    site.drive.writeFile(QStringLiteral("C:\\Tavix\\Db\\Data\\") + prices::kDiabetesNamesFile,
                         QStringLiteral("65560008J,새이름정\r\n65560345J,글루코다운오알서방정750mg\r\n").toUtf8());
    site.ui.boxes.clear();
    runBox("chkDangnyo201107");
    EXPECT_TRUE(site.ui.boxes.empty()) << site.ui.boxTexts().join('/').toStdString();
    QStringList after = before;
    after.replace(after.indexOf(QStringLiteral("65560008J|데모메트포르민서방정1|94")), QStringLiteral("65560008J|새이름정|94"));
    EXPECT_EQ(site.rows(all), after);
}

// The names are read and checked before a row goes: a row the list names no name for keeps the
// one it has; a list missing or refused blanks none and leaves the task for a run with it.
TEST_F(DrugCodes2011, DiabetesRowsKeepTheirNamesWhereTheListGivesNone) {
    const QString file = QStringLiteral("C:\\Tavix\\Db\\Data\\") + prices::kDiabetesNamesFile;
    QFile in(testing_support::sourceDir() + "/tests/fixtures/data/dangnyo_20110701.dat");
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    site.drive.writeFile(file, in.readAll());
    runBox("chkDangnyo201107");
    const QStringList named = site.rows("select bya_code, bya_name from yyakaadd where bya_gubun = 'J' order by bya_code");
    ASSERT_EQ(named.size(), 11);
    for (const QString& r : named) EXPECT_FALSE(r.endsWith('|')) << r.toStdString();
    EXPECT_TRUE(site.f().UndoneWork().isEmpty());

    const QByteArray wide = "65560008J," + QByteArray(121, 'x') + "\n";
    const struct {
        const char* name;
        QByteArray content;   // null: no file
    } cases[] = {{"missing", QByteArray()},
                 {"empty", QByteArray("")},
                 {"a name wider than its column", wide},
                 {"two names only", QByteArray("64350084J,새이름\n65560345J,글루코다운오알서방정750mg\n")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(platform::mapPath(file));
        if (!c.content.isNull()) site.drive.writeFile(file, c.content);
        runBox("chkDangnyo201107");
        QStringList expected = named;
        if (QLatin1String(c.name) == QLatin1String("two names only"))
            for (QString& r : expected)
                if (r.startsWith("64350084J|")) r = QStringLiteral("64350084J|새이름");
        EXPECT_EQ(site.rows("select bya_code, bya_name from yyakaadd where bya_gubun = 'J' order by bya_code"), expected);
        EXPECT_EQ(site.value("select count(*) from yyakaadd where bya_gubun = 'J' and bya_date = '20110701'"), "11");
    }
    // Missing, then empty, then refused at its first line: each named with why.
    const QString diabetes = QLatin1String(prices::kDiabetesNamesFile);
    EXPECT_EQ(site.f().UndoneWork(),
              QStringList({diabetes, diabetes + QStringLiteral(" (행이 하나도 없습니다)"),
                           diabetes + QStringLiteral(" (1번째 줄: '") + QString(121, 'x') +
                               QStringLiteral("'이(가) 120바이트보다 깁니다)")}));
    EXPECT_EQ(site.ui.boxTexts().filter("1번째 줄").value(0),
              QStringLiteral("당뇨병용제 명칭 파일(dangnyo_20110701.dat) 1번째 줄이 올바르지 않습니다: '") +
                  QString(121, 'x') + QStringLiteral("'이(가) 120바이트보다 깁니다"));
}

// A release row whose name is wider than its column is not dropped by itself: the list is
// refused whole, naming the line, and nothing of it is applied.
TEST_F(DrugCodes2011, APsychotropicNameWiderThanItsColumnRefusesTheList) {
    releaseFile("drug2011_jungsin_20110901.dat", prices::kPsychotropicDrugsFile, 56, {1, 30, 0});
    QFile listed(platform::mapPath(QStringLiteral("C:\\Tavix\\Db\\Data\\") + prices::kPsychotropicDrugsFile));
    ASSERT_TRUE(listed.open(QIODevice::ReadOnly));
    QByteArray data = listed.readAll();
    listed.close();
    // 61 Korean characters: 122 bytes in the double-byte code page, 2 over.
    data.replace("610010020,filler", "610010020," + QString(61, QChar(0xAC00)).toUtf8());
    site.drive.writeFile(QStringLiteral("C:\\Tavix\\Db\\Data\\") + prices::kPsychotropicDrugsFile, data);
    prices::Add_DangnyoYaka(site.f());
    site.ui.boxes.clear();
    runBox("chkHangJungsin");
    ASSERT_EQ(site.ui.boxTexts().size(), 2);   // the refusal, then the run's undone box
    EXPECT_TRUE(site.ui.boxTexts()[0].startsWith(
        QStringLiteral("향정신성 의약품 파일(jungsin_20110901.dat) 2번째 줄이 올바르지 않습니다: '")))
        << site.ui.boxTexts()[0].toStdString();
    EXPECT_TRUE(site.ui.boxTexts()[0].endsWith(QStringLiteral("'이(가) 120바이트보다 깁니다")));
    EXPECT_EQ(site.column("select coalesce(byy_jungsin, '') from yyaka where byy_code = '645303420'"), QStringList({"", ""}));
    EXPECT_EQ(site.value("select count(*) from yyakaadd where bya_gubun = 'H'"), "0");
    const QString undone = QLatin1String(prices::kPsychotropicDrugsFile) + QStringLiteral(" (2번째 줄: '") +
                           QString(61, QChar(0xAC00)) + QStringLiteral("'이(가) 120바이트보다 깁니다)");
    EXPECT_EQ(site.ui.boxTexts()[1], form::UndoneText(QStringLiteral("테이블추가 작업"), {undone}));
    EXPECT_TRUE(site.f().UndoneWork().contains(undone));
}

TEST_F(DrugCodes2011, OrderLinesOfTheDiabetesDrugsAreRecodedAndRepriced) {
    diabetesList();
    prices::Add_DangnyoYaka(site.f());
    site.script(R"(
insert into ocswch2011 values ('A', 1, '20110729', '655600080', '1.5', '3', 70, 315, '01', NULL);
insert into ocswch2011 values ('A', 2, '20110801', '661700580', '0.5', '1', 70, 35, '01', NULL);
insert into ocswch2011 values ('A', 3, '20110728', '655600080', '1', '1', 70, 70, '01', NULL);
insert into ocswch2011 values ('A', 4, '20110729', '655600080', '1', '1', 70, 70, '01', '2011-07-30 10:00:00');
insert into ocswch2011 values ('A', 5, '20110729', '655600080', '1', '1', 70, 70, '', NULL);
insert into ocswch2011 values ('A', 6, '20110729', '655600080', '1', '1', 70, 70, NULL, NULL);
insert into ocswch2011 values ('A', 7, '20110729', '65560008J', '1', '1', 50, 50, '01', NULL);
insert into cich2011 values ('I', '1', '20110901', 1, '641604640', '2', '2', 100, 400, '02', NULL);
)");
    prices::Update_YakaAddDanga(site.f());
    EXPECT_EQ(site.rows("select owc_seq, owc_edi_code, owc_dan, owc_kum from ocswch2011 order by owc_seq"),
              QStringList({"1|65560008J|94|423",     // 94 x 1.5 x 3
                           "2|66170058J|141|71",     // 141 x 0.5 x 1 = 70.5, half away from zero
                           "3|655600080|70|70",      // before 20110729
                           "4|655600080|70|70",      // cancelled
                           "5|655600080|70|70",      // empty exception code
                           "6|655600080|70|70",      // null exception code
                           "7|65560008J|50|50"}));   // already re-coded
    EXPECT_EQ(site.rows("select ici_edi_code, ici_dan, ici_kum from cich2011"), QStringList({"64160464J|141|564"}));
}

TEST_F(DrugCodes2011, AnOrderLineWithoutANumberEndsTheRun) {
    diabetesList();
    prices::Add_DangnyoYaka(site.f());
    site.script(R"(
insert into ocswch2011 values ('A', 1, '20110729', '655600080', '1', '1', 70, 70, '01', NULL);
insert into ocswch2011 values ('A', 2, '20110729', '655600080', '', '1', 70, 70, '01', NULL);
)");
    EXPECT_ANY_THROW(prices::Update_YakaAddDanga(site.f()));
}

TEST_F(DrugCodes2011, PackageFileAppliesTheTrimmedCodesOfItsFirst24Lines) {
    runBox("chkPojang201107");
    EXPECT_EQ(site.ui.boxTexts(), QStringList({QStringLiteral("포장단위 파일(Pojang201107.dat)이 없습니다."),
                                              testing_support::runnerUndone({"Pojang201107.dat"})}));

    QByteArray file = "  645303420 \r\n\r\n\t641600710\r\n";
    for (int i = 0; i < 20; ++i) file += "00000" + QByteArray::number(1000 + i) + "\r\n";   // codes of no drug
    file += "649800780\r\n";   // the 24th line
    file += "698001070\r\n";   // the 25th is never read
    site.exec("insert into yyaka (byy_code, byy_date, byy_danga) values ('698001070', '20110101', 1)");
    site.drive.writeFile("C:\\Tavix\\Db\\Data\\Pojang201107.dat", file);
    runBox("chkPojang201107");
    EXPECT_EQ(site.rows("select byy_code, coalesce(byy_pack, '-') from yyaka where byy_date = '20110228' "
                       "or byy_code = '698001070' order by byy_code"),
              QStringList({"641600710|Y", "649800780|Y", "698001070|-"}));
    EXPECT_EQ(site.column("select bsc_pack from selfcd where bsc_edi = '645303420'"), QStringList({"Y", "Y"}));
}

// A site whose own codes or drug list lack the package flag is told which column is missing;
// nothing is flagged, and the work is left undone for the run to repeat.
TEST_F(DrugCodes2011, PackageFlagsWithoutTheirColumnWarnAndChangeNothing) {
    const struct {
        const char* table;
        const char* column;
    } cases[] = {{"selfcd", "bsc_pack"}, {"yyaka", "byy_pack"}};
    for (const auto& c : cases) {
        SiteForm s{{"drug2011_site.sql"}};
        s.f().setChecked("ChkOne", true);
        s.exec(QStringLiteral("alter table %1 delete %2").arg(QLatin1String(c.table), QLatin1String(c.column)));
        s.drive.writeFile("C:\\Tavix\\Db\\Data\\Pojang201107.dat", "645303420\r\n641600710\r\n");
        const QStringList before = s.rows("select * from selfcd order by 1, 2") + s.rows("select * from yyaka order by 1, 2");
        s.f().setChecked("chkPojang201107", true);
        shell::btnAddTable2008Click(s.f());
        const QString missing = QStringLiteral("%1.%2").arg(QLatin1String(c.table), QLatin1String(c.column));
        EXPECT_EQ(s.ui.boxTexts(),
                  QStringList({QStringLiteral("포장단위 의약품 작업에 필요한 %1 테이블의 %2 컬럼이 없습니다.\r작업을 하지 않았습니다.")
                                   .arg(QLatin1String(c.table), QLatin1String(c.column)),
                               testing_support::runnerUndone({missing})}));
        EXPECT_EQ(s.rows("select * from selfcd order by 1, 2") + s.rows("select * from yyaka order by 1, 2"), before)
            << c.column;
        EXPECT_EQ(s.f().UndoneWork(), QStringList({QStringLiteral("%1.%2").arg(QLatin1String(c.table), QLatin1String(c.column))}));
    }
}

}  // namespace
