#include "yearly/year_relations.h"

#include "shell/runner.h"
#include "support/site_form.h"
#include "yearly/year_copy.h"

#include <gtest/gtest.h>

using testing_support::SiteForm;

namespace {

const QStringList kKey7 = {"clmnum", "ptno", "jinday", "cgu", "hosnum", "jogubun", "cseq"};
const QStringList kKey3 = {"clmnum", "cseq", "hosnum"};

// Detail tables of the sh00 trigger of 2011 and the sb31 trigger, with their prefixes.
const QList<QPair<QString, QString>> kSh00Details = {
    {"swb12011", "cb1"}, {"sh202011", "cs0"}, {"sh212011", "cs1"}, {"sh222011", "cs2"}, {"sh232011", "cs3"},
    {"sh2p2011", "csp"}, {"sh2w2011", "csw"}, {"shmm2011", "csm"}, {"shmt2011", "cmt"}, {"shdt2011", "cdt"},
    {"shmach", "cma"},   {"errorls", "cer"},  {"error2011", "cer"}};
const QList<QPair<QString, QString>> kSb31Details = {
    {"sb302011", "cs0"}, {"sbb12011", "cb1"}, {"sb3w2011", "csw"}, {"sbmt2011", "cmt"}};

class YearRelations : public ::testing::Test {
protected:
    void SetUp() override {
        f().edit("edtGijunYear").text = "2010";
        f().edit("edtDaeYear").text = "2011";
        f().setChecked("chkYearAdd", true);
    }
    form::TForm1& f() { return site.f(); }

    // A row of `table` under prefix `p` with the given key values (and seq, when `seq` >= 0).
    void insert(const QString& table, const QString& p, const QStringList& keyWords, const QStringList& key,
                int seq = 1) {
        QStringList cols, marks;
        QVariantList values;
        for (int i = 0; i < keyWords.size(); ++i) {
            cols << p + "_" + keyWords[i];
            marks << "?";
            values << key[i];
        }
        if (seq >= 0) {
            cols << p + "_seq";
            marks << "?";
            values << seq;
        }
        site.exec("insert into " + table + " (" + cols.join(',') + ") values (" + marks.join(',') + ")", values);
    }
    QString shenum(const QString& table, const QString& p, const QString& cseq) {
        return site.value("select " + p + "_shenum from " + table + " where " + p + "_cseq = ?", {cseq});
    }

