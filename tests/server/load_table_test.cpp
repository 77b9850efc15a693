/*
 * Runs LOAD TABLE end to end through a server::Connection on a fresh database in a temporary
 * drive, where the Windows paths given to writeFile map under the drive root. Each test creates
 * its table, writes a data file, loads it with one fixed clause, then reads the rows back with
 * SELECT. The tests cover field parsing, CP949 and large files, empty fields per column, refusals
 * that report their line and leave the table as it was, checks equal to those of INSERT, and which
 * paths and file types may be read.
 */
#include "server/server.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Starts with the quote that closes the path literal, then sets quotes on, escapes on, strip off
// and a comma delimiter; load() puts the path between its opening quote and this.
const char* kLoadClause = "' format 'ascii' quotes on escapes on strip off delimited by ',' ";

class LoadTable : public ::testing::Test {
protected:
    // Each test gets its own database file under the drive root and a connection as dba with the
    // password it was created with.
    void SetUp() override {
        file_ = drive_.root() + "/load.db";
        server::createDatabase(file_, "pw-load");
        conn_ = server::Connection::connect(file_, "dba", "pw-load");
    }
    server::Result exec(const QString& sql) { return conn_->execute(sql); }
    server::Result load(const QString& table, const QString& windowsPath) {
        return exec("load table " + table + " from '" + windowsPath + kLoadClause);
    }
    QList<QVariantList> rows(const QString& sql) { return exec(sql).rows; }

    testing_support::TempDrive drive_;
    QString file_;
    std::unique_ptr<server::Connection> conn_;
};

TEST_F(LoadTable, FixtureFileLoadsFieldByField) {
    exec("CREATE TABLE \"DBA\".\"post\" (p_no integer NOT NULL, p_name varchar(40) NULL, "
         "p_memo varchar(40) NULL, p_amt numeric(10,2) NULL, PRIMARY KEY (p_no))");
    // Row 2 mixes a single-quoted field, an escaped backslash and \x41, and a number with blanks
    // around it; row 3 ends in an empty field.
    drive_.writeFile("c:\\tavix\\db\\data\\post.dat",
                     "1,\"Seoul, Jung-gu\",\"say \"\"hi\"\"\",10.5\n"
                     "2,'it''s',c:\\\\tmp\\x41,  7  \r\n"
                     "3,  trailing blanks kept  ,\"  quoted blanks  \",\n"
                     "4,홍길동,\"서울, 중구\",0\n");
    const server::Result r = load("DBA.post", "c:\\tavix\\db\\data\\post.dat");
    EXPECT_EQ(r.rowsAffected, 4);
    const auto got = rows("SELECT p_no, p_name, p_memo, p_amt FROM post ORDER BY p_no");
    ASSERT_EQ(got.size(), 4);
    EXPECT_EQ(got[0][1].toString(), "Seoul, Jung-gu");
    EXPECT_EQ(got[0][2].toString(), "say \"hi\"");
    EXPECT_DOUBLE_EQ(got[0][3].toDouble(), 10.5);
    EXPECT_EQ(got[1][1].toString(), "it's");
    EXPECT_EQ(got[1][2].toString(), "c:\\tmpA");
    // The blanks around 7, including the trailing ones STRIP OFF keeps, do not stop it converting
    // to a number.
    EXPECT_DOUBLE_EQ(got[1][3].toDouble(), 7);
    // QUOTES ON takes the leading blanks of an unquoted field; STRIP OFF keeps its trailing ones.
    EXPECT_EQ(got[2][1].toString(), "trailing blanks kept  ");
    EXPECT_EQ(got[2][2].toString(), "  quoted blanks  ");
    // The empty last field of row 3 becomes NULL in the nullable numeric column.
    EXPECT_TRUE(got[2][3].isNull());
    EXPECT_EQ(got[3][1].toString(), QString::fromUtf8("홍길동"));
    EXPECT_EQ(got[3][2].toString(), QString::fromUtf8("서울, 중구"));
}

TEST_F(LoadTable, Cp949FileIsReadAsKorean) {
    exec("CREATE TABLE \"DBA\".\"sang\" (s_code varchar(5) NOT NULL, s_name varchar(40) NULL, "
         "PRIMARY KEY (s_code))");
    // "A00,콜레라" in the Korean code page.
    drive_.writeFile("C:\\Tavix\\Db\\Data\\sang.dat", QByteArray("A00,\"\xC4\xDD\xB7\xB9\xB6\xF3\"\n"));
    load("sang", "c:\\tavix\\db\\data\\sang.dat");
    EXPECT_EQ(rows("SELECT s_name FROM sang").value(0).value(0).toString(), QString::fromUtf8("콜레라"));
}

