#include "fixtures/site_fixture.h"

#include <gtest/gtest.h>

using testing_support::Site;

namespace {

struct Primitives : ::testing::Test {
    Site site;
    form::TForm1& f = site.f();
    // The schema statements sent since `mark`, catalogue reads and table opens left out.
    QStringList alters(int mark) {
        QStringList out;
        for (const QString& s : site.sent(mark))
            if (s.startsWith("alter", Qt::CaseInsensitive) || s.startsWith("create", Qt::CaseInsensitive) ||
                s.startsWith("drop", Qt::CaseInsensitive))
                out << s;
        return out;
    }
};

TEST_F(Primitives, ChkTableMatchesExactlyWithOrWithoutOwner) {
    f.TableList = QStringList{"DBA.bugasegigan", "patient"};
    struct { const char* name; const char* found; } cases[] = {
        {"bugasegigan", "Y"}, {"patient", "Y"}, {"BUGASEGIGAN", "N"}, {"Patient", "N"}, {"DBA.patient", "N"}, {"", "N"}};
    for (auto c : cases) {
        f.TableFound = "?";
        f.Chk_Table(c.name);
        EXPECT_EQ(f.TableFound, c.found) << c.name;
    }
    f.TableList.clear();
    f.FillTableList();
    f.Chk_Table("hosinfo");
    EXPECT_EQ(f.TableFound, "Y");
}

TEST_F(Primitives, ChkTableEmptyAnswersEmptyWhenItCannotRead) {
    site.run("CREATE TABLE \"DBA\".\"empty_one\" (\"a\" char(1) NULL)");
    EXPECT_FALSE(f.Chk_TableEmpty("patient"));
    EXPECT_TRUE(f.Chk_TableEmpty("empty_one"));
    EXPECT_TRUE(f.Chk_TableEmpty("no_such_table"));
    EXPECT_TRUE(f.qry_Field.SQL.isEmpty());
    EXPECT_FALSE(f.qry_Field.active());
}

// What the emptiness test reads, counted at the connection: one row, however large the table.
TEST_F(Primitives, ChkTableEmptyReadsOneRowOfALargeTable) {
    struct Counting : db::Backend {
        db::Database& inner;
        qint64 rowsRead = 0;
        explicit Counting(db::Database& d) : inner(d) {}
        server::Result execute(const QString& sql, const QVariantList& params) override {
            server::Result r = inner.execute(sql, params);
            rowsRead += r.rows.size();
            return r;
        }
        QStringList tableNames() override { return inner.tableNames(); }
        int connectionNumber() override { return inner.connectionNumber(); }
    };
    site.run("CREATE TABLE \"DBA\".\"waitop_big\" (\"n\" integer NOT NULL, \"memo\" varchar(40) NULL)");
    site.run("INSERT INTO waitop_big VALUES (1, 'a work-list row of some width')");
    for (int i = 0; i < 19; ++i) site.run("INSERT INTO waitop_big SELECT n + (SELECT count(*) FROM waitop_big), memo FROM waitop_big");
    ASSERT_GE(site.rows("select count(*) from waitop_big").value(0).toInt(), 400000);

    db::Database counted(QStringLiteral("AAA"));
    auto backend = std::make_unique<Counting>(f.Db2002);
    Counting* seen = backend.get();
    counted.attach(std::move(backend));
    f.qry_Field.setDatabase(&counted);
    EXPECT_FALSE(f.Chk_TableEmpty("waitop_big"));
    site.run("CREATE TABLE \"DBA\".\"empty_one\" (\"a\" char(1) NULL)");
    EXPECT_TRUE(f.Chk_TableEmpty("empty_one"));
    f.qry_Field.setDatabase(&f.Db2002);
    EXPECT_EQ(seen->rowsRead, 1);
}

TEST_F(Primitives, ChkFieldIsExactAndFalseForAMissingTable) {
    EXPECT_TRUE(f.Chk_Field("patient", "pat_name"));
    EXPECT_FALSE(f.Chk_Field("patient", "PAT_NAME"));
    EXPECT_FALSE(f.Chk_Field("patient", "pat_none"));
    EXPECT_FALSE(f.Chk_Field("no_such_table", "pat_name"));
    EXPECT_FALSE(f.Tbl_chk.active());
}

TEST_F(Primitives, AddField3SendsTheFormOfItsType) {
    struct Case {
        const char *field, *type, *size, *deflt, *statement, *text;
        bool added = true;
    } cases[] = {
        {"c1", "char", "2", "N", "alter table patient add c1 char(2) default 'N'", "patient   c1   char(2)"},
        {"c2", "varchar", "20", "null", "alter table patient add c2 varchar(20) Null", "patient   c2   varchar(20)"},
        {"c3", "long varchar", "100", "", "alter table patient add c3 long varchar default ''", "patient   c3   long varchar"},
        {"c4", "long varchar", "100", "NULL", "alter table patient add c4 long varchar Null", "patient   c4   long varchar"},
        {"c5", "integer", "", "0", "alter table patient add c5 integer default '0'", "patient   c5   integer"},
        // "NULL" has no special form for numbers: the server refuses the text, nothing is reported
        {"c6", "smallint", "", "NULL", "alter table patient add c6 smallint default 'NULL'", "patient   c6   smallint", false},
        {"c7", "tinyint", "", "1", "alter table patient add c7 tinyint default '1'", "patient   c7   tinyint"},
        {"c8", "time", "", "'09:00'", "alter table patient add c8 time default '09:00'", "patient   c8   time"},
        {"c9", "datetime", "", "ignored", "alter table patient add c9 datetime ", "patient   c9   datetime"},
        {"c10", "Integer", "", "0", "alter table patient add c10 integer default '0'", nullptr},
        {"c11", "VARCHAR", "5", "", "alter table patient add c11 varchar(5) default ''", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        f.lbl_info.caption = "before";
        const int mark = site.mark();
        f.Add_Field3("patient", c.field, c.type, c.size, c.deflt);
        EXPECT_EQ(alters(mark), QStringList{c.statement});
        EXPECT_EQ(f.lbl_info.caption, c.text ? QString::fromUtf8(c.text) : QString("before"));
        EXPECT_EQ(f.Chk_Field("patient", c.field), c.added);
    }
    // The nullable form makes a column without default.
    site.run("INSERT INTO patient (pat_ptno) VALUES ('0000002')");
    EXPECT_EQ(site.rows("SELECT c2, c1 FROM patient WHERE pat_ptno = '0000002'"), QStringList{"<null>|N"});
}

TEST_F(Primitives, AddField3ShowsTheWidthOfALongVarcharOnTheOtherLabels) {
    f.Add_Field3("patient", "c3", "long varchar", "100", "");
    EXPECT_EQ(f.lbl_info.caption, "patient   c3   long varchar");
    EXPECT_EQ(f.lblOneJackup.caption, "patient   c3   long varchar(100)");
    EXPECT_EQ(f.lblToolJackup.caption, "patient   c3   long varchar(100)");
}

TEST_F(Primitives, AddField3SendsNothingForAMissingTableAnExistingColumnOrAnUnknownType) {
    const int mark = site.mark();
    f.Add_Field3("no_such_table", "c1", "char", "1", "");
    f.Add_Field3("patient", "pat_name", "varchar", "40", "");
    f.Add_Field3("patient", "c1", "numeric", "10", "0");
    EXPECT_TRUE(alters(mark).isEmpty());
    EXPECT_EQ(site.columns("patient").size(), 4);
}

// A column is altered where its type, width or default differ from the arguments, once: the
// catalogue shows a text default with its quotes ('' and '0' as the statement writes them) and,
// on version 12, the type with its width, and a column that has them is left alone.
TEST_F(Primitives, Modify3ComparesWithTheCatalogueAndSendsOnlyForAnExistingColumn) {
    for (const char* ver : {"0", "1"}) {
        SCOPED_TRACE(ver);
        f.DbVer = ver;
        const QString c = QStringLiteral("pat_v") + ver;
        site.run("ALTER TABLE patient ADD " + c + " varchar(20) NULL DEFAULT ''");
        const QString alter = "alter table patient modify " + c;
        int mark = site.mark();
        f.Modify3("patient", "pat_none", "varchar", "30", "");
        EXPECT_TRUE(alters(mark).isEmpty());

        const struct {
            const char* type;
            const char* size;
            const char* deflt;
            const char* sent;   // nullptr: nothing
        } steps[] = {
            {"varchar", "20", "", nullptr},
            {"varchar", "30", "", " varchar(30) default ''"},
            {"varchar", "30", "", nullptr},
            {"varchar", "30", "0", " varchar(30) default '0'"},
            {"varchar", "30", "0", nullptr},
            {"char", "4", "null", " char(4) Null"},
            {"Char", "4", "null", nullptr},   // not one of the three words
        };
        for (const auto& st : steps) {
            SCOPED_TRACE(std::string(st.type) + "(" + st.size + ") '" + st.deflt + "'");
            mark = site.mark();
            f.Modify3("patient", c, st.type, st.size, st.deflt);
            EXPECT_EQ(alters(mark), st.sent ? QStringList{alter + QLatin1String(st.sent)} : QStringList{});
        }
        EXPECT_EQ(f.lbl_info.caption, "patient   " + c + "   char(4) 로 수정중");
    }
    // A column without a default: equal to the empty argument, as the catalogue reads it.
    f.DbVer = "0";
    const int mark = site.mark();
    f.Modify3("patient", "pat_old", "varchar", "10", "");
    EXPECT_TRUE(alters(mark).isEmpty());
    // Another text default is altered.
    f.Modify3("patient", "pat_memo", "char", "10", "x");
    EXPECT_TRUE(alters(mark).isEmpty());
    f.Modify3("patient", "pat_memo", "char", "10", "");
    EXPECT_EQ(alters(mark), QStringList{"alter table patient modify pat_memo char(10) default ''"});
}

TEST_F(Primitives, RenameFieldOnlyWhenTheNewNameIsFree) {
    site.run("ALTER TABLE patient ADD pat_new varchar(10) NULL");
    int mark = site.mark();
    f.Rename_Field("patient", "pat_old", "pat_new");   // both exist
    EXPECT_TRUE(alters(mark).isEmpty());

    mark = site.mark();
    f.Rename_Field("patient", "pat_memo", "pat_note");
    EXPECT_EQ(alters(mark), QStringList{"alter table patient rename pat_memo to pat_note"});
    EXPECT_TRUE(f.Chk_Field("patient", "pat_note"));

    mark = site.mark();
    f.Rename_Field("patient", "pat_gone", "pat_other");   // neither exists: sent, fails quietly
    EXPECT_EQ(alters(mark), QStringList{"alter table patient rename pat_gone to pat_other"});
    EXPECT_TRUE(f.qry_Field.SQL.isEmpty());
}

TEST_F(Primitives, ChkPrimaryKey) {
    EXPECT_TRUE(f.Chk_PrimaryKey("patient", "pat_ptno"));
    EXPECT_FALSE(f.Chk_PrimaryKey("patient", "pat_name"));
    EXPECT_FALSE(f.Chk_PrimaryKey("patient", "pat_none"));
    EXPECT_FALSE(f.Chk_PrimaryKey("no_such_table", "pat_ptno"));
}

TEST_F(Primitives, AddIndexAddsModifiesAndDrops) {
    f.FillTableList();
    f.gg.setMax(10);
    int mark = site.mark();
    f.Add_Index("patient", "pat_name_idx", "pat_name", "Add");
    EXPECT_EQ(alters(mark), QStringList{"create index pat_name_idx on \"dba\".\"patient\"(pat_name)"});
    EXPECT_EQ(f.lbl_info.caption, "pat_name_idx(pat_name) 를 추가중...");
    EXPECT_EQ(f.lblToolJackup.caption, f.lbl_info.caption);

    mark = site.mark();
    f.Add_Index("patient", "pat_name_idx", "pat_name", "Add");   // exists: nothing
    EXPECT_TRUE(alters(mark).isEmpty());

    mark = site.mark();
    f.Add_Index("patient", "pat_name_idx", "pat_name,pat_old", "Modify");
    EXPECT_EQ(alters(mark), (QStringList{"drop index pat_name_idx",
                                         "create index pat_name_idx on \"dba\".\"patient\"(pat_name,pat_old)"}));

    mark = site.mark();
    f.Add_Index("patient", "pat_name_idx", "pat_name", "Drop");
    f.Add_Index("patient", "pat_name_idx", "pat_name", "Drop");   // gone: nothing more
    EXPECT_EQ(alters(mark), QStringList{"drop index pat_name_idx"});

    mark = site.mark();
    f.Add_Index("no_such_table", "x_idx", "a", "Add");
    EXPECT_TRUE(alters(mark).isEmpty());
    EXPECT_EQ(f.gg.progress, 6);
}

}  // namespace
