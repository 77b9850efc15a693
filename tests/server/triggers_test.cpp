#include "server/server.h"
#include "server/trigger_translate.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace {

const QStringList kKeyWords = {"clmnum", "ptno", "jinday", "cgu", "hosnum", "jogubun", "cseq"};

class Triggers : public ::testing::Test {
protected:
    void SetUp() override {
        file_ = drive_.root() + "/trg.db";
        server::createDatabase(file_, "pw-trg");
        conn_ = server::Connection::connect(file_, "dba", "pw-trg");
    }
    server::Result exec(const QString& sql, const QVariantList& p = {}) { return conn_->execute(sql, p); }
    QVariant value(const QString& sql) { return exec(sql).rows.value(0).value(0); }

    // A claim table: the seven statement key columns and the status column of `prefix`.
    void claimTable(const QString& table, const QString& prefix, const QStringList& keys = kKeyWords) {
        QStringList cols;
        for (const QString& k : keys)
            cols << prefix + k + (k == "cseq" ? " smallint NOT NULL" : " varchar(15) NOT NULL");
        cols << prefix + "shenum varchar(10) NULL";
        exec("CREATE TABLE \"DBA\".\"" + table + "\" (" + cols.join(", ") + ")");
    }
    void insertClaim(const QString& table, const QStringList& key, const QString& shenum) {
        QStringList marks;
        QVariantList params;
        for (const QString& k : key) { marks << "?"; params << k; }
        marks << "?";
        params << shenum;
        exec("INSERT INTO " + table + " VALUES (" + marks.join(',') + ")", params);
    }

    testing_support::TempDrive drive_;
    QString file_;
    std::unique_ptr<server::Connection> conn_;
};

// The claim-statement trigger as the year build sends it: eleven detail tables.
QString sh00Trigger(const QList<QPair<QString, QString>>& targets) {
    QString body;
    for (const auto& [table, p] : targets) {
        QStringList where;
        for (const QString& k : kKeyWords) where << p + k + " = old_sh00.csr_" + k;
        body += " update DBA." + table + " set " + p + "shenum = new_sh00.csr_shenum where " +
                where.join(" and ") + ";";
    }
    return "create trigger dba.tr_sh002009updateshenum after update of csr_shenum order 1 on DBA.sh002009 "
           "referencing old as old_sh00 new as new_sh00 for each row begin" + body + " end";
}

const QList<QPair<QString, QString>> kSh00Targets = {
    {"swb12009", "cb1_"}, {"sh202009", "cs0_"}, {"sh212009", "cs1_"}, {"sh222009", "cs2_"},
    {"sh232009", "cs3_"}, {"sh2p2009", "csp_"}, {"sh2w2009", "csw_"}, {"shmt2009", "cmt_"},
    {"shdt2009", "cdt_"}, {"shmach", "cma_"},   {"errorls", "cer_"}};

TEST_F(Triggers, ClaimStatementTriggerUpdatesExactlyTheRowsOfTheOldKey) {
    claimTable("sh002009", "csr_");
    for (const auto& [table, p] : kSh00Targets) claimTable(table, p);
    exec(sh00Trigger(kSh00Targets));

    const QStringList key = {"C1", "P1", "20090105", "1", "H1", "11", "1"};
    QStringList otherSeq = key;
    otherSeq[6] = "2";
    QStringList otherPatient = key;
    otherPatient[1] = "P2";
    insertClaim("sh002009", key, "A");
    insertClaim("sh002009", otherSeq, "A");
    for (const auto& [table, p] : kSh00Targets) {
        insertClaim(table, key, "A");
        insertClaim(table, otherSeq, "A");
        insertClaim(table, otherPatient, "A");
    }
    // The key and the status change in one update: the old key decides.
    exec("UPDATE sh002009 SET csr_shenum = 'B', csr_hosnum = 'H9' WHERE csr_cseq = 1");
    for (const auto& [table, p] : kSh00Targets) {
        const auto rows = exec("SELECT " + p + "ptno, " + p + "cseq, " + p + "shenum FROM " + table +
                               " ORDER BY " + p + "ptno, " + p + "cseq").rows;
        ASSERT_EQ(rows.size(), 3) << table.toStdString();
        EXPECT_EQ(rows[0][2].toString(), "B") << table.toStdString();  // P1, 1: the old key
        EXPECT_EQ(rows[1][2].toString(), "A") << table.toStdString();  // P1, 2: another statement
        EXPECT_EQ(rows[2][2].toString(), "A") << table.toStdString();  // P2, 1: another patient
    }
    // Writing the same status again is no change, and another column fires nothing.
    exec("UPDATE swb12009 SET cb1_shenum = 'Z'");
    exec("UPDATE sh002009 SET csr_shenum = 'B', csr_cgu = '2' WHERE csr_cseq = 1");
    EXPECT_EQ(value("SELECT count(*) FROM swb12009 WHERE cb1_shenum = 'Z'").toInt(), 3);
}

