/*
 * Checks the 2010 field-addition catalogue and its runner against a fresh site database loaded
 * from an SQL script. One test counts the catalogue's step kinds and gauge advances without
 * touching a database. The fixture tests run SpFieldAdd2010Click once or twice and then read back
 * several results: column types and defaults, keys, indexes, data, gauge counts, message boxes and
 * the utilmngr run-log row. Statements sent after site.mark() come back from site.sent(mark), so a
 * test can check their order while ignoring everything else the run sends.
 */
#include "yearly/catalogue2010.h"

#include "support/site_form.h"

#include <QDir>
#include <gtest/gtest.h>

#include <map>

using testing_support::SiteForm;

namespace {

// The 159 add, 97 modify, 7 key and 5 SQL steps make 268 steps, numbered 1 to 268 without gaps.
// Their advances add up the same way: 243 Full plus 13 NoTool cover the 256 add and modify steps,
// and 2 FullOnSuccess plus 10 None cover the 12 key and SQL steps.
TEST(Catalogue2010Steps, KindsAndAdvancesAsListed) {
    const auto steps = yearly::Catalogue2010Steps();
    std::map<yearly::Op, int> kinds;
    std::map<yearly::Advance, int> advances;
    int number = 0;
    for (const yearly::CatalogueStep& s : steps) {
        // number is pre-incremented, so the first step must carry 1 and each later step the next
        // integer.
        EXPECT_EQ(s.number, ++number);
        ++kinds[s.op];
        ++advances[s.advance];
    }
    EXPECT_EQ(kinds[yearly::Op::Add], 159);
    EXPECT_EQ(kinds[yearly::Op::Modify], 97);
    EXPECT_EQ(kinds[yearly::Op::Key], 7);
    EXPECT_EQ(kinds[yearly::Op::Sql], 5);
    EXPECT_EQ(kinds[yearly::Op::Rename], 0);
    // Only the naewon and payment indexes advance, and only when they are made.
    for (int n : {46, 163}) EXPECT_EQ(steps[n - 1].advance, yearly::Advance::FullOnSuccess) << n;
    // The modify steps that leave gg_Tool alone.
    std::vector<int> noTool;
    for (const auto& s : steps)
        if (s.advance == yearly::Advance::NoTool) noTool.push_back(s.number);
    EXPECT_EQ(noTool, (std::vector<int>{62, 63, 64, 65, 66, 67, 74, 80, 81, 83, 84, 89, 94}));
    // 256 - 13 gives 243: every add and modify step except the 13 listed NoTool ones.
    EXPECT_EQ(advances[yearly::Advance::Full], 256 - 13);
    EXPECT_EQ(advances[yearly::Advance::None], 10);

    // Repeated steps are kept where they stand.
    auto is = [&](int n, const char* table, const char* column, const char* width) {
        // n is the one-based step number, so steps[n - 1] is that step; streaming n names the step
        // in a failure message.
        const auto& s = steps[n - 1];
        EXPECT_STREQ(s.table, table) << n;
        EXPECT_STREQ(s.column, column) << n;
        EXPECT_STREQ(s.width, width) << n;
    };
    is(78, "ysuga2", "bys_state", "10");
    is(93, "e_vaccine", "doc_influ2", "8");
    // Steps 201 and 256 both name medarl2.sal_1sangcd, with widths 7 then 6, and both entries must
    // stay in the list.
    is(201, "medarl2", "sal_1sangcd", "7");
    is(256, "medarl2", "sal_1sangcd", "6");
    is(264, "medadr2", "sar_damno", "35");
    is(268, "sh002011", "csr_j_accnum", "40");
}

// Each test gets a new fixture object, so each one starts from the unchanged old-site script.
// SetUp and TearDown move the process's current directory to the drive root and back, so the
// result file in the root is the one a run removes.
class Catalogue2010 : public ::testing::Test {
protected:
    void SetUp() override {
        oldCwd = QDir::currentPath();
        QDir::setCurrent(site.drive.root());
        // Raising both maxima to 10000 lets the tests read raw advance counts, up to 515 over two
        // runs, instead of values stopped at a maximum the way gg stops at 242.
        for (auto* g : {&site.f().g_TableCheck, &site.f().gg_Tool}) g->setMax(10000);
    }
    // Restoring the old directory keeps later tests from running inside this site's drive.
    void TearDown() override { QDir::setCurrent(oldCwd); }
    void run() { yearly::SpFieldAdd2010Click(site.f()); }

