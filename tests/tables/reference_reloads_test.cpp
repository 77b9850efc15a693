// Reference tables reloaded from data files and the pg_id permission rows, through the runner.
#include "tables/reference_reloads.h"

#include "shell/runner.h"
#include "support/site_form.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

using testing_support::SiteForm;

namespace {

// The folder the reloads read their data files from. Tests write files there through site.drive,
// so each test controls whether a file exists.
const QString kData = QStringLiteral("C:\\Tavix\\Db\\Data\\");

class ReferenceReloads : public ::testing::Test {
protected:
    // Ticks the given boxes around one runner call and unticks them afterwards.
    void runBoxes(std::initializer_list<const char*> boxes) {
        for (const char* b : boxes) f.setChecked(b, true);
        shell::btnAddTable2008Click(f);
        for (const char* b : boxes) f.setChecked(b, false);
    }
    // Opens the table through the form's Db2002 connection and returns its index names.
    QStringList indexes(const QString& table) {
        db::Table t(&f.Db2002);
        t.tableName = table;
        t.open();
        return t.indexNames();
    }
    // Warning boxes only: the runner's own closing box is not counted.
    QStringList warnings() const {
        QStringList out;
        for (const auto& b : site.ui.boxes)
            if (b.type == platform::MsgType::Warning) out << b.text;
        return out;
    }

