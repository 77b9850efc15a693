// The fixed table sets of 2009, 2003 and 2004, through their boxes.
#include "yearly/year_set.h"
#include "yearly/year_copy.h"

#include "form/err_log.h"
#include "platform/cp949.h"
#include "shell/runner.h"
#include "support/site_form.h"

#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <gtest/gtest.h>

using testing_support::SiteForm;

namespace {

// Base name and column count of every table of a set, in creation order.
const QList<QPair<QString, int>> kSet = {
    {"ocswb1", 23}, {"ocswco", 9},  {"ocswch", 85},    {"chmt", 37},      {"chdt", 26},   {"ocsme", 7},
    {"cib1", 21},   {"cich", 72},   {"cime", 8},       {"bakocswb1", 23}, {"bakocswch", 85}, {"bakcib1", 21},
    {"bakcich", 72}, {"swb1", 22},  {"sh00", 57},      {"sh21", 80},      {"sh20", 61},   {"sh22", 16},
    {"sh23", 50},   {"sh2p", 16},   {"sh2w", 16},      {"shmt", 16},      {"shdt", 29},   {"sb31", 49},
    {"sb30", 19},   {"sbb1", 15},   {"sb3w", 13},      {"sbmt", 14},      {"errorls", 20}};

// Key columns in the order statement() pairs them with a key list by index, so every key list
// passed to it holds seven values in this order, the last being the sequence number given as an
// integer.
const QStringList kStatementKey = {"clmnum", "ptno", "jinday", "cgu", "hosnum", "jogubun", "cseq"};

// Each test gets a fresh site built from the two scripts; `f` is bound to the site's form during
// construction, which works only because `site` is declared first and so is initialised first.
struct YearSet : ::testing::Test {
    SiteForm site{{"old_site.sql", "year_set_site.sql"}};
    form::TForm1& f = site.f();

