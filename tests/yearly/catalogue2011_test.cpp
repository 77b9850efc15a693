/*
 * Checks the 2011 field-addition catalogue, run through SpFieldAdd2011Click, against a fresh site
 * database loaded from an SQL script. The tests cover added, widened and renamed columns, key
 * rebuilds, data and index statements, gauge counts, message boxes and the utilmngr run-log row.
 * The fixture pins the form's HosNum, so the xpt_pay26 data step depends only on the
 * TAVIX_PAY26_HOSNUM environment variable, which one test sets per case and TearDown clears.
 * Repeated runs are compared by schema listings to show that later runs add nothing.
 */
#include "yearly/catalogue2011.h"

#include "support/site_form.h"

#include <QDir>
#include <gtest/gtest.h>

using testing_support::SiteForm;

namespace {

// Each test gets a new fixture, so each one starts from the unchanged script. The current
// directory is the drive root while a test runs and is restored afterwards.
class Catalogue2011 : public ::testing::Test {
protected:
    void SetUp() override {
        oldCwd = QDir::currentPath();
        QDir::setCurrent(site.drive.root());
        site.f().HosNum = "12345678";
        // Raising both maxima lets the tests read raw advance counts, up to 735 over three runs,
        // instead of values stopped at a maximum the way gg stops at 236.
        for (auto* g : {&site.f().g_TableCheck, &site.f().gg_Tool}) g->setMax(10000);
    }
    void TearDown() override {
        QDir::setCurrent(oldCwd);
        // Clearing the variable keeps a value set by the pay26 test from reaching later tests.
        qunsetenv("TAVIX_PAY26_HOSNUM");
    }
    void run() { yearly::SpFieldAdd2011Click(site.f()); }

    // Every column of every table with its definition, for comparing two runs.
    QStringList schema() {
        QStringList out;
        for (const QString& t : site.f().Db2002.tableNames()) {
            const QString table = t.startsWith("DBA.") ? t.mid(4) : t;
            for (const QString& c : site.columns(table))
                out << table + "." + c + " " + site.columnType(table, c) + " " + site.columnDefault(table, c);
            out << table + " key " + site.primaryKey(table).join(',');
        }
        out.sort();
        return out;
    }

