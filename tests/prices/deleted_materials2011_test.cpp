#include "prices/deleted_materials2011.h"

#include "form/err_log.h"
#include "platform/cp949.h"
#include "platform/drive.h"
#include "shell/runner.h"
#include "support/site_form.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <gtest/gtest.h>

using testing_support::SiteForm;

namespace {

class DeletedMaterials : public ::testing::Test {
protected:
    void SetUp() override {
        site.f().setChecked("ChkOne", true);
        site.f().MngrNo = "1";
        site.f().GeneralPriceRule = "2";
        site.f().SugaRate = "80";
        site.f().hooks.fileExists = [](const QString& p) { return QFileInfo::exists(platform::mapPath(p)); };
        site.script(R"(
create table yjaeryo (byj_code varchar(10) not null, byj_date char(8) not null, byj_hang char(2) not null,
  byj_mok char(2) not null, byj_gubun1 char(1) not null, byj_gubun2 char(1) not null, byj_name varchar(120) not null,
  byj_danga integer not null, byj_office varchar(80) null, byj_standard varchar(80) null, byj_unit varchar(15) null,
  byj_natural varchar(100) null, byj_suupso varchar(40) null, byj_useend varchar(8) null, byj_bo100 varchar(1) null,
  byj_bigo varchar(50) null, byj_replace varchar(10) null, primary key (byj_code, byj_date));
insert into yjaeryo (byj_code, byj_date, byj_hang, byj_mok, byj_gubun1, byj_gubun2, byj_name, byj_danga)
  values ('F0038603', '20100101', '08', '01', '1', '5', '옛 재료', 900);
insert into yjaeryo values ('F0038603', '20110101', '08', '01', '1', '5', '새 재료', 1005, '메이커', '10cm', 'EA', '', '', '', '', '', '');
create table ysang (byb_code varchar(10) not null primary key, byb_name varchar(200) null, byb_ename varchar(200) null);
insert into ysang values ('M880', 'x', 'x');
insert into ysang values ('M766', 'x', 'x');
insert into selfcd (bsc_code, bsc_fdate, bsc_tdate, bsc_edi, bsc_gubun2, bsc_mngrno, bsc_name, bsc_ordgu, bsc_state)
  values ('M1', '20090101', '99991231', 'F0001001', '5', '2', '없어진 재료', 'A', '001');
insert into selfcd (bsc_code, bsc_fdate, bsc_tdate, bsc_edi, bsc_gubun2, bsc_mngrno, bsc_name, bsc_ordgu, bsc_state)
  values ('M2', '20080101', '20081231', 'F0001001', '5', '2', '없어진 재료2', 'A', '001');
insert into selfcd (bsc_code, bsc_fdate, bsc_tdate, bsc_edi, bsc_gubun2, bsc_mngrno, bsc_name, bsc_ordgu, bsc_state)
  values ('M2', '20090101', '99991231', 'F0001001', '5', '2', '없어진 재료2', 'A', '001');
insert into selfcd_danga (bcd_code, bcd_edi, bcd_date, bcd_danga, bcd_idanga) values ('M2', 'F0001001', '20110101', 500, 600);
insert into selfcd (bsc_code, bsc_fdate, bsc_tdate, bsc_edi, bsc_gubun2, bsc_mngrno, bsc_name, bsc_ordgu, bsc_state)
  values ('M3', '20080101', '20081231', 'F0037003', '5', '2', '바뀐 재료', 'X', '001');
insert into selfcd (bsc_code, bsc_fdate, bsc_tdate, bsc_edi, bsc_gubun2, bsc_mngrno, bsc_name, bsc_ordgu, bsc_state)
  values ('M3', '20090101', '99991231', 'F0037003', '5', '2', '바뀐 재료', 'X', '001');
insert into selfcd (bsc_code, bsc_fdate, bsc_tdate, bsc_edi, bsc_gubun2, bsc_mngrno, bsc_name, bsc_ordgu, bsc_state)
  values ('M4', '20090101', '99991231', 'F0024001', '5', '2', '목록 없는 대체', 'X', '001');
insert into selfcd (bsc_code, bsc_fdate, bsc_tdate, bsc_edi, bsc_gubun2, bsc_mngrno, bsc_name, bsc_ordgu, bsc_state)
  values ('M5', '20090101', '99991231', 'F0037003', '5', '2', '자리 있는 재료', 'X', '001');
insert into selfcd (bsc_code, bsc_fdate, bsc_tdate, bsc_edi, bsc_gubun2, bsc_mngrno, bsc_name, bsc_ordgu, bsc_state)
  values ('M5', '20110101', '99991231', 'Z9', '5', '2', '다른 재료', 'X', '001');
)");
        deletedList();
    }
    // The deleted-material list as an earlier run built it; the tests give the rows they need.
    // Without the release's list file the task warns, keeps these rows and goes on.
    void deletedList() {
        site.script(R"(
create table deljaeryo (del_code varchar(8) not null primary key, del_daecode varchar(8) not null);
insert into deljaeryo values ('F0001001', '');
insert into deljaeryo values ('F0037003', 'F0038603');
insert into deljaeryo values ('F0024001', 'F0016301');
)");
    }
    void runBox() {
        site.f().setChecked("chkDelJaeryo2011", true);
        shell::btnAddTable2008Click(site.f());
        site.f().setChecked("chkDelJaeryo2011", false);
    }
    QString report() {
        QFile file(platform::mapPath("c:\\tavix\\DelJaeryo2011.txt"));
        if (!file.open(QIODevice::ReadOnly)) return QStringLiteral("<missing>");
        const QByteArray bytes = file.readAll();
        QStringDecoder cp949("CP949");
        return cp949.decode(bytes);
    }
    QStringList versions(const char* code) {
        return site.rows("select bsc_fdate, bsc_tdate, bsc_edi from selfcd where bsc_code = ? order by bsc_fdate", {code});
    }