    // The boxes are unticked whatever the run returns, so a later runBoxes call in the same test
    // ticks only its own boxes; the result is RunOutermost's, and most tests assert it before
    // checking anything else.
    bool runBoxes(const QStringList& boxes) {
        for (const QString& b : boxes) f.setChecked(b, true);
        const bool ok = f.RunOutermost([&] { shell::btnAddTable2008Click(f); });
        for (const QString& b : boxes) f.setChecked(b, false);
        return ok;
    }
    // rows() joins a row's fields with '|', so a found column reads like "varchar|10|Y|''"; a
    // missing column gives "<missing>", which matches no expected shape.
    QString shape(const QString& table, const QString& column) {
        const QStringList r = site.rows("SELECT coltype, length, nulls, default_value FROM syscolumns "
                                        "WHERE tname = ? AND cname = ?",
                                        {table, column});
        return r.isEmpty() ? QStringLiteral("<missing>") : r.first();
    }
    // Every column, key flag and index of the database.
    QStringList schema() {
        // Both queries are ordered, so two snapshots of an unchanged database compare equal line
        // for line; any added, dropped or retyped column, key flag or index changes the list.
        QStringList out = site.rows("SELECT tname, cname, coltype, length, nulls, default_value, in_primary_key "
                                    "FROM syscolumns ORDER BY tname, colno");
        out << site.rows("SELECT tname, iname, colnames FROM sysindexes ORDER BY tname, iname");
        return out;
    }
    // Inserts a row with `values`; every other not-null column without default gets a filler.
    void insert(const QString& table, const QMap<QString, QVariant>& values) {
        // Column names, placeholders and values are built in step, so the i-th "?" always binds
        // the i-th value.
        QStringList cols, marks;
        QVariantList params;
        for (const QStringList& c : columnsOf(table)) {
            QVariant v;
            // A given value wins; a not-null column whose default reads "<null>" gets 1 if it is
            // integer or smallint and "1" otherwise; any other column is left out so the database
            // fills it. For example owc_gubun39 (varchar, N, <null>) gets "1", while owc_gubun6
            // (nullable) is skipped.
            if (values.contains(c[0]))
                v = values[c[0]];
            else if (c[2] == "N" && c[3] == "<null>")
                v = (c[1] == "integer" || c[1] == "smallint") ? QVariant(1) : QVariant("1");
            else
                continue;
            cols << c[0];
            marks << "?";
            params << v;
        }
        // A refused insert surfaces as an exception, which tests check with EXPECT_THROW to prove
        // a foreign key holds.
        site.exec("INSERT INTO " + table + " (" + cols.join(',') + ") VALUES (" + marks.join(',') + ")", params);
    }
    // Each row splits into [cname, coltype, nulls, default_value], the positions insert() reads as
    // c[0] to c[3]; ordering by colno keeps the insert's column list in table order.
    QList<QStringList> columnsOf(const QString& table) {
        QList<QStringList> out;
        for (const QString& r : site.rows("SELECT cname, coltype, nulls, default_value FROM syscolumns WHERE tname = ? "
                                          "ORDER BY colno",
                                          {table}))
            out << r.split('|');
        return out;
    }
    // The seven statement columns of a claim table with prefix `p`, for a head's key.
    static QMap<QString, QVariant> statement(const QString& p, const QVariantList& key, const QString& shenum) {
        // Key values are mapped by position: with p = "cs3" and key
        // {"C1","P1","20090105","1","H1","11",1}, this gives cs3_clmnum=C1 through cs3_cseq=1,
        // plus cs3_shenum set to `shenum`.
        QMap<QString, QVariant> m;
        for (int i = 0; i < kStatementKey.size(); ++i) m[p + "_" + kStatementKey[i]] = key[i];
        m[p + "_shenum"] = shenum;
        // sh00's csr_regno defaults to '', which an integer does not take (README).
        if (p == "csr") m["csr_regno"] = 0;
        return m;
    }
    // The statements since `mark`, the run's own bookkeeping left out.
    QList<server::LoggedStatement> logSince(int mark) {
        QList<server::LoggedStatement> out;
        for (const auto& s : server::statementLog().mid(mark))
            if (!testing_support::Site::runBookkeeping(s.sql)) out << s;
        return out;
    }
};

// Builds the 2009 set on a site with no year tables and checks each table's column count against
// kSet and that it starts empty; the 29 counts sum to 982.
TEST_F(YearSet, AFreshSiteGetsEveryTableOfTheYearInItsDefinition) {
    ASSERT_TRUE(runBoxes({"chkTable2009"}));
    int total = 0;
    for (const auto& [base, count] : kSet) {
        SCOPED_TRACE(base.toStdString());
        EXPECT_EQ(site.columns(base + "2009").size(), count);
        EXPECT_EQ(site.value("SELECT count(*) FROM " + base + "2009"), "0");
        // The running total guards against a kSet entry and its definition being changed together,
        // since the fixed sum would then no longer match.
        total += site.columns(base + "2009").size();
    }
    EXPECT_EQ(total, 982);

    struct Case {
        const char* table;
        const char* column;
        const char* shape;
    } cases[] = {
        {"ocswb12009", "owb_name", "varchar|80|Y|''"},
        {"ocswb12009", "owb_tmp3", "varchar|10|Y|''"},
        {"ocswch2009", "owc_gubun39", "varchar|1|N|<null>"},
        {"ocswch2009", "owc_gubun6", "varchar|1|Y|<null>"},
        {"ocswch2009", "owc_cancel_date", "timestamp"},
        {"ocswch2009", "owc_dc_gu", "varchar|1|Y|<null>"},
        {"chmt2009", "omt_pub_time", "time|8|Y|current time"},
        {"chmt2009", "omt_pub_seq", "char|5|N|<null>"},
        {"chdt2009", "odt_confirm", "varchar|10|Y|''"},
        {"cich2009", "ici_tmp9", "varchar|10|Y|''"},
        {"sh002009", "csr_regno", "integer|4|Y|''"},
        {"sh002009", "csr_s_drugoutnum", "varchar|3|Y|'0'"},
        {"sh002009", "csr_mihonmo", "char|1|Y|'N'"},
        {"sh002009", "osr_nanchicode", "varchar|4|Y|''"},
        {"sh002009", "cs0_tmp4", "integer|4|Y|0"},
        {"sh002009", "cs0_tmp6", "varchar|16|Y|''"},
        {"sh212009", "cs1_day", "char|62|Y|<null>"},
        {"sh212009", "cs1_prncnt", "smallint|2|Y|0"},
        {"sh232009", "cs1_tmp3", "varchar|16|Y|''"},
        {"sb312009", "cs1_shenum", "char|5|N|<null>"},
        {"sb302009", "cs0_ipdiv4", "integer|4|Y|0"},
        {"errorls2009", "cer_kind", "char|1|Y|''"},
    };
    // A prefix match lets a case pin only part of a shape; "timestamp" fixes the type of
    // owc_cancel_date but not its length, nullability or default.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.table) + "." + c.column);
        EXPECT_TRUE(shape(c.table, c.column).startsWith(QString::fromUtf8(c.shape))) << shape(c.table, c.column).toStdString();
    }
    // sh232009 has 50 columns, so mid(45) is its last five, which must be these names in this
    // order.
    EXPECT_EQ(site.columns("sh232009").mid(45),
              (QStringList{"cs3_rltjodose", "cs3_rltjoday", "cs1_tmp1", "cs1_tmp2", "cs1_tmp3"}));
    EXPECT_EQ(site.primaryKey("ocsme2009"),
              (QStringList{"ocm_jogubun", "ocm_kind", "ocm_mngrno", "ocm_ptno", "ocm_reg_date", "ocm_seq"}));
    // The backup tables are their originals' twins.
    for (const QString base : {"ocswb1", "ocswch", "cib1", "cich"}) {
        // in_primary_key is part of the compared shape, so a backup table must match its
        // original's key as well as its columns and order.
        const auto shapeOf = [&](const QString& t) {
            return site.rows("SELECT cname, coltype, length, nulls, default_value, in_primary_key FROM syscolumns "
                             "WHERE tname = ? ORDER BY colno",
                             {t});
        };
        EXPECT_EQ(shapeOf("bak" + base + "2009"), shapeOf(base + "2009")) << base.toStdString();
    }
    // Defaults as the claim module meets them.
    insert("sh002009", statement("csr", {"C1", "P1", "20090105", "1", "H1", "11", 1}, ""));
    EXPECT_EQ(site.rows("SELECT csr_mihonmo, csr_s_drugoutnum FROM sh002009"), QStringList{"N|0"});
}

