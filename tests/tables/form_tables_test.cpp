// The form and issue-record tables, through their boxes.
#include "tables/form_tables.h"

#include "shell/runner.h"
#include "support/site_form.h"

#include <QDateTime>
#include <ctime>
#include <QRegularExpression>
#include <gtest/gtest.h>

using testing_support::SiteForm;

namespace {

// These five boxes make six tables between them: chkHnipDoc's run also brings myungse.
const QStringList kBoxes = {"chkdoctor_opinion", "chkguyeojehan", "chkSinche_child", "chkXrayDoc2", "chkHnipDoc"};

struct FormTables : ::testing::Test {
    SiteForm site{{"old_site.sql"}};
    form::TForm1& f = site.f();

    // With no argument, all five boxes are run together.
    void runBoxes(const QStringList& boxes = kBoxes) {
        for (const QString& b : boxes) f.setChecked(b, true);
        shell::btnAddTable2008Click(f);
        for (const QString& b : boxes) f.setChecked(b, false);
    }
    // Returns "type|length|nulls|default", or "<missing>" when the column does not exist.
    QString shape(const QString& table, const QString& column) {
        const QStringList r = site.rows("SELECT coltype, length, nulls, default_value FROM syscolumns "
                                        "WHERE tname = ? AND cname = ?",
                                        {table, column});
        return r.isEmpty() ? QStringLiteral("<missing>") : r.first();
    }
    // Each index becomes "name columns", ordered by index name, for example "hnip_doc_idx1
    // doc_songgu ASC".
    QStringList indexes(const QString& table) {
        return site.column("SELECT iname || ' ' || colnames FROM sysindexes WHERE tname = ? ORDER BY iname", {table});
    }
};

TEST_F(FormTables, FreshSiteGetsTheSixTables) {
    runBoxes();
    struct Case {
        const char* table;
        int columns;
        const char* last;
        QStringList key;
    } cases[] = {
        {"doctor_opinion", 67, "doc_license", {"doc_mngrno", "doc_serial"}},
        {"guyeojehan", 19, "doc_doctor", {"doc_mngrno", "doc_serial"}},
        {"sinche_child", 49, "doc_license", {"doc_mngrno", "doc_serial"}},
        {"xraydoc2", 14, "doc_kwanm", {"doc_mngrno", "doc_ptno", "doc_serial"}},
        {"hnip_doc", 27, "doc_songptno", {"doc_seq"}},
        {"myungse", 22, "vrm_billkum", {"vrm_serial"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        const QStringList cols = site.columns(c.table);
        EXPECT_EQ(cols.size(), c.columns);
        EXPECT_EQ(cols.value(cols.size() - 1), c.last);
        EXPECT_EQ(site.primaryKey(c.table), c.key);
        // Only hnip_doc is created with indexes. Every other table must have none.
        if (QLatin1String(c.table) != QLatin1String("hnip_doc")) {
            EXPECT_EQ(indexes(c.table), QStringList{});
        }
    }
    // Both hnip_doc indexes are single-column and ascending.
    EXPECT_EQ(indexes("hnip_doc"), (QStringList{"hnip_doc_idx1 doc_songgu ASC", "hnip_doc_idx2 doc_songptno ASC"}));
    // Mixed-case names as the issue-confirmation service writes them.
    EXPECT_EQ(site.columns("hnip_doc").mid(2, 5),
              (QStringList{"doc_ReqNo", "doc_mdogCd", "doc_reqResNo", "doc_reqNm", "doc_ReqDocLst"}));
    // Shapes compare the full text, so type, length, nullability and default must all match
    // exactly.
    struct Shape {
        const char* table;
        const char* column;
        const char* shape;
    } shapes[] = {
        {"doctor_opinion", "doc_jangwonchiryo", "varchar|400|Y|<null>"},
        {"doctor_opinion", "doc_addr", "varchar|80|N|<null>"},
        {"guyeojehan", "doc_piptnm", "varchar|40|N|<null>"},
        {"guyeojehan", "doc_piresno", "char|13|Y|<null>"},
        {"sinche_child", "doc_birth", "char|8|N|<null>"},
        {"sinche_child", "doc_totsogeon", "varchar|400|Y|<null>"},
        {"xraydoc2", "doc_serial", "varchar|12|N|<null>"},
        {"xraydoc2", "doc_doc", "long varchar|32767|Y|''"},
        {"xraydoc2", "doc_refdept", "varchar|40|N|<null>"},
        {"hnip_doc", "doc_agentRelNm", "char|50|Y|<null>"},
        {"hnip_doc", "doc_songdate", "varchar|12|Y|''"},
        {"myungse", "vrm_iwgu", "varchar|1|N|<null>"},
        {"myungse", "vrm_day", "integer|4|Y|<null>"},
    };
    for (const Shape& s : shapes) {
        SCOPED_TRACE(std::string(s.table) + "." + s.column);
        EXPECT_EQ(shape(s.table, s.column), QString::fromUtf8(s.shape));
    }
}

TEST_F(FormTables, IssueRecordsAreNumberedAndStampedWithTheLocalTime) {
    runBoxes({"chkHnipDoc"});
    // A zone nine hours east of UTC, so the local time cannot pass for UTC.
    const QByteArray oldTz = qgetenv("TZ");
    // In POSIX TZ syntax "KST-9" means nine hours ahead of UTC. tzset makes the C library read the
    // new value.
    qputenv("TZ", "KST-9");
    tzset();
    // The bounds are UTC now plus nine hours, with two seconds of slack on each side. A stamp
    // written in UTC would fall nine hours below `before` and fail.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(9 * 3600 - 2);
    for (const char* no : {"R1", "R2"})
        site.exec("INSERT INTO hnip_doc (doc_ReqNo, doc_mdogCd, doc_reqResNo, doc_reqNm) VALUES (?, 'M', '7001011234567', 'n')",
                  {QString::fromLatin1(no)});
    const QDateTime after = QDateTime::currentDateTimeUtc().addSecs(9 * 3600 + 2);
    // The stamp is read before TZ is restored, while the nine-hour zone is still in force.
    const QString text = site.value("SELECT doc_date FROM hnip_doc WHERE doc_seq = 1");
    // TZ is restored before any ASSERT, so a failing assertion cannot return early and leave the
    // zone changed for later tests.
    oldTz.isNull() ? qunsetenv("TZ") : qputenv("TZ", oldTz);
    tzset();
    // doc_seq numbers the rows 1 and 2 in insert order. doc_songgu and doc_songptno read as empty
    // text.
    EXPECT_EQ(site.rows("SELECT doc_seq, doc_ReqNo, doc_songgu, doc_songptno FROM hnip_doc ORDER BY doc_seq"),
              (QStringList{"1|R1||", "2|R2||"}));
    // Only the first 19 characters, "yyyy-MM-dd HH:mm:ss", are parsed, so any fractional seconds
    // are dropped.
    QDateTime stamped = QDateTime::fromString(text.left(19), "yyyy-MM-dd HH:mm:ss");
    ASSERT_TRUE(stamped.isValid()) << text.toStdString();
    stamped = QDateTime(stamped.date(), stamped.time(), Qt::UTC);   // compare the wall-clock texts
    EXPECT_GE(stamped, before);
    EXPECT_LE(stamped, after);
    site.exec("INSERT INTO myungse (vrm_ptno, vrm_name, vrm_resno, vrm_iwgu, vrm_prndate) VALUES ('P', 'n', 'r', 'I', 'd')");
    // vrm_serial is numbered by the table itself, starting at 1.
    EXPECT_EQ(site.value("SELECT vrm_serial FROM myungse"), "1");
}

// A filled hnip_doc and a filled xraydoc2 in old shapes must survive. The empty guyeojehan must be
// made again, and the missing myungse must be created.
TEST_F(FormTables, TablesInUseKeepTheirShapeAndGetNoIndex) {
    site.script("CREATE TABLE \"DBA\".\"hnip_doc\" (\"doc_seq\" integer NOT NULL, \"doc_songgu\" varchar(1) NULL,"
                " PRIMARY KEY (\"doc_seq\"));\n"
                "INSERT INTO hnip_doc VALUES (1, 'Y');\n"
                "CREATE TABLE \"DBA\".\"xraydoc2\" (\"doc_mngrno\" varchar(1) NOT NULL, \"doc_old\" varchar(5) NULL,"
                " PRIMARY KEY (\"doc_mngrno\"));\n"
                "INSERT INTO xraydoc2 VALUES ('1', 'kept');\n"
                "CREATE TABLE \"DBA\".\"guyeojehan\" (\"doc_mngrno\" varchar(1) NOT NULL, PRIMARY KEY (\"doc_mngrno\"));\n");
    runBoxes();
    EXPECT_EQ(site.columns("hnip_doc"), (QStringList{"doc_seq", "doc_songgu"}));
    // Indexes come only with a create, so the kept hnip_doc gets none.
    EXPECT_EQ(indexes("hnip_doc"), QStringList{});
    EXPECT_EQ(site.rows("SELECT * FROM xraydoc2"), QStringList{"1|kept"});
    EXPECT_EQ(site.columns("guyeojehan").size(), 19);   // empty: made again
    EXPECT_EQ(site.columns("myungse").size(), 22);

    // Every table in use: a second run sends no drop, create or index.
    site.exec("INSERT INTO doctor_opinion (doc_mngrno, doc_serial, doc_ptno, doc_ptnm, doc_sono, doc_addr) "
              "VALUES ('1', 'S', 'P', 'n', 's', 'a')");
    site.exec("INSERT INTO guyeojehan (doc_mngrno, doc_ptno, doc_serial, doc_piptnm) VALUES ('1', 'P', 'S', 'n')");
    site.exec("INSERT INTO sinche_child (doc_mngrno, doc_ptno, doc_serial, doc_ptnm, doc_sex, doc_birth) "
              "VALUES ('1', 'P', 'S', 'n', 'M', '20050101')");
    site.exec("INSERT INTO myungse (vrm_ptno, vrm_name, vrm_resno, vrm_iwgu, vrm_prndate) VALUES ('P', 'n', 'r', 'I', 'd')");
    // At this point all six tables hold rows, since hnip_doc and xraydoc2 were filled at the
    // start.
    const int mark = site.mark();
    runBoxes();
    // The pattern allows leading spaces, so indented statements count too.
    EXPECT_EQ(site.sent(mark).filter(QRegularExpression("^\\s*(drop|create) (table|index)",
                                                        QRegularExpression::CaseInsensitiveOption)),
              QStringList{});
}

// The tool label is given a sentinel caption to prove that these tables never write to it.
TEST_F(FormTables, TextsGoToTheMainAndOneClickLabelsOnly) {
    f.lblToolJackup.caption = "untouched";
    QStringList seen;
    site.ui.onProcessMessages = [&] {
        // A caption is recorded when the main and one-click labels agree.
        if (f.lbl_info.caption == f.lblOneJackup.caption) seen << f.lbl_info.caption;
    };
    runBoxes();
    site.ui.onProcessMessages = nullptr;
    EXPECT_EQ(f.lblToolJackup.caption, "untouched");
    seen.removeDuplicates();
    // In the runner's order of the boxes.
    EXPECT_EQ(seen.filter("테이블 작업을 진행중 입니다. "),
              (QStringList{"HNIP발급확인서 테이블 작업을 진행중 입니다. ",
                           "HNIP진료비 상세내역서 발급정보 테이블 작업을 진행중 입니다. ",
                           "XrayDoc2증명서 테이블 작업을 진행중 입니다. ", "sinche_child증명서 테이블 작업을 진행중 입니다. ",
                           "guyeojehan 급여제한여부조회서 테이블 작업을 진행중 입니다. ",
                           "doctor_opinion 의사소견서 테이블 작업을 진행중 입니다. "}));
}

}  // namespace
