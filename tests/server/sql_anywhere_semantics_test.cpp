// Statements an administrator runs through tavixdb, each beside the page of the SQL Anywhere
// documentation that gives its result, shown as tavixdb prints it. The server must give that result, or refuse the
// statement in its own words ("... is not supported by the embedded server"); never another
// result. Each statement runs on its own connection's execute(), as tavixdb runs it.
#include "server_fixture.h"

#include <deque>
#include <sqlite3.h>

namespace {

using testing_support::ServerTest;

// result: the rows, fields joined by '|' and rows by '\n' (NULL shows as <null>);
// "error: X" for a statement the server refuses with a message starting with X;
// "refused: X" for one it refuses as not supported, naming X.
struct Case {
    // Page names the documentation entry a case follows. It only shows up in a failure message,
    // built by expectOutcome, and is empty for a step that just prepares the next one.
    const char* page;
    // Case stores only this pointer, not a copy of the text. A statement built at run time must
    // therefore stay alive until check returns. That is why the tests keep built texts in a local
    // QByteArray, a std::deque or a static list.
    const char* sql;
    // The prefix decides how expectOutcome compares. An empty expectation matches both a statement
    // that returns no rows and a single row whose one field is the empty string, as SELECT NULL ||
    // NULL gives, because outcomeOn prints both as an empty string.
    const char* result;
};

// Every test starts from the fixture's copied database plus table typed with two rows. Row k = 1
// has every column set except ts's fraction. Row k = 2 has only d and n, so its s, t, ts and c are
// NULL. Many expected results therefore read row 1's value, a newline, then row 2's value or
// <null>.
class SqlAnywhereSemantics : public ServerTest {
protected:
    void SetUp() override {
        // Must run first. It copies the template database into the test's drive and opens conn,
        // which every exec below goes through.
        ServerTest::SetUp();
        // One column of each kind the tests convert between: text, date, time, timestamp,
        // NUMERIC(10,2) and the fixed-width char(3).
        exec("CREATE TABLE \"DBA\".\"typed\" (k integer NOT NULL, s varchar(20) NULL, d date NULL, t time NULL, "
             "ts timestamp NULL, n numeric(10,2) NULL, c char(3) NULL, PRIMARY KEY (k))");
        // Row 1's s is the text '010', so `s = 10` shows whether text is read as a number (it
        // finds row 1). c gets 'ab', one character short of its width.
        exec("INSERT INTO typed VALUES (1, '010', '1992-10-31', '10:30', '1992-10-31 10:00', 3.5, 'ab')");
        // Row 2's date is written year-first with slashes and stored as 1992-10-01. n is the
        // integer 100, which its NUMERIC(10,2) column shows as 100.00 in later results.
        exec("INSERT INTO typed (k, d, n) VALUES (2, '1992/10/01', 100)");
    }

    // Shorthand for outcomeOn on the fixture's connection. The next-session check uses it to get
    // the fixture's wording of the same error.
    QString outcome(const QString& sql) { return outcomeOn(*conn, sql); }
    // Folds both outcomes into one string so a single comparison covers rows and refusals. Rows
    // become lines; a server::Error becomes "error: " plus its message. Any other exception type
    // passes through uncaught and ends the test.
    QString outcomeOn(server::Connection& on, const QString& sql) {
        try {
            // As tavixdb prints them: a NUMERIC with the digits of its scale.
            QStringList lines;
            // execute throws server::Error when it refuses the statement. The throw skips the
            // formatting below and reaches the catch.
            const server::Result r = on.execute(sql);
            for (const QVariantList& row : r.rows) {
                QStringList f;
                // Each non-NULL field is formatted with the scale the result reports for its
                // column. QList::value(c, -1) gives -1 when numericScales has no entry at c, so
                // every non-NULL field still goes through shownValue, whatever its type.
                for (int c = 0; c < row.size(); ++c)
                    f << (row[c].isNull() ? QStringLiteral("<null>") : server::shownValue(row[c], r.numericScales.value(c, -1)));
                lines << f.join('|');
            }
            // Rows are joined with newlines and no trailing one, so two rows read "1\n2". Zero
            // rows give the empty string.
            return lines.join('\n');
        } catch (const server::Error& e) {
            // The prefix is exactly seven characters long.
            // TheRenamingSessionReadsWhatBearsTheNameNow strips it with mid(7) to compare the bare
            // message with another session's.
            return QStringLiteral("error: ") + e.message();
        }
    }

    // Cases run in list order on one connection, so each sees what earlier ones changed. A
    // mismatch is a non-fatal EXPECT, so the remaining cases still run and report.
    void check(const QList<Case>& cases) {
        for (const Case& c : cases) expectOutcome(*conn, c, QString());
    }

    // who goes before the statement in the failure text. checkTwo passes strings like "(another
    // process) B: " so a failure names the connection and the setting. check passes an empty
    // string.
    void expectOutcome(server::Connection& on, const Case& c, const QString& who) {
        const QString got = outcomeOn(on, QString::fromUtf8(c.sql));
        const QString want = QString::fromUtf8(c.result);
        // The failure location reads as the prefixed statement, then the page on its own indented
        // line.
        const QString where = QStringLiteral("%1%2\n  page: %3").arg(who, QString::fromUtf8(c.sql), QString::fromUtf8(c.page));
        // A refusal must end with the server's exact "not supported" suffix and contain the named
        // feature in any letter case. mid(9) drops the nine characters of "refused: ", so
        // "refused: ROLLUP" looks for "ROLLUP" anywhere in the message.
        if (want.startsWith(QLatin1String("refused: "))) {
            EXPECT_TRUE(got.startsWith(QLatin1String("error: ")) &&
                        got.endsWith(QLatin1String(" is not supported by the embedded server")) &&
                        got.contains(want.mid(9), Qt::CaseInsensitive))
                << qPrintable(where) << "\n  got: " << qPrintable(got);
        } else if (want.startsWith(QLatin1String("error: "))) {
            // Prefix match only: the expectation may stop early, as "error: Syntax error near " or
            // "error: Cannot convert" does, leaving the rest of the server's message unchecked.
            EXPECT_TRUE(got.startsWith(want)) << qPrintable(where) << "\n  got: " << qPrintable(got);
        } else {
            // Rows and empty expectations must match exactly, including row order, the '|'
            // separators and the <null> marker.
            EXPECT_EQ(got, want) << qPrintable(where);
        }
    }

