#include "prices/price_reports.h"

#include "platform/drive.h"
#include "support/site_form.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

using testing_support::SiteForm;

namespace {

// CP949 of the report's Korean words.
const QByteArray kJache = QByteArray::fromHex("c0dac3bcc4dab5e5");        // 자체코드
const QByteArray kMyeongching = QByteArray::fromHex("c4dab5e5b8edc4aa");  // 코드명칭
const QByteArray kTitle = QByteArray::fromHex(
    "bfecb8ae20bab4bff820c0fac7d4b7ae20b9e8bcf620c3b3b9e620c1a1b0cb20b4ebbbf320b8f1b7cfc7a5");  // 우리 병원 ... 목록표
const QByteArray kDemo = QByteArray::fromHex("b5a5b8f0c1a4");            // 데모정

class PriceReports : public ::testing::Test {
protected:
    void SetUp() override {
        site.script(R"(
alter table selfcd add bsc_chkdouble varchar(1) NULL;
alter table selfcd add bsc_chk_ilban varchar(1) NULL;
)");
    }
    void code(const QString& code, const QString& name, const char* chkdouble, const char* ilban,
              const char* fdate = "20100101") {
        site.exec("insert into selfcd (bsc_code, bsc_fdate, bsc_name, bsc_chkdouble, bsc_chk_ilban) values (?, ?, ?, ?, ?)",
                  {code, fdate, name, chkdouble, ilban});
    }
    QByteArray bytes(const QString& windowsPath) {
        QFile file(platform::mapPath(windowsPath));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<no file>");
    }
    QFile::Permissions mode(const QString& windowsPath) {
        return QFileInfo(platform::mapPath(windowsPath)).permissions() &
               (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther | QFile::ReadOwner |
                QFile::WriteOwner);
    }

    SiteForm site{{"prices_site.sql"}};
};

}  // namespace

