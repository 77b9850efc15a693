// The runner's own reference-code blocks: 2009 disease codes, department short names,
// special claim codes and the 2010 V-codes.
#include "refcodes/code_reloads.h"

#include "refcodes/sang_site.h"

#include <gtest/gtest.h>

namespace {

using testing_support::SangSite;

// Decodes a UTF-8 literal into a QString so the Korean captions and warnings compare equal to the
// strings the form and site hold.
QString u(const char* s) { return QString::fromUtf8(s); }

// With both 2009 files present, one run of the box must give no warnings, a 15-column ysang table
// with 7 rows, and its index. Own codes then take their validity from the list: S-N180 also gets a
// deletion date, and S-NONE, whose code matches nothing, loses its validity dates.
TEST(CodeReloads, Sang2009ReloadsCarriesValidityAndAssigns) {
    SangSite site;
    site.sampleFile("ysang20090101.dat");
    site.sampleFile("sangvcode20090101.dat");
    site.run("INSERT INTO selfsang (bss_code, bss_edi, bss_perdate1, bss_deldate) VALUES ('S-NONE', 'NONE', '1', '2')");
    site.run("INSERT INTO selfsang (bss_code, bss_edi) VALUES ('S-N180', 'N180')");
    // Remembers the current end of the sent-statement log, so sent(since) returns only what this
    // run issued and not the inserts above.
    const int since = site.mark();
    site.runBoxes({"chkSang2009"});
    EXPECT_TRUE(site.warnings().isEmpty());
    EXPECT_EQ(site.columns("ysang").size(), 15);
    EXPECT_EQ(site.value("SELECT count(*) FROM ysang"), "7");
    EXPECT_EQ(site.value("SELECT count(*) FROM sysindexes WHERE iname = 'ysang_idx1'"), "1");
    // The index comes after the load.
    const QStringList sent = site.sent(since);
    // Each index stays -1 until its statement is seen. The check fails both when either statement
    // is missing and when the index statement comes before the load.
    int load = -1, index = -1;
    for (int i = 0; i < sent.size(); ++i) {
        if (sent[i].startsWith("load table ysang ")) load = i;
        if (sent[i].startsWith("CREATE INDEX \"ysang_idx1\"")) index = i;
    }
    EXPECT_TRUE(load >= 0 && index > load);

    EXPECT_EQ(site.rows("SELECT bss_perdate1, bss_perdate2, bss_deldate FROM selfsang WHERE bss_code = 'S-I420'"),
              QStringList{"19990101|99991231|"});
    EXPECT_EQ(site.rows("SELECT bss_perdate1, bss_perdate2, bss_deldate FROM selfsang WHERE bss_code = 'S-N180'"),
              QStringList{"19990101|99991231|20090101"});
    // The start dates '1' and '2' this row was inserted with come back as NULL, and its deletion
    // date comes back as the empty text, not NULL.
    EXPECT_EQ(site.rows("SELECT bss_perdate1, bss_perdate2, bss_deldate FROM selfsang WHERE bss_code = 'S-NONE'"),
              QStringList{"<null>|<null>|"});
    // Update_Vcode from the new tables.
    EXPECT_EQ(site.national("I420"), "V127|<null>");
    EXPECT_EQ(site.national("E700", u("고전적 페닐케톤뇨증")), "V123|Y");
    EXPECT_EQ(site.f().lbl_info.caption, u("청구상병테이블 작업을 진행중 입니다. "));
    // The one-click label must carry the same caption as the info label.
    EXPECT_EQ(site.f().lblOneJackup.caption, site.f().lbl_info.caption);
}

// Without ysang20090101.dat, the box warns and the runner's end box names the file. ysang keeps
// the 23 rows the site already had, and own codes keep their dates. The V-code file is still
// loaded, and assignment still runs.
TEST(CodeReloads, Sang2009WithoutItsFileLeavesTheCodesButStillReloadsAndAssigns) {
    SangSite site;
    site.sampleFile("sangvcode20090101.dat");
    // Snapshot taken before the run, so the comparison below proves that no validity was
    // rewritten.
    const QStringList selfsang = site.rows("SELECT bss_code, bss_perdate1, bss_perdate2, bss_deldate FROM selfsang");
    site.runBoxes({"chkSang2009"});
    EXPECT_EQ(site.warnings(),
              (QStringList{u("ysang 관련된 파일이 없습니다."), SangSite::runnerUndone({"ysang20090101.dat"})}));
    EXPECT_EQ(site.value("SELECT count(*) FROM ysang"), "23");
    EXPECT_EQ(site.rows("SELECT bss_code, bss_perdate1, bss_perdate2, bss_deldate FROM selfsang"), selfsang);
    EXPECT_EQ(site.value("SELECT count(*) FROM sangvcode"), "1");
    // E701 gets no V-code, so the first field is empty.
    EXPECT_EQ(site.national("E701", u("이름가")), "|<null>");
}

// Where a run that ended has loaded the 2011 list, the 2009 list and the validity the own codes
// would take from it stay out; the V-code tables still follow.
TEST(CodeReloads, Sang2009KeepsA2011ListLoadedByARunThatEnded) {
    // row is spliced whole into the VALUES list of the utilmngr insert. kept says whether ysang
    // and selfsang must come out unchanged; a row whose end time is empty stands for a run that
    // never ended, so the 2009 load goes ahead.
    const struct {
        const char* row;   // the run-log row of a 2011 load
        bool kept;
    } cases[] = {
        {"'20110101', '20', 1, '20110101 09:00:00', '20110101 09:30:00'", true},   // the 2011-01 one-click
        {"'20110207', '25', 1, '20110207 09:00:00', '20110207 09:30:00'", true},   // the 2011-02 tool
        {"'20110101', '20', 1, '20110101 09:00:00', ''", false},                   // stopped
    };
    for (const auto& c : cases) {
        SangSite site;
        site.sampleFile("ysang20090101.dat");
        site.sampleFile("sangvcode20090101.dat");
        site.run("INSERT INTO selfsang (bss_code, bss_edi, bss_perdate1) VALUES ('S-K358', 'K358', '20110101')");
        site.run(QStringLiteral("INSERT INTO utilmngr (one_verdate, one_vergubun, one_verseq, one_actstdate, "
                                "one_acteddate) VALUES (%1)").arg(QLatin1String(c.row)));
        const QStringList ysang = site.rows("SELECT byb_seq, byb_code, byb_perdate1, byb_perdate2 FROM ysang");
        const QStringList own = site.rows("SELECT bss_code, bss_perdate1, bss_perdate2, bss_deldate FROM selfsang");
        site.runBoxes({"chkSang2009"});
        EXPECT_TRUE(site.warnings().isEmpty()) << c.row;
        // Compares the rows for equality and checks the result against kept, so a single
        // expectation covers both the kept and the replaced outcome.
        EXPECT_EQ(site.rows("SELECT byb_seq, byb_code, byb_perdate1, byb_perdate2 FROM ysang") == ysang, c.kept) << c.row;
        EXPECT_EQ(site.rows("SELECT bss_code, bss_perdate1, bss_perdate2, bss_deldate FROM selfsang") == own, c.kept)
            << c.row;
        // In every case the V-code table is reloaded to its single sample row, whatever happens to
        // ysang.
        EXPECT_EQ(site.value("SELECT count(*) FROM sangvcode"), "1") << c.row;
    }
}

// 7AO is inserted with an empty short name and must come out as URO. The other rows must still
// hold their short names, and the info caption must stay empty.
TEST(CodeReloads, JinkwaShortNames) {
    SangSite site;
    site.run("INSERT INTO yjinkwa VALUES ('7AO', '비뇨기과', '')");
    site.runBoxes({"chkJinkwa"});
    EXPECT_EQ(site.rows("SELECT bjk_kwa, bjk_snm FROM yjinkwa ORDER BY bjk_kwa"),
              QStringList({"7AA|IM", "7AB|NEURO", "7AO|URO", "7ZZ|ETC"}));
    EXPECT_EQ(site.f().lbl_info.caption, QString());
}

TEST(CodeReloads, JinkwaWithoutShortNameColumnEndsTheRun) {
    SangSite site;
    // Removes the short-name column; runBoxes must let the resulting exception escape instead of
    // catching it.
    site.run("ALTER TABLE yjinkwa DELETE bjk_snm");
    EXPECT_THROW(site.runBoxes({"chkJinkwa"}), std::exception);
}

// Each file reloads its own table, and both tables get a two-column primary key.
TEST(CodeReloads, SpeccodeReloadsBothTables) {
    SangSite site;
    site.sampleFile("specode.dat");
    site.sampleFile("errorinfo.dat");
    site.runBoxes({"chkSpeccode"});
    EXPECT_TRUE(site.warnings().isEmpty());
    EXPECT_EQ(site.rows("SELECT bsp_code, bsp_gubun, bsp_name FROM specode"), QStringList{u("JT001|1|특정기호")});
    EXPECT_EQ(site.rows("SELECT * FROM errorinfo"), QStringList{u("A01|01|청구 오류 예시")});
    EXPECT_EQ(site.primaryKey("specode"), QStringList({"bsp_code", "bsp_gubun"}));
    EXPECT_EQ(site.primaryKey("errorinfo"), QStringList({"cei_errno", "cei_gu"}));
}

TEST(CodeReloads, VCode2010ReloadsAndAssigns) {
    SangSite site;
    site.sampleFile("vcode201001.dat");
    site.runBoxes({"chk_VCode2010"});
    EXPECT_TRUE(site.warnings().isEmpty());
    // The 2010 load narrows bvc_s1 to four characters.
    EXPECT_EQ(site.columnType("vcode", "bvc_s1"), "varchar(4)");
    EXPECT_EQ(site.national("I425"), "V127|<null>");
    EXPECT_EQ(site.national("G700"), "V194|<null>");
    EXPECT_EQ(site.f().lbl_info.caption, u("vcode테이블을 생성중입니다."));
    // This box mirrors its caption on the tool label and leaves the one-click label empty.
    EXPECT_EQ(site.f().lblToolJackup.caption, site.f().lbl_info.caption);
    EXPECT_EQ(site.f().lblOneJackup.caption, QString());
}

// Running both boxes derives V-codes twice. D560 only gets V232 if the second pass, which reads
// the 2010 vcode table, replaces the first pass's results.
TEST(CodeReloads, BothDiseaseBoxesDeriveTwiceTheSecondTimeFromTheNewVcode) {
    SangSite site;
    site.sampleFile("ysang20090101.dat");
    site.sampleFile("sangvcode20090101.dat");
    site.sampleFile("vcode201001.dat");
    site.runBoxes({"chkSang2009", "chk_VCode2010"});
    EXPECT_EQ(site.national("I420"), "V127|<null>");
    EXPECT_EQ(site.national("D560"), "V232|<null>");
    int clears = 0;
    // Counts the exact ysang clearing statement: once per box, so 2 in total.
    for (const QString& s : site.sent())
        if (s == "update ysang set byb_vcode = '' ") ++clears;
    EXPECT_EQ(clears, 2);
}

}  // namespace