    // Rows run in turn on two connections, 'A' this one and 'B' the other: of this process (one
    // engine shared), or as another process holds it (the file reached by another path: an
    // engine, a cached catalogue and compiled statements of its own).
    struct TwoCase {
        // The character 'B' sends the case to the second connection. Any other character,
        // including the 'A' the tests use, sends it to the fixture's conn.
        char on;
        Case c;
    };
    // otherProcess chooses how the second connection reaches the database. It logs in with the
    // fixture's user and password under the application name "B".
    void checkTwo(bool otherProcess, const QList<TwoCase>& cases) {
        // B opens the same path as conn unless a second path is set up below.
        QString file2 = file;
        if (otherProcess) {
            // A link under another name makes the same database file reachable by a second path.
            // remove runs first because QFile::link returns false when a file of that name already
            // exists. The ASSERT then ends the test if the link still cannot be made.
            file2 = drive.root() + QStringLiteral("/other-process.db");
            QFile::remove(file2);
            ASSERT_TRUE(QFile::link(file, file2));
        }
        // b lives until checkTwo returns, so both connections stay open across every case and
        // neither is reopened between steps.
        auto b = server::Connection::connect(file2, QStringLiteral("dba"), QString::fromLatin1(testing_support::kTestPassword),
                                             QStringLiteral("B"));
        // In a failure the statement prints after this and the connection letter, e.g. "(this
        // process) A: DROP VIEW v8a".
        const QString kind = otherProcess ? QStringLiteral("(another process) ") : QStringLiteral("(this process) ");
        // Strict list order is the point: each case depends on what the other connection committed
        // in earlier cases, so the cases cannot be reordered or split.
        for (const TwoCase& t : cases)
            expectOutcome(t.on == 'B' ? *b : *conn, t.c, kind + QLatin1Char(t.on) + QStringLiteral(": "));
    }
};

// NUMERIC and DECIMAL are exact: "only exact numeric data is guaranteed accurate to the least
// significant digit specified after an arithmetic operation" (NUMERIC data type). A literal with
// a point is a NUMERIC of its own scale; a DOUBLE stays approximate.
TEST_F(SqlAnywhereSemantics, NumericArithmeticIsExactDecimal) {
    // Columns of several scales: points and a at 2, t at 1, w at 3. Each result therefore shows
    // its column's own number of decimals.
    exec("CREATE TABLE fee (k integer NOT NULL, points numeric(10,2) NULL, a numeric(10,2) NULL, "
         "t numeric(5,1) NULL, w numeric(10,3) NULL, PRIMARY KEY (k))");
    // Ten rows of t = 0.1. Exact decimal summing gives SUM(t) = 1.0, so HAVING SUM(t) = 1 holds.
    // Summing the binary double 0.1 ten times falls just short of 1.
    for (int k = 1; k <= 10; ++k) exec("INSERT INTO fee (k, t) VALUES (?, 0.1)", {k});
    // Row 1 starts at points 700.00 and a 0.10 for the later update cases. 700.00 * 1.1 = 770.000,
    // stored as 770.00, so `points = 770` finds it. 0.10 + 0.20 stores 0.30, so `a = 0.30` finds
    // it.
    exec("UPDATE fee SET points = 700.00, a = 0.10 WHERE k = 1");
    // Row 2 carries the truncation cases. 3.85 * 1.1 = 4.235 is stored at scale 2 as 4.23, not
    // rounded to 4.24. STRING(4.23 * 1.1) keeps all three digits of 4.653. w's 12.345 becomes
    // 12.34 when MODIFY narrows the column to scale 2.
    exec("UPDATE fee SET a = 3.85, w = 12.345 WHERE k = 2");
    // More worked values. FLOOR(8.2 * 100) is 820 because 8.2 * 100 is exactly 820.0. CAST(0.29 *
    // 100 AS INTEGER) is 29 because the product is exactly 29.00. 1500 * 1.15 = 1725.00.
    // SUM(DISTINCT t) adds the single distinct value 0.1. AVG and NUMERIC division show six
    // decimals: 1.0 / 3 reads 0.333333.
    check({
        {"FLOOR function; NUMERIC data type", "SELECT FLOOR(8.2 * 100)", "820"},
        {"CAST function: NUMERIC to INTEGER truncates", "SELECT CAST(0.29 * 100 AS INTEGER)", "29"},
        {"CEILING function", "SELECT CEILING(0.1 * 3 * 10)", "3"},
        {"Arithmetic operators: NUMERIC + NUMERIC", "SELECT k FROM typed WHERE 0.1 + 0.2 = 0.3 ORDER BY k", "1\n2"},
        {"Arithmetic operators: integer * NUMERIC (115 % of 1500)", "SELECT CAST(1500 * 1.15 AS INTEGER)", "1725"},
        {"Arithmetic operators: integer * NUMERIC (113 % of 2500)", "SELECT CAST(2500 * 1.13 AS INTEGER)", "2825"},
        {"Arithmetic operators: a string is converted to NUMERIC", "SELECT CAST('1.15' * 200 AS INTEGER)", "230"},
        {"SUM function: NUMERIC", "SELECT SUM(t) FROM fee", "1.0"},
        {"SUM function; HAVING clause", "SELECT COUNT(*) FROM fee HAVING SUM(t) = 1 AND SUM(t) >= 1", "10"},
        {"SUM function: DISTINCT", "SELECT SUM(DISTINCT t) FROM fee", "0.1"},
        {"SUM function: a derived table's NUMERIC", "SELECT SUM(x) FROM (SELECT t AS x FROM fee) q", "1.0"},
        {"SUM function: a derived table's integers", "SELECT SUM(x) FROM (SELECT k AS x FROM fee) q", "55"},
        {"AVG function: NUMERIC", "SELECT AVG(t) FROM fee", "0.100000"},
        {"UNION clause: equal NUMERIC values are one row", "SELECT 0.3 UNION SELECT 0.1 * 3", "0.3"},
        {"Arithmetic operators: NUMERIC division keeps the scale option's digits", "SELECT 1.0 / 3", "0.333333"},
        {"Arithmetic operators: NUMERIC division", "SELECT 10.0 / 4", "2.500000"},
        {"Arithmetic operators: integer division stays integer", "SELECT 7 / 2", "3"},
        {"Arithmetic operators: division by zero", "SELECT 1.5 / 0", "error: Division by zero"},
        {"MOD function: NUMERIC", "SELECT MOD(0.3, 0.1), MOD(-7.5, 2)", "0.0|-1.5"},
        {"ROUND function", "SELECT ROUND(2.675 * 1, 2), TRUNCNUM(1.15 * 3, 1)", "2.680|3.40"},
        {"Arithmetic operators: NUMERIC - NUMERIC", "SELECT (0.1 + 0.2) - 0.3", "0.0"},
        {"DOUBLE data type: approximate", "SELECT k FROM typed WHERE CAST(0.1 AS DOUBLE) + CAST(0.2 AS DOUBLE) = 0.3", ""},
        {"UPDATE statement: NUMERIC(10,2) * NUMERIC", "UPDATE fee SET points = points * 1.1 WHERE k = 1", ""},
        {"NUMERIC data type: equal after arithmetic", "SELECT k, points - 770 FROM fee WHERE points = 770", "1|0.00"},
        {"UPDATE statement: NUMERIC + NUMERIC", "UPDATE fee SET a = a + 0.20 WHERE k = 1", ""},
        {"NUMERIC data type: equal after arithmetic", "SELECT k FROM fee WHERE a = 0.30", "1"},
        {"UPDATE statement: a product cut to the column's scale", "UPDATE fee SET a = a * 1.1 WHERE k = 2", ""},
        {"NUMERIC data type: digits beyond the scale are cut", "SELECT a FROM fee WHERE k = 2", "4.23"},
        {"NUMERIC data type: shown at its scale", "SELECT STRING(a * 1.1) FROM fee WHERE k = 2", "4.653"},
        {"ALTER TABLE statement: MODIFY to a smaller scale cuts the digits",
         "ALTER TABLE fee MODIFY w numeric(10,2)", ""},
        {"ALTER TABLE statement: MODIFY to a smaller scale", "SELECT w FROM fee WHERE k = 2", "12.34"},
    });
}

// Worked values. 1992-10-31 minus 1992-01-01 is 304 days, and 1992-10-01 minus it is 274.
// 1987-05-02 plus 102 months is 1995-11-02, and DATEDIFF back to 1995-11-15 gives 102 (8 years and
// 6 whole months). 4:00 to 5:50 is 110 minutes, truncated to 1 hour. 1998-07-09 is a Thursday, 5
// when Sunday counts as 1.
TEST_F(SqlAnywhereSemantics, DateAndTimeCastsAndArithmetic) {
    // Rows of typed are read here too: row 1 d = 1992-10-31 and ts = 1992-10-31 10:00, row 2 d =
    // 1992-10-01. So d - 1992-01-01 yields 304 then 274. The DATEDIFF year case expects a refusal
    // naming that date part, not a number.
    check({
        {"CAST function [Data type conversion]", "SELECT CAST('1992-10-31' AS DATE)", "1992-10-31"},
        {"CAST function; timestamp_format option (YYYY-MM-DD HH:NN:SS.SSS)", "SELECT CAST('1992-10-31' AS TIMESTAMP)",
         "1992-10-31 00:00:00.000"},
        {"Date and time data types: timestamp + integer adds days", "SELECT CAST('1992-10-31' AS DATE) + 1", "1992-11-01"},
        {"Date and time data types: timestamp + integer adds days",
         "SELECT CAST('1992-10-31 10:00' AS TIMESTAMP) + 1", "1992-11-01 10:00:00.000"},
        {"Date and time data types: timestamp - integer subtracts days", "SELECT CAST('1992-11-01' AS DATE) - 1",
         "1992-10-31"},
        {"Date and time data types: date - date is the number of days",
         "SELECT CAST('1992-10-31' AS DATE) - CAST('1992-10-01' AS DATE)", "30"},
        {"Date and time data types: date + time is a timestamp",
         "SELECT CAST('1992-10-31' AS DATE) + CAST('10:30' AS TIME)", "1992-10-31 10:30:00.000"},
        {"Date and time data types: date - date", "SELECT d - CAST('1992-01-01' AS DATE) FROM typed ORDER BY k",
         "304\n274"},
        {"Date and time data types: timestamp + integer", "SELECT d + 1, ts + 1 FROM typed WHERE k = 1",
         "1992-11-01|1992-11-01 10:00:00.000"},
        {"Using dates and times: yyyy/mm/dd is always recognized", "SELECT CAST('1992/10/31' AS DATE)", "1992-10-31"},
        {"CAST function: a timestamp cast as a time", "SELECT CAST('1992-10-31 14:30:05' AS TIME)", "14:30:05.000"},
        {"Date and time data types: retrieved in the date_format YYYY-MM-DD", "SELECT d FROM typed ORDER BY k",
         "1992-10-31\n1992-10-01"},
        {"Comparisons between data types: a DATE and a CHAR compare as TIMESTAMP",
         "SELECT k FROM typed WHERE d = '1992/10/01'", "2"},
        {"Data type conversions: '12/31/90' + 5 fails", "SELECT '12/31/90' + 5", "error: Cannot convert '12/31/90' to a numeric"},
        {"Data type conversions: conversion errors", "SELECT CAST('notadate' AS DATE)", "error: Cannot convert 'notadate' to a date"},
        {"DATEADD function [Date and time]", "SELECT DATEADD(month, 102, '1987/05/02')", "1995-11-02 00:00:00.000"},
        {"DATEDIFF function [Date and time]", "SELECT DATEDIFF(month, '1987/05/02', '1995/11/15')", "102"},
        {"DATEDIFF function: results are truncated", "SELECT DATEDIFF(hour, '4:00AM', '5:50AM')", "1"},
        {"DATEDIFF function: day counts midnights", "SELECT DATEDIFF(day, '00:00', '23:59')", "0"},
        {"DATEDIFF function: the year rule is not stated", "SELECT DATEDIFF(year, '1999-12-31', '2000-01-01')",
         "refused: DATEDIFF with the date part 'year'"},
        {"YEAR function [Date and time]", "SELECT YEAR('2001-09-12')", "2001"},
        {"MONTH function [Date and time]", "SELECT MONTH('1998-07-13')", "7"},
        {"DOW function [Date and time]", "SELECT DOW('1998-07-09')", "5"},
        {"Data type conversions: DATE() removes hours and minutes", "SELECT DATE('1999-01-02 21:20:53')", "1999-01-02"},
    });
}

// SELECT NULL || NULL returns one row whose field is the empty string. outcomeOn prints that the
// same as no row at all, so that case expects "".
TEST_F(SqlAnywhereSemantics, StringConcatenationTreatsNullAsEmpty) {
    // A chain of any length: 200 operands, and 2,000 with NULLs among them.
    QStringList two, many;
    // 200 copies of 'ab' make 400 characters, and RIGHT(..., 3) of "abab...ab" is "bab".
    for (int k = 0; k < 200; ++k) two << QStringLiteral("'ab'");
    // Operands alternate: even k gives the column s, odd k gives NULL, so s appears 1000 times.
    // Row 1's '010' yields 3 * 1000 = 3000 characters. Row 2's NULL s yields 0, since every NULL
    // counts as the empty string.
    for (int k = 0; k < 2000; ++k) many << (k % 2 ? QStringLiteral("NULL") : QStringLiteral("s"));
    // The same 199-operator chain appears twice in one statement, once under LENGTH and once under
    // RIGHT.
    const QByteArray chain = ("SELECT LENGTH( " + two.join(" || ") + " ), RIGHT( " + two.join(" || ") + ", 3 )").toUtf8();
    // ORDER BY k fixes the row order so the two lengths read "3000\n0".
    const QByteArray nulls = ("SELECT LENGTH( " + many.join(" || ") + " ) FROM typed ORDER BY k").toUtf8();
    // chain and nulls own the texts that these cases point at, and stay alive until the test body
    // ends.
    check({
        {"String operators: || of any number of operands", chain.constData(), "400|bab"},
        {"String operators: NULL is the empty string for ||", nulls.constData(), "3000\n0"},
        {"String operators: NULL is the empty string for ||", "SELECT 'abc' || NULL || 'def'", "abcdef"},
        {"String operators: NULL is the empty string for ||", "SELECT NULL || NULL", ""},
        {"String operators", "SELECT 'x' || s || 'y' FROM typed ORDER BY k", "x010y\nxy"},
        {"Operator precedence: + and - before ||", "SELECT 'x' || 1 + 2", "x3"},
        {"Data type conversions: a number in a string expression becomes a string",
         "SELECT n || '' FROM typed ORDER BY k", "3.50\n100.00"},
        {"Date and time data types: retrieved in the date_format", "SELECT 'on ' || d FROM typed WHERE k = 1",
         "on 1992-10-31"},
    });
}

// + concatenates only when both sides are strings. '123' + '456' gives 123456, while '5' + 2
// converts '5' and gives 7. s = 10 finds row 1 because '010' compares as the number 10. Row 2's
// NULL s matches nothing.
TEST_F(SqlAnywhereSemantics, PlusOfStringsAndNumbers) {
    // More worked values. 'ab' = 'AB' holds on both rows of typed under case-insensitive
    // comparison, so the count is 2. For row 2, n / 3 is 100.00 / 3 = 33.333333, and 100 / 8 stays
    // the integer 12. sum(n) / 8 is 12.500000.
    check({
        {"String operators: + of two numbers", "SELECT 123 + 456", "579"},
        {"String operators: + of two strings concatenates", "SELECT '123' + '456'", "123456"},
        {"Data type conversions: a string in a numeric expression is a number", "SELECT '5' + 2", "7"},
        {"Data type conversions: 'a' > 0 fails", "SELECT count(*) FROM typed WHERE 'a' > 0",
         "error: Cannot convert 'a' to a numeric"},
        {"Comparisons between data types: CHAR and INTEGER compare as NUMERIC",
         "SELECT k FROM typed WHERE s = 10", "1"},
        {"CREATE DATABASE statement: CASE IGNORE by default", "SELECT count(*) FROM typed WHERE 'ab' = 'AB'", "2"},
        {"CREATE DATABASE statement: CASE IGNORE by default", "SELECT k FROM typed WHERE c || '' = 'AB'", "1"},
        {"CREATE DATABASE statement: CASE IGNORE, also for UNION",
         "SELECT count(*) FROM (SELECT 'a' AS x UNION SELECT 'A') q", "1"},
        {"CREATE DATABASE statement: CASE IGNORE, also for DISTINCT",
         "SELECT count(*) FROM (SELECT DISTINCT x || '' AS y FROM (SELECT 'ab' AS x UNION ALL SELECT 'AB') q) r", "1"},
        {"CREATE DATABASE statement: CASE IGNORE, also for GROUP BY",
         "SELECT count(*) FROM (SELECT x || '' AS y FROM (SELECT 'ab' AS x UNION ALL SELECT 'AB') q GROUP BY x || '') r",
         "1"},
        {"NUMERIC data type: a whole value of a NUMERIC column divides with its fraction",
         "SELECT n / 3, n / k, n / 8.0, 100 / 8 FROM typed WHERE k = 2", "33.333333|50.0000000000000|12.500000|12"},
        {"NUMERIC data type", "SELECT sum(n) / 8 FROM typed WHERE k = 2", "12.500000"},
        {"Arithmetic operators: NULL gives NULL", "SELECT 1 + NULL", "<null>"},
        {"divide_by_zero_error option: On by default", "SELECT 5 / 0", "error: Division by zero"},
        {"Arithmetic operators: % needs percent_as_comment Off", "SELECT 5 % 2", "refused: %"},
        {"MOD function [Numeric]", "SELECT MOD(21, 11)", "10"},
    });
}

// IFNULL with two arguments gives the second if the first is NULL, otherwise NULL. So IFNULL(-66,
// -66) is <null>. With three arguments it gives the third when the first is not NULL, so IFNULL(1,
// 2, 3) is 3.
TEST_F(SqlAnywhereSemantics, IfnullIsnullCoalesce) {
    // ISNULL compares all of its arguments in one type. Once 1 makes that type numeric, the 'x'
    // before it must also convert, and fails, even though 'x' is the first non-NULL argument.
    check({
        {"IFNULL function [Miscellaneous]", "SELECT IFNULL(NULL, -66)", "-66"},
        {"IFNULL function [Miscellaneous]", "SELECT IFNULL(-66, -66)", "<null>"},
        {"IFNULL function [Miscellaneous]: the third argument", "SELECT IFNULL(1, 2, 3)", "3"},
        {"ISNULL function [Miscellaneous]", "SELECT ISNULL(NULL, -66, 55, 45, NULL, 16)", "-66"},
        {"ISNULL function: the arguments compare in one type", "SELECT ISNULL(NULL, 'x', 1)",
         "error: Cannot convert 'x' to a numeric"},
        {"COALESCE function [Miscellaneous]", "SELECT COALESCE(NULL, 34, 13, 0)", "34"},
        {"NULLIF function [Miscellaneous]", "SELECT NULLIF('a', 'b')", "a"},
        {"NULLIF function [Miscellaneous]", "SELECT NULLIF('a', 'a')", "<null>"},
        {"IF expression", "SELECT IF k = 1 THEN 'one' ELSE 'other' ENDIF FROM typed ORDER BY k", "one\nother"},
    });
}

// Triggers: each step runs in turn; a step with a result checks what the log holds then.
TEST_F(SqlAnywhereSemantics, TriggerFiringRules) {
    // tr_t starts with one row (1, 'a', 'a'). Its triggers are created by the first cases below
    // and counted after each UPDATE.
    exec("CREATE TABLE \"DBA\".\"tr_t\" (k integer NOT NULL, v varchar(5) NULL, w varchar(5) NULL, PRIMARY KEY (k))");
    // The log has no key. Each trigger adds one row tagged with its own name in what, and note is
    // only filled by tr_ins.
    exec("CREATE TABLE \"DBA\".\"tr_log\" (what varchar(20) NOT NULL, k integer NULL, note varchar(20) NULL)");
    exec("INSERT INTO tr_t VALUES (1, 'a', 'a')");
    // Grouped counts, sorted so 'after' < 'before' < 'of v'. Trace: SET v = v, w = w changes
    // nothing, so only before fires (before|1). SET w = 'b' adds after and before. SET v = 'b'
    // adds all three. The added x adds after and before. After w is deleted, SET x = 'y' adds
    // after and before again, reaching after|4, before|5, of v|1.
    const char* count = "SELECT what, count(*) FROM tr_log GROUP BY what ORDER BY what";
    // The statement-trigger case expects a refusal, so tr_stmt never exists. tr_ins logs 'v=' ||
    // NULL for the inserted row k = 2, whose v is NULL, giving "v=".
    check({
        {"CREATE TRIGGER statement: AFTER UPDATE fires only if a value changes",
         "CREATE TRIGGER tr_any AFTER UPDATE ON tr_t REFERENCING NEW AS n FOR EACH ROW "
         "BEGIN INSERT INTO tr_log (what, k) VALUES ('after', n.k); END", ""},
        {"CREATE TRIGGER statement: BEFORE UPDATE fires whether or not a value changes",
         "CREATE TRIGGER tr_before BEFORE UPDATE ON tr_t REFERENCING NEW AS n FOR EACH ROW "
         "BEGIN INSERT INTO tr_log (what, k) VALUES ('before', n.k); END", ""},
        {"CREATE TRIGGER statement: UPDATE OF fires when a listed column is modified",
         "CREATE TRIGGER tr_of AFTER UPDATE OF v ON tr_t REFERENCING NEW AS n FOR EACH ROW "
         "BEGIN INSERT INTO tr_log (what, k) VALUES ('of v', n.k); END", ""},
        {"", "UPDATE tr_t SET v = v, w = w", ""},
        {"CREATE TRIGGER statement: an unchanged row fires BEFORE UPDATE only", count, "before|1"},
        {"", "UPDATE tr_t SET w = 'b'", ""},
        {"CREATE TRIGGER statement: UPDATE OF v does not fire for w", count, "after|1\nbefore|2"},
        {"", "UPDATE tr_t SET v = 'b'", ""},
        {"CREATE TRIGGER statement: a changed listed column fires UPDATE OF", count, "after|2\nbefore|3\nof v|1"},
        {"ALTER TABLE statement: a column added later counts as a change", "ALTER TABLE tr_t ADD x varchar(5) NULL", ""},
        {"", "UPDATE tr_t SET x = 'x'", ""},
        {"CREATE TRIGGER statement: AFTER UPDATE fires for the added column", count, "after|3\nbefore|4\nof v|1"},
        {"ALTER TABLE statement: a column of a table with a trigger can be deleted", "ALTER TABLE tr_t DELETE w", ""},
        {"", "UPDATE tr_t SET x = 'y'", ""},
        {"CREATE TRIGGER statement", count, "after|4\nbefore|5\nof v|1"},
        {"CREATE TRIGGER statement: without FOR EACH ROW a trigger is a statement trigger",
         "CREATE TRIGGER tr_stmt AFTER INSERT ON tr_t BEGIN INSERT INTO tr_log (what) VALUES ('x'); END",
         "refused: statement-level trigger"},
        {"String operators: || in a trigger body treats NULL as the empty string",
         "CREATE TRIGGER tr_ins AFTER INSERT ON tr_t REFERENCING NEW AS n FOR EACH ROW "
         "BEGIN INSERT INTO tr_log (what, k, note) VALUES ('insert', n.k, 'v=' || n.v); END", ""},
        {"", "INSERT INTO tr_t (k) VALUES (2)", ""},
        {"String operators", "SELECT note FROM tr_log WHERE what = 'insert'", "v="},
    });
    // LOAD TABLE fires no triggers.
    drive.writeFile("c:\\tavix\\db\\data\\tr.dat", "3,c,z\n4,d,z\n");
    // The load adds keys 3 and 4 with no 'insert' log row, so that count stays at 1 while tr_t
    // holds 4 rows. The ordinary INSERT of 5 fires tr_ins again, raising the count to 2.
    check({
        {"LOAD TABLE statement: does not fire triggers", "LOAD TABLE tr_t FROM 'c:\\tavix\\db\\data\\tr.dat'", ""},
        {"LOAD TABLE statement: does not fire triggers", "SELECT count(*) FROM tr_log WHERE what = 'insert'", "1"},
        {"LOAD TABLE statement", "SELECT count(*) FROM tr_t", "4"},
        {"", "INSERT INTO tr_t (k) VALUES (5)", ""},
        {"CREATE TRIGGER statement: the trigger is back after the load",
         "SELECT count(*) FROM tr_log WHERE what = 'insert'", "2"},
    });
}

// A trigger's variable holds the value assigned to it (converted to its type) until it is
// assigned again: a counter read before the update that moves it logs the value read. Every
// assignment runs, read or not, and what it names must be there when the trigger is made.
TEST_F(SqlAnywhereSemantics, TriggerVariablesHoldTheirValues) {
    // counter row 1 is the value the insert triggers read and bump. Row 2 is moved only by the
    // function bump.
    exec("CREATE TABLE \"DBA\".\"counter\" (id integer NOT NULL, n integer NOT NULL, PRIMARY KEY (id))");
    exec("INSERT INTO counter VALUES (1, 0), (2, 0)");
    // price is NUMERIC(10,2), and visit_log.amount is NUMERIC(12,3), wide enough for 30.30 * 1.15
    // = 34.845 to keep all three decimals.
    exec("CREATE TABLE \"DBA\".\"visit\" (k integer NOT NULL, price numeric(10,2) NULL, PRIMARY KEY (k))");
    exec("CREATE TABLE \"DBA\".\"visit_log\" (k integer NULL, seen integer NULL, note varchar(20) NULL, "
         "amount numeric(12,3) NULL)");
    // bump changes counter row 2. After the trigger that calls it is refused, the case reading
    // that row expects 0, which shows bump never ran.
    exec("CREATE FUNCTION bump() RETURNS integer BEGIN UPDATE counter SET n = n + 100 WHERE id = 2; RETURN 1 END");
    // The page labels are shared by many cases below and only appear in failure text.
    const char* set = "SET statement; DECLARE statement; CREATE TRIGGER statement";
    const char* into = "SELECT statement: INTO clause; CREATE TRIGGER statement";
    // Ordered by k then note, so each visit's rows come out together.
    const char* log = "SELECT k, seen, note, amount FROM visit_log ORDER BY k, note";
    // Trace: tr_count (ORDER 1 by default) reads counter 0, logs 0 and bumps it to 1. tr_into
    // (ORDER 2) then reads 1, logs 1 and bumps it to 2. The second insert logs 2 and 3, giving 4
    // distinct values from 0 to 3. With tr_into dropped and the counter reset, inserts 3 and 4 log
    // 0 and 1.
    check({
        {set,
         "CREATE TRIGGER tr_count AFTER INSERT ON visit REFERENCING NEW AS n FOR EACH ROW BEGIN "
         "DECLARE v integer; SET v = ( SELECT c.n FROM counter c WHERE c.id = 1 ); "
         "UPDATE counter SET n = n + 1 WHERE id = 1; "
         "INSERT INTO visit_log ( k, seen, note ) VALUES ( n.k, v, 'set' ); END",
         ""},
        {into,
         "CREATE TRIGGER tr_into AFTER INSERT ORDER 2 ON visit REFERENCING NEW AS n FOR EACH ROW BEGIN "
         "DECLARE w integer; SELECT c.n INTO w FROM counter c WHERE c.id = 1; "
         "UPDATE counter SET n = n + 1 WHERE id = 1; "
         "INSERT INTO visit_log ( k, seen, note ) VALUES ( n.k, w, 'into' ); END",
         ""},
        {"", "INSERT INTO visit VALUES ( 1, 10.10 )", ""},
        {"", "INSERT INTO visit VALUES ( 2, 20.20 )", ""},
        // Each trigger logs the counter as it read it, before its own update: 0 to 3, each once.
        {set, "SELECT count(DISTINCT seen), min(seen), max(seen) FROM visit_log", "4|0|3"},
        {"DROP TRIGGER statement", "DROP TRIGGER tr_into", ""},
        {"", "DELETE FROM visit_log", ""},
        {"", "UPDATE counter SET n = 0", ""},
        {"", "INSERT INTO visit VALUES ( 3, 30.30 )", ""},
        {"", "INSERT INTO visit VALUES ( 4, 40.40 )", ""},
        {set, log, "3|0|set|<null>\n4|1|set|<null>"},
        // A variable keeps its type: a NUMERIC(10,2) multiplied exactly; an initial value.
        {"DECLARE statement: DEFAULT initial value; NUMERIC data type",
         "CREATE TRIGGER tr_price AFTER UPDATE OF price ON visit REFERENCING OLD AS o NEW AS n FOR EACH ROW BEGIN "
         "DECLARE was numeric(10,2) = o.price; DECLARE tag varchar(20) DEFAULT 'price'; "
         "INSERT INTO visit_log ( k, note, amount ) VALUES ( n.k, tag, was * 1.15 ); END",
         ""},
        {"", "UPDATE visit SET price = 11.11 WHERE k = 3", ""},
        {"NUMERIC data type", "SELECT note, amount FROM visit_log WHERE note = 'price'", "price|34.845"},
        // The statements under an IF run when its condition held before the first of them.
        {"IF statement",
         "CREATE TRIGGER tr_if AFTER DELETE ON visit REFERENCING OLD AS o FOR EACH ROW BEGIN "
         "IF ( SELECT count(*) FROM visit_log WHERE note = 'gone' ) = 0 THEN "
         "INSERT INTO visit_log ( k, note ) VALUES ( o.k, 'gone' ); "
         "INSERT INTO visit_log ( k, note ) VALUES ( o.k, 'gone too' ); END IF; END",
         ""},
        {"", "DELETE FROM visit WHERE k = 3", ""},
        {"IF statement", "SELECT note FROM visit_log WHERE note LIKE 'gone%' ORDER BY note", "gone\ngone too"},
        // An assignment never read still runs: its error is the statement's.
        {"SET statement; divide_by_zero_error option",
         "CREATE TRIGGER tr_unused AFTER INSERT ORDER 2 ON visit FOR EACH ROW BEGIN "
         "DECLARE u integer; SET u = 1 / 0; END",
         ""},
        {"divide_by_zero_error option: On by default", "INSERT INTO visit VALUES ( 5, 1 )", "error: Division by zero"},
        {"", "DROP TRIGGER tr_unused", ""},
        // What an assignment names is looked for when the trigger is made, read or not.
        {set,
         "CREATE TRIGGER tr_gone AFTER INSERT ON visit FOR EACH ROW BEGIN "
         "DECLARE u integer; SET u = ( SELECT x FROM no_such_table ); END",
         "error: Table 'no_such_table' not found"},
        {"SQL Anywhere error -265: Procedure '%1' not found",
         "CREATE TRIGGER tr_gone AFTER INSERT ON visit FOR EACH ROW BEGIN "
         "DECLARE u integer; SET u = no_such_function( 1 ); END",
         "error: Procedure 'no_such_function' not found"},
        {into,
         "CREATE TRIGGER tr_gone AFTER INSERT ON visit FOR EACH ROW BEGIN "
         "DECLARE u integer; SELECT no_such_column INTO u FROM counter; END",
         "error: Column 'no_such_column' not found"},
        {set,
         "CREATE TRIGGER tr_gone AFTER INSERT ON visit FOR EACH ROW BEGIN "
         "DECLARE u integer; SET u = bump(); END",
         "refused: Calling the stored function 'bump' from a view, a trigger or a check"},
        {set, "SELECT n FROM counter WHERE id = 2", "0"},
        {set,
         "CREATE TRIGGER tr_gone AFTER INSERT ON visit FOR EACH ROW BEGIN SET nowhere = 1; END",
         "error: Variable 'nowhere' not found"},
        {"SYSTRIGGER system view", "SELECT count(*) FROM SYS.SYSTRIGGER WHERE trigger_name = 'tr_gone'", "0"},
    });
}

// Column b has a nullable default and c a NOT NULL default, so a load leaving them out shows the
// DEFAULTS setting.
TEST_F(SqlAnywhereSemantics, LoadTableWithAColumnList) {
    exec("CREATE TABLE \"DBA\".\"ld\" (a integer NOT NULL, b varchar(5) NULL DEFAULT 'dflt', "
         "c varchar(5) NOT NULL DEFAULT 'nn', d date NULL, PRIMARY KEY (a))");
    // Each line's fields are a date, then a key, in the two year-first date forms. Listing (d, a)
    // sends field 1 to d and field 2 to a, so both lines load.
    drive.writeFile("c:\\tavix\\db\\data\\ld.dat", "1992/10/31,1\n1992-11-01,2\n");
    // With DEFAULTS OFF, the unlisted nullable b is NULL and the NOT NULL c is the empty string.
    // DEFAULTS ON gives 'dflt' and 'nn'. Listing only (a) against two fields per line is an error
    // naming both counts. SKIP must be refused.
    check({
        {"LOAD TABLE statement: the fields fill the listed columns",
         "LOAD TABLE ld (d, a) FROM 'c:\\tavix\\db\\data\\ld.dat'", ""},
        {"LOAD TABLE statement, DEFAULTS OFF: a column left out is NULL, a NOT NULL one the empty string",
         "SELECT a, b, c, d FROM ld ORDER BY a", "1|<null>||1992-10-31\n2|<null>||1992-11-01"},
        {"", "DELETE FROM ld", ""},
        {"LOAD TABLE statement, DEFAULTS ON: a column left out takes its default",
         "LOAD TABLE ld (d, a) FROM 'c:\\tavix\\db\\data\\ld.dat' DEFAULTS ON", ""},
        {"LOAD TABLE statement, DEFAULTS ON", "SELECT a, b, c FROM ld ORDER BY a", "1|dflt|nn\n2|dflt|nn"},
        {"LOAD TABLE statement: every listed column takes a field",
         "LOAD TABLE ld (a) FROM 'c:\\tavix\\db\\data\\ld.dat'", "error: The row has 2 fields but the statement lists 1"},
        {"LOAD TABLE statement: options", "LOAD TABLE ld FROM 'c:\\tavix\\db\\data\\ld.dat' SKIP 1",
         "refused: LOAD TABLE option SKIP"},
    });
}

// Worked values. loud is s || '!', listed as long varchar of length 32767. twice is n * 2, numeric
// 30 with scale 2, and reads 3.50 * 2 = 7.00 for k = 1. count(DISTINCT table_id) - count(*) is 0
// only if no two catalogue rows share a table id.
TEST_F(SqlAnywhereSemantics, ViewsInTheCatalogue) {
    check({
        {"CREATE VIEW statement",
         "CREATE VIEW dba.v_typed AS SELECT k, s, s || '!' AS loud, n * 2 AS twice, d FROM typed", ""},
        {"SYSTABLE system view: table_type VIEW, view_def its text",
         "SELECT table_type, view_def FROM SYS.SYSTABLE WHERE table_name = 'v_typed'",
         "VIEW|CREATE VIEW dba.v_typed AS SELECT k, s, s || '!' AS loud, n * 2 AS twice, d FROM typed"},
        {"SYSCOLUMNS system view: a view's columns, typed as their columns of origin",
         "SELECT cname, coltype, length, syslength, nulls FROM SYS.SYSCOLUMNS WHERE tname = 'v_typed' ORDER BY colno",
         "k|integer|4|0|N\ns|varchar|20|0|Y\nloud|long varchar|32767|0|Y\ntwice|numeric|30|2|Y\nd|date|4|0|Y"},
        {"SYSTABCOL system view", "SELECT c.column_name, c.base_type_str FROM SYS.SYSTABCOL c JOIN SYS.SYSTABLE t "
         "ON t.table_id = c.table_id WHERE t.table_name = 'v_typed' AND c.column_id = 2", "s|varchar(20)"},
        {"SYSTABLE system view: a view's number is its own",
         "SELECT count(DISTINCT table_id) - count(*) FROM SYS.SYSTABLE", "0"},
        {"Date and time data types: a view's date column is a date",
         "SELECT d + 1, twice || '' FROM v_typed WHERE k = 1", "1992-11-01|7.00"},
        {"CREATE TABLE statement: tables and views share their names",
         "CREATE TABLE v_typed (x integer NULL)", "error: Item 'v_typed' already exists"},
        {"DROP VIEW statement", "DROP VIEW v_typed", ""},
        {"DROP VIEW statement: the view leaves the catalogue",
         "SELECT count(*) FROM SYS.SYSTABLE WHERE table_name = 'v_typed'", "0"},
        {"DROP VIEW statement: its columns too", "SELECT count(*) FROM SYS.SYSCOLUMNS WHERE tname = 'v_typed'", "0"},
    });
}

// "Dependencies and schema-altering changes" (SQL Anywhere 12): after a change of a table, a
// view that depends on it lists the columns it reads now, whatever the form of its select: a *
// with a WHERE gains the added column, an alias of a modified column takes its new width, and a
// view that reads no changed column keeps what it listed.
TEST_F(SqlAnywhereSemantics, ViewsOfEveryFormListWhatTheyReadAfterAnAlter) {
    // vt gets a column added and a column widened below. vu is never altered.
    exec("CREATE TABLE vt (k integer NOT NULL, a varchar(10) NULL, PRIMARY KEY (k))");
    exec("CREATE TABLE vu (k integer NOT NULL, b char(2) NULL, PRIMARY KEY (k))");
    // A * with a WHERE; it must list the added column c after the alter.
    exec("CREATE VIEW v_where AS SELECT * FROM vt WHERE k > 0");
    // An alias of a modified column. aa must report a's new width 20.
    exec("CREATE VIEW v_alias AS SELECT x.a AS aa, x.k FROM vt x WHERE x.k > 0");
    // x.* from the altered table plus b from the unaltered one. Expected order: k, a, c, then b.
    exec("CREATE VIEW v_join AS SELECT x.*, y.b FROM vt x JOIN vu y ON x.k = y.k");
    // Reads only the unaltered vu, so its listing must stay b of length 2.
    exec("CREATE VIEW v_other AS SELECT b FROM vu WHERE k > 0");
    const char* page = "Dependencies and schema-altering changes: a dependent view reflects the change of its table";
    const char* columns = "SELECT tname, cname, length FROM SYS.SYSCOLUMNS "
                          "WHERE tname IN ('v_alias', 'v_join', 'v_other', 'v_where') ORDER BY tname, colno";
    // Expected listing after both alters: every view that reads vt shows a at 20 and, where it
    // takes *, the new c of length 4.
    check({
        {page, "ALTER TABLE vt ADD c integer NULL", ""},
        {page, "ALTER TABLE vt MODIFY a varchar(20)", ""},
        {page, columns,
         "v_alias|aa|20\nv_alias|k|4\nv_join|k|4\nv_join|a|20\nv_join|c|4\nv_join|b|2\nv_other|b|2\n"
         "v_where|k|4\nv_where|a|20\nv_where|c|4"},
    });
}

// Views, trigger bodies and functions name tables and columns; a schema change never rewrites
// them. "Dependencies and schema-altering changes" (SQL Anywhere 12,
// https://dcx.sap.com/1200/en/dbusage/workingwdb-s-6042429.html): dropping or renaming a table or
// column succeeds, and the dependent views are INVALID where they no longer compile. "Regular view
// statuses" (https://infocenter.sybase.com/help/topic/com.sybase.help.sqlanywhere.12.0.1/dbusage/
// workingwdb-s-5617326.html): "each time an INVALID view is referenced ... the database server
// tries to recompile the view. If the compilation succeeds, the query proceeds ... If the
// compilation fails, an error is returned"; a column a view uses can be removed. A trigger
// belongs to its table (CREATE TRIGGER statement); foreign keys and indexes follow their table.
TEST_F(SqlAnywhereSemantics, RenamesAndDropsLeaveViewsTriggersAndFunctionsNamingWhatTheyNamed) {
    // drugs is renamed, replaced, has a column renamed, deleted and added back. The views, trigger
    // and function that name it are checked after each change.
    exec("CREATE TABLE drugs (code varchar(10) NOT NULL, price integer NULL, PRIMARY KEY (code))");
    exec("INSERT INTO drugs VALUES ('A', 10)");
    // Inserting into site_log fires tr_log, which adds 1 to the price of the matching code in
    // drugs.
    exec("CREATE TABLE site_log (n integer NOT NULL, code varchar(10) NULL, PRIMARY KEY (n))");
    exec("CREATE VIEW v_drugs AS SELECT code, price FROM drugs");
    exec("CREATE VIEW v_all AS SELECT * FROM drugs");
    // A view over a view. Its errors name v_drugs, the view whose body no longer compiles.
    exec("CREATE VIEW v_over AS SELECT code FROM v_drugs");
    exec("CREATE TRIGGER tr_log AFTER INSERT ON site_log REFERENCING NEW AS new_log FOR EACH ROW "
         "BEGIN UPDATE drugs SET price = price + 1 WHERE code = new_log.code END");
    // A function naming drugs.price. Its errors name the function.
    exec("CREATE FUNCTION price_of(c varchar(10)) RETURNS integer BEGIN DECLARE p integer; "
         "SELECT price INTO p FROM drugs WHERE code = c; RETURN p END");
    const char* const deps = "Dependencies and schema-altering changes";
    const char* const invalid = "Regular view statuses: INVALID, compiled again when referenced; the error returned";
    const char* const recompiled = "Regular view statuses: INVALID, compiled again when referenced; the query proceeds";
    // Trace: after the rename, every dependant fails with "Table 'drugs' not found". The new drugs
    // holds B at 20. Inserting (2, 'B') raises it to 21 while drugs_old keeps A at 10, hence
    // "21/10". Renaming price to danga breaks v_drugs but not v_all. When site_log becomes
    // site_log2, tr_log follows it, and its update of a just-added NULL price leaves NULL.
    check({
        {deps, "ALTER TABLE drugs RENAME drugs_old", ""},
        {"ALTER TABLE statement: RENAME keeps the rows", "SELECT code, price FROM drugs_old", "A|10"},
        {invalid, "SELECT * FROM v_drugs", "error: Table 'drugs' not found (named by view 'v_drugs')"},
        {invalid, "SELECT * FROM v_over", "error: Table 'drugs' not found (named by view 'v_drugs')"},
        {"CREATE TRIGGER statement: the body names a table", "INSERT INTO site_log VALUES (1, 'A')",
         "error: Table 'drugs' not found (named by trigger 'tr_log')"},
        {"CREATE FUNCTION statement: the body names a table", "SELECT price_of('A')",
         "error: Table 'drugs' not found (named by function 'price_of')"},
        {"SYSTABLE system view: view_def as the view was made",
         "SELECT view_def FROM SYS.SYSTABLE WHERE table_name = 'v_drugs'",
         "CREATE VIEW v_drugs AS SELECT code, price FROM drugs"},
        {"CREATE TABLE statement", "CREATE TABLE drugs (code varchar(10) NOT NULL, price integer NULL, "
         "extra char(1) NULL, PRIMARY KEY (code))", ""},
        {"INSERT statement", "INSERT INTO drugs VALUES ('B', 20, 'x')", ""},
        {recompiled, "SELECT * FROM v_drugs", "B|20"},
        {recompiled, "SELECT * FROM v_over", "B"},
        {recompiled, "SELECT * FROM v_all", "B|20|x"},
        {"SYSCOLUMNS system view: a view's columns as it now reads them",
         "SELECT cname, coltype FROM SYS.SYSCOLUMNS WHERE tname = 'v_all' ORDER BY colno",
         "code|varchar\nprice|integer\nextra|char"},
        {"CREATE TRIGGER statement: the body's table is the one that bears the name",
         "INSERT INTO site_log VALUES (2, 'B')", ""},
        {"CREATE TRIGGER statement", "SELECT (SELECT price FROM drugs) || '/' || (SELECT price FROM drugs_old)", "21/10"},
        {"CREATE FUNCTION statement", "SELECT price_of('B')", "21"},
        {deps, "DROP TABLE drugs_old", ""},
        {deps, "ALTER TABLE drugs RENAME price TO danga", ""},
        {invalid, "SELECT * FROM v_drugs", "error: Column 'price' not found (named by view 'v_drugs')"},
        {recompiled, "SELECT * FROM v_all", "B|21|x"},
        {"SYSCOLUMNS system view: an INVALID view keeps the columns it had",
         "SELECT cname FROM SYS.SYSCOLUMNS WHERE tname = 'v_drugs' ORDER BY colno", "code\nprice"},
        {"SYSCOLUMNS system view", "SELECT cname FROM SYS.SYSCOLUMNS WHERE tname = 'v_all' ORDER BY colno",
         "code\ndanga\nextra"},
        {deps, "ALTER TABLE drugs RENAME danga TO price", ""},
        {recompiled, "SELECT * FROM v_drugs", "B|21"},
        {"Regular view statuses: a column a view uses can be removed", "ALTER TABLE drugs DELETE price", ""},
        {invalid, "SELECT code FROM v_over", "error: Column 'price' not found (named by view 'v_drugs')"},
        {"CREATE TRIGGER statement: the body names a column", "INSERT INTO site_log VALUES (3, 'B')",
         "error: Column 'price' not found (named by trigger 'tr_log')"},
        {"ALTER TABLE statement: an INVALID view stops no later change",
         "ALTER TABLE site_log ADD memo char(1) NULL", ""},
        {"ALTER TABLE statement: an INVALID view stops no later change", "ALTER TABLE site_log RENAME memo TO note", ""},
        {"ALTER TABLE statement: an INVALID view stops no later change", "ALTER TABLE site_log DELETE note", ""},
        {"ALTER TABLE statement: an INVALID view stops no later change", "ALTER TABLE site_log RENAME site_log2", ""},
        {deps, "ALTER TABLE drugs ADD price integer NULL", ""},
        {recompiled, "SELECT code, price FROM v_drugs", "B|<null>"},
        {"CREATE TRIGGER statement: a trigger belongs to its table",
         "SELECT t.table_name FROM SYS.SYSTRIGGER g JOIN SYS.SYSTABLE t ON t.table_id = g.table_id "
         "WHERE g.trigger_name = 'tr_log'", "site_log2"},
        {"CREATE TRIGGER statement: a trigger belongs to its table", "INSERT INTO site_log2 VALUES (4, 'B')", ""},
        {"CREATE TRIGGER statement", "SELECT price FROM drugs", "<null>"},
    });
}

// The session that renames reads what bears each name at once, as the next session does: a
// trigger, view or function compiled before a rename, drop or addition is compiled again when it
// is next used ("Dependencies and schema-altering changes", SQL Anywhere 12.0.1,
// https://infocenter.sybase.com/help/topic/com.sybase.help.sqlanywhere.12.0.1/dbusage/
// workingwdb-s-6042429.html: renaming, adding and dropping columns are schema-altering changes
// whose dependants the server considers; "Executing triggers",
// https://dcx.sap.com/1101/en/dbusage_en11/ptitet.html: an error in a trigger makes the operation
// that fired it fail). Every statement runs on the one connection that renames.
TEST_F(SqlAnywhereSemantics, TheRenamingSessionReadsWhatBearsTheNameNow) {
    // The table whose inserts fire tr_src. a is the value copied into lg.v.
    exec("CREATE TABLE src_t (k integer NOT NULL, a integer NULL, PRIMARY KEY (k))");
    // lg has no key; the trigger writes src = 'trig' and v = n.a, by column name.
    exec("CREATE TABLE lg (src varchar(10) NULL, v varchar(10) NULL)");
    const char* deps = "Dependencies and schema-altering changes";
    const char* fires = "Executing triggers: the trigger writes the columns that bear its names when it fires";
    const char* fn = "CREATE FUNCTION statement: the body reads the column that bears the name when it runs";
    // Trace: after the three renames, the column first named v is called src and holds '1'. The
    // column first named src is called v and holds 'trig'. The next insert writes 'trig' and 42 by
    // name, so rows read 1|trig and trig|42, and max(v) is 'trig'. Since 'trig' sorts above '42'
    // as text, max(v) returns it. After v becomes vold and a new v is added, insert (3, 7) puts 7
    // in the new v only.
    check({
        {"CREATE TRIGGER statement",
         "CREATE TRIGGER tr_src AFTER INSERT ON src_t REFERENCING NEW AS n FOR EACH ROW "
         "BEGIN INSERT INTO lg ( src, v ) VALUES ( 'trig', n.a ) END", ""},
        {"CREATE FUNCTION statement", "CREATE FUNCTION last_v() RETURNS varchar(10) BEGIN DECLARE r varchar(10); "
         "SELECT max(v) INTO r FROM lg; RETURN r END", ""},
        {"", "INSERT INTO src_t VALUES (1, 1)", ""},
        {fn, "SELECT last_v()", "1"},
        // The two columns swap their names.
        {deps, "ALTER TABLE lg RENAME v TO tmp", ""},
        {deps, "ALTER TABLE lg RENAME src TO v", ""},
        {deps, "ALTER TABLE lg RENAME tmp TO src", ""},
        {"", "INSERT INTO src_t VALUES (2, 42)", ""},
        {fires, "SELECT src, v FROM lg ORDER BY src", "1|trig\ntrig|42"},
        {fn, "SELECT last_v()", "trig"},
        // The name moves to a new column.
        {deps, "ALTER TABLE lg RENAME v TO vold", ""},
        {"Regular view statuses: compiling fails, an error is returned", "SELECT last_v()",
         "error: Column 'v' not found (named by function 'last_v')"},
        {deps, "ALTER TABLE lg ADD v varchar(10) NULL", ""},
        {fn, "SELECT last_v()", "<null>"},
        {"", "INSERT INTO src_t VALUES (3, 7)", ""},
        {fires, "SELECT src, vold, v FROM lg WHERE src = 'trig' ORDER BY vold", "trig|<null>|7\ntrig|42|<null>"},
        {fn, "SELECT last_v()", "7"},
        // Nothing bears the name.
        {deps, "ALTER TABLE lg RENAME v TO vx", ""},
        {"Executing triggers: the operation that fired the trigger fails", "INSERT INTO src_t VALUES (4, 9)",
         "error: Column 'v' not found in table 'lg' (named by trigger 'tr_src')"},
        {"Executing triggers: the preceding steps are undone", "SELECT count(*) FROM src_t", "3"},
        {fn, "SELECT last_v()", "error: Column 'v' not found (named by function 'last_v')"},
    });
    // The next session says the same.
    const auto next = connect(QStringLiteral("next"));
    // Each statement must fail on a fresh connection just as on the fixture's, which saw the
    // renames happen.
    for (const char* sql : {"INSERT INTO src_t VALUES (4, 9)", "SELECT last_v()"}) {
        try {
            next->execute(QString::fromLatin1(sql));
            // Only reached if execute returned, i.e. the next session accepted what the fixture's
            // connection refused.
            ADD_FAILURE() << sql << " was accepted by the next session";
        } catch (const server::Error& e) {
            // outcome runs the same statement again on the fixture's connection. Its text minus
            // the seven characters of "error: " must equal the next session's message word for
            // word. That rerun of the INSERT fails too, so src_t keeps its 3 rows.
            EXPECT_EQ(e.message(), outcome(QString::fromLatin1(sql)).mid(7)) << sql;
        }
    }
}

// Two connections, each committing its schema statements on its own ("Transactions": data
// definition statements have the side effect of an automatic commit, SQL Anywhere 12.0.0,
// https://infocenter.sybase.com/help/topic/com.sybase.help.sqlanywhere.12.0.0/dbusage/
// using-introduction-transact.html): each statement of one sees every schema change the other
// committed before it, so that a change of one is never undone or written over by the other. A
// global temporary table another connection has used is not altered or dropped ("Data definition
// statements and concurrency", SQL Anywhere 12.0.1, https://infocenter.sybase.com/help/topic/
// com.sybase.help.sqlanywhere.12.0.1/dbusage/ddlcon.html: ALTER TABLE is prevented whenever the
// table is being used by another connection; ALTER TABLE statement, Side effects: "Global
// temporary tables cannot be altered unless all users that have referenced the temporary table
// have disconnected"), so its rows stay as they are.
class TwoConnections : public SqlAnywhereSemantics, public testing::WithParamInterface<bool> {};

// Runs twice, once with each value of the parameter, through checkTwo.
TEST_P(TwoConnections, EachStatementSeesWhatTheOtherCommitted) {
    // t8's one row (1, 1, 1) is reshaped by both connections below.
    exec("CREATE TABLE t8 (k integer NOT NULL, a integer NULL, b integer NULL, PRIMARY KEY (k))");
    exec("INSERT INTO t8 VALUES (1, 1, 1)");
    // Inserting into other8 fires tr8, made by B later on, which sets t8.d = 8 for k = 1.
    exec("CREATE TABLE other8 (x integer NULL)");
    // B drops these two views and creates them again mid-run.
    exec("CREATE VIEW v8a AS SELECT k FROM t8");
    exec("CREATE VIEW v8b AS SELECT k, a FROM t8");
    // fv takes the result of B's call of f17, so A can read what B's call returned.
    exec("CREATE TABLE fv (k integer NOT NULL, v integer NULL, PRIMARY KEY (k))");
    exec("INSERT INTO fv VALUES (1, 0)");
    const char* commit = "Transactions: a data definition statement commits; the other connection sees it";
    const char* deps = "Dependencies and schema-altering changes";
    const char* fn = "CREATE FUNCTION statement; DROP FUNCTION statement";
    const char* inUse = "Data definition statements and concurrency: ALTER TABLE prevented while another connection "
                        "uses the table; ALTER TABLE statement: a global temporary table is not altered while "
                        "another connection has referenced it";
    const char* gtt = "Temporary tables: each connection sees only its own rows of a global temporary table";
    // Column trace: k, a, b, then z (from A) and c (from B). Renaming a to a2, then swapping b and
    // z through tmp, leaves the third column named z holding the original b values. The fourth,
    // named b, holds 'kept'. After c goes and d, e, f, g are added, row 1 reads 1|1|1|fifteen
    // letters|8|... . tr8 supplied the 8. Row 2 got 'b' in the column now named b, later
    // overwritten by B.
    checkTwo(GetParam(), {
        {'B', {commit, "SELECT * FROM t8", "1|1|1"}},
        {'B', {commit, "CREATE TABLE made8 (x integer NULL)", ""}},
        {'A', {commit, "ALTER TABLE t8 ADD z VARCHAR(10) NULL DEFAULT 'zz'", ""}},
        {'A', {commit, "UPDATE t8 SET z = 'kept'", ""}},
        {'B', {commit, "DROP VIEW v8a", ""}},
        {'B', {commit, "ALTER TABLE t8 ADD c integer NULL", ""}},
        {'B', {commit, "SELECT * FROM t8", "1|1|1|kept|<null>"}},
        {'A', {commit, "SELECT * FROM t8", "1|1|1|kept|<null>"}},
        {'B', {commit, "INSERT INTO t8 (k, z, c) VALUES (2, 'b', 2)", ""}},
        // A rename is not undone.
        {'A', {deps, "ALTER TABLE t8 RENAME a TO a2", ""}},
        {'B', {commit, "CREATE VIEW v8a AS SELECT k FROM t8", ""}},
        {'B', {commit, "ALTER TABLE t8 ADD d integer NULL", ""}},
        {'B', {deps, "SELECT k, a2 FROM t8 ORDER BY k", "1|1\n2|<null>"}},
        {'B', {deps, "SELECT a FROM t8", "error: Column 'a' not found"}},
        // Nor a swap of two names.
        {'A', {deps, "ALTER TABLE t8 RENAME b TO tmp", ""}},
        {'A', {deps, "ALTER TABLE t8 RENAME z TO b", ""}},
        {'A', {deps, "ALTER TABLE t8 RENAME tmp TO z", ""}},
        {'B', {"CREATE TRIGGER statement", "CREATE TRIGGER tr8 AFTER INSERT ON other8 FOR EACH ROW "
                                           "BEGIN UPDATE t8 SET d = 8 WHERE k = 1 END", ""}},
        {'B', {commit, "ALTER TABLE t8 ADD e integer NULL", ""}},
        {'B', {deps, "SELECT b, z FROM t8 WHERE k = 1", "kept|1"}},
        {'B', {"CREATE TRIGGER statement", "INSERT INTO other8 VALUES (1)", ""}},
        // Nor a deleted column brought back.
        {'A', {deps, "ALTER TABLE t8 DELETE c", ""}},
        {'B', {commit, "DROP VIEW v8b", ""}},
        {'B', {commit, "ALTER TABLE t8 ADD f integer NULL", ""}},
        {'A', {"SYSCOLUMNS system view", "SELECT cname FROM SYS.SYSCOLUMNS WHERE tname = 't8' ORDER BY colno",
               "k\na2\nz\nb\nd\ne\nf"}},
        // Nor a widened column narrowed over a longer value.
        {'A', {commit, "ALTER TABLE t8 MODIFY b VARCHAR(20)", ""}},
        {'A', {commit, "UPDATE t8 SET b = 'fifteen letters' WHERE k = 1", ""}},
        {'B', {commit, "CREATE VIEW v8b AS SELECT k FROM t8", ""}},
        {'B', {commit, "ALTER TABLE t8 ADD g integer NULL", ""}},
        {'B', {commit, "UPDATE t8 SET b = 'sixteen letters!' WHERE k = 2", ""}},
        {'A', {"SYSCOLUMNS system view", "SELECT length FROM SYS.SYSCOLUMNS WHERE tname = 't8' AND cname = 'b'", "20"}},
        {'A', {commit, "SELECT k, a2, z, b, d, e, f, g FROM t8 ORDER BY k",
               "1|1|1|fifteen letters|8|<null>|<null>|<null>\n2|<null>|<null>|sixteen letters!|<null>|<null>|<null>|<null>"}},
        // Views and triggers the other made or dropped.
        {'A', {"CREATE VIEW statement", "CREATE VIEW vx AS SELECT k, z FROM t8", ""}},
        {'B', {"CREATE VIEW statement", "SELECT * FROM vx ORDER BY k", "1|1\n2|<null>"}},
        {'A', {"DROP VIEW statement", "DROP VIEW vx", ""}},
        {'B', {"DROP VIEW statement", "SELECT * FROM vx", "error: Table 'vx' not found"}},
        {'A', {"DROP TRIGGER statement", "DROP TRIGGER tr8", ""}},
        {'B', {"DROP TRIGGER statement", "INSERT INTO other8 VALUES (2)", ""}},
        {'B', {"DROP TRIGGER statement", "SELECT d FROM t8 WHERE k = 1", "8"}},
        // Stored functions made, dropped and made again by the other.
        {'A', {fn, "CREATE FUNCTION f17() RETURNS integer BEGIN RETURN 1 END", ""}},
        {'B', {fn, "SELECT f17()", "1"}},
        {'A', {fn, "DROP FUNCTION f17", ""}},
        {'B', {fn, "SELECT f17()", "error: Procedure 'f17' not found"}},
        {'A', {fn, "CREATE FUNCTION f17() RETURNS integer BEGIN RETURN 2 END", ""}},
        {'B', {fn, "SELECT f17()", "2"}},
        {'B', {fn, "UPDATE fv SET v = f17() WHERE k = 1", ""}},
        {'A', {fn, "SELECT v FROM fv", "2"}},
        {'A', {fn, "CREATE FUNCTION g17() RETURNS integer BEGIN RETURN 3 END", ""}},
        {'B', {fn, "SELECT g17() + f17()", "5"}},
        {'B', {fn, "DROP FUNCTION f17", ""}},
        {'A', {fn, "SELECT f17()", "error: Procedure 'f17' not found"}},
        // A global temporary table: changed before the other used it, its layout is the other's;
        // once used, it is not changed under the other's rows.
        {'A', {"CREATE TABLE statement: GLOBAL TEMPORARY", "CREATE GLOBAL TEMPORARY TABLE gt (k integer NOT NULL, "
               "c varchar(5) NULL, PRIMARY KEY (k)) ON COMMIT PRESERVE ROWS", ""}},
        {'A', {"ALTER TABLE statement", "ALTER TABLE gt ADD d integer NULL", ""}},
        {'B', {gtt, "INSERT INTO gt (k, c, d) VALUES (1, 'b', 5)", ""}},
        {'A', {inUse, "ALTER TABLE gt ADD e integer NULL", "error: Table 'gt' is in use by another connection"}},
        {'A', {inUse, "ALTER TABLE gt RENAME c TO c2", "error: Table 'gt' is in use by another connection"}},
        {'A', {inUse, "ALTER TABLE gt RENAME gt2", "error: Table 'gt' is in use by another connection"}},
        {'A', {inUse, "CREATE INDEX gx ON gt (c)", "error: Table 'gt' is in use by another connection"}},
        {'A', {inUse, "DROP TABLE gt", "error: Table 'gt' is in use by another connection"}},
        {'B', {gtt, "SELECT * FROM gt", "1|b|5"}},
        {'A', {gtt, "SELECT count(*) FROM gt", "0"}},
        {'B', {inUse, "ALTER TABLE gt MODIFY c varchar(9)", "error: Table 'gt' is in use by another connection"}},
        {'B', {gtt, "INSERT INTO gt (k, c, d) VALUES (2, 'bb', 6)", ""}},
        {'B', {gtt, "SELECT k, c, d FROM gt ORDER BY k", "1|b|5\n2|bb|6"}},
        {'A', {"SYSCOLUMNS system view", "SELECT cname FROM SYS.SYSCOLUMNS WHERE tname = 'gt' ORDER BY colno", "k\nc\nd"}},
    });
    // Opens the file read-only with SQLite alone, outside the server, after both connections have
    // worked on it. "ok" is SQLite's answer for a file that passes its own integrity check.
    EXPECT_EQ(fileAnswer("PRAGMA integrity_check"), "ok");
}

// The name generator labels the two runs OneProcess and TwoProcesses in test output instead of 0
// and 1.
INSTANTIATE_TEST_SUITE_P(OfOneProcessAndOfTwo, TwoConnections, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& p) { return p.param ? "TwoProcesses" : "OneProcess"; });

