#include "tables/patient_record.h"

#include "shell/runner.h"
#include "support/site_form.h"

#include <gtest/gtest.h>

using testing_support::SiteForm;

namespace {

class PatientRecord : public ::testing::Test {
protected:
    void SetUp() override {
        site.script(R"(
create table "DBA"."patient" (bpt_ptno varchar(15) NOT NULL, bpt_name varchar(20) NULL, PRIMARY KEY (bpt_ptno));
insert into patient values ('P1', 'a');
insert into patient values ('P2', 'b');
create table "DBA"."room_symptom" (ors_seq integer NOT NULL, ors_ptno varchar(15) NULL, PRIMARY KEY (ors_seq));
insert into room_symptom values (1, 'P1');
)");
        site.f().setChecked("ChkOne", true);
    }
    // Runs the boxes through the table-addition runner, as the user reaches them.
    void runBoxes(std::initializer_list<const char*> boxes) {
        for (const char* b : boxes) site.f().setChecked(b, true);
        shell::btnAddTable2008Click(site.f());
        for (const char* b : boxes) site.f().setChecked(b, false);
    }
    SiteForm site;
};

TEST_F(PatientRecord, BoxesCreateTheTablesWithTheirColumnsAndKeys) {
    runBoxes({"chkPatPast", "chkPatMemo", "chkPat_nae", "chkChronic", "chkOpentime"});
    struct Case {
        const char* table;
        int columns;
        QStringList key;
    } cases[] = {
        {"patient_chhistory", 13, {"rph_ptno"}},
        {"patient_memo", 3, {"opm_ptno", "opm_seq"}},
        {"patient_naewon", 8, {"bnt_mngrno", "bnt_ptno"}},
        {"chronic_master", 8, {"ocm_mngrno", "ocm_ptno", "ocm_year"}},
        {"chronic_detail", 6, {"ocd_ch_date", "ocd_mngrno", "ocd_ptno"}},
        {"opentime", 3, {"xot_date"}},
        {"hosopentime", 66, {"cho_dtcseq", "cho_hosnum", "cho_wkyyyymm"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        EXPECT_EQ(site.columns(c.table).size(), c.columns);
        EXPECT_EQ(site.primaryKey(c.table), c.key);
    }
    const QStringList hos = site.columns("hosopentime");
    EXPECT_EQ(hos.mid(3, 4), QStringList({"cho_dayOpen1", "cho_dayClose1", "cho_dayopen2", "cho_dayClose2"}));
    EXPECT_EQ(hos.last(), "cho_tmp1");
    EXPECT_EQ(site.columnDefault("hosopentime", "cho_dayClose31"), "''");
    EXPECT_EQ(site.columnType("chronic_master", "ocm_mngrno"), "char(1)");
    EXPECT_TRUE(site.ui.boxes.empty());
    // The runner reaches the past-history box last; its text names its table.
    EXPECT_EQ(site.f().lbl_info.caption, QStringLiteral("patient_chhistory 환자 과거력 테이블 작업을 진행중 입니다. "));
}

TEST_F(PatientRecord, ForeignKeysCascadeToThePatientsRows) {
    runBoxes({"chkPatPast", "chkPatMemo", "chkChronic"});
    site.script(R"(
insert into patient_chhistory (rph_ptno) values ('P1');
insert into patient_memo (opm_ptno, opm_seq, opm_memo) values ('P1', 1, 'm');
insert into chronic_master (ocm_ptno, ocm_year) values ('P1', '2011');
insert into chronic_detail (ocd_ptno, ocd_year, ocd_ch_date) values ('P1', '2011', '20110105');
)");
    // The detail key leaves the year out: another year on the same day is refused.
    EXPECT_ANY_THROW(site.exec("insert into chronic_detail (ocd_ptno, ocd_year, ocd_ch_date) "
                               "values ('P1', '2010', '20110105')"));
    // A detail row without its year's record is refused.
    EXPECT_ANY_THROW(site.exec("insert into chronic_detail (ocd_ptno, ocd_year, ocd_ch_date) "
                               "values ('P2', '2011', '20110105')"));
    EXPECT_ANY_THROW(site.exec("insert into patient_memo (opm_ptno, opm_seq) values ('P9', 1)"));

    site.exec("update patient set bpt_ptno = 'P7' where bpt_ptno = 'P1'");
    EXPECT_EQ(site.value("select opm_ptno from patient_memo"), "P7");
    EXPECT_EQ(site.value("select ors_ptno from room_symptom"), "P7");
    site.exec("delete from patient where bpt_ptno = 'P7'");
    for (const char* t : {"patient_chhistory", "patient_memo", "room_symptom"})
        EXPECT_EQ(site.value(QStringLiteral("select count(*) from %1").arg(t)), "0") << t;
    site.exec("delete from chronic_master");
    EXPECT_EQ(site.value("select count(*) from chronic_detail"), "0");
}

TEST_F(PatientRecord, OrphanRowLeavesTheRoomSymptomKeyOffSilently) {
    site.exec("insert into room_symptom values (2, 'P9')");   // no such patient
    runBoxes({"chkPatMemo"});
    EXPECT_TRUE(site.ui.boxes.empty());
    EXPECT_TRUE(site.hasTable("patient_memo"));
    site.exec("delete from patient where bpt_ptno = 'P1'");
    EXPECT_EQ(site.value("select count(*) from room_symptom"), "2");   // no cascade: no key

    // Once the orphan is gone, the next run adds the key.
    site.exec("delete from room_symptom where ors_seq = 2");
    site.exec("insert into patient values ('P1', 'a')");
    runBoxes({"chkPatMemo"});
    site.exec("delete from patient where bpt_ptno = 'P1'");
    EXPECT_EQ(site.value("select count(*) from room_symptom"), "0");
}

TEST_F(PatientRecord, TableWithRowsSurvivesAndEmptyTableIsRebuilt) {
    site.script(R"(
create table "DBA"."patient_chhistory" (rph_ptno varchar(15) NOT NULL, old_col varchar(1) NULL, PRIMARY KEY (rph_ptno));
insert into patient_chhistory values ('P1', 'x');
create table "DBA"."patient_naewon" (bnt_ptno varchar(15) NOT NULL, old_col varchar(1) NULL, PRIMARY KEY (bnt_ptno));
)");
    runBoxes({"chkPatPast", "chkPat_nae"});
    runBoxes({"chkPatPast", "chkPat_nae"});
    EXPECT_EQ(site.columns("patient_chhistory"), QStringList({"rph_ptno", "old_col"}));
    EXPECT_EQ(site.value("select old_col from patient_chhistory"), "x");
    EXPECT_EQ(site.columns("patient_naewon").size(), 8);
    EXPECT_FALSE(site.columns("patient_naewon").contains("old_col"));
}

// The create and its key share one guard: when the create fails, the key is not tried.
TEST_F(PatientRecord, FailedCreateOfThePastHistoryTriesNoKey) {
    site.exec("create view patient_chhistory as select bpt_ptno as rph_ptno from patient where 1 = 0");
    const int mark = site.mark();
    runBoxes({"chkPatPast"});
    const QStringList sent = site.sent(mark);
    EXPECT_TRUE(std::any_of(sent.begin(), sent.end(), [](const QString& s) {
        return s.startsWith("create table \"DBA\".\"patient_chhistory\"");
    }));
    for (const QString& sql : sent) EXPECT_FALSE(sql.contains("patient_fk")) << sql.toStdString();
}

}  // namespace
