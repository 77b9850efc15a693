// Deleted disease codes: the 2011 deletion with its run-log row, the M083 closing that the
// price conversion runs first, and the April 2011 correction.
#include "refcodes/sang_deletions.h"

#include "refcodes/sang_site.h"

#include <gtest/gtest.h>

namespace {

using testing_support::SangSite;

// Reads a UTF-8 literal into a QString, for the Korean names.
QString u(const char* s) { return QString::fromUtf8(s); }

// Seeds the national and own codes that each deletion step acts on: codes to be given
// replacements, M083 codes to be closed, and the April codes M2367 and S02520.
struct SangDeletions : ::testing::Test {
    SangSite site;
    void SetUp() override {
        site.script(u(R"(
INSERT INTO ysang (byb_code, byb_kwa, byb_name) VALUES ('M1300', '7AA', '다발관절염, 여러 부위');
INSERT INTO ysang (byb_code, byb_kwa, byb_name) VALUES ('C834', '7AA', '소세포 B세포 림프종');
INSERT INTO ysang (byb_code, byb_kwa, byb_name, byb_perdate1, byb_deldate) VALUES ('M763', '7AA', '옛 장경골 띠', '19990101', '20110101');
INSERT INTO ysang (byb_code, byb_kwa, byb_name, byb_perdate2, byb_deldate) VALUES ('M0830', '7AA', '연소성 다발관절염', '99991231', '');
INSERT INTO ysang (byb_code, byb_kwa, byb_name, byb_perdate2, byb_deldate) VALUES ('M0839', '7AA', '연소성 다발관절염, 상세불명', '99991231', '');
INSERT INTO ysang (byb_code, byb_kwa, byb_name, byb_perdate2, byb_deldate) VALUES ('M082', '7AA', '연소성 강직척추염', '99991231', '');
INSERT INTO ysang (byb_code, byb_kwa, byb_name, byb_perdate2, byb_deldate) VALUES ('M0840', '7AA', '소수관절형 연소성 관절염', '99991231', '');
INSERT INTO ysang (byb_code, byb_kwa, byb_name, byb_perdate1, byb_perdate2, byb_deldate) VALUES ('M2367', '7AA', '반월상연골 파열', '19990101', '20110101', '20110101');
INSERT INTO ysang (byb_code, byb_kwa, byb_name, byb_perdate2, byb_deldate) VALUES ('S02520', '7AA', '치아의 파절', '99991231', '');
INSERT INTO selfsang (bss_code, bss_edi) VALUES ('S-M1300', 'M1300');
INSERT INTO selfsang (bss_code, bss_edi) VALUES ('S-M1309', 'M1309');
INSERT INTO selfsang (bss_code, bss_edi) VALUES ('S-C834', 'C834');
INSERT INTO selfsang (bss_code, bss_edi, bss_perdate2, bss_deldate) VALUES ('S-M0830', 'M0830', '99991231', '');
INSERT INTO selfsang (bss_code, bss_edi, bss_perdate2, bss_deldate) VALUES ('S-M082', 'M082', '99991231', '');
INSERT INTO selfsang (bss_code, bss_edi, bss_perfect, bss_perdate1) VALUES ('S-M130', 'M130', '', '19990101');
INSERT INTO selfsang (bss_code, bss_edi, bss_perdate1, bss_perdate2, bss_deldate) VALUES ('S-M2367', 'M2367', '19990101', '20110101', '20110101');
INSERT INTO selfsang (bss_code, bss_edi, bss_perdate2, bss_deldate) VALUES ('S-S02520', 'S02520', '99991231', '');
)"));
    }
    // Returns the run-log row of 20110210 kind 90 as "seq|memo"; rows are joined with ';', so a
    // duplicate row would show.
    QString logRow() {
        return site.rows("SELECT one_verseq, one_memo FROM utilmngr WHERE one_verdate = '20110210' AND one_vergubun = '90'")
            .join(';');
    }
};

TEST_F(SangDeletions, Del2011RecordsReplacementsAddsCodesAndLogs) {
    site.runBoxes({"chkDelDaecode"});
    // Replacement codes, in both tables.
    EXPECT_EQ(site.value("SELECT byb_daecode FROM ysang WHERE byb_code = 'M1300'"), "M130");
    // C834's replacement is C8338, not a code derived from C834.
    EXPECT_EQ(site.value("SELECT byb_daecode FROM ysang WHERE byb_code = 'C834'"), "C8338");
    // Own codes are matched through bss_edi; the IS NOT NULL filter shows that only these three
    // own codes receive a replacement code.
    EXPECT_EQ(site.rows("SELECT bss_code, bss_daecode FROM selfsang WHERE bss_daecode IS NOT NULL ORDER BY bss_code"),
              QStringList({"S-C834|C8338", "S-M1300|M130", "S-M1309|M130"}));

    // The 39 added national codes.
    const QStringList added = site.rows(
        "SELECT byb_code, byb_kwa, byb_lkind, byb_mkind, byb_vcode, byb_sex, byb_perfect, byb_perdate1, "
        "byb_perdate2, byb_deldate FROM ysang WHERE byb_kwa = '7AA' AND byb_lkind = '13' ORDER BY byb_seq");
    // The added rows are the ones with kwa 7AA and lkind 13, in byb_seq order; there must be
    // exactly 39 of them.
    ASSERT_EQ(added.size(), 39);
    EXPECT_EQ(added.first(), "M130|7AA|13|01|||Y|20110101|99991231|99991231");
    // Unlike M130 and M940, the added M763 row has no flag and its validity starts on 19990101;
    // the seeded M763 row stays beside it.
    EXPECT_TRUE(added.contains("M763|7AA|13|04||||19990101|99991231|99991231"));
    EXPECT_EQ(added.last(), "M940|7AA|13|05|||Y|20110101|99991231|99991231");
    EXPECT_EQ(site.rows("SELECT byb_name, byb_ename FROM ysang WHERE byb_code = 'M919' AND byb_lkind = '13'"),
              QStringList{u("상세불명의 고관절 및 골반의 연소성 골연골증|Juvenile osteochondrosis of hip and pelvis  unspecified")});

    // The exceptions on the national codes only.
    EXPECT_EQ(site.national("E700", u("고전적 페닐케톤뇨증")), "V123|Y");
    EXPECT_EQ(site.national("K999"), "|Y");
    EXPECT_EQ(site.own("E700"), "|");

    EXPECT_EQ(logRow(), u("1|상병 삭제코드 보정"));
    // The log row is stamped with an end date once the run finishes.
    EXPECT_FALSE(site.value("SELECT one_acteddate FROM utilmngr WHERE one_verdate = '20110210'").isEmpty());
}

// A second run changes neither table and adds no second log row; the sequence stays 1.
TEST_F(SangDeletions, Del2011SecondRunChangesNothing) {
    site.runBoxes({"chkDelDaecode"});
    const QStringList ysang = site.rows("SELECT * FROM ysang ORDER BY byb_seq");
    const QStringList selfsang = site.rows("SELECT * FROM selfsang ORDER BY bss_code");
    site.runBoxes({"chkDelDaecode"});
    EXPECT_EQ(site.rows("SELECT * FROM ysang ORDER BY byb_seq"), ysang);
    EXPECT_EQ(site.rows("SELECT * FROM selfsang ORDER BY bss_code"), selfsang);
    EXPECT_EQ(logRow(), u("1|상병 삭제코드 보정"));
}

// Without bss_daecode the run throws after writing its log row, before any replacement code or
// added code goes in.
TEST_F(SangDeletions, Del2011WithoutDaecodeStopsAfterItsLogRow) {
    site.run("ALTER TABLE selfsang DELETE bss_daecode");
    EXPECT_THROW(site.runBoxes({"chkDelDaecode"}), std::exception);
    EXPECT_EQ(site.value("SELECT count(*) FROM utilmngr WHERE one_verdate = '20110210'"), "1");
    EXPECT_EQ(site.value("SELECT byb_daecode FROM ysang WHERE byb_code = 'N180'"), "<no row>");
    EXPECT_EQ(site.value("SELECT count(*) FROM ysang WHERE byb_code = 'M130'"), "0");
}

// A code that is not in ysang is ignored without error.
TEST_F(SangDeletions, UpdateDaecodeOfAnUnknownCodeChangesNothing) {
    const QStringList before = site.rows("SELECT * FROM ysang ORDER BY byb_seq");
    EXPECT_NO_THROW(refcodes::Update_Daecode(site.f(), "NOPE1", "NOPE"));
    EXPECT_EQ(site.rows("SELECT * FROM ysang ORDER BY byb_seq"), before);
}

// Only M0830 and M0839 are closed: the delete date is 20111007 and validity ends the day before;
// M082 and M0840 stay open, and only the own code S-M0830 follows.
TEST_F(SangDeletions, Del20111007ClosesTheM083CodesOnly) {
    // S-M766 shows the first step: it becomes flagged and valid from 20110101.
    site.run("INSERT INTO selfsang (bss_code, bss_edi, bss_perfect, bss_perdate1) VALUES ('S-M766', 'M766', '', '19990101')");
    refcodes::Del_Sang20111007(site.f());
    const QStringList closedNational = site.rows("SELECT byb_code, byb_deldate, byb_perdate2 FROM ysang "
                                                 "WHERE byb_code LIKE 'M08%' ORDER BY byb_code");
    EXPECT_EQ(closedNational,
              QStringList({"M082||99991231", "M0830|20111007|20111006", "M0839|20111007|20111006", "M0840||99991231"}));
    EXPECT_EQ(site.rows("SELECT bss_code, bss_deldate, bss_perdate2 FROM selfsang WHERE bss_edi LIKE 'M08%' "
                        "ORDER BY bss_code"),
              QStringList({"S-M082||99991231", "S-M0830|20111007|20111006"}));
    // Its first step: the 51 codes complete; its last: the 2011 V-codes.
    EXPECT_EQ(site.rows("SELECT bss_perfect, bss_perdate1, bss_perdate2 FROM selfsang WHERE bss_code = 'S-M766'"),
              QStringList{"Y|20110101|99991231"});
    // The last step sets the 2011 V-codes on national rows and leaves their flag null.
    EXPECT_EQ(site.national("G700"), "V193|<null>");
    EXPECT_EQ(site.national("Z999"), "V888|<null>");

    const QStringList ysang = site.rows("SELECT * FROM ysang ORDER BY byb_seq");
    const QStringList selfsang = site.rows("SELECT * FROM selfsang ORDER BY bss_code");
    // A second call leaves both tables as they were and shows no box.
    refcodes::Del_Sang20111007(site.f());
    EXPECT_EQ(site.rows("SELECT * FROM ysang ORDER BY byb_seq"), ysang);
    EXPECT_EQ(site.rows("SELECT * FROM selfsang ORDER BY bss_code"), selfsang);
    EXPECT_TRUE(site.ui.boxes.empty());
}

// A missing sangvcode surfaces to the caller as db::Error, and M0830's closing from an earlier
// step stays in place.
TEST_F(SangDeletions, Del20111007ErrorsReachTheCaller) {
    site.run("DROP TABLE sangvcode");
    EXPECT_THROW(refcodes::Del_Sang20111007(site.f()), db::Error);
    EXPECT_EQ(site.value("SELECT byb_deldate FROM ysang WHERE byb_code = 'M0830'"), "20111007");
}

TEST_F(SangDeletions, April2011Correction) {
    // The key is dropped first, so the check shows that the run restores bas_code as the primary
    // key and widens it to varchar(7).
    site.run("ALTER TABLE adrg_sang DELETE PRIMARY KEY");
    site.runBoxes({"chkSang20110420"});
    EXPECT_EQ(site.columnType("adrg_sang", "bas_code"), "varchar(7)");
    EXPECT_EQ(site.primaryKey("adrg_sang"), QStringList{"bas_code"});
    EXPECT_EQ(site.rows("SELECT * FROM adrg_sang ORDER BY bas_code"),
              QStringList({u("A000|1|콜레라"), u("A4180|2|장구균에 의한 패혈증"), u("A4188|2|기타 명시된 패혈증")}));
    // M2367 is reopened: its delete date is cleared and its validity runs from 20110501, on both
    // the national and the own row.
    EXPECT_EQ(site.rows("SELECT byb_deldate, byb_perdate1, byb_perdate2 FROM ysang WHERE byb_code = 'M2367'"),
              QStringList{"|20110501|99991231"});
    EXPECT_EQ(site.rows("SELECT bss_deldate, bss_perdate1, bss_perdate2 FROM selfsang WHERE bss_edi = 'M2367'"),
              QStringList{"|20110501|99991231"});
    // S02520 gets delete date 20110501 while its validity stays open.
    EXPECT_EQ(site.rows("SELECT byb_deldate, byb_perdate2 FROM ysang WHERE byb_code = 'S02520'"),
              QStringList{"20110501|99991231"});
    EXPECT_EQ(site.rows("SELECT bss_deldate, bss_perdate2 FROM selfsang WHERE bss_edi = 'S02520'"),
              QStringList{"20110501|99991231"});

    // A second run: the key refuses the two rows again, quietly.
    site.runBoxes({"chkSang20110420"});
    // On the second run the key refuses the two rows again without any warning, so adrg_sang still
    // holds three rows.
    EXPECT_EQ(site.value("SELECT count(*) FROM adrg_sang"), "3");
    EXPECT_EQ(site.warnings(), QStringList());
}

}  // namespace