// A trigger that no longer compiles (its table's column deleted) blocks nothing but itself: each
// trigger is compiled by itself, and the error comes when it fires, failing the operation that
// fired it ("Executing triggers", https://dcx.sap.com/1101/en/dbusage_en11/ptitet.html). Creating,
// altering and dropping another trigger of the same table and event, or of a table whose trigger
// the new one's body would fire, and every schema statement of its table, go through.
TEST_F(SqlAnywhereSemantics, ABrokenTriggerBlocksNothingButItself) {
    // sh fires tr_site on update. Later, tr_shupdateshenum also copies shenum into det, whose own
    // trigger fires in turn.
    exec("CREATE TABLE sh (k integer NOT NULL, shenum char(5) NULL, x integer NULL, PRIMARY KEY (k))");
    exec("CREATE TABLE det (k integer NOT NULL, shenum char(5) NULL, PRIMARY KEY (k))");
    // sitelog.note is deleted by the first case, breaking every trigger that writes it: tr_site,
    // tr_det_site and tr_room_site.
    exec("CREATE TABLE sitelog (k integer NULL, note varchar(20) NULL)");
    exec("CREATE TABLE room (code char(3) NOT NULL, PRIMARY KEY (code))");
    exec("CREATE TABLE hang (code char(3) NULL, what varchar(10) NULL)");
    exec("INSERT INTO sh VALUES (1, 'a', 0)");
    exec("INSERT INTO det VALUES (1, 'a')");
    exec("CREATE TRIGGER tr_site AFTER UPDATE ON sh REFERENCING NEW AS n FOR EACH ROW "
         "BEGIN INSERT INTO sitelog ( k, note ) VALUES ( n.k, 'sh' ) END");
    exec("CREATE TRIGGER tr_det_site AFTER UPDATE ON det REFERENCING NEW AS n FOR EACH ROW "
         "BEGIN INSERT INTO sitelog ( k, note ) VALUES ( n.k, 'det' ) END");
    // tr_insroom at ORDER 1 and tr_room_site at ORDER 2 share the event AFTER INSERT on room.
    // tr_insroom is later replaced through ALTER TRIGGER.
    exec("CREATE TRIGGER tr_insroom AFTER INSERT ORDER 1 ON room REFERENCING NEW AS r FOR EACH ROW "
         "BEGIN INSERT INTO hang ( code, what ) VALUES ( r.code, 'old' ) END");
    exec("CREATE TRIGGER tr_room_site AFTER INSERT ORDER 2 ON room REFERENCING NEW AS r FOR EACH ROW "
         "BEGIN INSERT INTO sitelog ( k, note ) VALUES ( 0, r.code ) END");
    const char* alone = "CREATE TRIGGER statement: a trigger is compiled by itself";
    const char* fails = "Executing triggers: the operation that fired the trigger fails";
    // Created, dropped and created again while the triggers on sh and det are broken. Its body
    // updates det, whose tr_det_site does not compile.
    const char* shenum = "create trigger dba.tr_shupdateshenum after update of shenum order 1 on DBA.sh "
                         "referencing old as o new as n for each row begin update DBA.det set shenum = n.shenum "
                         "where k = o.k; end";
    // Trace: UPDATE sh first fails naming tr_site. Once tr_site is mended, the same update reaches
    // tr_shupdateshenum, whose update of det fires the still-broken tr_det_site. That fails the
    // whole statement, so det.shenum stays 'a'. After the broken triggers are dropped, det reads
    // 'b', and room's insert logs 'new' from the replaced body.
    check({
        {"ALTER TABLE statement: a column a trigger writes can be deleted", "ALTER TABLE sitelog DELETE note", ""},
        {alone, shenum, ""},
        {alone, "DROP TRIGGER tr_shupdateshenum", ""},
        {alone, shenum, ""},
        {"ALTER TRIGGER statement: the whole definition replaced",
         "alter trigger DBA.tr_insroom after insert order 1 on DBA.room referencing new as r for each row "
         "begin insert into DBA.hang ( code, what ) values ( r.code, 'new' ) end", ""},
        {"CREATE TRIGGER statement: a trigger that does not compile is refused",
         "CREATE TRIGGER tr_bad AFTER UPDATE ON sh FOR EACH ROW BEGIN INSERT INTO sitelog ( note ) VALUES ( 'x' ) END",
         "error: Column 'note' not found in table 'sitelog'"},
        {"ALTER TABLE statement", "ALTER TABLE sh ADD y integer NULL", ""},
        {"ALTER TABLE statement", "ALTER TABLE sh MODIFY x smallint NULL", ""},
        {"ALTER TABLE statement", "ALTER TABLE sh RENAME x TO x2", ""},
        {"ALTER TABLE statement", "ALTER TABLE sh DELETE y", ""},
        {"CREATE INDEX statement", "CREATE INDEX sh_x2 ON sh ( x2 )", ""},
        {fails, "UPDATE sh SET shenum = 'b'", "error: Column 'note' not found in table 'sitelog' (named by trigger 'tr_site')"},
        {fails, "INSERT INTO room VALUES ( '101' )",
         "error: Column 'note' not found in table 'sitelog' (named by trigger 'tr_room_site')"},
        {"Executing triggers: the preceding steps are undone", "SELECT shenum FROM det", "a"},
        {"ALTER TRIGGER statement: the site mends its trigger",
         "ALTER TRIGGER tr_site AFTER UPDATE ON sh REFERENCING NEW AS n FOR EACH ROW BEGIN INSERT INTO sitelog ( k ) "
         "VALUES ( n.k ) END", ""},
        {fails, "UPDATE sh SET shenum = 'b'",
         "error: Column 'note' not found in table 'sitelog' (named by trigger 'tr_det_site')"},
        {"DROP TRIGGER statement", "DROP TRIGGER tr_det_site", ""},
        {"DROP TRIGGER statement", "DROP TRIGGER tr_room_site", ""},
        {"Executing triggers", "UPDATE sh SET shenum = 'b'", ""},
        {"Executing triggers", "SELECT shenum FROM det", "b"},
        {"Executing triggers", "INSERT INTO room VALUES ( '101' )", ""},
        {"ALTER TRIGGER statement: the new body fires", "SELECT code, what FROM hang", "101|new"},
    });
}

