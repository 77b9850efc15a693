// The global temporary work tables of the claim aggregation and of the family register.
#include "tables/temp_work_tables.h"

#include "fixtures/site_fixture.h"
#include "server/server.h"
#include "shell/runner.h"

#include <gtest/gtest.h>

using testing_support::Site;

namespace {

struct Table {
    const char* name;
    int columns;
    const char* first;
    const char* last;
};

const Table kAggregation[] = {
    {"tmpcib1", 21, "icb_regno", "icb_tmp3"},     {"tmpcich", 72, "ici_regno", "ici_tmp9"},
    {"tmpocswb1", 23, "owb_regno", "owb_tmp3"},   {"tmpocswch", 85, "owc_regno", "owc_via_time"},
    {"tmpchmt", 37, "omt_pub_date", "omt_duplicate"}, {"tmchdt", 26, "odt_pub_date", "odt_duplicate"},
};

struct TempWorkTables : ::testing::Test {
    Site site;
    form::TForm1& f = site.f();

    void runBoxes(std::initializer_list<const char*> boxes) {
        for (const char* b : boxes) f.setChecked(b, true);
        shell::btnAddTable2008Click(f);
        for (const char* b : boxes) f.setChecked(b, false);
    }
    // Outcomes of the task's statements sent since `mark`, as "<text up to its first '('> ok|failed";
    // the table tests and the runner's log lines are left out.
    QStringList outcomes(int mark) {
        QStringList out;
        const auto log = server::statementLog();
        for (int i = mark; i < log.size(); ++i) {
            const QString head = log[i].sql.section('\n', 0, 0).section('(', 0, 0).trimmed();
            if (head.startsWith("select", Qt::CaseInsensitive) || head.contains("utilmngr")) continue;
            out << head + (log[i].ok ? " ok" : " failed");
        }
        return out;
    }
    QString tableType(const QString& t) {
        return site.rows("SELECT table_type FROM systable WHERE table_name = ?", {t}).value(0);
    }
};

TEST_F(TempWorkTables, AggregationTablesAreCreatedWithTheirTexts) {
    QStringList captions;
    site.ui.onProcessMessages = [&] {
        if (captions.value(captions.size() - 1) != f.lbl_info.caption) captions << f.lbl_info.caption;
    };
    runBoxes({"chkTmpsh"});
    site.ui.onProcessMessages = nullptr;
    EXPECT_EQ(f.lblOneJackup.caption, f.lbl_info.caption);
    EXPECT_EQ(f.lblToolJackup.caption, f.lbl_info.caption);

    for (const Table& t : kAggregation) {
        SCOPED_TRACE(t.name);
        const QStringList cols = site.columns(t.name);
        EXPECT_EQ(cols.size(), t.columns);
        EXPECT_EQ(cols.value(0), t.first);
        EXPECT_EQ(cols.value(cols.size() - 1), t.last);
        EXPECT_EQ(tableType(t.name), "GBL TEMP");
    }
    EXPECT_EQ(site.rows("SELECT colnames FROM sysindexes WHERE iname = 'tmpocswch_idx1'").size(), 1);
    EXPECT_EQ(captions, (QStringList{QString::fromUtf8("년단위 집계를 위한 입원상병정보 작업을 진행중 입니다. "),
                                     QString::fromUtf8("년단위 집계를 위한 입원처방정보 작업을 진행중 입니다. "),
                                     QString::fromUtf8("년단위 집계를 위한 외래상병정보 작업을 진행중 입니다. "),
                                     QString::fromUtf8("년단위 집계를 위한 외래처방정보 작업을 진행중 입니다. "),
                                     QString::fromUtf8("년단위 집계를 위한 외래처방전 작업을 진행중 입니다. ")}));
    // The prescription head's key takes a nullable column; the defaults fill in.
    site.run("INSERT INTO tmpchmt (omt_pub_date, omt_pub_seq, omt_mngrno, omt_ch_gubun) VALUES ('20110101', '00001', '1', 'A')");
    EXPECT_EQ(site.rows("SELECT omt_duplicate FROM tmpchmt"), QStringList{""});
    EXPECT_EQ(site.ui.count(platform::MsgType::Error), 0);
}

TEST_F(TempWorkTables, EveryRunRebuildsTablesOtherConnectionsFilled) {
    runBoxes({"chkTmpsh"});
    // Rows of another connection are not the tool's: the table tests empty, yet while that
    // connection uses it the server refuses its drop, as the server prevents it, and that is no
    // refusal a guarded step passes over: the run ends naming the table, which stays as it is
    // with that connection's rows. Once that connection ended, the table is rebuilt.
    auto other = server::Connection::connect(db::defaultSettings().databaseFile, "dba", Site::password());
    other->execute("INSERT INTO tmpcib1 (icb_regno, icb_kind, icb_reg_date, icb_ch_date, icb_ptno, icb_medroom, icb_kwa, "
                   "icb_seq, icb_code, icb_edi_code) VALUES (1, 'O', '20110101', '20110101', 'P1', '01', '01', 1, 'A', 'B')");
    f.setChecked("chkTmpsh", true);
    try {
        shell::btnAddTable2008Click(f);
        ADD_FAILURE() << "the run went on past a table another connection uses";
    } catch (const std::exception& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains("Table 'tmpcib1' is in use by another connection")) << e.what();
    }
    f.setChecked("chkTmpsh", false);
    EXPECT_EQ(other->execute("SELECT icb_ptno FROM tmpcib1").rows.value(0).value(0).toString(), "P1");
    other.reset();
    const int mark = site.mark();
    runBoxes({"chkTmpsh"});
    const QStringList sent = outcomes(mark);
    for (const Table& t : kAggregation) {
        EXPECT_TRUE(sent.contains(QString("drop table ") + t.name + " ok")) << t.name;
        EXPECT_TRUE(sent.contains(QString("CREATE GLOBAL TEMPORARY TABLE \"DBA\".\"") + t.name + "\" ok")) << t.name;
        EXPECT_EQ(site.columns(t.name).size(), t.columns);
    }
    EXPECT_TRUE(sent.contains("CREATE INDEX tmpocswch_idx1 ON DBA.tmpocswch ok"));

