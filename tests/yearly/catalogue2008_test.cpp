/*
 * Drives yearly::SpFieldAdd2008Click over an old site loaded from catalogue2008_oldsite.sql; the
 * task walks the 503 numbered steps of Catalogue2008Steps, adding and changing columns, rebuilding
 * keys and sending SQL. The fixture moves the working directory to the site's drive root, where
 * the run removes AddField_Result.txt. It also sets the hospital number and Hos42 read by the
 * chmt2009 fixes. Tests check step counts, schema and data after one run, settling on reruns, the
 * order of key and SQL statements, the effect of each mode on gauge and end box, and failed keys.
 */
#include "yearly/catalogue2008.h"

#include "support/site_form.h"

#include <QDir>
#include <gtest/gtest.h>

using testing_support::SiteForm;

namespace {

class Catalogue2008 : public ::testing::Test {
protected:
    void SetUp() override {
        // The working directory is process-wide, so it is saved here and restored in TearDown.
        oldCwd = QDir::currentPath();
        QDir::setCurrent(site.drive.root());
        // Matches the setting value that turns on the second chmt2009 fix in
        // ChmtFixesFollowTheSite.
        site.f().HosNum = "12345678";
        site.f().Hos42 = "N";
        // Both gauges get a maximum far above the 487 and 481 advances counted later.
        for (auto* g : {&site.f().g_TableCheck, &site.f().gg_Tool}) g->setMax(10000);
    }
    void TearDown() override {
        QDir::setCurrent(oldCwd);
        // Clears the setting that ChmtFixesFollowTheSite puts in the environment.
        qunsetenv("TAVIX_CHGUBUN7_HOSNUM");
    }
    // Calls the task directly, without the runner.
    void run() { yearly::SpFieldAdd2008Click(site.f()); }

    // Every column of every table with its definition, and every key, for comparing runs.
    QStringList schema() {
        QStringList out;
        for (const QString& t : site.f().Db2002.tableNames()) {
            // Table names may come back prefixed with DBA.; the prefix is cut so the site helpers
            // get bare names.
            const QString table = t.startsWith("DBA.") ? t.mid(4) : t;
            for (const QString& c : site.columns(table))
                out << table + "." + c + " " + site.columnType(table, c) + " " + site.columnDefault(table, c);
            out << table + " key " + site.primaryKey(table).join(',');
        }
        out << site.column("select iname from sysindexes order by 1");
        // Sorting makes the list independent of the order in which tables and columns were made.
        out.sort();
        return out;
    }