TEST_F(Triggers, SecondClaimSetTriggerMatchesThreeColumns) {
    const QStringList keys3 = {"clmnum", "cseq", "hosnum"};
    claimTable("sb312009", "cs1_", keys3);
    const QList<QPair<QString, QString>> targets = {
        {"sb302009", "cs0_"}, {"sbb12009", "cb1_"}, {"sb3w2009", "csw_"}, {"sbmt2009", "cmt_"}};
    QString body;
    for (const auto& [table, p] : targets)
        body += " update DBA." + table + " set " + p + "shenum = new_sb31.cs1_shenum where " + p +
                "clmnum = old_sb31.cs1_clmnum and " + p + "cseq = old_sb31.cs1_cseq and " + p +
                "hosnum = old_sb31.cs1_hosnum;";
    for (const auto& [table, p] : targets) claimTable(table, p, keys3);
    exec("create trigger dba.tr_sb312009updateshenum after update of cs1_shenum order 1 on DBA.sb312009 "
         "referencing old as old_sb31 new as new_sb31 for each row begin" + body + " end");
    insertClaim("sb312009", {"C1", "1", "H1"}, "A");
    for (const auto& [table, p] : targets) {
        insertClaim(table, {"C1", "1", "H1"}, "A");
        insertClaim(table, {"C1", "1", "H2"}, "A");
    }
    exec("UPDATE sb312009 SET cs1_shenum = 'N'");
    for (const auto& [table, p] : targets) {
        EXPECT_EQ(value("SELECT " + p + "shenum FROM " + table + " WHERE " + p + "hosnum = 'H1'").toString(), "N");
        EXPECT_EQ(value("SELECT " + p + "shenum FROM " + table + " WHERE " + p + "hosnum = 'H2'").toString(), "A");
    }
}

TEST_F(Triggers, BodyNamingAMissingTableIsRefusedAndLeavesNothing) {
    claimTable("sh002009", "csr_");
    for (const auto& [table, p] : kSh00Targets)
        if (table != "errorls") claimTable(table, p);
    EXPECT_THROW(exec(sh00Trigger(kSh00Targets)), server::Error);
    // No dangling trigger: the table still takes updates.
    insertClaim("sh002009", {"C1", "P1", "20090105", "1", "H1", "11", "1"}, "A");
    EXPECT_NO_THROW(exec("UPDATE sh002009 SET csr_shenum = 'B'"));
    // Nor one naming a missing column.
    EXPECT_THROW(exec("create trigger tr_x after update of csr_shenum on sh002009 referencing new as n "
                      "for each row begin update swb12009 set cb1_nosuch = n.csr_shenum; end"),
                 server::Error);
    EXPECT_THROW(exec("create trigger tr_y after update of nosuch on sh002009 for each row begin end"),
                 server::Error);
}

TEST_F(Triggers, DropAndCreateAgainAndDuplicates) {
    claimTable("sh002009", "csr_");
    claimTable("swb12009", "cb1_");
    const QString create = sh00Trigger({{"swb12009", "cb1_"}});
    exec(create);
    EXPECT_THROW(exec(create), server::Error);            // exists already
    exec("DROP TRIGGER tr_sh002009updateshenum");
    EXPECT_THROW(exec("DROP TRIGGER tr_sh002009updateshenum"), server::Error);
    EXPECT_NO_THROW(exec(create));
    EXPECT_NO_THROW(exec("drop trigger DBA.TR_SH002009UPDATESHENUM"));  // names ignore case
}

