// Consultations, physical examination certificates, electronic prescriptions and birth
// details, through their boxes.
#include "tables/clinical_records.h"

#include "support/table_shape.h"

#include <gtest/gtest.h>

using namespace testing_support;

namespace {

// Each test gets a fresh site built from the two SQL fixtures. f is the form the boxes are ticked
// on, and shapes maps each table name to the shape expected after creation.
struct ClinicalRecords : ::testing::Test {
    SiteForm site{{"old_site.sql", "runner_blocks_site.sql"}};
    form::TForm1& f = site.f();
    QMap<QString, QStringList> shapes = expectedShapes("runner_block_shapes.txt");
};

// Pairs a checkbox with the table it should create and the progress text it should show. The text
// keeps its trailing space so it matches the captions exactly.
struct Box {
    const char* box;
    const char* table;
    const char* text;
};

const Box kBoxes[] = {
    {"chkIpwon", "consult", "consult 작업을 진행중 입니다. "},
    {"chkSinche2008", "sinche2008", "신체검사서테이블 작업을 진행중 입니다. "},
    {"chkEcheinfo", "echeinfo", "전자처방전테이블 작업을 진행중 입니다. "},
    {"chkObgy", "obgy_info", "산부인과 출산관련정보(청구관련) 작업을 진행중 입니다. "},
};

// The hook snapshots all three captions on every message pump. The check at the end passes only
// if, at one moment, all three labels showed this box's text together.
TEST_F(ClinicalRecords, EachBoxCreatesItsTableWithItsTextAndASecondRunChangesNothing) {
    for (const Box& b : kBoxes) {
        SCOPED_TRACE(b.box);
        QStringList texts;
        site.ui.onProcessMessages = [&] { texts << f.lbl_info.caption + "|" + f.lblOneJackup.caption + "|" + f.lblToolJackup.caption; };
        runBoxes(f, {b.box});
        // The hook captures texts by reference, so it is cleared before texts goes out of scope;
        // later runs would otherwise write into a dead list.
        site.ui.onProcessMessages = nullptr;
        EXPECT_EQ(tableShape(site, b.table), shapes[b.table]);
        EXPECT_TRUE(indexesOf(site, b.table).isEmpty());
        const QString text = QString::fromUtf8(b.text);
        // The three texts are joined with "|", the same separator the hook uses.
        EXPECT_TRUE(texts.contains(text + "|" + text + "|" + text));
    }
    // Rows of every table keep the second run from touching any of them.
    site.run("insert into consult (oit_regno, oit_ptno, oit_reg_date, oit_medroom, oit_kwa, oit_seq, oit_consult_date, "
             "oit_name, oit_resno, oit_jogubun, oit_qua_seq, oit_jin_kind, oit_jin_time) "
             "values (10, 'P1', '20110101', '01', '01', 1, '20110102', '홍길동', '7001011234567', '11', 1, '1', '1')");
    // obi_seq is filled without being given (here 1), and the other three columns read back empty.
    site.run("insert into obgy_info (obi_regno, obi_kind, obi_reg_date) values (1, '01', '20110101')");
    EXPECT_EQ(site.rows("select obi_seq, obi_ch_date, obi_ptno, obi_jucnt from obgy_info"), QStringList{"1|||"});
    // Once each table holds rows, the runner must leave it alone. The snapshot and the filter on
    // sent statements catch any data change or any drop, CREATE or ALTER.
    const QStringList before = snapshot(site);
    const int mark = site.mark();
    runBoxes(f, {"chkIpwon", "chkObgy"});
    EXPECT_EQ(snapshot(site), before);
    EXPECT_TRUE(site.sent(mark).filter(QRegularExpression("^(drop|CREATE|ALTER) table", QRegularExpression::CaseInsensitiveOption))
                    .isEmpty());
}

// consult is keyed to ipwon. An insert for regno 99, which has no admission, is refused.
// Renumbering an admission from 10 to 11 carries over to its consultation, and deleting admissions
// removes their consultations.
TEST_F(ClinicalRecords, ConsultationsFollowTheirAdmission) {
    const int mark = site.mark();
    runBoxes(f, {"chkIpwon"});
    EXPECT_TRUE(site.sent(mark).filter(QRegularExpression("^drop table")).isEmpty());
    site.run("insert into consult (oit_regno, oit_ptno, oit_reg_date, oit_medroom, oit_kwa, oit_seq, oit_consult_date, "
             "oit_name, oit_resno, oit_jogubun, oit_qua_seq, oit_jin_kind, oit_jin_time) "
             "values (10, 'P1', '20110101', '01', '01', 1, '20110102', '홍길동', '7001011234567', '11', 1, '1', '1')");
    EXPECT_THROW(site.run("insert into consult (oit_regno, oit_ptno, oit_reg_date, oit_medroom, oit_kwa, oit_seq, "
                          "oit_consult_date, oit_name, oit_resno, oit_jogubun, oit_qua_seq, oit_jin_kind, oit_jin_time) "
                          "values (99, 'P9', '20110101', '01', '01', 1, '20110102', 'x', 'x', '11', 1, '1', '1')"),
                 std::exception);
    // The update cascades, so consult's regno reads 11; oit_result was never given and reads back
    // empty.
    site.run("update ipwon set oip_regno = 11");
    EXPECT_EQ(site.rows("select oit_regno, oit_result from consult"), QStringList{"11|"});
    site.run("delete from ipwon");
    EXPECT_TRUE(site.rows("select * from consult").isEmpty());
}

// With ipwon dropped, consult is still created in its full shape but without the foreign key. The
// bare insert for regno 99 therefore succeeds; the test fails only if it throws.
TEST_F(ClinicalRecords, WithoutAdmissionsConsultationsComeWithoutTheirKey) {
    site.run("drop table ipwon");
    runBoxes(f, {"chkIpwon"});
    EXPECT_EQ(tableShape(site, "consult"), shapes["consult"]);
    site.run("insert into consult (oit_regno, oit_ptno, oit_reg_date, oit_medroom, oit_kwa, oit_seq, oit_consult_date, "
             "oit_name, oit_resno, oit_jogubun, oit_qua_seq, oit_jin_kind, oit_jin_time) "
             "values (99, 'P9', '20110101', '01', '01', 1, '20110102', 'x', 'x', '11', 1, '1', '1')");
}

// An empty consult stays as it is; the other three are made afresh when empty and kept, whatever
// their columns, when they hold rows.
TEST_F(ClinicalRecords, EmptyTablesFollowTheirRule) {
    for (const Box& b : kBoxes) {
        SCOPED_TRACE(b.box);
        site.run(QStringLiteral("create table %1 (old_col varchar(5) not null, primary key (old_col))").arg(b.table));
        // odd records the one-column shape so it can be compared after each run.
        const QStringList odd = tableShape(site, b.table);
        runBoxes(f, {b.box});
        // In the empty case consult must keep odd, while the other three tables must be replaced
        // by their full expected shape.
        EXPECT_EQ(tableShape(site, b.table), QString(b.table) == "consult" ? odd : shapes[b.table]);

        site.run(QStringLiteral("drop table %1").arg(b.table));
        site.run(QStringLiteral("create table %1 (old_col varchar(5) not null, primary key (old_col))").arg(b.table));
        // With the single row 'X' present, every table, consult included, must keep odd and keep
        // its row.
        site.run(QStringLiteral("insert into %1 values ('X')").arg(b.table));
        runBoxes(f, {b.box});
        EXPECT_EQ(tableShape(site, b.table), odd);
        EXPECT_EQ(site.rows(QStringLiteral("select * from %1").arg(b.table)), QStringList{"X"});
        // Dropped so the next box in the loop, and later tests on the same site, start without it.
        site.run(QStringLiteral("drop table %1").arg(b.table));
    }
}

}  // namespace