// Keys chain kj_c → kj_b → kj_a, so a key join finds kj_b between the other two but nothing
// directly from kj_a to kj_c.
TEST_F(SqlAnywhereSemantics, SmallCommonForms) {
    exec("CREATE TABLE \"DBA\".\"kj_a\" (a_k integer NOT NULL, PRIMARY KEY (a_k))");
    exec("CREATE TABLE \"DBA\".\"kj_b\" (b_k integer NOT NULL, b_a integer NULL, PRIMARY KEY (b_k))");
    exec("CREATE TABLE \"DBA\".\"kj_c\" (c_k integer NOT NULL, c_b integer NULL, PRIMARY KEY (c_k))");
    exec("ALTER TABLE kj_b ADD FOREIGN KEY kj_b_fk (b_a) REFERENCES DBA.kj_a (a_k)");
    exec("ALTER TABLE kj_c ADD FOREIGN KEY kj_c_fk (c_b) REFERENCES DBA.kj_b (b_k)");
    exec("INSERT INTO kj_a VALUES (1)");
    exec("INSERT INTO kj_a VALUES (2)");
    exec("INSERT INTO kj_b VALUES (10, 1)");
    exec("INSERT INTO kj_b VALUES (20, 2)");
    exec("INSERT INTO kj_c VALUES (100, 10)");
    exec("INSERT INTO kj_c VALUES (200, 20)");
    // nj shares only the column name a_k with kj_a, so their natural join matches on a_k and keeps
    // the single common key 2.
    exec("CREATE TABLE \"DBA\".\"nj\" (a_k integer NOT NULL, label varchar(5) NULL, PRIMARY KEY (a_k))");
    exec("INSERT INTO nj VALUES (2, 'two')");
    // Worked values. The chained key join pairs a_k 1 with c_k 100 and 2 with 200. The list (kj_a,
    // kj_c) key-joined to kj_b gives 2 rows. kj_a and kj_b share no column name, so their natural
    // join is an error.
    check({
        {"SYSDUMMY system view", "SELECT * FROM SYS.DUMMY", "0"},
        {"SYSDUMMY system view", "SELECT dummy_col + 1 FROM dummy", "1"},
        {"CONNECTION_PROPERTY function [System]", "SELECT connection_property('Number') - number FROM sa_conn_info()",
         "0"},
        {"sa_conn_info system procedure", "SELECT Name FROM sa_conn_info() WHERE Number = connection_property('Number')",
         "test"},
        {"SYSUSERPERM system view", "SELECT user_id, user_name, dbaauth FROM SYS.SYSUSERPERM ORDER BY user_id",
         "1|DBA|Y\n3|dbo|Y"},
        {"SYSUSERPERM system view; RowGenerator system table: owned by dbo",
         "SELECT u.user_name FROM SYS.SYSTABLE t JOIN SYS.SYSUSERPERM u ON u.user_id = t.creator "
         "WHERE t.table_name = 'RowGenerator'", "dbo"},
        {"SYSUSERPERMS system view: the creator of a table",
         "SELECT up.user_name FROM SYS.SYSTABLE t JOIN SYS.SYSUSERPERMS up ON up.user_id = t.creator "
         "WHERE t.table_name = 'typed'", "DBA"},
        {"ALTER TABLE statement: an alter clause in parentheses", "ALTER TABLE typed ( ADD memo varchar(10) NULL )", ""},
        {"ALTER TABLE statement", "SELECT count(*) FROM SYS.SYSCOLUMNS WHERE tname = 'typed' AND cname = 'memo'", "1"},
        {"ALTER TABLE statement: one alteration a statement here",
         "ALTER TABLE typed ADD m1 integer NULL, ADD m2 integer NULL", "refused: More than one alteration"},
        {"Natural joins: the join condition compares the columns of the same name",
         "SELECT count(*) FROM kj_a NATURAL JOIN (SELECT 1 AS a_k) x", "refused: NATURAL JOIN of a join"},
        {"Natural joins: equivalent to JOIN ... ON kj_a.a_k = nj.a_k", "SELECT * FROM kj_a NATURAL JOIN nj",
         "2|2|two"},
        {"Natural joins: no common column name is an error", "SELECT count(*) FROM kj_a NATURAL JOIN kj_b",
         "error: There is no way to join 'kj_a' to 'kj_b'"},
        {"Key joins of table expressions that do not contain commas",
         "SELECT a_k, c_k FROM (kj_c KEY JOIN kj_b) KEY JOIN kj_a ORDER BY c_k", "1|100\n2|200"},
        {"Key joins of table expression lists", "SELECT count(*) FROM (kj_a, kj_c) KEY JOIN kj_b", "2"},
        {"Key joins of table expressions", "SELECT count(*) FROM kj_a KEY JOIN kj_c",
         "error: There is no way to join 'kj_a' to 'kj_c'"},
        {"Joins: a derived table joined with ON",
         "SELECT count(*) FROM kj_b b JOIN (SELECT a_k FROM kj_a) x ON x.a_k = b.b_a", "2"},
    });
}

// The symbols of the timestamp_format option, which DATEFORMAT takes: a number in one case is
// padded with zeros, in mixed case not; a name has the letters of its symbol and its case.
TEST_F(SqlAnywhereSemantics, DateformatSymbols) {
    const char* page = "timestamp_format option: symbols; mixed case suppresses zero padding";
    // Worked dates. 1989-01-01 is a Sunday, so 'Ddd' gives Sun. 1989-01-03 is a Tuesday, 2 when
    // Sunday is 0. 1989-02-01 is day 32 of the year: 032 padded, 32 in mixed case. 'Mmmm' cuts
    // September to four letters, Sept. 'Mmmmmmmmmmmm' is long enough for the whole name.
    check({
        {page, "SELECT DATEFORMAT('2013-01-01', 'yyyy/Mm/Dd')", "2013/1/1"},
        {page, "SELECT DATEFORMAT('2013-01-01', 'yyyy/mm/dd')", "2013/01/01"},
        {page, "SELECT DATEFORMAT('1989-01-01', 'Mmm Dd, yyyy')", "Jan 1, 1989"},
        {page, "SELECT DATEFORMAT('2013-01-01 04:05:06', 'Hh:Nn:Ss')", "4:5:6"},
        {page, "SELECT DATEFORMAT('2013-01-01 04:05:06', 'HH:NN:SS')", "04:05:06"},
        {"timestamp_format option: MM is minutes after a colon", "SELECT DATEFORMAT('2013-01-01 04:05:06', 'hh:mm')",
         "04:05"},
        {"timestamp_format option: MMM gives JAN, mmm jan", "SELECT DATEFORMAT('1989-01-01', 'MMM mmm Mmm')",
         "JAN jan Jan"},
        {"date_format option: as many characters as there are m's", "SELECT DATEFORMAT('1989-09-01', 'Mmmm')", "Sept"},
        {"date_format option: as many characters as there are m's",
         "SELECT DATEFORMAT('1989-09-01', 'Mmmmmmmmmmmm')", "September"},
        {"date_format option: ddd is the day of the week", "SELECT DATEFORMAT('1989-01-01', 'Ddd DDD dddd')",
         "Sun SUN sund"},
        {"timestamp_format option: d is the day of the week, 0 = Sunday",
         "SELECT DATEFORMAT('1989-01-03', 'd')", "2"},
        {"date_format option: jjj is the day of the year", "SELECT DATEFORMAT('1989-02-01', 'jjj Jjj')", "032 32"},
        {"timestamp_format option: yy is a two digit year", "SELECT DATEFORMAT('2005-01-01', 'yy Yy')", "05 5"},
        {"timestamp_format option: SS.SSS", "SELECT DATEFORMAT('2013-01-01 04:05:06.789', 'yyyy-mm-dd hh:nn:ss.sss')",
         "2013-01-01 04:05:06.789"},
        {"timestamp_format option: AA and PP (the text they give is not documented)",
         "SELECT DATEFORMAT('2013-01-01 16:05', 'hh:nn aa')", "refused: DATEFORMAT with the format 'aa'"},
    });
}

// The database ignores case (CREATE DATABASE statement, CASE IGNORE by default): so do the
// comparisons of strings the server computes, as of its columns.
TEST_F(SqlAnywhereSemantics, ComputedStringsCompareIgnoringCase) {
    // Shared page label for the cases that read through a CTE or a view.
    const char* db = "CREATE DATABASE statement: CASE IGNORE by default";
    // Binary order puts 'B' before 'a', so a case-sensitive MAX would give 'a'. Ignoring case, 'b'
    // sorts after 'a', so MAX is 'B' and MIN is 'a'.
    const char* ab = "(SELECT 'a' AS v UNION ALL SELECT 'B') q";
    // Two values equal ignoring case. DISTINCT counts 1, GROUP BY makes one group of 2, and = 'A'
    // matches both rows.
    const char* aA = "(SELECT 'a' AS v UNION ALL SELECT 'A') q";
    // Builds "head FROM from tail" and hands back a pointer into a kept copy, so each Case's sql
    // stays valid while check runs.
    auto q = [](const char* head, const char* from, const char* tail = "") {
        // static, so the built texts outlive each call of q and stay alive to the program's end.
        static QList<QByteArray> keep;
        keep << QByteArray(head) + " FROM " + from + tail;
        return keep.last().constData();
    };
    // The CASE WHEN 'A' case expects "y" twice, since both 'a' and 'A' equal 'A'. The view case
    // appends 'x' to '010' and must match '010X'.
    check({
        {"MAX function [Aggregate]; CASE IGNORE", q("SELECT MAX(v)", ab), "B"},
        {"MIN function [Aggregate]; CASE IGNORE", q("SELECT MIN(v)", ab), "a"},
        {"MAX function [Aggregate]; CASE IGNORE", q("SELECT MAX(v || '')", ab), "B"},
        {"MAX function [Aggregate]; CASE IGNORE", q("SELECT MAX(CAST(v AS VARCHAR(5)))", ab), "B"},
        {"ORDER BY clause; CASE IGNORE", q("SELECT v", ab, " ORDER BY v"), "a\nB"},
        {"COUNT function: DISTINCT; CASE IGNORE", q("SELECT count(DISTINCT v)", aA), "1"},
        {"GROUP BY clause; CASE IGNORE", q("SELECT count(*)", aA, " GROUP BY v"), "2"},
        {"Comparison operators; CASE IGNORE", q("SELECT count(*)", aA, " WHERE v = 'A'"), "2"},
        {"IN search condition; CASE IGNORE", q("SELECT count(*)", aA, " WHERE v IN ('A')"), "2"},
        {"CASE expression; CASE IGNORE", q("SELECT CASE v WHEN 'A' THEN 'y' ELSE 'n' END", aA, " ORDER BY 1"), "y\ny"},
        {"Joins; CASE IGNORE", "SELECT count(*) FROM (SELECT 'a' AS v) q JOIN (SELECT 'A' AS w) r ON q.v = r.w", "1"},
        {"UNION clause; CASE IGNORE", "SELECT count(*) FROM (SELECT v FROM (SELECT 'a' AS v) q UNION SELECT 'A') r", "1"},
        {db, "WITH c AS (SELECT 'a' AS v UNION ALL SELECT 'B') SELECT MAX(v) FROM c", "B"},
        {"CREATE VIEW statement", "CREATE VIEW v_case AS SELECT s || 'x' AS sx FROM typed", ""},
        {db, "SELECT count(*) FROM v_case WHERE sx = '010X'", "1"},
        {"LIST function [Aggregate]: ORDER BY", q("SELECT LIST(v ORDER BY v)", ab), "refused: LIST with ORDER BY"},
    });
}

// A NUMERIC column holds its precision (all digits) and scale (digits after the point). A
// value with more whole digits is out of range; digits beyond the scale are cut, not rounded:
// SQL Anywhere's precision and scale options say a decimal result is truncated, and the
// Sybase servers' page on rounded or truncated results says a conversion to a lower scale on
// an insert truncates (2.456 becomes 2.45).
TEST_F(SqlAnywhereSemantics, NumericPrecisionAndScale) {
    // NUMERIC(10,2) allows 8 whole digits, so 99999999.99 is the largest value that fits and
    // 123456789012.50 is out of range.
    exec("CREATE TABLE \"DBA\".\"amounts\" (k integer NOT NULL, n numeric(10,2) NULL, PRIMARY KEY (k))");
    drive.writeFile("c:\\tavix\\db\\data\\big.dat", "1,99999999.99\n2,123456789012.50\n");
    // Worked cuts: 1.005 becomes 1.00, -2.789 becomes -2.78, 0.0999e1 = 0.999 becomes 0.99, and
    // 99999999.999 becomes 99999999.99. All are cut toward zero, none rounded.
    drive.writeFile("c:\\tavix\\db\\data\\fine.dat", "1,1.005\n2,-2.789\n3,0.0999e1\n4,99999999.999\n");
    // Leading zeros, a negative bound and an exponent: 0012.500 loads as 12.50, 1e3 as 1000.00.
    drive.writeFile("c:\\tavix\\db\\data\\ok.dat", "3,0012.500\n4,-99999999.99\n5,1e3\n");
    const char* page = "NUMERIC data type: precision and scale";
    // Shared label for the out-of-range cases.
    const char* range = "SQL Anywhere error: Value %1 out of range for destination";
    const char* cut = "precision option [database]: a decimal result is truncated; Rounded or truncated results "
                      "(an insert converting to a lower scale truncates: 2.456 becomes 2.45)";
    // Trace for k = 1: 99999999.99 * 10 has 9 whole digits and is refused. 1.5 + 0.001 is stored
    // as 1.50, then 1.50 / 7 = 0.2142... as 0.21. 3.50 * 1.1 = 3.850 is stored as 3.85. Narrowing
    // to numeric(6,2) fails on -99999999.99, while scale 0 cuts 12.50 to 12. The default 2.56 is
    // stored at scale 1 as 2.5, but the catalogue keeps the text 2.56.
    check({
        {page, "INSERT INTO amounts VALUES (1, 99999999.99)", ""},
        {range, "INSERT INTO amounts VALUES (2, 123456789012.50)", "error: Value 123456789012.5 out of range for destination"},
        {range, "UPDATE amounts SET n = n * 10 WHERE k = 1", "error: Value 999999999.9"},
        {cut, "INSERT INTO amounts VALUES (3, 1.005)", ""},
        {cut, "INSERT INTO amounts VALUES (4, -2.789), (5, '7.4999'), (6, 99999999.999)", ""},
        {cut, "INSERT INTO amounts SELECT 7, 2.456", ""},
        {cut, "SELECT k, n FROM amounts WHERE k > 1 ORDER BY k", "3|1.00\n4|-2.78\n5|7.49\n6|99999999.99\n7|2.45"},
        {cut, "UPDATE amounts SET n = 1.5 + 0.001 WHERE k = 1", ""},
        {cut, "SELECT n FROM amounts WHERE k = 1", "1.50"},
        {cut, "UPDATE amounts SET n = n / 7 WHERE k = 1", ""},
        {cut, "SELECT n FROM amounts WHERE k = 1", "0.21"},
        {cut, "UPDATE amounts SET n = 3.50 * 1.1 WHERE k = 1", ""},
        {"NUMERIC data type: exact to the least significant digit", "SELECT n, n || '' FROM amounts WHERE k = 1",
         "3.85|3.85"},
        {"NUMERIC data type: exact to the least significant digit", "SELECT 3.50 * 1.1, 0.1 + 0.2", "3.850|0.3"},
        {cut, "SELECT CAST(1.005 AS NUMERIC(10,2)), CAST(-2.789 AS NUMERIC(5,1))", "1.00|-2.7"},
        {range, "SELECT CAST(123456.5 AS NUMERIC(5,1))", "error: Value 123456.5 out of range for destination"},
        {page, "DELETE FROM amounts", ""},
        {range, "LOAD TABLE amounts FROM 'c:\\tavix\\db\\data\\big.dat'",
         "error: Value 123456789012.50 out of range for destination (column 'n') (line 2 of the data file)"},
        {cut, "LOAD TABLE amounts FROM 'c:\\tavix\\db\\data\\fine.dat'", ""},
        {cut, "SELECT k, n FROM amounts ORDER BY k", "1|1.00\n2|-2.78\n3|0.99\n4|99999999.99"},
        {page, "DELETE FROM amounts", ""},
        {page, "LOAD TABLE amounts FROM 'c:\\tavix\\db\\data\\ok.dat'", ""},
        {page, "SELECT k, n FROM amounts ORDER BY k", "3|12.50\n4|-99999999.99\n5|1000.00"},
        {range, "ALTER TABLE amounts MODIFY n numeric(6,2) NULL", "error: Value -99999999.99 out of range"},
        {"ALTER TABLE statement: a smaller scale cuts the digits beyond it, as a value stored there",
         "ALTER TABLE amounts MODIFY n numeric(10,0) NULL", ""},
        {cut, "SELECT k, n FROM amounts ORDER BY k", "3|12\n4|-99999999\n5|1000"},
        {page, "ALTER TABLE amounts MODIFY n numeric(12,2) NULL", ""},
        {cut, "ALTER TABLE amounts ADD d numeric(6,1) NULL DEFAULT 2.56", ""},
        {cut, "INSERT INTO amounts (k) VALUES (9)", ""},
        {cut, "SELECT DISTINCT d FROM amounts", "2.5"},
        {"SYSCOLUMNS system view: the default as written", "SELECT default_value FROM SYS.SYSCOLUMNS WHERE tname = 'amounts' AND cname = 'd'",
         "2.56"},
    });
}

// Forms an administrator repairing a database reaches for, served as SQL Anywhere serves them.
TEST_F(SqlAnywhereSemantics, SmallRepairForms) {
    // Rows 3, 4 and 7 are added. Row 4's DEFAULT for c gives <null>, since c has no default. The
    // catalogue shows the default with its quotes, 'dflt'. After DROP DEFAULT, a DEFAULT insert
    // gives NULL. // inside a quoted string stays text.
    check({
        {"ALTER TABLE statement: ALTER column SET DEFAULT", "ALTER TABLE typed ALTER s SET DEFAULT 'dflt'", ""},
        {"", "INSERT INTO typed (k) VALUES (3)", ""},
        {"ALTER TABLE statement: SET DEFAULT", "SELECT s FROM typed WHERE k = 3", "dflt"},
        {"SYSCOLUMNS system view", "SELECT default_value FROM SYS.SYSCOLUMNS WHERE tname = 'typed' AND cname = 's'",
         "'dflt'"},
        {"INSERT statement: DEFAULT in VALUES takes the column's default", "INSERT INTO typed VALUES (4, DEFAULT, NULL, "
         "NULL, NULL, 1, DEFAULT)", ""},
        {"INSERT statement: DEFAULT", "SELECT s, c FROM typed WHERE k = 4", "dflt|<null>"},
        {"INSERT statement: DEFAULT", "INSERT INTO typed (k, s) VALUES (5, DEFAULT), (6, 'x')",
         "refused: DEFAULT in some rows only"},
        {"ALTER TABLE statement: ALTER column DROP DEFAULT", "ALTER TABLE typed ALTER s DROP DEFAULT", ""},
        {"", "INSERT INTO typed (k, s) VALUES (7, DEFAULT)", ""},
        {"ALTER TABLE statement: DROP DEFAULT", "SELECT s FROM typed WHERE k = 7", "<null>"},
        {"Comments: // to the end of the line", "SELECT k // the key\nFROM typed WHERE k = 1", "1"},
        {"Comments: // and -- together", "SELECT k -- one\n// two\nFROM typed WHERE k = 1 // three", "1"},
        {"Comments: // inside a string is text", "SELECT 'a//b' // c", "a//b"},
        {"Special values: USER", "SELECT USER", "DBA"},
        {"Special values: CURRENT USER", "SELECT CURRENT USER", "DBA"},
    });
}