class VitalTriggers : public Triggers {
protected:
    void SetUp() override {
        Triggers::SetUp();
        exec("CREATE TABLE \"DBA\".\"medroom\" (bmr_code varchar(3) NOT NULL, bmr_mngrno varchar(3) NOT NULL, "
             "bmr_license varchar(10) NULL, bmr_hosnum varchar(10) NULL)");
        QStringList cols = {"bvh_medroom varchar(3) NOT NULL", "bvh_mngrno varchar(3) NOT NULL"};
        for (int i = 1; i <= 10; ++i) cols << QString("bvh_hang%1 varchar(20) NULL").arg(i, 2, 10, QChar('0'));
        cols << "bvh_hangetc varchar(20) NULL";
        for (int i = 1; i <= 6; ++i) cols << QString("bvh_useh%1 char(1) NULL").arg(i, 2, 10, QChar('0'));
        exec("CREATE TABLE \"DBA\".\"vitalhang\" (" + cols.join(", ") + ")");
        exec("CREATE TABLE \"DBA\".\"doctor\" (bdt_license varchar(10) NOT NULL, bdt_hosnum varchar(10) NOT NULL)");
    }
    // The two statements of the vital-sign task, pieces joined into one line.
    static QString insertTrigger() {
        QStringList hang;
        for (int i = 1; i <= 10; ++i) hang << QString("bvh_hang%1").arg(i, 2, 10, QChar('0'));
        QStringList use;
        for (int i = 1; i <= 6; ++i) use << QString("bvh_useh%1").arg(i, 2, 10, QChar('0'));
        return QString::fromUtf8(
                   "alter trigger DBA.tr_insvhang after insert order 1 on DBA.medroom referencing new as new_room"
                   " for each row begin declare icnt integer; set icnt = null;"
                   " select count(bmr_code) into icnt from DBA.medroom where bmr_code = new_room.bmr_code;"
                   "   if icnt = 1 then insert into DBA.vitalhang (bvh_medroom,bvh_mngrno,") +
               hang.join(',') + ",bvh_hangetc," + use.join(',') +
               QString::fromUtf8(") values (       new_room.bmr_code,new_room.bmr_mngrno,'맥박','체온','호흡',"
                                 "'혈압(H)','혈압(L)','비만도','신장','체중','두위','흉위','주호소내용','Y','Y','Y','Y','Y','Y');"
                                 "   end if; end");
    }
    static QString deleteTrigger() {
        return "alter trigger DBA.tr_delvhang after delete order 1 on DBA.medroom referencing old as old_room"
               " for each row begin declare icnt integer; set icnt = null;"
               " select count(bmr_code) into icnt from DBA.medroom where bmr_code = old_room.bmr_code;"
               "   if icnt = 0 then delete from DBA.vitalhang where bvh_medroom = old_room.bmr_code and"
               " bvh_mngrno = old_room.bmr_mngrno; delete from DBA.doctor where bdt_license ="
               " old_room.bmr_license and bdt_hosnum = old_room.bmr_hosnum;   end if; end";
    }
};

TEST_F(VitalTriggers, AlterWithoutExistingTriggersCreatesNothing) {
    EXPECT_THROW(exec(insertTrigger()), server::Error);
    EXPECT_THROW(exec(deleteTrigger()), server::Error);
    exec("INSERT INTO medroom VALUES ('01', '1', 'L1', 'H1')");
    EXPECT_EQ(value("SELECT count(*) FROM vitalhang").toInt(), 0);
}

TEST_F(VitalTriggers, RedefinedTriggersKeepTheItemRowInStepWithTheRooms) {
    exec("create trigger DBA.tr_insvhang after insert order 1 on DBA.medroom for each row begin end");
    exec("create trigger DBA.tr_delvhang after delete order 1 on DBA.medroom for each row begin end");
    exec(insertTrigger());
    exec(deleteTrigger());

    exec("INSERT INTO medroom VALUES ('01', '1', 'L1', 'H1')");
    exec("INSERT INTO medroom VALUES ('01', '1', 'L1', 'H1')");
    exec("INSERT INTO medroom VALUES ('02', '1', 'L2', 'H1')");
    const auto rows = exec("SELECT bvh_medroom, bvh_hang01, bvh_hang04, bvh_hangetc, bvh_useh06 FROM vitalhang "
                           "ORDER BY bvh_medroom").rows;
    ASSERT_EQ(rows.size(), 2);  // one per room code, not per row
    EXPECT_EQ(rows[0][1].toString(), QString::fromUtf8("맥박"));
    EXPECT_EQ(rows[0][2].toString(), QString::fromUtf8("혈압(H)"));
    EXPECT_EQ(rows[0][3].toString(), QString::fromUtf8("주호소내용"));
    EXPECT_EQ(rows[0][4].toString(), "Y");

    exec("INSERT INTO vitalhang (bvh_medroom, bvh_mngrno) VALUES ('01', '2')");
    exec("INSERT INTO doctor VALUES ('L1', 'H1')");
    exec("DELETE FROM medroom WHERE rowid = (SELECT min(rowid) FROM medroom WHERE bmr_code = '01')");
    EXPECT_EQ(value("SELECT count(*) FROM vitalhang WHERE bvh_medroom = '01'").toInt(), 2);
    EXPECT_EQ(value("SELECT count(*) FROM doctor").toInt(), 1);
    exec("DELETE FROM medroom WHERE bmr_code = '01'");
    // The last row went: its manager's items and the doctor go, another manager's stay.
    EXPECT_EQ(value("SELECT count(*) FROM vitalhang WHERE bvh_medroom = '01'").toInt(), 1);
    EXPECT_EQ(value("SELECT bvh_mngrno FROM vitalhang WHERE bvh_medroom = '01'").toString(), "2");
    EXPECT_EQ(value("SELECT count(*) FROM doctor").toInt(), 0);
}

