// The CRM module's tables and their keys, through their box.
#include "tables/crm_tables.h"

#include "support/table_shape.h"

#include <gtest/gtest.h>

using namespace testing_support;

namespace {

// The six CRM tables, each compared with its expected shape after the box runs.
const QStringList kTables = {"crm_mgroup", "crm_dgroup", "commkind", "crm_comm", "crm_group", "crm_option"};

struct CrmTables : ::testing::Test {
    SiteForm site{{"old_site.sql"}};
    form::TForm1& f = site.f();
    QMap<QString, QStringList> shapes = expectedShapes("runner_block_shapes.txt");

    // Parents are filled before their children, and the codes are left to be generated.
    // crm_mgroup's code comes out as 1 (checked below), which the dgroup row's m_code 1 and the
    // other rows' key 1 rely on.
    void fill() {
        site.run("insert into crm_mgroup (nm) values ('당뇨')");
        site.run("insert into crm_dgroup (d_nm, m_code, m_nm) values ('1형', 1, '당뇨')");
        site.run("insert into crm_group (g_code, ptno) values (1, 'P1')");
        site.run("insert into commkind (k_kind) values ('문자')");
        site.run("insert into crm_comm (c_kind, c_title, c_command) values (1, '안내', '내원 안내')");
    }
    // Whether the key exists: deleting it succeeds once.
    bool hasKey(const QString& table, const QString& key) {
        // Deleting the key is the test for its existence, so the call removes the key. A second
        // call on the same key returns false, which ASecondRun… uses to show the key existed once
        // only.
        try {
            site.run(QStringLiteral("alter table %1 delete foreign key %2").arg(table, key));
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }
};

TEST_F(CrmTables, SixTablesWithKeysThatCascadeDeletesOnly) {
    runBoxes(f, {"chkCrmAdd"});
    for (const QString& t : kTables) {
        EXPECT_EQ(tableShape(site, t), shapes[t]) << t.toStdString();
        EXPECT_TRUE(indexesOf(site, t).isEmpty());
    }
    EXPECT_EQ(f.lblToolJackup.caption, QStringLiteral("CRM 작업을 진행중 입니다. "));
    fill();
    EXPECT_EQ(site.rows("select code, nm from crm_mgroup"), QStringList{"1|당뇨"});

    // A referenced key cannot be changed: updates are not cascaded.
    EXPECT_THROW(site.run("update crm_mgroup set code = 5"), std::exception);
    // Keys are referenced but do not cascade updates, so renumbering a referenced key is refused,
    // and a group row for the unknown g_code 9 is refused.
    EXPECT_THROW(site.run("update commkind set k_seq = 5"), std::exception);
    EXPECT_THROW(site.run("insert into crm_group (g_code, ptno) values (9, 'P9')"), std::exception);
    // Deletes do cascade: removing the kinds clears crm_comm, and removing the main groups clears
    // both crm_dgroup and crm_group.
    site.run("delete from commkind");
    EXPECT_TRUE(site.rows("select * from crm_comm").isEmpty());
    site.run("delete from crm_mgroup");
    EXPECT_TRUE(site.rows("select * from crm_dgroup").isEmpty());
    EXPECT_TRUE(site.rows("select * from crm_group").isEmpty());
}

TEST_F(CrmTables, ASecondRunLeavesEachTableAndKeyOnceWithTheirRows) {
    runBoxes(f, {"chkCrmAdd"});
    fill();
    site.run("insert into crm_option values ('데모의원', 'crm', 'x', '0212345678', 1, 2, 3, 4, 5)");
    const QStringList before = snapshot(site);
    runBoxes(f, {"chkCrmAdd"});
    EXPECT_EQ(snapshot(site), before);
    // Each first delete succeeds and the repeat fails, so the rerun left crm_mgroup_fk on
    // crm_dgroup exactly once.
    EXPECT_TRUE(hasKey("crm_dgroup", "crm_mgroup_fk"));
    EXPECT_FALSE(hasKey("crm_dgroup", "crm_mgroup_fk"));
    EXPECT_TRUE(hasKey("crm_comm", "commkind_fk"));
    EXPECT_TRUE(hasKey("crm_group", "crm_dgroup_fk"));
}

TEST_F(CrmTables, TablesWithRowsStayAndEmptyOnesAreMadeAfresh) {
    // commkind holds a row, so it must survive as is. crm_option is empty in an older one-column
    // shape, so it must be rebuilt.
    site.run("create table commkind (k_seq integer not null, k_kind varchar(40) not null, primary key (k_seq))");
    site.run("insert into commkind values (3, '전화')");
    site.run("create table crm_option (hosnm varchar(40) not null)");
    const int mark = site.mark();
    runBoxes(f, {"chkCrmAdd"});
    EXPECT_EQ(site.rows("select * from commkind"), QStringList{"3|전화"});
    EXPECT_TRUE(site.sent(mark).filter(QRegularExpression("^drop table commkind")).isEmpty());
    EXPECT_EQ(tableShape(site, "crm_comm"), shapes["crm_comm"]);
    EXPECT_EQ(tableShape(site, "crm_option"), shapes["crm_option"]);
    // The entries follow the kinds that were there before.
    site.run("insert into crm_comm (c_kind, c_title, c_command) values (3, '안내', '내원 안내')");
    site.run("delete from commkind");
    EXPECT_TRUE(site.rows("select * from crm_comm").isEmpty());
}

}  // namespace
