#include "form/task_frame.h"

#include "platform/drive.h"
#include "shell/runner.h"
#include "support/site_form.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>

using testing_support::Site;

namespace {

const form::TableDef kNotes{"notes",
                              "CREATE TABLE \"DBA\".\"notes\" (\n"
                              " \"nt_id\" smallint NOT NULL,\n"
                              " \"nt_text\" varchar(20) NULL,\n"
                              " \"nt_new\" varchar(5) NULL DEFAULT '',\n"
                              " PRIMARY KEY (\"nt_id\")\n"
                              ")"};

struct Frame : ::testing::Test {
    Site site;
    form::TForm1& f = site.f();
    bool rule(bool (*r)(form::TForm1&, db::Query&, const form::TableDef&),
              const form::TableDef& t = kNotes) {
        form::TableListScope list(f);
        return r(f, f.qry_Field, t);
    }
};

TEST_F(Frame, StatementLeavesTheQueryClosedAndClearedEvenWhenItFails) {
    f.qry_Field.add("left over");
    {
        form::Statement s(f.qry_Field, "SELECT * FROM patient");
        EXPECT_EQ(f.qry_Field.text(), "SELECT * FROM patient");
        EXPECT_FALSE(s.open().eof());
    }
    EXPECT_FALSE(f.qry_Field.active());
    EXPECT_TRUE(f.qry_Field.SQL.isEmpty());

    EXPECT_THROW(form::exec(f.qry_Field, "SELECT * FROM no_such_table"), db::Error);
    EXPECT_TRUE(f.qry_Field.SQL.isEmpty());
    EXPECT_FALSE(form::guarded(f.qry_Field, "drop table no_such_table"));
    EXPECT_TRUE(f.qry_Field.SQL.isEmpty());
    EXPECT_TRUE(form::guarded(f.qry_Field, "update patient set pat_old = 'b'"));
}

TEST_F(Frame, TableListLivesForTheTaskOnly) {
    {
        form::TableListScope list(f);
        EXPECT_TRUE(f.TableList.contains("DBA.patient"));
    }
    EXPECT_TRUE(f.TableList.isEmpty());
}

TEST_F(Frame, MissingOrEmptyCreatesAMissingTable) {
    EXPECT_TRUE(rule(form::missingOrEmpty));
    EXPECT_EQ(site.columns("notes"), (QStringList{"nt_id", "nt_text", "nt_new"}));
}

// A run stopped between the drop of an empty table and its making again (here the server fails
// the create, as a killed program's statements never arrive) leaves the table as it was, for
// each rule that makes a table again; the next run makes it.
TEST_F(Frame, AStopBetweenDropAndCreateLeavesTheTable) {
    for (auto r : {form::missingOrEmpty, form::missing}) {
        site.run("CREATE TABLE \"DBA\".\"notes\" (\"nt_id\" smallint NOT NULL, PRIMARY KEY (\"nt_id\"))");
        const form::TableDef wrongCase{"NOTES", kNotes.create};   // looks missing to the table list
        server::setFaultHook([](const QString& sql) {
            return sql.startsWith("CREATE TABLE") ? server::Fault::IoError : server::Fault::None;
        });
        EXPECT_THROW(rule(r, wrongCase), db::Error);
        server::setFaultHook({});
        EXPECT_EQ(site.columns("notes"), QStringList{"nt_id"});
        EXPECT_TRUE(rule(r, wrongCase));
        EXPECT_EQ(site.columns("notes"), (QStringList{"nt_id", "nt_text", "nt_new"}));
        site.run("DROP TABLE notes");
    }
}

// An empty table takes the task's shape whatever columns it has; only while an older release is
// started again does one with a column the shape lacks or a wider one (a later release's) keep
// its shape, and it gets the after-steps (here its index) all the same. A column the
// catalogues of that release or older ones add or modify is no sign of a later shape: a run in
// release order dropped or narrowed it.
TEST_F(Frame, MissingOrEmptyKeepsALaterShapeOnlyWhileAnOlderReleaseRunsAgain) {
    form::TableDef t = kNotes;
    t.after = {"create index notes_idx on \"DBA\".\"notes\"(nt_text)"};
    const QSet<QString> catalogue = {"notes.nt_old", "notes.nt_new"};
    const struct {
        const char* what;
        const char* columns;
        bool again;
        bool rebuilt;
    } cases[] = {
            {"an older shape", "\"nt_id\" smallint NOT NULL, \"nt_text\" char(1) NULL", false, true},
            {"a column since dropped", "\"nt_id\" smallint NOT NULL, \"nt_extra\" char(1) NULL", false, true},
            {"a wider shape in a run in order", "\"nt_id\" smallint NOT NULL, \"nt_text\" varchar(20) NULL, "
                                                "\"nt_new\" varchar(5) NULL, \"nt_later\" varchar(9) NULL", false, true},
            {"the same columns in other letters, again", "\"NT_ID\" smallint NOT NULL, \"Nt_Text\" char(1) NULL, "
                                                         "\"nt_new\" char(1) NULL", true, true},
            {"an older shape, again", "\"nt_id\" smallint NOT NULL", true, true},
            {"a site's own table, again", "\"nt_id\" smallint NOT NULL, \"nt_extra\" char(1) NULL", true, true},
            {"a catalogue's column, again", "\"nt_id\" smallint NOT NULL, \"NT_OLD\" char(1) NULL", true, true},
            {"a column a later release widened, again", "\"nt_id\" smallint NOT NULL, \"nt_text\" varchar(40) NULL, "
                                                        "\"nt_new\" varchar(5) NULL", true, false},
            {"the same widths, again", "\"nt_id\" smallint NOT NULL, \"nt_text\" varchar(20) NULL, "
                                       "\"nt_new\" varchar(5) NULL", true, true},
            {"a column a catalogue widened, again", "\"nt_id\" smallint NOT NULL, \"nt_text\" varchar(20) NULL, "
                                                   "\"nt_new\" varchar(9) NULL", true, true},
            {"a later shape, again", "\"nt_id\" smallint NOT NULL, \"nt_text\" char(1) NULL, \"nt_later\" char(1) NULL",
             true, false},
            {"a later shape with a catalogue's column, again", "\"nt_id\" smallint NOT NULL, \"nt_text\" char(1) NULL, "
                                                                "\"nt_old\" char(1) NULL, \"nt_later\" char(1) NULL",
             true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<form::OlderReleaseAgain> again;
        if (c.again) again.emplace(catalogue);
        site.run(QStringLiteral("CREATE TABLE \"DBA\".\"notes\" (%1, PRIMARY KEY (\"nt_id\"))").arg(c.columns));
        const QStringList before = site.columns("notes");
        const int mark = site.mark();
        EXPECT_EQ(rule(form::missingOrEmpty, t), c.rebuilt);
        if (c.rebuilt) {
            EXPECT_EQ(site.columns("notes"), (QStringList{"nt_id", "nt_text", "nt_new"}));
        } else {
            EXPECT_EQ(site.columns("notes"), before);
            for (const QString& sql : site.sent(mark)) {
                EXPECT_FALSE(sql.contains("drop", Qt::CaseInsensitive)) << sql.toStdString();
                EXPECT_FALSE(sql.contains("create table", Qt::CaseInsensitive)) << sql.toStdString();
            }
        }
        EXPECT_EQ(site.rows("SELECT iname FROM sysindexes WHERE tname = 'notes' AND iname = 'notes_idx'").size(), 1);
        site.run("DROP TABLE notes");
    }
    EXPECT_FALSE(form::OlderReleaseAgain::active());
}

// The column names of the create texts the tasks write: quoted or not, types with sizes and
// defaults holding commas or parentheses, the key and foreign keys after the columns.
TEST(CreateTextColumns, NamesEveryColumnAndNothingElse) {
    EXPECT_EQ(form::createTextColumns(kNotes.create), (QStringList{"nt_id", "nt_text", "nt_new"}));
    EXPECT_EQ(form::createTextColumns("create table DBA.opentime (xot_date char(8) NOT NULL, "
                                      "xot_stime varchar(5) NULL, xot_etime varchar(5) NULL, PRIMARY KEY (xot_date))"),
              (QStringList{"xot_date", "xot_stime", "xot_etime"}));
    EXPECT_EQ(form::createTextColumns("CREATE GLOBAL TEMPORARY TABLE \"DBA\".\"tmp\" (\"a\" numeric(10,2) NULL "
                                      "DEFAULT 0, \"b,c\" varchar(3) DEFAULT 'x,(y', b2 char(1), CONSTRAINT k "
                                      "UNIQUE (a), FOREIGN KEY (a) REFERENCES p (a), CHECK (a > 0)) "
                                      "ON COMMIT PRESERVE ROWS"),
              (QStringList{"a", "b,c", "b2"}));
    EXPECT_THROW(form::createTextColumns("drop table notes"), std::logic_error);
}

TEST_F(Frame, MissingOrEmptyLeavesATableWithRowsAlone) {
    site.run("CREATE TABLE \"DBA\".\"notes\" (\"nt_id\" smallint NOT NULL, \"nt_extra\" char(1) NULL, PRIMARY KEY (\"nt_id\"))");
    site.run("INSERT INTO notes VALUES (1, 'a')");
    const int mark = site.mark();
    EXPECT_FALSE(rule(form::missingOrEmpty));
    EXPECT_EQ(site.columns("notes"), (QStringList{"nt_id", "nt_extra"}));
    EXPECT_EQ(site.rows("SELECT nt_id, nt_extra FROM notes"), QStringList{"1|a"});
    for (const QString& sql : site.sent(mark)) {
        EXPECT_FALSE(sql.contains("drop", Qt::CaseInsensitive)) << sql.toStdString();
        EXPECT_FALSE(sql.contains("create", Qt::CaseInsensitive)) << sql.toStdString();
    }
}

// The list compares names exactly while the server does not: a table stored in other letters
// looks missing. When it holds rows it is an existing table: nothing is sent for it and the
// rule answers "left alone", so neither the frame's after-steps nor the caller's create-branch
// follow-ups reach it.
TEST_F(Frame, MissingRulesLeaveATableWithRowsInOtherLettersAlone) {
    form::TableDef t = kNotes;
    t.after = {"insert into notes (nt_id) values (0)",
               "create index notes_idx on \"DBA\".\"notes\"(nt_text)"};
    for (auto r : {form::missingOrEmpty, form::missing}) {
        site.run("CREATE TABLE \"DBA\".\"Notes\" (\"nt_id\" smallint NOT NULL, PRIMARY KEY (\"nt_id\"))");
        site.run("INSERT INTO Notes VALUES (7)");
        const int mark = site.mark();
        EXPECT_FALSE(rule(r, t));
        EXPECT_EQ(site.sent(mark), QStringList{"SELECT TOP 1 * FROM notes"});
        EXPECT_EQ(site.rows("SELECT nt_id FROM notes"), QStringList{"7"});
        site.run("DROP TABLE Notes");
    }
}

TEST_F(Frame, MissingRulesRebuildAnEmptyTableInOtherLetters) {
    site.run("CREATE TABLE \"DBA\".\"Notes\" (\"nt_id\" smallint NOT NULL, PRIMARY KEY (\"nt_id\"))");
    EXPECT_TRUE(rule(form::missingOrEmpty));
    EXPECT_EQ(site.columns("notes"), (QStringList{"nt_id", "nt_text", "nt_new"}));
}

TEST_F(Frame, AfterStepsSharingTheCreatesGuardAreSkippedWhenTheCreateFails) {
    form::TableDef t = kNotes;
    // The key names a column the table lacks: the create is refused, not failed.
    t.create = "CREATE TABLE \"DBA\".\"notes\" (\"nt_id\" smallint NOT NULL, PRIMARY KEY (\"nt_no\"))";
    t.after = {"create index notes_idx on \"DBA\".\"notes\"(nt_text)"};
    t.afterNeedsCreate = true;
    const int mark = site.mark();
    EXPECT_TRUE(rule(form::missingOrEmpty, t));
    EXPECT_FALSE(site.sent(mark).contains(t.after[0]));
    t.afterNeedsCreate = false;
    const int again = site.mark();
    rule(form::missingOrEmpty, t);
    EXPECT_TRUE(site.sent(again).contains(t.after[0]));
}

// A create the server cannot parse is no refusal: the run ends at it, its after-steps unsent.
TEST_F(Frame, ACreateTheServerCannotParseEndsTheRun) {
    form::TableDef t = kNotes;
    t.create = "CREATE TABLE \"DBA\".\"notes\" (\"nt_id\" nosuchtype NOT NULL)";
    t.after = {"create index notes_idx on \"DBA\".\"notes\"(nt_text)"};
    const int mark = site.mark();
    EXPECT_THROW(rule(form::missingOrEmpty, t), db::Error);
    EXPECT_FALSE(site.sent(mark).contains(t.after[0]));
}

// The tasks whose create branch did harm to a table with rows stored in other letters: the
// task box run through the runner must leave the table, its rows and its neighbours as they were.
TEST(FrameTasks, TablesWithRowsInOtherLettersGetNoCreateStepsOrFollowUps) {
    struct Case {
        const char* what;
        const char* box;
        const char* table;
        const char* setup;
        const char* check;   // a query whose rows must not change
        const char* never;   // a text no statement sent may contain
    };
    const Case cases[] = {
        {"after-insert", "chkBaseLast", "lastcode",
         "create table \"DBA\".\"LASTCODE\" (blc_scode varchar(10) NULL, blc_ycode varchar(10) NULL, "
         "blc_jcode varchar(10) NULL);\n"
         "insert into LASTCODE values ('S1', 'Y1', 'J1');",
         "select blc_scode, blc_ycode, blc_jcode from lastcode", "insert into lastcode"},
        {"after-foreign-key", "chkPatPast", "patient_chhistory",
         "create table \"DBA\".\"patient\" (bpt_ptno varchar(15) NOT NULL, PRIMARY KEY (bpt_ptno));\n"
         "insert into patient values ('P1');\n"
         "create table \"DBA\".\"Patient_Chhistory\" (rph_ptno varchar(15) NOT NULL, PRIMARY KEY (rph_ptno));\n"
         "insert into Patient_Chhistory values ('P9');",
         "select rph_ptno from patient_chhistory", "patient_fk"},
        {"caller follow-up", "chkPayment00", "payment00",
         "create table \"DBA\".\"payment\" (ppt_regno integer NOT NULL, PRIMARY KEY (ppt_regno));\n"
         "create table \"DBA\".\"Payment00\" (ppt_regno integer NOT NULL, PRIMARY KEY (ppt_regno));\n"
         "insert into Payment00 values (1);",
         "select ppt_regno from payment00", "ppt_chkjib"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::SiteForm site;
        site.script(QString::fromUtf8(c.setup));
        const QStringList before = site.rows(c.check);
        const QStringList payment = site.columns("payment");
        const int mark = site.mark();
        site.f().setChecked("ChkOne", true);
        site.f().setChecked(c.box, true);
        shell::btnAddTable2008Click(site.f());
        EXPECT_EQ(site.rows(c.check), before);
        EXPECT_EQ(site.columns("payment"), payment);
        for (const QString& sql : site.sent(mark)) {
            EXPECT_FALSE(sql.contains(c.never, Qt::CaseInsensitive)) << sql.toStdString();
            const bool schema = sql.startsWith("create", Qt::CaseInsensitive) || sql.startsWith("drop", Qt::CaseInsensitive);
            EXPECT_FALSE(schema && sql.contains(c.table, Qt::CaseInsensitive)) << sql.toStdString();
        }
    }
}

TEST_F(Frame, MissingRuleLeavesAnEmptyTableAlone) {
    site.run("CREATE TABLE \"DBA\".\"notes\" (\"nt_id\" smallint NOT NULL, PRIMARY KEY (\"nt_id\"))");
    EXPECT_FALSE(rule(form::missing));
    EXPECT_EQ(site.columns("notes"), QStringList{"nt_id"});
}

TEST_F(Frame, TableListedOnlyWithItsOwnerIsFound) {
    site.run("CREATE TABLE \"DBA\".\"notes\" (\"nt_id\" smallint NOT NULL, PRIMARY KEY (\"nt_id\"))");
    site.run("INSERT INTO notes VALUES (1)");
    f.TableList = QStringList{"DBA.notes"};
    EXPECT_FALSE(form::missingOrEmpty(f, f.qry_Field, kNotes));
    f.TableList = QStringList{"notes"};
    EXPECT_FALSE(form::missingOrEmpty(f, f.qry_Field, kNotes));
}

TEST_F(Frame, EveryRunDropsAndCreatesAnExistingTable) {
    rule(form::missingOrEmpty);
    site.run("INSERT INTO notes (nt_id) VALUES (1)");
    const int mark = site.mark();
    {
        form::TableListScope list(f);
        form::everyRun(f, f.qry_Field, kNotes);
    }
    const QStringList sent = site.sent(mark);
    EXPECT_TRUE(sent.contains("drop table notes"));
    EXPECT_TRUE(sent.contains(kNotes.create));
}

TEST_F(Frame, AForeignKeyToAMissingTableLeavesTheTableWithoutIt) {
    form::TableDef t = kNotes;
    t.after = {"alter table notes add foreign key notes_fk (nt_id) references \"DBA\".\"nowhere\" (nw_id) "
               "on update cascade on delete cascade",
               "create index notes_idx on \"DBA\".\"notes\"(nt_text)"};
    EXPECT_TRUE(rule(form::missingOrEmpty, t));
    EXPECT_TRUE(site.hasTable("notes"));
    site.run("INSERT INTO notes (nt_id) VALUES (5)");   // no key to a missing parent holds it back
    f.Tbl_chk.tableName = "notes";
    f.Tbl_chk.open();
    EXPECT_TRUE(f.Tbl_chk.indexNames().contains("notes_idx"));
    f.Tbl_chk.close();
}

TEST_F(Frame, LoadClauseKeepsItsTrailingBlank) {
    EXPECT_EQ(form::loadClause("c_susin", "c:\\tavix\\db\\data\\c_susin.dat"),
              "load table c_susin from 'c:\\tavix\\db\\data\\c_susin.dat' format 'ascii' quotes on "
              "escapes on strip off delimited by ',' ");
}

TEST_F(Frame, ReloadWithoutItsFileWarnsAndLeavesTheTable) {
    site.run(kNotes.create);
    site.run("INSERT INTO notes (nt_id, nt_text) VALUES (1, 'kept')");
    const int mark = site.mark();
    EXPECT_FALSE(form::reloadDataFile(f, f.qry_Field, kNotes, "notes.dat", "notes.dat 파일이 없습니다."));
    ASSERT_EQ(site.ui.boxes.size(), 1u);
    EXPECT_EQ(site.ui.boxes[0].type, platform::MsgType::Warning);
    EXPECT_EQ(site.ui.boxes[0].text, "notes.dat 파일이 없습니다.");
    EXPECT_EQ(f.DataFile, "c:\\tavix\\db\\data\\notes.dat");
    EXPECT_TRUE(site.sent(mark).isEmpty());
    EXPECT_EQ(site.rows("SELECT nt_text FROM notes"), QStringList{"kept"});
}

TEST_F(Frame, ReloadRebuildsTheTableFromItsFile) {
    site.run(kNotes.create);
    site.run("INSERT INTO notes (nt_id, nt_text) VALUES (9, 'old')");
    // The server reads "\n" in a path as a new line, so the file's name must not start with n.
    site.drive.writeFile("c:\\tavix\\db\\data\\memo.dat", "1,\"one\",\"\"\n2,\" two \",\"x\"\n");
    const int mark = site.mark();
    EXPECT_TRUE(form::reloadDataFile(f, f.qry_Field, kNotes, "memo.dat", "없음"));
    EXPECT_TRUE(site.ui.boxes.empty());
    EXPECT_EQ(site.rows("SELECT nt_id, nt_text FROM notes ORDER BY nt_id"),
              (QStringList{"1|one", "2| two "}));
    EXPECT_TRUE(site.sent(mark).contains(form::loadClause("notes", "c:\\tavix\\db\\data\\memo.dat")));
}

// A file the server refuses never costs the table its rows: it is loaded into a trial table
// first, and only a file that loads there reaches the drop and the rebuild.
TEST_F(Frame, ReloadKeepsTheRowsWhenTheServerRefusesTheFile) {
    const struct {
        const char* what;
        const char* file;
        const char* serverSays;
    } kCases[] = {
        {"a text too wide for its column", "1,\"one\",\"\"\n2,\"twenty-one characters\",\"\"\n", "Right truncation"},
        {"a number column given a word", "1,\"one\",\"\"\nx,\"two\",\"\"\n", ""},
        {"a line with a field too many", "1,\"one\",\"\",\"more\"\n", ""},
        {"a key given twice", "1,\"one\",\"\"\n1,\"again\",\"\"\n", ""},
    };
    site.run(kNotes.create);
    site.run("INSERT INTO notes (nt_id, nt_text) VALUES (7, 'kept')");
    site.run("INSERT INTO notes (nt_id, nt_text) VALUES (8, 'kept too')");
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        site.ui.boxes.clear();
        site.drive.writeFile("c:\\tavix\\db\\data\\memo.dat", c.file);
        const int mark = site.mark();
        EXPECT_FALSE(form::reloadDataFile(f, f.qry_Field, kNotes, "memo.dat", "없음"));
        EXPECT_EQ(site.rows("SELECT nt_id, nt_text FROM notes ORDER BY nt_id"), (QStringList{"7|kept", "8|kept too"}));
        ASSERT_EQ(site.ui.boxes.size(), 1u);
        EXPECT_EQ(site.ui.boxes[0].type, platform::MsgType::Warning);
        const QString head = form::refusedFileText("memo.dat", {});
        EXPECT_TRUE(site.ui.boxes[0].text.startsWith(head)) << site.ui.boxes[0].text.toStdString();
        EXPECT_TRUE(site.ui.boxes[0].text.mid(head.size()).contains(QLatin1String(c.serverSays)));
        EXPECT_GT(site.ui.boxes[0].text.size(), head.size());   // the server's reason follows
        EXPECT_FALSE(site.hasTable("notes_loadchk"));
        for (const QString& sql : site.sent(mark)) {
            EXPECT_NE(sql, kNotes.dropText());
            EXPECT_FALSE(sql.startsWith("load table notes ")) << sql.toStdString();
        }
    }
    // The same file put right loads.
    site.ui.boxes.clear();
    site.drive.writeFile("c:\\tavix\\db\\data\\memo.dat", "1,\"one\",\"\"\n");
    EXPECT_TRUE(form::reloadDataFile(f, f.qry_Field, kNotes, "memo.dat", "없음"));
    EXPECT_TRUE(site.ui.boxes.empty());
    EXPECT_EQ(site.rows("SELECT nt_id, nt_text FROM notes"), QStringList{"1|one"});
    EXPECT_FALSE(site.hasTable("notes_loadchk"));
}

// A file is read before the server is asked to load it: one that gives no row, is no regular
// file or cannot be read is refused by name, as the server's refusal is, and the table keeps
// its rows; one the server loads no row from is refused after its trial.
TEST_F(Frame, AFileThatCannotBeAListIsRefusedBeforeTheTableChanges) {
    site.run(kNotes.create);
    site.run("INSERT INTO notes (nt_id, nt_text) VALUES (7, 'kept')");
    const QString path = platform::mapPath("c:\\tavix\\db\\data\\memo.dat");
    const QString noRows = QString::fromUtf8("행이 없는 파일");
    const struct {
        const char* what;
        std::function<void()> make;
        QString why;
    } cases[] = {
        {"blanks and line ends", [&] { site.drive.writeFile("c:\\tavix\\db\\data\\memo.dat", " \t\r\n\v\f\r"); }, noRows},
        {"a byte-order mark and a line end", [&] { site.drive.writeFile("c:\\tavix\\db\\data\\memo.dat", "\xEF\xBB\xBF\r\n"); }, noRows},
        {"rows after a DOS end-of-file mark", [&] { site.drive.writeFile("c:\\tavix\\db\\data\\memo.dat", "\n\x1A" "1,\"one\",\"\"\n"); }, noRows},
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); }, QString::fromUtf8("일반 파일이 아닙니다.")},
        {"a folder", [&] { ASSERT_TRUE(QDir().mkpath(path)); }, QString::fromUtf8("일반 파일이 아닙니다.")},
        {"a link to itself", [&] { ASSERT_TRUE(QFile::link(path, path)); }, QString::fromLocal8Bit(std::strerror(ELOOP))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(path);
        QDir().rmdir(path);
        c.make();
        site.ui.boxes.clear();
        const int undone = f.UndoneMark(), mark = site.mark();
        EXPECT_FALSE(form::reloadDataFile(f, f.qry_Field, kNotes, "memo.dat", "memo.dat 파일이 없습니다."));
        EXPECT_EQ(site.ui.boxTexts(), QStringList{form::refusedFileText("memo.dat", c.why)});
        EXPECT_EQ(f.UndoneSince(undone), QStringList{"memo.dat (" + c.why + ")"});
        EXPECT_TRUE(site.sent(mark).isEmpty());
        EXPECT_EQ(site.rows("SELECT nt_text FROM notes"), QStringList{"kept"});
    }
    QFile::remove(path);

