// The duplicate-prescription, symptom, in-house prescription, cast and severe-illness table
// tasks, through their boxes.
#include "tables/prescription_tables.h"

#include "fixtures/site_fixture.h"
#include "shell/runner.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using testing_support::Site;

namespace {

// One box under test, the tables it must create, and their expected column counts in the same
// order as tables.
struct Case {
    const char* box;
    QStringList tables;
    // Matched to tables by index, so both lists must stay the same length.
    QList<int> columns;
    const char* text;
    bool tool;   // the text also goes to lblToolJackup
};

// There is one entry per box of kAllBoxes. chk_csungbun and chkCretem each create two tables, and
// the counts hold for the bare site, where csungbun_day is created fresh.
const Case kCases[] = {
    {"chk_csungbun", {"csungbun_day", "csungbun"}, {14, 13}, "중복처방 작업을 진행중 입니다. ", true},
    {"chkGumsaCo", {"examco"}, {9}, "검사증상정보 작업을 진행중 입니다. ", true},
    {"chkOcsico", {"cichco2010"}, {9}, "입원증상정보 테이블 작업을 진행중 입니다. ", false},
    {"chkCretem", {"nchmt2010", "nchdt2010"}, {42, 31}, "원내처방전정보2 테이블 작업을 진행중 입니다. ", true},
    {"chkCastGroupcd", {"castcd"}, {7}, "캐스트묶음코드  정보 테이블 작업을 진행중 입니다. ", false},
    {"chkSerious", {"serious"}, {35}, "건강보험 중증진료 등록 신청서 작업을 진행중 입니다. ", true},
};

// The same six boxes as kCases, ticked together by runAll.
const char* const kAllBoxes[] = {"chk_csungbun", "chkGumsaCo", "chkOcsico", "chkCretem", "chkCastGroupcd", "chkSerious"};

// Each test starts from old_site.sql plus tables3_prescription.sql, where csungbun_day, waitexam
// and naewon already exist.
struct PrescriptionTables : ::testing::Test {
    Site site{{"old_site.sql", "tables3_prescription.sql"}};
    form::TForm1& f = site.f();

    // Ticks the given boxes, runs the runner once and unticks them, so a later call in the same
    // test starts without them.
    void runBoxes(std::initializer_list<const char*> boxes) {
        for (const char* b : boxes) f.setChecked(b, true);
        shell::btnAddTable2008Click(f);
        for (const char* b : boxes) f.setChecked(b, false);
    }
    void runAll() {
        for (const char* b : kAllBoxes) f.setChecked(b, true);
        shell::btnAddTable2008Click(f);
        for (const char* b : kAllBoxes) f.setChecked(b, false);
    }
    // Counts the statements sent since mark that begin with head, ignoring case. Escaping makes
    // quotes and dots in head match literally, so "drop table" also matches "DROP TABLE x".
    int sentCount(int mark, const QString& head) {
        return site.sent(mark)
            .filter(QRegularExpression("^" + QRegularExpression::escape(head), QRegularExpression::CaseInsensitiveOption))
            .size();
    }
};

// A site without the laboratory work list and the visit table.
struct PrescriptionTablesBare : PrescriptionTables {
    // Dropping waitexam and naewon removes the parents that examco and cichco2010 refer to in the
    // full fixture. Dropping csungbun_day makes chk_csungbun create it in its 14-column form
    // instead of keeping the existing one.
    PrescriptionTablesBare() {
        site.run("DROP TABLE waitexam");
        site.run("DROP TABLE naewon");
        site.run("DROP TABLE csungbun_day");
    }
};

// Each box runs alone on the bare site. Its tables must reach their column counts, its text must
// appear on lbl_info and lblOneJackup, and it must appear on lblToolJackup exactly when tool is
// true.
TEST_F(PrescriptionTablesBare, EachBoxCreatesItsTablesAndShowsItsText) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.box);
        QStringList info, one, tool;
        // The hook runs whenever the runner lets the UI process messages. Recording the captions
        // there catches texts that later steps overwrite, so contains checks any moment of the
        // run, not only the final caption.
        site.ui.onProcessMessages = [&] {
            info << f.lbl_info.caption;
            one << f.lblOneJackup.caption;
            tool << f.lblToolJackup.caption;
        };
        // Resetting all three captions for each case keeps a text left by the previous box out of
        // this case's records.
        f.lbl_info.caption = f.lblOneJackup.caption = f.lblToolJackup.caption = "before";
        runBoxes({c.box});
        // The lambda holds references to this iteration's lists, so it must be removed before they
        // go out of scope.
        site.ui.onProcessMessages = nullptr;
        for (int i = 0; i < c.tables.size(); ++i)
            EXPECT_EQ(site.columns(c.tables[i]).size(), c.columns[i]) << c.tables[i].toStdString();
        const QString text = QString::fromUtf8(c.text);
        EXPECT_TRUE(info.contains(text));
        EXPECT_TRUE(one.contains(text));
        // When tool is false, the text must never have reached lblToolJackup.
        EXPECT_EQ(tool.contains(text), c.tool);
    }
    // None of the six runs may raise an error box.
    EXPECT_EQ(site.ui.count(platform::MsgType::Error), 0);
}

