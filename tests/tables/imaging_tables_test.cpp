// The PACS, image-report and notice tables, through their boxes.
#include "tables/imaging_tables.h"

#include "shell/runner.h"
#include "support/site_form.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using testing_support::SiteForm;

namespace {

// The seven table names are written in the exact letter case the catalogue must keep.
const QStringList kTables = {"mwl", "ResOrderTab", "ResResultTab", "reflex_rpt", "reflex_comm", "notice", "imagemngr"};

struct ImagingTables : ::testing::Test {
    SiteForm site{{"old_site.sql"}};
    form::TForm1& f = site.f();

    void runBoxes(const QStringList& boxes) {
        for (const QString& b : boxes) f.setChecked(b, true);
        shell::btnAddTable2008Click(f);
        for (const QString& b : boxes) f.setChecked(b, false);
    }
    // Runs all three imaging boxes together in a single run.
    void runAll() { runBoxes({"chkPacs", "chkImage", "chkYsG"}); }
    // type|length|nulls|default of a column.
    QString shape(const QString& table, const QString& column) {
        const QStringList r = site.rows("SELECT coltype, length, nulls, default_value FROM syscolumns "
                                        "WHERE tname = ? AND cname = ?",
                                        {table, column});
        return r.isEmpty() ? QStringLiteral("<missing>") : r.first();
    }
    // Every column and index of the tables, to compare a schema before and after a run.
    QStringList schema() {
        // For each table in turn, the columns in colno order followed by its indexes by name, so
        // equal lists mean the same columns, types, keys and indexes in the same order.
        QStringList out;
        for (const QString& t : kTables) {
            out << site.rows("SELECT tname, cname, coltype, length, nulls, default_value, in_primary_key "
                             "FROM syscolumns WHERE tname = ? ORDER BY colno",
                             {t});
            out << site.rows("SELECT iname, indextype, colnames FROM sysindexes WHERE tname = ? ORDER BY iname", {t});
        }
        return out;
    }
    QStringList indexes(const QString& table) {
        // Each index becomes "name type columns", for example "ResOrder_idx1 Non-unique
        // AccessNumber ASC,PatientID ASC".
        return site.column("SELECT iname || ' ' || indextype || ' ' || colnames FROM sysindexes WHERE tname = ? "
                           "ORDER BY iname",
                           {table});
    }
    QStringList createsAndDrops(int mark) {
        // A drop or create of a table or index counts only at the start of a statement, while "add
        // unique" counts anywhere, so a unique key added by ALTER is caught as well.
        return site.sent(mark).filter(
            QRegularExpression("^\\s*(drop|create) (table|index)|add unique", QRegularExpression::CaseInsensitiveOption));
    }
};

TEST_F(ImagingTables, FreshSiteGetsTheSevenTablesWithTheirExactNames) {
    runAll();
    struct Case {
        const char* table;
        int columns;
        const char* first;
        const char* last;
        QStringList key;
    } cases[] = {
        {"mwl", 59, "MWL_KEY", "REGISTER_DTTM", {"MWL_KEY"}},
        {"ResOrderTab", 38, "ResOrderKey", "PhysicanID", {"ResOrderKey"}},
        {"ResResultTab", 36, "ResResultKey", "ResInsId", {"ResResultKey"}},
        {"reflex_rpt", 60, "drr_mngrno", "drr_objzoom6", {"drr_mngrno", "drr_ptno", "drr_serial"}},
        {"reflex_comm", 3, "drc_code", "drc_title", {"drc_code"}},
        {"notice", 8, "xno_date", "xno_keepday", {"xno_date", "xno_seq"}},
        {"imagemngr", 8, "oim_regno", "oim_mngrno", {"oim_ch_date", "oim_regno"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        // The catalogue keeps the name as created: the PACS finds its tables by these letters.
        EXPECT_EQ(site.value("SELECT table_name FROM systable WHERE table_name = ?", {c.table}), c.table);
        const QStringList cols = site.columns(c.table);
        EXPECT_EQ(cols.size(), c.columns);
        EXPECT_EQ(cols.value(0), c.first);
        EXPECT_EQ(cols.value(cols.size() - 1), c.last);
        // The expected key is sorted before the comparison, so a case may list its key columns in
        // any order.
        QStringList key = c.key;
        key.sort();
        EXPECT_EQ(site.primaryKey(c.table), key);
    }
    // Five columns match, covering both spellings of the physician name, and they stay in table
    // order.
    EXPECT_EQ(site.columns("ResOrderTab").filter(QRegularExpression("^(Req)?Physi")),
              (QStringList{"ReqPhysicanID", "ReqPhysicianName", "PhysicianID", "PhysicianName", "PhysicanID"}));
    // The column at position 5 keeps its capital S.
    EXPECT_EQ(site.columns("notice").value(5), "xno_Sclass");
    // No table name is left in the form's TableList after the run.
    EXPECT_TRUE(f.TableList.isEmpty());
    EXPECT_EQ(site.ui.count(platform::MsgType::Error), 0);
}

TEST_F(ImagingTables, ColumnsKeepTheirTypesNullsAndDefaults) {
    runAll();
    struct Case {
        const char* table;
        const char* column;
        const char* shape;
    } cases[] = {
        {"mwl", "TRIGGER_DTTM", "varchar|14|N|<null>"},
        {"mwl", "EVENT_TYPE", "varchar|32|Y|<null>"},
        {"mwl", "SCHEDULED_ACTION_CODES", "varchar|256|N|<null>"},
        {"mwl", "PATIENT_SEX", "char|1|Y|<null>"},
        {"mwl", "DIAGNOSIS", "varchar|2048|Y|<null>"},
        {"ResOrderTab", "OrderClass", "char|3|N|<null>"},
        {"ResOrderTab", "ResStatus", "char|1|N|'N'"},
        {"ResOrderTab", "ResStatusPolling", "char|1|Y|'N'"},
        {"ResOrderTab", "ReadingPriority", "integer|4|Y|0"},
        {"ResOrderTab", "StudyDate", "varchar|14|N|<null>"},
        {"ResResultTab", "Opinion3", "varchar|2000|Y|<null>"},
        {"ResResultTab", "AccessNumber", "varchar|16|N|<null>"},
        {"reflex_rpt", "drr_serial", "integer|4|N|<null>"},
        {"reflex_rpt", "drr_objpath1", "varchar|20|Y|''"},
        {"reflex_rpt", "drr_objpath5", "varchar|25|Y|''"},
        {"reflex_rpt", "drr_objpath6", "varchar|25|Y|<null>"},
        {"reflex_rpt", "drr_objsizey4", "smallint|2|Y|0"},
        {"reflex_rpt", "drr_objzoom6", "float"},
        {"reflex_comm", "drc_opinion", "varchar|400|Y|<null>"},
        {"notice", "xno_keepday", "tinyint|1|Y|<null>"},
        {"imagemngr", "oim_reg_date", "char|8|N|<null>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.table) + "." + c.column);
        // startsWith is used so that a case can pin only a prefix. The float case fixes the type
        // alone, not its length or default.
        EXPECT_TRUE(shape(c.table, c.column).startsWith(QString::fromUtf8(c.shape))) << shape(c.table, c.column).toStdString();
    }
    // The six image groups in their order.
    const QStringList report = site.columns("reflex_rpt");
    // Image group 1 occupies columns 12 to 19, eight per group. Group 6 therefore starts at 12 + 5
    // × 8 = 52.
    EXPECT_EQ(report.mid(12, 8), (QStringList{"drr_objpath1", "drr_objwidth1", "drr_objheight1", "drr_objleft1",
                                              "drr_objtop1", "drr_objsizex1", "drr_objsizey1", "drr_objzoom1"}));
    EXPECT_EQ(report.value(52), "drr_objpath6");
    // Only the key and the required columns are given, so every image column takes its default.
    site.exec("INSERT INTO reflex_rpt (drr_mngrno, drr_ptno, drr_serial, drr_examdate, drr_name) "
              "VALUES ('1', 'P1', 1, '20110101', 'n')");
    // The defaults show here: an empty path in group 2, zero for the width and zoom, and null for
    // the group-6 path.
    EXPECT_EQ(site.rows("SELECT drr_objpath2, drr_objwidth3, drr_objzoom4, drr_objpath6 FROM reflex_rpt"),
              QStringList{"|0|0|<null>"});
}

TEST_F(ImagingTables, TheResultTableKeepsOneRowPerAccessNumberAndBothTablesAreIndexed) {
    runAll();
    // The order table's only index is non-unique on AccessNumber, then PatientID.
    EXPECT_EQ(indexes("ResOrderTab"), QStringList{"ResOrder_idx1 Non-unique AccessNumber ASC,PatientID ASC"});
    EXPECT_EQ(indexes("ResResultTab").filter("idx1"), QStringList{"ResResultTab_idx1 Non-unique AccessNumber ASC,PatientID ASC"});
    EXPECT_TRUE(indexes("mwl").isEmpty());   // the runner's own PACS block adds mwl_idx1, not this box
    site.exec("INSERT INTO ResResultTab (ResResultKey, PatientID, AccessNumber, KpatientName, StudyDate) "
              "VALUES ('K1', 'P1', 'A1', 'n', '20110101')");
    // A second row with AccessNumber A1 is refused by the result table's unique key, and exec
    // throws.
    EXPECT_THROW(site.exec("INSERT INTO ResResultTab (ResResultKey, PatientID, AccessNumber, KpatientName, StudyDate) "
                           "VALUES ('K2', 'P2', 'A1', 'n', '20110101')"),
                 std::exception);
    // The worklist's text is the one the runner's PACS block shares.
    EXPECT_TRUE(site.sent().contains(tables::mwlCreateText()));
}

TEST_F(ImagingTables, TablesInUseAreLeftAloneAndASecondRunChangesNothing) {
    // The first run creates everything, and its schema is the reference for the later runs.
    runAll();
    const QStringList first = schema();
    // Empty tables are made again from the same definitions.
    runAll();
    // Empty tables are recreated on the second run, yet the catalogue comes out identical.
    EXPECT_EQ(schema(), first);

    // Every required column gets a value, so each table holds exactly one row before the third
    // run.
    site.exec("INSERT INTO mwl (MWL_KEY, TRIGGER_DTTM, REPLICA_DTTM, CHARACTER_SET, SCHEDULED_AETITLE, SCHEDULED_DTTM, "
              "SCHEDULED_MODALITY, SCHEDULED_LOCATION, SCHEDULED_PROC_ID, SCHEDULED_PROC_DESC, SCHEDULED_ACTION_CODES, "
              "SCHEDULED_PROC_STATUS, REQUESTED_PROC_ID, REQUESTED_PROC_DESC, REQUESTED_PROC_CODES, STUDY_INSTANCE_UID, "
              "ACCESSION_NO, REQUEST_DOCTOR, REQUEST_DEPARTMENT, IMAGING_REQUEST_DTTM, PATIENT_NAME, PATIENT_ID, "
              "PATIENT_BIRTH_DATE) VALUES (1, 't', 'r', 'c', 'a', 's', 'm', 'l', 'p', 'd', 'x', 'st', 'rp', 'rd', 'rc', "
              "'u', 'acc', 'doc', 'dep', 'i', 'pn', 'pid', '19700101')");
    site.exec("INSERT INTO ResOrderTab (ResOrderKey, OrderClass, PatientID, AccessNumber, KpatientName, StudyDate) "
              "VALUES ('K1', 'C', 'P1', 'A1', 'n', '20110101')");
    site.exec("INSERT INTO ResResultTab (ResResultKey, PatientID, AccessNumber, KpatientName, StudyDate) "
              "VALUES ('K1', 'P1', 'A1', 'n', '20110101')");
    site.exec("INSERT INTO reflex_rpt (drr_mngrno, drr_ptno, drr_serial, drr_examdate, drr_name) "
              "VALUES ('1', 'P1', 1, '20110101', 'n')");
    site.exec("INSERT INTO reflex_comm (drc_code) VALUES ('C1')");
    site.exec("INSERT INTO notice (xno_date, xno_seq) VALUES ('20110101', 1)");
    site.exec("INSERT INTO imagemngr (oim_regno, oim_reg_date, oim_ch_date, oim_ptno) VALUES (1, '20110101', '20110101', 'P')");
    const int mark = site.mark();
    // With every table in use, the run sends no drop, create or unique key, the schema stays the
    // same and each table still has its one row.
    runAll();
    EXPECT_EQ(createsAndDrops(mark), QStringList{});
    EXPECT_EQ(schema(), first);
    for (const QString& t : kTables) EXPECT_EQ(site.value("SELECT count(*) FROM " + t), "1") << t.toStdString();
}

TEST_F(ImagingTables, TheOrderIndexFollowsTheResultTable) {
    // Order table missing, result table in use in an older shape: the order table comes
    // without its index, and the result table is not touched.
    site.script(
        "CREATE TABLE \"DBA\".\"ResResultTab\" (\"ResResultKey\" varchar(17) NOT NULL, \"AccessNumber\" varchar(16) NULL,"
        " PRIMARY KEY (\"ResResultKey\"));\n"
        "INSERT INTO ResResultTab VALUES ('K1', 'A1');\n");
    // Only chkPacs is ticked, which covers the order, result and worklist tables.
    runBoxes({"chkPacs"});
    EXPECT_EQ(site.columns("ResOrderTab").size(), 38);
    // The new order table gets no index because the result table was kept.
    EXPECT_TRUE(indexes("ResOrderTab").isEmpty());
    EXPECT_EQ(site.columns("ResResultTab"), (QStringList{"ResResultKey", "AccessNumber"}));
    EXPECT_TRUE(indexes("ResResultTab").isEmpty());

    // Result table emptied while the order table holds rows: the result table is made anew with
    // its unique key and index, and the order table's index comes with it.
    site.exec("DELETE FROM ResResultTab");
    site.exec("INSERT INTO ResOrderTab (ResOrderKey, OrderClass, PatientID, AccessNumber, KpatientName, StudyDate) "
              "VALUES ('K1', 'C', 'P1', 'A1', 'n', '20110101')");
    runBoxes({"chkPacs"});
    EXPECT_EQ(site.columns("ResResultTab").size(), 36);
    // The order table's index is added together with the new result table, even though the order
    // table itself is kept.
    EXPECT_EQ(indexes("ResOrderTab"), QStringList{"ResOrder_idx1 Non-unique AccessNumber ASC,PatientID ASC"});
    EXPECT_EQ(site.value("SELECT ResOrderKey FROM ResOrderTab"), "K1");

    // Once more: the order table's index exists, its statement is refused and the run goes on.
    site.exec("DELETE FROM ResResultTab");
    const int mark = site.mark();
    // The index already exists, so its single statement is refused. The run goes on without an
    // error box, and exactly one index remains.
    runBoxes({"chkPacs"});
    EXPECT_EQ(site.sent(mark).filter("ResOrder_idx1").size(), 1);
    EXPECT_EQ(indexes("ResOrderTab").size(), 1);
    EXPECT_EQ(site.ui.count(platform::MsgType::Error), 0);
}

TEST_F(ImagingTables, EachTableShowsItsTextOnTheThreeLabels) {
    QStringList seen;
    // A caption is recorded when all three labels agree and it differs from the last one recorded.
    site.ui.onProcessMessages = [&] {
        if (f.lbl_info.caption == f.lblOneJackup.caption && f.lbl_info.caption == f.lblToolJackup.caption &&
            seen.value(seen.size() - 1) != f.lbl_info.caption)
            seen << f.lbl_info.caption;
    };
    runAll();
    site.ui.onProcessMessages = nullptr;
    // The runner's order: chkYsG, then chkImage, then chkPacs.
    const QStringList expected = {
        QStringLiteral("공지사항 테이블 작업을 진행중 입니다. "),
        QStringLiteral("영상관리 테이블 작업을 진행중 입니다. "),
        QStringLiteral("영상 소견서 작업을 진행중 입니다. "),
        QStringLiteral("영상 소견서 상용어구 작업을 진행중 입니다. "),
        QStringLiteral("인피니티 작업을 진행중 입니다. "),
        QStringLiteral("메디칼스탠다드 작업을 진행중 입니다. "),
    };
    // Each of the six texts must appear at least once.
    for (const QString& text : expected) EXPECT_TRUE(seen.contains(text)) << text.toStdString();
    // Comparing the first, third and fifth texts checks the order of the three boxes across the
    // run.
    EXPECT_LT(seen.indexOf(expected[0]), seen.indexOf(expected[2]));
    EXPECT_LT(seen.indexOf(expected[2]), seen.indexOf(expected[4]));
}

}  // namespace