    // A missing file is no refusal: its own warning, or nothing where it has none.
    site.ui.boxes.clear();
    EXPECT_FALSE(form::reloadDataFile(f, f.qry_Field, kNotes, "memo.dat", "memo.dat 파일이 없습니다."));
    EXPECT_EQ(site.ui.boxTexts(), QStringList{"memo.dat 파일이 없습니다."});
    bool missing = false;
    EXPECT_EQ(form::dataFileUnfit(path, &missing), QString());
    EXPECT_TRUE(missing);
    site.drive.writeFile("c:\\tavix\\db\\data\\memo.dat", "\xEF\xBB\xBF 1,\"one\",\"\"");
    EXPECT_EQ(form::dataFileUnfit(path, &missing), QString());
    EXPECT_FALSE(missing);
}

// A failure of the server during the trial is no refusal: the run ends with it, the table keeps
// its rows and the trial table goes. So does a failure of the load after the table was made
// again, as a run stopped there: the table is back with its rows, not missing or empty.
TEST_F(Frame, AServerFailureDuringTheTrialLoadEndsTheRunAndKeepsTheRows) {
    site.run(kNotes.create);
    site.run("INSERT INTO notes (nt_id, nt_text) VALUES (7, 'kept')");
    site.drive.writeFile("c:\\tavix\\db\\data\\memo.dat", "1,\"one\",\"\"\n");
    for (const char* load : {"load table notes_loadchk ", "load table notes "})
    for (const server::Fault fault : {server::Fault::DiskFull, server::Fault::IoError, server::Fault::LockTimeout}) {
        SCOPED_TRACE(load);
        server::setFaultHook([fault, load](const QString& sql) {
            return sql.startsWith(QLatin1String(load)) ? fault : server::Fault::None;
        });
        EXPECT_THROW(form::reloadDataFile(f, f.qry_Field, kNotes, "memo.dat", "없음"), db::Error);
        server::setFaultHook({});
        EXPECT_TRUE(site.ui.boxes.empty());
        EXPECT_EQ(site.rows("SELECT nt_id, nt_text FROM notes"), QStringList{"7|kept"});
        EXPECT_FALSE(site.hasTable("notes_loadchk"));
    }
}