TEST_F(PrescriptionTablesBare, KeysAndDefaultsOfTheNewTables) {
    runAll();
    // Each insert is the first of its key; the second repeats the key and is refused.
    const QStringList inserts = {
        "INSERT INTO csungbun_day (ocb_ptno, ocb_sungbun, ocb_applyday, ocb_regno, ocb_jogubun, ocb_mngrno) "
        "VALUES ('P1', 'S1', '20110701', 1, '01', '1')",
        "INSERT INTO csungbun (ocb_ptno, ocb_sungbun, ocb_applyday, ocb_jogubun, ocb_mngrno) "
        "VALUES ('P1', 'S1', '20110701', '01', '1')",
        "INSERT INTO castcd (bcc_groupcd, bcc_gbn, bcc_code, bcc_name, bcc_gubun2, bcc_mngrno) "
        "VALUES ('G1', '1', 'C1', 'cast', '1', '1')",
        "INSERT INTO serious (doc_mngrno, doc_serial, doc_gubun, doc_ptno, doc_card_no, doc_p_name, doc_ptnm, "
        "doc_sono, doc_addr) VALUES ('1', 'S1', '001', 'P1', 'C1', 'n', 'n', '1', 'a')",
        "INSERT INTO nchmt2010 (omt_pub_date, omt_pub_seq, omt_mngrno, omt_ch_gubun) VALUES ('20110701', '00001', '1', '1')",
    };
    // Each insert runs twice. The first succeeds and the identical second must throw, which shows
    // the table has a key among the inserted columns.
    for (const QString& sql : inserts) {
        SCOPED_TRACE(sql.toStdString());
        site.run(sql);
        EXPECT_THROW(site.run(sql), std::exception);
    }
    // bcc_seq was not given, so the 0 comes from the column's default.
    EXPECT_EQ(site.rows("SELECT bcc_seq FROM castcd"), QStringList{"0"});
    // The "||0" row shows omt_byungdong and omt_duplicate printing empty, while omt_pub_time is
    // not NULL even though the insert left it out.
    EXPECT_EQ(site.rows("SELECT omt_byungdong, omt_duplicate, omt_pub_time IS NULL FROM nchmt2010"), QStringList{"||0"});
}