// Query forms and functions an administrator reaches for, with the results their pages give.
TEST_F(SqlAnywhereSemantics, SelectFormsAndFunctions) {
    // Row 3 feeds the TOP, set-operation and NUMERIC cases that follow.
    exec("INSERT INTO typed (k, s, n) VALUES (3, 'Chin', 38500.75)");
    // Worked values. TOP 2 START AT 2 skips row 1 and gives 2, 3. avg(n) over rows 2 and 3 is
    // (100.00 + 38500.75) / 2 = 19300.375. 38500.75 * 1.05 = 40425.7875. ROUND(100.00 / 3, 2)
    // keeps the quotient's six decimals: 33.330000. LOCATE with start -1 finds the last 'b' at
    // position 5. 13 to 27 July is 14 days, 2 weeks.
    check({
        {"SELECT statement: TOP and START AT", "SELECT TOP 2 START AT 2 k FROM typed ORDER BY k", "2\n3"},
        {"SELECT statement: FIRST", "SELECT FIRST k FROM typed ORDER BY k DESC", "3"},
        {"INTERSECT clause; CASE IGNORE", "SELECT count(*) FROM (SELECT s FROM typed INTERSECT SELECT 'CHIN') q", "1"},
        {"EXCEPT clause; CASE IGNORE", "SELECT s FROM typed WHERE s IS NOT NULL EXCEPT SELECT 'chin'", "010"},
        {"LOCATE function: a negative start searches from the end", "SELECT LOCATE('abcabc', 'b', -1)", "5"},
        {"DATENAME function", "SELECT DATENAME(month, '1998-02-13'), DAYNAME('1998-02-13')", "February|Friday"},
        {"DATEPART function", "SELECT DATEPART(quarter, '1998-07-13'), DATEPART(hour, '1998-07-13 21:45')", "3|21"},
        {"DATEDIFF function", "SELECT DATEDIFF(minute, '10:00', '11:30'), DATEDIFF(week, '1998-07-13', '1998-07-27')",
         "90|2"},
        {"ROUND function: NUMERIC result", "SELECT ROUND(n / 3, 2) FROM typed WHERE k = 2", "33.330000"},
        {"AVG function", "SELECT avg(n) FROM typed WHERE k > 1", "19300.375000"},
        {"Arithmetic operators: a NUMERIC times a NUMERIC", "SELECT n * 1.05 FROM typed WHERE k = 3", "40425.7875"},
        {"DATEPART function: the date parts", "SELECT DATEPART(wk, '1998-07-13')", "refused: DATEPART with the date part 'wk'"},
        {"GROUP BY clause: ROLLUP", "SELECT k, count(*) FROM typed GROUP BY ROLLUP (k)", "refused: ROLLUP"},
        {"REVERSE function", "SELECT REVERSE('abc')", "refused: REVERSE"},
        {"Comparison with ALL", "SELECT k FROM typed WHERE k <> ALL (SELECT 2)", "refused: ALL"},
        {"CALL statement", "CALL sa_table_page_usage()", "refused: CALL"},
        {"Global variables", "SELECT @@rowcount", "refused: @@rowcount"},
        {"CREATE TABLE statement: DEFAULT USER", "CREATE TABLE du (a integer NULL DEFAULT USER)", "refused: default USER"},
        {"BIT data type", "CREATE TABLE db (a bit NOT NULL)", "refused: type BIT"},
        {"LONG BINARY data type", "ALTER TABLE typed ADD b long binary NULL", "refused: type LONG BINARY"},
        {"DROP TABLE statement: IF EXISTS", "DROP TABLE IF EXISTS typed", "refused: DROP TABLE IF EXISTS"},
    });
}

// CHECK constraints of CREATE TABLE, on a column or on the table, hold for every row a
// statement or a load writes; a condition that is unknown (NULL) holds.
TEST_F(SqlAnywhereSemantics, CheckConstraints) {
    // Shared label for the creation and insert cases.
    const char* create = "CREATE TABLE statement: CHECK conditions";
    // The unnamed column check on k is reported with an empty constraint name, ''.
    const char* col = "SQL Anywhere error 209: Constraint '%1' violated: Invalid value for column '%2' in table '%3'";
    const char* tab = "SQL Anywhere error 1091 (SQLE_TABLE_CONSTRAINT_VIOLATED): constraint and table";
    drive.writeFile("c:\\tavix\\db\\data\\ck.dat", "5,b,1\n0,a,\n");
    // Trace: n < k fails for UPDATE n = 5 on row k = 1, a table check. k - 1 turns row 1's key to
    // 0, a column check. A NULL s or n makes its condition unknown, which passes. After the rename
    // to ck_new, the k > 0 check still applies. After drop and re-create, it is gone.
    check({
        {create, "CREATE TABLE ck (k integer NOT NULL CHECK (k > 0), s varchar(5) NULL CONSTRAINT s_ab "
                 "CHECK (s IN ('a', 'b')), n numeric(5,2) NULL, CHECK (n < k), PRIMARY KEY (k))", ""},
        {create, "INSERT INTO ck VALUES (1, 'a', 0.5)", ""},
        {col, "INSERT INTO ck VALUES (0, 'a', NULL)", "error: Constraint '' violated: Invalid value for column 'k' in table 'ck'"},
        {"CHECK conditions; CREATE DATABASE statement: CASE IGNORE", "INSERT INTO ck VALUES (2, 'A', NULL)", ""},
        {col, "INSERT INTO ck VALUES (3, 'c', NULL)", "error: Constraint 's_ab' violated: Invalid value for column 's' in table 'ck'"},
        {"SQL Anywhere error 209: a CHECK is deemed to hold when UNKNOWN", "INSERT INTO ck VALUES (4, NULL, NULL)", ""},
        {tab, "UPDATE ck SET n = 5 WHERE k = 1", "error: Constraint '' violated: Invalid value in table 'ck'"},
        {col, "UPDATE ck SET k = k - 1", "error: Constraint '' violated: Invalid value for column 'k'"},
        {"LOAD TABLE statement: CHECK CONSTRAINTS ON by default", "LOAD TABLE ck FROM 'c:\\tavix\\db\\data\\ck.dat'",
         "error: Constraint '' violated: Invalid value for column 'k' in table 'ck'"},
        {create, "SELECT k, s, n FROM ck ORDER BY k", "1|a|0.50\n2|A|<null>\n4|<null>|<null>"},
        {"LOAD TABLE statement: CHECK CONSTRAINTS OFF",
         "LOAD TABLE ck FROM 'c:\\tavix\\db\\data\\ck.dat' CHECK CONSTRAINTS OFF", "refused: CHECK CONSTRAINTS OFF"},
        {create, "CREATE TABLE ck2 (k integer NULL CHECK (nosuch > 0))", "error: Column 'nosuch' not found"},
        {create, "CREATE TABLE ck3 (k integer NULL CHECK (typeof(k) = 'integer'))", "error: Procedure 'typeof' not found"},
        {"ALTER TABLE statement: ADD CHECK", "ALTER TABLE ck ADD CHECK (k < 100)", "refused: CHECK constraint in ALTER TABLE"},
        {"ALTER TABLE statement: ADD column CHECK", "ALTER TABLE ck ADD x integer NULL CHECK (x > 0)",
         "refused: CHECK constraint in ALTER TABLE"},
        {"ALTER TABLE statement: DROP CONSTRAINT", "ALTER TABLE ck DROP CONSTRAINT s_ab", "refused: Deleting a CHECK constraint"},
        {"ALTER TABLE statement: RENAME", "ALTER TABLE ck RENAME s TO s2", "refused: Renaming column 's'"},
        {"ALTER TABLE statement: DELETE", "ALTER TABLE ck DELETE n", "refused: Deleting column 'n'"},
        {"ALTER TABLE statement: a column no check names", "ALTER TABLE ck ADD memo varchar(5) NULL", ""},
        {"ALTER TABLE statement: RENAME table", "ALTER TABLE ck RENAME ck_new", ""},
        {col, "INSERT INTO ck_new (k) VALUES (-1)", "error: Constraint '' violated: Invalid value for column 'k' in table 'ck_new'"},
        {"DROP TABLE statement", "DROP TABLE ck_new", ""},
        {create, "CREATE TABLE ck_new (k integer NOT NULL, PRIMARY KEY (k))", ""},
        {"DROP TABLE statement: its constraints go with it", "INSERT INTO ck_new VALUES (-1)", ""},
    });
}

TEST_F(SqlAnywhereSemantics, RefusalsNameWhatIsNotSupported) {
    // UPDATE ... FROM typed t2 matches typed.k = t2.k + 1, so row 2 takes row 1's s. A FROM that
    // names the updated table again must be refused.
    check({
        {"SQL Anywhere error -265: Procedure '%1' not found (no such function in SQL Anywhere)",
         "SELECT typeof(k) FROM typed", "error: Procedure 'typeof' not found"},
        {"LIKE search condition: [ ] sets", "SELECT k FROM typed WHERE s LIKE '[0-9]%'", "refused: LIKE pattern"},
        {"Data type conversions", "SELECT CAST(k AS BINARY) FROM typed", "refused: BINARY"},
        {"CONVERT function: format styles", "SELECT CONVERT(VARCHAR(10), d, 104) FROM typed", "refused: format style"},
        {"ROLLBACK statement", "ROLLBACK", "refused: ROLLBACK"},
        {"SELECT statement: INTO makes a table or sets variables", "SELECT k INTO #t FROM typed", "refused: SELECT ... INTO"},
        {"Global variables", "SELECT @@version", "refused: @@version"},
        {"SET OPTION statement", "SET OPTION PUBLIC.date_order = 'YMD'", "refused: SET OPTION"},
        {"CREATE PROCEDURE statement", "CREATE PROCEDURE p() BEGIN END", "refused: CREATE PROCEDURE"},
        {"CREATE FUNCTION statement", "CREATE FUNCTION f(a integer) RETURNS integer BEGIN RETURN a END", ""},
        {"CREATE FUNCTION statement", "SELECT f(1)", "1"},
        {"CREATE TABLE statement", "CREATE LOCAL TEMPORARY TABLE lt (a integer)", "refused: local temporary table"},
        {"Syntax errors are the server's", "SELECT k FROM typed WHERE", "error: Syntax error near "},
        {"Syntax errors are the server's", "SELECT k, FROM typed", "error: Syntax error near 'FROM'"},
        {"Syntax errors are the server's", "INSERT INTO typed (k) VALUES (1, 2)", "error: Wrong number of values for INSERT"},
        {"Syntax errors are the server's", "SELECT substr(k) FROM typed", "error: Wrong number of parameters to function 'substr'"},
        {"UPDATE statement: FROM naming the updated table",
         "UPDATE typed SET s = 'x' FROM typed, typed t2 WHERE typed.k = t2.k", "refused: UPDATE ... FROM"},
        {"UPDATE statement: FROM", "UPDATE typed SET s = t2.s FROM typed t2 WHERE typed.k = t2.k + 1", ""},
        {"CREATE TRIGGER statement: SET of a NEW column in a BEFORE trigger",
         "CREATE TRIGGER trb BEFORE UPDATE ON typed REFERENCING NEW AS n FOR EACH ROW BEGIN SET n.s = 'z'; END",
         "refused: SET n.s"},
        {"CREATE TABLE statement: COMPUTE", "CREATE TABLE cm (k integer NOT NULL, c integer COMPUTE (k + 1))",
         "refused: COMPUTE"},
        {"ALTER TABLE statement: COMPUTE", "ALTER TABLE typed ADD c2 integer COMPUTE (k + 1)", "refused: COMPUTE"},
        {"SYSDOMAIN system view", "SELECT * FROM SYS.SYSDOMAIN", "refused: SYSDOMAIN"},
        {"SYSINDEX system view", "SELECT count(*) FROM SYSINDEX", "refused: SYSINDEX"},
        {"SYSTAB system view", "SELECT count(*) FROM SYS.SYSTAB", "refused: SYSTAB"},
        {"ALTER TABLE statement: ADD CONSTRAINT ... UNIQUE", "ALTER TABLE typed ADD CONSTRAINT u_s UNIQUE (k, s)", ""},
        {"ALTER TABLE statement: DROP CONSTRAINT", "ALTER TABLE typed DROP CONSTRAINT u_s",
         "refused: Deleting a UNIQUE constraint"},
        {"SYSTRIGGER system view: event", "SELECT event FROM SYS.SYSTRIGGER", "refused: event of SYSTRIGGER"},
        {"SYSTRIGGER system view", "SELECT t.trigger_time FROM SYS.SYSTRIGGER t", "refused: trigger_time of SYSTRIGGER"},
        {"CREATE VIEW statement: WITH CHECK OPTION", "CREATE VIEW vc AS SELECT k FROM typed WITH CHECK OPTION",
         "refused: WITH CHECK OPTION"},
    });
}

// A query that groups answers with grouped expressions, aggregates, constants and outer
// references only; any other column would be some row's value, and the server refuses it.
TEST_F(SqlAnywhereSemantics, GroupingRefusesWhatIsNeitherGroupedNorAggregated) {
    // amt 10 and 250 in dept a, 30 in dept b. So sum(amt) * 2 + 1 is 521 and 61, and max - min is
    // 240 and 0.
    exec("CREATE TABLE g (k integer NOT NULL, dept varchar(10) NULL, amt integer NULL, PRIMARY KEY (k))");
    exec("INSERT INTO g VALUES (1, 'a', 10), (2, 'a', 250), (3, 'b', 30)");
    const char* page = "GROUP BY clause; SQL Anywhere error -149 (Function or column reference must also appear in a GROUP BY)";
    // %1 is replaced by the column the refusal must name.
    const char* refused = "error: Function or column reference to '%1' must also appear in a GROUP BY";
    // std::deque keeps earlier elements in place when emplace_back adds one, so each pointer
    // handed to a Case stays valid while later texts are built.
    std::deque<QByteArray> texts;
    // Returns a pointer into the deque's copy of the refusal text for the given column.
    auto notGrouped = [&](const char* column) {
        return texts.emplace_back(QString::fromLatin1(refused).arg(QLatin1String(column)).toUtf8()).constData();
    };
    // Bands: amt / 100 is 0 for 10 and 30, and 2 for 250, so the band counts read 0|2 and 2|1.
    // GROUP BY amt / 100 does not make amt itself grouped. Selecting amt under that grouping is
    // refused.
    check({
        {page, "SELECT dept, amt FROM g GROUP BY dept", notGrouped("amt")},
        {page, "SELECT dept, count(*) FROM g", notGrouped("dept")},
        {"HAVING clause", "SELECT dept FROM g GROUP BY dept HAVING amt > 1", notGrouped("amt")},
        {"ORDER BY clause", "SELECT dept, sum(amt) FROM g GROUP BY dept ORDER BY g.k", notGrouped("k")},
        {page, "SELECT * FROM g GROUP BY dept", notGrouped("k")},
        {"Subqueries: an outer reference of a grouped query",
         "SELECT dept, (SELECT count(*) FROM typed WHERE typed.k = g.k) FROM g GROUP BY dept", notGrouped("k")},
        {"FROM clause: derived tables",
         "SELECT q.d, q.amt FROM (SELECT dept AS d, amt FROM g) q GROUP BY q.d", notGrouped("amt")},
        {"GROUP BY clause: a grouped expression is not its columns", "SELECT amt FROM g GROUP BY amt / 100", notGrouped("amt")},
        // What stays legal.
        {page, "SELECT dept, count(*), sum(amt) * 2 + 1, 'x' FROM g GROUP BY dept ORDER BY dept", "a|2|521|x\nb|1|61|x"},
        {page, "SELECT upper(dept) || '!' AS loud, max(amt) - min(amt) FROM g GROUP BY g.dept ORDER BY 1 DESC",
         "B!|0\nA!|240"},
        {"GROUP BY clause: an expression", "SELECT amt / 100 * 100, count(*) FROM g GROUP BY amt / 100 * 100 ORDER BY 1",
         "0|2\n200|1"},
        {"GROUP BY clause: a select-list alias", "SELECT amt / 100 AS band, count(*) AS n FROM g GROUP BY band "
                                                 "HAVING n > 0 ORDER BY band", "0|2\n2|1"},
        {"ORDER BY clause: an alias of an aggregate", "SELECT dept, count(*) AS n FROM g GROUP BY dept ORDER BY n DESC, dept",
         "a|2\nb|1"},
        {"Subqueries: a grouped column as an outer reference",
         "SELECT dept, (SELECT count(*) FROM g t2 WHERE t2.dept = g.dept AND t2.amt > 20) FROM g GROUP BY dept ORDER BY dept",
         "a|1\nb|1"},
        {"Subqueries: an outer reference in an aggregating subquery",
         "SELECT k FROM g WHERE amt = (SELECT max(t2.amt) FROM g t2 WHERE t2.dept = g.dept) ORDER BY k", "2\n3"},
        {"FROM clause: derived tables", "SELECT q.d, count(*) FROM (SELECT dept AS d, amt FROM g) q GROUP BY q.d ORDER BY 1",
         "a|2\nb|1"},
        {"UNION clause", "SELECT dept FROM g GROUP BY dept UNION SELECT s FROM typed WHERE k = 1 ORDER BY 1", "010\na\nb"},
    });
}

// AUTOINCREMENT gives one more than the greatest value the column ever held (0 at first), so a
// negative value counts for nothing and a deleted greatest value is not given again.
TEST_F(SqlAnywhereSemantics, AutoincrementKeepsCounting) {
    const char* page = "CREATE TABLE statement: DEFAULT AUTOINCREMENT";
    // Trace: -5 is stored but counts for nothing, so 'a' gets 1 and 'b' 2. Deleting 2 does not
    // free it, so 'c' gets 3. An explicit 10 raises the greatest value ever held. Deleting 10 does
    // not lower it, so 'd' gets 11. A dropped and re-created table starts again at 1.
    check({
        {page, "CREATE TABLE ai (n integer NOT NULL DEFAULT AUTOINCREMENT, s varchar(5) NULL, PRIMARY KEY (n))", ""},
        {page, "INSERT INTO ai (n, s) VALUES (-5, 'neg')", ""},
        {page, "INSERT INTO ai (s) VALUES ('a')", ""},
        {page, "INSERT INTO ai (s) VALUES ('b')", ""},
        {"", "DELETE FROM ai WHERE n = 2", ""},
        {page, "INSERT INTO ai (s) VALUES ('c')", ""},
        {page, "INSERT INTO ai (n, s) VALUES (10, 'ten')", ""},
        {"", "DELETE FROM ai WHERE n = 10", ""},
        {page, "INSERT INTO ai (s) VALUES ('d')", ""},
        {page, "SELECT n, s FROM ai ORDER BY n", "-5|neg\n1|a\n3|c\n11|d"},
        {"DROP TABLE statement: a table made again counts anew", "DROP TABLE ai", ""},
        {"", "CREATE TABLE ai (n integer NOT NULL DEFAULT AUTOINCREMENT, PRIMARY KEY (n))", ""},
        {page, "INSERT INTO ai (n) VALUES (DEFAULT)", ""},
        {page, "SELECT n FROM ai", "1"},
    });
}

// A database made by an earlier build numbered with one more than the greatest value present;
// opened now, its counter starts there and keeps counting.
TEST_F(SqlAnywhereSemantics, AutoincrementOfAnEarlierDatabaseKeepsCounting) {
    // A smallint autoincrement key. 'a', 'b', 'c' get 1, 2, 3 before the file is edited.
    exec("CREATE TABLE ai (n smallint NOT NULL DEFAULT AUTOINCREMENT, s varchar(5) NULL, PRIMARY KEY (n))");
    exec("INSERT INTO ai (s) VALUES ('a'), ('b'), ('c')");
    // Closes the server's connection before SQLite edits the file directly. connect reopens it
    // afterwards.
    conn.reset();
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file.toUtf8().constData(), &db), SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        // Finds the trigger the server made for ai's autoincrement column. The ASSERT on
        // SQLITE_ROW ends the test if no trigger of that name pattern exists.
        ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT name FROM sqlite_schema WHERE type = 'trigger' AND name GLOB '__vix_ai_*'",
                                     -1, &st, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
        // The name is copied into a std::string because the column text belongs to the statement
        // that finalize frees next.
        const std::string name = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        sqlite3_finalize(st);
        // Rewrites the file to the other scheme: table __vix_autoinc is dropped, and the trigger
        // is replaced by one that sets n to the greatest value present plus one whenever an insert
        // leaves n NULL.
        const std::string earlier =
            "DROP TABLE __vix_autoinc; DROP TRIGGER \"" + name + "\"; CREATE TRIGGER main.\"" + name +
            "\" AFTER INSERT ON \"ai\" FOR EACH ROW WHEN NEW.\"n\" IS NULL BEGIN UPDATE \"ai\" SET \"n\" = "
            "(SELECT coalesce(max(\"n\"),0)+1 FROM \"ai\") WHERE rowid = NEW.rowid; END;";
        // Several statements in one sqlite3_exec call; on failure, sqlite3_errmsg gives SQLite's
        // reason.
        ASSERT_EQ(sqlite3_exec(db, earlier.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    }
    // On reopening, the server meets the rewritten file. The counter must start from 3, the
    // greatest n present, so after 3 is deleted 'd' still gets 4. After 4 is deleted, 'e' gets 5,
    // never a reused key.
    conn = connect();
    check({
        {"", "DELETE FROM ai WHERE n = 3", ""},
        {"CREATE TABLE statement: DEFAULT AUTOINCREMENT", "INSERT INTO ai (s) VALUES ('d')", ""},
        {"", "DELETE FROM ai WHERE n = 4", ""},
        {"CREATE TABLE statement: DEFAULT AUTOINCREMENT", "INSERT INTO ai (s) VALUES ('e')", ""},
        {"CREATE TABLE statement: DEFAULT AUTOINCREMENT", "SELECT n, s FROM ai ORDER BY n", "1|a\n2|b\n5|e"},
    });
}

// QUOTES ON takes the leading blanks of an unquoted field, STRIP ON (the default) its trailing
// ones; a quoted field keeps its blanks.
TEST_F(SqlAnywhereSemantics, LoadTableStripsBlanksOfUnquotedFields) {
    exec("CREATE TABLE lb (k integer NOT NULL, a varchar(10) NULL, b varchar(10) NULL, PRIMARY KEY (k))");
    // One line: an unquoted field with two blanks on each side, then a quoted field with blanks
    // inside the quotes.
    drive.writeFile("c:\\tavix\\db\\data\\lb.dat", "1,  ab  ,\"  q  \"\n");
    const char* page = "LOAD TABLE statement: QUOTES and STRIP clauses";
    // Defaults strip both ends of the unquoted field: [ab]. STRIP OFF keeps the trailing blanks:
    // [ab  ]. QUOTES OFF with STRIP OFF keeps every blank and takes the quotes in as text. The
    // quoted field's inner blanks survive every setting but the last.
    check({
        {page, "LOAD TABLE lb FROM 'c:\\tavix\\db\\data\\lb.dat'", ""},
        {page, "SELECT k, '[' || a || ']', '[' || b || ']' FROM lb", "1|[ab]|[  q  ]"},
        {"", "DELETE FROM lb", ""},
        {page, "LOAD TABLE lb FROM 'c:\\tavix\\db\\data\\lb.dat' FORMAT 'ascii' QUOTES ON ESCAPES ON STRIP OFF "
               "DELIMITED BY ','", ""},
        {page, "SELECT '[' || a || ']', '[' || b || ']' FROM lb", "[ab  ]|[  q  ]"},
        {"", "DELETE FROM lb", ""},
        {page, "LOAD TABLE lb FROM 'c:\\tavix\\db\\data\\lb.dat' QUOTES OFF STRIP OFF", ""},
        {page, "SELECT '[' || a || ']', '[' || b || ']' FROM lb", "[  ab  ]|[\"  q  \"]"},
        {"string_rtruncation option: only blanks are cut", "DELETE FROM lb", ""},
    });
    // A quoted field of ten letters and three blanks for varchar(10). Only blanks lie past the
    // width, so they are cut without an error.
    drive.writeFile("c:\\tavix\\db\\data\\lb.dat", "1,\"abcdefghij   \",x\n");
    check({
        {"string_rtruncation option: only blanks are cut", "LOAD TABLE lb FROM 'c:\\tavix\\db\\data\\lb.dat'", ""},
        {"string_rtruncation option", "SELECT '[' || a || ']' FROM lb", "[abcdefghij]"},
    });
}