// Checks the 32 relation statements the build sends after its creates: each succeeds, each foreign
// key cascades on update and delete, and the named objects come in a fixed order.
TEST_F(YearSet, KeysIndexesAndTriggersAreAddedInOrderAndCascade) {
    const int mark = site.mark();
    ASSERT_TRUE(runBoxes({"chkTable2009"}));
    // Every statement after the creates went through on a site that has the single tables.
    QList<server::LoggedStatement> relations;
    // Only statements starting with one of these three prefixes count as relations; creates and
    // other statements are skipped.
    for (const auto& s : logSince(mark))
        if (QRegularExpression("^(ALTER TABLE|CREATE INDEX|create trigger)").match(s.sql).hasMatch()) relations << s;
    ASSERT_EQ(relations.size(), 32);
    QStringList names;
    for (const auto& s : relations) {
        EXPECT_TRUE(s.ok) << s.sql.toStdString() << " -> " << s.error.toStdString();
        if (s.sql.startsWith("ALTER")) {
            EXPECT_TRUE(s.sql.endsWith("on update cascade on delete cascade"));
        }
        // The capture takes the name after FOREIGN KEY, after INDEX, or after the trigger's dba.
        // prefix, with optional quotes, so foreign keys, indexes and triggers all yield one name
        // each.
        names << QRegularExpression("(?:FOREIGN KEY|INDEX|trigger dba\\.)\\s*\"?(\\w+)\"?").match(s.sql).captured(1);
    }
    // Positions 0 to 9 and 20 to 31 are pinned; the ten names between are only counted by the size
    // check above.
    EXPECT_EQ(names.mid(0, 10), (QStringList{"naewon_fk", "naewon_fk", "naewon_fk", "ocswch2009_idx1", "chmt2009_fk1",
                                             "chdt2009_idx1", "naewon_fk", "naewon_fk", "jiperrorls2009_fk",
                                             "shmach2009_fk"}));
    EXPECT_EQ(names.mid(20, 12), (QStringList{"sh232009_idx1", "sh2p2009_fk", "sh2w2009_fk", "shmt2009_fk", "shdt2009_fk",
                                              "sb312009_fk", "sb312009_fk", "sbb12009_idx1", "sb312009_fk",
                                              "sb312009_fk", "tr_sb312009updateshenum", "tr_sh002009updateshenum"}));
    EXPECT_EQ(site.column("SELECT iname || ' ' || colnames FROM sysindexes WHERE tname = 'sh232009'"),
              QStringList{"sh232009_idx1 cs3_clmnum ASC,cs3_shenum ASC,cs3_sefhang ASC,cs3_sefmok ASC,"
                          "cs3_linekum ASC,cs3_edicode ASC"});

    // The visit lines follow their visit; the claim lines follow their statement.
    insert("ocswch2009", {{"owc_regno", 1}, {"owc_kind", "01"}, {"owc_ch_date", "20090105"}, {"owc_kwa", "01"}});
    // The row with regno 1 was accepted but this one with regno 2 is refused by its foreign key,
    // so the site's naewon holds a matching row for the first key only.
    EXPECT_THROW(insert("ocswb12009", {{"owb_regno", 2}, {"owb_kind", "01"}, {"owb_ch_date", "20090105"}, {"owb_kwa", "01"}}),
                 std::exception);
    // The cascade carries the new regno from naewon into the ocswch2009 row, and the later DELETE
    // removes that row too.
    site.exec("UPDATE naewon SET onw_regno = 5");
    EXPECT_EQ(site.value("SELECT owc_regno FROM ocswch2009"), "5");
    const QVariantList key = {"C1", "P1", "20090105", "1", "H1", "11", 1};
    insert("sh002009", statement("csr", key, ""));
    insert("sh232009", statement("cs3", key, ""));
    // Changing the head's cseq cascades to sh232009's row, which shares all seven key values.
    site.exec("UPDATE sh002009 SET csr_cseq = 3");
    EXPECT_EQ(site.value("SELECT cs3_cseq FROM sh232009"), "3");
    site.exec("DELETE FROM naewon");
    EXPECT_EQ(site.value("SELECT count(*) FROM ocswch2009"), "0");
}

