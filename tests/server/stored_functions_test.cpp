// Stored functions run when a data statement calls them; a body the server cannot run is
// refused when the function is created.
#include "server_fixture.h"

namespace {

using testing_support::ServerTest;

// The family work table and its function, as the family task creates them.
const char* const kTmpfam =
    "CREATE GLOBAL TEMPORARY TABLE \"DBA\".\"tmpfam\" (\"rtf_no\" integer NULL, \"rtf_ptno\" varchar(15) NULL, "
    "\"rtf_rel\" integer NOT NULL, \"rtf_ptnm\" varchar(40) NULL, \"rtf_sex\" char(1) NULL, \"rtf_age\" varchar(3) NULL, "
    "\"rtf_relnm\" varchar(16) NULL, \"rtf_father\" integer NULL, \"rtf_mother\" integer NULL, \"rtf_wife\" integer NULL, "
    "\"rtf_memo\" varchar(300) NULL) ON COMMIT PRESERVE ROWS";
const char* const kFunction =
    "create function addtofamtemp(afno integer, arel integer) returns integer\n"
    "begin\n"
    "  declare v_ptno char(10);\n"
    "  if afno is null or arel is null then\n"
    "    return 0\n"
    "  end if;\n"
    "  if exists(select * from tmpfam where rtf_no = afno) then\n"
    "    return 0\n"
    "  end if;\n"
    "  insert into tmpfam(rtf_no,rtf_ptno,rtf_rel,rtf_father,rtf_mother,rtf_wife,rtf_memo)\n"
    "    select rfa_no,rfa_ptno,arel,rfa_father,rfa_mother,rfa_wife,rfa_memo from family where rfa_no = afno;\n"
    "  select rtf_ptno into v_ptno from tmpfam where rtf_no = afno;\n"
    "  if v_ptno is not null then\n"
    "    update tmpfam,patient set rtf_ptno = bpt_ptno,rtf_ptnm = bpt_name,rtf_sex = bpt_sex\n"
    "      where rtf_ptno = v_ptno and bpt_ptno = v_ptno\n"
    "  end if;\n"
    "  return 1\n"
    "end";

class StoredFunctions : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        exec("CREATE TABLE family (rfa_no integer NOT NULL, rfa_ptno varchar(10) NULL, rfa_father integer NULL, "
             "rfa_mother integer NULL, rfa_wife integer NULL, rfa_memo varchar(20) NULL)");
        exec("CREATE TABLE patient (bpt_ptno varchar(10) NOT NULL, bpt_name varchar(20) NULL, bpt_sex char(1) NULL, "
             "PRIMARY KEY (bpt_ptno))");
        exec("INSERT INTO family VALUES (1, 'P1', 7, 8, NULL, 'first'), (2, NULL, NULL, NULL, NULL, 'no patient')");
        exec("INSERT INTO patient VALUES ('P1', '홍길동', 'M')");
        exec(kTmpfam);
        exec(kFunction);
    }
};

