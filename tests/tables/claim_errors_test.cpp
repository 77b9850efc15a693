// The claim-side table tasks, reached through their boxes and the runner.
#include "tables/claim_errors.h"

#include "fixtures/site_fixture.h"
#include "platform/drive.h"
#include "shell/runner.h"
#include "form/err_log.h"
#include "form/task_frame.h"
#include "platform/cp949.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <gtest/gtest.h>

using testing_support::Site;

namespace {

// Captions and warning texts are compared exactly, including the trailing space.
const QString kErrorText = QString::fromUtf8("청구 에러 연단위 테이블 작업을 진행중 입니다. ");
const QString kErrorInfoText = QString::fromUtf8("errorinfo 작업을 진행중 입니다. ");
const QString kErrorInfoMissing = QString::fromUtf8("errorinfo 관련된 파일(errorinfo.dat)이 없습니다.");

// The seven key values shared by a claim head and its dependent rows.
const QString kKey = "'C1','P1','20090105','1','H1','01',1";
// Differs from kKey only in the claim number, so rows under it show whether the trigger updates
// only the rows of the head that changed.
const QString kOtherKey = "'C2','P1','20090105','1','H1','01',1";

// Each 2009 dependent table paired with its column prefix; errorls and error2009 share "cer_". The
// trigger tests walk this list in this order.
const QList<QPair<QString, QString>> kDependents2009 = {
    {"swb12009", "cb1_"}, {"sh202009", "cs0_"}, {"sh212009", "cs1_"}, {"sh222009", "cs2_"},
    {"sh232009", "cs3_"}, {"sh2p2009", "csp_"}, {"sh2w2009", "csw_"}, {"shmt2009", "cmt_"},
    {"shdt2009", "cdt_"}, {"shmach", "cma_"},   {"errorls", "cer_"},  {"error2009", "cer_"}};

struct ClaimErrors : ::testing::Test {
    // The site adds tables2_claims.sql to old_site.sql; the claim heads sh002008 and sh002009,
    // their detail tables and an errorinfo row with code OLD01 come from these scripts.
    Site site{{"old_site.sql", "tables2_claims.sql"}};
    form::TForm1& f = site.f();