// Year-first dates may be separated by blanks or commas too; after a date, a time may be
// written with periods. A text too long for its column by blanks only is cut, not refused.
TEST_F(SqlAnywhereSemantics, DateTextsAndBlanksBeyondTheWidth) {
    const char* dates = "Ambiguous date and time conversions (yyyy/mm/dd with other separators; hh.mm.ss after a date)";
    const char* rtrunc = "string_rtruncation option: if the truncated characters consist only of spaces, no exception";
    // Worked values. c is char(3): 'abc   ' loses only blanks and is kept, while 'abcd  ' would
    // lose the d and is refused. 'ab    ' keeps one blank and reads [ab ]. Month 13 is not a date.
    // The last insert is refused because 'abc' plus 18 blanks plus 'x' runs past 20 characters and
    // ends in a non-blank.
    check({
        {dates, "SELECT CAST('2011 10 01' AS DATE), CAST('2011,10,01' AS DATE)", "2011-10-01|2011-10-01"},
        {dates, "SELECT CAST('2011-10-01 10.30.00' AS TIMESTAMP), CAST('2011/10/01T10.30' AS TIMESTAMP)",
         "2011-10-01 10:30:00.000|2011-10-01 10:30:00.000"},
        {dates, "INSERT INTO typed (k, d, ts) VALUES (5, '2011 10 01', '2011,10,01 10.30.15.5')", ""},
        {dates, "SELECT d, ts FROM typed WHERE k = 5", "2011-10-01|2011-10-01 10:30:15.500"},
        {dates, "SELECT count(*) FROM typed WHERE d = '2011 10 01'", "1"},
        {dates, "SELECT CAST('10.30' AS TIME)", "error: Cannot convert '10.30' to a time"},
        {dates, "INSERT INTO typed (k, d) VALUES (6, '2011 13 01')", "error: Cannot convert"},
        {rtrunc, "INSERT INTO typed (k, c) VALUES (7, 'abc   ')", ""},
        {rtrunc, "UPDATE typed SET c = 'ab    ' WHERE k = 1", ""},
        {rtrunc, "SELECT k, '[' || c || ']' FROM typed WHERE c IS NOT NULL ORDER BY k", "1|[ab ]\n7|[abc]"},
        {rtrunc, "INSERT INTO typed (k, c) VALUES (8, 'abcd  ')", "error: Right truncation of string data"},
        {rtrunc, "INSERT INTO typed (k, s) SELECT 9, c || '                  x' FROM typed WHERE k = 7",
         "error: Right truncation of string data"},
    });
}

TEST_F(SqlAnywhereSemantics, UnservedFormsAreRefusedByName) {
    // A data file exists so the FILLER case is refused for the clause itself and not for a missing
    // file.
    drive.writeFile("c:\\tavix\\db\\data\\f.dat", "1,x,y\n");
    check({
        {"SIMILAR TO search condition", "SELECT k FROM typed WHERE s SIMILAR TO '0%'", "refused: SIMILAR TO"},
        {"REGEXP search condition", "SELECT k FROM typed WHERE s NOT REGEXP '0.*'", "refused: REGEXP"},
        {"EXCEPT clause: ALL", "SELECT k FROM typed EXCEPT ALL SELECT 2", "refused: EXCEPT ALL"},
        {"INTERSECT clause: ALL", "SELECT k FROM typed INTERSECT ALL SELECT 2", "refused: INTERSECT ALL"},
        {"CREATE TABLE statement: IDENTITY", "CREATE TABLE idt (a integer IDENTITY, PRIMARY KEY (a))", "refused: IDENTITY"},
        {"CREATE TABLE statement: DEFAULT IDENTITY", "CREATE TABLE idt (a integer DEFAULT IDENTITY, PRIMARY KEY (a))",
         "refused: IDENTITY"},
        {"CHAR data type: length in characters", "CREATE TABLE vc (a varchar(10 CHAR) NULL)", "refused: VARCHAR(n CHAR)"},
        {"LOAD TABLE statement: FILLER", "LOAD TABLE typed (k, FILLER(), s) FROM 'c:\\tavix\\db\\data\\f.dat'",
         "refused: FILLER()"},
        {"PI function", "SELECT PI(*)", "refused: PI(*)"},
    });
}

// Nesting beyond what SQLite parses is refused by name before the translators recurse into it
// (each level is frames of theirs); a stored function is refused when it is created if its body
// cannot run as a call runs it, with SQLite's own reason, not at every call.
TEST_F(SqlAnywhereSemantics, DeepNestingAndUnrunnableFunctionBodiesAreRefusedByName) {
    const char* limits = "SQL Anywhere size and number limitations; Statement size or complexity exceeds server limits";
    // The one refusal every over-deep statement below must give, however it nests.
    const char* deep = "refused: nested more than 100 levels deep";
    // Same deque guarantee as in the grouping test: earlier texts stay in place while more are
    // added.
    std::deque<QByteArray> texts;
    // Builds head, open repeated n times, inner, close repeated n times, then tail. For example,
    // ("(", "1", ")", 3, "SELECT ") gives SELECT (((1))).
    auto nested = [&](const QString& open, const QString& inner, const QString& close, int n, const QString& head,
                      const QString& tail = {}) {
        return texts.emplace_back((head + open.repeated(n) + inner + close.repeated(n) + tail).toUtf8()).constData();
    };
    QStringList parameters;
    // 3000 parameters, far past the 127 the refusal names.
    for (int k = 0; k < 3000; ++k) parameters << QStringLiteral("p%1 integer").arg(k);
    const char* many = texts.emplace_back(QStringLiteral("CREATE FUNCTION many (%1) RETURNS integer BEGIN RETURN p1; END")
                                              .arg(parameters.join(", ")).toUtf8()).constData();
    // Order matters: deep2 and many are both refused first, and their names must still be free for
    // the plain functions created later. later refers to a table that does not exist yet; it is
    // accepted when created, fails when called, and returns 0 once made_later exists.
    check({
        {limits, nested("(", "1", ")", 1000, "SELECT "), deep},
        {limits, nested("COALESCE(", "1", ", 2)", 2000, "SELECT "), deep},
        {limits, nested("CASE WHEN k = 1 THEN ", "1", " END", 1000, "SELECT k, "), deep},
        {limits, nested("(SELECT * FROM ", "typed", ") d", 1000, "SELECT * FROM "), deep},
        {limits, nested("(SELECT k FROM typed WHERE k IN ", "(1)", ")", 1000, "SELECT k FROM typed WHERE k IN "), deep},
        {limits, nested("(", "1", ")", 100000, "SELECT "), deep},
        {limits, nested("- ", "1", "", 100000, "SELECT "), deep},
        {limits, nested("NOT ", "k = 1", "", 2000, "SELECT k FROM typed WHERE "), deep},
        {limits, nested("IF k = 1 THEN ", "1", " ENDIF", 1000, "UPDATE typed SET s = "), deep},
        {"CREATE FUNCTION statement",
         nested("(", "a", ")", 1000, "CREATE FUNCTION deep1 (a integer) RETURNS integer BEGIN RETURN ", "; END"), deep},
        // Deep enough for SQLite's parser, not for the translators: SQLite's reason, at once.
        {limits, nested("(", "1", ")", 99, "SELECT "), "error: parser stack overflow"},
        {"CREATE FUNCTION statement",
         nested("(", "a", ")", 99, "CREATE FUNCTION deep2 (a integer) RETURNS integer BEGIN RETURN ", "; END"),
         "error: parser stack overflow"},
        {"CREATE FUNCTION statement", many, "refused: more than 127 parameters"},
        // None of them was kept: the names are free.
        {"CREATE FUNCTION statement", "CREATE FUNCTION deep2 (a integer) RETURNS integer BEGIN RETURN a; END", ""},
        {"CREATE FUNCTION statement", "CREATE FUNCTION many (a integer) RETURNS integer BEGIN RETURN a; END", ""},
        {"CREATE FUNCTION statement", "SELECT deep2(1), many(2)", "1|2"},
        // What is not there yet is the call's to find, as ever.
        {"CREATE FUNCTION statement",
         "CREATE FUNCTION later (a integer) RETURNS integer BEGIN DECLARE n integer; "
         "SELECT count(*) INTO n FROM made_later WHERE k = a; RETURN n; END",
         ""},
        {"CREATE FUNCTION statement", "SELECT later(1)", "error: Table 'made_later' not found"},
        {"CREATE TABLE statement", "CREATE TABLE made_later (k integer NOT NULL, PRIMARY KEY (k))", ""},
        {"CREATE FUNCTION statement", "SELECT later(1)", "0"},
        {"CREATE FUNCTION statement", "CREATE FUNCTION plain (a integer) RETURNS integer BEGIN RETURN ((a + 1)); END", ""},
        {"CREATE FUNCTION statement", "SELECT plain(41)", "42"},
    });
}

// An earlier build's binary value at a CHECK's bound (0.7 + 0.2 + 0.1 under rate < 1): the mend
// keeps it as stored, so the row's other columns can still be written, and the value still
// shows as the NUMERIC it stands for.
TEST_F(SqlAnywhereSemantics, AnEarlierDatabasesValueAtACheckBoundKeepsItsRowWritable) {
    // The CHECK rate < 1 is what a value stored near 1 collides with. NUMERIC(5,3) makes it show
    // three decimals.
    exec("CREATE TABLE acct (k integer NOT NULL, rate numeric(5,3) NULL CHECK (rate < 1), note varchar(5) NULL, "
         "PRIMARY KEY (k))");
    // Both rows start at 0.5 through the server, before SQLite overwrites rate directly.
    exec("INSERT INTO acct VALUES (1, 0.5, 'a'), (2, 0.5, 'b')");
    // The server's connection is closed so SQLite can write the file on its own.
    conn.reset();
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file.toUtf8().constData(), &db), SQLITE_OK);
        // SQLite computes 0.7 + 0.2 + 0.1 and 0.1 + 0.2 in binary doubles and stores them as they
        // come out. Deleting the meta row with key 'numeric values exact' makes the next connect
        // treat the stored values as not yet mended.
        ASSERT_EQ(sqlite3_exec(db, "UPDATE acct SET rate = 0.7 + 0.2 + 0.1 WHERE k = 1; UPDATE acct SET rate = 0.1 + 0.2 "
                                   "WHERE k = 2; DELETE FROM __vix_meta WHERE key = 'numeric values exact'",
                               nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    }
    // Capture starts before connect so the message connect writes to stderr during the mend is
    // caught.
    testing::internal::CaptureStderr();
    conn = connect();
    EXPECT_TRUE(QString::fromStdString(testing::internal::GetCapturedStderr()).contains("is kept as stored"));
    const char* page = "CREATE TABLE statement: CHECK conditions; SQL Anywhere error 209";
    // Row 1's stored value shows as 1.000, and updating only its note passes despite rate < 1. Row
    // 2 shows 0.300. An explicit rate = 1 on row 2 is refused by the check.
    check({
        {page, "UPDATE acct SET note = 'paid' WHERE k = 1", ""},
        {page, "SELECT k, rate, note FROM acct ORDER BY k", "1|1.000|paid\n2|0.300|b"},
        {page, "UPDATE acct SET rate = 1 WHERE k = 2",
         "error: Constraint '' violated: Invalid value for column 'rate' in table 'acct'"},
    });
}

// Forms of the documentation the server had taken for others or refused in SQLite's words.
TEST_F(SqlAnywhereSemantics, DocumentedFormsAreServedOrRefusedByName) {
    exec("CREATE TABLE lim (k integer NOT NULL, qty integer NULL, PRIMARY KEY (k))");
    // Quantities 3, 7, 1, 9, 2 for keys 1 to 5; the HAVING cases see SUM(qty) = 22.
    exec("INSERT INTO lim VALUES (1, 3), (2, 7), (3, 1), (4, 9), (5, 2)");
    // Shared labels for the row-limitation and function cases below.
    const char* select = "SELECT statement: row-limitation (TOP ALL | n, START AT greater than 0)";
    const char* del = "DELETE statement: row-limitation and ORDER BY";
    const char* upd = "UPDATE statement: row-limitation and ORDER BY";
    const char* fn = "CREATE FUNCTION statement; BEGIN statement; IF statement; RETURN statement";
    // Trace: DELETE TOP 1 by qty DESC removes k = 4 (qty 9). Of the rows with qty < 3, keys 3 and
    // 5, FIRST by k DESC removes 5, leaving 1, 2, 3. UPDATE TOP 2 zeroes keys 1 and 2, and FIRST
    // by k DESC sets key 3 to 100. So band gives none, none, many. spin is refused at creation, so
    // calling it later finds no function.
    check({
        {"IF expression: a condition in parentheses",
         "SELECT k, IF ( qty > 5 ) THEN 'many' ELSE 'few' ENDIF FROM lim WHERE k < 3 ORDER BY k", "1|few\n2|many"},
        {"IF expression", "SELECT IF (qty > 5) AND k > 3 THEN 'x' ENDIF FROM lim WHERE k IN (2, 4) ORDER BY k", "<null>\nx"},
        {select, "SELECT TOP ALL START AT 4 k FROM lim ORDER BY k", "4\n5"},
        {select, "SELECT TOP ALL k FROM lim WHERE k > 3 ORDER BY k DESC", "5\n4"},
        {select, "SELECT TOP 2 START AT 0 k FROM lim ORDER BY k", "error: START AT 0"},
        {select, "SELECT TOP ? k FROM lim ORDER BY k", "refused: TOP other than a whole number"},
        {"HAVING clause: without GROUP BY the rows are one group",
         "SELECT count(*) FROM typed WHERE EXISTS ( SELECT 1 FROM lim HAVING SUM( qty ) > 2 )", "2"},
        {"HAVING clause: without GROUP BY the rows are one group",
         "SELECT 'one' FROM lim WHERE k > 9 HAVING COUNT(*) = 0", "one"},
        {"Search conditions: EXISTS", "SELECT count(*) FROM typed WHERE EXISTS ( SELECT 1 FROM lim HAVING SUM( qty ) > 99 )",
         "0"},
        {"RowGenerator system table", "SELECT count(*), min(row_num), max(row_num) FROM RowGenerator", "255|1|255"},
        {"RowGenerator system table", "SELECT row_num FROM dbo.RowGenerator r WHERE r.row_num <= 2 ORDER BY 1", "1\n2"},
        {del, "DELETE TOP 1 FROM lim ORDER BY qty DESC", ""},
        {del, "DELETE FIRST FROM lim WHERE qty < 3 ORDER BY k DESC", ""},
        {del, "SELECT k FROM lim ORDER BY k", "1\n2\n3"},
        {upd, "UPDATE TOP 2 lim SET qty = 0 ORDER BY k", ""},
        {upd, "UPDATE FIRST lim l SET l.qty = 100 ORDER BY l.k DESC", ""},
        {upd, "SELECT k, qty FROM lim ORDER BY k", "1|0\n2|0\n3|100"},
        {upd, "UPDATE TOP 1 lim, typed SET qty = 5 WHERE lim.k = typed.k",
         "refused: UPDATE with TOP, FIRST or ORDER BY of more than one table"},
        {fn, "CREATE FUNCTION band(q integer) RETURNS varchar(5) BEGIN DECLARE b varchar(5); "
             "IF q > 50 THEN SET b = 'many' ELSEIF q > 0 THEN SET b = 'some' ELSE SET b = 'none' END IF; RETURN b END", ""},
        {fn, "SELECT k, band(qty) FROM lim ORDER BY k", "1|none\n2|none\n3|many"},
        {fn, "CREATE FUNCTION spin(n integer) RETURNS integer BEGIN WHILE n > 0 LOOP SET n = n - 1 END LOOP; RETURN n END",
         "refused: The statement 'WHILE' in a stored function"},
        {"SQL Anywhere error -265: Procedure '%1' not found (its CREATE FUNCTION was refused)", "SELECT spin(3)",
         "error: Procedure 'spin' not found"},
    });
}

// LIST leaves out NULL values and empty strings, and lists the empty string where no value is
// left; a derived table's column list names its columns by their places; SET c = DEFAULT
// writes the column's default.
TEST_F(SqlAnywhereSemantics, ListDerivedColumnListsAndUpdateDefault) {
    // Three defaults of different kinds: text, NUMERIC and CURRENT DATE. z has none, so SET z =
    // DEFAULT gives NULL.
    exec("CREATE TABLE dflt (k integer NOT NULL, s varchar(5) NULL DEFAULT 'abc', n numeric(6,2) NULL DEFAULT 2.5, "
         "d date NULL DEFAULT CURRENT DATE, z integer NULL, PRIMARY KEY (k))");
    exec("INSERT INTO dflt VALUES (1, 'x', 9, '2000-01-01', 5), (2, 'y', 8, '2000-01-02', 6)");
    // An autoincrement column, whose SET n = DEFAULT must be refused.
    exec("CREATE TABLE ai2 (n integer NOT NULL DEFAULT AUTOINCREMENT, s varchar(5) NULL, PRIMARY KEY (n))");
    const char* list = "LIST function [Aggregate]: NULL values and empty strings are ignored";
    const char* none = "LIST function [Aggregate]: without a value, LIST( X ) returns the empty string";
    const char* derived = "FROM clause: derived-table ( select-statement ) [ AS ] correlation-name [ ( column-name, ... ) ]";
    const char* upd = "UPDATE statement: set-item column-name = { expression | DEFAULT }";
    // Worked values. LIST skips '' and NULL, so ('', 'b', NULL) gives "b". ('', NULL) gives the
    // empty string, not NULL, hence "0|0". The derived table over typed.n sums 3.50 + 100.00 =
    // 103.50. Row 1's update gives abc, 2.50 and <null>, while row 2 keeps y, 8.00 and 6.
    check({
        {list, "SELECT LIST( x ) FROM ( SELECT '' AS x UNION ALL SELECT 'b' UNION ALL SELECT NULL ) q", "b"},
        {list, "SELECT LIST( x, ';' ) FROM ( SELECT 'a' AS x UNION ALL SELECT '' UNION ALL SELECT 'c' ) q", "a;c"},
        {list, "SELECT LIST( DISTINCT x ) FROM ( SELECT 'a' AS x UNION ALL SELECT '' UNION ALL SELECT 'A' ) q", "a"},
        {none, "SELECT LIST( x ) IS NULL, LENGTH( LIST( x ) ) FROM ( SELECT '' AS x UNION ALL SELECT NULL ) q", "0|0"},
        {none, "SELECT LIST( s ) IS NULL FROM typed WHERE k > 99", "0"},
        {derived, "SELECT d.a, d.b FROM ( SELECT 1, 2 ) AS d ( a, b )", "1|2"},
        {derived, "SELECT b FROM ( SELECT 1, 'x' UNION ALL SELECT 2, 'y' ) d ( a, b ) WHERE a = 2", "y"},
        {derived, "SELECT t.k, d.label FROM typed t JOIN ( SELECT 1, 'one' ) AS d ( k, label ) ON d.k = t.k", "1|one"},
        {derived, "SELECT SUM( a ) FROM ( SELECT n FROM typed ) d ( a )", "103.50"},
        {derived, "SELECT * FROM ( SELECT 1, 2 ) d ( a )", "error: The derived table 'd' has 2 columns"},
        {upd, "UPDATE dflt SET s = DEFAULT, n = DEFAULT, z = DEFAULT WHERE k = 1", ""},
        {upd, "SELECT k, s, n, z FROM dflt ORDER BY k", "1|abc|2.50|<null>\n2|y|8.00|6"},
        {upd, "UPDATE dflt x SET x.d = DEFAULT WHERE x.k = 2", ""},
        {upd, "SELECT k FROM dflt WHERE d = CURRENT DATE", "2"},
        {upd, "UPDATE ai2 SET n = DEFAULT", "refused: SET n = DEFAULT of an autoincrement column"},
    });
}

// Exact NUMERIC arithmetic where it meets subqueries, derived tables, views, UNION and the
// scale and precision rules: what ran before it still runs, a NUMERIC shows the digits of its
// type wherever it goes, and a value of more digits than the server keeps is refused, never
// changed.
TEST_F(SqlAnywhereSemantics, NumericsInSubqueriesScalesAndDigits) {
    // Trace data: (1, pid 1, qty 2, 0.10), (2, pid 1, qty 3, 2.50), (3, pid 2, qty 9, 1.15).
    exec("CREATE TABLE charge (k integer NOT NULL, pid integer NOT NULL, qty integer NOT NULL, price numeric(10,2) NULL, "
         "PRIMARY KEY (k))");
    exec("INSERT INTO charge VALUES (1, 1, 2, 0.10), (2, 1, 3, 2.50), (3, 2, 9, 1.15)");
    // Totals per pid: pid 1 is 2 * 0.10 + 3 * 2.50 = 7.70; pid 2 is 9 * 1.15 = 10.35.
    exec("CREATE TABLE tot (pid integer NOT NULL, total numeric(12,2) NULL, PRIMARY KEY (pid))");
    exec("INSERT INTO tot VALUES (1, NULL), (2, NULL)");
    exec("CREATE VIEW vcharge AS SELECT k, price FROM charge");
    // A NUMERIC(19,2) column, used to reach past the 15 significant digits the refusals name.
    exec("CREATE TABLE big (k integer NOT NULL, n numeric(19,2) NULL, PRIMARY KEY (k))");
    drive.writeFile("c:\\tavix\\db\\data\\big19.dat", "1,12345678901234567.89\n");
    // This line loads without error, and the table then reads the value as 12345678901234567.00.
    drive.writeFile("c:\\tavix\\db\\data\\whole19.dat", "2,12345678901234567.001\n");
    const char* sub = "Subqueries in expressions: a subquery can be used anywhere a column name can";
    // 5.922733 * 30 = 177.68199, and / 365 gives 0.4867999726 at scale 10.
    const char* div = "precision and scale options; Determining precision and scale (n1 / n2: scale max(s1 + p2 + 1, 6)); "
                      "5.922733 * 30 / 365 is a numeric(13,10)";
    const char* digits = "NUMERIC data type: precision (all digits up to the precision option's 30) and scale";
    // More worked values. SUM(price) = 3.75, and every qty exceeds AVG(price) = 1.25, so all 3
    // keys qualify. After the NULL-priced row 4 is added, SUM(qty * price) stays 18.05, and
    // SUM(price * 1.15) = 3.75 * 1.15 = 4.3125. 2.50 / 4 shows 0.625000. 1000000000000.00 / 3
    // keeps 15 significant digits: 333333333333.333.
    check({
        {sub, "SELECT (SELECT SUM(price) FROM charge)", "3.75"},
        {sub, "SELECT k FROM charge WHERE qty > (SELECT AVG(price) FROM charge) ORDER BY k", "1\n2\n3"},
        {sub, "SELECT (SELECT price * 2 FROM charge WHERE qty = 9), (SELECT price p FROM charge WHERE k = 1)", "2.30|0.10"},
        {sub, "UPDATE tot SET total = (SELECT SUM(qty * price) FROM charge c WHERE c.pid = tot.pid)", ""},
        {sub, "SELECT pid, total FROM tot ORDER BY pid", "1|7.70\n2|10.35"},
        {"SUM function: NULL values are ignored", "INSERT INTO charge VALUES (4, 2, 1, NULL)", ""},
        {"SUM function [Aggregate]", "SELECT SUM(qty * price), SUM(DISTINCT qty * price), SUM(price * 1.15) FROM charge",
         "18.05|18.05|4.3125"},
        {"ROUND function [Numeric]: ROUND( 123.234, 1 ) returns 123.200", "SELECT ROUND(123.234, 1), ROUND(655, -2)",
         "123.200|700"},
        {"TRUNCNUM function [Numeric]: TRUNCNUM( 655.348, 2 ) returns 655.340", "SELECT TRUNCNUM(655.348, 2)", "655.340"},
        {"STRING function: a NUMERIC converted to a string keeps its scale", "SELECT STRING(ROUND(123.234, 1))", "123.200"},
        {"FROM clause: a derived table's column has its select-list item's type",
         "SELECT x, x || '' FROM (SELECT price AS x FROM charge WHERE k = 1) d", "0.10|0.10"},
        {"CREATE VIEW statement: a view's column has its table column's type", "SELECT price FROM vcharge WHERE k = 1", "0.10"},
        {"UNION clause: the result's type is the one both convert to", "SELECT 1 UNION ALL SELECT 2.50", "1.00\n2.50"},
        {"SELECT statement: * has its columns' types", "SELECT * FROM charge WHERE k = 1", "1|1|2|0.10"},
        {div, "SELECT 5.922733 * 30 / 365", "0.4867999726"},
        {div, "SELECT 1.0 / 3, price / 4 FROM charge WHERE k = 2", "0.333333|0.625000"},
        {digits, "SELECT CAST('1234567890123.45' AS NUMERIC(19,2))", "1234567890123.45"},
        {digits, "SELECT CAST('12345678901234567.89' AS NUMERIC(19,2))", "refused: more than 15 significant digits"},
        {digits, "INSERT INTO big VALUES (1, 12345678901234567.89)", "refused: more than 15 significant digits"},
        {digits, "INSERT INTO big VALUES (1, '12345678901234567.89')", "refused: more than 15 significant digits"},
        {digits, "INSERT INTO big VALUES (1, 12345678901234567)", ""},
        {digits, "UPDATE big SET n = n + 0.01", "refused: (12345678901234567.01)"},
        {digits, "LOAD TABLE big FROM 'c:\\tavix\\db\\data\\big19.dat'",
         "error: A NUMERIC value of more than 15 significant digits (12345678901234567.89) is not supported by the "
         "embedded server (line 1 of the data file)"},
        {digits, "LOAD TABLE big FROM 'c:\\tavix\\db\\data\\whole19.dat'", ""},
        {digits, "SELECT k, n FROM big ORDER BY k", "1|12345678901234567.00\n2|12345678901234567.00"},
        {digits, "ALTER TABLE big ADD d numeric(19,2) NULL DEFAULT 12345678901234567.89",
         "refused: more than 15 significant digits"},
        {"precision option [database]: a quotient is cut to the digits kept", "SELECT 1000000000000.00 / 3",
         "333333333333.333"},
    });
}

