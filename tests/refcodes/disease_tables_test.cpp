// The reload procedure every disease and V-code load shares: the missing-file warnings, a
// refused file, and the shapes the loads create.
#include "refcodes/disease_tables.h"

#include "refcodes/sang_site.h"

#include <gtest/gtest.h>

namespace {

using testing_support::SangSite;

// Decodes a UTF-8 literal into a QString so the expected Korean warnings compare equal.
QString u(const char* s) { return QString::fromUtf8(s); }

TEST(DiseaseTables, MissingFilesGiveTheirWarningsAndKeepTheTables) {
    // vcodeRows defaults to the four rows vcode already had. For chk_VCode200905 it is 22, because
    // that box's own rows go in even when its file is missing.
    struct Case {
        const char* box;
        QStringList warnings;
        QStringList undone;   // the files the runner's end box names
        const char* vcodeRows = "4";
    };
    const Case cases[] = {
        {"chkVCode2011", {u("2011년 산정특례상병 파일(vcode201101.dat)이 없습니다."), u("sangvcode 관련된 파일이 없습니다.")},
         {"vcode201101.dat", "sangvcode20110101.dat"}},
        {"chkSang2011", {u("2011년 상병 파일(ysang2011.dat)이 없습니다."), u("2011년 상병 파일(anchisang2011.dat)이 없습니다.")},
         {"ysang2011.dat", "anchisang2011.dat"}},
        {"chk_VCode200905", {u("sangvcode 관련된 파일이 없습니다.")}, {"sangvcode20090520.dat"}, "22"},  // its own rows still go in
        {"chk_VCode200907", {u("sangvcode 관련된 파일이 없습니다."), u("vcode 관련된 파일이 없습니다.")},
         {"sangvcode20090520.dat", "vcode20090701.dat"}},
        {"chkNanchiSang2010", {u("희귀난치 상병 파일(hnanchisang2010.dat)이 없습니다.")}, {"hnanchisang2010.dat"}},
        {"chkSang2009", {u("ysang 관련된 파일이 없습니다."), u("sangvcode 관련된 파일이 없습니다.")},
         {"ysang20090101.dat", "sangvcode20090101.dat"}},
        {"chk_VCode2010", {u("vcode201001.dat 파일이 없습니다.")}, {"vcode201001.dat"}},
        {"chkSpeccode", {u("특정코드 파일(specode.dat)이 없습니다."), u("특정코드 파일(errorinfo.dat)이 없습니다.")},
         {"specode.dat", "errorinfo.dat"}},
        {"chkEdiCodeUpdate",
         {u("2011년 상병 파일(ysang2011.dat)이 없습니다."), u("2011년 상병 파일(anchisang2011.dat)이 없습니다."),
          u("2011년 삭제상병 파일(ysangdel2011.dat)이 없습니다.")},
         {"ysang2011.dat", "anchisang2011.dat", "ysangdel2011.dat"}},
    };
    // Every case gets a fresh site, so no box sees tables changed by an earlier case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        SangSite site;
        // A nanchisang table with one old row shows that no box replaces that table when its file
        // is missing.
        site.run("CREATE TABLE nanchisang (bns_seq integer NOT NULL, bns_code varchar(6) NOT NULL, "
                 "bns_sdate varchar(8) NOT NULL, PRIMARY KEY (bns_seq))");
        site.run("INSERT INTO nanchisang VALUES (1, 'OLD1', '20000101')");
        const QStringList before = site.rows("SELECT byb_seq, byb_code, byb_name FROM ysang ORDER BY byb_seq");
        site.runBoxes({c.box});
        // Each warning leaves the run's work undone: the runner's end box names the files.
        EXPECT_EQ(site.warnings(), c.warnings + QStringList{SangSite::runnerUndone(c.undone)});
        // The form's undone-work list must hold exactly the file names the end box shows, in the
        // same order.
        EXPECT_EQ(site.f().UndoneWork(), c.undone);
        for (const auto& b : site.ui.boxes) EXPECT_EQ(b.buttons, platform::Buttons::Ok);
        EXPECT_EQ(site.rows("SELECT byb_seq, byb_code, byb_name FROM ysang ORDER BY byb_seq"), before);
        // No leftover ysang_old table may remain after a load that never happened.
        EXPECT_FALSE(site.hasTable("ysang_old"));
        EXPECT_EQ(site.value("SELECT count(*) FROM vcode"), c.vcodeRows);
        // sangvcode keeps its five rows in every case.
        EXPECT_EQ(site.value("SELECT count(*) FROM sangvcode"), "5");
        EXPECT_EQ(site.value("SELECT bns_code FROM nanchisang"), "OLD1");
        EXPECT_EQ(site.f().DataFile.isEmpty(), false);
    }
}

