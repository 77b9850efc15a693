/*
 * Tests how the shell finds price data files, takes a date from each file's name, and presets the
 * conversion check boxes. Find_DataFile lists the matching names in the data folder.
 * Find_PriceFiles puts the greatest match of each list into that list's edit, or the no-file text,
 * and unticks the boxes of lists it did not find. Preset_PriceBoxes then ticks or unticks from the
 * command argument and from finished rows of the utilmngr run log, and Set_RolePriceChoice forces
 * the boxes and caption for the conversion role.
 */
#include "shell/price_discovery.h"

#include "support/site_form.h"
#include "support/test_support.h"
#include "platform/drive.h"
#include "platform/scripted_ui.h"
#include "form/form1.h"
#include "shell/jobs.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace shell;
using namespace form;

namespace {

// A lower-case Windows folder with its trailing backslash; writeFile maps it onto the temporary
// drive.
const char* const kData = "c:\\tavix\\db\\data\\";

void dataFile(const testing_support::TempDrive& d, const QString& name) {
    d.writeFile(QString::fromLatin1(kData) + name, "x");
}

// Keeps only what follows the last backslash, so results compare as bare file names in order.
QStringList names(const QStringList& paths) {
    QStringList out;
    for (const QString& p : paths) out << p.mid(p.lastIndexOf('\\') + 1);
    return out;
}

struct Window {
    testing_support::TempDrive drive;
    platform::ScriptedUi ui;
    AppForm f{ui};
    bool on(const char* box) const { return f.checked(QLatin1String(box)); }
    QString text(const char* edit) const { return f.edit(QLatin1String(edit)).text; }
};

}  // namespace

TEST(FindDataFile, ComparesThePrefixIgnoringCaseAndKeepsNamesSorted) {
    testing_support::TempDrive d;
    for (const char* n : {"YYAKA20110701.DAT", "yyaka20110101.dat", "yyakabi20110101.dat",
                          "tmp_yyaka20110101.dat", "yyaka20110201.txt", ".yyaka20110801.dat",
                          "yyaka2011'0901.dat"})
        dataFile(d, QLatin1String(n));
    // A folder whose name matches must not be listed.
    QDir().mkpath(platform::mapPath("c:\\tavix\\db\\data\\yyaka20119999.dat"));

    QStringList lb;
    // The prefix must begin the name and matches ignoring case. The result is sorted ignoring
    // case, so the lower-case earlier name comes before the upper-case later one.
    Find_DataFile("c:\\tavix\\db\\data", "*.dat", "yyaka20", "7", lb);
    // The non-covered list, other extensions, hidden names, folders and a quoted name are not
    // candidates; the folder gets its trailing backslash.
    EXPECT_EQ(names(lb), (QStringList{"yyaka20110101.dat", "YYAKA20110701.DAT"}));
    EXPECT_TRUE(lb.first().startsWith("c:\\tavix\\db\\data\\"));
}

TEST(FindDataFile, MissingFolderFindsNothing) {
    testing_support::TempDrive d;
    QStringList lb;
    Find_DataFile(kData, "*.dat", "dur20", "5", lb);
    EXPECT_TRUE(lb.isEmpty());
}