// On the bare site examco and cichco2010 are still created, and no error box is raised for the
// missing parent tables.
TEST_F(PrescriptionTablesBare, SymptomTablesComeWithoutTheirMissingParents) {
    runBoxes({"chkGumsaCo", "chkOcsico"});
    // No parent to refer to: the rows go in unchecked.
    site.run("INSERT INTO examco (jeo_regno, jeo_reg_date, jeo_ch_date, jeo_ord_seq, jeo_ptno, jeo_medroom, jeo_kwa, jeo_seq) "
             "VALUES (9, '20110701', '20110701', 1, 'P9', '1', '01', 1)");
    site.run("INSERT INTO cichco2010 (oio_regno, oio_kind, oio_reg_date, oio_ch_date, oio_ptno, oio_medroom, oio_kwa, oio_seq) "
             "VALUES (9, '01', '20110701', '20110701', 'P9', '1', '01', 1)");
    EXPECT_EQ(site.ui.count(platform::MsgType::Error), 0);
}

TEST_F(PrescriptionTables, IngredientsPerDayInUseAreKept) {
    // site.sent(mark) later returns only the statements sent after this point.
    const int mark = site.mark();
    runBoxes({"chk_csungbun"});
    // The existing 4-column table with its row survives, and csungbun is still built with 13
    // columns.
    EXPECT_EQ(site.columns("csungbun_day").size(), 4);
    EXPECT_EQ(site.rows("SELECT ocb_regno FROM csungbun_day"), QStringList{"1"});
    EXPECT_EQ(sentCount(mark, "drop table csungbun_day"), 0);
    EXPECT_EQ(site.columns("csungbun").size(), 13);
}

// An empty castcd of the old one-column shape ends with 7 columns led by bcc_groupcd.
TEST_F(PrescriptionTables, EmptyTableIsRebuiltInTheNewShape) {
    site.run("CREATE TABLE \"DBA\".\"castcd\" (\"bcc_code\" varchar(10) NOT NULL, PRIMARY KEY (\"bcc_code\"))");
    runBoxes({"chkCastGroupcd"});
    EXPECT_EQ(site.columns("castcd").value(0), "bcc_groupcd");
    EXPECT_EQ(site.columns("castcd").size(), 7);
}

// Rows for regno 1 and patient 0000001 go in because a parent exists, while regno 2 is refused.
// Changing the parent's regno to 5 or 6 carries over to the child rows, and deleting the parents
// deletes them.
TEST_F(PrescriptionTables, SymptomTextsFollowTheirParentRows) {
    runBoxes({"chkGumsaCo", "chkOcsico"});
    site.run("INSERT INTO examco (jeo_regno, jeo_reg_date, jeo_ch_date, jeo_ord_seq, jeo_ptno, jeo_medroom, jeo_kwa, jeo_seq, jeo_name) "
             "VALUES (1, '20110701', '20110701', 1, '0000001', '1', '01', 1, 'fever')");
    site.run("INSERT INTO cichco2010 (oio_regno, oio_kind, oio_reg_date, oio_ch_date, oio_ptno, oio_medroom, oio_kwa, oio_seq, oio_name) "
             "VALUES (1, '01', '20110701', '20110701', '0000001', '1', '01', 1, 'cough')");
    EXPECT_THROW(site.run("INSERT INTO examco (jeo_regno, jeo_reg_date, jeo_ch_date, jeo_ord_seq, jeo_ptno, jeo_medroom, jeo_kwa, jeo_seq) "
                          "VALUES (2, '20110701', '20110701', 1, 'P2', '1', '01', 1)"),
                 std::exception);
    EXPECT_THROW(site.run("INSERT INTO cichco2010 (oio_regno, oio_kind, oio_reg_date, oio_ch_date, oio_ptno, oio_medroom, oio_kwa, oio_seq) "
                          "VALUES (2, '01', '20110701', '20110701', 'P2', '1', '01', 1)"),
                 std::exception);

    // These UPDATEs set every row of the parent table; the child rows must follow the fixture's
    // parent.
    site.run("UPDATE waitexam SET jew_regno = 5");
    site.run("UPDATE naewon SET onw_regno = 6");
    EXPECT_EQ(site.rows("SELECT jeo_regno, jeo_name FROM examco"), QStringList{"5|fever"});
    EXPECT_EQ(site.rows("SELECT oio_regno, oio_name FROM cichco2010"), QStringList{"6|cough"});

    site.run("DELETE FROM waitexam");
    site.run("DELETE FROM naewon");
    EXPECT_TRUE(site.rows("SELECT * FROM examco").isEmpty());
    EXPECT_TRUE(site.rows("SELECT * FROM cichco2010").isEmpty());
}