    SiteForm site{{"catalogue2008_oldsite.sql"}};
    QString oldCwd;
};

TEST(Catalogue2008Steps, KindsAndAdvancesAddUpAsListed) {
    int adds = 0, modifies = 0, keys = 0, sqls = 0, gg = 0, tool = 0, number = 0;
    for (const yearly::CatalogueStep& s : yearly::Catalogue2008Steps()) {
        // Numbers run 1, 2, 3 and on without gaps.
        EXPECT_EQ(s.number, ++number);
        adds += s.op == yearly::Op::Add;
        modifies += s.op == yearly::Op::Modify;
        keys += s.op == yearly::Op::Key;
        sqls += s.op == yearly::Op::Sql;
        gg += s.advance != yearly::Advance::None;
        tool += s.advance != yearly::Advance::None && s.advance != yearly::Advance::NoTool;
    }
    // 421 additions, 59 changes, 5 keys and 18 SQL steps add up to 503, so every step is one of
    // the four kinds. Of these, 487 advance gg, and 6 of those are NoTool, leaving 481 on the tool
    // gauge.
    EXPECT_EQ(number, 503);
    EXPECT_EQ(adds, 421);
    EXPECT_EQ(modifies, 59);
    EXPECT_EQ(keys, 5);
    EXPECT_EQ(sqls, 18);
    EXPECT_EQ(gg, 487);
    EXPECT_EQ(tool, 481);
}

TEST_F(Catalogue2008, OneRunBringsAnOldSiteToItsColumnsKeysAndData) {
    // A stale result file in the working directory is deleted by the run.
    site.drive.writeFile(site.drive.root() + "/AddField_Result.txt", "old");
    run();
    EXPECT_FALSE(QFile::exists(site.drive.root() + "/AddField_Result.txt"));

    // The issue time goes onto a table with rows, with its default of the current time.
    EXPECT_EQ(site.columnType("chmt2008", "omt_pub_time").left(4), "time");
    EXPECT_EQ(site.columnDefault("chmt2008", "omt_pub_time").toLower(), "current time");
    EXPECT_EQ(site.columnType("chmt2008", "omt_nanchicode"), "varchar(4)");
    EXPECT_FALSE(site.hasTable("chmt2004"));
    EXPECT_EQ(site.columnType("chdt2008", "odt_qty"), "varchar(10)");
    // The value 3 survives the change of odt_qty to varchar(10).
    EXPECT_EQ(site.value("select odt_qty from chdt2008"), "3");
    EXPECT_EQ(site.columnDefault("chdt2008", "odt_gubun6"), "'3'");
    // A later change of the same column is the one that stays; a later addition finds the
    // column of the earlier one in place.
    EXPECT_EQ(site.columnType("optioninfo", "xpt_reg19"), "varchar(10)");
    EXPECT_EQ(site.columnType("optioninfo", "xpt_clm05"), "varchar(2)");
    EXPECT_EQ(site.columnType("medair2", "sai_diryakcnt"), "varchar(4)");
    for (const char* c : {"iil_tmp4", "iil_tmp5", "iil_tmp6"})
        EXPECT_EQ(site.columnType("ipoutls", c), "varchar(10)") << c;
    EXPECT_EQ(site.columnType("ipoutls", "iil_yoyanggu"), "char(1)");
    // pca_iwgu is missing when step 155 would change it, so step 238 adds it as char(1).
    EXPECT_EQ(site.columnType("cash", "pca_iwgu"), "char(1)");
    EXPECT_EQ(site.columnType("utilmngr", "one_memo"), "varchar(400)");
    EXPECT_EQ(site.columnType("optioninfo", "xpt_jiwn26"), "<missing>");

    // Keys: durch_reason takes odr_gubun (added with the empty default, so its rows hold
    // the empty text), nanchiinfo its two columns (empty text for NULL), the review tables
    // their branch ('1').
    EXPECT_EQ(site.primaryKey("durch_reason"),
              QStringList({"odr_ch_date", "odr_gubun", "odr_kind", "odr_kwa", "odr_regno", "odr_seq"}));
    // Both rows hold empty text, so the fill of NULLs with '0' found nothing to change.
    EXPECT_EQ(site.column("select odr_gubun from durch_reason"), QStringList({"", ""}));
    EXPECT_EQ(site.primaryKey("nanchiinfo"), QStringList({"bpt_hcode", "bpt_hfdate", "bpt_ptno"}));
    // Both key columns of P1 hold empty text, so the slash stands alone.
    EXPECT_EQ(site.value("select bpt_hfdate || '/' || bpt_hcode from nanchiinfo where bpt_ptno = 'P1'"), "/");
    EXPECT_EQ(site.primaryKey("adrg_hwanjosa"),
              QStringList({"doc_a03", "doc_a04", "doc_hosnum", "doc_mngrno", "doc_ptno", "doc_wkyyyymm"}));
    EXPECT_EQ(site.value("select doc_mngrno from adrg_hwanjosa"), "1");
    EXPECT_EQ(site.primaryKey("adrg_hwancheck"),
              QStringList({"dac_date", "dac_flag", "dac_hosnum", "dac_mngrno", "dac_ptno"}));
    // No step of this run showed an error box.
    EXPECT_EQ(site.ui.count(platform::MsgType::Error), 0);

    // Indexes: those on the tables present are made, the rest fail quietly.
    EXPECT_EQ(site.column("select iname from sysindexes where iname like '%_idx%' order by 1"),
              QStringList({"ocswch2008_idx3", "payment_idx1", "payment_idx2"}));
    // Foreign keys: sunsupay now follows payment; family no longer needs a patient row.
    EXPECT_ANY_THROW(site.exec("insert into sunsupay values (1, 1, '20090101', 1)"));
    // Succeeds without any patient row.
    site.exec("insert into family values ('nobody', 1)");

    // Permission rows: the site's own CRM row stays, the missing one is added.
    EXPECT_EQ(site.column("select xpg_sclass || '/' || xpg_name || '/' || xpg_explain || '/' || xpg_file || '/' "
                          "|| xpg_part from pg_id where xpg_class = '93' order by xpg_sclass"),
              QStringList({"00/CRM-site/site text/Site.exe/2",
                           QStringLiteral("01/CRM/고객관리및 SMS문자전송/Oxcrm.exe/1")}));
    // Data fixes.
    EXPECT_EQ(site.column("select bss_name from selfsang order by bss_edi"),
              QStringList({QStringLiteral("콜레라"), QStringLiteral("회장조루술(회장루설치술)상태")}));
    // Rooms of the two departments named in the update get Y; the third keeps its empty value.
    EXPECT_EQ(site.column("select bmr_surgery from medroom order by bmr_code"), QStringList({"Y", "Y", ""}));
    // The NULL kind becomes 9, and the other value, 3, stays.
    EXPECT_EQ(site.column("select oim_mgubun from imagemngr order by oim_key"), QStringList({"9", "3"}));
    // A zero total takes clm_totkum, 500 at this site.
    EXPECT_EQ(site.value("select clm_totallkum from medclmyy"), "500");
    // Neither chmt2009 fix applies at this site.
    EXPECT_EQ(site.column("select omt_ch_gubun from chmt2009 order by omt_regno"),
              QStringList({"6", "7", "7", "7"}));

    // Gauges: 487 advances, 481 of them on the tool gauge; gg runs to its maximum.
    EXPECT_EQ(site.f().g_TableCheck.progress, 487);
    EXPECT_EQ(site.f().gg_Tool.progress, 481);
    // Neither ChkOne nor chkTool is checked here, and gg's maximum still becomes 487.
    EXPECT_EQ(site.f().gg.maxValue, 487);
    EXPECT_EQ(site.f().gg.progress, 487);
    // This mode ends with the information box; ModesDecideGaugeMaximumAndEndBox shows that ChkOne
    // and chkTool show none.
    EXPECT_EQ(site.ui.lastBox().text, QStringLiteral("필드추가 작업이 끝났습니다."));
    EXPECT_EQ(site.ui.lastBox().type, platform::MsgType::Information);
    // No run-log row in any mode.
    EXPECT_EQ(site.value("select count(*) from utilmngr"), "0");
}

TEST_F(Catalogue2008, LaterRunsSettleTheSchemaAndReapplyTheFixes) {
    // ChkOne keeps gg's maximum as set and shows no end box.
    site.f().setChecked("ChkOne", true);
    run();
    const QStringList names1 = site.column("select tname || '.' || cname from syscolumns order by 1");
    // The second run changes the column that the first one added late.
    run();
    // The second run adds no column, so the names match the first run's.
    EXPECT_EQ(site.column("select tname || '.' || cname from syscolumns order by 1"), names1);
    // Step 155 now finds the column that step 238 added as char(1) and changes it to varchar(1).
    EXPECT_EQ(site.columnType("cash", "pca_iwgu"), "varchar(1)");
    // Taken after two runs, when the schema has settled.
    const QStringList schema2 = schema();

    // Undoes three data fixes so the third run must redo them.
    site.exec("update selfsang set bss_name = 'x'");
    site.exec("update medroom set bmr_surgery = 'N'");
    site.exec("update imagemngr set oim_mgubun = NULL where oim_key = '2'");
    const int mark = site.mark();
    run();
    EXPECT_EQ(schema(), schema2);
    // The keys made once are left alone; the review keys are dropped and made again.
    const QStringList sent = site.sent(mark);
    EXPECT_FALSE(sent.contains("alter table durch_reason delete primary key "));
    EXPECT_FALSE(sent.contains("alter table nanchiinfo delete primary key "));
    EXPECT_TRUE(sent.contains("alter table adrg_hwanjosa delete primary key "));
    EXPECT_TRUE(sent.contains("alter table adrg_hwancheck delete primary key "));
    // The CRM rows are not added twice.
    EXPECT_EQ(site.value("select count(*) from pg_id"), "2");
    EXPECT_EQ(site.value("select bss_name from selfsang where bss_edi = 'Z932'"),
              QStringLiteral("회장조루술(회장루설치술)상태"));
    // Only the two named departments are set back to Y; the third keeps N.
    EXPECT_EQ(site.column("select bmr_surgery from medroom order by bmr_code"), QStringList({"Y", "Y", "N"}));
    // Key 2's NULL becomes 9 again.
    EXPECT_EQ(site.column("select oim_mgubun from imagemngr order by oim_key"), QStringList({"9", "9"}));
}

TEST_F(Catalogue2008, KeyAndSqlStepsSendTheirStatementsInOrderAsWritten) {
    site.f().setChecked("ChkOne", true);
    const int mark = site.mark();
    run();
    // Expected statements for one key rebuild: drop the key, then each fill followed by a NOT NULL
    // change of the column it fills, then the new key. The column is the fourth word of the fill:
    // in update durch_reason set odr_gubun = '0', words 0 to 3 end at odr_gubun.
    auto rebuild = [](const QString& t, const QStringList& fills, const QString& key) {
        QStringList out{"alter table " + t + " delete primary key "};
        for (const QString& fill : fills) {
            const QString c = fill.section(' ', 3, 3);
            out << fill << "ALTER TABLE " + t + " MODIFY  " + c + "  NOT NULL ";
        }
        return out << "alter table " + t + " add primary key (" + key + ") ";
    };
    // For example, ocswch2008 and owc give CREATE INDEX ocswch2008_idx3 ON
    // DBA.ocswch2008(owc_office ASC,owc_edi_code ASC,owc_dan ASC).
    auto index = [](const QString& t, const QString& p) {
        return "CREATE INDEX " + t + "_idx3 ON DBA." + t + "(" + p + "_office ASC," + p + "_edi_code ASC," + p +
               "_dan ASC)";
    };
    QStringList expected;
    expected << "ALTER TABLE DBA.sunsupay ADD FOREIGN KEY sunsupay_fk (pss_regno,pss_claimno,pss_paydate,pss_payseq)\n"
                " REFERENCES DBA.payment (ppt_regno,ppt_claimno,ppt_paydate,ppt_payseq) ON UPDATE CASCADE ON DELETE CASCADE"
             << rebuild("durch_reason", {"update durch_reason set odr_gubun = '0' \n where odr_gubun is null "},
                        "odr_regno,odr_kind,odr_ch_date,odr_kwa,odr_seq,odr_gubun")
             << "SELECT * FROM pg_id\n WHERE xpg_class = '93' AND xpg_sclass = '00'"
             << "SELECT * FROM pg_id\n WHERE xpg_class = '93' AND xpg_sclass = '01'"
             << QStringLiteral("INSERT INTO pg_id\n (xpg_class,xpg_sclass,xpg_name,xpg_explain,xpg_file,xpg_part \n ) "
                               "VALUES ( \n'93', \n'01', \n'CRM', \n'고객관리및 SMS문자전송', \n'Oxcrm.exe', \n'1') ")
             << QStringLiteral("UPDATE selfsang SET bss_name = '회장조루술(회장루설치술)상태'\n WHERE bss_edi = 'Z932'")
             << rebuild("nanchiinfo",
                        {"update nanchiinfo set bpt_hfdate = '' \n where bpt_hfdate is null ",
                         "update nanchiinfo set bpt_hcode = '' \n where bpt_hcode is null "},
                        "bpt_ptno,bpt_hfdate,bpt_hcode")
             << "UPDATE medroom SET bmr_surgery = 'Y'\n WHERE (bmr_kwa = '7AD' OR bmr_kwa = '7AG')"
             << "ALTER TABLE family DELETE FOREIGN KEY patient_fk"
             << "UPDATE imagemngr SET oim_mgubun = '9'\n WHERE oim_mgubun IS NULL"
             << "CREATE INDEX payment_idx1 ON DBA.payment(ppt_paydate ASC)"
             << "CREATE INDEX payment_idx2 ON DBA.payment(ppt_ptno ASC)"
             << "update medclmyy set clm_totallkum=clm_totkum where clm_totallkum=0"
             << index("ocswch2008", "owc") << index("cich2008", "ici") << index("ocswch2009", "owc")
             << index("cich2009", "ici") << index("ocswch2010", "owc") << index("cich2010", "ici")
             << rebuild("adrg_hwanjosa",
                        {"update adrg_hwanjosa set doc_mngrno = '1' \n where (doc_mngrno is null or doc_mngrno = '')"},
                        "doc_ptno,doc_wkyyyymm,doc_a04,doc_a03,doc_hosnum,doc_mngrno")
             << rebuild("adrg_hwancheck",
                        {"update adrg_hwancheck set dac_mngrno = '1' \n where (dac_mngrno is null or dac_mngrno = '')"},
                        "dac_ptno,dac_date,dac_flag,dac_hosnum,dac_mngrno");
    // Keeps only the expected statements, in the order they were sent. A missing, repeated or
    // reordered one breaks the equality, while any other statements in between are ignored.
    QStringList sent;
    for (const QString& sql : site.sent(mark))
        if (expected.contains(sql)) sent << sql;
    EXPECT_EQ(sent, expected);
}

// The key of bakdurch_reason already holds the step's column, so its key step sends no alter or
// update for that table.
TEST_F(Catalogue2008, KeyStepSendsNothingWhileItsColumnIsInTheKey) {
    site.f().setChecked("ChkOne", true);
    const int mark = site.mark();
    run();
    for (const QString& sql : site.sent(mark)) {
        const bool change = sql.startsWith("alter", Qt::CaseInsensitive) ||
                            sql.startsWith("update", Qt::CaseInsensitive);
        EXPECT_FALSE(change && sql.contains("bakdurch_reason")) << qPrintable(sql);
    }
    EXPECT_EQ(site.primaryKey("bakdurch_reason").size(), 6);
    // Still 487: the key step that sent nothing still counts as an advance.
    EXPECT_EQ(site.f().g_TableCheck.progress, 487);
}

TEST_F(Catalogue2008, KeyThatCannotBeMadeIsReportedAndTheRunGoesOn) {
    site.exec("alter table nanchiinfo delete primary key");
    // After the fill, the site's own P1 row and this second P1 row both hold empty key texts, so
    // they collide and the key can't be made.
    site.exec("insert into nanchiinfo values ('P1', NULL, NULL)");
    run();
    EXPECT_TRUE(site.primaryKey("nanchiinfo").isEmpty());
    EXPECT_TRUE(site.ui.shown(QStringLiteral("nanchiinfo 테이블 키생성 실패")));
    // The failed key is the only error box; later steps such as the xpt_clm05 change still run,
    // and the end box appears.
    EXPECT_EQ(site.ui.count(platform::MsgType::Error), 1);
    EXPECT_EQ(site.columnType("optioninfo", "xpt_clm05"), "varchar(2)");
    EXPECT_EQ(site.ui.lastBox().text, QStringLiteral("필드추가 작업이 끝났습니다."));
}

TEST_F(Catalogue2008, ChmtFixesFollowTheSite) {
    struct Case {
        const char* hos42;
        const char* setting;
        QStringList expected;   // omt_ch_gubun of A (6/3x), B (7/2x), C (7/3x), D (7/1x)
    } cases[] = {
        {"N", "", {"6", "7", "7", "7"}},
        {"Y", "", {"2", "7", "7", "7"}},
        {"N", "12345678", {"6", "1", "2", "7"}},
        {"Y", "12345678", {"2", "1", "2", "7"}},
        {"N", "87654321", {"6", "7", "7", "7"}},
    };
    site.f().setChecked("ChkOne", true);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.hos42) + "/" + c.setting);
        // Reset before each case: A to 6, the others to 7.
        site.exec("update chmt2009 set omt_ch_gubun = case omt_regno when 'A' then '6' else '7' end");
        site.f().Hos42 = c.hos42;
        qputenv("TAVIX_CHGUBUN7_HOSNUM", c.setting);
        run();
        // Hos42 Y turns A into 2, and a setting equal to HosNum turns B into 1 and C into 2. A
        // different number changes nothing, and D stays 7 in every case.
        EXPECT_EQ(site.column("select omt_ch_gubun from chmt2009 order by omt_regno"), c.expected);
    }
}