// Two heads and their details are made with keys that differ only in jogubun; changing one head's
// shenum must reach exactly the detail rows of that head's key in every target table.
TEST_F(YearSet, TheHeadTriggersUpdateExactlyTheRowsOfTheOldKey) {
    ASSERT_TRUE(runBoxes({"chkTable2009"}));
    // Two statements that differ in one key column only.
    const QVariantList k1 = {"C1", "P1", "20090105", "1", "H1", "11", 1};
    const QVariantList k2 = {"C1", "P1", "20090105", "1", "H1", "12", 1};
    const QList<QPair<QString, QString>> details = {
        {"swb12009", "cb1"}, {"sh202009", "cs0"}, {"sh212009", "cs1"}, {"sh222009", "cs2"}, {"sh232009", "cs3"},
        {"sh2p2009", "csp"}, {"sh2w2009", "csw"}, {"shmt2009", "cmt"}, {"shdt2009", "cdt"}, {"shmach", "cma"},
        {"errorls", "cer"},  {"errorls2009", "cer"}};
    // Each key gets its head first, so the detail rows' foreign keys to it are satisfied.
    for (const QVariantList& k : {k1, k2}) {
        insert("sh002009", statement("csr", k, "OLD"));
        for (const auto& [table, p] : details) insert(table, statement(p, k, "OLD"));
    }
    // Only the jogubun '11' head changes, so rows of key k2 ('12') show whether the trigger
    // matches on the whole key.
    site.exec("UPDATE sh002009 SET csr_shenum = 'NEW' WHERE csr_jogubun = '11'");
    for (const auto& [table, p] : details) {
        SCOPED_TRACE(table.toStdString());
        const QString expected = table == "errorls2009" ? "OLD" : "NEW";   // the year's own error table is no target
        EXPECT_EQ(site.value("SELECT " + p + "_shenum FROM " + table + " WHERE " + p + "_jogubun = '11'"), expected);
        EXPECT_EQ(site.value("SELECT " + p + "_shenum FROM " + table + " WHERE " + p + "_jogubun = '12'"), "OLD");
    }

    // The second claim set: keyed by claim number, sequence and institution.
    const QList<QPair<QString, QString>> second = {{"sb302009", "cs0"}, {"sbb12009", "cb1"}, {"sb3w2009", "csw"},
                                                   {"sbmt2009", "cmt"}};
    // Two heads that differ only in cseq; each of the four tables gets one row per head, keyed the
    // same way.
    for (int cseq : {1, 2}) {
        const QMap<QString, QVariant> head = {{"cs1_clmnum", "C1"}, {"cs1_cseq", cseq}, {"cs1_hosnum", "H1"},
                                              {"cs1_shenum", "OLD"}};
        insert("sb312009", head);
        for (const auto& [table, p] : second)
            insert(table, {{p + "_clmnum", "C1"}, {p + "_cseq", cseq}, {p + "_hosnum", "H1"}, {p + "_shenum", "OLD"}});
    }
    // sbb12009's own shenum is overwritten for both rows, and the update to another head column
    // must leave it alone, so the trigger acts only when the head's shenum changes.
    site.exec("UPDATE sbb12009 SET cb1_shenum = 'MINE'");
    site.exec("UPDATE sb312009 SET cs1_memo = 'other column' WHERE cs1_cseq = 1");
    EXPECT_EQ(site.value("SELECT cb1_shenum FROM sbb12009 WHERE cb1_cseq = 1"), "MINE");
    site.exec("UPDATE sb312009 SET cs1_shenum = 'NEW' WHERE cs1_cseq = 1");
    for (const auto& [table, p] : second) {
        SCOPED_TRACE(table.toStdString());
        EXPECT_EQ(site.value("SELECT " + p + "_shenum FROM " + table + " WHERE " + p + "_cseq = 1"), "NEW");
        // After the cseq 1 head changes, every table's cseq 1 row reads NEW (sbb12009's 'MINE'
        // included); cseq 2 rows keep what they had, 'MINE' in sbb12009 and 'OLD' elsewhere.
        EXPECT_EQ(site.value("SELECT " + p + "_shenum FROM " + table + " WHERE " + p + "_cseq = 2"),
                  table == "sbb12009" ? "MINE" : "OLD");
    }
}

