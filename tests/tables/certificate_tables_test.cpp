// The certificate table tasks, through their boxes.
#include "tables/certificate_tables.h"

#include "fixtures/site_fixture.h"
#include "shell/runner.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using testing_support::Site;

namespace {

// Ticking these four boxes before one runner call covers all nine certificate tables.
const QStringList kAllBoxes = {"chkDocu5", "chkVcodeJindan", "chkgunro_jindan", "chk_JangaeJin"};

// A new Site loaded from old_site.sql is built for each test.
struct CertificateTables : ::testing::Test {
    Site site{{"old_site.sql"}};
    form::TForm1& f = site.f();

    // The boxes are unticked again so a later call in the same test runs only the boxes it names.
    void runBoxes(const QStringList& boxes) {
        for (const QString& b : boxes) f.setChecked(b, true);
        shell::btnAddTable2008Click(f);
        for (const QString& b : boxes) f.setChecked(b, false);
    }
    // name|type|length|nulls|default of a column, from the catalogue.
    QString shape(const QString& table, const QString& column) {
        // Each row comes back as one text with columns joined by '|' and a null shown as <null>,
        // as in varchar|15|N|<null>; only the first row is used.
        const QStringList r = site.rows("SELECT coltype, length, nulls, default_value FROM syscolumns "
                                        "WHERE tname = ? AND cname = ?",
                                        {table, column});
        return r.isEmpty() ? QStringLiteral("<missing>") : r.first();
    }
    // Ordered by column position rather than sorted by name, so the key's column order is part of
    // what is compared.
    QStringList primaryKey(const QString& table) {
        return site.rows("SELECT c.column_name FROM syscolumn c, systable t WHERE c.table_id = t.table_id "
                         "AND t.table_name = ? AND c.pkey = 'Y' ORDER BY c.column_id",
                         {table});
    }
};

TEST_F(CertificateTables, FreshSiteGetsAllNineTablesKeyedByManagerAndSerial) {
    runBoxes(kAllBoxes);
    struct Case {
        const char* table;
        int columns;
        QStringList head;  // the first three columns, in order
        const char* last;
    } cases[] = {
        {"gumjinopi", 7, {"doc_mngrno", "doc_serial", "doc_ptno"}, "doc_recomm"},
        {"bojanggu_chebang", 49, {"doc_mngrno", "doc_serial", "doc_ptno"}, "doc_guipetc_g"},
        {"huyu2", 45, {"doc_mngrno", "doc_serial", "doc_ptno"}, "doc_kwanm"},
        {"e_vaccine", 42, {"doc_mngrno", "doc_serial", "doc_ptno"}, "doc_japanremark"},
        {"e_health", 48, {"doc_mngrno", "doc_serial", "doc_ptno"}, "doc_doctor"},
        {"jangae_jindan", 43, {"doc_mngrno", "doc_ptno", "doc_serial"}, "doc_kwanm"},
        {"vcodejindan", 44, {"doc_mngrno", "doc_serial", "doc_ptno"}, "doc_sin_rel"},
        {"gunro_jindan", 35, {"doc_mngrno", "doc_ptno", "doc_serial"}, "doc_kwanm"},
        {"jangae", 37, {"doc_mngrno", "doc_serial", "doc_ptno"}, "doc_jinhosname"},
    };
    // doc_ptno sits third in most tables but second in jangae_jindan and gunro_jindan, while every
    // key is still doc_mngrno then doc_serial.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        const QStringList cols = site.columns(c.table);
        EXPECT_EQ(cols.size(), c.columns);
        EXPECT_EQ(cols.mid(0, 3), c.head);
        // value(-1) gives an empty text when the table does not open and columns() answers
        // nothing, so the check fails instead of crashing.
        EXPECT_EQ(cols.value(cols.size() - 1), c.last);
        EXPECT_EQ(primaryKey(c.table), (QStringList{"doc_mngrno", "doc_serial"}));
        EXPECT_EQ(shape(c.table, "doc_ptno"), "varchar|15|N|<null>");
        EXPECT_TRUE(site.rows("SELECT iname FROM sysindexes WHERE tname = ?", {c.table}).isEmpty());
        EXPECT_TRUE(site.rows("SELECT * FROM " + QString(c.table)).isEmpty());
    }
    // An error shown during the run would mean a table step failed even if the tables look right.
    EXPECT_EQ(site.ui.count(platform::MsgType::Error), 0);
}