TEST_F(PriceReports, LowDoseReportIsCp949WithCrLfOneLinePerFlaggedCodeAndIsOpened) {
    code("D1", QStringLiteral("데모정"), "Y", "");
    code("D1", QStringLiteral("데모정"), "Y", "", "20110101");   // a second period: listed once
    code("B1", "b", "Y", "");
    code("N1", "not flagged", "N", "Y");
    prices::btn_DoubleClick(site.f());

    const QByteArray stars = " " + QByteArray(58, '*') + " \r\n";
    const QByteArray expected = stars + "    " + kTitle + " \r\n" + stars + "  " + kJache + "         " + kMyeongching +
                                " \r\n" + " " + QByteArray(58, '=') + "\r\n" +
                                " B1             b\r\n"
                                " D1             " + kDemo + "\r\n";
    EXPECT_EQ(bytes("c:\\tavix\\Doublecd.txt"), expected);
    EXPECT_EQ(mode("c:\\tavix\\Doublecd.txt"), QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(site.ui.boxTexts(), QStringList({QStringLiteral(" 파일경로 : c:\\tavix\\Doublecd.txt \r\n"
                                                              " 파일에 있는 코드들은 병원에서 사용하는 저함량 배수처방 코드입니다.\r\n")}));
    EXPECT_EQ(site.ui.documents, QStringList({"c:\\tavix\\Doublecd.txt"}));
}

// Codes are padded to 15 characters as the code page counts them: a Korean letter counts two.
TEST(PriceReportLine, PadsTheCodeToFifteenCharacters) {
    EXPECT_EQ(prices::ReportLine("ABCDEFGHIJKLMN", "n"), " ABCDEFGHIJKLMN n");
    EXPECT_EQ(prices::ReportLine("ABCDEFGHIJKLMNO", "n"), " ABCDEFGHIJKLMNOn");
    EXPECT_EQ(prices::ReportLine("ABCDEFGHIJKLMNOP", "n"), " ABCDEFGHIJKLMNOPn");
    EXPECT_EQ(prices::ReportLine(QStringLiteral("가나다"), "n"), QStringLiteral(" 가나다         n"));
    EXPECT_EQ(prices::ReportLine(QStringLiteral("가나다라마바사"), "n"), QStringLiteral(" 가나다라마바사 n"));
}

TEST_F(PriceReports, LowDoseReportWithoutFlaggedCodesLeavesAnEmptyFileAndShowsNothing) {
    site.drive.writeFile("c:\\tavix\\Doublecd.txt", "an older report\r\n");
    QFile::setPermissions(platform::mapPath("c:\\tavix\\Doublecd.txt"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    code("N1", "n", "N", "");
    prices::btn_DoubleClick(site.f());
    EXPECT_EQ(bytes("c:\\tavix\\Doublecd.txt"), QByteArray());
    EXPECT_EQ(mode("c:\\tavix\\Doublecd.txt"), QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_TRUE(site.ui.boxes.empty());
    EXPECT_TRUE(site.ui.documents.isEmpty());
}

TEST_F(PriceReports, GeneralPriceReportGoesToTheEditionsFolder) {
    code("G1", QStringLiteral("데모정"), "", "Y");
    code("G2", "not by hand", "Y", "N");
    const struct {
        const char* brand;
        const char* path;
    } cases[] = {{"KESTO", "c:\\nolvar\\ilbancd.txt"},
                 {"VALM", "c:\\quelor\\ilbancd.txt"},
                 {"MEV", "c:\\dremu\\ilbancd.txt"},
                 {"", "c:\\tavix\\ilbancd.txt"}};
    for (const auto& c : cases) {
        site.ui.boxes.clear();
        site.ui.documents.clear();
        site.f().BrandPg = c.brand;
        prices::btn_ilbanClick(site.f());
        const QString path = QLatin1String(c.path);
        EXPECT_EQ(bytes(path), "  " + kJache + "         " + kMyeongching + " \r\n " + QByteArray(58, '=') +
                                   "\r\n G1             " + kDemo + "\r\n")
            << c.brand;
        EXPECT_EQ(mode(path), QFile::ReadOwner | QFile::WriteOwner) << c.brand;
        EXPECT_EQ(site.ui.boxTexts(),
                  QStringList({QStringLiteral(" 파일경로 : ") + path +
                               QStringLiteral(" \r\n 파일에 있는 코드들은 병원에서 직접입력하신 일반단가를 가지고 있습니다.\r\n"
                                              " 단가변경으로 일반단가가 변경되었으니 \r\n"
                                              " 반드시 다음 자체코드를 확인해 주십시오.")}))
            << c.brand;
        EXPECT_EQ(site.ui.documents, QStringList({path})) << c.brand;
    }
}

TEST_F(PriceReports, GeneralPriceReportWithoutHandEnteredPricesSaysSoAndOpensNothing) {
    code("G2", "not by hand", "", "N");
    site.f().BrandPg = "KESTO";
    prices::btn_ilbanClick(site.f());
    EXPECT_EQ(site.ui.boxTexts(), QStringList({QStringLiteral(" 직접입력하신 일반단가가 존재하지 않습니다. ")}));
    EXPECT_EQ(bytes("c:\\nolvar\\ilbancd.txt"), QByteArray());
    EXPECT_TRUE(site.ui.documents.isEmpty());
}

TEST_F(PriceReports, AFileThatCannotBeWrittenOrAFailingSelectEndsTheRun) {
    // The report's name taken by a folder: nothing can be written there.
    QDir().mkpath(platform::mapPath("c:\\tavix\\Doublecd.txt"));
    code("D1", "d", "Y", "");
    try {
        prices::btn_DoubleClick(site.f());
        FAIL() << "no error";
    } catch (const form::RunError& e) {
        EXPECT_TRUE(e.text().startsWith(QStringLiteral("보고서 파일을 쓸 수 없습니다: c:\\tavix\\Doublecd.txt"))) << e.text().toStdString();
    }
    // A site whose own codes lack the hand-entry flag: the select's error, and the report of an
    // earlier run stays as it was.
    site.exec("alter table selfcd delete bsc_chk_ilban");
    site.f().BrandPg = "KESTO";
    QDir().mkpath(platform::mapPath("c:\\nolvar"));
    QFile earlier(platform::mapPath("c:\\nolvar\\ilbancd.txt"));
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier report\r\n");
    earlier.close();
    EXPECT_THROW(prices::btn_ilbanClick(site.f()), db::Error);
    EXPECT_EQ(bytes("c:\\nolvar\\ilbancd.txt"), QByteArray("earlier report\r\n"));
    EXPECT_TRUE(site.ui.boxes.empty());
}

// A report whose name is a symbolic link, a FIFO or a device is never written: the run ends with
// the error naming the report, and the file the link points to keeps its text and its mode.
TEST_F(PriceReports, AReportIsNeverWrittenThroughALinkOrIntoAFifo) {
    QTemporaryDir outside;
    const QString target = outside.filePath("theirs.txt");
    code("D1", "d", "Y", "Y");
    site.f().BrandPg = "MEV";
    const struct {
        const char* report;
        std::function<void()> write;
    } cases[] = {
        {"c:\\tavix\\Doublecd.txt", [&] { prices::btn_DoubleClick(site.f()); }},
        {"c:\\dremu\\ilbancd.txt", [&] { prices::btn_ilbanClick(site.f()); }},
        {"c:\\silgeorae.csv",
         [&] {
             form::Grid grid("asgSilgeorae");
             grid.columns = {{"code"}, {"name"}};
             grid.saveToCsv(platform::mapPath("c:\\silgeorae.csv"));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.report);
        const QString local = platform::mapPath(c.report);
        QDir().mkpath(QFileInfo(local).absolutePath());
        for (const char* kind : {"link", "fifo"}) {
            SCOPED_TRACE(kind);
            {
                QFile t(target);
                ASSERT_TRUE(t.open(QIODevice::WriteOnly));
                t.write("theirs\n");
                t.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
            }
            if (QByteArray(kind) == "link") ASSERT_TRUE(QFile::link(target, local));
            else ASSERT_EQ(::mkfifo(QFile::encodeName(local).constData(), 0600), 0);
            EXPECT_THROW(c.write(), form::RunError);
            QFile t(target);
            ASSERT_TRUE(t.open(QIODevice::ReadOnly));
            EXPECT_EQ(t.readAll(), "theirs\n");
            EXPECT_TRUE(t.permissions() & QFile::ReadOther);
            QFile::remove(local);
        }
        // Its own file is written as before.
        EXPECT_NO_THROW(c.write());
        EXPECT_TRUE(QFileInfo(local).isFile());
    }
}