// A file larger than the reader's piece (1 MB), in the Korean code page: rows, double-byte
// characters and a quoted line end fall across the pieces' edges and load exactly.
TEST_F(LoadTable, LargeCp949FileLoadsExactlyAcrossItsPieces) {
    exec("CREATE TABLE \"DBA\".\"big\" (b_no integer NOT NULL, b_name varchar(80) NULL, PRIMARY KEY (b_no))");
    const QByteArray word("\xC4\xDD\xB7\xB9\xB6\xF3");  // "콜레라"
    QByteArray file;
    QStringList expected;
    for (int i = 0; i < 70000; ++i) {
        // Row i holds the word i % 7 times and then i, and every 997th name holds a quoted line
        // end, so rows vary in length and the piece edges fall at varied places.
        QByteArray name = word.repeated(i % 7) + QByteArray::number(i);
        QString text = QString::fromUtf8("콜레라").repeated(i % 7) + QString::number(i);
        if (i % 997 == 0) {
            name += "\nx";
            text += "\nx";
        }
        file += QByteArray::number(i) + ",\"" + name + "\"\n";
        expected << text;
    }
    // More than 2 MiB, so the file spans at least two of the 1 MB pieces.
    ASSERT_GT(file.size(), 1 << 21);
    drive_.writeFile("c:\\tavix\\db\\data\\big.dat", file);
    EXPECT_EQ(load("big", "c:\\tavix\\db\\data\\big.dat").rowsAffected, 70000);
    const auto got = rows("SELECT b_name FROM big ORDER BY b_no");
    ASSERT_EQ(got.size(), 70000);
    // Mismatches are counted so a fault gives one failure, not thousands.
    int wrong = 0;
    for (int i = 0; i < 70000; ++i) wrong += got[i][0].toString() != expected[i];
    EXPECT_EQ(wrong, 0);
}

TEST_F(LoadTable, EmptyFieldsFollowTheColumn) {
    exec("CREATE TABLE \"DBA\".\"vcode\" (bvc_seq smallint NOT NULL DEFAULT autoincrement, "
         "bvc_code varchar(5) NOT NULL, bvc_name varchar(20) NULL, bvc_rate integer NOT NULL, "
         "bvc_note varchar(10) NOT NULL, PRIMARY KEY (bvc_seq))");
    // Row 1 is empty but for the code; row 2 gives seq 7 and a quoted empty name; row 3 leaves seq
    // empty again.
    drive_.writeFile("c:\\tavix\\db\\data\\vcode.dat", ",V001,,,\n7,V002,\"\",5,x\n,V003,n,1,y\n");
    load("vcode", "c:\\tavix\\db\\data\\vcode.dat");
    const auto got = rows("SELECT bvc_seq, bvc_code, bvc_name, bvc_rate, bvc_note FROM vcode ORDER BY bvc_code");
    ASSERT_EQ(got.size(), 3);
    // Autoincrement filled as by an INSERT; nullable empty is NULL; NOT NULL gets 0 and ''.
    EXPECT_EQ(got[0][0].toInt(), 1);
    EXPECT_TRUE(got[0][2].isNull());
    EXPECT_EQ(got[0][3].toInt(), 0);
    EXPECT_EQ(got[0][4].toString(), "");
    EXPECT_FALSE(got[0][4].isNull());
    EXPECT_EQ(got[1][0].toInt(), 7);
    EXPECT_EQ(got[1][2].toString(), "");  // a quoted empty field is an empty text
    EXPECT_FALSE(got[1][2].isNull());
    // The empty seq of the third row takes 8, one past the 7 loaded in row 2.
    EXPECT_EQ(got[2][0].toInt(), 8);
}

struct BadFile {
    const char* name;
    const char* content;
    const char* messagePart;
};

class LoadTableRefusal : public LoadTable, public ::testing::WithParamInterface<BadFile> {};

TEST_P(LoadTableRefusal, BadLineFailsTheLoadAndKeepsTheTable) {
    exec("CREATE TABLE \"DBA\".\"ypharm\" (y_code varchar(4) NOT NULL, y_qty smallint NULL, "
         "y_name varchar(10) NULL, PRIMARY KEY (y_code))");
    // The kept row lets each case check that a refused load adds nothing, and gives the
    // duplicate-of-a-kept-row case its key.
    exec("INSERT INTO ypharm VALUES ('OLD', 1, 'kept')");
    drive_.writeFile("c:\\tavix\\db\\data\\ypharm.dat", GetParam().content);
    try {
        load("ypharm", "c:\\tavix\\db\\data\\ypharm.dat");
        FAIL() << "the load was accepted";
    } catch (const server::Error& e) {
        EXPECT_TRUE(e.message().contains(GetParam().messagePart)) << e.message().toStdString();
    }
    const auto got = rows("SELECT y_code, y_name FROM ypharm");
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0][0].toString(), "OLD");
}

