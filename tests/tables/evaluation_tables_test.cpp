// Patient evaluation, doctor grade, dementia and neurological examination tables, through
// their boxes.
#include "tables/evaluation_tables.h"

#include "shell/runner.h"
#include "support/site_form.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using testing_support::SiteForm;

namespace {

// The 41 columns a neuro_jindan in use receives, in their order.
const QStringList kNeuroAdded = {
    "doc_woisang", "doc_noijol", "doc_mudo", "doc_honsu", "doc_sigan", "doc_jangso", "doc_saram",
    "doc_newhoisang", "doc_hoisang", "doc_amsan", "doc_silin", "doc_tinnel1", "doc_tinnel2", "doc_solha",
    "doc_bohaeng", "doc_pmabi1", "doc_pmabi2", "doc_gunginjang", "doc_mus1", "doc_mus2", "doc_mus3",
    "doc_mus4", "doc_simbu1", "doc_simbu2", "doc_pyobu1", "doc_pyobu2", "doc_byungjuk1", "doc_byungjuk2",
    "doc_gamgakgye", "doc_gam1", "doc_gam2", "doc_gam3", "doc_gam4", "doc_donggong1", "doc_donggong2",
    "doc_sonoi1", "doc_sonoi2", "doc_gyungbu", "doc_brudjin", "doc_keonihi", "doc_lelmit"};
// These are the last four names of kNeuroAdded. The fresh 62-column create text leaves them out,
// so they only arrive by being added to a table that already holds rows.
const QStringList kNeuroLater = {"doc_gyungbu", "doc_brudjin", "doc_keonihi", "doc_lelmit"};

// Each test gets its own site built from old_site.sql, and `f` refers to that site's form, so the
// runner and the checks see the same boxes and labels.
struct EvaluationTables : ::testing::Test {
    SiteForm site{{"old_site.sql"}};
    form::TForm1& f = site.f();

    // Ticks the boxes, runs the runner's button handler once, then unticks them, so a later run
    // with other boxes does not redo these tables as well.
    void runBoxes(const QStringList& boxes) {
        for (const QString& b : boxes) f.setChecked(b, true);
        shell::btnAddTable2008Click(f);
        for (const QString& b : boxes) f.setChecked(b, false);
    }
    // Returns "type|length|nulls|default" from the catalogue, for example "varchar|8|N|<null>".
    // When the column does not exist it returns "<missing>", so a wrong table or column shows up
    // as a readable mismatch rather than an empty string.
    QString shape(const QString& table, const QString& column) {
        const QStringList r = site.rows("SELECT coltype, length, nulls, default_value FROM syscolumns "
                                        "WHERE tname = ? AND cname = ?",
                                        {table, column});
        return r.isEmpty() ? QStringLiteral("<missing>") : r.first();
    }
    // Picks, from everything sent so far, the statements that begin with the CREATE TABLE text for
    // this table. It takes the last one because a table can be created again on a later run, and
    // it returns an empty string when there is none, so the later contains() checks fail.
    QString createSent(const QString& table) {
        const QStringList c = site.sent().filter(QRegularExpression("^CREATE TABLE \"DBA\"\\.\"" + table + "\""));
        return c.isEmpty() ? QString() : c.last();
    }
};

// Both boxes in one run produce five tables: three from chkAdrg's side and neuro_jindan, as the
// cases list them.
TEST_F(EvaluationTables, FreshSiteGetsTheFiveTablesWithTheirKeys) {
    runBoxes({"chkAdrg", "chkNeuro_Jindan"});
    struct Case {
        const char* table;
        int columns;
        const char* last;
        const char* key;   // as the create text lists it
    } cases[] = {
        {"adrg_hwanjosa", 163, "doc_ganho", "\"doc_ptno\",\"doc_wkyyyymm\",\"doc_a04\",\"doc_a03\",\"doc_hosnum\""},
        {"adrg_hwancheck", 15, "dac_jogubun", "\"dac_ptno\",\"dac_date\",\"dac_flag\",\"dac_hosnum\""},
        {"doctorgrade", 11, "bdr_check", "\"bdr_mngrno\",\"bdr_start\",\"bdr_gubun\",\"bdr_seq\""},
        {"dementia_rlt", 14, "odr_gds_rlt",
         "\"odr_regno\",\"odr_kind\",\"odr_reg_date\",\"odr_ch_date\",\"odr_edi_code\""},
        {"neuro_jindan", 62, "doc_tmp5", "\"doc_mngrno\",\"doc_ptno\",\"doc_date\""},
    };
    // For every table the test checks the column count, the last column name, the key exactly as
    // the create text writes it (so key column order counts), and that sysindexes lists no index
    // at all.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        const QStringList cols = site.columns(c.table);
        EXPECT_EQ(cols.size(), c.columns);
        EXPECT_EQ(cols.value(cols.size() - 1), c.last);
        EXPECT_TRUE(createSent(c.table).contains(QStringLiteral("PRIMARY KEY (%1)").arg(c.key)));
        EXPECT_EQ(site.column("SELECT iname FROM sysindexes WHERE tname = ?", {c.table}), QStringList{});
    }
    // The fresh neuro_jindan has 62 columns, and none of them is one of the four later ones.
    for (const QString& later : kNeuroLater) EXPECT_FALSE(site.columns("neuro_jindan").contains(later));
    EXPECT_EQ(site.ui.count(platform::MsgType::Error), 0);
}