// An unknown condition (a comparison with NULL) is neither TRUE nor FALSE: the IF expression
// gives NULL for it, where CASE, the IF statement of a function and a WHERE clause go on as for
// FALSE.
TEST_F(SqlAnywhereSemantics, ConditionsThatAreUnknown) {
    exec("CREATE TABLE flag (k integer NOT NULL, m integer NULL, f char(1) NULL, PRIMARY KEY (k))");
    // m is 5, 0 and NULL, so m > 0 is true, false and unknown for keys 1, 2 and 3.
    exec("INSERT INTO flag (k, m) VALUES (1, 5), (2, 0), (3, NULL)");
    // Shared labels for the IF expression, CASE and IF statement cases.
    const char* ifx = "IF expressions: if condition is UNKNOWN, the IF expression returns NULL";
    const char* only = "IF expressions: expression2 is evaluated only if condition is FALSE";
    const char* cases = "CASE expressions: otherwise the expression following the ELSE statement is returned";
    const char* stmt = "IF statement: the ELSE list runs where no search condition is TRUE";
    // Key 3's NULL m makes the IF expression NULL, so f stays <null>, while CASE falls to ELSE and
    // gives N. In sign_of, neither q > 0 nor q <= 0 is true for NULL, so the ELSE branch gives
    // 'none'. The branch skipped by an unknown condition never evaluates its 1 / 0.
    check({
        {ifx, "SELECT IF NULL = NULL THEN 'y' ELSE 'n' ENDIF", "<null>"},
        {ifx, "SELECT IF 1 = 1 THEN 'y' ELSE 'n' ENDIF, IF 1 = 2 THEN 'y' ELSE 'n' END IF", "y|n"},
        {ifx, "SELECT IF NOT (NULL = 1) THEN 'y' ELSE 'n' ENDIF, IF NULL = 1 OR 1 = 1 THEN 'y' ELSE 'n' ENDIF", "<null>|y"},
        {ifx, "UPDATE flag SET f = IF m > 0 THEN 'Y' ELSE 'N' ENDIF", ""},
        {ifx, "SELECT k, f FROM flag ORDER BY k", "1|Y\n2|N\n3|<null>"},
        {ifx, "SELECT k FROM flag WHERE (IF m > 0 THEN 'Y' ELSE 'N' ENDIF) IS NULL", "3"},
        {only, "SELECT IF NULL = 1 THEN 1 ELSE 1 / 0 ENDIF", "<null>"},
        {only, "SELECT IF 1 = 2 THEN 1 / 0 ELSE 0.50 ENDIF", "0.50"},
        {cases, "SELECT CASE WHEN NULL = NULL THEN 'y' ELSE 'n' END, CASE NULL WHEN NULL THEN 'y' ELSE 'n' END", "n|n"},
        {cases, "SELECT k, CASE WHEN m > 0 THEN 'Y' ELSE 'N' END FROM flag ORDER BY k", "1|Y\n2|N\n3|N"},
        {stmt, "CREATE FUNCTION sign_of(q integer) RETURNS varchar(5) BEGIN DECLARE b varchar(5); "
               "IF q > 0 THEN SET b = 'pos' ELSEIF q <= 0 THEN SET b = 'not' ELSE SET b = 'none' END IF; RETURN b END", ""},
        {stmt, "SELECT k, sign_of(m) FROM flag ORDER BY k", "1|pos\n2|not\n3|none"},
    });
}

// A NUMERIC value keeps the scale of its type through a function that hands one of its
// arguments on (the type all the arguments compare in), and every digit of that scale shows,
// also beyond the fifteenth.
TEST_F(SqlAnywhereSemantics, NumericsKeepTheirScaleThroughFunctions) {
    const char* nullif = "NULLIF function [Miscellaneous]: returns the first expression";
    const char* ifnull = "IFNULL function [Miscellaneous]: the data type depends on expression-2 and expression-3";
    const char* isnull = "ISNULL function [Miscellaneous]; COALESCE function [Miscellaneous]";
    const char* pair = "GREATER function, LESSER function [Miscellaneous]: the result in the type used for the comparison; "
                       "equal parameters give the first; SQL functions: NULL for a NULL argument";
    const char* digits = "NUMERIC data type: precision and scale (the scale's digits are the type's)";
    // Worked values. IFNULL(NULL, 2, 1.50) gives 2 in the type of both candidates: 2.00.
    // COALESCE(NULL, 7, 0.125) gives 7.000. GREATER(3, 2.50) gives 3.00, while LESSER(0.5, 2)
    // keeps 0.5. 1234567890.12345 * 10 = 12345678901.23450, all five decimals shown past the
    // fifteenth digit.
    check({
        {nullif, "SELECT NULLIF( 0.50, 0 ), NULLIF( 0.50, 0.5 ), NULLIF( n, 0 ) FROM typed WHERE k = 1", "0.50|<null>|3.50"},
        {ifnull, "SELECT IFNULL( 20.10, 0, 20.10 ), IFNULL( NULL, 2, 1.50 ), IFNULL( 1, 2, 3 )", "20.10|2.00|3"},
        {isnull, "SELECT ISNULL( NULL, 1, 2.50 ), COALESCE( NULL, 7, 0.125 ), COALESCE( s, 'x' ) FROM typed WHERE k = 2",
         "1.00|7.000|x"},
        {isnull, "SELECT COALESCE( n, 0 ), ISNULL( d, '2000-01-01' ) FROM typed ORDER BY k", "3.50|1992-10-31\n100.00|1992-10-01"},
        {pair, "SELECT GREATER( 1, 2.50 ), GREATER( 3, 2.50 ), LESSER( 0.5, 2 ), LESSER( NULL, 2 )", "2.50|3.00|0.5|<null>"},
        {pair, "SELECT GREATER( 'a', 'B' ), LESSER( 'a', 'A' ), GREATER( 'A', 'a' )", "B|a|A"},
        {pair, "SELECT GREATER( n, 50 ) FROM typed ORDER BY k", "50.00\n100.00"},
        {"(GREATEST is no function of SQL Anywhere's list)", "SELECT GREATEST( 1, 2 )", "refused: GREATEST"},
        {digits, "SELECT CAST( 12345678901234.5 AS NUMERIC(16,2) )", "12345678901234.50"},
        {digits, "SELECT 1234567890.12345 * 10, STRING( 1234567890.12345 * 10 )", "12345678901.23450|12345678901.23450"},
        {digits, "SELECT IF 1 = 1 THEN CAST( 12345678901234.5 AS NUMERIC(16,2) ) ENDIF", "12345678901234.50"},
        {"precision option [database]: a quotient is cut to the digits kept, and no digit is shown beyond them",
         "SELECT 1000000000000.00 / 3, COALESCE( NULL, 1000000000000.00 / 3 ), -(1000000000000.00 / 3)",
         "333333333333.333|333333333333.333|-333333333333.333"},
    });
}

// The documented errors: a duplicate names the key it broke, a foreign key the side that
// failed, a function the server does not have is not found; a TIMESTAMP keeps its
// microseconds, the least BIGINT is a BIGINT and dbo.RowGenerator is a table of the catalogue.
TEST_F(SqlAnywhereSemantics, DocumentedErrorsAndValues) {
    exec("CREATE TABLE par (k integer NOT NULL, code char(3) NULL, PRIMARY KEY (k))");
    // A unique index on code. 'A' collides with 'a' because comparisons ignore case.
    exec("CREATE UNIQUE INDEX par_code ON par (code)");
    exec("CREATE TABLE kid (k integer NOT NULL, pk integer NULL, PRIMARY KEY (k))");
    // kid.pk references par.k. Row kid 10 refers to par 1, so par 1 cannot be deleted and its key
    // cannot move.
    exec("ALTER TABLE kid ADD FOREIGN KEY kid_par (pk) REFERENCES par (k)");
    exec("CREATE TABLE big8 (k integer NOT NULL, b bigint NULL, PRIMARY KEY (k))");
    exec("INSERT INTO par VALUES (1, 'a'), (2, 'b')");
    exec("INSERT INTO kid VALUES (10, 1)");
    const char* pk = "SQL Anywhere error -193: Primary key for table '%1' is not unique";
    const char* ix = "SQL Anywhere error -196: Index '%1' for table '%2' would not be unique";
    const char* noParent = "SQL Anywhere error -194: No primary key value for foreign key '%1' in table '%2'";
    const char* referenced = "SQL Anywhere error -198: Primary key for row in table '%1' is referenced by foreign key '%2' "
                             "in table '%3'";
    const char* ts = "TIMESTAMP data type: the fraction is stored to 6 decimal places";
    drive.writeFile("c:\\tavix\\db\\data\\kid.dat", "11,2\n12,7\n");
    drive.writeFile("c:\\tavix\\db\\data\\par.dat", "3,c\n1,d\n");
    // Trace: only par k = 2, unreferenced, is deleted. So par keeps just 1|a after all the refused
    // statements. via's insert of 2 makes its trigger insert kid (102, 99), and the missing parent
    // fails the insert. Its update deletes par 1, which kid 10 references. Both failures leave via
    // and par holding only 1.
    check({
        {pk, "INSERT INTO par VALUES (1, 'z')", "error: Primary key for table 'par' is not unique"},
        {ix, "INSERT INTO par VALUES (3, 'A')", "error: Index 'par_code' for table 'par' would not be unique"},
        {ix, "UPDATE par SET code = 'a' WHERE k = 2", "error: Index 'par_code' for table 'par' would not be unique"},
        {pk, "LOAD TABLE par FROM 'c:\\tavix\\db\\data\\par.dat'",
         "error: Primary key for table 'par' is not unique (line 2 of the data file)"},
        {noParent, "INSERT INTO kid VALUES (11, 9)", "error: No primary key value for foreign key 'kid_par' in table 'kid'"},
        {noParent, "UPDATE kid SET pk = 5", "error: No primary key value for foreign key 'kid_par' in table 'kid'"},
        {noParent, "LOAD TABLE kid FROM 'c:\\tavix\\db\\data\\kid.dat'",
         "error: No primary key value for foreign key 'kid_par' in table 'kid' (line 2 of the data file)"},
        {referenced, "DELETE FROM par WHERE k = 1",
         "error: Primary key for row in table 'par' is referenced by foreign key 'kid_par' in table 'kid'"},
        {referenced, "UPDATE par SET k = k + 10",
         "error: Primary key for row in table 'par' is referenced by foreign key 'kid_par' in table 'kid'"},
        {"DELETE statement", "DELETE FROM par WHERE k = 2", ""},
        {"DELETE statement: a refused statement changed nothing", "SELECT k, code FROM par ORDER BY k", "1|a"},
        {"SQL Anywhere error -265: Procedure '%1' not found", "SELECT nosuch( 1 )", "error: Procedure 'nosuch' not found"},
        {"SQL Anywhere error -265", "UPDATE par SET code = nosuch( code )", "error: Procedure 'nosuch' not found"},
        {ts, "SELECT CAST( '2020-01-02 10:11:12.123456' AS TIMESTAMP ), CAST( '10:11:12.5' AS TIME )",
         "2020-01-02 10:11:12.123456|10:11:12.500"},
        {ts, "INSERT INTO typed (k, ts) VALUES (5, '2020-01-02 10:11:12.123456'), (6, '2020-01-02 10:11:12.123')", ""},
        {ts, "SELECT k, ts FROM typed WHERE ts >= '2020-01-02' ORDER BY ts DESC",
         "5|2020-01-02 10:11:12.123456\n6|2020-01-02 10:11:12.123"},
        {ts, "SELECT k FROM typed WHERE ts = '2020-01-02 10:11:12.123456' OR ts = '2020/01/02 10:11:12.123000' ORDER BY k",
         "5\n6"},
        {ts, "SELECT count(*) FROM typed WHERE ts > '2020-01-02 10:11:12.123' AND ts < '2020-01-02 10:11:12.124'", "1"},
        {"BIGINT data type: -9223372036854775808 to 9223372036854775807",
         "SELECT -9223372036854775808, -9223372036854775808 + 1, 9223372036854775807", 
         "-9223372036854775808|-9223372036854775807|9223372036854775807"},
        {"BIGINT data type", "INSERT INTO big8 VALUES (1, -9223372036854775808)", ""},
        {"BIGINT data type", "SELECT b FROM big8 WHERE b < 0", "-9223372036854775808"},
        {"RowGenerator system table; SYSTABLE system view",
         "SELECT table_name, table_type, creator FROM SYS.SYSTABLE WHERE table_name = 'RowGenerator'",
         "RowGenerator|BASE|3"},
        // A key broken by a trigger's statement is named as one broken by the statement itself.
        {"CREATE TRIGGER statement", "CREATE TABLE via (k integer NOT NULL, PRIMARY KEY (k))", ""},
        {"", "INSERT INTO via VALUES ( 1 )", ""},
        {"CREATE TRIGGER statement",
         "CREATE TRIGGER tr_via_ins AFTER INSERT ON via REFERENCING NEW AS n FOR EACH ROW BEGIN "
         "INSERT INTO kid VALUES ( n.k + 100, 99 ); END", ""},
        {"CREATE TRIGGER statement",
         "CREATE TRIGGER tr_via_upd AFTER UPDATE ON via FOR EACH ROW BEGIN DELETE FROM par WHERE k = 1; END", ""},
        {noParent, "INSERT INTO via VALUES ( 2 )", "error: No primary key value for foreign key 'kid_par' in table 'kid'"},
        {referenced, "UPDATE via SET k = 3",
         "error: Primary key for row in table 'par' is referenced by foreign key 'kid_par' in table 'kid'"},
        {"UPDATE statement: a refused statement changed nothing", "SELECT k FROM via UNION ALL SELECT k FROM par", "1\n1"},
    });
}

// "TRUNCATE statement" (SQL Anywhere 12): a DELETE without WHERE "except that no triggers are
// fired as a result"; the triggers remain in effect. The pharmacy-fee reload empties its table so.
TEST_F(SqlAnywhereSemantics, TruncateFiresNoTrigger) {
    exec("CREATE TABLE ypharm (k integer NOT NULL, fee integer NULL, PRIMARY KEY (k))");
    exec("CREATE TABLE yp_log (what varchar(10) NOT NULL, k integer NULL)");
    // Two rows for the first TRUNCATE, which must empty the table without logging anything.
    exec("INSERT INTO ypharm VALUES (1, 10), (2, 20)");
    const char* page = "TRUNCATE statement: no triggers are fired as a result";
    const char* kept = "TRUNCATE statement: triggers and permissions remain in effect";
    // Trace: the first TRUNCATE leaves 0/0. Inserting 3 and then a plain DELETE logs after|3 and
    // before|3. The later TRUNCATEs, before and after tr_yp_late is added, log nothing. The final
    // count is 0 rows in ypharm and 2 in yp_log.
    check({
        {"CREATE TRIGGER statement",
         "CREATE TRIGGER tr_yp_after AFTER DELETE ON ypharm REFERENCING OLD AS o FOR EACH ROW "
         "BEGIN INSERT INTO yp_log VALUES ('after', o.k); END", ""},
        {"CREATE TRIGGER statement",
         "CREATE TRIGGER tr_yp_before BEFORE DELETE ON ypharm REFERENCING OLD AS o FOR EACH ROW "
         "BEGIN INSERT INTO yp_log VALUES ('before', o.k); END", ""},
        {page, "TRUNCATE TABLE ypharm", ""},
        {page, "SELECT (SELECT count(*) FROM ypharm) || '/' || (SELECT count(*) FROM yp_log)", "0/0"},
        {kept, "INSERT INTO ypharm VALUES (3, 30)", ""},
        {kept, "DELETE FROM ypharm", ""},
        {kept, "SELECT what, k FROM yp_log ORDER BY what", "after|3\nbefore|3"},
        {"", "INSERT INTO ypharm VALUES (4, 40)", ""},
        {page, "TRUNCATE TABLE ypharm", ""},
        // A schema change between two runs of the same text: the second compiles it again.
        {"CREATE TRIGGER statement",
         "CREATE TRIGGER tr_yp_late AFTER DELETE ORDER 2 ON ypharm FOR EACH ROW BEGIN INSERT INTO yp_log VALUES ('late', 0); END",
         ""},
        {"", "INSERT INTO ypharm VALUES (5, 50)", ""},
        {page, "TRUNCATE TABLE ypharm", ""},
        {page, "TRUNCATE TABLE DBA.ypharm", ""},
        {page, "SELECT (SELECT count(*) FROM ypharm) || '/' || (SELECT count(*) FROM yp_log)", "0/2"},
    });
}

// "Recursive common table expressions" (SQL Anywhere 12,
// https://dcx.sap.com/1200/en/dbusage/commontblexpr-s-5639720.html): "The only set operator
// permitted between the initial subquery and the recursive subquery is UNION ALL", and "an error
// is generated if the number of levels of recursion exceeds the current setting of the
// max_recursive_iterations option. The default value of this option is 100." The page gives
// neither error's words, nor whether the level at the limit counts: the words are the server's
// own, and a row 101 levels below the initial select is the first past the limit.
TEST_F(SqlAnywhereSemantics, RecursiveQueriesStopPastTheirLimit) {
    exec("CREATE TABLE staff (id integer NOT NULL, boss integer NULL, PRIMARY KEY (id))");
    // 1 heads 2 and 3, 2 heads 4, and 4 heads 5. 6 and 7 name each other as boss, forming a cycle
    // unreachable from 1.
    exec("INSERT INTO staff VALUES (1, NULL), (2, 1), (3, 1), (4, 2), (5, 4), (6, 7), (7, 6)");
    const char* page = "Recursive common table expressions: max_recursive_iterations, 100 by default";
    const char* unionAll = "Recursive common table expressions: only UNION ALL between the initial and the recursive subquery";
    // The error expected wherever a row would lie more than 100 levels below the initial select.
    const char* deeper = "error: A recursive query went deeper than 100 levels (max_recursive_iterations)";
    // %1 picks the starting id; depth counts levels below it.
    const char* below = "WITH RECURSIVE below ( id, depth ) AS ( SELECT id, 0 FROM staff WHERE id = %1 UNION ALL "
                        "SELECT s.id, b.depth + 1 FROM below AS b JOIN staff s ON s.boss = b.id ) ";
    // From id 1 the depths are 1:0, 2:1, 3:1, 4:2, 5:3, and ids 6 and 7 are never reached.
    const QByteArray tree = QString::fromLatin1(below).arg(1).toUtf8() + "SELECT id, depth FROM below ORDER BY id";
    // From id 6 the cycle 6 → 7 → 6 never ends, so the level limit stops it.
    const QByteArray cycle = QString::fromLatin1(below).arg(6).toUtf8() + "SELECT count(*) FROM below";
    // Worked limit: n < 101 produces n = 1 to 101, the last 100 levels below the first row, and
    // passes. n < 102 would produce n = 102, 101 levels deep, and fails. A recursion with no
    // WHERE, or a view counting to 500, fails the same way.
    check({
        {page, "WITH RECURSIVE c ( n ) AS ( SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 50 ) SELECT count(*), max(n) FROM c",
         "50|50"},
        {page, "WITH RECURSIVE c ( n ) AS ( SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 101 ) SELECT count(*) FROM c",
         "101"},
        {page, "WITH RECURSIVE c ( n ) AS ( SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 102 ) SELECT count(*) FROM c",
         deeper},
        {page, "WITH RECURSIVE c ( n ) AS ( SELECT 1 UNION ALL SELECT n + 1 FROM c ) SELECT count(*) FROM c", deeper},
        {page, tree.constData(), "1|0\n2|1\n3|1\n4|2\n5|3"},
        {page, cycle.constData(), deeper},
        {page, "WITH RECURSIVE c ( n ) AS ( SELECT 1 UNION ALL SELECT c.n + 1 FROM c WHERE c.n < 3 ) SELECT * FROM c",
         "1\n2\n3"},
        {unionAll, "WITH RECURSIVE c ( n ) AS ( SELECT 1 UNION SELECT n + 1 FROM c WHERE n < 5 ) SELECT count(*) FROM c",
         "error: The initial and the recursive select of the recursive query 'c' must be joined by UNION ALL"},
        {unionAll, "WITH RECURSIVE c ( n ) AS ( SELECT 1 EXCEPT SELECT n + 1 FROM c WHERE n < 5 ) SELECT count(*) FROM c",
         "error: The initial and the recursive select of the recursive query 'c' must be joined by UNION ALL"},
        {"Common table expressions: one that does not name itself is not recursive",
         "WITH RECURSIVE d ( n ) AS ( SELECT 1 UNION SELECT 2 ) SELECT count(*) FROM d", "2"},
        {page, "WITH RECURSIVE c ( n, m ) AS ( SELECT 1, 1 UNION ALL SELECT * FROM c WHERE n < 3 ) SELECT count(*) FROM c",
         "refused: A * in the recursive select of 'c'"},
        {"CREATE VIEW statement: a recursive query",
         "CREATE VIEW v_chain AS WITH RECURSIVE c ( n ) AS ( SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 500 ) "
         "SELECT n FROM c", ""},
        {page, "SELECT count(*) FROM v_chain", deeper},
    });
}

