// The vital-sign triggers task, run through its box.
#include "refcodes/vital_triggers.h"

#include "fixtures/site_fixture.h"
#include "form/err_log.h"
#include "platform/cp949.h"
#include "shell/runner.h"

#include <QFile>
#include <gtest/gtest.h>

using testing_support::Site;

namespace {

// Fixture over a site built from three scripts; the last one is the script that the
// VitalTriggersMissing test leaves out. Its tests reach the task only through the runner's click
// handler.
struct VitalTriggers : ::testing::Test {
    Site site{{"old_site.sql", "refcodes_vital.sql", "refcodes_vital_triggers.sql"}};
    form::TForm1& f = site.f();
    // Ticks every box, runs the add-table handler once for all of them, then unticks them, so a
    // later call in the same test runs only the boxes it names.
    void runBoxes(std::initializer_list<const char*> boxes) {
        for (const char* b : boxes) f.setChecked(b, true);
        shell::btnAddTable2008Click(f);
        for (const char* b : boxes) f.setChecked(b, false);
    }
    // Reads the first cell of the first row as an int; an empty result gives 0, because
    // QList::value falls back to an empty QVariant.
    int count(const QString& sql) { return site.run(sql).rows.value(0).value(0).toInt(); }
};

TEST_F(VitalTriggers, SendsBothDefinitionsAsOneLineEach) {
    // The mark taken before the run limits sent() to the statements of this run, so statements
    // from the site's setup scripts are not counted.
    const int since = site.mark();
    runBoxes({"chkVitalTrigger"});
    QStringList alters;
    for (const QString& s : site.sent(since))
        if (s.startsWith("alter trigger")) alters << s;
    // Exactly two alter statements, insert trigger first, then delete trigger; the filter keeps
    // only statements that begin with "alter trigger".
    ASSERT_EQ(alters.size(), 2);
    EXPECT_EQ(alters[0],
              QString::fromUtf8(
                  "alter trigger DBA.tr_insvhang after insert order 1 on DBA.medroom referencing new as new_room"
                  " for each row begin declare icnt integer; set icnt = null;"
                  " select count(bmr_code) into icnt from DBA.medroom where bmr_code = new_room.bmr_code;"
                  "   if icnt = 1 then insert into DBA.vitalhang (bvh_medroom,bvh_mngrno,bvh_hang01,bvh_hang02,"
                  "bvh_hang03,bvh_hang04,bvh_hang05,bvh_hang06,bvh_hang07,bvh_hang08,bvh_hang09,bvh_hang10,"
                  "bvh_hangetc,bvh_useh01,bvh_useh02,bvh_useh03,bvh_useh04,bvh_useh05,bvh_useh06) values ("
                  "       new_room.bmr_code,new_room.bmr_mngrno,'맥박','체온','호흡','혈압(H)','혈압(L)','비만도',"
                  "'신장','체중','두위','흉위','주호소내용','Y','Y','Y','Y','Y','Y');   end if; end"));
    EXPECT_EQ(alters[1],
              "alter trigger DBA.tr_delvhang after delete order 1 on DBA.medroom referencing old as old_room"
              " for each row begin declare icnt integer; set icnt = null;"
              " select count(bmr_code) into icnt from DBA.medroom where bmr_code = old_room.bmr_code;"
              "   if icnt = 0 then delete from DBA.vitalhang where bvh_medroom = old_room.bmr_code and"
              " bvh_mngrno = old_room.bmr_mngrno; delete from DBA.doctor where bdt_license ="
              " old_room.bmr_license and bdt_hosnum = old_room.bmr_hosnum;   end if; end");
    // Each definition must reach the server as a single line, with no embedded newline.
    for (const QString& a : alters) EXPECT_FALSE(a.contains('\n'));
    EXPECT_EQ(site.ui.count(platform::MsgType::Error), 0);
}

TEST_F(VitalTriggers, RedefinedTriggersKeepOneItemRowPerRoomCode) {
    runBoxes({"chkVitalTrigger"});
    site.run("INSERT INTO medroom VALUES ('01', '1', 'L1', 'H1')");
    // The insert body counts rows with the new code after the insert: the first '01' gives icnt =
    // 1 and adds the items, the second gives 2 and adds nothing.
    site.run("INSERT INTO medroom VALUES ('01', '1', 'L1', 'H1')");  // same code: no second row
    site.run("INSERT INTO medroom VALUES ('02', '1', 'L2', 'H1')");
    EXPECT_EQ(site.rows("SELECT * FROM vitalhang ORDER BY bvh_medroom"),
              (QStringList{QString::fromUtf8("01|1|맥박|체온|호흡|혈압(H)|혈압(L)|비만도|신장|체중|두위|흉위|"
                                             "주호소내용|Y|Y|Y|Y|Y|Y"),
                           QString::fromUtf8("02|1|맥박|체온|호흡|혈압(H)|혈압(L)|비만도|신장|체중|두위|흉위|"
                                             "주호소내용|Y|Y|Y|Y|Y|Y")}));
}

// Only the removal of a room code's last row clears its rows. The items of the removed row's
// manager go, another manager's items stay, and only the doctor with the same licence and
// institution goes.
TEST_F(VitalTriggers, LastRowOfARoomTakesItsManagersItemsAndItsDoctor) {
    runBoxes({"chkVitalTrigger"});
    site.run("INSERT INTO medroom VALUES ('01', '1', 'L1', 'H1')");
    site.run("INSERT INTO medroom VALUES ('01', '1', 'L1', 'H1')");
    site.run("INSERT INTO vitalhang (bvh_medroom, bvh_mngrno) VALUES ('01', '2')");  // another manager
    site.run("INSERT INTO doctor VALUES ('L1', 'H1')");
    site.run("INSERT INTO doctor VALUES ('L1', 'H2')");  // same licence, other institution

    // Removes one of the two identical '01' rows; one remains, so icnt is 1 and the delete body
    // does nothing.
    site.run("DELETE FROM medroom WHERE rowid = (SELECT min(rowid) FROM medroom)");
    // The trigger's row for manager 1 and the hand-inserted row for manager 2.
    EXPECT_EQ(count("SELECT count(*) FROM vitalhang WHERE bvh_medroom = '01'"), 2);
    EXPECT_EQ(count("SELECT count(*) FROM doctor"), 2);

    // Now icnt is 0: manager 1's items and doctor L1/H1 go; manager 2's row and doctor L1/H2 stay.
    site.run("DELETE FROM medroom WHERE bmr_code = '01'");
    EXPECT_EQ(site.rows("SELECT bvh_medroom, bvh_mngrno FROM vitalhang"), QStringList{"01|2"});
    EXPECT_EQ(site.rows("SELECT * FROM doctor"), QStringList{"L1|H2"});
}

// With ChkOne ticked and a maximum of 10, this one task must advance the table gauge by exactly
// two steps.
TEST_F(VitalTriggers, GaugesMoveTwiceUnderTheRunner) {
    f.setChecked("ChkOne", true);
    f.g_TableCheck.setMax(10);
    runBoxes({"chkVitalTrigger"});
    EXPECT_EQ(f.g_TableCheck.progress, 2);
}

// A site's own insert trigger of the rooms that no longer compiles (its log column deleted)
// stops nothing but its own firing: both definitions are replaced beside it.
TEST_F(VitalTriggers, ASitesBrokenRoomTriggerLeavesBothRedefined) {
    // The site's trigger is valid when created; deleting the note column afterwards leaves its
    // body naming a column that no longer exists.
    site.run("CREATE TABLE roomlog (code varchar(3) NULL, note varchar(10) NULL)");
    site.run("CREATE TRIGGER tr_site_room AFTER INSERT ORDER 2 ON medroom REFERENCING NEW AS r FOR EACH ROW "
             "BEGIN INSERT INTO roomlog ( code, note ) VALUES ( r.bmr_code, 'in' ) END");
    site.run("ALTER TABLE roomlog DELETE note");
    runBoxes({"chkVitalTrigger"});
    // Nothing is left undone: the site's broken trigger does not stop either redefinition.
    EXPECT_TRUE(f.UndoneWork().isEmpty()) << f.UndoneWork().join(", ").toStdString();
    // Dropped before the insert, since the broken trigger would fire on it and the insert would be
    // refused.
    site.run("DROP TRIGGER tr_site_room");
    site.run("INSERT INTO medroom VALUES ('01', '1', 'L1', 'H1')");
    // The values come from the redefined insert body: item names and use flags.
    EXPECT_EQ(site.rows("SELECT bvh_hang01, bvh_useh06 FROM vitalhang"), QStringList{QString::fromUtf8("맥박|Y")});
}

// A definition the server refuses (the site's item table lacks a column the new body writes)
// keeps the trigger's old one, which goes on working: the run goes on and ends done, the cause
// named on stderr and in the task log; the other trigger is replaced.
TEST_F(VitalTriggers, ARefusedDefinitionKeepsTheOldOneAndTheRunGoesOn) {
    // Without this column the new insert body cannot compile, so the server refuses that one
    // definition.
    site.run("ALTER TABLE vitalhang DELETE bvh_useh06");
    // stderr is captured only around the run, so the message checked below comes from this task.
    testing::internal::CaptureStderr();
    runBoxes({"chkVitalTrigger"});
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(f.UndoneWork().isEmpty()) << f.UndoneWork().join(", ").toStdString();
    EXPECT_EQ(f.ExitCode(), form::kExitOk);
    EXPECT_EQ(site.ui.count(platform::MsgType::Error), 0);
    EXPECT_EQ(site.ui.count(platform::MsgType::Warning), 0);
    EXPECT_NE(err.find("trigger tr_insvhang kept as it was: the server refused its new definition (Column "
                       "'bvh_useh06' not found in table 'vitalhang')"),
              std::string::npos)
        << err;
    QFile log(form::errLogPath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString logged = platform::fromCp949(log.readAll());
    EXPECT_TRUE(logged.contains(QString::fromUtf8("- tr_insvhang 트리거의 새 정의를 서버가 받지 않아 기존 트리거를 그대로 둡니다: "
                                                  "Column 'bvh_useh06' not found in table 'vitalhang'\r\n")))
        << logged.toStdString();
    // Only the refused trigger is logged; the delete trigger's replacement went through.
    EXPECT_FALSE(logged.contains("tr_delvhang"));
    site.run("INSERT INTO medroom VALUES ('01', '1', 'L1', 'H1')");
    // The old insert body writes no item names, so bvh_hang01 stays null.
    EXPECT_EQ(site.rows("SELECT bvh_medroom, bvh_hang01 FROM vitalhang"), QStringList{"01|<null>"});   // the old body
    site.run("INSERT INTO doctor VALUES ('L1', 'H1')");
    site.run("DELETE FROM medroom");
    // Deleting the doctor comes from the new delete body, which shows that trigger was replaced.
    EXPECT_EQ(site.rows("SELECT count(*) FROM doctor"), QStringList{"0"});   // the new body
}

// Without the triggers script the site has neither trigger; the task must neither throw nor warn,
// and must not create triggers.
TEST(VitalTriggersMissing, SiteWithoutTriggersGetsNoneAndTheRunGoesOn) {
    Site site{{"old_site.sql", "refcodes_vital.sql"}};
    form::TForm1& f = site.f();
    f.setChecked("chkVitalTrigger", true);
    // A box after the trigger task still runs; tmp_vital_time shows that it did.
    f.setChecked("chkvital_time", true);  // a later box still runs
    EXPECT_NO_THROW(shell::btnAddTable2008Click(f));
    EXPECT_TRUE(site.hasTable("tmp_vital_time"));
    site.run("INSERT INTO medroom VALUES ('01', '1', 'L1', 'H1')");
    // No trigger exists, so inserting a room adds no item rows.
    EXPECT_EQ(site.rows("SELECT count(*) FROM vitalhang"), QStringList{"0"});
    EXPECT_EQ(site.ui.count(platform::MsgType::Error), 0);
    EXPECT_EQ(site.ui.count(platform::MsgType::Warning), 0);
}

}  // namespace