TEST_F(CertificateTables, ColumnsKeepTheirCaseTypesNullsAndDefaults) {
    runBoxes(kAllBoxes);
    struct Case {
        const char* table;
        const char* column;
        const char* shape;
    } cases[] = {
        {"e_vaccine", "doc_DPT1", "varchar|8|Y|<null>"},
        {"e_vaccine", "doc_DTremark", "varchar|100|Y|<null>"},
        {"e_health", "doc_xrayResult", "varchar|100|Y|<null>"},
        {"gumjinopi", "doc_result", "long varchar"},
        {"jangae", "doc_opinion", "long varchar"},
        {"huyu2", "doc_sex", "char|1|N|<null>"},
        {"huyu2", "doc_addr", "varchar|80|N|<null>"},
        {"huyu2", "doc_sudaygb", "char|1|Y|'1'"},
        {"huyu2", "doc_assumption", "char|1|Y|'N'"},
        {"huyu2", "doc_chodaygb", "char|1|Y|'1'"},
        {"huyu2", "doc_drno", "varchar|10|Y|''"},
        {"jangae_jindan", "doc_kwanm", "varchar|12|Y|''"},
        {"gunro_jindan", "doc_drno", "varchar|10|Y|''"},
        {"jangae", "doc_drno", "varchar|10|Y|<null>"},
        {"jangae", "doc_kwanm", "varchar|12|Y|<null>"},
        {"vcodejindan", "doc_gubun", "varchar|2|N|<null>"},
        {"vcodejindan", "doc_sin_date", "char|14|Y|<null>"},
        {"bojanggu_chebang", "doc_jogubun", "varchar|1|N|<null>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.table) + "." + c.column);
        // A prefix match, so the long varchar cases pin only the type and leave length, nulls and
        // default unchecked.
        EXPECT_TRUE(shape(c.table, c.column).startsWith(QString::fromUtf8(c.shape)));
    }
    // The defaults and the not-null personal columns as a certificate module meets them.
    EXPECT_THROW(site.run("INSERT INTO huyu2 (doc_mngrno, doc_serial, doc_ptno) VALUES ('1', 'S1', 'P1')"),
                 std::exception);
    site.run("INSERT INTO huyu2 (doc_mngrno, doc_serial, doc_ptno, doc_no, doc_ptnm, doc_sex, doc_birth, doc_sono, "
             "doc_addr) VALUES ('1', 'S1', 'P1', 'N1', 'name', 'M', '19700101', '7001011234567', 'addr')");
    // The defaults give 1, N and 1, empty texts for doc_drno and doc_kwanm (hence three bars in a
    // row), and no value for doc_suday.
    EXPECT_EQ(site.rows("SELECT doc_sudaygb, doc_assumption, doc_chodaygb, doc_drno, doc_kwanm, doc_suday FROM huyu2"),
              QStringList{"1|N|1|||<null>"});
    site.run("INSERT INTO jangae (doc_mngrno, doc_serial, doc_ptno) VALUES ('1', 'S1', 'P1')");
    // The key holds no doc_ptno, so a second row with the same manager and serial is a duplicate
    // even with another patient number.
    EXPECT_THROW(site.run("INSERT INTO jangae (doc_mngrno, doc_serial, doc_ptno) VALUES ('1', 'S1', 'P2')"),
                 std::exception);
}

TEST_F(CertificateTables, RunLogComesFirstThenEachTableUnderItsOwnText) {
    QStringList info, one, tool;
    site.ui.onProcessMessages = [&] {
        // value(-1) on an empty list is an empty text, so the first non-empty caption is recorded;
        // a caption repeated on consecutive pumps is recorded once.
        if (info.value(info.size() - 1) != f.lbl_info.caption) info << f.lbl_info.caption;
        if (one.value(one.size() - 1) != f.lblOneJackup.caption) one << f.lblOneJackup.caption;
        if (tool.value(tool.size() - 1) != f.lblToolJackup.caption) tool << f.lblToolJackup.caption;
    };
    runBoxes({"chkDocu5"});
    site.ui.onProcessMessages = nullptr;
    const QStringList expected = {
        QStringLiteral("관리테이블 작업을 진행중 입니다. "),
        QStringLiteral("종합검진소견 작업을 진행중 입니다. "),
        QStringLiteral("보장구 처방전 작업을 진행중 입니다. "),
        QStringLiteral("후유장애진단서 작업을 진행중 입니다. "),
        QStringLiteral("영문 예방접종서서 작업을 진행중 입니다. "),
        QStringLiteral("영문 건강진단서 작업을 진행중 입니다. "),
        QStringLiteral("장애진단소견서 작업을 진행중 입니다. "),
    };
    for (const QStringList* seen : {&info, &one, &tool}) {
        // The run-log text need not come first in the list; from its first occurrence the next six
        // captions must follow in this exact order with nothing between them.
        const int at = seen->indexOf(expected.first());
        ASSERT_GE(at, 0);
        EXPECT_EQ(seen->mid(at, expected.size()), expected);
    }
    // The run log was brought to its current form by the task.
    EXPECT_TRUE(shape("utilmngr", "one_actsuga").startsWith("varchar|20|"));
    EXPECT_EQ(primaryKey("utilmngr").size(), 3);

    struct Single {
        const char* box;
        const char* text;
    } singles[] = {
        {"chkVcodeJindan", "건강보험 산정특례 등록 신청서 작업을 진행중 입니다. "},
        {"chkgunro_jindan", "근로능력평가용 진단서 테이블 작업을 진행중 입니다. "},
        {"chk_JangaeJin", "장애진단서 작업을 진행중 입니다. "},
    };
    for (const Single& s : singles) {
        SCOPED_TRACE(s.box);
        const QString text = QString::fromUtf8(s.text);
        bool allThree = false;
        // Latches true once all three labels show the text at the same pump.
        site.ui.onProcessMessages = [&] {
            allThree = allThree || (f.lbl_info.caption == text && f.lblOneJackup.caption == text &&
                                    f.lblToolJackup.caption == text);
        };
        runBoxes({s.box});
        site.ui.onProcessMessages = nullptr;
        EXPECT_TRUE(allThree);
    }
}

TEST(CertificateTablesSite, TablesInUseStayAndEmptyOnesTakeTheCurrentShape) {
    // tables4_certificates.sql adds older certificate tables, some holding rows, on top of the old
    // site.
    Site site{{"old_site.sql", "tables4_certificates.sql"}};
    form::TForm1& f = site.f();
    const auto run = [&] {
        for (const QString& b : kAllBoxes) f.setChecked(b, true);
        shell::btnAddTable2008Click(f);
        for (const QString& b : kAllBoxes) f.setChecked(b, false);
    };
    run();
    // Rows held: the older shape and its row stay, and the next table is still handled.
    EXPECT_EQ(site.columns("gumjinopi"), (QStringList{"doc_mngrno", "doc_serial", "doc_memo"}));
    EXPECT_EQ(site.rows("SELECT * FROM gumjinopi"), QStringList{"1|20110101001|kept"});
    // The full 49 columns show the run went on to bojanggu_chebang after leaving gumjinopi alone.
    EXPECT_EQ(site.columns("bojanggu_chebang").size(), 49);
    // Empty: dropped and made anew, the mixed-case names with it.
    const QStringList vaccine = site.columns("e_vaccine");
    EXPECT_EQ(vaccine.size(), 42);
    // Position 6 keeps the mixed case of doc_DPT1 through the drop and create.
    EXPECT_EQ(vaccine.value(6), "doc_DPT1");

    // A second run finds every table in use once each holds a row, and sends no drop or create.
    site.run("INSERT INTO bojanggu_chebang (doc_mngrno, doc_serial, doc_ptno, doc_jogubun) VALUES ('1', 'S', 'P', '1')");
    site.run("INSERT INTO huyu2 (doc_mngrno, doc_serial, doc_ptno, doc_no, doc_ptnm, doc_sex, doc_birth, doc_sono, "
             "doc_addr) VALUES ('1', 'S', 'P', 'N', 'n', 'M', '19700101', '7001011234567', 'a')");
    for (const char* t : {"e_vaccine", "e_health", "jangae"})
        site.run("INSERT INTO " + QString(t) + " (doc_mngrno, doc_serial, doc_ptno) VALUES ('1', 'S', 'P')");
    site.run("INSERT INTO jangae_jindan (doc_mngrno, doc_ptno, doc_serial, doc_ptnm, doc_sex, doc_resno) "
             "VALUES ('1', 'P', 'S', 'n', 'M', '7001011234567')");
    site.run("INSERT INTO vcodejindan (doc_mngrno, doc_serial, doc_ptno, doc_gubun) VALUES ('1', 'S', 'P', '01')");
    site.run("INSERT INTO gunro_jindan (doc_mngrno, doc_ptno, doc_serial, doc_ptnm, doc_birth, doc_sex) "
             "VALUES ('1', 'P', 'S', 'n', '19700101', 'M')");
    // sent(mark) then holds only the statements of the second run.
    const int mark = site.mark();
    run();
    const QStringList sent = site.sent(mark);
    // Leading blanks and any case are allowed; since "jangae" also matches jangae_jindan, one
    // pattern covers both.
    EXPECT_EQ(sent.filter(QRegularExpression("^\\s*(drop|create) table", QRegularExpression::CaseInsensitiveOption))
                  .filter(QRegularExpression("gumjinopi|bojanggu|huyu2|e_vaccine|e_health|jangae|vcodejindan|gunro"))
                  .size(),
              0);
    // The row inserted before the second run is still there.
    EXPECT_EQ(site.rows("SELECT doc_ptno FROM jangae_jindan"), QStringList{"P"});
}

}  // namespace