    SiteForm site{{"catalogue2011_oldsite.sql"}};
    QString oldCwd;
};

TEST_F(Catalogue2011, OneRunAddsWidensAndRenamesOnAnOldSite) {
    site.drive.writeFile(site.drive.root() + "/AddField_Result.txt", "old");
    run();

    EXPECT_FALSE(QFile::exists(site.drive.root() + "/AddField_Result.txt"));
    // xpt_jiwn40 is added as varchar(1) and later widened to varchar(9).
    EXPECT_EQ(site.columnType("optioninfo", "xpt_jiwn40"), "varchar(9)");
    EXPECT_EQ(site.columnType("optioninfo", "xpt_jiwn41"), "varchar(1)");
    EXPECT_EQ(site.columnType("optioninfo", "xpt_etc66"), "varchar(20)");
    EXPECT_EQ(site.columnType("optioninfo", "xpt_pay32"), "varchar(10)");
    // The type text can carry more after the type name, so only its first eight characters are
    // compared.
    EXPECT_EQ(site.columnType("notpay", "pnt_notpayseq").left(8), "smallint");
    // The diagnosis tables that exist are widened; the missing years stay missing.
    EXPECT_EQ(site.columnType("cib12009", "icb_edi_code"), "varchar(7)");
    EXPECT_EQ(site.columnType("bakcib12010", "icb_edi_code"), "varchar(7)");
    EXPECT_FALSE(site.hasTable("cib11995"));
    EXPECT_FALSE(site.hasTable("cib12011"));
    // sightch takes a column with another table's prefix, and the repeated one once.
    EXPECT_EQ(site.columnType("sightch", "jec_day"), "varchar(3)");
    EXPECT_EQ(site.columns("sightch").count("jsc_cancel_date"), 1);
    EXPECT_TRUE(site.columns("xraych").contains("jxc_ch_seq"));
    // Renames: a column under the other name takes the spare name with its old definition.
    const QStringList owc = site.columns("ocswch2011");
    EXPECT_TRUE(owc.contains("owc_tmp8") && owc.contains("owc_tmp9"));
    EXPECT_FALSE(owc.contains("owc_jdan") || owc.contains("owc_jkum"));
    EXPECT_EQ(site.columnType("ocswch2011", "owc_tmp8"), "varchar(8)");
    // The stored value 100 moves with the column to its new name.
    EXPECT_EQ(site.value("select owc_tmp8 from ocswch2011"), "100");
    // A spare column present is set to its target and the other name stays.
    EXPECT_EQ(site.columnType("cich2011", "ici_tmp8"), "varchar(10)");
    EXPECT_EQ(site.columnDefault("cich2011", "ici_tmp8"), "'0'");
    EXPECT_TRUE(site.columns("cich2011").contains("ici_jdan"));
    EXPECT_TRUE(site.columns("cich2011").contains("ici_tmp9"));
    EXPECT_EQ(site.columnType("chdt2011", "odt_confirm"), "varchar(50)");

    // Keys of the key steps.
    EXPECT_EQ(site.primaryKey("medarl3"),
              QStringList({"sal_accnum", "sal_accseq", "sal_hang", "sal_hosnum", "sal_jubsu", "sal_lin",
                           "sal_rltnum", "sal_seq", "sal_shenum", "sal_tnday"}));
    EXPECT_EQ(site.primaryKey("smssnd"), QStringList({"snd_songday", "snd_susinuid", "snd_uid"}));
    EXPECT_EQ(site.primaryKey("durch_reason"),
              QStringList({"odr_ch_date", "odr_gubun", "odr_kind", "odr_kwa", "odr_regno", "odr_seq"}));
    EXPECT_EQ(site.columnType("durch_reason", "odr_gubun"), "varchar(2)");
    // groupcd holds a row without bgc_seq: its key cannot be made, and the user is told;
    // medaai3 does not exist, so there is no key to lose and nothing to tell.
    EXPECT_TRUE(site.primaryKey("groupcd").isEmpty());
    EXPECT_TRUE(site.ui.shown(QStringLiteral("groupcd 테이블 키생성 실패")));
    EXPECT_FALSE(site.ui.shown(QStringLiteral("medaai3 테이블 키생성 실패")));
    // Only groupcd's failure raises an error box, so the count is exactly 1.
    EXPECT_EQ(site.ui.count(platform::MsgType::Error), 1);

    // Data steps.
    EXPECT_EQ(site.column("select bys_hang || bys_mok from ysuga order by bys_code"),
              QStringList({"9999", "0106"}));
    // The environment variable is unset here, so both optioninfo rows get 0.
    EXPECT_EQ(site.column("select xpt_pay26 from optioninfo order by xpt_date"), QStringList({"0", "0"}));
    EXPECT_EQ(site.column("select bjk_kwanm from yjinkwa order by bjk_kwa"),
              QStringList({QStringLiteral("내과"), QStringLiteral("정신건강의학과")}));
    EXPECT_EQ(site.column("select bmr_kwanm from medroom order by bmr_code"),
              QStringList({QStringLiteral("정신건강의학과"), QStringLiteral("내과")}));
    EXPECT_EQ(site.column("select bjg_name || '/' || bjg_use from jin_gubun where bjg_code = '16'"),
              QStringList({QStringLiteral("검안실 접수/N")}));
    EXPECT_EQ(site.value("select count(*) from sysindexes where iname = 'patient_idx3'"), "1");

    // Gauges: 245 advances; gg stops at its maximum of 236.
    EXPECT_EQ(site.f().g_TableCheck.progress, 245);
    EXPECT_EQ(site.f().gg_Tool.progress, 245);
    EXPECT_EQ(site.f().gg.maxValue, 236);
    EXPECT_EQ(site.f().gg.progress, 236);

    // Interactive use: the end box, and the run-log row of kind "00" with its end.
    EXPECT_EQ(site.ui.lastBox().text, QStringLiteral("필드추가 작업이 끝났습니다."));
    EXPECT_EQ(site.ui.lastBox().type, platform::MsgType::Information);
    EXPECT_EQ(site.column("select one_actfield || one_acttalbe || one_actbackup || '/' || one_memo "
                          "from utilmngr where one_verdate = ? and one_vergubun = '00'",
                          {site.f().Today}),
              QStringList({QStringLiteral("100/필드추가작업")}));
    EXPECT_NE(site.value("select one_acteddate from utilmngr where one_vergubun = '00'"), "");
}

TEST_F(Catalogue2011, LaterRunsAddNothingAndSettleTheRenamedColumns) {
    run();
    // Only names are compared at first, because renamed columns still change type on the second
    // run. The full schema is expected to be stable only from the second run to the third.
    const QStringList names1 = site.column("select tname || '.' || cname from syscolumns order by 1");
    run();
    const QStringList names2 = site.column("select tname || '.' || cname from syscolumns order by 1");
    EXPECT_EQ(names1, names2);
    // The column that took its spare name reaches its target on the next run.
    for (const char* c : {"owc_tmp8", "owc_tmp9"}) {
        EXPECT_EQ(site.columnType("ocswch2011", c), "varchar(10)");
        EXPECT_EQ(site.columnDefault("ocswch2011", c), "'0'");
    }
    const QStringList schema2 = schema();
    run();
    EXPECT_EQ(schema(), schema2);
    // Deleting code 16 before inserting it keeps one jin_gubun row after three runs.
    EXPECT_EQ(site.value("select count(*) from jin_gubun where bjg_code = '16'"), "1");
    // A row of its own for each run that ended.
    EXPECT_EQ(site.value("select count(*) from utilmngr where one_vergubun = '00' and one_acteddate is not null"), "3");
    // Each run advances g_TableCheck by the same 245.
    EXPECT_EQ(site.f().g_TableCheck.progress, 3 * 245);
}

TEST_F(Catalogue2011, OneClickAndToolRunsLeaveGaugeLogAndBoxAlone) {
    for (const char* box : {"ChkOne", "chkTool"}) {
        SCOPED_TRACE(box);
        site.f().setChecked("ChkOne", false);
        site.f().setChecked("chkTool", false);
        site.f().setChecked(box, true);
        site.f().gg.setMax(7);
        // Only boxes shown during this pass are checked, because groupcd's key-failure box is
        // expected to appear.
        const auto boxesBefore = site.ui.boxes.size();
        run();
        EXPECT_EQ(site.f().gg.maxValue, 7);
        EXPECT_EQ(site.value("select count(*) from utilmngr"), "0");
        // Only the key-failure box, never the end box.
        for (auto i = boxesBefore; i < site.ui.boxes.size(); ++i)
            EXPECT_NE(site.ui.boxes[i].text, QStringLiteral("필드추가 작업이 끝났습니다."));
    }
}

TEST_F(Catalogue2011, FailingDataStatementEndsTheRunAtThatStep) {
    site.exec("drop table jin_gubun");
    // Without jin_gubun, the DELETE FROM jin_gubun step throws; it comes after the optioninfo and
    // index steps.
    EXPECT_ANY_THROW(run());
    // Everything before step 266 stays applied; no end box and no end stamp.
    EXPECT_EQ(site.columnType("optioninfo", "xpt_jiwn40"), "varchar(9)");
    // The xpt_pay26 step ran before the failing step, so its values stay.
    EXPECT_EQ(site.column("select xpt_pay26 from optioninfo"), QStringList({"0", "0"}));
    EXPECT_FALSE(site.ui.shown(QStringLiteral("필드추가 작업이 끝났습니다.")));
    EXPECT_EQ(site.column("select coalesce(one_acteddate, '') from utilmngr where one_vergubun = '00'"),
              QStringList({""}));
}

TEST_F(Catalogue2011, Pay26FollowsTheConfiguredInstitution) {
    // setting is the environment value, hosNum the form's number, and expected the xpt_pay26 value
    // both optioninfo rows must hold after the run.
    struct Case {
        const char* setting;
        const char* hosNum;
        const char* expected;
    } cases[] = {
        {"12345678", "12345678", "1"},
        {"12345678", "12345679", "0"},
        {"", "", "0"},   // no site configured: never the '1' branch
    };
    // ChkOne keeps these runs from writing log rows or showing the end box.
    site.f().setChecked("ChkOne", true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        // A match between the variable and HosNum gives 1; a mismatch or an empty pair gives 0.
        qputenv("TAVIX_PAY26_HOSNUM", c.setting);
        site.f().HosNum = c.hosNum;
        run();
        EXPECT_EQ(site.column("select xpt_pay26 from optioninfo"), QStringList({c.expected, c.expected}));
    }
}

TEST_F(Catalogue2011, KeyAndSqlStepsSendTheirStatementsInOrderAsWritten) {
    site.f().setChecked("ChkOne", true);
    const int mark = site.mark();
    run();
    auto rebuild = [](const QString& t, const QString& c, const QString& key) {
        return QStringList{"alter table " + t + " delete primary key ",
                           "ALTER TABLE " + t + " MODIFY  " + c + "  NOT NULL ",
                           "alter table " + t + " add primary key (" + key + ") "};
    };
    QStringList expected;
    // medaai3's three statements are listed even though the table is absent on this site; the
    // first test checks that this failure shows no box.
    expected << rebuild("medarl3", "sal_hang",
                        "sal_rltnum,sal_tnday,sal_jubsu,sal_hosnum,sal_seq,sal_accnum,sal_accseq,sal_shenum,"
                        "sal_hang,sal_lin")
             << rebuild("medaai3", "sai_hang",
                        "sai_rltnum,sai_tnday,sai_jubsu,sai_hosnum,sai_seq,sai_accnum,sai_accseq,sai_shenum,"
                        "sai_hang,sai_lin")
             << rebuild("groupcd", "bgc_seq", "bgc_groupcd,bgc_gbn,bgc_code,bgc_mngrno,bgc_seq")
             << "UPDATE ysuga SET bys_hang='01', bys_mok='06'\n WHERE bys_code='AH200'"
             << "UPDATE ysuga2 SET bys_hang='01', bys_mok='06'\n WHERE bys_code='AH200'"
             << rebuild("smssnd", "snd_susinuid", "snd_uid,snd_songday,snd_susinuid")
             << "alter table durch_reason delete primary key "
             << "alter table durch_reason add primary key (odr_regno,odr_kind,odr_ch_date,odr_kwa,odr_seq,odr_gubun) "
             << "CREATE INDEX selfcd_idx1 ON DBA.selfcd(bsc_edi ASC)"
             << "CREATE INDEX waitpt_idx1 ON DBA.waitpt(jpw_ch_date ASC,jpw_cure_id ASC,jpw_kind ASC)"
             << "CREATE INDEX waitxray_idx1 ON DBA.waitxray(jxw_ch_date ASC,jxw_waitgu ASC)"
             << "CREATE INDEX waitexam_idx1 ON DBA.waitexam(jew_ch_date ASC,jew_waitgu ASC)"
             << "UPDATE optioninfo SET xpt_pay26='0'"
             << QStringLiteral("UPDATE yjinkwa SET bjk_kwanm='정신건강의학과'\n WHERE bjk_kwa='7AC'")
             << QStringLiteral("UPDATE medroom SET bmr_kwanm='정신건강의학과'\n WHERE bmr_kwa='7AC'")
             << "CREATE INDEX patient_idx3 ON DBA.patient(bpt_telno ASC)"
             << "CREATE INDEX patient_idx4 ON DBA.patient(bpt_hpno ASC)"
             << "DELETE FROM jin_gubun\n WHERE bjg_code='16'"
             << QStringLiteral("INSERT INTO jin_gubun (bjg_code,bjg_name,bjg_use) \n VALUES ( \n'16',\n'검안실 접수',\n'N')");
    QStringList sent;
    // Only listed statements are kept, in the order sent. A listed statement sent twice or out of
    // order still fails the comparison.
    for (const QString& sql : site.sent(mark))
        if (expected.contains(sql)) sent << sql;
    EXPECT_EQ(sent, expected);
}

}  // namespace
