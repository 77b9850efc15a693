// The ward key change on a site whose clinical-support tables hold work: new keys, foreign
// keys with their cascades, and every row kept.
#include "tables/ward_keys.h"

#include "clinical_definitions.h"
#include "shell/runner.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using testing_support::SiteForm;

namespace {

// The tables the change alters, with their keys afterwards in order.
const QList<QPair<QString, QString>> kKeys = {
    {"waitexam", "jew_regno,jew_ch_date,jew_ord_date,jew_kwa,jew_medroom,jew_time,jew_ord_seq"},
    {"examch", "jec_regno,jec_ch_date,jec_ord_date,jec_kwa,jec_medroom,jec_time,jec_ord_seq,jec_seq"},
    {"examco", "jeo_regno,jeo_ch_date,jeo_kwa,jeo_medroom,jeo_ord_seq,jeo_seq"},
    {"tmpexamch", "jec_regno,jec_ch_date,jec_ord_date,jec_kwa,jec_medroom,jec_time,jec_ord_seq,jec_seq"},
    {"waitxray", "jxw_regno,jxw_ch_date,jxw_ord_date,jxw_kwa,jxw_medroom,jxw_time,jxw_ord_seq"},
    {"xraych", "jxc_regno,jxc_ch_date,jxc_ord_date,jxc_kwa,jxc_medroom,jxc_time,jxc_ord_seq,jxc_seq"},
    {"waitpt", "jpw_regno,jpw_ch_date,jpw_ord_date,jpw_kwa,jpw_medroom,jpw_time,jpw_ord_seq"},
    {"ptch", "jpc_regno,jpc_ch_date,jpc_ord_date,jpc_kwa,jpc_medroom,jpc_time,jpc_ord_seq,jpc_seq"},
    {"ptco", "jpo_regno,jpo_ch_date,jpo_ord_date,jpo_kwa,jpo_medroom,jpo_time,jpo_ord_seq,jpo_seq"},
    {"waitpharm", "jhw_regno,jhw_ch_date,jhw_ord_date,jhw_kwa,jhw_medroom,jhw_time,jhw_ord_seq"},
    {"pharmch", "jhc_regno,jhc_ch_date,jhc_ord_date,jhc_kwa,jhc_medroom,jhc_time,jhc_ord_seq,jhc_seq"},
    {"pharmco", "jho_regno,jho_ch_date,jho_ord_date,jho_kwa,jho_medroom,jho_time,jho_ord_seq,jho_seq"},
    {"waitinject", "jiw_regno,jiw_ch_date,jiw_ord_date,jiw_kwa,jiw_medroom,jiw_time,jiw_ord_seq"},
    {"waitsight", "jsw_regno,jsw_ch_date,jsw_ord_date,jsw_kwa,jsw_medroom,jsw_ord_seq"},
    {"sightch", "jsc_regno,jsc_ch_date,jsc_ord_date,jsc_kwa,jsc_medroom,jsc_ord_seq"},
    {"waitendo", "jnw_regno,jnw_ch_date,jnw_ord_date,jnw_kwa,jnw_medroom,jnw_time,jnw_ord_seq"},
    {"endoch", "jnc_regno,jnc_ch_date,jnc_ord_date,jnc_kwa,jnc_medroom,jnc_time,jnc_ord_seq,jnc_seq"},
    {"jiwonstate", "jst_regno,jst_ch_date,jst_ord_date,jst_kwa,jst_medroom,jst_code,jst_time,jst_ord_seq"},
};

// child|role|parent, the eight keys on the wide keys.
const QStringList kForeignKeys = {
    "endoch|waitendo_fk1|waitendo|jnc_ord_seq IS jnw_ord_seq,jnc_ch_date IS jnw_ch_date,jnc_regno IS jnw_regno,"
    "jnc_medroom IS jnw_medroom,jnc_kwa IS jnw_kwa,jnc_ord_date IS jnw_ord_date,jnc_time IS jnw_time",
    "examch|waitexam_fk1|waitexam|jec_regno IS jew_regno,jec_ch_date IS jew_ch_date,jec_ord_date IS jew_ord_date,"
    "jec_kwa IS jew_kwa,jec_medroom IS jew_medroom,jec_time IS jew_time,jec_ord_seq IS jew_ord_seq",
    "pharmch|waitpharm_fk1|waitpharm|jhc_regno IS jhw_regno,jhc_ch_date IS jhw_ch_date,jhc_ord_date IS jhw_ord_date,"
    "jhc_kwa IS jhw_kwa,jhc_medroom IS jhw_medroom,jhc_time IS jhw_time,jhc_ord_seq IS jhw_ord_seq",
    "pharmco|pharmco_fk1|waitpharm|jho_regno IS jhw_regno,jho_ch_date IS jhw_ch_date,jho_ord_date IS jhw_ord_date,"
    "jho_kwa IS jhw_kwa,jho_medroom IS jhw_medroom,jho_time IS jhw_time,jho_ord_seq IS jhw_ord_seq",
    "ptch|waitpt_fk1|waitpt|jpc_regno IS jpw_regno,jpc_ch_date IS jpw_ch_date,jpc_ord_date IS jpw_ord_date,"
    "jpc_kwa IS jpw_kwa,jpc_medroom IS jpw_medroom,jpc_time IS jpw_time,jpc_ord_seq IS jpw_ord_seq",
    "ptco|waitpt_fk1|waitpt|jpo_regno IS jpw_regno,jpo_ch_date IS jpw_ch_date,jpo_ord_date IS jpw_ord_date,"
    "jpo_kwa IS jpw_kwa,jpo_medroom IS jpw_medroom,jpo_time IS jpw_time,jpo_ord_seq IS jpw_ord_seq",
    "sightch|waitsight_fk1|waitsight|jsc_regno IS jsw_regno,jsc_ch_date IS jsw_ch_date,jsc_ord_date IS jsw_ord_date,"
    "jsc_kwa IS jsw_kwa,jsc_medroom IS jsw_medroom,jsc_ord_seq IS jsw_ord_seq",
    "xraych|waitxray_fk1|waitxray|jxc_regno IS jxw_regno,jxc_ch_date IS jxw_ch_date,jxc_ord_date IS jxw_ord_date,"
    "jxc_kwa IS jxw_kwa,jxc_medroom IS jxw_medroom,jxc_time IS jxw_time,jxc_ord_seq IS jxw_ord_seq",
};

// A site made by the clinical-support tasks, then holding work.
struct WardSite {
    SiteForm site{{"old_site.sql", "tables_jiwon_site.sql"}};
    form::TForm1& f = site.f();

