// The 2011 disease-code release: the new ysang beside ysang_old, the own codes in step with
// it, the deletions of the turn of the year and the own-code name tasks.
#include "refcodes/sang2011.h"

#include "refcodes/sang_site.h"

#include <gtest/gtest.h>

namespace {

using testing_support::SangSite;

QString u(const char* s) { return QString::fromUtf8(s); }

struct Sang2011 : ::testing::Test {
    SangSite site;
    void samples() {
        site.sampleFile("ysang2011.dat");
        site.sampleFile("anchisang2011.dat");
    }
    QString ownRow(const QString& code, const char* columns) {
        return site.rows(QStringLiteral("SELECT %1 FROM selfsang WHERE bss_code = ?").arg(QLatin1String(columns)), {code})
            .join(';');
    }
};

TEST_F(Sang2011, NewTableBesideTheOldAndOwnCodesInStep) {
    samples();
    const QStringList old = site.rows("SELECT * FROM ysang ORDER BY byb_seq");
    site.runBoxes({"chkSang2011"});
    EXPECT_TRUE(site.warnings().isEmpty());

    EXPECT_EQ(site.rows("SELECT * FROM ysang_old ORDER BY byb_seq"), old);
    EXPECT_EQ(site.value("SELECT count(*) FROM ysang"), "12");
    EXPECT_EQ(site.columns("ysang").size(), 17);
    EXPECT_EQ(site.value("SELECT count(*) FROM sysindexes WHERE iname = 'ysang_idx1' AND tname = 'ysang'"), "1");
    EXPECT_EQ(site.value("SELECT count(*) FROM sysindexes WHERE iname = 'selfsang_idx2'"), "1");
    EXPECT_EQ(site.rows("SELECT bns_code, bns_sdate, bns_gubun FROM nanchisang ORDER BY bns_seq"),
              QStringList({"E700|20090701|01", "G700|20090701|01"}));

    // Without SangNameUpdate the names stay; validity, delete date and flags follow.
    EXPECT_EQ(ownRow("S-I420", "bss_name, bss_perfect, bss_perdate1, bss_perdate2, bss_deldate"),
              u("내 심근병증||19990101|99991231|"));
    // A code new on 2011-01-01 that no own code links to becomes one.
    EXPECT_EQ(ownRow("K358", "bss_mngrno, bss_edi, bss_kwa, bss_kwaname, bss_name, bss_usename, bss_perfect, "
                             "bss_perdate1, bss_perdate2"),
              u("1|K358|7AA|내과|기타 및 상세불명의 급성 충수염|기타 및 상세불명의 급성 충수염|Y|20110101|99991231"));
    // Codes valid from an earlier day add nothing.
    EXPECT_EQ(site.value("SELECT count(*) FROM selfsang WHERE bss_code = 'A000'"), "0");
    // An own code without the flag and without a national code is valid for ever.
    EXPECT_EQ(ownRow("E700", "bss_perdate1, bss_perdate2"), "19990101|99991231");

    // A second run keeps the list from before 2011 as the old one and adds no own code twice.
    site.runBoxes({"chkSang2011"});
    EXPECT_EQ(site.rows("SELECT * FROM ysang_old ORDER BY byb_seq"), old);
    EXPECT_EQ(site.value("SELECT count(*) FROM selfsang WHERE bss_edi = 'K358'"), "1");
}

// The 2011-02 tool loads the list again and closes the deleted codes. Its load keeps the list
// from before 2011 as the old one; a later 2011 load closes them again once the tool's run has
// ended, not while its row is open (the tool then runs again).
TEST_F(Sang2011, LoadsAfterTheToolKeepTheOldListAndItsCloses) {
    const struct {
        const char* what;
        const char* ended;   // the tool's end stamp
        const char* n180;    // validity and delete date of N180 after the second 2011 load
    } cases[] = {
        {"tool done", "20110207 10:00:00", "20101231|20110101"},
        {"tool stopped", "", "99991231|<null>"},
    };
    for (const auto& c : cases) {
        SangSite s;
        s.run("INSERT INTO selfsang (bss_code, bss_edi, bss_perfect) VALUES ('S-N180', 'N180', 'Y')");
        s.sampleFile("ysang2011.dat");
        s.sampleFile("anchisang2011.dat");
        s.sampleFile("ysangdel2011.dat");
        const QStringList old = s.rows("SELECT * FROM ysang ORDER BY byb_seq");
        s.runBoxes({"chkSang2011"});
        s.runBoxes({"chkEdiCodeUpdate"});
        EXPECT_EQ(s.rows("SELECT * FROM ysang_old ORDER BY byb_seq"), old) << c.what;
        EXPECT_EQ(s.value("SELECT byb_perdate2 || '|' || byb_deldate FROM ysang WHERE byb_code = 'N180'"),
                  "20101231|20110101") << c.what;

        s.run(QStringLiteral("INSERT INTO utilmngr (one_verdate, one_vergubun, one_verseq, one_actstdate, "
                             "one_acteddate) VALUES ('20110207', '25', 1, '20110207 09:00:00', '%1')")
                  .arg(QLatin1String(c.ended)));
        const QStringList own = s.rows("SELECT * FROM selfsang ORDER BY bss_code");
        s.runBoxes({"chkSang2011"});
        EXPECT_TRUE(s.warnings().isEmpty()) << c.what;
        EXPECT_EQ(s.rows("SELECT * FROM ysang_old ORDER BY byb_seq"), old) << c.what;
        EXPECT_EQ(s.rows("SELECT byb_perdate2, byb_deldate FROM ysang WHERE byb_code = 'N180'"), QStringList{c.n180})
            << c.what;
        EXPECT_EQ(s.rows("SELECT byb_perdate2, byb_deldate FROM ysang WHERE byb_code = 'M1300'"),
                  QStringList{"20101231|20110101"}) << c.what;   // closed by the list itself
        if (QLatin1String(c.ended).isEmpty()) continue;
        EXPECT_EQ(s.rows("SELECT * FROM selfsang ORDER BY bss_code"), own) << c.what;
    }
}

TEST_F(Sang2011, NamesFollowOnlyUnderSangNameUpdate) {
    samples();
    site.f().SangNameUpdate = true;
    site.runBoxes({"chkSang2011"});
    EXPECT_EQ(ownRow("S-I420", "bss_name, bss_ename"), u("확장성 심근병증|Dilated cardiomyopathy"));
    // Several national rows of one code: the last one read leaves its names.
    EXPECT_EQ(ownRow("S-E700", "bss_name"), u("기타 고페닐알라닌혈증"));
}

TEST_F(Sang2011, MissingFileKeepsBothTablesAndStillSynchronises) {
    site.run("CREATE TABLE ysang_old (byb_seq integer NOT NULL, byb_code varchar(7) NOT NULL, PRIMARY KEY (byb_seq))");
    site.run("INSERT INTO ysang_old VALUES (1, 'OLD')");
    site.run("UPDATE ysang SET byb_perfect = 'Y', byb_perdate2 = '20201231' WHERE byb_code = 'I420'");
    site.runBoxes({"chkSang2011"});
    EXPECT_EQ(site.warnings(), QStringList({u("2011년 상병 파일(ysang2011.dat)이 없습니다."),
                                            u("2011년 상병 파일(anchisang2011.dat)이 없습니다."),
                                            SangSite::runnerUndone({"ysang2011.dat", "anchisang2011.dat"})}));
    EXPECT_EQ(site.rows("SELECT * FROM ysang_old"), QStringList{"1|OLD"});
    EXPECT_EQ(site.value("SELECT count(*) FROM ysang"), "23");
    EXPECT_EQ(ownRow("S-I420", "bss_perfect, bss_perdate2"), "Y|20201231");
}

TEST_F(Sang2011, RefusedOwnCodeUpdateShowsCodeAndNameAndGoesOn) {
    site.sampleFile("anchisang2011.dat");
    site.run("ALTER TABLE selfsang MODIFY bss_jeonyeom varchar(2) NULL");
    site.dataFile("ysang2011.dat",
                  u("1,I420,7AA,09,01,\"확장성 심근병증\",\"Dilated cardiomyopathy\",,,Y,19990101,20301231,,,,,ABCDEF\n"
                    "2,D560,7AA,03,01,\"알파지중해빈혈\",\"Alpha thalassaemia\",,,Y,19990101,20301231,,,,,\n")
                      .toUtf8());
    // While the box waits, another connection writes at once: the box holds no transaction.
    qputenv("TAVIX_LOCK_TIMEOUT", "0");
    db::Database other("other");
    other.open(db::defaultSettings(), testing_support::Site::password());
    QStringList written;
    site.ui.onBox = [&](const QString& text) {
        if (!text.startsWith("I420")) return;
        try {
            other.execute("UPDATE selfsang SET bss_name = bss_name WHERE bss_code = 'S-D560'");
            written << "written";
        } catch (const std::exception& e) {
            written << QString::fromUtf8(e.what());
        }
    };
    site.runBoxes({"chkSang2011"});
    site.ui.onBox = nullptr;
    qunsetenv("TAVIX_LOCK_TIMEOUT");
    EXPECT_EQ(written, QStringList{"written"});
    ASSERT_GE(site.ui.boxes.size(), 1u);
    EXPECT_EQ(site.ui.boxes[0].type, platform::MsgType::Information);
    EXPECT_EQ(site.ui.boxes[0].text, u("I420\r확장성 심근병증"));
    EXPECT_EQ(ownRow("S-I420", "bss_perdate2"), "99991231");
    EXPECT_EQ(ownRow("S-D560", "bss_perfect, bss_perdate2"), "Y|20301231");
    // The run is left undone, naming the row, until a start updates it.
    EXPECT_EQ(site.warnings().last(),
              SangSite::runnerUndone(
                  {"selfsang I420 (Right truncation of string data (column 'bss_jeonyeom' of table 'selfsang'))"}));
    site.run("ALTER TABLE selfsang MODIFY bss_jeonyeom varchar(20) NULL");
    site.ui.boxes.clear();
    site.runBoxes({"chkSang2011"});
    EXPECT_TRUE(site.warnings().isEmpty());
    EXPECT_EQ(ownRow("S-I420", "bss_perfect, bss_perdate2"), "Y|20301231");
}

// A new own code the table refuses is named and leaves the run undone until a start makes it.
TEST_F(Sang2011, RefusedNewOwnCodeIsNamedUntilItGoesIn) {
    samples();
    site.run("ALTER TABLE selfsang MODIFY bss_kwaname varchar(1) NULL");
    site.runBoxes({"chkSang2011"});
    EXPECT_EQ(site.warnings(),
              QStringList{SangSite::runnerUndone(
                  {"selfsang K358 (Right truncation of string data (column 'bss_kwaname' of table 'selfsang'))"})});
    EXPECT_EQ(site.value("SELECT count(*) FROM selfsang WHERE bss_code = 'K358'"), "0");
    site.run("ALTER TABLE selfsang MODIFY bss_kwaname varchar(20) NULL");
    site.ui.boxes.clear();
    site.runBoxes({"chkSang2011"});
    EXPECT_TRUE(site.warnings().isEmpty());
    EXPECT_EQ(site.value("SELECT count(*) FROM selfsang WHERE bss_code = 'K358'"), "1");
}

TEST_F(Sang2011, EdiCodeUpdateClosesTheListedCodes) {
    site.run("INSERT INTO selfsang (bss_code, bss_edi, bss_name) VALUES ('S-M1300', 'M1300', '다발관절염')");
    site.run("INSERT INTO selfsang (bss_code, bss_edi, bss_name) VALUES ('S-A000', 'A000', '콜레라')");
    samples();
    site.sampleFile("ysangdel2011.dat");
    site.runBoxes({"chkEdiCodeUpdate"});
    EXPECT_TRUE(site.warnings().isEmpty());
    EXPECT_EQ(site.rows("SELECT bys_hang, bys_mok FROM ysuga WHERE bys_code = 'AH200'"), QStringList{"01|06"});
    EXPECT_EQ(site.rows("SELECT bys_hang, bys_mok FROM ysuga2 WHERE bys_code = 'AH200'"), QStringList{"01|06"});
    EXPECT_EQ(site.value("SELECT count(*) FROM ysang_old"), "23");
    EXPECT_EQ(site.rows("SELECT byb_perdate2, byb_deldate FROM ysang WHERE byb_code IN ('M1300', 'N180')"),
              QStringList({"20101231|20110101", "20101231|20110101"}));
    EXPECT_EQ(ownRow("S-M1300", "bss_perdate2, bss_deldate"), "20101231|20110101");
    EXPECT_EQ(ownRow("S-A000", "bss_deldate"), "<null>");
    EXPECT_EQ(site.rows("SELECT byb_deldate FROM ysang WHERE byb_code = 'A000'"), QStringList{"<null>"});
}

// An own code whose update the table refuses is named, the list goes on, and the run stays
// undone until a start dates it.
TEST_F(Sang2011, EdiCodeRefusedUpdateIsNamedAndLeavesTheRunUndone) {
    site.run("INSERT INTO selfsang (bss_code, bss_edi, bss_name) VALUES ('S-M1300', 'M1300', '다발관절염')");
    samples();
    site.dataFile("ysangdel2011.dat", "M1300\nN180\n");
    site.run("ALTER TABLE selfsang MODIFY bss_deldate varchar(4) NULL");
    site.runBoxes({"chkEdiCodeUpdate"});
    EXPECT_EQ(site.warnings(),
              QStringList{SangSite::runnerUndone(
                  {"selfsang M1300 (Right truncation of string data (column 'bss_deldate' of table 'selfsang'))"})});
    EXPECT_EQ(site.rows("SELECT byb_perdate2, byb_deldate FROM ysang WHERE byb_code IN ('M1300', 'N180')"),
              QStringList({"20101231|20110101", "20101231|20110101"}));
    EXPECT_EQ(site.value("SELECT one_acteddate FROM utilmngr WHERE one_vergubun = '10'"), "");

    site.run("ALTER TABLE selfsang MODIFY bss_deldate varchar(8) NULL");
    site.ui.boxes.clear();
    site.runBoxes({"chkEdiCodeUpdate"});
    EXPECT_TRUE(site.warnings().isEmpty());
    EXPECT_EQ(ownRow("S-M1300", "bss_perdate2, bss_deldate"), "20101231|20110101");
}

TEST_F(Sang2011, EdiCodeListReadsItsFirst207LinesOnly) {
    QByteArray list;
    for (int i = 0; i < 206; ++i) list += (i % 50 == 0) ? "  \n" : "\n";
    list += "A000\nD560\n";   // lines 207 and 208
    samples();
    site.dataFile("ysangdel2011.dat", list);
    site.runBoxes({"chkEdiCodeUpdate"});
    EXPECT_EQ(site.value("SELECT byb_deldate FROM ysang WHERE byb_code = 'A000'"), "20110101");
    EXPECT_EQ(site.value("SELECT byb_deldate FROM ysang WHERE byb_code = 'D560'"), "");
}

// Without its list, or with one that is not a list of codes, no code is closed and the run is
// left undone, to close them at its next start.
TEST_F(Sang2011, EdiCodeListMissingOrRefusedWarnsAndLeavesTheRunUndone) {
    const struct {
        const char* what;
        QByteArray file;   // empty: none
        QString warning;
        QString undone;    // the file as the run names it left undone
    } cases[] = {
        {"missing", {}, u("2011년 삭제상병 파일(ysangdel2011.dat)이 없습니다."), u("ysangdel2011.dat")},
        {"refused", "M1300\nD560,삭제\n",
         u("2011년 삭제상병 파일(ysangdel2011.dat) 2번째 줄이 올바르지 않습니다: 코드 'D560,삭제'의 형식이 맞지 않습니다"),
         u("ysangdel2011.dat (2번째 줄: 코드 'D560,삭제'의 형식이 맞지 않습니다)")},
    };
    for (const auto& c : cases) {
        SangSite s;
        s.sampleFile("ysang2011.dat");
        s.sampleFile("anchisang2011.dat");
        if (!c.file.isEmpty()) s.dataFile("ysangdel2011.dat", c.file);
        s.runBoxes({"chkEdiCodeUpdate"});
        EXPECT_EQ(s.warnings(), (QStringList{c.warning, SangSite::runnerUndone({c.undone})})) << c.what;
        // M1300 is deleted by the release's ysang itself; nothing else is closed.
        EXPECT_EQ(s.value("SELECT count(*) FROM ysang WHERE byb_deldate = '20110101'"), "1") << c.what;
        EXPECT_EQ(s.value("SELECT one_acteddate FROM utilmngr WHERE one_vergubun = '10'"), "") << c.what;
    }
}

TEST_F(Sang2011, EdiCodeWithoutYsuga2EndsTheRun) {
    samples();
    site.run("DROP TABLE ysuga2");
    EXPECT_THROW(site.runBoxes({"chkEdiCodeUpdate"}), std::exception);
    EXPECT_EQ(site.rows("SELECT bys_hang, bys_mok FROM ysuga WHERE bys_code = 'AH200'"), QStringList{"01|06"});
    EXPECT_FALSE(site.hasTable("ysang_old"));
}

TEST_F(Sang2011, OwnNamesFromTheLowestRowNumber) {
    // E700 stands in rows 11 and 12 of the fixture.
    site.runBoxes({"chkSelfSangNm2011"});
    EXPECT_EQ(ownRow("S-E700", "bss_name"), u("고전적 페닐케톤뇨증"));
    EXPECT_EQ(ownRow("S-I420", "bss_name, bss_ename"), u("확장성 심근병증|Dilated cardiomyopathy"));
    EXPECT_TRUE(site.ui.boxTexts() == QStringList{u("테이블추가 작업이 끝났습니다.")});
}

TEST_F(Sang2011, OwnNamesBackFromTheOldTable) {
    samples();
    site.runBoxes({"chkSang2011"});
    site.run(u("UPDATE ysang_old SET byb_name = '옛 이름', byb_ename = 'Old name' WHERE byb_code = 'I420'"));
    site.runBoxes({"chkYsangOld_Ysang"});
    EXPECT_EQ(ownRow("S-I420", "bss_name, bss_ename"), u("옛 이름|Old name"));
    EXPECT_EQ(site.f().statusBar().panels[0], "Z999");   // the last code read

    site.run("DROP TABLE ysang_old");
    EXPECT_THROW(site.runBoxes({"chkYsangOld_Ysang"}), std::exception);
}

TEST_F(Sang2011, PerfectCodes) {
    site.run("INSERT INTO selfsang (bss_code, bss_edi, bss_perfect, bss_perdate1, bss_perdate2) "
             "VALUES ('S-M130', 'M130', '', '19990101', '20101231')");
    site.run("INSERT INTO selfsang (bss_code, bss_edi, bss_perfect, bss_perdate1, bss_perdate2) "
             "VALUES ('S-M940', 'M940', '', '19990101', '20101231')");
    site.run("INSERT INTO selfsang (bss_code, bss_edi, bss_perfect, bss_perdate1, bss_perdate2) "
             "VALUES ('S-M131', 'M131', '', '19990101', '20101231')");
    site.runBoxes({"chkSangCode2011"});
    EXPECT_EQ(ownRow("S-M130", "bss_perfect, bss_perdate1, bss_perdate2"), "Y|20110101|99991231");
    EXPECT_EQ(ownRow("S-M940", "bss_perfect, bss_perdate1, bss_perdate2"), "Y|20110101|99991231");
    EXPECT_EQ(ownRow("S-M131", "bss_perfect, bss_perdate1, bss_perdate2"), "|19990101|20101231");
}

}  // namespace