TEST_F(StoredFunctions, TheFamilyFunctionDoesWhatItsBodySays) {
    struct Step {
        const char* call;
        const char* result;
        const char* tmpfam;   // its rows afterwards
    };
    const Step steps[] = {
        // A null argument: 0, no table read.
        {"SELECT addtofamtemp(NULL, 3)", "0", ""},
        {"SELECT addtofamtemp(1, NULL)", "0", ""},
        // The entry and its patient's name and sex.
        {"SELECT addtofamtemp(1, 3)", "1", "1|P1|3|홍길동|M|7|8|<null>|first"},
        // Called again with the same entry: 0, nothing changes.
        {"SELECT addtofamtemp(1, 4)", "0", "1|P1|3|홍길동|M|7|8|<null>|first"},
        // An entry without a patient: inserted, the patient step skipped.
        {"SELECT addtofamtemp(2, 5)", "1", "1|P1|3|홍길동|M|7|8|<null>|first\n2|<null>|5|<null>|<null>|<null>|<null>|<null>|no patient"},
        // An entry the family does not hold: nothing inserted, 1.
        {"SELECT addtofamtemp(99, 1)", "1", "1|P1|3|홍길동|M|7|8|<null>|first\n2|<null>|5|<null>|<null>|<null>|<null>|<null>|no patient"},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(one(s.call), s.result) << s.call;
        EXPECT_EQ(rows("SELECT rtf_no, rtf_ptno, rtf_rel, rtf_ptnm, rtf_sex, rtf_father, rtf_mother, rtf_wife, rtf_memo "
                       "FROM tmpfam ORDER BY rtf_no").join('\n'),
                  s.tmpfam)
            << s.call;
    }
    // Called for each row of a query, and kept with it for its next run.
    exec("INSERT INTO family VALUES (3, 'P1', NULL, NULL, NULL, NULL)");
    for (int run = 0; run < 2; ++run)
        EXPECT_EQ(rows("SELECT rfa_no, addtofamtemp(rfa_no, 9) FROM family ORDER BY rfa_no"),
                  (QStringList{"1|0", "2|0", QStringLiteral("3|%1").arg(run == 0 ? 1 : 0)}));
    // The rows are this connection's: another sees none, and fills its own.
    auto other = connect(QStringLiteral("other"));
    EXPECT_EQ(other->execute("SELECT count(*) FROM tmpfam").rows[0][0].toString(), "0");
    EXPECT_EQ(other->execute("SELECT addtofamtemp(1, 3)").rows[0][0].toString(), "1");
    EXPECT_EQ(one("SELECT count(*) FROM tmpfam"), "3");
}

TEST_F(StoredFunctions, WhatABodyCannotRunIsRefusedWhenItIsCreated) {
    struct Case {
        const char* sql;
        const char* error;
    };
    const Case cases[] = {
        {"CREATE FUNCTION w(a integer) RETURNS integer BEGIN WHILE a > 0 LOOP SET a = a - 1 END LOOP; RETURN a END",
         "The statement 'WHILE' in a stored function is not supported by the embedded server"},
        {"CREATE FUNCTION c(a integer) RETURNS integer BEGIN CALL p(a); RETURN a END",
         "The statement 'CALL' in a stored function is not supported by the embedded server"},
        {"CREATE FUNCTION o(OUT a integer) RETURNS integer BEGIN RETURN 1 END",
         "An OUT parameter in a stored function is not supported by the embedded server"},
        {"CREATE FUNCTION x(a integer) RETURNS integer BEGIN SET b = 1; RETURN a END", "Variable 'b' not found"},
        {"CREATE FUNCTION s(a integer) RETURNS integer BEGIN SELECT a FROM family; RETURN a END",
         "A SELECT without INTO in a stored function is not supported by the embedded server"},
    };
    for (const Case& c : cases) EXPECT_EQ(refused(c.sql), c.error) << c.sql;

    // A call: its arguments counted; its errors are the statement's; a view may not call it.
    exec("CREATE FUNCTION twice(a integer) RETURNS numeric(10,2) BEGIN DECLARE r numeric(10,2) = a * 1.5; "
         "IF r > 10 THEN RETURN r ELSEIF r > 5 THEN RETURN 5 ELSE RETURN 0 END IF END");
    EXPECT_EQ(rows("SELECT twice(4), twice(8), twice(2)"), QStringList{"5|12|0"});
    EXPECT_EQ(refused("SELECT twice(1, 2)"), "Wrong number of parameters to function 'twice'");
    exec("CREATE FUNCTION many() RETURNS varchar(10) BEGIN DECLARE v varchar(10); "
         "SELECT rfa_ptno INTO v FROM family; RETURN v END");
    EXPECT_EQ(refused("SELECT many()"), "SELECT returns more than one row");
    EXPECT_TRUE(refused("CREATE VIEW fv AS SELECT twice(rfa_no) AS t FROM family")
                    .startsWith("Calling the stored function 'twice' from a view"));
    // A variable named like a column of a table it reads would be that column on the server:
    // refused once the body is compiled, when it is created as the table stands.
    EXPECT_TRUE(refused("CREATE FUNCTION clash(rfa_no integer) RETURNS integer BEGIN DECLARE n integer; "
                        "SELECT count(*) INTO n FROM family WHERE rfa_no = rfa_no; RETURN n END")
                    .contains("named like a column of 'family'"));
}

}  // namespace
