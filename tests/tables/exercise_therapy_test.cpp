// The exercise-therapy tables: the unguarded option reset, the missing-or-empty rule and the
// three foreign keys offered on every run.
#include "tables/exercise_therapy.h"

#include "clinical_definitions.h"
#include "shell/runner.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using testing_support::SiteForm;

namespace {

// These are the eight tables the exercise-therapy box must define.
const QStringList kTables = {"jiwn_treatment", "jiwn_mmtrom_mt", "jiwn_mmtrom_dt", "jiwn_ptcommon",
                             "jiwn_ptrpt_mt",  "jiwn_ptrpt_dt",  "jiwn_ptrpt_mt1", "jiwn_ptrpt_dt1"};

struct ExerciseTherapy : ::testing::Test {
    // The site is built from the common old-site script plus a second script, applied in that
    // order.
    SiteForm site{{"old_site.sql", "tables_jiwon_site.sql"}};
    form::TForm1& f = site.f();

    // Only chkWoonDong is ticked, so the run touches these tables and the option reset alone.
    void run() {
        f.setChecked("chkWoonDong", true);
        shell::btnAddTable2008Click(f);
        f.setChecked("chkWoonDong", false);
    }
    // Each foreign key becomes one line, "foreign|role|primary|columns". The lines are sorted so
    // the check does not depend on catalogue order.
    QStringList keys() {
        QStringList out = site.rows("select foreign_tname || '|' || role || '|' || primary_tname || '|' || columns "
                                    "from sysforeignkeys");
        out.sort();
        return out;
    }
};

// Sorted order: "jiwn_ptrpt_dt1" comes before "jiwn_ptrpt_dt|" because the character '1' sorts
// below '|'.
const QStringList kKeys = {
    "jiwn_mmtrom_dt|jiwn_mmtrom_mt_fk|jiwn_mmtrom_mt|jp1_kind IS jp0_kind,jp1_gcode IS jp0_code",
    "jiwn_ptrpt_dt1|jiwn_ptrpt_mt1_fk|jiwn_ptrpt_mt1|jpr1_ptno IS jpr0_ptno,jpr1_date IS jpr0_date",
    "jiwn_ptrpt_dt|jiwn_ptrpt_mt_fk|jiwn_ptrpt_mt|jpr1_kind IS jpr0_kind,jpr1_ptno IS jpr0_ptno,jpr1_date IS jpr0_date",
};

TEST_F(ExerciseTherapy, EmptySiteGetsTheTablesAndKeysOnce) {
    QStringList info, one;
    // Each label's caption is recorded only when it differs from the last one recorded, so the
    // lists keep every change in order without repeats.
    site.ui.onProcessMessages = [&] {
        if (info.value(info.size() - 1) != f.lbl_info.caption) info << f.lbl_info.caption;
        if (one.value(one.size() - 1) != f.lblOneJackup.caption) one << f.lblOneJackup.caption;
    };
    run();
    site.ui.onProcessMessages = nullptr;
    testing_support::expectDefined(site, kTables);
    EXPECT_EQ(keys(), kKeys);
    // The option column is emptied on both rows of optioninfo.
    EXPECT_EQ(site.column("select xpt_jiwn10 from optioninfo"), (QStringList{"", ""}));
    EXPECT_TRUE(info.contains(QStringLiteral("물리치료 MMT.ROM 치료결과 정보 테이블 작업을 진행중 입니다. ")));
    // The one-click label receives a text with a repeated word. The main label never shows that
    // text, so the two labels are set separately.
    EXPECT_TRUE(one.contains(QStringLiteral("물리치료 MMT.ROM 치료결과 정보 정보 테이블 작업을 진행중 입니다. ")));
    EXPECT_FALSE(info.contains(QStringLiteral("물리치료 MMT.ROM 치료결과 정보 정보 테이블 작업을 진행중 입니다. ")));

    // The keys are offered again on every run and refused once there.
    for (int i = 0; i < 2; ++i) {
        const int mark = site.mark();
        run();
        // Each later run sends the three ADD FOREIGN KEY statements again. The server refuses them
        // because they already exist, and the set of keys stays the same.
        EXPECT_EQ(site.sent(mark).filter(QRegularExpression("ADD FOREIGN KEY")).size(), 3);
    }
    EXPECT_EQ(keys(), kKeys);
    site.run("INSERT INTO jiwn_treatment VALUES ('stretch', 'Y')");
    // jiwn_treatment accepts the same row twice, which the count of 2 confirms.
    site.run("INSERT INTO jiwn_treatment VALUES ('stretch', 'Y')");
    EXPECT_EQ(site.value("select count(*) from jiwn_treatment"), "2");
    EXPECT_EQ(site.ui.count(platform::MsgType::Error), 0);
}

// Tables holding rows are kept whatever their shape. The empty jiwn_ptrpt_mt, which has one
// column, is dropped and made again with its full 16 columns.
TEST_F(ExerciseTherapy, TablesWithRowsStayAndGetTheirMissingKey) {
    // A filled report head and its lines without their key; an empty head of another shape.
    site.run("CREATE TABLE \"DBA\".\"jiwn_mmtrom_mt\" (\"jp0_kind\" varchar(5) NOT NULL, \"jp0_code\" varchar(10) NOT NULL, "
             "PRIMARY KEY (\"jp0_kind\",\"jp0_code\"))");
    site.run("INSERT INTO jiwn_mmtrom_mt VALUES ('MMT', 'K1')");
    site.run("CREATE TABLE \"DBA\".\"jiwn_mmtrom_dt\" (\"jp1_kind\" varchar(5) NOT NULL, \"jp1_gcode\" varchar(10) NOT NULL, "
             "\"jp1_code\" varchar(10) NOT NULL, PRIMARY KEY (\"jp1_kind\",\"jp1_gcode\",\"jp1_code\"))");
    site.run("INSERT INTO jiwn_mmtrom_dt VALUES ('MMT', 'K1', 'M1')");
    site.run("CREATE TABLE \"DBA\".\"jiwn_ptrpt_mt\" (\"jpr0_kind\" varchar(5) NOT NULL, PRIMARY KEY (\"jpr0_kind\"))");
    const int mark = site.mark();
    run();
    EXPECT_EQ(site.columns("jiwn_mmtrom_mt").size(), 2);
    EXPECT_EQ(site.columns("jiwn_mmtrom_dt").size(), 3);
    EXPECT_EQ(site.columns("jiwn_ptrpt_mt").size(), 16);
    // No drop is sent for either filled jiwn_mmtrom table.
    EXPECT_EQ(site.sent(mark).filter(QRegularExpression("^drop table jiwn_mmtrom")).size(), 0);
    // The kept tables still receive the foreign keys they lacked, so all three keys exist
    // afterwards.
    EXPECT_EQ(keys(), kKeys);
    EXPECT_EQ(site.value("select count(*) from jiwn_mmtrom_dt"), "1");
}

// Without the option column the reset fails and the handler throws before any table is made.
TEST_F(ExerciseTherapy, ASiteWithoutTheOptionColumnEndsTheRunFirst) {
    site.run("ALTER TABLE optioninfo DELETE xpt_jiwn10");
    f.setChecked("chkWoonDong", true);
    EXPECT_THROW(shell::btnAddTable2008Click(f), std::exception);
    for (const QString& t : kTables) EXPECT_FALSE(site.hasTable(t)) << t.toStdString();
    // No utilmngr row with version code '10' carries an end date, so the run is not recorded as
    // finished.
    EXPECT_EQ(site.value("select count(*) from utilmngr where one_vergubun = '10' and one_acteddate <> ''"), "0");
}

}  // namespace