    explicit WardSite(bool withWork = true) {
        runBoxes({"chkJiwon", "chkOpTable", "chkSight", "chkMuliInfo", "chkEndo", "chkGumsaCo", "chkE1Sutak"});
        for (const QString& sql : testing_support::fixtureStatements("tables_ward_site.sql")) site.run(sql);
        if (withWork)
            for (const QString& sql : testing_support::fixtureStatements("tables_ward_rows.sql")) site.run(sql);
        site.ui.boxes.clear();
    }
    void runBoxes(std::initializer_list<const char*> boxes) {
        for (const char* b : boxes) f.setChecked(b, true);
        shell::btnAddTable2008Click(f);
        for (const char* b : boxes) f.setChecked(b, false);
    }
    void change() { runBoxes({"chk_ChgJiwonKey"}); }
    // Rows of every table of the site (the per-connection work table aside).
    QStringList counts() {
        QStringList out;
        for (const QString& t : site.column("select table_name from systable where table_type = 'BASE' order by table_name"))
            out << t + '=' + site.value("select count(*) from " + t);
        return out;
    }
    QStringList foreignKeys() {
        QStringList out = site.rows("select foreign_tname || '|' || role || '|' || primary_tname || '|' || columns "
                                    "from sysforeignkeys where role in ('waitexam_fk1', 'waitxray_fk1', 'waitpt_fk1', "
                                    "'waitpharm_fk1', 'pharmco_fk1', 'waitsight_fk1', 'waitendo_fk1')");
        out.sort();
        return out;
    }
    QStringList boxes() {
        QStringList out;
        for (const auto& b : site.ui.boxes)
            if (b.type == platform::MsgType::Error) out << b.text;
        return out;
    }
    QStringList schema() {
        QStringList out = site.rows("select tname, cname, coltype, length, nulls, default_value, in_primary_key "
                                    "from syscolumns order by tname, colno");
        out << foreignKeys();
        return out;
    }
};

struct WardKeys : ::testing::Test, WardSite {
    explicit WardKeys(bool withWork = true) : WardSite(withWork) {}
};

TEST_F(WardKeys, NewKeysAndForeignKeysWithEveryRowKept) {
    const QStringList before = counts();
    ASSERT_GT(before.size(), 40);
    change();
    EXPECT_EQ(boxes(), QStringList{});
    EXPECT_EQ(counts(), before);
    for (const auto& [table, key] : kKeys) {
        QStringList k = key.split(',');
        k.sort();
        EXPECT_EQ(site.primaryKey(table), k) << table.toStdString();
    }
    EXPECT_EQ(foreignKeys(), kForeignKeys);
    // The columns the change makes NOT NULL: the times, an order date and a treatment room.
    for (const char* c : {"jew_time", "jxw_time", "jpw_time", "jhw_time", "jiw_time", "jsw_time", "jnw_time", "jst_time",
                          "jst_ord_date", "jer_medroom", "jer_time"})
        EXPECT_EQ(site.value("select nulls from syscolumns where cname = ?", {QString(c)}), "N") << c;
    EXPECT_EQ(site.value("select count(*) from syscolumns where cname in ('bvi_nurse', 'jhw_gubun3', "
                         "'jnc_cancel_date', 'jnc_dose', 'jnc_div', 'jnc_day', 'jsc_divcnt', 'jpc_divcnt')"),
              "8");
    // The number columns with the empty default are added to tables with rows too, every row
    // holding 0 (the server's conversion of '').
    EXPECT_EQ(site.value("select count(*) from syscolumns where tname || '.' || cname in "
                         "('waitexam.jew_wregno', 'examch.jec_ch_seq', 'opch.joc_ch_seq')"),
              "3");
    EXPECT_EQ(site.value("select count(*) from examch where jec_ch_seq <> 0 or jec_ch_seq is null"), "0");
    EXPECT_NE(site.value("select count(*) from examch"), "0");
}

// On a site without work every column of the change is added, with its type and default.
struct WardKeysOnAnEmptySite : WardKeys {
    WardKeysOnAnEmptySite() : WardKeys(false) {}
};

TEST_F(WardKeysOnAnEmptySite, EveryColumnIsAdded) {
    change();
    EXPECT_EQ(boxes(), QStringList{});
    const QStringList expected = {
        "endoch|jnc_cancel_date|timestamp|8|Y|<null>", "endoch|jnc_ch_seq|smallint|2|N|<null>",
        "endoch|jnc_day|varchar|3|Y|''", "endoch|jnc_div|varchar|3|Y|''", "endoch|jnc_divcnt|varchar|2|Y|''",
        "endoch|jnc_dose|varchar|10|Y|''", "endoch|jnc_kwa|varchar|3|N|''", "endoch|jnc_medroom|varchar|3|N|''",
        "endoch|jnc_ord_date|varchar|8|N|''", "endoch|jnc_time|varchar|4|N|'9900'",
        "exam_sutakresult|jer_medroom|varchar|3|N|''", "exam_sutakresult|jer_time|varchar|4|N|'9900'",
        "examch|jec_ch_seq|smallint|2|Y|''", "examch|jec_divcnt|varchar|2|Y|''", "examch|jec_time|varchar|4|N|'9900'",
        "jiwonstate|jst_ord_date|varchar|8|N|''", "jiwonstate|jst_time|varchar|4|N|'9900'",
        "jiwonstate|jst_wregno|integer|4|Y|''", "opch|joc_ch_seq|smallint|2|Y|''",
        "pharmch|jhc_kwa|varchar|3|N|''", "pharmch|jhc_medroom|varchar|3|N|''",
        "ptch|jpc_ch_seq|smallint|2|N|<null>", "ptch|jpc_divcnt|varchar|2|Y|''", "ptch|jpc_kwa|varchar|3|N|''",
        "ptch|jpc_medroom|varchar|3|N|''", "ptch|jpc_ord_date|varchar|8|N|''", "ptch|jpc_time|varchar|4|N|'9901'",
        "ptco|jpo_kwa|varchar|3|N|''", "ptco|jpo_medroom|varchar|3|N|''", "ptco|jpo_ord_date|varchar|8|N|''",
        "ptco|jpo_time|varchar|4|N|'9900'", "sightch|jsc_ch_seq|smallint|2|Y|''", "sightch|jsc_divcnt|varchar|2|Y|''",
        "sightch|jsc_time|varchar|4|N|'9900'", "tmpexamch|jec_ch_seq|smallint|2|Y|''",
        "tmpexamch|jec_time|varchar|4|N|'9900'", "via|bvi_nurse|varchar|20|Y|''",
        "waitendo|jnw_time|varchar|4|N|'9900'", "waitendo|jnw_wregno|integer|4|Y|''",
        "waitexam|jew_time|varchar|4|N|'9900'", "waitexam|jew_wregno|integer|4|Y|''",
        "waitinject|jiw_time|varchar|4|N|'9900'", "waitinject|jiw_wregno|integer|4|Y|''",
        "waitop|jow_wregno|integer|4|Y|''", "waitpharm|jhw_gubun3|varchar|1|Y|''", "waitpharm|jhw_iwgu|varchar|1|Y|''",
        "waitpharm|jhw_time|varchar|4|N|'9900'", "waitpharm|jhw_wregno|integer|4|Y|''",
        "waitpt|jpw_time|varchar|4|N|'9900'", "waitpt|jpw_wregno|integer|4|Y|''",
        "waitsight|jsw_time|varchar|4|N|'9900'", "waitsight|jsw_wregno|integer|4|Y|''",
        "waitxray|jxw_time|varchar|4|N|'9900'", "waitxray|jxw_wregno|integer|4|Y|''",
        "xraych|jxc_ch_seq|smallint|2|Y|''", "xraych|jxc_divcnt|varchar|2|Y|''", "xraych|jxc_time|varchar|4|N|'9900'"};
    QStringList added;
    for (const QString& line : expected) added << line.section('|', 0, 1);
    QStringList have;
    for (const QString& a : added)
        have << site.rows("select tname, cname, coltype, length, nulls, default_value from syscolumns "
                          "where tname = ? and cname = ?",
                          {a.section('|', 0, 0), a.section('|', 1)})
                    .value(0, a + "|<missing>");
    EXPECT_EQ(have, expected);
    EXPECT_EQ(foreignKeys(), kForeignKeys);
}

TEST_F(WardKeys, OrderLinesTakeTheirWorkListsValues) {
    change();
    EXPECT_EQ(site.rows("select jec_seq, jec_ord_date, jec_time from examch where jec_ord_seq = 1 order by jec_seq"),
              (QStringList{"1|20111020|9900", "2|20111020|9900"}));
    EXPECT_EQ(site.column("select jxc_ord_date from xraych"), (QStringList{"20111020", "20111020"}));
    // Physiotherapy's time is 9901 in the work list and its order lines; the charge lines take
    // their work list's.
    EXPECT_EQ(site.column("select jpw_time from waitpt"), QStringList{"9901"});
    EXPECT_EQ(site.rows("select jpc_kwa, jpc_medroom, jpc_ord_date, jpc_time from ptch"),
              (QStringList{"05|002|20111020|9901", "05|002|20111020|9901"}));
    EXPECT_EQ(site.rows("select jpo_kwa, jpo_medroom, jpo_ord_date, jpo_time from ptco"), QStringList{"05|002|20111020|9901"});
    EXPECT_EQ(site.rows("select jhc_kwa, jhc_medroom from pharmch"), QStringList{"01|001"});
    EXPECT_EQ(site.rows("select jnc_kwa, jnc_medroom, jnc_ord_date, jnc_time from endoch"), QStringList{"02|004|20111020|9900"});
    EXPECT_EQ(site.rows("select jst_ord_date, jst_time from jiwonstate"), (QStringList{"|9900", "|9900"}));

    // The cascades follow the wide keys: a work list's new order date and its deletion reach
    // every order line.
    site.run("UPDATE waitpt SET jpw_ord_date = '20111021'");
    EXPECT_EQ(site.column("select distinct jpc_ord_date from ptch"), QStringList{"20111021"});
    EXPECT_EQ(site.column("select jpo_ord_date from ptco"), QStringList{"20111021"});
    site.run("DELETE FROM waitexam WHERE jew_ord_seq = 1");
    EXPECT_EQ(site.value("select count(*) from examch"), "1");
    site.run("DELETE FROM waitpharm");
    EXPECT_EQ(site.value("select count(*) from pharmch") + site.value("select count(*) from pharmco"), "00");
}

// Values a site already holds in the columns the change fills stay as they are; an order line
// then meets no work-list row and its table's key is refused with the box, every row kept.
// Where the work list's time column was there before, its times reach the order lines that lack
// one, and the keys come.
TEST(WardKeysOnSitesWithTheColumns, StoredValuesAreKeptAndKeysComeWhereTheyCan) {
    struct Case {
        const char* name;
        QStringList before;
        QStringList checks;      // query => rows joined with ';'
        QStringList boxes;
    } cases[] = {
        {"order-line values the site holds",
         {"alter table endoch add jnc_medroom varchar(3) default ''", "update endoch set jnc_medroom = '005'",
          "alter table ptch add jpc_time varchar(4) default '9901'", "update ptch set jpc_time = '1400' where jpc_seq = 1",
          "alter table ptch add jpc_kwa varchar(3) default ''", "update ptch set jpc_kwa = '07' where jpc_seq = 2"},
         {"select jnc_kwa, jnc_medroom, jnc_time from endoch => 02|005|9900",
          "select jpc_seq, jpc_kwa, jpc_medroom, jpc_time from ptch order by jpc_seq => 1|05|002|1400;2|07|002|9901",
          "select jpo_kwa, jpo_time from ptco => 05|9901"},
         {QStringLiteral("ptch 테이블 키생성 실패"), QStringLiteral("endoch 테이블 키생성 실패")}},
        {"the work list's time column there with NULLs",
         {"alter table waitpt add jpw_time varchar(4) null", "alter table waitendo add jnw_time varchar(4) null"},
         {"select jpw_time from waitpt => 9901", "select jpc_time from ptch => 9901;9901",
          "select jpo_time from ptco => 9901", "select jnw_time, jnc_time from waitendo, endoch => 9900|9900"},
         {}},
        {"the work list's times the site holds",
         {"alter table waitpt add jpw_time varchar(4) default '9900'", "update waitpt set jpw_time = '1400'",
          "alter table waitendo add jnw_time varchar(4) default '9900'", "update waitendo set jnw_time = '1030'"},
         {"select jpw_time from waitpt => 1400", "select jpc_time from ptch => 1400;1400",
          "select jpo_time from ptco => 1400", "select jnc_time from endoch => 1030"},
         {}},
        {"the order lines' time columns there with NULLs",
         {"alter table ptch add jpc_time varchar(4) null", "alter table ptco add jpo_time varchar(4) null",
          "alter table endoch add jnc_time varchar(4) null"},
         {"select jpc_time from ptch => 9901;9901", "select jpo_time from ptco => 9901",
          "select jnc_time from endoch => 9900"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WardSite w;
        for (const QString& sql : c.before) w.site.run(sql);
        const QStringList rows = w.counts();
        w.change();
        for (const QString& check : c.checks)
            EXPECT_EQ(w.site.rows(check.section(" => ", 0, 0)).join(';'), check.section(" => ", 1)) << check.toStdString();
        EXPECT_EQ(w.boxes(), c.boxes);
        EXPECT_EQ(w.counts(), rows);
        if (c.boxes.isEmpty()) {
            EXPECT_EQ(w.foreignKeys(), kForeignKeys);
        }
    }
}

TEST_F(WardKeys, ASecondRunShowsNoBoxAndChangesNothing) {
    change();
    const QStringList after = schema(), rows = counts();
    const int mark = site.mark();
    change();
    EXPECT_EQ(boxes(), QStringList{});
    EXPECT_EQ(schema(), after);
    EXPECT_EQ(counts(), rows);
    // The keys were deleted and added again.
    EXPECT_EQ(site.sent(mark).filter(QRegularExpression("^alter table \\w+ delete primary key$")).size(), 18);
    EXPECT_EQ(site.sent(mark).filter(QRegularExpression("^alter table \\w+ add primary key")).size(), 18);
}

TEST_F(WardKeys, TheStepsInTheirOrderWithTheirGauges) {
    f.gg.setMax(100);
    f.gg.setProgress(0);
    f.g_TableCheck.setMax(100);
    f.g_TableCheck.setProgress(0);
    QStringList tool;
    site.ui.onProcessMessages = [&] {
        if (tool.value(tool.size() - 1) != f.lblToolJackup.caption) tool << f.lblToolJackup.caption;
    };
    const int mark = site.mark();
    change();
    site.ui.onProcessMessages = nullptr;
    EXPECT_EQ(f.gg.progress, 14);
    EXPECT_EQ(f.g_TableCheck.progress, 14 + 1);   // and the runner's own step
    EXPECT_TRUE(tool.contains(QStringLiteral("원내처방전정보1 테이블 작업을 진행중 입니다. ")));

    // The laboratory work list's step as the statements went out.
    QStringList sent = site.sent(mark).filter(QRegularExpression("^(?!SELECT|select)"));
    const int from = int(sent.indexOf(QRegularExpression("^alter table waitexam add jew_time.*")));
    ASSERT_GE(from, 0);
    EXPECT_EQ(sent.mid(from, 8),
              (QStringList{"alter table waitexam add jew_time varchar(4) default '9900'",
                           "update examch key join waitexam set jec_ord_date = jew_ord_date where jec_ord_date <> jew_ord_date",
                           "alter table waitexam delete primary key",
                           "update waitexam set jew_time = '9900' where jew_time is null",
                           "alter table waitexam modify jew_time not null",
                           "alter table waitexam add primary key "
                           "(jew_regno,jew_ch_date,jew_ord_date,jew_kwa,jew_medroom,jew_time,jew_ord_seq)",
                           "alter table examch add jec_time varchar(4) default '9900'",
                           "alter table examch add jec_ch_seq smallint default ''"}));
    // Each work list's key goes before its order lines' keys come back, in the steps' order.
    QStringList drops;
    for (const QString& s : sent) {
        static const QRegularExpression drop("^alter table (\\w+) delete primary key$");
        const auto m = drop.match(s);
        if (m.hasMatch()) drops << m.captured(1);
    }
    EXPECT_EQ(drops, (QStringList{"waitexam", "examch", "examco", "tmpexamch", "waitxray", "xraych", "waitpt", "ptch",
                                  "ptco", "waitpharm", "pharmch", "pharmco", "waitinject", "waitsight", "sightch",
                                  "waitendo", "endoch", "jiwonstate"}));
    EXPECT_EQ(sent.filter(QRegularExpression("^update \\w+ set \\w+_time = '")).size(), 15);
}

// Rows the new key refuses: the box, the table keeps its rows and the run goes on.
TEST_F(WardKeys, RowsTheNewKeyRefusesKeepTheirTable) {
    site.run("ALTER TABLE ptco DELETE PRIMARY KEY");
    site.run("INSERT INTO ptco VALUES (101, '20111020', 1, 1, 'MM010')");
    site.run("INSERT INTO examch (jec_regno, jec_reg_date, jec_ch_date, jec_ptno, jec_medroom, jec_kwa, jec_act_date, "
             "jec_ord_seq, jec_seq, jec_ord_date, jec_gcode, jec_kcode, jec_scode, jec_edi_code) VALUES (101, '20111020', "
             "'20111020', 'P001', '009', '01', '20111020', 2, 2, '20111020', 'G1', 'K2', 'S4', 'C3001')");
    const QStringList before = counts();
    change();
    EXPECT_EQ(boxes(), (QStringList{QStringLiteral("examch 테이블 키생성 실패"), QStringLiteral("ptco 테이블 키생성 실패")}));
    EXPECT_EQ(counts(), before);
    EXPECT_TRUE(site.primaryKey("ptco").isEmpty());
    EXPECT_EQ(testing_support::foreignKeysOf(site, "examch"), QStringList{});
    // The run went on to the end.
    EXPECT_EQ(site.ui.boxes.back().text, QStringLiteral("테이블추가 작업이 끝났습니다."));
    EXPECT_EQ(site.primaryKey("jiwonstate").size(), 8);
}

// A run killed at any statement of the steps that fill the time columns (physiotherapy and
// endoscopy), then started again, leaves the site as a run that was never stopped: from the n-th
// write on the server is gone (each statement fails as the file failing), as a killed program's
// statements never arrive; a stop at a query leaves what a stop at the next write leaves. The
// physiotherapy work list has no time column yet, the endoscopy work list times of its own, so
// that the order lines' time columns this run adds must take them.
TEST(WardKeysAfterAKill, EveryStopPointConvergesOnTheRerun) {
    const QStringList changed = {"waitexam", "examch", "examco", "exam_sutakresult", "tmpexamch", "waitxray", "xraych",
                                 "waitpt", "ptch", "ptco", "waitpharm", "pharmch", "pharmco", "waitinject",
                                 "waitsight", "sightch", "opch", "waitendo", "endoch", "jiwonstate", "via"};
    auto stateOf = [&changed](WardSite& w) {
        QStringList out = w.schema();
        for (const auto& [table, key] : kKeys) out << table + ':' + w.site.primaryKey(table).join(',');
        for (const QString& t : changed) {
            // The insert time of the work lists' rows is the server's clock: left out.
            QStringList names;
            for (const QString& c : w.site.columns(t))
                if (!c.endsWith(QLatin1String("_reg_time"))) names << c;
            QStringList rows = w.site.rows("select " + names.join(',') + " from " + t);
            rows.sort();
            out << t + ':' + rows.join(';');
        }
        return out;
    };
    auto copy = [](const QString& from, const QString& to) {
        QFile::remove(to);
        return QFile::copy(from, to);
    };
    {
        WardSite w;
        for (const char* sql : {"alter table waitendo add jnw_time varchar(4) default '9900'",
                                "update waitendo set jnw_time = '1030'"})
            w.site.run(sql);
        // The site before the change, put back for each stop.
        const QString file = db::defaultSettings().databaseFile;
        w.f.Db2002.close();
        ASSERT_TRUE(copy(file, file + ".before"));
        auto restore = [&] {
            w.f.Db2002.close();
            for (const char* end : {"-wal", "-shm"}) QFile::remove(file + end);
            ASSERT_TRUE(copy(file + ".before", file));
            w.f.Db2002.open(db::defaultSettings(), testing_support::Site::password());
            w.site.ui.boxes.clear();
        };
        restore();
        QStringList writes;
        server::setFaultHook([&writes](const QString& sql) {
            const QString head = sql.trimmed().left(6).toUpper();
            if (head != QLatin1String("SELECT") && head != QLatin1String("SA_CON")) writes << sql;
            return server::Fault::None;
        });
        w.change();
        server::setFaultHook({});
        ASSERT_EQ(w.boxes(), QStringList{});
        const QStringList want = stateOf(w);
        ASSERT_EQ(w.site.value("select jnc_time from endoch"), "1030");
        auto from = [&writes](const char* sql) { return int(writes.indexOf(QString::fromLatin1(sql))) + 1; };
        const int physio = from("alter table waitpt add jpw_time varchar(4) default '9900'"),
                  dispensary = from("alter table waitpharm add jhw_time varchar(4) default '9900'"),
                  endoscopy = from("alter table waitendo add jnw_time varchar(4) default '9900'"),
                  status = from("alter table jiwonstate add jst_ord_date varchar(8) default ''");
        ASSERT_TRUE(physio > 0 && dispensary > physio && status > 0) << writes.join('\n').toStdString();
        ASSERT_EQ(endoscopy, 0);   // the site's own column
        const int endoFrom = from("alter table endoch add jnc_ord_date varchar(8) default ''");
        ASSERT_TRUE(endoFrom > dispensary && status > endoFrom);
        for (int stop = 1; stop <= writes.size(); ++stop) {
            if (!(stop >= physio && stop <= dispensary) && !(stop >= endoFrom && stop <= status)) continue;
            restore();
            int n = 0;
            QString at;
            server::setFaultHook([&n, &at, stop](const QString& sql) {
                const QString head = sql.trimmed().left(6).toUpper();
                if (n < stop && head != QLatin1String("SELECT") && head != QLatin1String("SA_CON") && ++n == stop) at = sql;
                return n >= stop ? server::Fault::IoError : server::Fault::None;
            });
            try {
                w.change();
            } catch (const std::exception&) {
            }
            server::setFaultHook({});
            w.site.ui.boxes.clear();
            w.change();
            EXPECT_EQ(w.boxes(), QStringList{}) << "stopped at " << at.toStdString();
            const QStringList got = stateOf(w);
            if (got != want) {
                QStringList diff;
                for (const QString& l : got)
                    if (!want.contains(l)) diff << "- " + l;
                for (const QString& l : want)
                    if (!got.contains(l)) diff << "+ " + l;
                ADD_FAILURE() << "stopped at write " << stop << " of " << writes.size() << ": " << at.toStdString() << "\n"
                              << diff.join('\n').toStdString();
            }
        }
    }
}

TEST_F(WardKeys, ASiteWithoutPtcoEndsAtItsFill) {
    site.run("DROP TABLE ptco");
    f.setChecked("chk_ChgJiwonKey", true);
    EXPECT_THROW(shell::btnAddTable2008Click(f), std::exception);
    EXPECT_EQ(site.primaryKey("ptch").size(), 8);      // step 7 done
    EXPECT_EQ(site.primaryKey("waitpharm").size(), 3);  // step 8 not reached
    EXPECT_EQ(site.value("select count(*) from ptch"), "2");
}

}  // namespace