    // Ticks every named box, runs them all in one call and unticks them again. The call is not
    // wrapped in RunOutermost, and its result is ignored.
    void runBoxes(std::initializer_list<const char*> boxes) {
        for (const char* b : boxes) f.setChecked(b, true);
        shell::btnAddTable2008Click(f);
        for (const char* b : boxes) f.setChecked(b, false);
    }
    void writeErrorInfo(const QByteArray& content) {
        // The file goes where form::dataFolder() points, mapped through platform::mapPath; missing
        // parent folders are created first.
        const QString path = platform::mapPath(form::dataFolder() + "errorinfo.dat");
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // Statements sent since `mark` that begin with `head`, with their outcome; the run's own
    // bookkeeping left out.
    QStringList outcomes(int mark, const QString& head) {
        QStringList out;
        const auto log = server::statementLog();
        for (int i = mark; i < log.size(); ++i)
            if (log[i].sql.startsWith(head, Qt::CaseInsensitive) && !Site::runBookkeeping(log[i].sql))
                out << log[i].sql.section(' ', 0, 2).section('\n', 0, 0) + (log[i].ok ? " ok" : " failed");
        return out;
    }
    // A dependent row with the claim key and shenum 'OLD'; some tables carry a line number too.
    void insertDependent(const QString& table, const QString& p, const QString& key) {
        // Tables whose key also carries a line number; for these the row gets line number 1.
        static const QMap<QString, QString> lines = {{"shmach", "cma_line"}, {"errorls", "cer_seq"}, {"error2009", "cer_seq"}};
        QStringList cols;
        // Builds the eight column names from the prefix, e.g. cb1_clmnum through cb1_shenum; the
        // key gives the first seven values and 'OLD' the eighth.
        for (const char* k : {"clmnum", "ptno", "jinday", "cgu", "hosnum", "jogubun", "cseq", "shenum"}) cols << p + k;
        const QString line = lines.value(table);
        site.run("INSERT INTO " + table + " (" + cols.join(',') + (line.isEmpty() ? "" : "," + line) + ") VALUES (" +
                 key + ",'OLD'" + (line.isEmpty() ? "" : ",1") + ")");
    }
};

TEST_F(ClaimErrors, ErrorYearTablesTriggersAndErrorTextsOnAFreshSite) {
    writeErrorInfo("E0001,\"청구번호 오류\"\nE0002,\"수진자 오류\"\n");
    QStringList captions;
    // A caption is recorded only when it differs from the last one recorded. value(-1) on the
    // empty list is an empty string, so the first caption is always taken.
    site.ui.onProcessMessages = [&] {
        if (captions.value(captions.size() - 1) != f.lbl_info.caption) captions << f.lbl_info.caption;
    };
    const int mark = site.mark();
    runBoxes({"chkErrorYYYY"});

    for (const char* t : {"error2009", "error2008"}) {
        const QStringList cols = site.columns(t);
        EXPECT_EQ(cols.size(), 20) << t;
        EXPECT_EQ(cols.value(0), "cer_clmnum");
        EXPECT_EQ(cols.value(19), "cer_kind");
    }
    // The errors caption shows first, then the errorinfo caption, which is still on all three
    // labels after the run.
    EXPECT_EQ(captions, (QStringList{kErrorText, kErrorInfoText}));
    EXPECT_EQ(f.lblToolJackup.caption, kErrorInfoText);
    EXPECT_EQ(f.lblOneJackup.caption, kErrorInfoText);
    // shdt2008 is missing: the 2008 trigger names the tables there are.
    EXPECT_EQ(outcomes(mark, "create trigger"),
              (QStringList{"create trigger dba.tr_sh00updateshenum ok",
                           "create trigger dba.tr_sh002009updateshenum ok"}));
    // The two lines of the file become two errorinfo rows, with the quotes of the text column
    // removed.
    EXPECT_EQ(site.rows("SELECT * FROM errorinfo ORDER BY 1"),
              (QStringList{QString::fromUtf8("E0001|청구번호 오류"), QString::fromUtf8("E0002|수진자 오류")}));
    EXPECT_EQ(site.ui.count(platform::MsgType::Warning), 0);
    EXPECT_EQ(site.ui.count(platform::MsgType::Error), 0);

    // The foreign key cascades a claim head's key change and deletion into its errors.
    site.run("INSERT INTO sh002009 (csr_clmnum,csr_ptno,csr_jinday,csr_cgu,csr_hosnum,csr_jogubun,csr_cseq,csr_shenum) VALUES (" + kKey + ", '00001')");
    site.run("INSERT INTO error2009 (cer_clmnum,cer_ptno,cer_jinday,cer_cgu,cer_hosnum,cer_jogubun,cer_cseq,cer_seq) VALUES (" + kKey + ", 1)");
    site.run("UPDATE sh002009 SET csr_ptno = 'P9'");
    EXPECT_EQ(site.rows("SELECT cer_ptno FROM error2009"), QStringList{"P9"});
    site.run("DELETE FROM sh002009");
    EXPECT_TRUE(site.rows("SELECT * FROM error2009").isEmpty());
    // error2008 also has its key, and no 2008 head with kKey exists, so the insert is refused.
    EXPECT_THROW(site.run("INSERT INTO error2008 (cer_clmnum,cer_ptno,cer_jinday,cer_cgu,cer_hosnum,cer_jogubun,cer_cseq,cer_seq) VALUES (" + kKey + ", 1)"),
                 std::exception);
}

TEST_F(ClaimErrors, ShenumTriggerCopiesTheNewValueIntoRowsOfTheOldKey) {
    writeErrorInfo("E0001,\"청구번호 오류\"\n");
    runBoxes({"chkErrorYYYY"});
    site.run("INSERT INTO sh002009 (csr_clmnum,csr_ptno,csr_jinday,csr_cgu,csr_hosnum,csr_jogubun,csr_cseq,csr_shenum) VALUES (" + kKey + ", 'OLD')");
    for (const auto& [table, prefix] : kDependents2009) {
        insertDependent(table, prefix, kKey);
        // error2009 gets no row under kOtherKey: its foreign key needs a head in sh002009, and
        // only C1 has one.
        if (table != "error2009") insertDependent(table, prefix, kOtherKey);
    }

    site.run("UPDATE sh002009 SET csr_memo = 'x'");   // shenum untouched: nothing fires
    for (const auto& [table, prefix] : kDependents2009)
        EXPECT_EQ(site.rows("SELECT " + prefix + "shenum FROM " + table + " WHERE " + prefix + "clmnum = 'C1'"),
                  QStringList{"OLD"}) << table.toStdString();

    // Only the rows of C1 take the new status; the rows under C2 keep 'OLD'.
    site.run("UPDATE sh002009 SET csr_shenum = '12345'");
    for (const auto& [table, prefix] : kDependents2009) {
        SCOPED_TRACE(table.toStdString());
        EXPECT_EQ(site.rows("SELECT " + prefix + "shenum FROM " + table + " WHERE " + prefix + "clmnum = 'C1'"),
                  QStringList{"12345"});
        EXPECT_EQ(site.rows("SELECT " + prefix + "shenum FROM " + table + " WHERE " + prefix + "clmnum = 'C2'"),
                  (table == "error2009" ? QStringList{} : QStringList{"OLD"}));
    }
}

// A site without shmach or errorls: the trigger is made again naming the detail tables there
// are, and a claim head's new status reaches them; without a claim head the old trigger stays.
TEST_F(ClaimErrors, ShenumTriggerNamesTheDetailTablesThereAre) {
    writeErrorInfo("E0001,\"청구번호 오류\"\n");
    // With shmach and errorls dropped, the trigger must be built naming only the detail tables
    // still there.
    site.run("DROP TABLE shmach");
    site.run("DROP TABLE errorls");
    runBoxes({"chkErrorYYYY"});
    site.run("INSERT INTO sh002009 (csr_clmnum,csr_ptno,csr_jinday,csr_cgu,csr_hosnum,csr_jogubun,csr_cseq,csr_shenum) VALUES (" + kKey + ", 'OLD')");
    for (const auto& [table, prefix] : kDependents2009)
        if (site.hasTable(table)) insertDependent(table, prefix, kKey);
    site.run("UPDATE sh002009 SET csr_shenum = '12345'");
    int reached = 0;
    for (const auto& [table, prefix] : kDependents2009) {
        if (!site.hasTable(table)) continue;
        EXPECT_EQ(site.rows("SELECT " + prefix + "shenum FROM " + table), QStringList{"12345"}) << table.toStdString();
        ++reached;
    }
    EXPECT_EQ(reached, 10);   // the nine detail tables and error2009

    // Made after the trigger: the next run names it too.
    site.run("CREATE TABLE \"DBA\".\"errorls\" (\"cer_clmnum\" varchar(12) NOT NULL, \"cer_ptno\" varchar(15) NOT NULL, "
             "\"cer_jinday\" varchar(8) NOT NULL, \"cer_cgu\" varchar(2) NOT NULL, \"cer_hosnum\" varchar(10) NOT NULL, "
             "\"cer_jogubun\" char(2) NOT NULL, \"cer_cseq\" smallint NOT NULL, \"cer_seq\" smallint NOT NULL, "
             "\"cer_shenum\" char(5) NULL, PRIMARY KEY (\"cer_clmnum\",\"cer_ptno\",\"cer_jinday\",\"cer_cgu\","
             "\"cer_hosnum\",\"cer_jogubun\",\"cer_cseq\",\"cer_seq\"))");
    runBoxes({"chkErrorYYYY"});
    insertDependent("errorls", "cer_", kKey);
    site.run("UPDATE sh002009 SET csr_shenum = '22222'");
    EXPECT_EQ(site.rows("SELECT cer_shenum FROM errorls"), QStringList{"22222"});

    // No claim head of 2008 to fire on: nothing is dropped.
    site.run("DROP TABLE sh002008");
    const int mark = site.mark();
    runBoxes({"chkErrorYYYY"});
    // With sh002008 gone, only the 2009 trigger is dropped and made again; tr_sh00updateshenum is
    // not touched.
    EXPECT_EQ(outcomes(mark, "drop trigger"), QStringList{"drop trigger tr_sh002009updateshenum ok"});
}

// A site's own AFTER UPDATE trigger of the claim head that no longer compiles (its log column
// deleted) stops nothing but its own firing: the claim-status trigger is made beside it, and
// once the site mends its trigger a new status reaches the detail rows.
TEST_F(ClaimErrors, ASitesBrokenTriggerOfTheClaimHeadLeavesTheStatusTriggerMade) {
    writeErrorInfo("E0001,\"청구번호 오류\"\n");
    // The site's own trigger writes into sitelog; deleting the note column below leaves the
    // trigger naming a column that no longer exists.
    site.run("CREATE TABLE sitelog (k varchar(12) NULL, note varchar(20) NULL)");
    site.run("CREATE TRIGGER tr_site_sh AFTER UPDATE ON sh002009 REFERENCING NEW AS n FOR EACH ROW "
             "BEGIN INSERT INTO sitelog ( k, note ) VALUES ( n.csr_clmnum, 'sh' ) END");
    site.run("ALTER TABLE sitelog DELETE note");
    const int mark = site.mark();
    runBoxes({"chkErrorYYYY"});
    EXPECT_EQ(outcomes(mark, "create trigger"),
              (QStringList{"create trigger dba.tr_sh00updateshenum ok", "create trigger dba.tr_sh002009updateshenum ok"}));
    // An empty UndoneWork list means the run counted the claim-error task as done despite the
    // broken trigger.
    EXPECT_TRUE(f.UndoneWork().isEmpty()) << f.UndoneWork().join(", ").toStdString();

    site.run("INSERT INTO sh002009 (csr_clmnum,csr_ptno,csr_jinday,csr_cgu,csr_hosnum,csr_jogubun,csr_cseq,csr_shenum) VALUES (" + kKey + ", 'OLD')");
    insertDependent("swb12009", "cb1_", kKey);
    QString refused;
    // The update is refused because tr_site_sh fires and fails; the server's message names that
    // trigger, not the status trigger.
    try {
        site.run("UPDATE sh002009 SET csr_shenum = '12345'");
    } catch (const server::Error& e) {
        refused = e.message();
    }
    EXPECT_EQ(refused, "Column 'note' not found in table 'sitelog' (named by trigger 'tr_site_sh')");
    site.run("ALTER TRIGGER tr_site_sh AFTER UPDATE ON sh002009 REFERENCING NEW AS n FOR EACH ROW "
             "BEGIN INSERT INTO sitelog ( k ) VALUES ( n.csr_clmnum ) END");
    // Once the site's trigger is mended, both triggers fire: swb12009 takes the new status and
    // sitelog gets the claim number.
    site.run("UPDATE sh002009 SET csr_shenum = '12345'");
    EXPECT_EQ(site.rows("SELECT cb1_shenum FROM swb12009"), QStringList{"12345"});
    EXPECT_EQ(site.rows("SELECT k FROM sitelog"), QStringList{"C1"});
}

TEST_F(ClaimErrors, ErrorTableWithRowsIsKeptButTriggersAndTextsAreRenewed) {
    // An error2008 of a different shape that holds a row; the run must keep both its shape and its
    // row.
    site.run("CREATE TABLE \"DBA\".\"error2008\" (\"cer_clmnum\" varchar(12) NOT NULL, \"cer_old\" char(1) NULL, PRIMARY KEY (\"cer_clmnum\"))");
    site.run("INSERT INTO error2008 VALUES ('C1', 'Y')");
    writeErrorInfo("E0003,\"새 오류\"\n");
    runBoxes({"chkErrorYYYY"});
    // A head row so that the error row below passes error2009's foreign key; that row must survive
    // the second run.
    site.run("INSERT INTO sh002009 (csr_clmnum,csr_ptno,csr_jinday,csr_cgu,csr_hosnum,csr_jogubun,csr_cseq) VALUES (" + kKey + ")");
    site.run("INSERT INTO error2009 (cer_clmnum,cer_ptno,cer_jinday,cer_cgu,cer_hosnum,cer_jogubun,cer_cseq,cer_seq,cer_code) VALUES (" + kKey + ", 1, 'X1')");
    // A text added after the first run is gone after the second, since errorinfo is emptied and
    // filled only from the file.
    site.run("INSERT INTO errorinfo VALUES ('E0009', 'added since')");
    const int mark = site.mark();
    runBoxes({"chkErrorYYYY"});

    EXPECT_EQ(site.columns("error2008"), (QStringList{"cer_clmnum", "cer_old"}));
    EXPECT_EQ(site.rows("SELECT * FROM error2008"), QStringList{"C1|Y"});
    EXPECT_EQ(site.rows("SELECT cer_code FROM error2009"), QStringList{"X1"});
    // Any table dropped must be the trial table errorinfo_loadchk; no error table is dropped.
    for (const QString& drop : outcomes(mark, "drop table"))   // only the texts' trial table
        EXPECT_TRUE(drop.startsWith("drop table errorinfo_loadchk")) << drop.toStdString();
    // The triggers are dropped and built again, the texts emptied and reloaded.
    EXPECT_EQ(outcomes(mark, "drop trigger"),
              (QStringList{"drop trigger tr_sh00updateshenum ok", "drop trigger tr_sh002009updateshenum ok"}));
    EXPECT_EQ(outcomes(mark, "create trigger"),
              (QStringList{"create trigger dba.tr_sh00updateshenum ok",
                           "create trigger dba.tr_sh002009updateshenum ok"}));
    EXPECT_EQ(site.rows("SELECT * FROM errorinfo"), QStringList{QString::fromUtf8("E0003|새 오류")});
}

TEST_F(ClaimErrors, MissingErrorInfoFileWarnsAndKeepsTheTexts) {
    // Without errorinfo.dat, the first box warns that the file is missing and the second lists it
    // as undone; OLD01 stays and error2009 is still made.
    runBoxes({"chkErrorYYYY"});
    EXPECT_EQ(site.ui.boxTexts().value(0), kErrorInfoMissing);
    EXPECT_EQ(site.ui.boxes.at(0).type, platform::MsgType::Warning);
    EXPECT_EQ(site.ui.count(platform::MsgType::Warning), 2);
    EXPECT_EQ(site.ui.boxTexts().value(1), testing_support::runnerUndone({"errorinfo.dat"}));
    EXPECT_EQ(site.rows("SELECT ein_code FROM errorinfo"), QStringList{"OLD01"});
    EXPECT_EQ(site.columns("error2009").size(), 20);
}

// A file the server refuses (its second line has a field too many) empties nothing.
TEST_F(ClaimErrors, RefusedErrorInfoFileWarnsAndKeepsTheTexts) {
    // The second line has three fields while errorinfo has two columns, so the server refuses the
    // file when it is loaded into the trial table.
    writeErrorInfo("E0003,\"새 오류\"\nE0004,\"둘째\",\"남는 칸\"\n");
    runBoxes({"chkErrorYYYY"});
    ASSERT_EQ(site.ui.count(platform::MsgType::Warning), 2);
    // The warning begins with the refused-file text built from an empty list; the server's reason
    // follows it.
    EXPECT_TRUE(site.ui.boxTexts().value(0).startsWith(form::refusedFileText("errorinfo.dat", {})));
    EXPECT_EQ(site.ui.boxTexts().value(1),
              testing_support::runnerUndone({"errorinfo.dat (The row has 3 fields but table 'errorinfo_loadchk' has 2 "
                                             "columns (line 2 of the data file))"}));
    EXPECT_EQ(site.rows("SELECT ein_code FROM errorinfo"), QStringList{"OLD01"});
    // The trial table is dropped even after a refused load.
    EXPECT_FALSE(site.hasTable("errorinfo_loadchk"));
}

TEST(ClaimErrorsOldSite, ErrorTablesWithoutClaimHeadsAreCreatedWithoutKeys) {
    // A default Site has no claim head tables, so the error tables are made without foreign keys.
    Site site;
    form::TForm1& f = site.f();
    f.setChecked("chkErrorYYYY", true);
    shell::btnAddTable2008Click(f);
    EXPECT_EQ(site.columns("error2009").size(), 20);
    EXPECT_EQ(site.columns("error2008").size(), 20);
    // No claim head table, so no key: an error row needs no head.
    site.run("INSERT INTO error2009 (cer_clmnum,cer_ptno,cer_jinday,cer_cgu,cer_hosnum,cer_jogubun,cer_cseq,cer_seq) VALUES (" + kKey + ", 1)");
    EXPECT_EQ(site.ui.count(platform::MsgType::Error), 0);
    EXPECT_EQ(site.ui.boxTexts().value(0), kErrorInfoMissing);
}

TEST_F(ClaimErrors, WorkColumnsAreRemovedOnceAndAgainIsHarmless) {
    // One work column is removed by hand first, so the run must cope with a column that is already
    // missing.
    site.run("ALTER TABLE sh002011 DROP cs0_tmp3");
    f.lbl_info.caption = "before";
    runBoxes({"chkSh00Del"});
    for (const char* t : {"sh002010", "sh002011"})
        EXPECT_EQ(site.columns(t), (QStringList{"cs0_clmnum", "cs0_ptno", "cs0_shenum"})) << t;
    // The caption set beforehand is unchanged, so this task shows no caption.
    EXPECT_EQ(f.lbl_info.caption, "before");

    const int mark = site.mark();
    runBoxes({"chkSh00Del"});
    const QStringList sent = outcomes(mark, "alter table");
    // The second run sends 16 alter statements and every one fails, since the columns are already
    // gone; no error box is shown for these failures.
    EXPECT_EQ(sent.size(), 16);
    EXPECT_EQ(sent.filter(" ok").size(), 0);
    EXPECT_EQ(site.ui.count(platform::MsgType::Error), 0);
}

TEST_F(ClaimErrors, ClaimManagementTableFollowsItsClaimRegister) {
    // All three labels start as "before"; afterwards lbl_info and lblOneJackup show the task's
    // caption, while lblToolJackup keeps "before".
    f.lbl_info.caption = f.lblOneJackup.caption = f.lblToolJackup.caption = "before";
    runBoxes({"chkChungOff"});
    EXPECT_EQ(site.columns("shClmnummm"),
              (QStringList{"ccm_clmnum", "ccm_hosnum", "ccm_seq", "ccm_wkyyyymm", "ccm_swch", "ccm_jogubun", "ccm_chjo"}));
    const QString text = QString::fromUtf8("청구관리추가 테이블 작업을 진행중 입니다. ");
    EXPECT_EQ(f.lbl_info.caption, text);
    EXPECT_EQ(f.lblOneJackup.caption, text);
    EXPECT_EQ(f.lblToolJackup.caption, "before");

    site.run("INSERT INTO medclmyy VALUES ('C1', 'H1', 'a')");
    site.run("INSERT INTO shClmnummm (ccm_clmnum,ccm_hosnum,ccm_seq,ccm_wkyyyymm,ccm_swch,ccm_jogubun) VALUES ('C1','H1',1,'200901','1','01')");
    // A ccm_chjo left out of the insert reads as an empty string, not as "<null>".
    EXPECT_EQ(site.rows("SELECT ccm_chjo FROM shClmnummm"), QStringList{""});
    // C9 has no row in the claim register medclmyy, so the foreign key refuses the insert.
    EXPECT_THROW(site.run("INSERT INTO shClmnummm (ccm_clmnum,ccm_hosnum,ccm_seq,ccm_wkyyyymm,ccm_swch,ccm_jogubun) VALUES ('C9','H1',1,'200901','1','01')"),
                 std::exception);
    runBoxes({"chkChungOff"});   // holds a row: untouched
    // Deleting the register row also removes the shClmnummm row that depends on it.
    site.run("DELETE FROM medclmyy");
    EXPECT_TRUE(site.rows("SELECT * FROM shClmnummm").isEmpty());
}

TEST_F(ClaimErrors, ErrorCheckFlagsDefaultToYesAndARowIsKept) {
    runBoxes({"chk_jiperrchkgu"});
    const QStringList cols = site.columns("jiperrchkgu");
    // erg_mngrno followed by erg_chk01 to erg_chk99 makes the 100 columns.
    ASSERT_EQ(cols.size(), 100);
    EXPECT_EQ(cols.value(1), "erg_chk01");
    EXPECT_EQ(cols.value(99), "erg_chk99");
    const QString text = QString::fromUtf8("집계오류점검 테이블 작업을 진행중 입니다. ");
    EXPECT_EQ(f.lbl_info.caption, text);
    EXPECT_EQ(f.lblToolJackup.caption, text);
    EXPECT_TRUE(site.rows("SELECT * FROM jiperrchkgu").isEmpty());   // no row of its own

    // Only erg_chk50 is given; the other flags take their default 'Y', and the second run keeps
    // this row.
    site.run("INSERT INTO jiperrchkgu (erg_mngrno, erg_chk50) VALUES ('1', 'N')");
    runBoxes({"chk_jiperrchkgu"});
    EXPECT_EQ(site.rows("SELECT erg_chk01, erg_chk50, erg_chk99 FROM jiperrchkgu WHERE erg_mngrno = '1'"),
              QStringList{"Y|N|Y"});
}

}  // namespace

// sh002008 takes the claim-error task's trigger, named without its year, and the 2008 year
// set's own (chkAddTrigger2008), which do the same work; the server keeps one trigger a table,
// time, event and order. Whichever comes second is refused: the run goes on and ends well, the
// cause on stderr and in the task log, and the other carries a claim head's new status.
TEST_F(ClaimErrors, The2008ClaimHeadKeepsOneShenumTriggerWhicheverComesFirst) {
    writeErrorInfo("E0001,\"청구번호 오류\"\n");
    const QString errors = "tr_sh00updateshenum", yearSet = "tr_sh002008updateshenum";
    // The same check runs twice, once with each task first; the two triggers are dropped at the
    // start of each pass, so every pass begins without either.
    for (const bool errorsFirst : {true, false}) {
        SCOPED_TRACE(errorsFirst ? "the claim-error task first" : "the year set's first");
        for (const QString& t : {errors, yearSet})
            if (!site.rows("SELECT 1 FROM systrigger WHERE trigger_name = ?", {t}).isEmpty()) site.run("DROP TRIGGER " + t);
        runBoxes({errorsFirst ? "chkErrorYYYY" : "chkAddTrigger2008"});
        const QString first = errorsFirst ? errors : yearSet, second = errorsFirst ? yearSet : errors;
        // After the first task only its own trigger exists on sh002008; the 2009 trigger is left
        // out of the comparison.
        ASSERT_EQ(site.rows("SELECT trigger_name FROM systrigger WHERE trigger_name LIKE 'tr_sh00%updateshenum' "
                            "AND trigger_name <> 'tr_sh002009updateshenum'"),
                  QStringList{first});
        // The task log is removed so that it holds only the second run's entry.
        QFile::remove(form::errLogPath());
        testing::internal::CaptureStderr();
        runBoxes({errorsFirst ? "chkAddTrigger2008" : "chkErrorYYYY"});
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(f.UndoneWork().isEmpty()) << f.UndoneWork().join(", ").toStdString();
        EXPECT_EQ(site.ui.count(platform::MsgType::Warning), 0);
        EXPECT_NE(err.find(("trigger " + second + " not made: the server refused it").toStdString()), std::string::npos)
            << err;
        QFile log(form::errLogPath());
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        // The task log is read as CP949, and it must name the refused trigger.
        EXPECT_TRUE(platform::fromCp949(log.readAll()).contains(second + QString::fromUtf8(" 트리거를 서버가 받지 않았습니다")));
        // The detail rows are cleared before the head, then a head and one detail row under kKey
        // are inserted again.
        site.run("DELETE FROM sh202008");
        site.run("DELETE FROM sh002008");
        site.run("INSERT INTO sh002008 (csr_clmnum,csr_ptno,csr_jinday,csr_cgu,csr_hosnum,csr_jogubun,csr_cseq,csr_shenum) "
                 "VALUES (" + kKey + ", 'OLD')");
        insertDependent("sh202008", "cs0_", kKey);
        site.run("UPDATE sh002008 SET csr_shenum = 'NEW'");
        // The trigger that was kept copies the new status into the detail row.
        EXPECT_EQ(site.rows("SELECT cs0_shenum FROM sh202008"), QStringList{"NEW"});
        // Boxes are cleared so that the next pass's warning count covers only that pass.
        site.ui.boxes.clear();
    }
}