// The trial of a reload whose table is missing has nothing to be made like: the steps run
// untried (a missing table has no rows to lose); a check may refuse a file that loads.
TEST_F(Frame, TrialReloadChecksAndUntriedSteps) {
    site.drive.writeFile("c:\\tavix\\db\\data\\memo.dat", "1,\"one\",\"\"\n2,\"two\",\"\"\n");
    QStringList steps;
    form::TrialReload r{"notes", "memo.dat", {}, [](const QString&) { return QString(); }};
    r.replace = [&] { steps << "replace"; form::guarded(f.qry_Field, kNotes.create); };
    r.afterLoad = [&] { steps << "after"; };
    EXPECT_TRUE(form::reloadThroughTrial(f, f.qry_Field, r));
    EXPECT_EQ(steps, (QStringList{"replace", "after"}));
    EXPECT_EQ(site.rows("SELECT nt_id FROM notes ORDER BY nt_id"), (QStringList{"1", "2"}));

    steps.clear();
    r.trialCreate = [](const QString& trial) { return kNotes.createTextAs(trial); };
    r.check = [&](const QString& trial) {
        return site.rows("SELECT COUNT(*) FROM " + trial).value(0) == "2" ? QStringLiteral("두 줄") : QString();
    };
    EXPECT_FALSE(form::reloadThroughTrial(f, f.qry_Field, r));
    EXPECT_TRUE(steps.isEmpty());
    EXPECT_EQ(site.ui.boxTexts(), QStringList{form::refusedFileText("memo.dat", "두 줄")});
    EXPECT_FALSE(site.hasTable("notes_loadchk"));

    // A missing file with no text of its own shows nothing.
    site.ui.boxes.clear();
    r.fileName = "nowhere.dat";
    EXPECT_FALSE(form::reloadThroughTrial(f, f.qry_Field, r));
    EXPECT_TRUE(site.ui.boxes.empty());
}