// ocswco2009 is made beforehand with a row and a column the definition lacks; cime2009 is made
// empty with an extra column.
TEST_F(YearSet, ExistingTablesKeepTheirColumnsAndRowsAndASecondBuildChangesNothing) {
    site.script("CREATE TABLE \"DBA\".\"ocswco2009\" (\"owo_regno\" integer NOT NULL, \"owo_old\" varchar(5) NULL,"
                " PRIMARY KEY (\"owo_regno\"));\n"
                "INSERT INTO ocswco2009 VALUES (1, 'kept');\n"
                "CREATE TABLE \"DBA\".\"cime2009\" (\"icm_regno\" integer NOT NULL, \"icm_extra\" varchar(5) NULL,"
                " PRIMARY KEY (\"icm_regno\"));\n");
    const int mark = site.mark();
    ASSERT_TRUE(runBoxes({"chkTable2009"}));
    // In use: not even a create was sent. Empty: the create was refused and the table stays.
    EXPECT_EQ(site.sent(mark).filter("\"ocswco2009\" (\n").size(), 0);
    EXPECT_EQ(site.rows("SELECT * FROM ocswco2009"), QStringList{"1|kept"});
    EXPECT_EQ(site.columns("cime2009"), (QStringList{"icm_regno", "icm_extra"}));
    // No drop of any kind is sent, so neither table is rebuilt from its definition.
    EXPECT_EQ(site.sent(mark).filter(QRegularExpression("^drop", QRegularExpression::CaseInsensitiveOption)), QStringList{});
    EXPECT_EQ(site.ui.count(platform::MsgType::Error), 0);

    // The schema is snapshotted after the first build and compared after the second, so a repeat
    // build must leave every column, key flag and index as it was.
    const QStringList first = schema();
    const int again = site.mark();
    ASSERT_TRUE(runBoxes({"chkTable2009"}));
    EXPECT_EQ(schema(), first);
    for (const auto& s : logSince(again))
        if (QRegularExpression("^(CREATE|ALTER|create trigger)").match(s.sql).hasMatch()) {
            // On the second run every create, ALTER or trigger statement is refused, so nothing in
            // it changes the database.
            EXPECT_FALSE(s.ok) << s.sql.left(60).toStdString();
        }
    // Refused statements on the second run leave no error log file behind.
    EXPECT_FALSE(QFile::exists(form::errLogPath()));
}