INSTANTIATE_TEST_SUITE_P(
    Lines, LoadTableRefusal,
    ::testing::Values(
        BadFile{"too few fields", "A1,1,a\nA2,2\n", "line 2"},
        BadFile{"too many fields", "A1,1,a,extra\n", "line 1"},
        BadFile{"duplicate key", "A1,1,a\nA2,2,b\nA1,3,c\n", "line 3"},
        BadFile{"duplicate of a kept row", "OLD,1,x\n", "line 1"},
        BadFile{"not a number", "A1,x1,a\n", "line 1"},
        BadFile{"smallint out of range", "A1,40000,a\n", "line 1"},
        BadFile{"too long for the column", "A12345,1,a\n", "line 1"},
        BadFile{"open quote", "A1,1,\"never closed\nA2,2,b\n", "line 1"}),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores, so every other character of
        // the case name becomes '_'.
        std::string n = info.param.name;
        for (char& c : n)
            if (!isalnum(static_cast<unsigned char>(c))) c = '_';
        return n;
    });

TEST_F(LoadTable, WidthsAndRangesAreThoseOfAnInsert) {
    // The loader applies the table's checks itself; an INSERT is the reference.
    exec("CREATE TABLE \"DBA\".\"w\" (k varchar(4) NOT NULL, n tinyint NULL, r numeric(5,1) NULL)");
    // Each case is tried as an INSERT and as a one-line load; the test asserts only that both
    // accept or both refuse, for text width with Korean characters and for tinyint values 255, 256
    // and -1.
    struct Case { QByteArray line; QString insert; };
    const QList<Case> cases = {
        {"가나,255,1.5\n", QString::fromUtf8("INSERT INTO w VALUES ('가나', 255, 1.5)")},
        {"가나a,1,1\n", QString::fromUtf8("INSERT INTO w VALUES ('가나a', 1, 1)")},
        {"abcd,1,1\n", "INSERT INTO w VALUES ('abcd', 1, 1)"},
        {"abcde,1,1\n", "INSERT INTO w VALUES ('abcde', 1, 1)"},
        {"ab,256,1\n", "INSERT INTO w VALUES ('ab', 256, 1)"},
        {"ab,-1,1\n", "INSERT INTO w VALUES ('ab', -1, 1)"},
    };
    for (const Case& c : cases) {
        // The table is emptied before each attempt so neither sees rows left by the other.
        exec("DELETE FROM w");
        bool insertOk = true, loadOk = true;
        try { exec(c.insert); } catch (const server::Error&) { insertOk = false; }
        exec("DELETE FROM w");
        drive_.writeFile("c:\\tavix\\db\\data\\w.dat", c.line);
        try { load("w", "c:\\tavix\\db\\data\\w.dat"); } catch (const server::Error&) { loadOk = false; }
        EXPECT_EQ(loadOk, insertOk) << c.line.toStdString();
    }
    // Plain inserts after a load still meet every check.
    EXPECT_THROW(exec("INSERT INTO w VALUES ('abcdef', 1, 1)"), server::Error);
}

TEST_F(LoadTable, MissingFileAndTableAreErrors) {
    exec("CREATE TABLE \"DBA\".\"dur\" (d_code varchar(9) NOT NULL)");
    // The file is not written yet, so only its absence fails this load; then it is written and
    // only the table name is wrong.
    EXPECT_THROW(load("dur", "c:\\tavix\\db\\data\\dur.dat"), server::Error);
    drive_.writeFile("c:\\tavix\\db\\data\\dur.dat", "x\n");
    EXPECT_THROW(load("nosuchtable", "c:\\tavix\\db\\data\\dur.dat"), server::Error);
}

TEST_F(LoadTable, PathOutsideTheDriveStaysUnderIt) {
    exec("CREATE TABLE \"DBA\".\"dur\" (d_code varchar(20) NOT NULL)");
    drive_.writeFile("c:\\dur.dat", "under the drive\n");
    load("dur", "c:\\tavix\\..\\..\\..\\dur.dat");
    EXPECT_EQ(rows("SELECT d_code FROM dur").value(0).value(0).toString(), "under the drive");
}

}  // namespace

