// The endoscopy tables, their permission rows, and the order-line keys of the ward use.
#include "tables/endoscopy.h"

#include "clinical_definitions.h"
#include "shell/runner.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using testing_support::SiteForm;

namespace {

// The site includes the clinical-support fixture. runBoxes ticks the given boxes, clicks once,
// then unticks them.
struct Endoscopy : ::testing::Test {
    SiteForm site{{"old_site.sql", "tables_jiwon_site.sql"}};
    form::TForm1& f = site.f();

    void runBoxes(std::initializer_list<const char*> boxes) {
        for (const char* b : boxes) f.setChecked(b, true);
        shell::btnAddTable2008Click(f);
        for (const char* b : boxes) f.setChecked(b, false);
    }
    // Texts of the error boxes the site's UI recorded, in the order shown.
    QStringList errors() {
        QStringList out;
        for (const auto& b : site.ui.boxes)
            if (b.type == platform::MsgType::Error) out << b.text;
        return out;
    }
    // One waiting entry and its order line for regno 7. They give the key tests a row the key
    // changes must keep.
    void addWork() {
        site.run("INSERT INTO waitendo (jnw_regno, jnw_kind, jnw_reg_date, jnw_ch_date, jnw_ptno, jnw_medroom, jnw_kwa, "
                 "jnw_ord_seq, jnw_ord_date, jnw_name, jnw_resno, jnw_yage, jnw_jo_gubun) VALUES (7, '01', '20111020', "
                 "'20111020', 'P7', '004', '02', 1, '20111020', 'n', '1', 40, '00')");
        site.run("INSERT INTO endoch (jnc_regno, jnc_ch_date, jnc_ord_seq, jnc_seq, jnc_code, jnc_edi_code, jnc_ch_seq) "
                 "VALUES (7, '20111020', 1, 1, 'E7611', 'E7611', 1)");
    }
    // The seven-pair key endoch must carry after the key change, against the three-pair key the
    // endoscopy box first makes.
    const QString wideKey = "endoch|waitendo_fk1|waitendo|jnc_ord_seq IS jnw_ord_seq,jnc_ch_date IS jnw_ch_date,"
                            "jnc_regno IS jnw_regno,jnc_medroom IS jnw_medroom,jnc_kwa IS jnw_kwa,"
                            "jnc_ord_date IS jnw_ord_date,jnc_time IS jnw_time";
    QStringList keys() {
        return site.rows("select foreign_tname || '|' || role || '|' || primary_tname || '|' || columns from sysforeignkeys "
                         "where foreign_tname = 'endoch'");
    }
};

TEST_F(Endoscopy, TablesKeysAndPermissionRows) {
    // The environment variable supplies the file name in both permission rows. It is unset right
    // after the run.
    qputenv("TAVIX_PGFILE_ENDO", "EndoSite.exe");
    const int mark = site.mark();
    runBoxes({"chkEndo"});
    qunsetenv("TAVIX_PGFILE_ENDO");
    testing_support::expectDefined(site, {"revendo", "waitendo", "endoch"});
    EXPECT_EQ(site.rows("select iname, colnames from sysindexes where tname = 'revendo'"),
              QStringList{"revendo_inx1|ren_date ASC,ren_ptno DESC"});
    EXPECT_EQ(keys(), QStringList{"endoch|waitendo_fk1|waitendo|jnc_regno IS jnw_regno,jnc_ch_date IS jnw_ch_date,"
                                  "jnc_ord_seq IS jnw_ord_seq"});
    EXPECT_EQ(site.rows("select * from pg_id where xpg_class = '28' order by xpg_sclass"),
              (QStringList{QStringLiteral("28|00|내시경실|내시경실/접수통계|EndoSite.exe|2"),
                           QStringLiteral("28|01||내시경실 환자 및 내역관리|EndoSite.exe|2")}));
    // The rows go in without a column list.
    EXPECT_EQ(site.sent(mark).filter(QRegularExpression("^insert into pg_id values \\(")).size(), 2);

    addWork();
    site.run("INSERT INTO revendo (ren_regno, ren_kind, ren_reg_date, ren_ch_date, ren_medroom, ren_kwa, ren_ord_seq, "
             "ren_name, ren_resno, ren_yage, ren_jo_gubun, ren_date) VALUES (7, '01', '20111020', '20111020', '004', "
             "'02', 1, 'n', '1', 40, '00', '20111027')");
    // A rerun with rows present may send no drop, CREATE or ALTER, must not add the class-28 rows
    // again, and must show no error.
    const int second = site.mark();
    runBoxes({"chkEndo"});
    EXPECT_TRUE(site.sent(second).filter(QRegularExpression("^(drop|CREATE|ALTER)")).isEmpty());
    EXPECT_EQ(site.value("select count(*) from pg_id where xpg_class = '28'"), "2");
    EXPECT_EQ(errors(), QStringList{});
}

TEST_F(Endoscopy, WardFieldsBeforeTheKeyChangeLeaveNoKeys) {
    runBoxes({"chkEndo"});
    addWork();
    // Without chk_ChgJiwonKey first, both key steps fail with an error box each. endoch is left
    // with no primary key and no foreign keys, but its row is kept and the four ward columns are
    // still added.
    runBoxes({"chkEndoAdd"});
    EXPECT_EQ(errors(), (QStringList{QStringLiteral("endoch 테이블 키생성 실패"), QStringLiteral("endoch 테이블 키생성 실패")}));
    EXPECT_TRUE(site.primaryKey("endoch").isEmpty());
    EXPECT_TRUE(keys().isEmpty());
    EXPECT_EQ(site.value("select count(*) from endoch"), "1");
    for (const char* c : {"jnc_cancel_date", "jnc_dose", "jnc_div", "jnc_day"})
        EXPECT_NE(site.columnType("endoch", c), "<missing>") << c;
}

// The runner's order on a fresh site: tables with their first key, the wide keys, then the
// endoscopy keys once more, all with the work kept.
TEST_F(Endoscopy, AfterTheKeyChangeTheWideKeysComeBackOnEveryRun) {
    // Every box the key change needs runs before the ward fixture and the work row are added.
    runBoxes({"chkEndo", "chkJiwon", "chkSight", "chkOpTable", "chkMuliInfo", "chkGumsaCo", "chkE1Sutak"});
    for (const QString& sql : testing_support::fixtureStatements("tables_ward_site.sql")) site.run(sql);
    addWork();
    // Two passes show that each run restores the eight-column primary key and the wide foreign key
    // without errors, and keeps the row's ward fields.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        runBoxes({"chk_ChgJiwonKey", "chkEndoAdd"});
        EXPECT_EQ(errors(), QStringList{});
        EXPECT_EQ(site.primaryKey("endoch").size(), 8);
        EXPECT_EQ(keys(), QStringList{wideKey});
        EXPECT_EQ(site.rows("select jnc_kwa, jnc_medroom, jnc_ord_date, jnc_time from endoch"),
                  QStringList{"02|004|20111020|9900"});
    }
    // The wide key still cascades deletes from waitendo to endoch.
    site.run("DELETE FROM waitendo");
    EXPECT_EQ(site.value("select count(*) from endoch"), "0");
}

}  // namespace