TEST_F(Frame, TheTrialTableIsMadeLikeTheTable) {
    EXPECT_EQ(kNotes.createTextAs("notes_loadchk").section('\n', 0, 0), "CREATE TABLE \"DBA\".\"notes_loadchk\" (");
    EXPECT_EQ(kNotes.createTextAs("x").section('\n', 1), kNotes.create.section('\n', 1));
    const form::TableDef bare{"post", "create table post(a int)"};
    EXPECT_EQ(bare.createTextAs("post_loadchk"), "create table \"DBA\".\"post_loadchk\"(a int)");
    const form::TableDef other{"post", "CREATE TABLE \"DBA\".\"postbox\" (a int)"};
    EXPECT_THROW(other.createTextAs("post_loadchk"), std::logic_error);
}

TEST_F(Frame, FixedRowsIfMissingAndEveryRun) {
    site.run(kNotes.create);
    const QStringList inserts{"insert into notes (nt_id, nt_text) values (1, 'a')",
                              "insert into notes (nt_id, nt_text) values (2, 'b')"};
    const QString select = "select * from notes where nt_id = 1";
    EXPECT_TRUE(form::insertIfMissing(f.qry_Field, select, inserts));
    site.run("DELETE FROM notes WHERE nt_id = 2");
    EXPECT_FALSE(form::insertIfMissing(f.qry_Field, select, inserts));
    EXPECT_EQ(site.rows("SELECT nt_id FROM notes"), QStringList{"1"});

    form::insertEveryRun(f.qry_Field, inserts);   // row 1 refused by the key, row 2 back
    EXPECT_EQ(site.rows("SELECT nt_id FROM notes ORDER BY nt_id"), (QStringList{"1", "2"}));
    EXPECT_THROW(form::insertIfMissing(f.qry_Field, "select * from nowhere", inserts), db::Error);
}