    // Every column of every table with its definition, the keys and the indexes.
    QStringList schema() {
        QStringList out;
        for (const QString& t : site.f().Db2002.tableNames()) {
            // Table names can carry a DBA. owner prefix, which is cut so they match the names the
            // site helpers take. The final sort makes the list independent of table order.
            const QString table = t.startsWith("DBA.") ? t.mid(4) : t;
            for (const QString& c : site.columns(table))
                out << table + "." + c + " " + site.columnType(table, c) + " " + site.columnDefault(table, c);
            out << table + " key " + site.primaryKey(table).join(',');
        }
        // Index lines come from sysindexes as table.index plus columns, so an index dropped and
        // made again with the same columns compares equal.
        out << site.column("select tname || '.' || iname || ' ' || colnames from sysindexes");
        out.sort();
        return out;
    }

    SiteForm site{{"catalogue2010_oldsite.sql"}};
    QString oldCwd;
};

TEST_F(Catalogue2010, OneRunOnAnOldSite) {
    // A stale result file is planted so the test can see that a run removes it.
    site.drive.writeFile(site.drive.root() + "/AddField_Result.txt", "old");
    run();
    EXPECT_FALSE(QFile::exists(site.drive.root() + "/AddField_Result.txt"));

    // Added as smallint, then changed: varchar(20) with default '0'.
    for (const char* c : {"bng_ipwon1", "bng_dayipwon3"}) {
        EXPECT_EQ(site.columnType("nursegrade", c), "varchar(20)") << c;
        EXPECT_EQ(site.columnDefault("nursegrade", c), "'0'") << c;
    }
    EXPECT_EQ(site.columnType("nursegrade", "bng_ganho1"), "varchar(20)");
    EXPECT_EQ(site.columnType("nursegrade", "bng_sugaadd"), "varchar(10)");
    EXPECT_EQ(site.columns("waitxray"), QStringList({"jxw_regno", "jxw_modality", "jxw_tmp1", "jxw_tmp2"}));
    // bys_state: the first addition wins where the catalogue adds it; an existing one keeps its width.
    EXPECT_EQ(site.columnType("ysuga2", "bys_state"), "varchar(3)");
    EXPECT_EQ(site.columnType("ysuga", "bys_state"), "varchar(10)");
    EXPECT_EQ(site.columnType("dichyyyy", "ici_gubun2"), "varchar(1)");
    EXPECT_EQ(site.columnType("optioninfo", "xpt_jiwn26"), "varchar(50)");
    EXPECT_EQ(site.columnType("optioninfo", "xpt_base28"), "varchar(8)");
    EXPECT_EQ(site.columnType("payment", "ppt_name"), "varchar(40)");
    EXPECT_EQ(site.columnType("payment", "ppt_yakdiff").left(7), "integer");
    EXPECT_EQ(site.columnDefault("payment", "ppt_yakdiff"), "'0'");
    // Widened to 7 and set back to 6 in the same run.
    EXPECT_EQ(site.columnType("medrlt2", "srl_sangcd"), "varchar(6)");
    EXPECT_EQ(site.columnType("medadr2", "sar_damno"), "varchar(35)");
    EXPECT_FALSE(site.hasTable("jiwn_ptslip"));
    EXPECT_FALSE(site.hasTable("sh002011"));

    // Keys: room columns joined in, ipst widened under its old key, room's duplicate bed told.
    EXPECT_EQ(site.primaryKey("jiwn_ptkind"), QStringList({"jpk_code", "jpk_room"}));
    EXPECT_EQ(site.value("select jpk_room from jiwn_ptkind"), "0400");
    EXPECT_EQ(site.primaryKey("jiwn_ptself"), QStringList({"jps_kcode", "jps_room", "jps_scode"}));
    // primaryKey lists key columns sorted by name, not in the order of the add primary key
    // statement (ois_byungdong,ois_room,ois_bed,ois_regno).
    EXPECT_EQ(site.primaryKey("ipst"), QStringList({"ois_bed", "ois_byungdong", "ois_regno", "ois_room"}));
    EXPECT_EQ(site.columnType("ipst", "ois_room"), "varchar(10)");
    // room is left with no key at all, and its failure is the only error box of the run.
    EXPECT_TRUE(site.primaryKey("room").isEmpty());
    EXPECT_EQ(site.columnType("room", "brm_byungdong"), "varchar(10)");
    EXPECT_TRUE(site.ui.shown(QStringLiteral("room 테이블 키생성 실패")));
    EXPECT_EQ(site.ui.count(platform::MsgType::Error), 1);
    EXPECT_EQ(site.column("select colnames from sysindexes where iname = 'payment_idx3'"),
              QStringList({"ppt_resno ASC,ppt_regdate ASC"}));
    EXPECT_EQ(site.value("select count(*) from sysindexes where iname = 'naewon_idx2'"), "1");

    // Data steps.
    EXPECT_EQ(site.column("select bys_adrggu from ysuga order by bys_code"), QStringList({"N", "Y"}));
    EXPECT_EQ(site.column("select bys_adrggu from ysuga2"), QStringList({"Y"}));
    // The data step fills only an empty or NULL xpt_etc27 with 5, so the row holding 3 keeps it.
    EXPECT_EQ(site.column("select xpt_etc27 from optioninfo order by xpt_date"), QStringList({"3", "5", "5"}));
    EXPECT_EQ(site.column("select jes_sutak from jiwn_examself order by jes_code"), QStringList({"Y", ""}));

    // 256 column steps and both indexes: 258 advances, 245 of them on gg_Tool; gg stops at 242.
    EXPECT_EQ(site.f().g_TableCheck.progress, 258);
    EXPECT_EQ(site.f().gg_Tool.progress, 245);
    EXPECT_EQ(site.f().gg.maxValue, 242);
    EXPECT_EQ(site.f().gg.progress, 242);

    EXPECT_EQ(site.ui.lastBox().text, QStringLiteral("필드추가 작업이 끝났습니다."));
    EXPECT_EQ(site.ui.lastBox().type, platform::MsgType::Information);
    // The run-log row of today's date and kind 00 joins its three action flags and its memo with a
    // slash. The next check requires its end stamp to be filled.
    EXPECT_EQ(site.column("select one_actfield || one_acttalbe || one_actbackup || '/' || one_memo "
                          "from utilmngr where one_verdate = ? and one_vergubun = '00'",
                          {site.f().Today}),
              QStringList({QStringLiteral("100/필드추가작업")}));
    EXPECT_NE(site.value("select coalesce(one_acteddate, '') from utilmngr where one_vergubun = '00'"), "");
}

TEST_F(Catalogue2010, SecondRunKeepsTheSchemaAndRebuildsOnlyWhatItMust) {
    run();
    const QStringList first = schema();
    // Changing one stored value and one flag before the second run shows which data steps
    // overwrite and which only fill gaps.
    site.exec("update optioninfo set xpt_etc27 = '7' where xpt_date = '20100401'");
    site.exec("update jiwn_examself set jes_sutak = 'N'");
    const int mark = site.mark();
    run();
    EXPECT_EQ(schema(), first);
    const QStringList sent = site.sent(mark);
    // No column is added again; the four claim-line columns go to 7 and back to 6 every run.
    for (const QString& sql : sent)
        EXPECT_FALSE(sql.startsWith("alter table ") && sql.contains(" add ") && !sql.contains("primary key"))
            << sql.toStdString();
    // indexOf returns -1 for a statement never sent, so the size check below is what proves both
    // the widening and the narrowing went out.
    EXPECT_EQ(sent.indexOf("alter table medrlt2 modify srl_sangcd varchar(7) default ''") <
                  sent.indexOf("alter table medrlt2 modify srl_sangcd varchar(6) default ''"),
              true);
    EXPECT_EQ(sent.filter("alter table medrlt2 modify srl_sangcd").size(), 2);
    // naewon_idx2 is in place: no advance for it; payment_idx3 is made again and advances.
    EXPECT_EQ(site.f().g_TableCheck.progress, 258 + 257);
    // gg_Tool likewise takes the 243 Full column advances plus only the payment index.
    EXPECT_EQ(site.f().gg_Tool.progress, 245 + 244);
    EXPECT_TRUE(sent.contains("CREATE INDEX payment_idx3 ON DBA.payment(ppt_resno ASC,ppt_regdate ASC)"));
    // A stored value stays; the flags are set again.
    EXPECT_EQ(site.column("select xpt_etc27 from optioninfo order by xpt_date"), QStringList({"3", "7", "5"}));
    // The first examself row matches the selfcd join and is set back to Y. The second, set to N by
    // the test, does not match and keeps N.
    EXPECT_EQ(site.column("select jes_sutak from jiwn_examself order by jes_code"), QStringList({"Y", "N"}));
    // room's key fails again on the second run, adding one error box to the first run's one.
    EXPECT_EQ(site.ui.count(platform::MsgType::Error), 2);
    // Each run that ended keeps its own row.
    EXPECT_EQ(site.value("select count(*) from utilmngr where one_vergubun = '00' and one_acteddate is not null"), "2");
}

TEST_F(Catalogue2010, OneClickAndToolRunsLeaveGaugeLogAndBoxAlone) {
    // With either box checked, a run must keep gg's maximum of 7, write no utilmngr row and show
    // no end box.
    for (const char* box : {"ChkOne", "chkTool"}) {
        SCOPED_TRACE(box);
        // Both boxes are cleared on each pass, so only the one named box is checked.
        site.f().setChecked("ChkOne", false);
        site.f().setChecked("chkTool", false);
        site.f().setChecked(box, true);
        site.f().gg.setMax(7);
        run();
        EXPECT_EQ(site.f().gg.maxValue, 7);
        EXPECT_EQ(site.value("select count(*) from utilmngr"), "0");
        EXPECT_FALSE(site.ui.shown(QStringLiteral("필드추가 작업이 끝났습니다.")));
    }
}

TEST_F(Catalogue2010, FailingDataStatementEndsTheRunAtThatStep) {
    // Without ysuga2, the UPDATE ysuga2 data step throws, and the exception leaves run().
    site.exec("drop table ysuga2");
    EXPECT_ANY_THROW(run());
    // Steps 1 to 67 stay applied; step 69 never runs; no end box and no end stamp.
    EXPECT_EQ(site.columnType("nursegrade", "bng_dayipwon3"), "varchar(20)");
    // columnType reports <missing> for an absent column, showing that bsc_ordgu's add step never
    // ran.
    EXPECT_EQ(site.columnType("selfcd", "bsc_ordgu"), "<missing>");
    EXPECT_FALSE(site.ui.shown(QStringLiteral("필드추가 작업이 끝났습니다.")));
    // The run-log row exists with an empty end stamp, so it was written before the failing step
    // and never closed.
    EXPECT_EQ(site.column("select coalesce(one_acteddate, '') from utilmngr where one_vergubun = '00'"),
              QStringList({""}));
}

TEST_F(Catalogue2010, KeyAndSqlStepsSendTheirStatementsInOrderAsWritten) {
    // ChkOne keeps the run from writing a log row or showing the end box, as the test above
    // checks.
    site.f().setChecked("ChkOne", true);
    const int mark = site.mark();
    run();
    // Each rebuild of a key that gains a column is three statements: drop the key, make the column
    // NOT NULL, add the key. The spacing must match the sent text exactly; ipst and room are
    // listed without the NOT NULL statement.
    auto rebuild = [](const QString& t, const QString& c, const QString& key) {
        return QStringList{"alter table " + t + " delete primary key ",
                           "ALTER TABLE " + t + " MODIFY  " + c + "  NOT NULL ",
                           "alter table " + t + " add primary key (" + key + ") "};
    };
    QStringList expected;
    expected << "CREATE INDEX naewon_idx2 ON DBA.naewon(onw_ch_date ASC,onw_kind ASC,onw_medroom ASC)"
             << "UPDATE ysuga2 SET bys_adrggu='Y'\n WHERE (bys_code='AB001' OR bys_code='AB002')"
             << "UPDATE ysuga SET bys_adrggu='Y'\n WHERE (bys_code='AB001' OR bys_code='AB002')"
             << "UPDATE optioninfo SET xpt_etc27='5'\n WHERE (xpt_etc27='' OR xpt_etc27 IS NULL)"
             << "UPDATE jiwn_examself, selfcd SET jes_sutak='Y'\n WHERE jes_code=bsc_code\n"
                "   AND bsc_hang='09' AND bsc_mok='02'"
             << "DROP INDEX payment_idx3 "
             << "CREATE INDEX payment_idx3 ON DBA.payment(ppt_resno ASC,ppt_regdate ASC)"
             << rebuild("jiwn_ptkind", "jpk_room", "jpk_code,jpk_room")
             << rebuild("jiwn_ptself", "jps_room", "jps_kcode,jps_scode,jps_room")
             << rebuild("jiwn_ptslip", "jpl_room", "jpl_code,jpl_room")
             << "alter table ipst delete primary key "
             << "alter table ipst add primary key (ois_byungdong,ois_room,ois_bed,ois_regno) "
             << "alter table room delete primary key "
             << "alter table room add primary key (brm_mngrno,brm_byungdong,brm_room,brm_bed) ";
    QStringList sent;
    // Only listed statements are kept, in the order sent, so other statements are ignored. A
    // listed statement that is sent twice or out of order still fails the comparison.
    for (const QString& sql : site.sent(mark))
        if (expected.contains(sql)) sent << sql;
    EXPECT_EQ(sent, expected);
}

}  // namespace