    SiteForm site{{"year_claim_site.sql"}};
};

TEST_F(YearRelations, ACopiedYearsTriggersUpdateTheRowsOfTheChangedHeadOnly) {
    shell::btnAddTable2008Click(f());

    const QStringList k1 = {"C1", "P1", "20110105", "1", "H1", "11", "1"};
    QStringList k2 = k1;
    k2[6] = "2";
    for (const QStringList& k : {k1, k2}) {
        insert("sh002011", "csr", kKey7, k, -1);
        for (const auto& [t, p] : kSh00Details) insert(t, p, kKey7, k);
    }
    site.exec("update sh002011 set csr_shenum = 'S9' where csr_cseq = 1");
    for (const auto& [t, p] : kSh00Details) {
        EXPECT_EQ(shenum(t, p, "1"), "S9") << t.toStdString();
        EXPECT_EQ(shenum(t, p, "2"), "") << t.toStdString();
    }

    const QStringList b1 = {"C1", "1", "H1"}, b2 = {"C1", "2", "H1"};
    for (const QStringList& k : {b1, b2}) {
        insert("sb312011", "cs1", kKey3, k, -1);
        for (const auto& [t, p] : kSb31Details) insert(t, p, kKey3, k);
    }
    site.exec("update sb312011 set cs1_shenum = 'B7' where cs1_cseq = 1");
    for (const auto& [t, p] : kSb31Details) {
        EXPECT_EQ(shenum(t, p, "1"), "B7") << t.toStdString();
        EXPECT_EQ(shenum(t, p, "2"), "") << t.toStdString();
    }
}

TEST_F(YearRelations, ACopiedYearsKeysCascadeAndRefuseOrphans) {
    shell::btnAddTable2008Click(f());

    const QStringList k1 = {"C1", "P1", "20110105", "1", "H1", "11", "1"};
    insert("sh002011", "csr", kKey7, k1, -1);
    for (const auto& [t, p] : kSh00Details) insert(t, p, kKey7, k1);
    QStringList orphan = k1;
    orphan[0] = "NOHEAD";
    // shmm carries the key named with the fixed 2008 before the year.
    EXPECT_ANY_THROW(insert("shmm2011", "csm", kKey7, orphan));
    EXPECT_ANY_THROW(insert("error2011", "cer", kKey7, orphan));
    EXPECT_ANY_THROW(insert("jiperrorls", "cer", kKey3, {"C9", "1", "H9"}));
    EXPECT_ANY_THROW(site.exec("insert into ocswch2011 values ('R1', '20110105', '1', '01', 1)"));
    EXPECT_TRUE(site.sent().contains(QString("ALTER TABLE \"DBA\".\"shmmYYYY\" ADD FOREIGN KEY \"shmm2008YYYY_fk\" "
                                     "(\"csm_clmnum\",\"csm_ptno\",\"csm_jinday\",\"csm_cgu\",\"csm_hosnum\","
                                     "\"csm_jogubun\",\"csm_cseq\") REFERENCES \"DBA\".\"sh00YYYY\" "
                                     "(\"csr_clmnum\",\"csr_ptno\",\"csr_jinday\",\"csr_cgu\",\"csr_hosnum\","
                                     "\"csr_jogubun\",\"csr_cseq\") on update cascade on delete cascade")
                                         .replace("YYYY", "2011")));

    // errorls has no key of the year: only its trigger update reaches it.
    site.exec("delete from sh002011 where csr_clmnum = 'C1'");
    for (const auto& [t, p] : kSh00Details)
        EXPECT_EQ(site.value("select count(*) from " + t), t == "errorls" ? "1" : "0") << t.toStdString();

    // A second roll-over adds no key and leaves working triggers.
    const int mark = site.mark();
    shell::btnAddTable2008Click(f());
    EXPECT_EQ(site.sent(mark).filter("create trigger").size(), 2);
    insert("sh002011", "csr", kKey7, k1, -1);
    insert("sh212011", "cs1", kKey7, k1);
    site.exec("update sh002011 set csr_shenum = 'S2'");
    EXPECT_EQ(shenum("sh212011", "cs1", "1"), "S2");
}

TEST_F(YearRelations, The2008BoxReplacesThe2008Triggers) {
    yearly::Add_YearTable(f(), "2010", "2008");
    site.exec("create trigger dba.tr_sh002008updateshenum after update of csr_shenum order 1 on DBA.sh002008 "
              "referencing old as old_sh00 new as new_sh00 for each row begin "
              "update DBA.sh212008 set cs1_shenum = 'OLD'; end");
    f().setChecked("chkYearAdd", false);
    f().setChecked("chkAddTrigger2008", true);
    shell::btnAddTable2008Click(f());

    const QStringList k1 = {"C1", "P1", "20080105", "1", "H1", "11", "1"};
    QStringList k2 = k1;
    k2[6] = "2";
    for (const QStringList& k : {k1, k2}) {
        insert("sh002008", "csr", kKey7, k, -1);
        insert("sh212008", "cs1", kKey7, k);
        insert("error2008", "cer", kKey7, k);
    }
    site.exec("update sh002008 set csr_shenum = 'S8' where csr_cseq = 1");
    EXPECT_EQ(shenum("sh212008", "cs1", "1"), "S8");
    EXPECT_EQ(shenum("sh212008", "cs1", "2"), "");
    EXPECT_EQ(shenum("error2008", "cer", "1"), "S8");
}

// A 2008 set without swb12008: the server refuses a trigger naming it, so the new trigger
// names the detail tables that exist, and sh002008 keeps carrying its status to them.
TEST_F(YearRelations, AMissingDetailTableLeavesTheYearAWorkingTrigger) {
    yearly::Add_YearTable(f(), "2010", "2008");
    site.exec("drop table swb12008");
    f().setChecked("chkYearAdd", false);
    f().setChecked("chkAddTrigger2008", true);
    const int mark = site.mark();
    shell::btnAddTable2008Click(f());
    const QStringList created = site.sent(mark).filter("create trigger dba.tr_sh002008");
    ASSERT_EQ(created.size(), 1);
    EXPECT_FALSE(created[0].contains("swb12008"));
    EXPECT_TRUE(site.sent(mark).contains(yearly::sb31TriggerText("2008", {{"sb30", "cs0"}, {"sbb1", "cb1"},
                                                                         {"sb3w", "csw"}, {"sbmt", "cmt"}})));

    const QStringList k1 = {"C1", "P1", "20080105", "1", "H1", "11", "1"};
    insert("sh002008", "csr", kKey7, k1, -1);
    for (const auto& [t, p] : kSh00Details) {
        const QString table = QString(t).replace("2011", "2008");
        if (table != "swb12008") insert(table, p, kKey7, k1);
    }
    site.exec("update sh002008 set csr_shenum = 'S8'");
    for (const auto& [t, p] : kSh00Details) {
        const QString table = QString(t).replace("2011", "2008");
        if (table == "swb12008") continue;
        EXPECT_EQ(shenum(table, p, "1"), "S8") << table.toStdString();
    }
}

// When no detail table can take the updates, the old trigger is not dropped.
TEST_F(YearRelations, ATriggerWithoutDetailTablesKeepsTheOldOne) {
    site.exec("create table \"DBA\".\"sb312009\" (cs1_clmnum varchar(12) NOT NULL, cs1_cseq smallint NOT NULL, "
              "cs1_hosnum varchar(10) NOT NULL, cs1_shenum char(5) NULL default '', "
              "PRIMARY KEY (cs1_clmnum, cs1_cseq, cs1_hosnum))");
    site.exec("create table \"DBA\".\"sb_log\" (lg_shenum char(5) NULL)");
    site.exec("create trigger dba.tr_sb312009updateshenum after update of cs1_shenum order 1 on DBA.sb312009 "
              "referencing old as old_sb31 new as new_sb31 for each row begin "
              "insert into sb_log values (new_sb31.cs1_shenum); end");
    const int mark = site.mark();
    yearly::Add_YearTrigger(f(), "2009");
    EXPECT_TRUE(site.sent(mark).filter("TRIGGER", Qt::CaseInsensitive).isEmpty());
    site.exec("insert into sb312009 values ('C1', 1, 'H1', '')");
    site.exec("update sb312009 set cs1_shenum = 'B1'");
    EXPECT_EQ(site.value("select lg_shenum from sb_log"), "B1");
}

TEST_F(YearRelations, AYearWithoutTablesChangesNothing) {
    const QStringList before = f().Db2002.tableNames();
    const int mark = site.mark();
    yearly::Add_YearForeignKey(f(), "1999");
    yearly::Add_YearTrigger(f(), "1999");
    EXPECT_EQ(site.sent(mark).filter("ALTER TABLE").size(), 26);
    EXPECT_TRUE(site.sent(mark).filter("TRIGGER", Qt::CaseInsensitive).isEmpty());
    EXPECT_EQ(f().Db2002.tableNames(), before);
}

}  // namespace