// With naewon gone, all 32 relation statements are still sent; only the five aimed at it fail, and
// no error message is shown.
TEST_F(YearSet, WithoutTheVisitTablesOnlyTheirKeysAreRefused) {
    site.exec("DROP TABLE naewon");
    const int mark = site.mark();
    ASSERT_TRUE(runBoxes({"chkTable2009"}));
    QStringList refused;
    int relations = 0;
    for (const auto& s : logSince(mark)) {
        if (!QRegularExpression("^(ALTER TABLE|CREATE INDEX|create trigger)").match(s.sql).hasMatch()) continue;
        ++relations;
        // The capture is the first quoted DBA table name, the table the refused statement alters,
        // collected in sending order.
        if (!s.ok) refused << QRegularExpression("\"DBA\"\\.\"(\\w+)\"").match(s.sql).captured(1);
    }
    EXPECT_EQ(relations, 32);
    EXPECT_EQ(refused, (QStringList{"ocswb12009", "ocswco2009", "ocswch2009", "cib12009", "cich2009"}));
    EXPECT_EQ(site.ui.count(platform::MsgType::Error), 0);
}

// With shmach dropped, the sh002009 trigger is still made and carries a shenum change to sh232009
// and to errorls.
TEST_F(YearSet, WithoutASingleClaimTableTheHeadStillGetsItsTrigger) {
    site.exec("DROP TABLE shmach");
    ASSERT_TRUE(runBoxes({"chkTable2009"}));
    const QVariantList key = {"C1", "P1", "20090105", "1", "H1", "11", 1};
    insert("sh002009", statement("csr", key, "OLD"));
    insert("sh232009", statement("cs3", key, "OLD"));
    insert("errorls", statement("cer", key, "OLD"));
    site.exec("UPDATE sh002009 SET csr_shenum = 'NEW'");
    EXPECT_EQ(site.value("SELECT cs3_shenum FROM sh232009"), "NEW");
    EXPECT_EQ(site.value("SELECT cer_shenum FROM errorls"), "NEW");
    EXPECT_EQ(site.ui.count(platform::MsgType::Error), 0);
}

