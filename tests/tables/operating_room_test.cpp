// The operating-room tables and their two regimes of fixed rows.
#include "tables/operating_room.h"

#include "clinical_definitions.h"
#include "shell/runner.h"

#include <gtest/gtest.h>

using testing_support::SiteForm;

namespace {

const QStringList kTables = {"waitop", "jiwn_opsil", "jiwn_oproom", "jiwn_opsusulkind", "jiwn_opsusul",
                             "jiwn_opb1", "jiwn_oppostion", "jiwn_opassist", "jiwn_opganho", "jiwn_opmachjong"};

struct OperatingRoom : ::testing::Test {
    SiteForm site{{"old_site.sql"}};
    form::TForm1& f = site.f();

    void run() {
        f.setChecked("chkOpTable", true);
        shell::btnAddTable2008Click(f);
        f.setChecked("chkOpTable", false);
    }
};

TEST_F(OperatingRoom, EmptySiteGetsTablesKeysAndRows) {
    QStringList tool;
    site.ui.onProcessMessages = [&] {
        if (tool.value(tool.size() - 1) != f.lblToolJackup.caption) tool << f.lblToolJackup.caption;
    };
    run();
    site.ui.onProcessMessages = nullptr;
    testing_support::expectDefined(site, kTables);
    EXPECT_EQ(testing_support::foreignKeysOf(site, "jiwn_oproom"),
              QStringList{"jiwn_opsil_fk1>jiwn_opsil:jor_scode IS jos_code"});
    EXPECT_EQ(testing_support::foreignKeysOf(site, "jiwn_opsusul"),
              QStringList{"jiwn_opsusulkind_fk1>jiwn_opsusulkind:jos_kind IS jok_code"});
    EXPECT_EQ(site.value("select count(*) from jiwn_oppostion"), "11");
    EXPECT_EQ(site.value("select jop_name from jiwn_oppostion where jop_code = '06'"), "Semi_fowler`s Position");
    EXPECT_EQ(site.value("select count(*) from jiwn_opmachjong"), "12");
    EXPECT_EQ(site.value("select jom_edicode || jom_name from jiwn_opmachjong where jom_code = '09'"), "L1215BPB");
    EXPECT_EQ(tool, (QStringList{QStringLiteral("수술 테이블 작업을 진행중 입니다. "),
                                 QStringLiteral("수술실 테이블 작업을 진행중 입니다. ")}));
}

// Positions come back on every run without touching edited names; of the anaesthesia kinds only
// "12" comes back, and only to a table that still has rows.
TEST_F(OperatingRoom, FixedRowRegimes) {
    struct Case {
        const char* name;
        QString change;      // done after the first run
        QString check;       // what the second run leaves
        QString expected;
    };
    const Case cases[] = {
        {"position 05 deleted comes back", "DELETE FROM jiwn_oppostion WHERE jop_code = '05'",
         "select jop_name from jiwn_oppostion where jop_code = '05'", "Lithotomy Position"},
        {"position 01 keeps the site's name", "UPDATE jiwn_oppostion SET jop_name = 'Supine (site)' WHERE jop_code = '01'",
         "select jop_name from jiwn_oppostion where jop_code = '01'", "Supine (site)"},
        {"anaesthesia 12 deleted comes back", "DELETE FROM jiwn_opmachjong WHERE jom_code = '12'",
         "select jom_name from jiwn_opmachjong where jom_code = '12'", "Local"},
        {"anaesthesia 03 deleted stays deleted", "DELETE FROM jiwn_opmachjong WHERE jom_code = '03'",
         "select count(*) from jiwn_opmachjong where jom_code = '03'", "0"},
        {"anaesthesia emptied: made anew with all twelve", "DELETE FROM jiwn_opmachjong",
         "select count(*) from jiwn_opmachjong", "12"},
        {"positions emptied: all eleven back", "DELETE FROM jiwn_oppostion",
         "select count(*) from jiwn_oppostion", "11"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SiteForm s{{"old_site.sql"}};
        s.f().setChecked("chkOpTable", true);
        shell::btnAddTable2008Click(s.f());
        s.run(c.change);
        shell::btnAddTable2008Click(s.f());
        EXPECT_EQ(s.value(c.check), c.expected);
        EXPECT_EQ(s.value("select count(*) from jiwn_oppostion"), "11");
    }
}

TEST_F(OperatingRoom, KeysExactlyOnceAfterThreeRuns) {
    site.run("CREATE TABLE \"DBA\".\"waitop\" (\"jow_regno\" integer NOT NULL, PRIMARY KEY (\"jow_regno\"))");
    site.run("INSERT INTO waitop VALUES (7)");
    for (int i = 0; i < 3; ++i) run();
    EXPECT_EQ(site.value("select count(*) from sysforeignkeys"), "2");
    EXPECT_EQ(site.rows("select * from waitop"), QStringList{"7"});
    EXPECT_EQ(site.value("select count(*) from jiwn_opmachjong"), "12");
    EXPECT_EQ(site.ui.count(platform::MsgType::Error), 0);
}

}  // namespace