    SiteForm site{{"old_site.sql", "tables_reference_site.sql"}};
    form::TForm1& f = site.f();
};

// One reload case: the box, its table, its data file and that file's content, a query to read the
// table back, the expected rows, and the warning shown when the file is absent.
struct Reload {
    const char* box;
    const char* table;
    const char* file;
    QByteArray content;
    const char* select;
    QStringList rows;
    const char* warning;
};

// Quoted fields keep their commas, as in "산재, 반송", and their spaces, as in " 5 ". The empty quoted
// dcs_useenddt reads back empty.
const Reload kReloads[] = {
    {"chkPost", "post", "post.dat", "1,\"135010\",\"서울\",\"강남구\",\"개포동\",\"1-10\"\n2,\"612020\",\"부산\",\"해운대구\",\"우동\",\" 5 \"\n",
     "select bpo_seq, bpo_zipcode, bpo_gugun, bpo_bunji from post order by bpo_seq",
     {"1|135010|강남구|1-10", "2|612020|해운대구| 5 "}, "우편번호관련 파일(post.dat)이 없습니다."},
    {"chkSusin", "c_susin", "csusin.dat", "01,\"A0001\",\"산재 접수\"\n01,\"A0002\",\"산재, 반송\"\n",
     "select ci1_gubun, ci1_code, ci1_name from c_susin order by ci1_code",
     {"01|A0001|산재 접수", "01|A0002|산재, 반송"}, "산재수신코드 파일(csusin.dat)이 없습니다."},
    {"chkDrgHangwi", "drgsuga", "drgsuga20110701.dat", "\"Q2861\",\"20110701\",\"\",\"01\"\n",
     "select dcs_edi, dcs_usestdt, dcs_useenddt, dcs_hang from drgsuga",
     {"Q2861|20110701||01"}, "청구DRG코드 파일(drgsuga20110701.dat)이 없습니다."},
};

// Each table starts with an old column and a row 'X'. After the reload it holds only the file's
// rows, and post has both of its indexes.
TEST_F(ReferenceReloads, EachReloadReplacesTheTableWithTheFilesRows) {
    for (const Reload& r : kReloads) {
        SCOPED_TRACE(r.box);
        site.exec(QString("create table %1 (old_col char(1) null)").arg(r.table));
        site.exec(QString("insert into %1 values ('X')").arg(r.table));
        site.drive.writeFile(kData + r.file, r.content);
        runBoxes({r.box});
        EXPECT_EQ(site.rows(r.select), r.rows);
    }
    EXPECT_TRUE(warnings().isEmpty());
    EXPECT_TRUE(indexes("post").contains("post_idx1"));
    EXPECT_TRUE(indexes("post").contains("post_idx2"));
}

// Without a file, each box shows its own warning and then the runner's closing box naming that
// file. The old 'X' row survives and gg1 ends at 1.
TEST_F(ReferenceReloads, AMissingFileWarnsAndLeavesTheTableAsItWas) {
    site.exec("create table ydrgsuga (x char(1) null)");
    for (const Reload& r : kReloads) {
        SCOPED_TRACE(r.box);
        // Clearing the boxes for each case lets warnings see only this case's messages.
        site.ui.boxes.clear();
        site.exec(QString("create table %1 (old_col char(1) null)").arg(r.table));
        site.exec(QString("insert into %1 values ('X')").arg(r.table));
        runBoxes({r.box});
        EXPECT_EQ(warnings(), (QStringList{QString::fromUtf8(r.warning), testing_support::runnerUndone({r.file})}));
        EXPECT_EQ(site.rows(QString("select * from %1").arg(r.table)), QStringList{"X"});
        EXPECT_EQ(f.gg1.progress, 1);
        site.exec(QString("drop table %1").arg(r.table));
    }
    EXPECT_TRUE(site.hasTable("ydrgsuga"));   // the obsolete table goes only with a rebuild
}

// The loads that count on the gauge add a step of their own after the load, none without a file.
TEST_F(ReferenceReloads, LoadsStepTheGaugeOnlyWhenTheirFileIsThere) {
    for (form::Gauge* g : {&f.gg1, &f.g_TableCheck, &f.gg_Tool}) g->setMax(100);
    // chkPost is ticked because Load_Post does nothing while its box is unticked.
    f.setChecked("chkPost", true);
    tables::Load_Post(f);
    tables::Load_CSusin(f);
    tables::Load_Drgsuga2011(f);
    tables::Add_DrgTable(f);
    // Without files no gauge moves, and four calls give five warnings, so one call warns more than
    // once.
    EXPECT_EQ(f.gg1.progress, 0);
    EXPECT_EQ(warnings().size(), 5);
    for (const char* file : {"post.dat", "csusin.dat", "ydrgsugaadd.dat", "drgsuga.dat"}) {
        QFile sample(testing_support::sourceDir() + "/tests/fixtures/data/" + file);
        ASSERT_TRUE(sample.open(QIODevice::ReadOnly)) << file;
        site.drive.writeFile(kData + file, sample.readAll());
    }
    site.drive.writeFile(kData + "drgsuga20110701.dat", "\"A0101\",\"20110701\",\"99991231\",\"01\"\n");
    tables::Load_Post(f);
    tables::Load_CSusin(f);
    tables::Load_Drgsuga2011(f);
    tables::Add_DrgTable(f);
    tables::Load_Susin2(f);   // no step of its own
    // With all files present, the four counted calls add five steps to each gauge, and Load_Susin2
    // adds none.
    for (form::Gauge* g : {&f.gg1, &f.g_TableCheck, &f.gg_Tool}) EXPECT_EQ(g->progress, 5);
}

// Both loads are called directly with every box unticked: nothing is sent, no step is taken and no
// box is shown.
TEST_F(ReferenceReloads, PostWithItsBoxUntickedDoesNothing) {
    const int mark = site.mark();
    tables::Load_Post(f);
    tables::Load_Susin2(f);
    EXPECT_TRUE(site.sent(mark).isEmpty());
    EXPECT_EQ(f.gg1.progress, 0);
    EXPECT_TRUE(site.ui.boxes.empty());
}

// Without its file, chkSusin2 warns twice with the same text before the runner's box. Its text
// reaches lbl_info and lblToolJackup but leaves lblOneJackup at "before".
TEST_F(ReferenceReloads, Susin2BoxLoadsTwiceWithItsTextOnTwoLabels) {
    f.lblOneJackup.caption = "before";
    runBoxes({"chkSusin2"});
    EXPECT_EQ(warnings(), QStringList(2, QStringLiteral("c_susin2201129.dat 관련된 파일이 없습니다."))
                              << testing_support::runnerUndone({"c_susin2201129.dat"}));
    EXPECT_EQ(f.lbl_info.caption, QStringLiteral("c_susin2테이블을 생성중입니다."));
    EXPECT_EQ(f.lblToolJackup.caption, f.lbl_info.caption);
    EXPECT_EQ(f.lblOneJackup.caption, "before");

    site.ui.boxes.clear();
    site.drive.writeFile(kData + "c_susin2201129.dat", "\"01\",\"02\",\"03\",\"수신, 오류\",\"E\"\n");
    const int mark = site.mark();
    runBoxes({"chkSusin2"});
    EXPECT_TRUE(warnings().isEmpty());
    // Two load statements go out, yet the table ends with the file's single row, with the quoted
    // comma kept.
    EXPECT_EQ(site.sent(mark).filter(QRegularExpression("^load table c_susin2 ")).size(), 2);
    EXPECT_EQ(site.rows("select * from c_susin2"), QStringList{"01|02|03|수신, 오류|E"});
}

// Both DRG boxes run together. drgsuga ends with four columns and the drgsuga20110701.dat row, not
// drgsuga.dat's, and ydrgsuga is removed.
TEST_F(ReferenceReloads, DrgBoxesBuildOrdersAndEndWithTheFourColumnCodes) {
    site.drive.writeFile(kData + "ydrgsugaadd.dat", "\"Q2861\",\"20110101\",\"가산\",4,3,2,1,\"A\"\n");
    site.drive.writeFile(kData + "drgsuga.dat", "\"Q2861\",\"20100101\",\"20101231\"\n");
    site.drive.writeFile(kData + "drgsuga20110701.dat", "\"Q2861\",\"20110701\",\"\",\"01\"\n");
    site.exec("create table ydrgsuga (x char(1) null)");
    f.lbl_info.caption = f.lblOneJackup.caption = f.lblToolJackup.caption = "before";

    runBoxes({"chkDrg", "chkDrgHangwi"});
    EXPECT_EQ(site.columns("drgsuga"), (QStringList{"dcs_edi", "dcs_usestdt", "dcs_useenddt", "dcs_hang"}));
    EXPECT_EQ(site.rows("select * from drgsuga"), QStringList{"Q2861|20110701||01"});
    EXPECT_EQ(site.rows("select * from ydrgsugaadd"), QStringList{"Q2861|20110101|가산|4|3|2|1|A"});
    EXPECT_FALSE(site.hasTable("ydrgsuga"));
    EXPECT_EQ(site.columns("dichyyyy").size(), 19);
    for (const QString& label : {f.lbl_info.caption, f.lblOneJackup.caption, f.lblToolJackup.caption})
        EXPECT_EQ(label, QStringLiteral("DRG 작업을 진행중 입니다. "));
    EXPECT_TRUE(warnings().isEmpty());

    // The order lines follow their visit.
    site.exec("insert into dichyyyy (icd_regno, icd_kind, icd_reg_date, icd_ch_date, icd_kwa, icd_ptno, icd_seq, "
              "icd_hang, icd_mok, icd_dan, icd_kum, icd_edi_code, icd_code) "
              "values (1, '01', '20110701', '20110701', '01', '0000001', 1, '03', '01', 100, 100, 'E1', 'C1')");
    // Every naewon row gets regno 2, and the order line follows it from 1 to 2.
    site.exec("update naewon set onw_regno = 2");
    EXPECT_EQ(site.value("select icd_regno from dichyyyy"), "2");
}

TEST_F(ReferenceReloads, DrgOrdersWithRowsStayWhileCodesAreRebuilt) {
    site.exec("create table dichyyyy (icd_regno integer not null, icd_old char(1) null, primary key (icd_regno))");
    site.exec("insert into dichyyyy values (7, 'Y')");
    site.exec("create table drgsuga (dcs_edi char(5) not null, primary key (dcs_edi))");
    site.exec("insert into drgsuga values ('OLD01')");
    site.drive.writeFile(kData + "drgsuga.dat", "\"Q2861\",\"20100101\",\"20101231\"\n");
    runBoxes({"chkDrg"});
    EXPECT_EQ(site.rows("select * from dichyyyy"), QStringList{"7|Y"});
    EXPECT_EQ(site.rows("select * from drgsuga"), QStringList{"Q2861|20100101|20101231"});
    EXPECT_EQ(warnings(), (QStringList{QStringLiteral("청구DRG코드 파일(ydrgsugaadd.dat)이 없습니다."),
                                       testing_support::runnerUndone({"ydrgsugaadd.dat"})}));
}

// dichyyyy is still created with 19 columns when naewon is missing.
TEST_F(ReferenceReloads, DrgOrdersAreCreatedWithoutTheirVisitsTable) {
    site.exec("drop table naewon");
    runBoxes({"chkDrg"});
    EXPECT_EQ(site.columns("dichyyyy").size(), 19);
    EXPECT_EQ(warnings().size(), 3);   // the two files and the runner's end box
}

// The environment variable supplies xpg_file, and its apostrophe checks that the value is quoted
// in the inserts. Two runs still leave exactly three rows.
TEST_F(ReferenceReloads, PandocRowsGoInOnceHoweverOftenItRuns) {
    qputenv("TAVIX_PGFILE_PANDOC", "Pandoc'X.exe");
    runBoxes({"chkPandocMngr"});
    runBoxes({"chkPandocMngr"});
    qunsetenv("TAVIX_PGFILE_PANDOC");
    EXPECT_EQ(site.rows("select xpg_class, xpg_sclass, xpg_name, xpg_explain, xpg_file, xpg_part from pg_id "
                        "where xpg_class = '29' order by xpg_sclass"),
              (QStringList{"29|00|판독실|판독결과 작성및 출력/조회|Pandoc'X.exe|2",
                           "29|01||판독실 내역관리|Pandoc'X.exe|2", "29|02||판독실 조회|Pandoc'X.exe|2"}));
}

// Rows 04 and 05 of class 16 are added together. Once 05 is deleted, a rerun adds nothing because
// 04 is still there.
TEST_F(ReferenceReloads, ChungmngrRowsGoInOnlyWhenTheFirstIsMissing) {
    runBoxes({"chkChungmngr"});
    EXPECT_EQ(site.rows("select xpg_sclass, xpg_name, xpg_explain, xpg_file, xpg_part from pg_id "
                        "where xpg_class = '16' order by xpg_sclass"),
              (QStringList{"04||청구자료-산재(집계,심사,송수신)|" + tables::ChungmngrProgramFile() + "|1",
                           "05||청구자료-자보(집계,심사,송수신)|" + tables::ChungmngrProgramFile() + "|1"}));

    site.exec("delete from pg_id where xpg_sclass = '05'");
    runBoxes({"chkChungmngr"});
    EXPECT_EQ(site.value("select count(*) from pg_id where xpg_class = '16'"), "1");
}

// Without pg_id the chkChungmngr task throws out of the runner.
TEST_F(ReferenceReloads, ChungmngrWithoutPermissionTableEndsTheRun) {
    site.exec("drop table pg_id");
    f.setChecked("chkChungmngr", true);
    EXPECT_ANY_THROW(shell::btnAddTable2008Click(f));
}

}  // namespace
