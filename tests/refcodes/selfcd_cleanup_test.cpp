// Clean-up of own fee codes that no order line uses, through the runner's box.
#include "refcodes/selfcd_cleanup.h"

#include "shell/runner.h"
#include "support/site_form.h"

#include <gtest/gtest.h>

using testing_support::SiteForm;

namespace {

class SelfcdCleanup : public ::testing::Test {
protected:
    SelfcdCleanup() {
        site.run("CREATE TABLE cich2007 (ici_regno varchar(10) NOT NULL, ici_seq smallint NOT NULL, "
                 "ici_code varchar(10) NULL, ici_edi_code varchar(10) NULL, ici_gubun2 varchar(1) NULL, "
                 "PRIMARY KEY (ici_regno, ici_seq))");
        // code, claim code, kind, validity rows
        ownCode("USED08", "E1", "1", 2);     // ordered in 2008 outpatient lines, in lower case
        ownCode("OTHEREDI", "E2", "1", 2);   // ordered only under another claim code
        ownCode("IN07", "E3", "1", 1);       // only in 2007 inpatient lines, which are not consulted
        ownCode("IN09", "E4", "1", 1);       // 2009 inpatient lines
        ownCode("DRUG", "E5", "3", 1);       // never used, but a drug
        ownCode("MAT", "E6", "5", 1);
        ownCode("KIND2", "E7", "1", 1);      // ordered only in a line of kind "2"
        line("ocswch2008", "owc", "used08", "E1", "1");
        line("ocswch2009", "owc", "OTHEREDI", "E9", "1");
        line("cich2007", "ici", "IN07", "E3", "1");
        line("cich2009", "ici", "IN09", "E4", "1");
        line("ocswch2007", "owc", "KIND2", "E7", "2");
    }
    void ownCode(const QString& code, const QString& edi, const QString& kind, int periods) {
        for (int i = 0; i < periods; ++i) {
            const QString fdate = QStringLiteral("20%1").arg(QString::number(i + 1).rightJustified(2, '0')) + "0101";
            site.run("INSERT INTO selfcd (bsc_code, bsc_fdate, bsc_edi, bsc_gubun2) VALUES (?, ?, ?, ?)",
                     {code, fdate, edi, kind});
            site.run("INSERT INTO selfcd_danga (bcd_code, bcd_edi, bcd_date, bcd_danga) VALUES (?, ?, ?, 100)",
                     {code, edi, fdate});
        }
    }
    void line(const QString& table, const QString& p, const QString& code, const QString& edi, const QString& kind) {
        static int regno = 0;
        site.run(QStringLiteral("INSERT INTO %1 (%2_regno, %2_seq, %2_code, %2_edi_code, %2_gubun2) VALUES (?, 1, ?, ?, ?)")
                     .arg(table, p),
                 {QString::number(++regno), code, edi, kind});
    }
    void runBox() {
        f.setChecked("chkSelfcdDel", true);
        shell::btnAddTable2008Click(f);
        f.setChecked("chkSelfcdDel", false);
    }
    QStringList codes(const QString& table = "selfcd") {
        return site.column("SELECT DISTINCT bsc_code FROM " + table + " ORDER BY bsc_code");
    }
    QStringList priced() { return site.column("SELECT DISTINCT bcd_code FROM selfcd_danga ORDER BY bcd_code"); }
    QStringList all(const QString& table) { return site.rows("SELECT * FROM " + table + " ORDER BY 1, 2, 3"); }