TEST(CertificateTablesRunLog, RunLogFailureEndsTheRunBeforeAnyCertificateTable) {
    Site site{{"old_site.sql"}};
    form::TForm1& f = site.f();
    // A run log in use whose kind column is gone: bringing it up to date cannot succeed.
    site.run("DROP TABLE utilmngr");
    site.run("CREATE TABLE \"DBA\".\"utilmngr\" (\"one_verdate\" char(8) NOT NULL, PRIMARY KEY (\"one_verdate\"))");
    site.run("INSERT INTO utilmngr VALUES ('20080101')");
    bool reached = false;
    site.ui.onProcessMessages = [&] {
        // Shows the runner got as far as the run-log step before failing.
        reached = reached || f.lbl_info.caption == QStringLiteral("관리테이블 작업을 진행중 입니다. ");
    };
    f.setChecked("chkDocu5", true);
    // The error leaves the runner for the window's handler to show.
    EXPECT_THROW(shell::btnAddTable2008Click(f), std::exception);
    site.ui.onProcessMessages = nullptr;
    EXPECT_TRUE(reached);
    // No certificate table is created once the run-log step has thrown.
    EXPECT_FALSE(site.hasTable("gumjinopi"));
    EXPECT_FALSE(site.hasTable("jangae_jindan"));
}