// The count is read into c before the update and held; the IF's condition is evaluated once,
// before its first statement, and decides for both.
TEST(TriggerTranslate, ConditionsOfStatementsUnderAnIfNextToOtherStatements) {
    const server::TriggerDefinition d = server::translateTrigger(
        "create trigger t1 after insert on a referencing new as n for each row begin "
        "declare c integer; select count(*) into c from b where b.k = n.k; "
        "update b set v = 1 where k = n.k; "
        "if c = 0 then insert into b (k, v) values (n.k, 0); delete from z; end if; end");
    EXPECT_EQ(d.event, "INSERT");
    const QString& sql = d.sqliteSql;
    const auto at = [&](const char* text) {
        const qsizetype k = sql.indexOf(QString::fromUtf8(text));
        EXPECT_GE(k, 0) << text << "\n" << sql.toStdString();
        return k;
    };
    const qsizetype read = at("SELECT __vix_var_set('t1.c', __vix_into(__vix_value)) FROM (SELECT CAST( __vix_v AS integer ) "
                              "AS __vix_value FROM ( SELECT count(*) from b where b.k = NEW.k ) AS __vix_q ( __vix_v )) "
                              "HAVING count(*) > 0");
    const qsizetype update = at("update b set v = 1 where k = NEW.k");
    const qsizetype held = at("SELECT __vix_var_set('t1.#if1', CAST( CASE WHEN ( __vix_var('t1.c') = 0 ) THEN 1 ELSE 0 END "
                              "AS integer ))");
    const qsizetype insert = at("insert into b (k, v) SELECT NEW.k, 0 WHERE (__vix_var('t1.#if1') = 1)");
    const qsizetype del = at("delete from z WHERE (__vix_var('t1.#if1') = 1)");
    EXPECT_LT(read, update);
    EXPECT_LT(update, held);
    EXPECT_LT(held, insert);
    EXPECT_LT(insert, del);
}

TEST_F(Triggers, BodyValueFromSeveralRowsFailsTheStatement) {
    exec("CREATE TABLE \"DBA\".\"head\" (h_key varchar(5) NOT NULL, h_val varchar(5) NULL, "
         "h_note varchar(5) NULL)");
    exec("CREATE TABLE \"DBA\".\"line\" (l_key varchar(5) NOT NULL, l_val varchar(5) NULL)");
    exec("create trigger tr_head after update of h_val on head referencing new as n for each row begin "
         "declare v varchar(5); select l_val into v from line where l_key = n.h_key; "
         "update head set h_note = v where h_key = n.h_key; end");
    exec("INSERT INTO head VALUES ('K', 'a', NULL)");
    exec("INSERT INTO line VALUES ('K', 'x')");
    EXPECT_NO_THROW(exec("UPDATE head SET h_val = 'b'"));
    EXPECT_EQ(value("SELECT h_note FROM head").toString(), "x");
    exec("INSERT INTO line VALUES ('K', 'y')");
    EXPECT_THROW(exec("UPDATE head SET h_val = 'c'"), server::Error);
    EXPECT_EQ(value("SELECT h_val FROM head").toString(), "b");
}

TEST(TriggerTranslate, RefusesWhatItCannotRun) {
    for (const char* sql : {
             "create trigger t after update on a for each statement begin end",
             "create trigger t after insert, delete on a for each row begin end",
             "create trigger t after insert on a for each row begin message 'x'; end",
             "create trigger t after insert on a for each row begin if 1 = 1 then update a set x = 1; "
             "else update a set x = 2; end if; end",
         })
        EXPECT_THROW(server::translateTrigger(sql), server::Error) << sql;
}

}  // namespace