// A fresh nchdt2010 gets the nchdt2010_idx1 index and a key to nchmt2010. A line whose date has no
// head is refused, a head renumbered to 00002 carries its line along with regno 7 kept and
// odt_bigo empty, and deleting the head removes the line.
TEST_F(PrescriptionTables, NewPrescriptionTablesGetIndexAndKey) {
    runBoxes({"chkCretem"});
    EXPECT_EQ(site.rows("SELECT iname FROM sysindexes WHERE tname = 'nchdt2010'"), QStringList{"nchdt2010_idx1"});
    site.run("INSERT INTO nchmt2010 (omt_pub_date, omt_pub_seq, omt_mngrno, omt_ch_gubun) VALUES ('20110701', '00001', '1', '1')");
    site.run("INSERT INTO nchdt2010 (odt_pub_date, odt_pub_seq, odt_ch_seq, odt_mngrno, odt_regno) "
             "VALUES ('20110701', '00001', 1, '1', 7)");
    EXPECT_THROW(site.run("INSERT INTO nchdt2010 (odt_pub_date, odt_pub_seq, odt_ch_seq, odt_mngrno) "
                          "VALUES ('20110702', '00001', 1, '1')"),
                 std::exception);
    site.run("UPDATE nchmt2010 SET omt_pub_seq = '00002'");
    EXPECT_EQ(site.rows("SELECT odt_pub_seq, odt_regno, odt_bigo FROM nchdt2010"), QStringList{"00002|7|"});
    site.run("DELETE FROM nchmt2010");
    EXPECT_TRUE(site.rows("SELECT * FROM nchdt2010").isEmpty());
}

// Both tables already hold rows, so they keep their 3 and 5 columns, and nothing is dropped. The
// run adds only the index and the foreign key.
TEST_F(PrescriptionTables, PrescriptionTablesInUseGainIndexAndKeyOnly) {
    // An older build: both tables hold rows, the lines have neither index nor key.
    site.run("CREATE TABLE \"DBA\".\"nchmt2010\" (\"omt_pub_date\" char(8) NOT NULL, \"omt_pub_seq\" char(5) NOT NULL, "
             "\"omt_mngrno\" varchar(1) NOT NULL, PRIMARY KEY (\"omt_pub_date\",\"omt_pub_seq\",\"omt_mngrno\"))");
    site.run("CREATE TABLE \"DBA\".\"nchdt2010\" (\"odt_pub_date\" char(8) NOT NULL, \"odt_pub_seq\" char(5) NOT NULL, "
             "\"odt_ch_seq\" smallint NOT NULL, \"odt_mngrno\" varchar(1) NOT NULL, \"odt_regno\" integer NULL, "
             "PRIMARY KEY (\"odt_pub_date\",\"odt_pub_seq\",\"odt_ch_seq\",\"odt_mngrno\"))");
    site.run("INSERT INTO nchmt2010 VALUES ('20110701', '00001', '1')");
    site.run("INSERT INTO nchdt2010 VALUES ('20110701', '00001', 1, '1', 7)");

    int mark = site.mark();
    runBoxes({"chkCretem"});
    EXPECT_EQ(sentCount(mark, "drop table"), 0);
    EXPECT_EQ(site.columns("nchmt2010").size(), 3);
    EXPECT_EQ(site.columns("nchdt2010").size(), 5);
    EXPECT_EQ(site.rows("SELECT iname FROM sysindexes WHERE tname = 'nchdt2010'"), QStringList{"nchdt2010_idx1"});
    site.run("DELETE FROM nchmt2010");
    EXPECT_TRUE(site.rows("SELECT * FROM nchdt2010").isEmpty());

    // Run again: both statements are sent once more and refused without a word.
    site.run("INSERT INTO nchmt2010 VALUES ('20110701', '00001', '1')");
    site.run("INSERT INTO nchdt2010 VALUES ('20110701', '00001', 1, '1', 7)");
    // A new mark makes the counts below cover only the second run.
    mark = site.mark();
    runBoxes({"chkCretem"});
    // Each statement goes out exactly once more. It changes nothing, leaves a single index and
    // raises no error box.
    EXPECT_EQ(sentCount(mark, "CREATE INDEX nchdt2010_idx1"), 1);
    EXPECT_EQ(sentCount(mark, "ALTER TABLE \"DBA\".\"nchdt2010\" ADD FOREIGN KEY"), 1);
    EXPECT_EQ(sentCount(mark, "drop table"), 0);
    EXPECT_EQ(site.rows("SELECT iname FROM sysindexes WHERE tname = 'nchdt2010'"), QStringList{"nchdt2010_idx1"});
    EXPECT_EQ(site.ui.count(platform::MsgType::Error), 0);
}