    // Rows the tool's own connection holds make the table count as in use: it is left alone.
    site.run("INSERT INTO tmchdt (odt_pub_date, odt_pub_seq, odt_ch_seq, odt_mngrno) VALUES ('20110101', '00001', 1, '1')");
    const int again = site.mark();
    runBoxes({"chkTmpsh"});
    EXPECT_FALSE(outcomes(again).contains("drop table tmchdt ok"));
    EXPECT_EQ(site.rows("SELECT odt_ch_seq FROM tmchdt"), QStringList{"1"});
}

TEST_F(TempWorkTables, FamilyTableIndexesAndFunctionOnEveryRun) {
    f.lbl_info.caption = "before";
    int mark = site.mark();
    runBoxes({"chkFamily"});
    EXPECT_EQ(outcomes(mark), (QStringList{"drop table tmpfam failed", "CREATE GLOBAL TEMPORARY TABLE \"DBA\".\"tmpfam\" ok",
                                           "CREATE INDEX tmpfam_idx1 ON DBA.tmpfam ok", "CREATE INDEX tmpfam_idx2 ON DBA.tmpfam ok",
                                           "drop function addtofamtemp failed", "create function addtofamtemp ok"}));
    EXPECT_EQ(f.lbl_info.caption, "before");
    EXPECT_EQ(site.columns("tmpfam"), (QStringList{"rtf_no", "rtf_ptno", "rtf_rel", "rtf_ptnm", "rtf_sex", "rtf_age",
                                                   "rtf_relnm", "rtf_father", "rtf_mother", "rtf_wife", "rtf_memo"}));
    EXPECT_EQ(tableType("tmpfam"), "GBL TEMP");

    // Second run: every step succeeds, nothing piles up.
    mark = site.mark();
    runBoxes({"chkFamily"});
    const QStringList second = outcomes(mark);
    EXPECT_EQ(second.size(), 6);
    EXPECT_TRUE(second.filter(" failed").isEmpty()) << second.join("; ").toStdString();
    EXPECT_EQ(site.rows("SELECT iname FROM sysindexes WHERE tname = 'tmpfam' ORDER BY iname"),
              (QStringList{"tmpfam_idx1", "tmpfam_idx2"}));
    EXPECT_EQ(site.ui.count(platform::MsgType::Error), 0);
}

}  // namespace
