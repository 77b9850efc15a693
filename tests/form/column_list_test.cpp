// Column lists turned into create texts.
#include "form/column_list.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace {

TEST(ColumnList, GroupsRangesNullRulesAndDefaults) {
    const QStringList defs = form::columnDefinitions(
        "a_regno integer not null; a_medroom, a_kwa varchar(3) not null; a_tmp1-a_tmp3 varchar(10) = '';"
        " a_doc long varchar = ''; a_time time = current time; a_seq integer not null = autoincrement;"
        " a_Mixed char(1) null = 'N'; a_zoom float = 0.0; a_note varchar(20)");
    const QStringList expected = {
        "\"a_regno\" integer NOT NULL",
        "\"a_medroom\" varchar(3) NOT NULL",
        "\"a_kwa\" varchar(3) NOT NULL",
        "\"a_tmp1\" varchar(10) NULL DEFAULT ''",
        "\"a_tmp2\" varchar(10) NULL DEFAULT ''",
        "\"a_tmp3\" varchar(10) NULL DEFAULT ''",
        "\"a_doc\" long varchar NULL DEFAULT ''",
        "\"a_time\" time NULL DEFAULT current time",
        "\"a_seq\" integer NOT NULL DEFAULT autoincrement",
        "\"a_Mixed\" char(1) NULL DEFAULT 'N'",
        "\"a_zoom\" float NULL DEFAULT 0.0",
        "\"a_note\" varchar(20) NULL",
    };
    EXPECT_EQ(defs, expected);
    EXPECT_EQ(form::columnNames("x_a, x_b char(1); x_tmp9-x_tmp11 integer").join(','),
              "x_a,x_b,x_tmp9,x_tmp10,x_tmp11");
}

TEST(ColumnList, CreateTextOwnedByDbaWithTheKeyLast) {
    EXPECT_EQ(form::createTableText("t2009", "k1 integer not null; k2 smallint not null; v char(2)", "k1,k2"),
              "CREATE TABLE \"DBA\".\"t2009\" (\n"
              " \"k1\" integer NOT NULL,\n"
              " \"k2\" smallint NOT NULL,\n"
              " \"v\" char(2) NULL,\n"
              " PRIMARY KEY (\"k1\",\"k2\")\n"
              ")");
    EXPECT_EQ(form::createTableText("t", "v char(2)", ""), "CREATE TABLE \"DBA\".\"t\" (\n \"v\" char(2) NULL\n)");
}

TEST(ColumnList, TemporaryTablesIndexesAndForeignKeys) {
    EXPECT_EQ(form::createGlobalTemporaryText("tmp", "k integer not null; c timestamp", "k"),
              "CREATE GLOBAL TEMPORARY TABLE \"DBA\".\"tmp\" (\n \"k\" integer NOT NULL,\n \"c\" timestamp NULL,\n"
              " PRIMARY KEY (\"k\")\n) ON COMMIT PRESERVE ROWS");
    EXPECT_EQ(form::createIndexText("rev_inx1", "rev", {"r_date", "r_ptno DESC"}),
              "CREATE INDEX \"rev_inx1\" ON \"DBA\".\"rev\" ( \"r_date\" ASC, \"r_ptno\" DESC )");
    EXPECT_EQ(form::foreignKeyText("ch", "w_fk1", {"c_a", "c_b"}, "w", {"w_a", "w_b"}),
              "ALTER TABLE \"DBA\".\"ch\" ADD FOREIGN KEY \"w_fk1\" (\"c_a\",\"c_b\") REFERENCES \"DBA\".\"w\" "
              "(\"w_a\",\"w_b\") on update cascade on delete cascade");
}

TEST(ColumnList, AListItCannotReadIsASlipOfTheProgram) {
    for (const char* bad : {"a_x", "a_x number(3)", "a_x varchar(3) not nul", "a_tmp1-b_tmp3 varchar(1)",
                            "a_x-a_y varchar(1)"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(form::columnDefinitions(bad), std::logic_error);
    }
}

}  // namespace