TEST_F(Frame, GaugeStepStopsAtTheMaximum) {
    f.gg1.setMax(1);
    f.g_TableCheck.setMax(3);
    f.gg_Tool.setMax(0);
    form::gaugeStep(f);
    form::gaugeStep(f);
    EXPECT_EQ(f.gg1.progress, 1);
    EXPECT_EQ(f.g_TableCheck.progress, 2);
    EXPECT_EQ(f.gg_Tool.progress, 0);
}

TEST_F(Frame, ProgressGoesToTheLabelsAsked) {
    f.lblToolJackup.caption = "before";
    form::progress(f, "a ", form::Labels::MainOne);
    EXPECT_EQ(f.lbl_info.caption, "a ");
    EXPECT_EQ(f.lblOneJackup.caption, "a ");
    EXPECT_EQ(f.lblToolJackup.caption, "before");
    form::progress(f, "b ", form::Labels::MainOneTool);
    EXPECT_EQ(f.lblToolJackup.caption, "b ");
}

}  // namespace

// A guarded step ignores what the statement's schema or data refuses, never a failure of the
// server: the run ends with it as with an unguarded error.
TEST_F(Frame, GuardedStepsIgnoreRefusalsOnlyAndFailuresEndTheRun) {
    struct Fail {
        server::Fault fault;
        const char* text;
    };
    for (const Fail& c : {Fail{server::Fault::DiskFull, "database or disk is full"},
                          Fail{server::Fault::IoError, "disk I/O error"},
                          Fail{server::Fault::LockTimeout, "database is locked"}}) {
        SCOPED_TRACE(c.text);
        server::setFaultHook([&](const QString& sql) {
            return sql.contains("set pat_old") ? c.fault : server::Fault::None;
        });
        EXPECT_FALSE(form::guarded(f.qry_Field, "alter table patient add pat_old char(1)"));   // refused
        try {
            form::guarded(f.qry_Field, "update patient set pat_old = 'c'");
            ADD_FAILURE() << "the failure was swallowed";
        } catch (const db::Error& e) {
            EXPECT_TRUE(e.message().startsWith(QString::fromUtf8(c.text))) << e.message().toStdString();
        }
        server::setFaultHook({});
        EXPECT_TRUE(f.qry_Field.SQL.isEmpty());
        EXPECT_EQ(site.rows("select pat_old from patient"), QStringList{"a"});
    }
    // The primitives that ask the database pass a failure on too.
    server::setFaultHook([](const QString& sql) {
        return sql.startsWith("SELECT TOP 1 * FROM patient") ? server::Fault::IoError : server::Fault::None;
    });
    EXPECT_THROW(f.Chk_TableEmpty("patient"), db::Error);
    server::setFaultHook({});
    EXPECT_FALSE(f.Chk_TableEmpty("patient"));
    EXPECT_TRUE(f.Chk_TableEmpty("no_such_table"));   // a refusal keeps its fixed answer
}