// What remains of the edit's text after the folder, the extension and the list's words.
TEST(PriceFileDate, RemovesTheFolderTheExtensionAndTheListWords) {
    // The date is what remains after the folder, the extension and every listed word are removed,
    // ignoring case, in upper case. A temporary drug file with an _a tail keeps it as _A. Text
    // that is not a path, such as the no-file text, comes back unchanged.
    const struct { const char* text; QStringList words; const char* date; } cases[] = {
        {"c:\\tavix\\db\\data\\tmp_yyaka20110301.dat", {"TMP_YYAKA"}, "20110301"},
        {"c:\\tavix\\db\\data\\tmp_yyaka20110701_a.dat", {"TMP_YYAKA"}, "20110701_A"},
        {"c:\\TAVIX\\DB\\DATA\\TMP_YBSUGA20110701.DAT", {"TMP_YNSUGA", "TMP_YBSUGA"}, "20110701"},
        {"c:\\tavix\\db\\data\\ynsuga20110101.dat", {"YNSUGA", "YBSUGA"}, "20110101"},
        {"c:\\tavix\\db\\data\\yijaerye20111001.dat", {"YIJAERYE"}, "20111001"},
        // Every occurrence goes, also inside the date part.
        {"c:\\tavix\\db\\data\\yyaka2011.datyyaka0701.dat", {"YYAKA"}, "20110701"},
        {"해당파일 없음", {"TMP_YYAKA"}, "해당파일 없음"},
        {"c:\\tavix\\db\\data\\tmp_yyaka.dat", {"TMP_YYAKA"}, ""},
        {"", {"YYAKA"}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PriceFileDate(QString::fromUtf8(c.text), c.words), QString::fromUtf8(c.date)) << c.text;
}

// Each list's edit gets the full path of its greatest matching name, so the later of the two drug
// files wins.
TEST(PriceDiscovery, TheNewestFileOfEachListFillsItsEdit) {
    Window w;
    dataFile(w.drive, "yyaka20110101.dat");
    dataFile(w.drive, "yyaka20110701.dat");
    dataFile(w.drive, "tmp_yyaka20110301.dat");
    dataFile(w.drive, "TMP_YYAKA20110301_a.dat");
    dataFile(w.drive, "YBSUGA20110101.DAT");
    Find_PriceFiles(w.f);
    EXPECT_EQ(w.text("edt_yyaka"), "c:\\tavix\\db\\data\\yyaka20110701.dat");
    // The greatest name ignoring case, whatever its tail.
    EXPECT_EQ(w.text("edt_yyaka_tmp"), "c:\\tavix\\db\\data\\TMP_YYAKA20110301_a.dat");
    EXPECT_EQ(w.text("edt_ybsuga"), "c:\\tavix\\db\\data\\YBSUGA20110101.DAT");
    // Both the drug list and its temporary list were found, so the drug box stays ticked.
    EXPECT_TRUE(w.on("chkYYak"));
}

TEST(PriceDiscovery, NoFileShowsTheTextAndUntickesTheListsBoxes) {
    Window w;
    dataFile(w.drive, "yyaka20110701.dat");
    Find_PriceFiles(w.f);
    for (const char* e : {"edt_yyaka_bi", "edt_ynsuga", "edt_ybsuga_tmp", "edt_Jaeryo", "edt_dur", "edt_Double"})
        EXPECT_EQ(w.text(e), "해당파일 없음") << e;
    // The drug list was found, but the temporary drug list was not: its boxes end unticked.
    for (const char* b : {"chkYYak", "ChkYak", "ChkYSuga", "ChkSuga", "ChkYJaeryo", "ChkJaeryo", "ChkDur", "chkDouble"})
        EXPECT_FALSE(w.on(b)) << b;
}

TEST(PricePresets, ArgumentTicksUnticksOrKeepsByCharacter) {
    // The argument's first character ticks the fee boxes, the second unticks the drug boxes, and
    // "x" or a missing character leaves the remaining boxes as they were.
    Window w;
    w.f.setChecked("ChkYJaeryo", false);
    w.f.setChecked("chkDouble", true);
    w.f.setChecked("ChkDur", false);
    w.f.setChecked("ChkYSuga", false);
    w.f.Args = QStringList{"10x"};
    Preset_PriceBoxes(w.f);
    EXPECT_TRUE(w.on("ChkYSuga"));
    EXPECT_TRUE(w.on("ChkSuga"));
    EXPECT_FALSE(w.on("chkYYak"));
    EXPECT_FALSE(w.on("ChkYak"));
    EXPECT_FALSE(w.on("ChkYJaeryo"));   // "x" and the missing characters keep the boxes
    EXPECT_TRUE(w.on("chkDouble"));
    EXPECT_FALSE(w.on("ChkDur"));
}

TEST(PricePresets, ArgumentCharactersCountBeforeTrimming) {
    Window w;
    w.f.Args = QStringList{" 0"};   // blank keeps the fee boxes, "0" unticks the drug boxes
    Preset_PriceBoxes(w.f);
    EXPECT_TRUE(w.on("ChkYSuga"));
    EXPECT_FALSE(w.on("chkYYak"));
}

class PricePresetsFromRunLog : public ::testing::Test {
protected:
    void SetUp() override {
        // A run log holding only the columns the presets read, plus files for the temporary drug,
        // temporary fee and material lists, so Find_PriceFiles fills those edits.
        site.script(
            "CREATE TABLE utilmngr (one_verdate varchar(8) NOT NULL, one_vergubun varchar(2) NOT NULL, "
            "one_acteddate varchar(20) NULL, one_actyaka varchar(20) NULL, one_actjaeryo varchar(20) NULL, "
            "one_actsuga varchar(20) NULL);");
        for (const char* n : {"tmp_yyaka20110301.dat", "tmp_ybsuga20110301.dat", "yijaerye20110301.dat"})
            site.drive.writeFile(QString::fromLatin1(kData) + n, "x");
        Find_PriceFiles(site.f());
    }
    bool on(const char* b) { return site.f().checked(QLatin1String(b)); }
    testing_support::SiteForm site;
};

// An empty run log names no file date, so every box ends ticked, even one that was unticked
// before.
TEST_F(PricePresetsFromRunLog, ListsNoRowNamesAreTicked) {
    site.f().setChecked("ChkDur", false);
    Preset_PriceBoxes(site.f());
    for (const char* b : {"ChkYSuga", "ChkSuga", "chkYYak", "ChkYak", "ChkYJaeryo", "ChkJaeryo", "ChkDur", "chkDouble"})
        EXPECT_TRUE(on(b)) << b;
}

TEST_F(PricePresetsFromRunLog, AListWithoutAFileEndsTicked) {
    // Find_PriceFiles unticks the list that has no file, but Preset_PriceBoxes ticks it again.
    QFile::remove(platform::mapPath(QString::fromLatin1(kData) + "tmp_yyaka20110301.dat"));
    Find_PriceFiles(site.f());
    ASSERT_EQ(site.f().edit("edt_yyaka_tmp").text, "해당파일 없음");
    EXPECT_FALSE(on("chkYYak"));
    Preset_PriceBoxes(site.f());
    EXPECT_TRUE(on("chkYYak"));
    EXPECT_TRUE(on("ChkYak"));
}

TEST_F(PricePresetsFromRunLog, AFileDateWithATailIsComparedWhole) {
    QFile::remove(platform::mapPath(QString::fromLatin1(kData) + "tmp_yyaka20110301.dat"));
    site.drive.writeFile(QString::fromLatin1(kData) + "tmp_yyaka20110701_a.dat", "x");
    Find_PriceFiles(site.f());
    // The first log row stores the date without the file's _A tail, so it does not match; only the
    // second row, naming the whole date, unticks the box.
    site.exec("INSERT INTO utilmngr (one_verdate, one_vergubun, one_acteddate, one_actyaka) "
              "VALUES ('20110705', '30', '20110705 10:00:00', '20110701')");
    Preset_PriceBoxes(site.f());
    EXPECT_TRUE(on("chkYYak"));   // no row names "20110701_A"
    site.exec("INSERT INTO utilmngr (one_verdate, one_vergubun, one_acteddate, one_actyaka) "
              "VALUES ('20110706', '30', '20110706 10:00:00', '20110701_A')");
    Preset_PriceBoxes(site.f());
    EXPECT_FALSE(on("chkYYak"));
}

TEST_F(PricePresetsFromRunLog, AnEmptyDateUnticksWithoutAsking) {
    // This file name leaves an empty date, so the box is unticked and no query on one_actjaeryo is
    // sent.
    site.f().edit("edt_Jaeryo").text = "c:\\tavix\\db\\data\\yijaerye.dat";
    const int mark = site.mark();
    Preset_PriceBoxes(site.f());
    EXPECT_FALSE(on("ChkYJaeryo"));
    EXPECT_FALSE(on("ChkJaeryo"));
    EXPECT_EQ(site.sent(mark).filter("one_actjaeryo").size(), 0);
}

// Only a finished run counts: a run that ended early or left a list undone keeps its row open,
// and its lists are ticked again.
TEST_F(PricePresetsFromRunLog, AListAFinishedRowNamesIsUnticked) {
    // A row with no end time, and then one with an empty end time, is unfinished and unticks
    // nothing. A finished row naming only the drug date unticks just the drug boxes.
    site.exec("INSERT INTO utilmngr (one_verdate, one_vergubun, one_actyaka, one_actsuga) "
              "VALUES ('20110304', '30', '20110301', '20110301')");
    Preset_PriceBoxes(site.f());
    EXPECT_TRUE(on("chkYYak"));
    EXPECT_TRUE(on("ChkYSuga"));
    site.exec("UPDATE utilmngr SET one_acteddate = '' WHERE one_verdate = '20110304'");
    Preset_PriceBoxes(site.f());
    EXPECT_TRUE(on("chkYYak"));

    site.exec("INSERT INTO utilmngr (one_verdate, one_vergubun, one_acteddate, one_actyaka) "
              "VALUES ('20110305', '30', '20110305 10:00:00', '20110301')");
    Preset_PriceBoxes(site.f());
    EXPECT_FALSE(on("chkYYak"));
    EXPECT_FALSE(on("ChkYak"));
    EXPECT_TRUE(on("ChkYSuga"));
    EXPECT_TRUE(on("ChkYJaeryo"));
}

// The run-log select is asked even when no list has a file, so a site without utilmngr gets
// its error, which ends start-up before the role's choice.
TEST(PricePresetsWithoutRunLog, TheSelectFailsAlsoWithoutPriceFiles) {
    // A bare site has no utilmngr, so the select throws even though every edit holds the no-file
    // text.
    testing_support::SiteForm site;
    Find_PriceFiles(site.f());
    ASSERT_EQ(site.f().edit("edt_yyaka_tmp").text, "해당파일 없음");
    EXPECT_THROW(Preset_PriceBoxes(site.f()), db::Error);
}

TEST(PriceRoleChoice, CaptionNamesThePresetListsAndTheBoxesEndForced) {
    // The caption names the lists ticked on entry. Afterwards only the fee boxes stay ticked, the
    // drug, material and total boxes are forced off, DUR keeps its preset, and btnDanchg is shown.
    Window w;
    w.f.setChecked("chk_Danchg", true);
    w.f.setChecked("chkYYak", true);
    w.f.setChecked("ChkYSuga", false);
    w.f.setChecked("ChkYSuga", true);    // the fee conversion box follows
    w.f.setChecked("ChkYJaeryo", false);
    w.f.setChecked("ChkDur", false);
    w.f.btn("btnDanchg").visible = false;
    Set_RolePriceChoice(w.f);
    EXPECT_EQ(w.f.caption, "[신버전 단가변환] 약가 수가 ");
    EXPECT_TRUE(w.on("ChkYSuga"));
    EXPECT_TRUE(w.on("ChkSuga"));
    for (const char* b : {"chkOneDanga", "chkTot_Suga", "chkYYak", "ChkYak", "chkYYak_bi", "chkTot_Yaka",
                          "ChkYJaeryo", "ChkJaeryo", "chkDouble"})
        EXPECT_FALSE(w.on(b)) << b;
    EXPECT_FALSE(w.on("ChkDur"));   // left as the presets had it
    EXPECT_TRUE(w.f.btn("btnDanchg").visible);
}

TEST(PriceRoleChoice, InteractiveRoleKeepsItsBoxesAndCaption) {
    // Here chk_Danchg is not ticked, unlike the previous test, and neither the caption nor the
    // boxes change.
    Window w;
    w.f.caption = "[Tavix]  Table & Field Add Util";
    Set_RolePriceChoice(w.f);
    EXPECT_EQ(w.f.caption, "[Tavix]  Table & Field Add Util");
    EXPECT_TRUE(w.on("chkYYak"));
}
