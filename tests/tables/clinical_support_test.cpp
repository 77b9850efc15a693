// The clinical-support boxes: the thirty worklist tables under the missing rule, their log
// lines, and the reception kinds, permission rows and radiology groups around them.
#include "tables/clinical_support.h"

#include "clinical_definitions.h"
#include "form/err_log.h"
#include "platform/cp949.h"
#include "shell/runner.h"

#include <QFile>
#include <QRegularExpression>
#include <QTime>
#include <gtest/gtest.h>

using testing_support::SiteForm;

namespace {

// The thirty tables in the order the runner handles them. The log lines and the first caption
// follow this order. ParentsCascadeToTheirChildren depends on every parent coming before its
// child, e.g. jiwn_xraygu, jiwn_xraykind, jiwn_xrayhow, jiwn_xrayself.
const QStringList kTables = {
    "ocswchtmp", "jiwn_examgu", "jiwn_examkind", "jiwn_examself", "revexam", "waitexam", "tmpexamch", "examch",
    "jiwn_xraygu", "jiwn_xraykind", "jiwn_xrayhow", "jiwn_xrayself", "revxray", "waitxray", "xraych", "xraychdt",
    "xrayread", "readcommon", "jiwn_ptkind", "jiwn_ptself", "jiwn_ptslip", "jiwn_ptcure", "jiwn_ptroom", "jiwn_ptpos",
    "waitpt", "pt_curememo", "pthistory", "jiwonstate", "waitpharm", "waitinject"};

// child|role|parent|columns: the eight cascading keys of the task.
const QStringList kForeignKeys = {
    "jiwn_examkind|jiwn_examgu_fk1|jiwn_examgu|jek_gcode IS jeg_code",
    "jiwn_examself|jiwn_examkind_fk1|jiwn_examkind|jes_kcode IS jek_code,jes_gcode IS jek_gcode",
    "examch|waitexam_fk1|waitexam|jec_regno IS jew_regno,jec_ch_date IS jew_ch_date,jec_ord_seq IS jew_ord_seq",
    "jiwn_xraykind|jiwn_xraygu_fk|jiwn_xraygu|jxk_gcode IS jxg_code",
    "jiwn_xrayhow|jiwn_xraykind_fk|jiwn_xraykind|jxh_gcode IS jxk_gcode,jxh_kcode IS jxk_code",
    "jiwn_xrayself|jiwn_xrayhow_fk|jiwn_xrayhow|jxs_gcode IS jxh_gcode,jxs_kcode IS jxh_kcode,jxs_hcode IS jxh_code",
    "xraych|waitxray_fk1|waitxray|jxc_regno IS jxw_regno,jxc_ch_date IS jxw_ch_date,jxc_ord_seq IS jxw_ord_seq",
    "jiwn_ptself|jiwn_ptkind_fk|jiwn_ptkind|jps_kcode IS jpk_code",
};

struct ClinicalSupport : ::testing::Test {
    SiteForm site{{"old_site.sql", "tables_jiwon_site.sql"}};
    form::TForm1& f = site.f();