TEST(DiseaseTables, ARefusedFileIsNotLoadedAndTheTableStays) {
    SangSite site;
    // Line 2 holds a V-code too wide for its column: the whole file is refused.
    site.dataFile("vcode201101.dat", "1,V300,\"첫 줄\",20,A00,A09\n2,V30000,\"둘째 줄\",20,B00,B09\n");
    site.sampleFile("sangvcode20110101.dat");
    site.runBoxes({"chkVCode2011"});

    // Exactly two warnings: the read failure first, then the runner's end box, which names the
    // file together with the loader's error and its line.
    const QStringList w = site.warnings();
    ASSERT_EQ(w.size(), 2);
    EXPECT_EQ(w[1], SangSite::runnerUndone({"vcode201101.dat (Right truncation of string data (column 'bvc_code') (line 2 of "
                                              "the data file))"}));
    EXPECT_TRUE(w[0].startsWith(u("자료 파일(vcode201101.dat)을 읽을 수 없어 기존 자료를 그대로 둡니다.\r"))) << w[0].toStdString();
    // The read-failure warning must carry more text after its first line.
    EXPECT_GT(w[0].size(), u("자료 파일(vcode201101.dat)을 읽을 수 없어 기존 자료를 그대로 둡니다.\r").size());
    EXPECT_EQ(site.value("SELECT count(*) FROM vcode"), "4");
    EXPECT_EQ(site.value("SELECT count(*) FROM vcode WHERE bvc_code = 'V300'"), "0");
    // The check table used for the refused load must not be left behind.
    EXPECT_FALSE(site.hasTable("vcode_loadchk"));
    // The good file next to it is loaded, and the V-codes are assigned from both tables.
    EXPECT_EQ(site.value("SELECT count(*) FROM sangvcode"), "1");
    EXPECT_EQ(site.national("D560"), "V232|<null>");
    // The table itself was never dropped.
    for (const QString& s : site.sent()) EXPECT_NE(s.trimmed(), "drop table vcode");
}

// One site runs the three V-code loads in order, and each load reshapes vcode. The checks after
// each load show that the next load rebuilds the table instead of keeping the previous shape.
TEST(DiseaseTables, ShapesOfTheVcodeLoads) {
    SangSite site;
    // The 2009 shape numbers no rows: an insert without bvc_seq is refused.
    site.sampleFile("vcode20090701.dat");
    site.sampleFile("sangvcode20090520.dat");
    site.runBoxes({"chk_VCode200907"});
    EXPECT_EQ(site.columnType("vcode", "bvc_s1"), "varchar(5)");
    EXPECT_EQ(site.columns("vcode").last(), "bvc_sdate");
    EXPECT_THROW(site.run("INSERT INTO vcode (bvc_code, bvc_s1, bvc_e1) VALUES ('V1', 'A', 'B')"), std::exception);

    site.sampleFile("vcode201001.dat");
    site.runBoxes({"chk_VCode2010"});
    EXPECT_EQ(site.columnType("vcode", "bvc_s1"), "varchar(4)");
    // The 2010 shape drops the bvc_sdate column that the 2009 shape ended with.
    EXPECT_FALSE(site.columns("vcode").contains("bvc_sdate"));

    site.sampleFile("vcode201101.dat");
    site.runBoxes({"chkVCode2011"});
    EXPECT_EQ(site.columnType("vcode", "bvc_e1"), "varchar(7)");
    // A six-character end code fits the seven-character column of the 2011 shape, and the insert
    // succeeds without bvc_seq.
    EXPECT_NO_THROW(site.run("INSERT INTO vcode (bvc_code, bvc_s1, bvc_e1) VALUES ('V1', 'S02520', 'S02529')"));
}

}  // namespace