// A detail table made after the set's first build: the next build gives the trigger that table,
// and keeps the targets a later task added to it (the claim error table of the year).
TEST_F(YearSet, ADetailTableMadeLaterJoinsTheTriggerOnTheNextBuild) {
    // Builds without shmach, lets chkErrorYYYY add error2009 to the trigger, then makes shmach, so
    // the next 2009 build has one new detail table to add.
    site.exec("DROP TABLE shmach");
    ASSERT_TRUE(runBoxes({"chkTable2009"}));
    ASSERT_TRUE(runBoxes({"chkErrorYYYY"}));   // the 2009 trigger now names error2009 too
    site.script("CREATE TABLE \"DBA\".\"shmach\" (\"cma_clmnum\" varchar(12) NOT NULL, \"cma_ptno\" varchar(15) NOT NULL,"
                " \"cma_jinday\" varchar(8) NOT NULL, \"cma_cgu\" varchar(2) NOT NULL, \"cma_hosnum\" varchar(10) NOT NULL,"
                " \"cma_jogubun\" char(2) NOT NULL, \"cma_cseq\" smallint NOT NULL, \"cma_seq\" smallint NOT NULL,"
                " \"cma_shenum\" char(5) NULL DEFAULT '', PRIMARY KEY (\"cma_clmnum\",\"cma_seq\"));\n");
    const int mark = site.mark();
    ASSERT_TRUE(runBoxes({"chkTable2009"}));
    // Exactly two statements match the drop-or-create prefix, so the trigger is rebuilt once for
    // the new table.
    EXPECT_EQ(site.sent(mark).filter(QRegularExpression("^(DROP TRIGGER|create trigger)")).size(), 2);
    const QVariantList key = {"C1", "P1", "20090105", "1", "H1", "11", 1};
    insert("sh002009", statement("csr", key, "OLD"));
    for (const auto& [table, p] : QList<QPair<QString, QString>>{{"shmach", "cma"}, {"error2009", "cer"}, {"sh232009", "cs3"}})
        insert(table, statement(p, key, "OLD"));
    site.exec("UPDATE sh002009 SET csr_shenum = 'NEW'");
    for (const char* t : {"shmach", "error2009", "sh232009"}) {
        // Each checked table is paired with its column prefix, the same pairs used for the inserts
        // above.
        const QString p = QString(t) == "shmach" ? "cma" : QString(t) == "error2009" ? "cer" : "cs3";
        EXPECT_EQ(site.value("SELECT " + p + "_shenum FROM " + t), "NEW") << t;
    }

    // Nothing new: the trigger is left as it is.
    const int again = site.mark();
    ASSERT_TRUE(runBoxes({"chkTable2009"}));
    // With no new table, a third build sends no trigger statement at all.
    EXPECT_EQ(site.sent(again).filter(QRegularExpression("^(DROP TRIGGER|create trigger)")), QStringList{});
}

// Checks which labels carry the year's progress text during a build and that the table list is
// left empty.
TEST_F(YearSet, TheYearsTextIsShownOnTheMainAndOneClickLabels) {
    f.lblToolJackup.caption = "untouched";
    int shown = 0;
    // Counts the message-processing calls made while lbl_info shows the 2009 text, so each refresh
    // during the build is seen.
    site.ui.onProcessMessages = [&] {
        if (f.lbl_info.caption == "2009년도 테이블 작업을 진행중 입니다. ") ++shown;
    };
    ASSERT_TRUE(runBoxes({"chkTable2009"}));
    site.ui.onProcessMessages = nullptr;
    // There are 29 tables in the set, so at least 58 such calls means the text was shown twice per
    // table.
    EXPECT_GE(shown, 2 * 29);   // twice a table
    EXPECT_EQ(f.lbl_info.caption, "2009년도 테이블 작업을 진행중 입니다. ");
    EXPECT_EQ(f.lblOneJackup.caption, "2009년도 테이블 작업을 진행중 입니다. ");
    EXPECT_EQ(f.lblToolJackup.caption, "untouched");
    EXPECT_TRUE(f.TableList.isEmpty());
}