    SiteForm site{{"old_site.sql", "refcodes_selfcd.sql"}};
    form::TForm1& f = site.f();
};

TEST_F(SelfcdCleanup, UnusedFeeCodesGoAfterFullBackupsAndUsedOnesStay) {
    const QStringList selfcd = all("selfcd");
    const QStringList danga = all("selfcd_danga");
    runBox();
    const QStringList kept = {"DRUG", "IN09", "MAT", "USED08"};
    EXPECT_EQ(codes(), kept);
    EXPECT_EQ(priced(), kept);
    // The copies hold every row of both tables as they were, with their keys.
    EXPECT_EQ(all("bak_selfcd"), selfcd);
    EXPECT_EQ(all("bak_selfcd_danga"), danga);
    EXPECT_EQ(site.primaryKey("bak_selfcd"), (QStringList{"bsc_code", "bsc_fdate"}));
    EXPECT_EQ(site.columns("bak_selfcd"), site.columns("selfcd"));
    EXPECT_THROW(site.run("SELECT * FROM selfcode_use_view"), std::exception);
    EXPECT_THROW(site.run("SELECT * FROM selfcode_use_view2"), std::exception);

    // A second run deletes nothing more and keeps the first copies as they are.
    runBox();
    EXPECT_EQ(codes(), kept);
    EXPECT_EQ(all("bak_selfcd"), selfcd);
    EXPECT_EQ(all("bak_selfcd_danga"), danga);
}

// After the first clean-up the site goes on: a later release adds a column, a kept code
// changes, a new own code that no order line uses is added. A rerun deletes only the new code
// and adds it, with the new column, to the first copies, which keep every row they had.
TEST_F(SelfcdCleanup, ARerunKeepsTheFirstCopiesAndAddsWhatItDeletes) {
    const QStringList selfcd = all("selfcd");
    const QStringList danga = all("selfcd_danga");
    runBox();
    const QStringList backupColumns = site.columns("bak_selfcd");
    site.run("ALTER TABLE selfcd ADD bsc_later varchar(4) NULL DEFAULT 'L'");
    site.run("UPDATE selfcd SET bsc_name = 'changed' WHERE bsc_code = 'USED08'");
    ownCode("NEW10", "E8", "1", 1);
    site.run("UPDATE selfcd SET bsc_later = 'N' WHERE bsc_code = 'NEW10'");

    runBox();
    EXPECT_EQ(codes(), (QStringList{"DRUG", "IN09", "MAT", "USED08"}));
    EXPECT_EQ(site.columns("bak_selfcd"), backupColumns + QStringList{"bsc_later"});
    QStringList firstRows;   // the first copy's rows, the added column empty
    for (const QString& row : selfcd) firstRows << row + "|<null>";
    EXPECT_EQ(site.rows("SELECT * FROM bak_selfcd WHERE bsc_code <> 'NEW10' ORDER BY 1, 2, 3"), firstRows);
    EXPECT_EQ(site.rows("SELECT bsc_fdate, bsc_edi, bsc_later FROM bak_selfcd WHERE bsc_code = 'NEW10'"),
              QStringList{"20010101|E8|N"});
    EXPECT_EQ(site.rows("SELECT * FROM bak_selfcd_danga WHERE bcd_code <> 'NEW10' ORDER BY 1, 2, 3"), danga);
    EXPECT_EQ(site.rows("SELECT bcd_edi, bcd_date, bcd_danga FROM bak_selfcd_danga WHERE bcd_code = 'NEW10'"),
              QStringList{"E8|20010101|100"});

    // A rerun that deletes nothing changes nothing.
    const QStringList backup = all("bak_selfcd"), backupDanga = all("bak_selfcd_danga");
    runBox();
    EXPECT_EQ(all("bak_selfcd"), backup);
    EXPECT_EQ(all("bak_selfcd_danga"), backupDanga);
    EXPECT_EQ(site.columns("bak_selfcd"), backupColumns + QStringList{"bsc_later"});
}

// A rerun whose additions the backup refuses ends before anything is deleted.
TEST_F(SelfcdCleanup, ABackupThatRefusesTheRowsToDeleteEndsTheRunBeforeAnyDelete) {
    runBox();
    site.run("ALTER TABLE bak_selfcd_danga MODIFY bcd_mngrno varchar(1)");
    ownCode("NEW10", "E8", "1", 1);
    site.run("UPDATE selfcd_danga SET bcd_mngrno = '123' WHERE bcd_code = 'NEW10'");
    const QStringList selfcd = all("selfcd"), danga = all("selfcd_danga");
    f.setChecked("chkSelfcdDel", true);
    EXPECT_THROW(shell::btnAddTable2008Click(f), std::exception);
    EXPECT_EQ(all("selfcd"), selfcd);
    EXPECT_EQ(all("selfcd_danga"), danga);
}

TEST_F(SelfcdCleanup, WithoutAnOrderTableNothingIsDeleted) {
    site.run("DROP TABLE ocswch2007");
    const QStringList selfcd = all("selfcd");
    runBox();
    EXPECT_EQ(all("selfcd"), selfcd);
    EXPECT_EQ(all("bak_selfcd"), selfcd);
    EXPECT_EQ(priced().size(), 7);
    EXPECT_THROW(site.run("SELECT * FROM selfcode_use_view"), std::exception);
    EXPECT_THROW(site.run("SELECT * FROM selfcode_use_view2"), std::exception);
}

// A copy stopped between its making and its filling is never taken for the kept one: the empty
// copy an older build left is made again whole, and a half-filled work copy is replaced.
TEST_F(SelfcdCleanup, ACopyStoppedHalfWayIsMadeAgainWhole) {
    const QStringList selfcd = all("selfcd"), danga = all("selfcd_danga");
    site.run(refcodes::CopyCreateText(f.qry_Field, "selfcd", "bak_selfcd"));
    site.run(refcodes::CopyCreateText(f.qry_Field, "selfcd_danga", "bak_selfcd_danga_part"));
    site.run("INSERT INTO bak_selfcd_danga_part SELECT * FROM selfcd_danga WHERE bcd_code = 'DRUG'");
    runBox();
    EXPECT_EQ(all("bak_selfcd"), selfcd);
    EXPECT_EQ(all("bak_selfcd_danga"), danga);
    EXPECT_THROW(site.run("SELECT * FROM bak_selfcd_danga_part"), std::exception);
    EXPECT_THROW(site.run("SELECT * FROM bak_selfcd_part"), std::exception);
}

TEST_F(SelfcdCleanup, AFailedCopyEndsTheRunBeforeAnyDelete) {
    site.run("DROP TABLE selfcd_danga");
    const QStringList selfcd = all("selfcd");
    f.setChecked("chkSelfcdDel", true);
    EXPECT_THROW(shell::btnAddTable2008Click(f), std::exception);
    EXPECT_EQ(all("selfcd"), selfcd);
    EXPECT_EQ(all("bak_selfcd"), selfcd);
}

}  // namespace