    // The report's block of what could not move to its replacement, around its lines.
    static QString waitingBlock(const QString& lines, bool gap = false) {
        const QString stars = " " + QString(58, '*') + " \r\n";
        return (gap ? QStringLiteral(" \r\n \r\n") : QString()) + stars +
               QStringLiteral("      대체코드로 옮기지 못한 재료대 코드 목록 \r\n") + stars +
               QStringLiteral("  자체코드    청구코드     대체코드        사유 \r\n") + " " + QString(58, '=') + "\r\n" + lines;
    }

    SiteForm site{{"old_site.sql", "tariffs_site.sql"}};
    const QString noListFile = QStringLiteral("삭제 재료대 파일(deljaeryo2011.dat)이 없습니다.");
    const QString reportBox = QStringLiteral(" 파일경로 : c:\\tavix\\DelJaeryo2011.txt \r\n"
                                             " 파일에 있는 코드들은 삭제된 재료대 코드입니다.\r\n");
};

TEST_F(DeletedMaterials, OwnCodesOfDeletedMaterialsGetAZeroPriceOrContinueUnderTheReplacement) {
    runBox();
    // Without replacement, without a 2011 price row: a zero row, the code stays open.
    EXPECT_EQ(versions("M1"), QStringList({"20090101|99991231|F0001001"}));
    EXPECT_EQ(site.rows("select bcd_date, bcd_mngrno, bcd_danga, bcd_idanga, bcd_outkum, bcd_jumsu, bcd_kind from selfcd_danga "
                       "where bcd_code = 'M1'"),
              QStringList({"20110101|1|0|0|0|0.00|"}));
    // With a 2011 price row: closed, that row zero; the earlier closed version keeps its end.
    EXPECT_EQ(versions("M2"), QStringList({"20080101|20081231|F0001001", "20090101|20101231|F0001001"}));
    EXPECT_EQ(site.value("select bcd_danga || '/' || bcd_idanga from selfcd_danga where bcd_code = 'M2'"), "0/0");

    // With a replacement: the open version ends with 2010, a new version from the replacement's
    // newest list date carries its list values; the older closed version keeps its end.
    EXPECT_EQ(versions("M3"), QStringList({"20080101|20081231|F0037003", "20090101|20101231|F0037003",
                                           "20110101|99991231|F0038603"}));
    EXPECT_EQ(site.rows("select bsc_name, bsc_mngrno, bsc_state, bsc_standard, bsc_unit, bsc_office, bsc_gubun2, bsc_ordgu "
                       "from selfcd where bsc_code = 'M3' and bsc_fdate = '20110101'"),
              QStringList({QStringLiteral("새 재료|1|20110101|10cm|EA|메이커|5|X")}));
    // 1005 x 80 % = 804.
    EXPECT_EQ(site.rows("select bcd_edi, bcd_date, bcd_mngrno, bcd_danga, bcd_idanga, bcd_jumsu from selfcd_danga "
                       "where bcd_code = 'M3'"),
              QStringList({"F0038603|20110101|1|1005|804|0.00"}));
    // A replacement missing from the list: nothing to continue with, the code stays as it was;
    // a version already begins on that date: nothing is moved or closed. Both are listed and
    // the run is left undone.
    EXPECT_EQ(versions("M4"), QStringList({"20090101|99991231|F0024001"}));
    EXPECT_EQ(versions("M5"), QStringList({"20090101|99991231|F0037003", "20110101|99991231|Z9"}));

    EXPECT_EQ(site.rows("select byb_code, byb_name, byb_ename from ysang order by 1"),
              QStringList({QStringLiteral("M766|아킬레스 윤활낭염|Achilles bursitis"),
                           QStringLiteral("M880|두개골의 파젯병|Pagets disease of skull")}));
    // No February line: the report lists only the codes that could not move.
    EXPECT_EQ(report(), waitingBlock(QStringLiteral(
                            " M4         F0024001        F0016301        재료대 목록(yjaeryo)에 대체코드가 없음\r\n"
                            " M5         F0037003        F0038603        selfcd M5 20110101에 시작하는 다른 코드가 있음\r\n")));
    EXPECT_EQ(site.ui.boxTexts(), QStringList({noListFile, reportBox,
                                              testing_support::runnerUndone({"deljaeryo2011.dat", "yjaeryo F0016301 (자체코드 M4)",
                                                                             "selfcd M5 20110101 (대체코드 F0038603)"})}));
    EXPECT_EQ(site.ui.documents, QStringList({"c:\\tavix\\DelJaeryo2011.txt"}));
}

// A replacement listed at -1 (a junk row of the site's list) gives no price row: the own code
// stays as it was, is listed and named in the task log, and the run waits.
TEST_F(DeletedMaterials, AReplacementPricedBelowZeroIsNotMovedTo) {
    site.exec("insert into yjaeryo (byj_code, byj_date, byj_hang, byj_mok, byj_gubun1, byj_gubun2, byj_name, byj_danga)"
              " values ('F0016301', '20110101', '08', '01', '1', '5', 'junk', -1)");
    runBox();
    EXPECT_EQ(versions("M4"), QStringList({"20090101|99991231|F0024001"}));
    EXPECT_EQ(site.value("select count(*) from selfcd_danga where bcd_danga < 0 or bcd_idanga < 0"), "0");
    EXPECT_TRUE(report().contains(
        QStringLiteral(" M4         F0024001        F0016301        재료대 목록(yjaeryo)의 대체코드 단가(-1)가 음수\r\n")))
        << report().toStdString();
    EXPECT_TRUE(site.ui.boxTexts().last().contains(
        QStringLiteral("yjaeryo F0016301 20110101 (자체코드 M4) (재료대 목록(yjaeryo)의 대체코드 단가(-1)가 음수)")))
        << site.ui.boxTexts().last().toStdString();
    QFile errLog(form::errLogPath());
    ASSERT_TRUE(errLog.open(QIODevice::ReadOnly));
    EXPECT_TRUE(errLog.readAll().contains(platform::toCp949(
        QStringLiteral("- yjaeryo F0016301 20110101: 단가(-1)가 음수여서 자체코드 M4의 새 청구코드로의 이동을 보류했습니다.\r\n"))));
}

// Without those two, nothing is left undone but the list file, and the report stays empty.
TEST_F(DeletedMaterials, NothingWaitingLeavesTheReportEmptyAndShowsNothing) {
    site.exec("delete from selfcd where bsc_code in ('M4', 'M5')");
    runBox();
    EXPECT_EQ(report(), QString());
    EXPECT_EQ(site.ui.boxTexts(), QStringList({noListFile, testing_support::runnerUndone({"deljaeryo2011.dat"})}));
    EXPECT_TRUE(site.ui.documents.isEmpty());
}

TEST_F(DeletedMaterials, ASecondRunChangesNoOwnCodeOrPrice) {
    runBox();
    const QStringList own = site.rows("select * from selfcd order by 1, 2");
    const QStringList rows = site.rows("select * from selfcd_danga order by 1, 2, 3");
    runBox();
    EXPECT_EQ(site.rows("select * from selfcd order by 1, 2"), own);
    EXPECT_EQ(site.rows("select * from selfcd_danga order by 1, 2, 3"), rows);
}

TEST_F(DeletedMaterials, TheGeneralPriceFollowsTheRule) {
    for (const char* rule : {"1", "0", ""}) {
        site.exec("delete from selfcd where bsc_code = 'M3' and bsc_fdate = '20110101'");
        site.exec("update selfcd set bsc_tdate = '99991231' where bsc_code = 'M3' and bsc_fdate = '20090101'");
        site.exec("delete from selfcd_danga");
        site.f().GeneralPriceRule = rule;
        runBox();
        EXPECT_EQ(site.value("select bcd_idanga from selfcd_danga where bcd_code = 'M3'"), "1005") << rule;
    }
}

TEST_F(DeletedMaterials, FebruaryLinesOfReplacedMaterialsAreRecodedAndTheOthersListed) {
    site.exec("delete from selfcd where bsc_code in ('M4', 'M5')");
    site.exec("update yjaeryo set byj_danga = 1001 where byj_code = 'F0038603' and byj_date = '20110101'");
    site.script(R"(
insert into ocswch2011 (owc_regno, owc_seq, owc_ch_date, owc_ptno, owc_code, owc_edi_code, owc_name, owc_dose, owc_day, owc_dan, owc_kum)
  values (1, 1, '20110210', 'P0001', 'ANY', 'F0037003', '바뀐 재료', '0.5', '3', 900, 1350);
insert into ocswch2011 (owc_regno, owc_seq, owc_ch_date, owc_ptno, owc_code, owc_edi_code, owc_dose, owc_day, owc_dan, owc_kum)
  values (1, 2, '20110301', 'P0001', 'M3', 'F0037003', '1', '1', 900, 900);
insert into ocswch2011 (owc_regno, owc_seq, owc_ch_date, owc_ptno, owc_code, owc_edi_code, owc_dose, owc_day, owc_dan, owc_kum, owc_cancel_date)
  values (1, 3, '20110210', 'P0001', 'M3', 'F0037003', '1', '1', 900, 900, '2011-02-11 09:00:00');
insert into ocswch2011 (owc_regno, owc_seq, owc_ch_date, owc_ptno, owc_code, owc_edi_code, owc_dose, owc_day, owc_dan, owc_kum)
  values (2, 1, '20110215', 'P0002', 'M1', 'F0001001', '1', '1', 500, 500);
insert into ocswch2011 (owc_regno, owc_seq, owc_ch_date, owc_ptno, owc_code, owc_edi_code, owc_dose, owc_day, owc_dan, owc_kum, owc_cancel_date)
  values (2, 2, '20110215', 'P0002', 'M1', 'F0001001', '1', '1', 500, 500, '2011-02-16 09:00:00');
insert into cich2011 (ici_regno, ici_kind, ici_ch_date, ici_seq, ici_ptno, ici_code, ici_edi_code, ici_dose, ici_day, ici_dan, ici_kum)
  values (7, '01', '20110210', 1, 'P0007', 'M3', 'F0037003', '2', '1', 900, 1800);
insert into cich2011 (ici_regno, ici_kind, ici_ch_date, ici_seq, ici_ptno, ici_code, ici_edi_code, ici_dose, ici_day, ici_dan, ici_kum)
  values (7, '01', '20110211', 1, 'P0007', 'X1', 'X1', '1', '1', 10, 10);
insert into cich2011 (ici_regno, ici_kind, ici_ch_date, ici_seq, ici_ptno, ici_code, ici_edi_code, ici_dose, ici_day, ici_dan, ici_kum)
  values (8, '01', '20110220', 1, 'P0008', 'M1', 'F0001001', '1', '1', 500, 500);
)");
    runBox();
    // 1001 x 0.5 x 3 = 1501.5 gives 1502; the general price 1001 x 80 % = 800.8 gives 801.
    EXPECT_EQ(site.rows("select owc_seq, owc_code, owc_edi_code, owc_name, owc_dan, owc_idan, owc_kum, owc_ikum "
                       "from ocswch2011 where owc_regno = 1 order by owc_seq"),
              QStringList({QStringLiteral("1|ANY|F0038603|새 재료|1001|801|1502|1202"),
                           QStringLiteral("2|M3|F0037003|<null>|900|<null>|900|<null>"),
                           QStringLiteral("3|M3|F0037003|<null>|900|<null>|900|<null>")}));
    // Only the line of its own date is re-coded, not another line of the same number and sequence.
    EXPECT_EQ(site.rows("select ici_ch_date, ici_edi_code, ici_dan, ici_kum from cich2011 where ici_regno = 7 order by 1"),
              QStringList({"20110210|F0038603|1001|2002", "20110211|X1|10|10"}));

    const QString stars = " " + QString(58, '*') + " \r\n";
    EXPECT_EQ(report(),
              stars + QStringLiteral("      삭제된 재료대 코드 목록(외래) \r\n") + stars +
                  QStringLiteral("  자체코드    청구코드     사용일자    차트번호 \r\n") + " " + QString(58, '=') + "\r\n" +
                  QStringLiteral(" M1         F0001001        2011-02-15      P0002     \r\n") + " \r\n \r\n" + stars +
                  QStringLiteral("      삭제된 재료대 코드 목록(입원) \r\n") + stars +
                  QStringLiteral("  자체코드    청구코드     사용일자    차트번호 \r\n") + " " + QString(58, '=') + "\r\n" +
                  QStringLiteral(" M1         F0001001        2011-02-20      P0008     \r\n"));
    EXPECT_EQ(site.ui.boxTexts(), QStringList({noListFile, QStringLiteral(" 파일경로 : c:\\tavix\\DelJaeryo2011.txt \r\n"
                                                              " 파일에 있는 코드들은 삭제된 재료대 코드입니다.\r\n"),
                                              testing_support::runnerUndone({"deljaeryo2011.dat"})}));
    EXPECT_EQ(site.ui.documents, QStringList({"c:\\tavix\\DelJaeryo2011.txt"}));
    const QFileInfo info(platform::mapPath("c:\\tavix\\DelJaeryo2011.txt"));
    EXPECT_EQ(info.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());

    // A second run finds nothing left to re-code and lists the same lines again.
    site.ui.boxes.clear();
    const QString first = report();
    runBox();
    EXPECT_EQ(report(), first);
}

TEST_F(DeletedMaterials, OnlyInpatientLinesStartTheReportWithTwoBlankLines) {
    site.exec("insert into cich2011 (ici_regno, ici_kind, ici_ch_date, ici_seq, ici_ptno, ici_code, ici_edi_code, ici_dose, "
              "ici_day) values (8, '01', '20110220', 1, 'P0008', 'M1', 'F0001001', '1', '1')");
    runBox();
    EXPECT_TRUE(report().startsWith(" \r\n \r\n " + QString(58, '*')));
    EXPECT_EQ(site.ui.documents.size(), 1);
}

// A February line whose replacement no own code carries keeps its code, is listed and leaves
// the run undone; once an own code carries the replacement the next run re-codes it.
TEST_F(DeletedMaterials, ALineWhoseReplacementNoOwnCodeCarriesWaitsForIt) {
    site.exec("delete from selfcd where bsc_code in ('M4', 'M5')");
    site.exec("insert into deljaeryo values ('F0099001', 'K3006013')");
    site.exec("insert into ocswch2011 (owc_regno, owc_seq, owc_ch_date, owc_ptno, owc_code, owc_edi_code, owc_dose, owc_day) "
              "values (1, 1, '20110210', 'P0001', 'X9', 'F0099001', '1', '1')");
    runBox();
    EXPECT_EQ(site.value("select owc_edi_code from ocswch2011 where owc_regno = 1"), "F0099001");
    EXPECT_EQ(report(), waitingBlock(QStringLiteral(
                            " X9         F0099001        K3006013        외래 2011-02-10 P0001: 대체코드의 자체코드 단가가 없음\r\n")));
    EXPECT_EQ(site.ui.boxTexts().last(),
              testing_support::runnerUndone({"deljaeryo2011.dat", "ocswch2011 X9 20110210 (대체코드 K3006013)"}));

    site.ui.boxes.clear();
    site.script(R"(
insert into selfcd (bsc_code, bsc_fdate, bsc_tdate, bsc_edi, bsc_gubun2, bsc_mngrno, bsc_name)
  values ('K1', '20110101', '99991231', 'K3006013', '5', '1', '새 코드');
insert into selfcd_danga (bcd_code, bcd_edi, bcd_date, bcd_danga, bcd_idanga) values ('K1', 'K3006013', '20110101', 300, 310);
)");
    runBox();
    EXPECT_EQ(site.rows("select owc_edi_code, owc_name, owc_dan, owc_kum from ocswch2011 where owc_regno = 1"),
              QStringList({QStringLiteral("K3006013|새 코드|300|300")}));
    EXPECT_EQ(site.ui.boxTexts(), QStringList({noListFile, testing_support::runnerUndone({"deljaeryo2011.dat"})}));
}

}  // namespace
