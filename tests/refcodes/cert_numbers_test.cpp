// The certification numbers and the claim options, through their boxes and the tools that call
// them.
#include "refcodes/cert_numbers.h"

#include "shell/tools.h"
#include "support/table_shape.h"

#include <gtest/gtest.h>

using namespace testing_support;

namespace {

// Every setting a certification task reads, each with a number that tells its row apart:
// version, grade, 9 for the DUR numbers, then ones.
const char* const kRows[][2] = {{"066", "11"}, {"066", "21"}, {"068", "22"}, {"068", "12"}, {"069", "21"},
                                {"069", "11"}, {"069", "24"}, {"080", "23"}, {"080", "13"}, {"080", "22"},
                                {"080", "12"}, {"080", "21"}, {"080", "11"}, {"080", "24"}, {"081", "23"},
                                {"081", "13"}, {"081", "22"}, {"081", "12"}, {"081", "21"}, {"081", "11"},
                                {"081", "24"}, {"082", "22"}, {"082", "12"}, {"082", "21"}, {"082", "11"},
                                {"082", "24"}};

QString number(const QString& ver, const QString& grade, bool dur = false) {
    const QString digits = ver + grade + (dur ? "9" : "0");
    return ver == "082" ? "K" + digits.mid(1) + QString(24, '1') : digits + QString(24, '1');
}

void setAll() {
    for (const auto& r : kRows)
        qputenv(refcodes::CertNumberSetting(r[0], r[1]).toLatin1(), number(r[0], r[1]).toLatin1());
    for (const char* g : {"21", "11"})
        qputenv(refcodes::CertNumberSetting("081", g, true).toLatin1(), number("081", g, true).toLatin1());
}

void unsetAll() {
    for (const auto& r : kRows) qunsetenv(refcodes::CertNumberSetting(r[0], r[1]).toLatin1());
    for (const char* g : {"21", "11"}) qunsetenv(refcodes::CertNumberSetting("081", g, true).toLatin1());
}

struct CertNumbers : ::testing::Test {
    SiteForm site{{"refcodes_claims.sql"}};
    form::TForm1& f = site.f();
    void SetUp() override { setAll(); }
    void TearDown() override { unsetAll(); }
    QStringList certRows() {
        return site.rows("select cno_ver, cno_grade, cno_adminno from simsaadminno order by cno_ver, cno_grade");
    }
    QStringList options() {
        return site.rows("select xpt_clm34, xpt_clm35, xpt_clm36, xpt_clm38 from optioninfo order by xpt_date");
    }
    // The rows as "ver/grade" in the order they were inserted, from the statements sent.
    QStringList insertOrder(int since) {
        QStringList out;
        for (const QString& sql : site.sent(since))
            if (sql.startsWith("INSERT INTO simsaadminno")) {
                const QStringList lines = sql.split('\n');
                out << lines[3].mid(1, 3) + "/" + lines[4].mid(1, 2);
            } else if (sql.startsWith("UPDATE optioninfo")) {
                out << sql.mid(QStringLiteral("UPDATE optioninfo SET ").size(), 9);
            }
        return out;
    }
};

TEST(CertNumber, SettingsAndTheirForm) {
    EXPECT_EQ(refcodes::CertNumberSetting("080", "23"), "TAVIX_CERTNO_080_23");
    EXPECT_EQ(refcodes::CertNumberSetting("081", "21", true), "TAVIX_CERTNO_DUR081_21");
    // The two DRG grades of 069 carry the numbers of grades 21 and 11.
    EXPECT_EQ(refcodes::CertNumberSetting("069", "23"), "TAVIX_CERTNO_069_21");
    EXPECT_EQ(refcodes::CertNumberSetting("069", "13"), "TAVIX_CERTNO_069_11");
    EXPECT_EQ(refcodes::CertNumberSetting("069", "24"), "TAVIX_CERTNO_069_24");

    const QString thirty(30, '7');
    const struct {
        const char* ver;
        QString value;
        bool ok;
    } cases[] = {
            {"080", thirty, true},
            {"080", " " + thirty + " ", true},   // blanks around are dropped
            {"080", QString(29, '7'), false},
            {"080", QString(31, '7'), false},
            {"080", "A" + QString(29, '7'), false},
            {"080", QString(29, '7') + "'", false},
            {"082", "A" + QString(29, '7'), true},
            {"082", thirty, false},
            {"082", "a" + QString(29, '7'), false},
            {"082", "AB" + QString(28, '7'), false},
            {"082", "", false},
    };
    for (const auto& c : cases) {
        qputenv("TAVIX_CERTNO_080_23", c.value.toLatin1());
        qputenv("TAVIX_CERTNO_082_22", c.value.toLatin1());
        const QString grade = QString(c.ver) == "082" ? "22" : "23";
        try {
            EXPECT_EQ(refcodes::CertNumber(c.ver, grade), c.value.trimmed()) << c.ver << " " << c.value.toStdString();
            EXPECT_TRUE(c.ok) << c.ver << " " << c.value.toStdString();
        } catch (const form::RunError& e) {
            EXPECT_FALSE(c.ok) << c.ver << " " << c.value.toStdString();
            EXPECT_TRUE(e.text().contains(refcodes::CertNumberSetting(c.ver, grade))) << e.text().toStdString();
            // The value itself is never repeated in the error.
            if (!c.value.trimmed().isEmpty()) {
                EXPECT_FALSE(e.text().contains(c.value.trimmed()));
            }
        }
    }
    qunsetenv("TAVIX_CERTNO_080_23");
    qunsetenv("TAVIX_CERTNO_082_22");
    EXPECT_THROW(refcodes::CertNumber("080", "23"), form::RunError);
}

// Each box on an empty table: its rows in their order, and its option columns on every row.
TEST_F(CertNumbers, EachBoxWritesItsRowsAndOptionsInOrder) {
    const struct {
        const char* box;
        QStringList order;
        QStringList options;   // both option rows alike
    } cases[] = {
            {"chkInjungMng",
             {"066/11", "066/21", "068/22", "068/12", "069/21", "069/11", "069/23", "069/13", "069/24"},
             {"069|069|069|069", "069|069|069|069"}},
            {"chkDrg080Add", {"080/23", "080/13", "xpt_clm38"}, {"069|069|069|080", "069|069|069|080"}},
            {"chkInjungMng080",
             {"080/23", "080/13", "xpt_clm34", "xpt_clm35", "xpt_clm36", "xpt_clm38", "080/22", "080/12", "080/21",
              "080/11", "080/24"},
             {"080|080|080|080", "080|080|080|080"}},
            {"chkDUR081No", {"081/21", "081/11"}, {"069|069|069|069", "069|069|069|069"}},
            {"chkInjungMng082",
             {"xpt_clm34", "xpt_clm35", "xpt_clm36", "082/22", "082/12", "082/21", "082/11", "082/24"},
             {"082|082|082|069", "082|082|082|069"}},
    };
    for (const auto& c : cases) {
        site.run("delete from simsaadminno");
        site.run("update optioninfo set xpt_clm34 = '069', xpt_clm35 = '069', xpt_clm36 = '069', xpt_clm38 = '069'");
        const int mark = site.mark();
        runBoxes(f, {c.box});
        EXPECT_EQ(insertOrder(mark), c.order) << c.box;
        EXPECT_EQ(options(), c.options) << c.box;
        QStringList expected;
        for (const QString& vg : c.order)
            if (vg.contains('/')) {
                const QString ver = vg.left(3), grade = vg.mid(4);
                const bool dur = QLatin1String(c.box) == QLatin1String("chkDUR081No");
                // 069/23 and 069/13 carry the numbers of 069/21 and 069/11.
                const QString g = ver == "069" && grade == "23" ? "21" : ver == "069" && grade == "13" ? "11" : grade;
                expected << ver + "|" + grade + "|" + number(ver, g, dur);
            }
        expected.sort();
        EXPECT_EQ(certRows(), expected) << c.box;
    }
}

// The number travels as a bound value, never inside the statement's text.
TEST_F(CertNumbers, TheNumberIsBoundNotWrittenIntoTheStatement) {
    const int mark = site.mark();
    runBoxes(f, {"chkDrg080Add"});
    const QStringList sent = site.sent(mark);
    ASSERT_TRUE(sent.contains("INSERT INTO simsaadminno (\n cno_ver,cno_grade,cno_adminno\n ) VALUES ( \n'080',\n'23',\n?\n)"))
        << sent.join("\n---\n").toStdString();
    for (const QString& s : sent) EXPECT_FALSE(s.contains(number("080", "23")));
    EXPECT_TRUE(sent.contains("DELETE FROM simsaadminno\n WHERE cno_ver='080'\n   AND cno_grade='23'"));
}

// The DUR numbers replace only 081/21 and 081/11; the other five rows of 081 stay.
TEST_F(CertNumbers, DurNumbersReplaceOnlyTheirTwoRows) {
    refcodes::Update_InjungMng081(f);
    ASSERT_EQ(certRows().size(), 7);
    const int mark = site.mark();
    runBoxes(f, {"chkDUR081No"});
    EXPECT_EQ(certRows(), (QStringList{"081|11|" + number("081", "11", true), "081|12|" + number("081", "12"),
                                       "081|13|" + number("081", "13"), "081|21|" + number("081", "21", true),
                                       "081|22|" + number("081", "22"), "081|23|" + number("081", "23"),
                                       "081|24|" + number("081", "24")}));
    const QStringList sent = site.sent(mark);
    EXPECT_TRUE(sent.contains("DELETE FROM simsaadminno\n WHERE cno_ver='081'\n   AND cno_grade='21'"));
    EXPECT_TRUE(sent.contains("DELETE FROM simsaadminno\n WHERE cno_ver='081'\n   AND cno_grade='11'"));
}

// A task replaces the rows of its own versions only, and never takes the version in use back:
// on a site where every release wrote its numbers, each task started again, alone or after
// another, leaves every row and option as they were.
TEST_F(CertNumbers, ATaskStartedAgainKeepsWhatLaterReleasesWrote) {
    using Task = void (*)(form::TForm1&);
    const Task chain[] = {&refcodes::Add_SimsaAdminNo, &refcodes::Add_Drg080No, &refcodes::Update_InjungMng080,
                          &refcodes::Update_InjungMng081, &refcodes::Update_Dur081No, &refcodes::Update_InjungMng082};
    for (Task t : chain) t(f);
    const QStringList rows = certRows();
    ASSERT_EQ(rows.size(), 9 + 7 + 7 + 5);
    ASSERT_TRUE(rows.contains("081|21|" + number("081", "21", true)));
    ASSERT_EQ(options(), (QStringList{"082|082|082|081", "082|082|082|081"}));
    const struct {
        const char* what;
        Task task;
    } cases[] = {
            {"066-069", &refcodes::Add_SimsaAdminNo},     {"DRG 080", &refcodes::Add_Drg080No},
            {"080", &refcodes::Update_InjungMng080},       {"081", &refcodes::Update_InjungMng081},
            {"DUR 081", &refcodes::Update_Dur081No},       {"082", &refcodes::Update_InjungMng082},
    };
    for (const auto& c : cases) {
        c.task(f);
        EXPECT_EQ(certRows(), rows) << c.what;
        EXPECT_EQ(options(), (QStringList{"082|082|082|081", "082|082|082|081"})) << c.what;
    }
    EXPECT_TRUE(site.sent(0).contains("DELETE FROM simsaadminno WHERE cno_ver IN ('066','068','069')"));

    // 081 without its DUR settings cannot tell the DUR rows: it writes its own numbers, as
    // before, and the DUR task puts them back.
    for (const char* g : {"21", "11"}) qunsetenv(refcodes::CertNumberSetting("081", g, true).toLatin1());
    refcodes::Update_InjungMng081(f);
    EXPECT_TRUE(certRows().contains("081|21|" + number("081", "21")));
}

// A number not set is release data that did not come: a warning names every missing setting
// of the task and the site keeps its rows and version; one of another form ends the run before
// anything changes.
TEST_F(CertNumbers, AMissingNumberWarnsAndChangesNothing) {
    refcodes::Update_InjungMng080(f);
    site.run("update simsaadminno set cno_adminno = 'kept'");
    const QStringList before = certRows();
    qunsetenv("TAVIX_CERTNO_080_24");
    qunsetenv("TAVIX_CERTNO_080_13");
    const int mark = site.mark();
    runBoxes(f, {"chkInjungMng080"});
    EXPECT_EQ(site.ui.boxTexts().first(),
              "인증번호가 설정되지 않았습니다(TAVIX_CERTNO_080_13, TAVIX_CERTNO_080_24).\r인증번호 작업을 하지 않습니다.");
    EXPECT_EQ(site.ui.boxes.front().type, platform::MsgType::Warning);
    EXPECT_EQ(certRows(), before);
    EXPECT_TRUE(site.sent(mark).filter(QRegularExpression("^(DELETE|INSERT|UPDATE)")).isEmpty());

    qputenv("TAVIX_CERTNO_080_24", "12345");
    qputenv("TAVIX_CERTNO_080_13", QByteArray(30, '1'));
    f.setChecked("chkInjungMng080", true);
    try {
        shell::btnAddTable2008Click(f);
        FAIL() << "no error";
    } catch (const form::RunError& e) {
        EXPECT_TRUE(e.text().contains("TAVIX_CERTNO_080_24")) << e.text().toStdString();
        EXPECT_FALSE(e.text().contains("12345"));
    }
    EXPECT_EQ(certRows(), before);
}

// Nothing is guarded: a failing option update ends the run with the two DRG rows written.
TEST_F(CertNumbers, AFailingOptionUpdateLeavesTheDrgRowsOnly) {
    site.run("alter table optioninfo delete xpt_clm36");
    f.setChecked("chkInjungMng080", true);
    EXPECT_THROW(shell::btnAddTable2008Click(f), std::exception);
    EXPECT_EQ(site.column("select cno_grade from simsaadminno order by cno_grade"), (QStringList{"13", "23"}));
    EXPECT_EQ(site.rows("select xpt_clm34, xpt_clm35 from optioninfo"), (QStringList{"080|080", "080|080"}));
}

// The 2010-10 and 2011-10 tools and the 2011-01 tool reach the tasks by their names.
TEST_F(CertNumbers, ToolsReachTheTasksByName) {
    const auto& work = shell::toolServices().work;
    for (const char* name : {"Update_InjungMng080", "Update_InjungMng081", "Update_InjungMng082"}) {
        const auto it = work.find(QLatin1String(name));
        ASSERT_TRUE(it != work.end() && it->second) << name;
        site.run("delete from simsaadminno");
        it->second(f);
        EXPECT_EQ(site.value("select count(*) from simsaadminno"), QString(name).endsWith("082") ? "5" : "7") << name;
    }
}

// Old pre-review codes move to the new ones; any other code keeps its xpt_clm26.
TEST_F(CertNumbers, PreReviewCodesAreWidenedAndRemapped) {
    site.run("delete from optioninfo");
    const char* const cases[][3] = {
            {"10100001", "10100002"}, {"10100021", "10100022"}, {"10100031", "10100032"},
            {"10100041", "10100042"}, {"10100051", "10100052"}, {"10100061", "10100062"},
            {"10100071", "10100072"}, {"10100011", "old"},      {"10100002", "old"},
            {"", "old"},
    };
    int i = 0;
    for (const auto& c : cases)
        site.run("insert into optioninfo (xpt_date, xpt_clm26, xpt_clm29) values (?, 'old', ?)",
                 {QString::number(20100000 + ++i), c[0]});
    f.gg.setMax(10);
    f.g_TableCheck.setMax(10);
    runBoxes(f, {"chkBfsimsa"});
    EXPECT_EQ(site.columnType("optioninfo", "xpt_clm26"), "varchar(8)");
    EXPECT_EQ(site.columnDefault("optioninfo", "xpt_clm26"), "''");
    i = 0;
    for (const auto& c : cases)
        EXPECT_EQ(site.value("select xpt_clm26 from optioninfo where xpt_date = ?", {QString::number(20100000 + ++i)}),
                  QString(c[1]))
            << c[0];
    EXPECT_EQ(f.gg.progress, 1);
    // Its own step, and the runner's after it.
    EXPECT_GE(f.g_TableCheck.progress, 1);
    EXPECT_EQ(site.sent(0).filter("UPDATE optioninfo SET xpt_clm26='10100002'\n WHERE xpt_clm29='10100001'").size(), 1);
}

}  // namespace