// Each expected shape is type|length|nulls|default. A key column reads N even where its definition
// is looser, and a column without a default reads <null>.
TEST_F(EvaluationTables, ColumnsKeepTheirTypesNullsAndDefaults) {
    runBoxes({"chkAdrg", "chkNeuro_Jindan"});
    struct Case {
        const char* table;
        const char* column;
        const char* shape;
    } cases[] = {
        {"adrg_hwanjosa", "doc_dan", "integer|4|Y|0"},
        {"adrg_hwanjosa", "doc_file", "varchar|1|Y|''"},
        {"adrg_hwanjosa", "doc_a02", "varchar|13|Y|<null>"},
        {"adrg_hwanjosa", "doc_a03", "varchar|8|N|<null>"},   // a key column: not null on the server
        {"adrg_hwanjosa", "doc_f01a1b2", "varchar|3|Y|<null>"},
        {"adrg_hwanjosa", "doc_i01d2", "varchar|2|Y|<null>"},
        {"adrg_hwanjosa", "doc_k02", "varchar|1|Y|<null>"},
        {"adrg_hwancheck", "dac_chk06", "varchar|1|Y|'N'"},
        {"adrg_hwancheck", "dac_chk00", "varchar|1|Y|'0'"},
        {"adrg_hwancheck", "dac_jogubun", "varchar|2|Y|''"},
        {"adrg_hwancheck", "dac_date", "char|8|N|<null>"},
        {"doctorgrade", "bdr_seq", "smallint|2|N|<null>"},
        {"doctorgrade", "bdr_check", "varchar|1|Y|''"},
        {"dementia_rlt", "odr_code", "varchar|10|N|<null>"},
        {"dementia_rlt", "odr_ptno", "varchar|15|N|<null>"},
        {"neuro_jindan", "doc_serial", "varchar|11|N|<null>"},
        {"neuro_jindan", "doc_muscular", "varchar|4|Y|<null>"},
        {"neuro_jindan", "doc_family", "varchar|50|Y|<null>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.table) + "." + c.column);
        EXPECT_EQ(shape(c.table, c.column), QString::fromUtf8(c.shape));
    }
}

// The caption is recorded only when all three labels show the same text, which checks that each
// table's text reaches the main, one-click and tool labels together.
TEST_F(EvaluationTables, EachTableIsAnnouncedOnTheThreeLabels) {
    // The caption on all three labels whenever a table is tested.
    QStringList seen;
    // The hook runs every time the fake UI processes messages, so it samples the labels between
    // the steps of the run.
    site.ui.onProcessMessages = [&] {
        if (f.lbl_info.caption == f.lblOneJackup.caption && f.lbl_info.caption == f.lblToolJackup.caption)
            seen << f.lbl_info.caption;
    };
    runBoxes({"chkAdrg", "chkNeuro_Jindan"});
    site.ui.onProcessMessages = nullptr;
    // The hook fires several times for each table, so duplicates are removed before the order is
    // compared.
    seen.removeDuplicates();
    // The filter keeps only the progress captions. The expected list fixes both which tables are
    // announced and their order.
    EXPECT_EQ(seen.filter("진행중"),
              (QStringList{"환자평가표 작업을 진행중 입니다. ", "의사 등급 작업을 진행중 입니다. ",
                           "치매검사관련 작업을 진행중 입니다. ", "신경학적 검사 테이블 작업을 진행중 입니다. "}));
}

// The table starts with five columns: the four key or serial columns plus doc_woisang. Only the 40
// names of kNeuroAdded that are missing get added, so 5 + 40 = 45, which the test writes as 4 +
// 41.
TEST_F(EvaluationTables, AnInUseNeuroTableGetsTheMissingColumnsOnly) {
    // An older certificate table in use: a few of the later columns, one of them wider.
    site.script(
        "CREATE TABLE \"DBA\".\"neuro_jindan\" (\"doc_mngrno\" varchar(1) NOT NULL, \"doc_serial\" varchar(11) NOT NULL,"
        " \"doc_date\" varchar(8) NOT NULL, \"doc_ptno\" varchar(15) NOT NULL, \"doc_woisang\" varchar(40) NULL,"
        " PRIMARY KEY (\"doc_mngrno\",\"doc_ptno\",\"doc_date\"));\n"
        "INSERT INTO neuro_jindan VALUES ('1', 'S1', '20110101', 'P1', 'kept');\n");
    runBoxes({"chkNeuro_Jindan"});
    const QStringList cols = site.columns("neuro_jindan");
    EXPECT_EQ(cols.size(), 4 + 41);
    // Because doc_woisang already sits at position 4, the columns from 4 onwards match kNeuroAdded
    // in full: the existing column followed by the 40 added ones, in order.
    EXPECT_EQ(cols.mid(4), kNeuroAdded);
    // The existing column keeps its width of 40 and is not retyped to the width the added columns
    // get.
    EXPECT_EQ(shape("neuro_jindan", "doc_woisang"), "varchar|40|Y|<null>");
    // Every added column is varchar(20), nullable, with an empty-string default.
    for (const QString& c : {QStringLiteral("doc_noijol"), QStringLiteral("doc_lelmit")})
        EXPECT_EQ(shape("neuro_jindan", c), "varchar|20|Y|''");
    // The row survives the alters. The added doc_lelmit reads as empty, giving "kept|".
    EXPECT_EQ(site.rows("SELECT doc_woisang, doc_lelmit FROM neuro_jindan"), QStringList{"kept|"});

    // Emptied, it is made again with the 62 columns: the later four go.
    site.exec("DELETE FROM neuro_jindan");
    // An emptied table counts as not in use, so it is dropped and created fresh from the 62-column
    // text.
    runBoxes({"chkNeuro_Jindan"});
    EXPECT_EQ(site.columns("neuro_jindan").size(), 62);
    for (const QString& later : kNeuroLater) EXPECT_FALSE(site.columns("neuro_jindan").contains(later));

    // A fresh table in use receives exactly the four later columns.
    site.exec("INSERT INTO neuro_jindan (doc_mngrno, doc_serial, doc_date, doc_ptno) VALUES ('1', 'S', 'D', 'P')");
    runBoxes({"chkNeuro_Jindan"});
    EXPECT_EQ(site.columns("neuro_jindan").mid(62), kNeuroLater);
}

// The name belongs to a view, so neither the drop nor the create can succeed. The test checks that
// the run reports this and goes on without altering anything.
TEST_F(EvaluationTables, AFailedNeuroCreateIsReportedAndNoColumnIsAdded) {
    // A view of that name: the drop of a table is refused, and so is the create.
    site.script("CREATE TABLE \"DBA\".\"neuro_src\" (\"doc_ptno\" varchar(15) NOT NULL, PRIMARY KEY (\"doc_ptno\"));\n"
                "CREATE VIEW neuro_jindan AS SELECT doc_ptno FROM neuro_src;\n");
    // The mark limits the later check to the statements sent by this run only.
    const int mark = site.mark();
    runBoxes({"chkNeuro_Jindan"});
    // This counts only information boxes, with no error box expected: one comes from the neuro
    // task naming the table, and one is the runner's closing box.
    EXPECT_EQ(site.ui.count(platform::MsgType::Information), 2);   // the task's box, then the runner's end box
    EXPECT_TRUE(site.ui.boxes.front().text.contains("neuro_jindan"));
    // After a failed create, no ALTER TABLE is sent for the missing columns.
    EXPECT_EQ(site.sent(mark).filter(QRegularExpression("^alter table", QRegularExpression::CaseInsensitiveOption)),
              QStringList{});
}

// All four tables behind chkAdrg get one row each, so the second run must treat every one of them
// as in use.
TEST_F(EvaluationTables, TablesInUseAreNeverAltered) {
    runBoxes({"chkAdrg"});
    site.exec("INSERT INTO adrg_hwanjosa (doc_hosnum, doc_wkyyyymm, doc_ptno, doc_a03, doc_a04) "
              "VALUES ('H', '201101', 'P', 'a', 'b')");
    site.exec("INSERT INTO adrg_hwancheck (dac_hosnum, dac_ptno, dac_name, dac_flag, dac_date) "
              "VALUES ('H', 'P', 'n', '1', '20110101')");
    site.exec("INSERT INTO doctorgrade (bdr_mngrno, bdr_start, bdr_gubun, bdr_seq) VALUES ('1', '20110101', '1', 1)");
    site.exec("INSERT INTO dementia_rlt (odr_regno, odr_kind, odr_reg_date, odr_ch_date, odr_edi_code, odr_code, "
              "odr_ptno) VALUES (1, '01', '20110101', '20110101', 'E', 'C', 'P')");
    const int mark = site.mark();
    runBoxes({"chkAdrg"});
    // Nothing was dropped, created or altered for any of the four tables.
    EXPECT_EQ(site.sent(mark).filter(QRegularExpression("^(drop|create|alter) table", QRegularExpression::CaseInsensitiveOption)),
              QStringList{});
    // The row inserted without dac_chk01 or dac_chk00 took their defaults 'N' and '0', and the run
    // left them as they were.
    EXPECT_EQ(site.rows("SELECT dac_chk01, dac_chk00 FROM adrg_hwancheck"), QStringList{"N|0"});
}

}  // namespace