    // Boxes are unticked after the click so the next call runs only its own boxes.
    void runBoxes(std::initializer_list<const char*> boxes) {
        for (const char* b : boxes) f.setChecked(b, true);
        shell::btnAddTable2008Click(f);
        for (const char* b : boxes) f.setChecked(b, false);
    }
    // The error log is CP949 text with CRLF line ends. removeLast drops the empty piece after the
    // final CRLF, so an empty file yields an empty list. A missing file also yields an empty list.
    QStringList errLog() {
        QFile file(form::errLogPath());
        if (!file.open(QIODevice::ReadOnly)) return {};
        QStringList lines = platform::fromCp949(file.readAll()).split(QStringLiteral("\r\n"));
        lines.removeLast();
        return lines;
    }
    // Builds the same child|role|parent|columns lines as kForeignKeys. Sorting removes any
    // dependence on catalogue order.
    QStringList allForeignKeys() {
        QStringList out = site.rows("select foreign_tname || '|' || role || '|' || primary_tname || '|' || columns "
                                    "from sysforeignkeys");
        out.sort();
        return out;
    }
    // Everything the catalogue says about the tables, to compare runs.
    QStringList schema() {
        // Columns of every table in column order, then indexes, then foreign keys. Two runs that
        // leave the catalogue unchanged give equal lists.
        QStringList out = site.rows("select tname, cname, coltype, length, nulls, default_value, in_primary_key "
                                    "from syscolumns order by tname, colno");
        out << site.rows("select tname, iname, colnames from sysindexes order by tname, iname") << allForeignKeys();
        return out;
    }
    // A row of `table` with 1 (or '1') in every NOT NULL column that has no default.
    void insertRow(const QString& table) {
        // Only NOT NULL columns without a default are named, so everything else takes its default.
        // Any type containing "int" (integer, smallint, tinyint) gets 1 and every other type gets
        // '1'. Because every key column gets the same value, a child row matches the parent row
        // inserted the same way.
        QStringList names, values;
        for (const QString& r : site.rows("select cname, coltype from syscolumns where tname = ? and nulls = 'N' "
                                          "and default_value is null order by colno",
                                          {table})) {
            const QStringList c = r.split('|');
            names << c[0];
            values << (c[1].contains("int") ? "1" : "'1'");
        }
        site.run("INSERT INTO " + table + " (" + names.join(',') + ") VALUES (" + values.join(',') + ")");
    }
};

TEST_F(ClinicalSupport, AnEmptySiteGetsEveryTableWithItsKeysAndIndexes) {
    QStringList captions;
    // A caption is recorded only when it differs from the last recorded one. captions.value(-1)
    // returns an empty string while the list is empty, so the first caption is always taken.
    site.ui.onProcessMessages = [&] {
        if (captions.value(captions.size() - 1) != f.lbl_info.caption) captions << f.lbl_info.caption;
    };
    // Set beforehand so the check below proves the box never writes to the tool panel.
    f.lblToolJackup.caption = "before";
    runBoxes({"chkJiwon"});
    site.ui.onProcessMessages = nullptr;

    testing_support::expectDefined(site, kTables);
    // tmpexamch must be the site's only global temporary table.
    EXPECT_EQ(site.value("select table_type from systable where table_name = 'tmpexamch'"), "GBL TEMP");
    EXPECT_EQ(site.value("select count(*) from systable where table_type = 'GBL TEMP'"), "1");
    // Both reservation indexes are non-unique, with the date ascending and the patient number
    // descending.
    EXPECT_EQ(site.rows("select tname, iname, colnames, indextype from sysindexes where tname in ('revexam', 'revxray') "
                        "order by tname"),
              (QStringList{"revexam|revexampt_inx1|ree_date ASC,ree_ptno DESC|Non-unique",
                           "revxray|revxray_inx1|rex_date ASC,rex_ptno DESC|Non-unique"}));
    // Both sides are sorted so only the set of keys is compared.
    QStringList fks = kForeignKeys;
    fks.sort();
    EXPECT_EQ(allForeignKeys(), fks);
    // A fresh site has no existing tables to report, so nothing is logged.
    EXPECT_TRUE(errLog().isEmpty());

    // Thirty texts on lbl_info and lblOneJackup, none on the tool panel.
    EXPECT_EQ(captions.size(), 30);
    EXPECT_EQ(captions.first(), QStringLiteral("임시처방테이블 작업을 진행중 입니다. "));
    EXPECT_TRUE(captions.contains(QStringLiteral("진료지원주사테이블 작업을 진행중 입니다. ")));
    // lblOneJackup keeps the last table's text once the run ends.
    EXPECT_EQ(f.lblOneJackup.caption, QStringLiteral("진료지원주사테이블 작업을 진행중 입니다. "));
    EXPECT_EQ(f.lblToolJackup.caption, "before");
    EXPECT_EQ(site.ui.count(platform::MsgType::Error), 0);
}

// A rerun may change no catalogue entry and send no drop, create or alter. It logs one "already
// exists" line per table in kTables order. The log is never cleared between runs, so a third run
// brings it to 60 lines while the foreign keys stay at eight with none doubled.
TEST_F(ClinicalSupport, ASecondRunLogsEachTableInOrderAndChangesNothing) {
    runBoxes({"chkJiwon"});
    const QStringList before = schema();
    const int mark = site.mark();
    runBoxes({"chkJiwon"});
    EXPECT_EQ(schema(), before);
    const QStringList changing = site.sent(mark).filter(QRegularExpression("^(drop|create|alter)", QRegularExpression::CaseInsensitiveOption));
    EXPECT_TRUE(changing.isEmpty()) << changing.join('\n').toStdString();
    QStringList expected;
    for (const QString& t : kTables) expected << "- " + t + QStringLiteral(" 테이블이 이미 존재합니다.");
    EXPECT_EQ(errLog(), expected);
    runBoxes({"chkJiwon"});
    EXPECT_EQ(errLog().size(), 60);
    EXPECT_EQ(allForeignKeys().size(), 8);
}

// The missing rule: an existing table keeps its form, empty or not; a missing one is made, with
// its key only when its parent is there to take it.
TEST_F(ClinicalSupport, OnlyMissingTablesAreCreated) {
    // One case per arrangement of pre-existing tables. columns is the column count expected on
    // table afterwards, and keys the foreign-key lines expected on keyTable.
    struct Case {
        const char* name;
        QStringList present;   // tables there beforehand, empty, in an older shape
        QString table;         // the table to look at afterwards
        int columns;
        QString keyTable;      // whose foreign keys to look at
        QStringList keys;
    };
    const Case cases[] = {
        {"an empty older waitexam stays", {"waitexam"}, "waitexam", 2, "examch", {}},
        {"examch present keeps its form, no key", {"examch"}, "examch", 2, "examch", {}},
        {"examch present, waitexam made anew", {"examch"}, "waitexam", 31, "examch", {}},
        {"kinds made under present groups", {"jiwn_examgu"}, "jiwn_examkind", 3, "jiwn_examkind",
         {"jiwn_examgu_fk1>jiwn_examgu:jek_gcode IS jeg_code"}},
        {"methods made, self items keep their form", {"jiwn_xrayself"}, "jiwn_xrayhow", 8, "jiwn_xrayself", {}},
        {"kinds made, self items get no key", {"jiwn_ptself"}, "jiwn_ptkind", 2, "jiwn_ptself", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(form::errLogPath());
        // Each case needs its own site and an emptied log so tables and lines from other cases do
        // not leak in.
        SiteForm s{{"old_site.sql", "tables_jiwon_site.sql"}};
        for (const QString& t : c.present) {
            // jiwn_examgu is given its real key column jeg_code so the new kinds table can attach
            // jek_gcode IS jeg_code. Other tables get "<name>_a". Every pre-made table has two
            // columns, which is what the cases expecting 2 count.
            const QString key = t == "jiwn_examgu" ? "jeg_code" : t + "_a";
            s.run(QStringLiteral("CREATE TABLE \"DBA\".\"%1\" (\"%2\" varchar(10) NOT NULL, \"%1_b\" varchar(10) NULL, "
                                 "PRIMARY KEY (\"%2\"))").arg(t, key));
        }
        s.f().setChecked("chkJiwon", true);
        shell::btnAddTable2008Click(s.f());
        // For example, with examch pre-made, waitexam is built with 31 columns, but examch stays
        // in its two-column form and gets no key, because its columns do not match.
        EXPECT_EQ(s.columns(c.table).size(), c.columns);
        EXPECT_EQ(testing_support::foreignKeysOf(s, c.keyTable), c.keys);
        QStringList lines;
        for (const QString& t : c.present) lines << "- " + t + QStringLiteral(" 테이블이 이미 존재합니다.");
        // Only the pre-made tables produce log lines, one each, in the order they were made.
        EXPECT_EQ(errLog(), lines);
    }
}

// For each cascading key: fill the chain down to the child, renumber the parent's column to 2 and
// check the child follows, then delete the parent and check the child empties.
TEST_F(ClinicalSupport, ParentsCascadeToTheirChildren) {
    runBoxes({"chkJiwon"});
    for (const QString& fk : kForeignKeys) {
        SCOPED_TRACE(fk.toStdString());
        const QStringList p = fk.split('|');
        const QString child = p[0], parent = p[2];
        // A pair whose parent column is not itself bound to a grandparent.
        QString childCol, parentCol;
        // The loop picks the first pair whose parent column is not itself a child column of the
        // parent's own key. Renumbering such a column would break the parent's link to its
        // grandparent. For jiwn_xrayself, jxh_gcode and jxh_kcode are bound to jiwn_xraykind, so
        // jxh_code is chosen. If every pair is bound, the last pair is used.
        for (const QString& pair : p[3].split(',')) {
            childCol = pair.section(" IS ", 0, 0);
            parentCol = pair.section(" IS ", 1);
            bool bound = false;
            for (const QString& other : kForeignKeys)
                bound = bound || (other.startsWith(parent + '|') && other.contains(parentCol + " IS "));
            if (!bound) break;
        }
        // The parent's own parents first; rows left by an earlier case are refused.
        for (const QString& t : kTables) {
            // Every table before the child in kTables gets a row, which covers the parent and its
            // own parents. Tables still holding a row from an earlier key refuse a second one with
            // the same key values, and that error is swallowed.
            if (t == child) break;
            try {
                insertRow(t);
            } catch (const std::exception&) {
            }
        }
        insertRow(child);
        // The parent column's type decides whether 2 is written as a number or as text.
        const bool number = site.value("select coltype from syscolumns where tname = ? and cname = ?", {parent, parentCol})
                                .contains("int");
        site.run("UPDATE " + parent + " SET " + parentCol + " = " + (number ? "2" : "'2'"));
        // Both forms read back as the text "2".
        EXPECT_EQ(site.value("select " + childCol + " from " + child), "2");
        site.run("DELETE FROM " + parent);
        EXPECT_EQ(site.value("select count(*) from " + child), "0");
    }
}

TEST_F(ClinicalSupport, InsertsTakeTheDefaults) {
    runBoxes({"chkJiwon"});
    site.run("INSERT INTO waitexam (jew_regno, jew_kind, jew_reg_date, jew_ch_date, jew_ptno, jew_medroom, jew_kwa, "
             "jew_ord_seq, jew_ord_date, jew_name, jew_resno, jew_yage, jew_jo_gubun) "
             "VALUES (1, '01', '20111020', '20111020', 'P1', '001', '01', 1, '20111020', 'n', '1', 30, '00')");
    site.run("INSERT INTO waitpt (jpw_regno, jpw_kind, jpw_reg_date, jpw_ch_date, jpw_ptno, jpw_medroom, jpw_kwa, "
             "jpw_ord_seq, jpw_ord_date, jpw_name, jpw_resno, jpw_jo_gubun) "
             "VALUES (1, '01', '20111020', '20111020', 'P1', '001', '01', 1, '20111020', 'n', '1', '00')");
    site.run("INSERT INTO ocswchtmp (owc_regno, owc_kind, owc_reg_date, owc_ch_date, owc_ptno, owc_medroom, owc_kwa, "
             "owc_seq, owc_code, owc_edi_code, owc_hang, owc_mok, owc_gubun1, owc_gubun2, owc_gubun3, owc_gubun33, "
             "owc_gubun35, owc_gubun36, owc_gubun39, owc_dan, owc_kum, owc_jogubun) "
             "VALUES (1, '01', '20111020', '20111020', 'P1', '001', '01', 1, 'C', 'E', '01', '01', '0', '0', '0', '0', "
             "'0', '0', '0', 0, 0, '00')");
    // The reg_time defaults take the local time of day at insert. The first eight characters are
    // parsed as HH:mm:ss and must lie within two minutes of now.
    const QTime now = QTime::currentTime();
    for (const QString& sql : {QStringLiteral("select jew_reg_time from waitexam"), QStringLiteral("select jpw_reg_time from waitpt")}) {
        const QTime t = QTime::fromString(site.value(sql).left(8), "HH:mm:ss");
        ASSERT_TRUE(t.isValid()) << site.value(sql).toStdString();
        EXPECT_LT(std::abs(t.secsTo(now)), 120) << sql.toStdString();   // local time of day, not UTC
    }
    // Columns left out read back as their defaults: empty text where the expected field is blank,
    // 0 for jpw_act, and <null> where no value is given.
    EXPECT_EQ(site.rows("select jew_exam_uid, jew_iwgu, jew_act_date from waitexam"), QStringList{"||<null>"});
    EXPECT_EQ(site.rows("select jpw_act, jpw_cure_uid, jpw_cnt from waitpt"), QStringList{"0||<null>"});
    EXPECT_EQ(site.rows("select owc_tmp1, owc_ord_date, owc_duplicate, owc_name from ocswchtmp"), QStringList{"|||<null>"});
    // The position table has no key.
    site.run("INSERT INTO jiwn_ptpos VALUES ('Prone', 'Y')");
    // The identical second row is accepted and the count is 2, which holds only because jiwn_ptpos
    // has no key or unique index.
    site.run("INSERT INTO jiwn_ptpos VALUES ('Prone', 'Y')");
    EXPECT_EQ(site.value("select count(*) from jiwn_ptpos"), "2");
}

// The site's own row 14 keeps its name and use flag. The missing kinds 13, 15 and 16 are added
// with use N. A second run adds nothing, so the count stays at 5.
TEST_F(ClinicalSupport, ReceptionKindsAreAddedWhenMissing) {
    site.run("INSERT INTO jin_gubun VALUES ('14', '방사선실', 'Y')");
    runBoxes({"chkJiwon"});
    EXPECT_EQ(site.rows("select bjg_code, bjg_name, bjg_use from jin_gubun order by bjg_code"),
              (QStringList{"01|외래|Y", "13|검사접수|N", "14|방사선실|Y", "15|성인병|N", "16|비만|N"}));
    runBoxes({"chkJiwon"});
    EXPECT_EQ(site.value("select count(*) from jin_gubun"), "5");
}

TEST_F(ClinicalSupport, ReceptionKindsNeedTheirTable) {
    site.run("DROP TABLE jin_gubun");
    f.setChecked("chkJiwon", true);
    // Without jin_gubun the click throws, and the first table, ocswchtmp, is left uncreated.
    EXPECT_THROW(shell::btnAddTable2008Click(f), std::exception);
    EXPECT_FALSE(site.hasTable("ocswchtmp"));
}

TEST_F(ClinicalSupport, PermissionRowsOnlyOnASiteWithoutAny) {
    struct Case {
        const char* name;
        QStringList before;   // class|subclass rows present
        int added;
    };
    // Rows are written as class|subclass. Only the site holding no class-2x row with subclass 01
    // gets the five permission rows; any one such row blocks all five.
    const Case cases[] = {
        {"none of class 2x/01", {"02|00", "21|00", "31|01"}, 5},
        {"physiotherapy row only", {"21|01"}, 0},
        {"dispensary row of another task", {"25|01"}, 0},
        {"reading room of another task", {"29|01"}, 0},
    };
    // The environment variable supplies the file name written into the new class-23 row. It is
    // unset after the loop so later tests do not see it.
    qputenv("TAVIX_PGFILE_XRAY", "XraySite.exe");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SiteForm s{{"old_site.sql", "tables_jiwon_site.sql"}};
        for (const QString& r : c.before)
            s.run("INSERT INTO pg_id VALUES (?, ?, '', 'x', 'x.exe', '2')", {r.section('|', 0, 0), r.section('|', 1)});
        const int before = s.value("select count(*) from pg_id").toInt();
        s.f().setChecked("chkJiwonMng", true);
        shell::btnAddTable2008Click(s.f());
        EXPECT_EQ(s.value("select count(*) from pg_id").toInt() - before, c.added);
        if (c.added) {
            EXPECT_EQ(s.rows("select xpg_class, xpg_sclass, xpg_name, xpg_explain, xpg_file, xpg_part from pg_id "
                             "where xpg_class = '23'"),
                      QStringList{QStringLiteral("23|01||방사선촬영 환자 및 내역관리|XraySite.exe|2")});
        }
        // Without the radiology tables the four groups fail quietly.
        EXPECT_EQ(s.ui.count(platform::MsgType::Error), 0);
    }
    qunsetenv("TAVIX_PGFILE_XRAY");
}

// The site adds group 03 itself; the two runs must keep it and restore 01, 02 and 04 around it.
// The pg_id count of 5 shows the second run added no permission rows twice.
TEST_F(ClinicalSupport, RadiologyGroupsOnEveryRunKeepTheSitesNames) {
    runBoxes({"chkJiwon"});
    site.run("INSERT INTO jiwn_xraygu VALUES ('03', 'CT촬영', '0521')");
    runBoxes({"chkJiwonMng"});
    runBoxes({"chkJiwonMng"});
    EXPECT_EQ(site.rows("select jxg_code, jxg_name, jxg_kind from jiwn_xraygu order by jxg_code"),
              (QStringList{"01|단순촬영|0500", "02|특수촬영|0500", "03|CT촬영|0521", "04|MRI|0510"}));
    EXPECT_EQ(site.value("select count(*) from pg_id where xpg_class like '2%'"), "5");
}

}  // namespace