// Ticking both boxes builds all three years; the first ocswb1 create of each year shows the order
// 2009, 2003, 2004.
TEST_F(YearSet, TheBoxOf2003And2004BuildsBothYearsAfter2009) {
    const int mark = site.mark();
    ASSERT_TRUE(runBoxes({"chk20032004", "chkTable2009"}));
    const QStringList sent = site.sent(mark);
    // Returns the index of the first sent create of ocswb1 for the given year, or -1 if none was
    // sent.
    const auto firstCreate = [&](const QString& year) {
        for (int i = 0; i < sent.size(); ++i)
            if (sent[i].startsWith("CREATE TABLE \"DBA\".\"ocswb1" + year + "\"")) return i;
        return -1;
    };
    EXPECT_LT(firstCreate("2009"), firstCreate("2003"));
    EXPECT_LT(firstCreate("2003"), firstCreate("2004"));
    for (const QString year : {"2003", "2004"}) {
        SCOPED_TRACE(year.toStdString());
        for (const auto& [base, count] : kSet) {
            // Each 2003 and 2004 table must have 2009's columns, types, lengths, nullability and
            // defaults in the same order.
            EXPECT_EQ(site.rows("SELECT cname, coltype, length, nulls, default_value FROM syscolumns WHERE tname = ? "
                                "ORDER BY colno",
                                {base + year}),
                      site.rows("SELECT cname, coltype, length, nulls, default_value FROM syscolumns WHERE tname = ? "
                                "ORDER BY colno",
                                {base + "2009"}))
                << base.toStdString();
        }
        // sh23 of each year has exactly one index, named after its own year.
        EXPECT_EQ(site.column("SELECT iname FROM sysindexes WHERE tname = ?", {"sh23" + year}),
                  QStringList{"sh23" + year + "_idx1"});
        EXPECT_EQ(sent.filter("create trigger dba.tr_sh00" + year + "updateshenum").size(), 1);
        EXPECT_EQ(sent.filter("FOREIGN KEY \"jiperrorls" + year + "_fk\"").size(), 1);
    }
    // Each year's build left its own key on shmach, so a row of it needs its head in every
    // year built; the newest year's trigger carries a status change to it.
    const QVariantList key = {"C1", "P1", "20040105", "1", "H1", "11", 1};
    // Heads of 2009 and 2003 alone do not let shmach take the row, since 2004's key on shmach
    // still needs its own head.
    for (const QString year : {"2009", "2003"}) insert("sh00" + year, statement("csr", key, "OLD"));
    EXPECT_THROW(insert("shmach", statement("cma", key, "OLD")), std::exception);
    insert("sh002004", statement("csr", key, "OLD"));
    insert("shmach", statement("cma", key, "OLD"));
    site.exec("UPDATE sh002004 SET csr_shenum = 'NEW'");
    EXPECT_EQ(site.value("SELECT cma_shenum FROM shmach"), "NEW");
    EXPECT_EQ(site.ui.count(platform::MsgType::Error), 0);
}

// A built 2009 set is copied to 2010, and each copied table must match 2009 in columns and key
// flags.
TEST_F(YearSet, ABuiltYearServesAsTheBaseOfTheYearCopy) {
    ASSERT_TRUE(runBoxes({"chkTable2009"}));
    yearly::Add_YearTable(f, "2009", "2010");
    const auto shapeOf = [&](const QString& t) {
        return site.rows("SELECT cname, coltype, length, nulls, default_value, in_primary_key FROM syscolumns "
                         "WHERE tname = ? ORDER BY colno",
                         {t});
    };
    for (const auto& [base, count] : kSet) EXPECT_EQ(shapeOf(base + "2010"), shapeOf(base + "2009")) << base.toStdString();
}

// Builds a two-table set directly; the first table's column type is unknown, so its create fails
// and is logged, and the second is still built.
TEST_F(YearSet, ACreateThatCannotBeSetUpIsLoggedAndTheBuildGoesOn) {
    const std::vector<yearly::YearSetTable> tables = {
        {"broken", "b_x number(3)", "b_x"},   // a type the lists do not know
        {"fine", "f_a varchar(1) not null", "f_a"},
    };
    yearly::Build_YearSet(f, "2009", tables);
    QFile log(form::errLogPath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // The log is read as CP949 and must hold exactly this one CRLF-ended line, naming broken2009
    // and nothing else.
    EXPECT_EQ(platform::fromCp949(log.readAll()), "- broken2009 테이블을 생성하는 중 오류발생.\r\n");
    EXPECT_EQ(site.columns("fine2009"), QStringList{"f_a"});
    // The failed table is not left half-made, while fine2009 has its one column.
    EXPECT_FALSE(site.hasTable("broken2009"));
}

}  // namespace