// LOAD TABLE takes what INSERT takes and reads only regular files of the drive folder; each
// refused case leaves the table as it was.
TEST_F(LoadTable, FilesAndValuesInsertWouldRefuseAreRefusedWithTheirLine) {
    exec("CREATE TABLE \"DBA\".\"cases\" (c_no integer NOT NULL, c_name varchar(20) NULL, "
         "c_amt numeric(10,2) NULL, c_when datetime NULL, PRIMARY KEY (c_no))");
    exec("INSERT INTO cases VALUES (99, 'kept', 1, '2011-10-01 09:00:00')");
    // A file outside the drive folder is reached through a link in the data folder; a second link
    // points at a file inside, and a FIFO stands beside them.
    QTemporaryDir outside;
    QFile secret(outside.filePath("secret.dat"));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("1,outside,1,\n");
    secret.close();
    const QString data = drive_.root() + "/tavix/db/data/";
    QDir().mkpath(data);
    ASSERT_TRUE(QFile::link(secret.fileName(), data + "link_out.dat"));
    drive_.writeFile("c:\\tavix\\db\\data\\inside.dat", "1,inside,1,\n");
    ASSERT_TRUE(QFile::link(data + "inside.dat", data + "link_in.dat"));
    ASSERT_EQ(mkfifo((data + "fifo.dat").toUtf8().constData(), 0600), 0);

    struct Case {
        const char* name;
        const char* file;      // under the data folder; written when content is given
        const char* content;
        // Messages beginning with -- are refusals of the file itself; the others name the value,
        // column and line.
        const char* error;     // empty: loaded
    } cases[] = {
        {"a link out of the drive folder", "link_out.dat", nullptr, "-- it lies outside the server's drive folder"},
        {"a FIFO", "fifo.dat", nullptr, "-- not a regular file"},
        {"a folder", "", nullptr, "-- not a regular file"},
        {"a fraction in an integer column", "frac.dat", "1,a,1,\n3.7,b,1,\n", "Cannot convert '3.7' to a integer (column c_no) (line 2"},
        {"hexadecimal", "hex.dat", "0x10,a,1,\n", "Cannot convert '0x10' to a integer (column c_no) (line 1"},
        {"infinity", "inf.dat", "1,a,inf,\n", "Cannot convert 'inf' to a numeric (column c_amt) (line 1"},
        {"a NUL byte in a text", "zero.dat", "1,a\\x00b,1,\n", "Cannot convert a text with a NUL byte (column 'c_name') (line 1"},
        {"not a date", "date.dat", "1,a,1,2011-10-01\n2,b,1,notadate\n", "Cannot convert 'notadate' to a datetime (column c_when) (line 2"},
        {"a whole number written as a decimal", "whole.dat", "3.0,a,1,\n", ""},
        {"a link inside the drive folder", "link_in.dat", nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The text \x00 is swapped for a real NUL byte before writing, so the file holds the raw
        // byte rather than an escape.
        if (c.content) drive_.writeFile(QStringLiteral("c:\\tavix\\db\\data\\") + c.file, QByteArray(c.content).replace("\\x00", QByteArray(1, '\0')));
        // An empty file name gives the data folder itself, which is the folder case.
        const QString path = QStringLiteral("c:\\tavix\\db\\data\\") + c.file;
        QString error;
        try {
            load("cases", path);
        } catch (const server::Error& e) {
            error = e.message();
        }
        if (*c.error) {
            EXPECT_TRUE(error.contains(QString::fromUtf8(c.error))) << error.toStdString();
            // A refused row is the row's fault, not the file's.
            if (!QByteArray(c.error).startsWith("--")) {
                // A row error must not be reported as a failure to access the file.
                EXPECT_FALSE(error.startsWith("Cannot access file")) << error.toStdString();
            }
            EXPECT_EQ(exec("SELECT count(*) FROM cases").rows[0][0].toInt(), 1);
        } else {
            EXPECT_TRUE(error.isEmpty()) << error.toStdString();
            // Loaded rows are removed so the next case can use key 1 or 3 again.
            exec("DELETE FROM cases WHERE c_no <> 99");
        }
    }
    // INSERT refuses the same values.
    for (const char* v : {"'3.7'", "'0x10'"}) {
        // The values are given as quoted text, as the loader reads them from the file.
        EXPECT_THROW(exec(QStringLiteral("INSERT INTO cases (c_no) VALUES (%1)").arg(v)), server::Error) << v;
    }
    EXPECT_THROW(exec("INSERT INTO cases (c_no, c_when) VALUES (5, 'notadate')"), server::Error);
}