// After runAll each of the eight tables holds one row. A second runAll must send no drop or create
// and leave every count at 1.
TEST_F(PrescriptionTables, SecondRunOnACompleteDatabaseChangesNothing) {
    runAll();
    site.run("INSERT INTO csungbun (ocb_ptno, ocb_sungbun, ocb_applyday, ocb_jogubun, ocb_mngrno) "
             "VALUES ('P1', 'S1', '20110701', '01', '1')");
    site.run("INSERT INTO examco (jeo_regno, jeo_reg_date, jeo_ch_date, jeo_ord_seq, jeo_ptno, jeo_medroom, jeo_kwa, jeo_seq) "
             "VALUES (1, '20110701', '20110701', 1, 'P1', '1', '01', 1)");
    site.run("INSERT INTO cichco2010 (oio_regno, oio_kind, oio_reg_date, oio_ch_date, oio_ptno, oio_medroom, oio_kwa, oio_seq) "
             "VALUES (1, '01', '20110701', '20110701', 'P1', '1', '01', 1)");
    site.run("INSERT INTO nchmt2010 (omt_pub_date, omt_pub_seq, omt_mngrno, omt_ch_gubun) VALUES ('20110701', '00001', '1', '1')");
    site.run("INSERT INTO nchdt2010 (odt_pub_date, odt_pub_seq, odt_ch_seq, odt_mngrno) VALUES ('20110701', '00001', 1, '1')");
    site.run("INSERT INTO castcd (bcc_groupcd, bcc_gbn, bcc_code, bcc_name, bcc_gubun2, bcc_mngrno) "
             "VALUES ('G1', '1', 'C1', 'cast', '1', '1')");
    site.run("INSERT INTO serious (doc_mngrno, doc_serial, doc_gubun, doc_ptno, doc_card_no, doc_p_name, doc_ptnm, "
             "doc_sono, doc_addr) VALUES ('1', 'S1', '001', 'P1', 'C1', 'n', 'n', '1', 'a')");

    const int mark = site.mark();
    runAll();
    EXPECT_EQ(sentCount(mark, "drop table"), 0);
    EXPECT_EQ(sentCount(mark, "create table"), 0);
    // The failure message names the table whose row count changed.
    for (const char* t : {"csungbun_day", "csungbun", "examco", "cichco2010", "nchmt2010", "nchdt2010", "castcd", "serious"})
        EXPECT_EQ(site.rows(QString("SELECT count(*) FROM ") + t), QStringList{"1"}) << t;
    EXPECT_EQ(site.ui.count(platform::MsgType::Error), 0);
}

}  // namespace