// "ALTER TABLE statement" (MODIFY column-definition): the column's data is converted to the new
// type; "If a conversion error occurs, the operation will fail and the table will be left
// unchanged" (ASA 8's words; SQL Anywhere 12 keeps the form). The errors are the server's
// conversion errors of a value written to the column.
TEST_F(SqlAnywhereSemantics, ModifyToATypeAStoredValueCannotTakeFails) {
    exec("CREATE TABLE conv (k integer NOT NULL, v varchar(10) NULL, d varchar(10) NULL, s integer NULL, PRIMARY KEY (k))");
    // Row 2 holds the unconvertible values: 'abc' for numbers, 'soon' for dates, and 70000, past
    // smallint's range.
    exec("INSERT INTO conv VALUES (1, '5', '2011/10/01', 7), (2, 'abc', 'soon', 70000)");
    const char* page = "ALTER TABLE statement: if a conversion error occurs, the operation fails and the table is left unchanged";
    // The column's catalogue type, read after each failed MODIFY to show it is still varchar.
    const char* type = "SELECT coltype FROM SYS.SYSCOLUMNS WHERE tname = 'conv' AND cname = 'v'";
    // Every MODIFY fails on row 2 and leaves v a text, so '007' inserted afterwards stays '007'.
    // Once row 2 is deleted, MODIFY to integer converts '5' and '007' to 5 and 7, so v + 1 reads 6
    // and 8. d's 2011/10/01 becomes a date, and d + 1 is 2011-10-02.
    check({
        {page, "ALTER TABLE conv MODIFY v integer",
         "error: Cannot convert 'abc' to a integer (column 'v' of table 'conv', row k = 2)"},
        {page, type, "varchar"},
        {page, "SELECT k, v FROM conv ORDER BY k", "1|5\n2|abc"},
        {page, "INSERT INTO conv (k, v) VALUES (3, '007')", ""},
        {page, "SELECT v FROM conv WHERE k = 3", "007"},
        {page, "ALTER TABLE conv MODIFY v numeric(5,1) NULL", "error: Cannot convert 'abc' to a numeric"},
        {page, "ALTER TABLE conv MODIFY v double", "error: Cannot convert 'abc' to a double"},
        {page, "ALTER TABLE conv MODIFY d date", "error: Cannot convert 'soon' to a date"},
        {page, "ALTER TABLE conv MODIFY s smallint", "error: Value 70000 out of range for destination"},
        {page, type, "varchar"},
        {"", "DELETE FROM conv WHERE k = 2", ""},
        {"ALTER TABLE statement: the data is converted to the new type", "ALTER TABLE conv MODIFY v integer", ""},
        {"ALTER TABLE statement: the data is converted to the new type", "SELECT k, v + 1 FROM conv ORDER BY k", "1|6\n3|8"},
        {"ALTER TABLE statement: the data is converted to the new type", "ALTER TABLE conv MODIFY d date", ""},
        {"ALTER TABLE statement: the data is converted to the new type", "SELECT d + 1 FROM conv WHERE k = 1", "2011-10-02"},
    });
}

// "ALTER TABLE statement" (MODIFY column-definition): the column's data is converted to the new
// type, each value as an INSERT of it into the new column converts it ("Data type conversions":
// a string used as a number is converted to one, date constants are strings converted to dates;
// "NUMERIC data type": the digits beyond the scale are cut), or the statement fails, naming the row
// whose INSERT would fail, and the table stays as it was. A NUMERIC written into a string column
// is the string CAST and STRING make of it ("STRING function", "CAST function").
TEST_F(SqlAnywhereSemantics, ModifyConvertsEachValueAsItsInsertWould) {
    exec("CREATE TABLE mv (k integer NOT NULL, s varchar(10) NULL, n numeric(6,3) NULL, d double NULL, "
         "ts timestamp NULL, f numeric(6,2) NULL, i varchar(10) NULL, t varchar(10) NULL, PRIMARY KEY (k))");
    // Row 3 holds NULLs, which every conversion must carry over unchanged.
    exec("INSERT INTO mv VALUES (1, '20111001', 1.239, 2.75, '2011-10-01 10:30', 2.5, '3.0', '2011-10-03'), "
         "(2, '2011/10/02', 1.231, 3.0, '2011-10-02 23:59', 3, ' 7 ', 'soon'), "
         "(3, '2011-10-01', NULL, NULL, NULL, NULL, NULL, NULL)");
    // mt.s is a string column; inserting NUMERIC values into it shows the text each becomes.
    exec("CREATE TABLE mt (k integer NOT NULL, s varchar(10) NULL, PRIMARY KEY (k))");
    const char* modify = "ALTER TABLE statement: MODIFY converts the column's data to the new type";
    const char* failed = "ALTER TABLE statement: if a conversion error occurs, the operation fails and the table is left unchanged";
    const char* dates = "Data type conversions: date constants are strings converted to dates; DATE removes hours and minutes";
    const char* scale = "NUMERIC data type: the digits beyond the scale are cut";
    const char* text = "STRING function; CAST function: a NUMERIC as a string shows the digits of its scale";
    // Worked values. s becomes 2011-10-01, 2011-10-02, 2011-10-01: MAX 2011-10-02, 2 distinct, and
    // descending order 2, 1, 3. n's 1.239 and 1.231 both cut to 1.23, summing 2.46. '3.0' and ' 7
    // ' become 3 and 7. f's 2.5 and 3 become the 4-character texts 2.50 and 3.00. d's 2.75 cannot
    // become an integer, so d and t keep their types.
    check({
        {dates, "ALTER TABLE mv MODIFY s date", ""},
        {dates, "SELECT MAX( s ), COUNT( DISTINCT s ) FROM mv", "2011-10-02|2"},
        {dates, "SELECT k FROM mv ORDER BY s DESC, k", "2\n1\n3"},
        {dates, "ALTER TABLE mv MODIFY ts date", ""},
        {dates, "SELECT k, ts FROM mv WHERE ts IS NOT NULL ORDER BY k", "1|2011-10-01\n2|2011-10-02"},
        {scale, "ALTER TABLE mv MODIFY n numeric(6,2)", ""},
        {scale, "SELECT SUM( n ), COUNT( * ) FROM mv WHERE n = 1.23", "2.46|2"},
        {modify, "ALTER TABLE mv MODIFY i integer", ""},
        {modify, "SELECT k, i + 1 FROM mv WHERE i IS NOT NULL ORDER BY k", "1|4\n2|8"},
        {text, "ALTER TABLE mv MODIFY f varchar(10)", ""},
        {text, "SELECT k, f, LENGTH( f ) FROM mv WHERE f IS NOT NULL ORDER BY k", "1|2.50|4\n2|3.00|4"},
        {failed, "ALTER TABLE mv MODIFY d integer",
         "error: Value 2.75 out of range for destination (column 'd' of table 'mv', row k = 1)"},
        {failed, "ALTER TABLE mv MODIFY t date", "error: Cannot convert 'soon' to a date (column 't' of table 'mv', row k = 2)"},
        {failed, "SELECT k, d, t FROM mv WHERE k < 3 ORDER BY k", "1|2.75|2011-10-03\n2|3|soon"},
        {failed, "SELECT coltype FROM SYS.SYSCOLUMNS WHERE tname = 'mv' AND cname IN ('d', 't') ORDER BY cname",
         "double\nvarchar"},
        {"INSERT statement: a NUMERIC into a string column, as CAST makes it", "INSERT INTO mt VALUES (1, 2.50)", ""},
        {"INSERT statement", "INSERT INTO mt SELECT k + 1, n * 1 FROM mv WHERE k = 1", ""},
        {"INSERT statement", "INSERT INTO mt SELECT k + 10, CAST( 3 AS NUMERIC(5,2) ) FROM mv WHERE k = 1", ""},
        {text, "SELECT k, s FROM mt ORDER BY k", "1|2.50\n2|1.23\n11|3.00"},
    });
}

// A trigger's SELECT ... INTO that finds no row is the "Row not found" warning, which lets the
// body go on ("Default handling of warnings", SQL Anywhere 12.0.1,
// https://infocenter.sybase.com/help/topic/com.sybase.help.sqlanywhere.12.0.1/dbusage/ptewwh.html)
// with the variable as it was; several rows fail. DEFAULT TIMESTAMP is set at insert and "updated
// with the current date and time whenever the row is updated", DEFAULT CURRENT TIMESTAMP at insert
// only ("UTC TIMESTAMP special value", SQL Anywhere 11,
// http://infocenter.sybase.com/help/topic/com.sybase.help.sqlanywhere.11.0.0/dbreference_en11/default-utc-timestamp.html:
// "DEFAULT CURRENT UTC TIMESTAMP is set only at INSERT, while DEFAULT UTC TIMESTAMP is set at both").
// "The SYSTRIGGER system table has a unique index on: table_id, event, trigger_time, and
// trigger_order", ORDER 1 when none is given ("CREATE TRIGGER statement [T-SQL]", SQL Anywhere 17,
// https://dcx.sap.com/sqla170/en/html/816d1d5b6ce21014bb28e9c3afd96a44.html); UPDATE and UPDATE
// OF a column list are kinds of event of their own ("Trigger properties: Events", SQL Anywhere 12).
TEST_F(SqlAnywhereSemantics, TriggerRowsNotFoundTimestampsAndOrders) {
    exec("CREATE TABLE price (k integer NOT NULL, v integer NULL, PRIMARY KEY (k))");
    // Keys 2 and 3 share v = 20, so an INTO that matches v = 20 finds two rows.
    exec("INSERT INTO price VALUES (1, 10), (2, 20), (3, 20)");
    exec("CREATE TABLE sale (k integer NOT NULL, q integer NULL, PRIMARY KEY (k))");
    exec("CREATE TABLE sale_log (k integer NULL, v integer NULL, note varchar(10) NULL)");
    // changed must move on every update, while made keeps the value written to it.
    exec("CREATE TABLE stamp (k integer NOT NULL, v integer NULL, changed timestamp DEFAULT TIMESTAMP, "
         "made timestamp DEFAULT CURRENT TIMESTAMP, PRIMARY KEY (k))");
    const char* warning = "Default handling of warnings: SELECT ... INTO that finds no row leaves the variable unchanged";
    const char* several = "SELECT statement: INTO clause; several rows are an error";
    const char* stamp = "TIMESTAMP special value: updated whenever the row is updated; CURRENT TIMESTAMP at insert only";
    const char* order = "SYSTRIGGER: a unique index on table, event, trigger time and trigger order (1 when none given)";
    // Worked values. Sale 1 finds price 10, so x and y are 10. Sale 7 finds nothing: x keeps its
    // -1 and y stays NULL. q = 10 matches one price row, while q = 20 matches two and fails.
    // tr_sale2 without ORDER takes 1 and collides with tr_sale. BEFORE INSERT and AFTER UPDATE are
    // free. UPDATE OF k collides with tr_sale_q. ALTER of tr_sale with ORDER 1 does not collide
    // with itself. Five triggers remain.
    check({
        {warning,
         "CREATE TRIGGER tr_sale AFTER INSERT ON sale REFERENCING NEW AS n FOR EACH ROW BEGIN DECLARE x integer; "
         "DECLARE y integer; SET x = -1; SELECT v INTO x FROM price WHERE k = n.k; "
         "SELECT v INTO y FROM price WHERE k = n.k; INSERT INTO sale_log VALUES ( n.k, x, y ); END",
         ""},
        {warning, "INSERT INTO sale VALUES ( 1, 0 )", ""},
        {warning, "INSERT INTO sale VALUES ( 7, 0 )", ""},
        {warning, "SELECT k, v, note FROM sale_log ORDER BY k", "1|10|10\n7|-1|<null>"},
        {several,
         "CREATE TRIGGER tr_sale_q AFTER UPDATE OF q ON sale REFERENCING NEW AS n FOR EACH ROW BEGIN DECLARE z integer; "
         "SELECT k INTO z FROM price WHERE v = n.q; END",
         ""},
        {several, "UPDATE sale SET q = 10 WHERE k = 1", ""},
        {several, "UPDATE sale SET q = 20 WHERE k = 1", "error: SELECT returns more than one row"},
        {stamp, "INSERT INTO stamp ( k, v ) VALUES ( 1, 1 )", ""},
        {stamp, "UPDATE stamp SET changed = '2000-01-01', made = '2000-01-01'", ""},
        {stamp, "UPDATE stamp SET v = 2", ""},
        {stamp, "SELECT changed > '2001-01-01', made FROM stamp", "1|2000-01-01 00:00:00.000"},
        {order, "CREATE TRIGGER tr_sale2 AFTER INSERT ON sale FOR EACH ROW BEGIN UPDATE price SET v = v WHERE 1 = 0; END",
         "error: Trigger 'tr_sale2' of table 'sale' fires AFTER INSERT with ORDER 1, as trigger 'tr_sale' does"},
        {order, "CREATE TRIGGER tr_sale2 AFTER INSERT ORDER 1 ON sale FOR EACH ROW BEGIN UPDATE price SET v = v WHERE 1 = 0; END",
         "error: Trigger 'tr_sale2' of table 'sale' fires AFTER INSERT with ORDER 1"},
        {order, "CREATE TRIGGER tr_sale2 AFTER INSERT ORDER 2 ON sale FOR EACH ROW BEGIN UPDATE price SET v = v WHERE 1 = 0; END",
         ""},
        {order, "CREATE TRIGGER tr_sale3 BEFORE INSERT ON sale FOR EACH ROW BEGIN UPDATE price SET v = v WHERE 1 = 0; END", ""},
        {order, "CREATE TRIGGER tr_sale4 AFTER UPDATE ON sale FOR EACH ROW BEGIN UPDATE price SET v = v WHERE 1 = 0; END", ""},
        {order, "CREATE TRIGGER tr_sale5 AFTER UPDATE OF k ON sale FOR EACH ROW BEGIN UPDATE price SET v = v WHERE 1 = 0; END",
         "error: Trigger 'tr_sale5' of table 'sale' fires AFTER UPDATE OF with ORDER 1, as trigger 'tr_sale_q' does"},
        {order, "ALTER TRIGGER tr_sale2 AFTER INSERT ORDER 1 ON sale FOR EACH ROW BEGIN UPDATE price SET v = v WHERE 1 = 0; END",
         "error: Trigger 'tr_sale2' of table 'sale' fires AFTER INSERT with ORDER 1, as trigger 'tr_sale' does"},
        {order, "ALTER TRIGGER tr_sale2 AFTER INSERT ORDER 3 ON sale FOR EACH ROW BEGIN UPDATE price SET v = v WHERE 1 = 0; END",
         ""},
        {order, "ALTER TRIGGER tr_sale AFTER INSERT ON sale FOR EACH ROW BEGIN UPDATE price SET v = v WHERE 1 = 0; END", ""},
        {order, "SELECT count(*) FROM SYS.SYSTRIGGER WHERE trigger_name LIKE 'tr_sale%'", "5"},
    });
}

// Words of refusals: a window function over a named window is refused as one over a window of
// its own; a column's foreign key (REFERENCES) as the table's; a statement's failure names the
// trigger it fires, not another of its table that fails alike.
TEST_F(SqlAnywhereSemantics, RefusalsNameWhatFailed) {
    exec("CREATE TABLE bt (k integer NOT NULL, v integer NULL, PRIMARY KEY (k))");
    exec("CREATE TABLE bl (k integer NULL, note varchar(10) NULL)");
    exec("CREATE TRIGGER tr_bt_upd AFTER UPDATE OF v ON bt REFERENCING NEW AS n FOR EACH ROW BEGIN "
         "INSERT INTO bl ( k, note ) VALUES ( n.k, 'u' ); END");
    exec("CREATE TRIGGER tr_bt_ins AFTER INSERT ON bt REFERENCING NEW AS n FOR EACH ROW BEGIN "
         "INSERT INTO bl ( k, note ) VALUES ( n.k, 'i' ); END");
    exec("CREATE TRIGGER tr_bt_del AFTER DELETE ON bt REFERENCING OLD AS o FOR EACH ROW BEGIN "
         "INSERT INTO bl ( k, note ) VALUES ( o.k, 'd' ); END");
    // Inserted while the triggers still compile, so bt has a row for the UPDATE and DELETE cases.
    exec("INSERT INTO bt VALUES (1, 1)");
    // Deleting note breaks all three triggers at once. Each failure below must name the trigger
    // that the statement's own event fires.
    exec("ALTER TABLE bl DELETE note");
    const char* window = "Window functions: OVER a window named in the WINDOW clause (not served here)";
    // INSERT, UPDATE OF v and DELETE each fire only their own trigger, so each message names
    // tr_bt_ins, tr_bt_upd or tr_bt_del respectively, though all fail on the same column.
    check({
        {window, "SELECT k, SUM( k ) OVER w FROM typed WINDOW w AS ( ORDER BY k )", "refused: The window function SUM( ... ) OVER"},
        {window, "SELECT ROW_NUMBER() OVER ( w ) FROM typed WINDOW w AS ( ORDER BY k )",
         "refused: The window function ROW_NUMBER( ... ) OVER"},
        {"CREATE TABLE statement: a column constraint REFERENCES (not served here)",
         "CREATE TABLE fkc ( k integer NOT NULL, p integer NULL REFERENCES typed ( k ) ON DELETE CASCADE, PRIMARY KEY ( k ) )",
         "error: A foreign key on a column (REFERENCES) is not supported by the embedded server (add it with ALTER TABLE)"},
        {"Executing triggers: the operation that fired the trigger fails",
         "INSERT INTO bt VALUES (2, 2)", "error: Column 'note' not found in table 'bl' (named by trigger 'tr_bt_ins')"},
        {"Executing triggers", "UPDATE bt SET v = 3", "error: Column 'note' not found in table 'bl' (named by trigger 'tr_bt_upd')"},
        {"Executing triggers", "DELETE FROM bt", "error: Column 'note' not found in table 'bl' (named by trigger 'tr_bt_del')"},
    });
}

// The count of the server's edits of table texts lives in the database header (user_version),
// which another program may set to any value: with it at -1 or at its greatest value, a type
// change undone (a rollback, a failed statement) leaves the column as it was, '007' a text.
// "ROLLBACK statement": undoes all changes made to the database since the last COMMIT or ROLLBACK.
TEST_F(SqlAnywhereSemantics, AnUndoneTypeChangeIsUndoneWhateverTheHeaderHolds) {
    // Three header values: -1 and the two ends of a signed 32-bit int.
    for (const char* header : {"-1", "2147483647", "-2147483648"}) {
        // Marks each failure with the header value it ran under.
        SCOPED_TRACE(header);
        // hv is created afresh each round; the final DROP TABLE lets the next round create it
        // again.
        exec("CREATE TABLE hv (k integer NOT NULL, v varchar(5) NULL, PRIMARY KEY (k))");
        // The server's connection closes so SQLite alone can rewrite the header.
        conn.reset();
        {
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open(file.toUtf8().constData(), &db), SQLITE_OK);
            const std::string set = std::string("PRAGMA user_version = ") + header;
            ASSERT_EQ(sqlite3_exec(db, set.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
            sqlite3_close(db);
        }
        // The new connection opens the file with the rewritten header.
        conn = connect();
        const char* page = "ROLLBACK statement: undoes all changes since the last COMMIT or ROLLBACK";
        const char* failed = "ALTER TABLE statement: a conversion error leaves the table unchanged";
        // An explicit transaction, so the MODIFY and the insert that follows can both be rolled
        // back.
        conn->begin();
        // Within the transaction, v is an integer and '007' is stored as 7.
        check({
            {page, "ALTER TABLE hv MODIFY v integer", ""},
            {page, "INSERT INTO hv VALUES (1, '007')", ""},
            {page, "SELECT v FROM hv", "7"},
        });
        // After the rollback, v must be varchar again, so the same '007' stays text.
        conn->rollback();
        // After the rollback, '007' reads back as 007 and the catalogue says varchar. A MODIFY
        // that fails on 'x' also leaves v a text, so a later '007' keeps its zeros.
        check({
            {page, "INSERT INTO hv VALUES (2, '007')", ""},
            {page, "SELECT k, v FROM hv", "2|007"},
            {page, "SELECT coltype FROM SYS.SYSCOLUMNS WHERE tname = 'hv' AND cname = 'v'", "varchar"},
            {"", "INSERT INTO hv VALUES (3, 'x')", ""},
            {failed, "ALTER TABLE hv MODIFY v integer", "error: Cannot convert 'x' to a integer"},
            {failed, "INSERT INTO hv VALUES (4, '007')", ""},
            {failed, "SELECT k, v FROM hv ORDER BY k", "2|007\n3|x\n4|007"},
            {"", "DROP TABLE hv", ""},
        });
    }
}

// The user a connection logged in as, writes through a view, window functions and a labelled
// LOOP: each as documented, or refused in the server's words.
TEST_F(SqlAnywhereSemantics, UseridViewWritesWindowFunctionsAndLoopLabels) {
    // A plain view over typed, used as the target of INSERT, UPDATE and DELETE below.
    exec("CREATE VIEW v_typed AS SELECT k, s FROM typed");
    const char* view = "CREATE VIEW statement: a view name in place of a table name in UPDATE, INSERT and DELETE "
                       "(not served here)";
    const char* loop = "LOOP statement: [ statement-label : ] LOOP ... END LOOP [ statement-label ] (not served here)";
    // Each write through the view is refused, and typed keeps its two rows as they were. contains
    // ignores case, so "the statement 'LOOP'" in the trigger's message matches just as "The
    // statement 'LOOP'" does.
    check({
        {"CONNECTION_PROPERTY function [System]: the Userid connection property", "SELECT CONNECTION_PROPERTY( 'Userid' )",
         "DBA"},
        {"sa_conn_info system procedure: Userid",
         "SELECT Userid FROM sa_conn_info() WHERE Number = CONNECTION_PROPERTY( 'Number' )", "DBA"},
        {view, "INSERT INTO v_typed VALUES (9, 'x')", "refused: Writing rows through the view 'v_typed'"},
        {view, "UPDATE v_typed SET s = 'y' WHERE k = 1", "refused: Writing rows through the view 'v_typed'"},
        {view, "DELETE FROM v_typed WHERE k = 1", "refused: Writing rows through the view 'v_typed'"},
        {view, "SELECT k, s FROM typed ORDER BY k", "1|010\n2|<null>"},
        {"SUM function [Aggregate]: SUM( expression ) OVER ( window ) (not served here)",
         "SELECT k, SUM( k ) OVER ( ORDER BY k ) FROM typed", "refused: The window function SUM( ... ) OVER"},
        {"Window functions (not served here)", "SELECT ROW_NUMBER() OVER ( ORDER BY k ) FROM typed",
         "refused: The window function ROW_NUMBER( ... ) OVER"},
        {loop,
         "CREATE FUNCTION lp ( n integer ) RETURNS integer BEGIN lbl: LOOP SET n = n - 1; IF n <= 0 THEN LEAVE lbl; "
         "END IF; END LOOP lbl; RETURN n; END",
         "refused: The statement 'LOOP'"},
        {loop,
         "CREATE TRIGGER tr_lp AFTER INSERT ON typed FOR EACH ROW BEGIN lbl: LOOP LEAVE lbl; END LOOP lbl; END",
         "refused: the statement 'LOOP'"},
    });
}

}  // namespace