// A trigger of the program's that the server refuses is named as work left undone, so the run
// ends with the code of work left undone and its next start makes it; a failure of the server
// ends the run.
TEST_F(Frame, ATriggerStepTheServerRefusesLeavesTheRunUndone) {
    EXPECT_TRUE(form::TriggerStep(f, f.qry_Field, "tr_pat",
                                  "create trigger dba.tr_pat after insert order 1 on DBA.patient referencing new as n "
                                  "for each row begin update DBA.patient set pat_old = 'x' where 1 = 0; end"));
    EXPECT_TRUE(f.UndoneWork().isEmpty());
    EXPECT_FALSE(form::TriggerStep(f, f.qry_Field, "tr_gone",
                                   "create trigger dba.tr_gone after insert order 1 on DBA.patient for each row "
                                   "begin update DBA.no_such set x = 1; end"));
    EXPECT_EQ(f.UndoneWork(), QStringList{"trigger tr_gone (Table 'no_such' not found)"});
    EXPECT_EQ(f.ExitCode(), form::kExitUndone);
    EXPECT_EQ(form::TriggerDefinition(f, "tr_gone"), QString());
    EXPECT_TRUE(form::TriggerDefinition(f, "tr_pat").value_or(QString()).contains("pat_old"));
    EXPECT_TRUE(f.qry_Field.SQL.isEmpty());

    server::setFaultHook([](const QString& sql) {
        return sql.contains("tr_full") ? server::Fault::DiskFull : server::Fault::None;
    });
    EXPECT_THROW(form::TriggerStep(f, f.qry_Field, "tr_full",
                                   "create trigger dba.tr_full after insert order 2 on DBA.patient for each row "
                                   "begin update DBA.patient set pat_old = 'x' where 1 = 0; end"),
                 db::Error);
    server::setFaultHook({});
    EXPECT_EQ(f.UndoneWork().size(), 1);
}