TEST_F(Catalogue2008, ModesDecideGaugeMaximumAndEndBox) {
    struct Case {
        const char* box;
        int expectedMax;
    } cases[] = {{"ChkOne", 7}, {"chkTool", 487}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        site.f().setChecked("ChkOne", false);
        site.f().setChecked("chkTool", false);
        site.f().setChecked(c.box, true);
        // A maximum of 7 is set beforehand: ChkOne leaves it, while chkTool replaces it with 487.
        site.f().gg.setMax(7);
        const auto boxesBefore = site.ui.boxes.size();
        run();
        EXPECT_EQ(site.f().gg.maxValue, c.expectedMax);
        // Neither mode adds a box.
        EXPECT_EQ(site.ui.boxes.size(), boxesBefore);
    }
}

TEST_F(Catalogue2008, MissingReasonTableEndsTheRunAtItsKeyStep) {
    site.exec("drop table durch_reason");
    // The key step of the missing durch_reason throws, ending the run.
    EXPECT_ANY_THROW(run());
    // Steps before the key step stay applied; later ones never run, and no end box.
    EXPECT_EQ(site.columnType("medair2", "sai_diryakcnt"), "varchar(4)");
    EXPECT_EQ(site.columnType("payment", "ppt_bohunkum").left(7), "integer");
    EXPECT_EQ(site.columnType("payment", "ppt_misu_cancel"), "<missing>");
    EXPECT_EQ(site.columnType("utilmngr", "one_memo"), "<missing>");
    EXPECT_FALSE(site.ui.shown(QStringLiteral("필드추가 작업이 끝났습니다.")));
    // 304 advances were made before the run stopped.
    EXPECT_EQ(site.f().g_TableCheck.progress, 304);
}

}  // namespace
