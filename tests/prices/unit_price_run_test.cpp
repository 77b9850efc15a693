#include "prices/unit_price_run.h"

#include "platform/drive.h"
#include "platform/exe_name.h"
#include "prices/drug_lists.h"
#include "prices/fee_lists.h"
#include "support/site_form.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using platform::Answer;
using testing_support::SiteForm;

namespace {

const QString kData = QStringLiteral("c:\\tavix\\db\\data\\");
const QString kOpening = QStringLiteral(
    "병원내에서 진료실이나 챠트화면을 실행중인곳이있다면\r종료하시기 바랍니다. \r종료하셨습니까?");
const QString kEnd = QStringLiteral("단가변환 작업이 끝났습니다.");
QString undone(const QStringList& what) { return form::UndoneText(QStringLiteral("단가변환 작업"), what); }
const QString kReportBox = QStringLiteral(" 파일경로 : c:\\tavix\\Doublecd.txt \r\n"
                                          " 파일에 있는 코드들은 병원에서 사용하는 저함량 배수처방 코드입니다.\r\n");

// One line of a drug list: the 30 fields of yyaka, those not given empty.
QByteArray drugLine(const char* code, const char* date, const char* price) {
    QStringList f(30);
    f[0] = code; f[1] = date; f[2] = "01"; f[3] = "02"; f[4] = "1"; f[5] = "2";
    f[6] = QStringLiteral("급여"); f[7] = "name"; f[8] = price;
    return f.join(',').toUtf8() + "\n";
}

// A site with one drug own code (D1, claim code E1, price 1000 since 2010) and one disease code
// that the run's disease-code correction closes. The boxes stand as the automatic role leaves
// them after a drug list arrived: the incremental drug list, DUR and low-dose lists ticked.
class UnitPriceRun : public ::testing::Test {
protected:
    void SetUp() override {
        site.script(R"(
insert into selfcd (bsc_code, bsc_fdate, bsc_edi, bsc_name, bsc_mngrno, bsc_gubun1, bsc_gubun2, bsc_gubun3, bsc_jaedivchk)
  values ('D1', '20100101', 'E1', 'd1', '1', '1', '3', '0', 'Y');
insert into selfcd_danga values ('D1', 'E1', '20100101', '1', 1000, 1100, NULL, '0.00', '급여', 1000);
insert into ysang (byb_code, byb_kwa, byb_name, byb_vcode) values ('M0830', '7AA', 'name', '');
)");
        site.exec(prices::YyakaTable().createText());
        site.exec("insert into yyaka (byy_code, byy_date, byy_hang, byy_mok, byy_gubun1, byy_gubun2, byy_name, byy_danga) "
                  "values ('E1', '20100101', '01', '02', '1', '2', 'name', 1000)");
        form::TForm1& f = site.f();
        f.MngrNo = "1";
        f.HosJong = "1";
        f.DataDir = kData;
        f.caption = QStringLiteral("[신버전 단가변환] 약가 ");
        f.hooks.startProgram = [this](const QString& p, const QStringList& args) { started << p + "|" + args.join(' '); };
        f.edit("edt_yyaka_tmp").text = kData + "tmp_yyaka20111001.dat";
        f.edit("edt_yyaka").text = QStringLiteral("해당파일 없음");
        f.edit("edt_yyaka_bi").text = kData + "yyakabi20111001.dat";
        f.edit("edt_dur").text = kData + "dur20111001.dat";
        f.edit("edt_Double").text = kData + "yakdouble20111001.dat";
        for (const char* box : {"chkYYak", "ChkYak", "ChkDur", "chkDouble"}) f.setChecked(QLatin1String(box), true);
        // chkYYak_bi follows chkYYak whatever is done to it.
        for (const char* box : {"ChkYSuga", "ChkSuga", "ChkYJaeryo", "ChkJaeryo", "chkTot_Yaka"})
            f.setChecked(QLatin1String(box), false);
        file("tmp_yyaka20111001.dat", drugLine("E1", "20111001", "500"));
        file("yyakabi20111001.dat", "B1,20111001,,bi,bi,01,02,1,2,,,,,,,,\n");
        file("dur20111001.dat", "E1,E2,20111001,a,b,c,d\n");
        file("yakdouble20111001.dat", "E1,low,E9,high,office,10,mg,20111001,,2,,,\n");
        qputenv("TAVIX_DANCHG_FOLLOWUP", "NextStep.exe");
    }
    void TearDown() override { qunsetenv("TAVIX_DANCHG_FOLLOWUP"); }
    void file(const QString& name, const QByteArray& content) { site.drive.writeFile(kData + name, content); }
    QStringList runLog() {
        return site.rows("select one_verdate, one_vergubun, one_actfield || one_acttalbe || one_actbackup, "
                         "one_actyaka, one_actsuga, one_actjaeryo, one_memo, one_acteddate is not null from utilmngr");
    }
    QStringList priceRows() {
        return site.rows("select bcd_date, bcd_danga, bcd_maxdan from selfcd_danga where bcd_code = 'D1' order by bcd_date");
    }
    QString program() const { return platform::programDir() + QStringLiteral("/NextStep.exe|"); }

    SiteForm site{{"prices_site.sql", "unit_price_run_site.sql", "refcodes_sang.sql"}};
    QStringList started;
};

}  // namespace

TEST_F(UnitPriceRun, AutomaticRunConvertsLogsItselfWritesTheReportStartsTheFollowUpAndCloses) {
    form::TForm1& f = site.f();
    f.RunMode = "Auto";
    prices::btnDanchgClick(f);

    // Merged into the drug list, converted from the list date on, logged under the list's date.
    EXPECT_EQ(site.rows("select byy_code, byy_date, byy_danga from yyaka order by byy_date"),
              QStringList({"E1|20100101|1000", "E1|20111001|500"}));
    EXPECT_EQ(priceRows().size(), 2);
    EXPECT_TRUE(priceRows().last().startsWith("20111001|")) << priceRows().join(' ').toStdString();
    EXPECT_EQ(site.value("select count(*) from selfcd_change where bch_dandate = '20111001'"), "1");
    // DUR and low-dose lists, the flag, the report.
    EXPECT_EQ(site.value("select count(*) from dur"), "1");
    EXPECT_EQ(site.value("select bsc_chkdouble from selfcd where bsc_code = 'D1'"), "Y");
    EXPECT_TRUE(QFile::exists(platform::mapPath("c:\\tavix\\Doublecd.txt")));
    // The disease-code correction ran.
    EXPECT_EQ(site.value("select byb_deldate from ysang where byb_code = 'M0830'"), "20111007");
    // The settings of the option row of 2011.
    EXPECT_EQ(f.GeneralPriceRule + "/" + f.SugaRate + "/" + f.YakaRate, "2/50/110");

    EXPECT_EQ(runLog(), QStringList({QStringLiteral("20111020|30|000|20111001|||단가변환|1")}));
    EXPECT_EQ(site.ui.boxTexts(), QStringList({kReportBox, kEnd}));
    EXPECT_EQ(started, QStringList({program() + "20111001"}));
    EXPECT_EQ(site.ui.closeCount, 1);

    // Gauges: one GTot step per ticked box among the seven (chkYYak, ChkYak, chkDouble).
    EXPECT_EQ(f.GTot.maxValue, 3);
    EXPECT_EQ(f.GTot.progress, 3);
    // chkYYak, ChkDur, plus the staged rows of the incremental list, counted before the load.
    EXPECT_EQ(f.g_Danchg.maxValue, 2);
    EXPECT_EQ(f.gg_Tool.maxValue, 2);
}

TEST_F(UnitPriceRun, NoToTheOpeningQuestionChangesNothing) {
    site.ui.answers = {Answer::No};
    prices::btnDanchgClick(site.f());
    EXPECT_EQ(site.ui.boxTexts(), QStringList({kOpening}));
    EXPECT_TRUE(runLog().isEmpty());
    EXPECT_EQ(priceRows().size(), 1);
    EXPECT_EQ(site.value("select byb_deldate from ysang where byb_code = 'M0830'"), "");
    EXPECT_FALSE(site.hasTable("yyaka_tmp"));
    EXPECT_TRUE(started.isEmpty());
    EXPECT_EQ(site.ui.closeCount, 0);
}

// A stop at a load-error question: nothing after it, the run-log row left open, no follow-up,
// the window open. "No" goes on to the end, where the run names the list it left undone.
TEST_F(UnitPriceRun, LoadErrorQuestionStopsTheRunOnYesAndGoesOnOnNo) {
    const QString question = QStringLiteral("청구약가를 로딩하는중 오류가 발생하였습니다. \r프로그램을 중지 하시겠습니까?");
    file("tmp_yyaka20111001.dat", "E1,20111001\n");   // too few fields: the server refuses the file
    site.ui.answers = {Answer::Yes, Answer::Yes};
    prices::btnDanchgClick(site.f());
    EXPECT_EQ(site.ui.boxTexts(), QStringList({kOpening, question}));
    EXPECT_EQ(runLog(), QStringList({QStringLiteral("20111020|30|000|20111001|||단가변환|0")}));
    EXPECT_EQ(priceRows().size(), 1);
    EXPECT_FALSE(site.hasTable("dur"));
    EXPECT_TRUE(started.isEmpty());
    EXPECT_EQ(site.ui.closeCount, 0);

    // "No" goes on with the list as it was; the refused list's work is left for the next run:
    // no end stamp, its undone box in place of the end box, no date for the follow-up program.
    site.ui.boxes.clear();
    site.ui.answers = {Answer::Yes, Answer::No};
    prices::btnDanchgClick(site.f());
    const QString refused =
        "tmp_yyaka20111001.dat (The row has 2 fields but table 'yyaka_tmp' has 30 columns (line 1 of the data file))";
    EXPECT_EQ(site.ui.boxTexts(), QStringList({kOpening, question, kReportBox, undone({refused})}));
    EXPECT_EQ(site.f().UndoneWork(), QStringList({refused}));
    EXPECT_EQ(started, QStringList({program()}));
    EXPECT_EQ(site.ui.closeCount, 1);
}

// Under the one-click driver: no question, no run-log row, no end box; g_Danchg ends full and
// the follow-up program gets no date.
TEST_F(UnitPriceRun, OneClickRunAsksNothingLogsNothingAndGivesNoDate) {
    form::TForm1& f = site.f();
    f.RunMode = "One";
    f.setChecked("ChkOne", true);
    prices::btnDanchgClick(f);
    EXPECT_EQ(site.ui.boxTexts(), QStringList({kReportBox}));
    EXPECT_TRUE(runLog().isEmpty());
    EXPECT_EQ(priceRows().size(), 2);
    EXPECT_EQ(f.g_Danchg.progress, f.g_Danchg.maxValue);
    EXPECT_EQ(started, QStringList({program()}));
    EXPECT_EQ(site.ui.closeCount, 1);
}

// The row names only the lists the run converts: a list loaded with its conversion box unticked
// is still to be applied, and start-up ticks it again for the run that will. The follow-up
// program still gets the date of the drug list that came in.
TEST_F(UnitPriceRun, RowNamesOnlyTheListsTheRunConverts) {
    form::TForm1& f = site.f();
    f.RunMode = "Auto";
    f.setChecked("ChkYak", false);
    prices::btnDanchgClick(f);
    EXPECT_EQ(site.value("select count(*) from yyaka where byy_date = '20111001'"), "1");
    EXPECT_EQ(priceRows().size(), 1);
    EXPECT_EQ(runLog(), QStringList({QStringLiteral("20111020|30|000||||단가변환|1")}));
    EXPECT_EQ(started, QStringList({program() + "20111001"}));
}

// A one-click conversion writes no row of its own: it records the lists it applied in the row
// of the bundle it followed, where that bundle's release names them and only once all came in.
TEST_F(UnitPriceRun, OneClickRunRecordsWhatItAppliedInTheRowOfTheBundleBeforeIt) {
    const struct {
        const char* what;
        QByteArray drugList;
        const char* recorded;   // one_actyaka || '|' || one_actsuga of the bundle's row
        bool awaited;           // a conversion after it may still record
    } cases[] = {
        {"the drug list converted, fees not", drugLine("E1", "20111001", "500"), "20111001|", false},
        {"the drug list refused", "E1,20111001\n", "|", true},
    };
    form::TForm1& f = site.f();
    f.RunMode = "One";
    f.setChecked("ChkOne", true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        site.exec("delete from utilmngr");
        site.exec("insert into utilmngr (one_verdate, one_vergubun, one_verseq, one_acteddate) "
                  "values ('20110701', '20', 1, '20111020 10:00:00')");
        f.BundleListsAwaited = form::TForm1::ListsAwaited{"20110701", "20110701", "20110701", "20110701"};
        file("tmp_yyaka20111001.dat", c.drugList);
        site.ui.answers = {Answer::No};   // go on, where the load-error question is asked
        prices::btnDanchgClick(f);
        EXPECT_EQ(site.column("select coalesce(one_actyaka, '') || '|' || coalesce(one_actsuga, '') from utilmngr"),
                  QStringList({QLatin1String(c.recorded)}));
        EXPECT_EQ(f.BundleListsAwaited.has_value(), c.awaited);
    }
}

// After the DUR-list build, a newer drug list put in without the drug conversion leaves a drug
// own code with other DUR values than its newest list row: the run says that the build is due
// again. Without the build done, it says nothing (the automatic run above).
TEST_F(UnitPriceRun, ANewerDrugListAfterTheDurBuildSaysItIsDueAgain) {
    form::TForm1& f = site.f();
    f.RunMode = "Auto";
    f.setChecked("ChkYak", false);
    site.exec("update selfcd set bsc_chkdur = 'Y', bsc_age = '65', bsc_agegubun = '1'");   // what the build gave
    site.exec("update yyaka set byy_chkdur = 'Y', byy_age = '65', byy_agegubun = '1'");
    site.exec("insert into utilmngr (one_verdate, one_vergubun, one_verseq, one_acteddate) "
              "values ('20091216', '45', 1, '20111019 10:00:00')");
    prices::btnDanchgClick(f);   // the list of 2011-10-01 has no DUR flag for E1
    const QString notice = QStringLiteral(
        "DUR 라이브러리 구축작업 뒤에 새 약가 파일이 올라와, 약품 자체코드 1개의 DUR 구분, 나이 제한, 나이 구분이 "
        "예전 약가의 것으로 남아 있습니다.\rDUR 라이브러리 구축작업(DURLIB)을 다시 하시기 바랍니다.");
    EXPECT_EQ(site.ui.boxTexts(), QStringList({kReportBox, kEnd}));
    EXPECT_EQ(site.ui.notices, QStringList{notice});
}

// A list box without a file: the load warns and the run goes on, its row left open and its end
// box naming the list; the run log keeps the box's text, the follow-up program gets an empty
// date rather than that text.
TEST_F(UnitPriceRun, MissingDrugFileWarnsAndTheFollowUpGetsNoDate) {
    form::TForm1& f = site.f();
    f.RunMode = "Tool";
    f.edit("edt_yyaka_tmp").text = QStringLiteral("해당파일 없음");
    f.setChecked("chkDouble", false);
    f.setChecked("ChkDur", false);
    prices::btnDanchgClick(f);
    ASSERT_EQ(site.ui.boxes.size(), 2u);
    EXPECT_TRUE(site.ui.boxes[0].text.contains(QStringLiteral("파일이 없습니다"))) << site.ui.boxes[0].text.toStdString();
    EXPECT_EQ(site.ui.boxes[1].text, undone({"tmp_yyaka20*.dat"}));
    EXPECT_EQ(site.ui.boxes[1].type, platform::MsgType::Warning);
    EXPECT_EQ(runLog(), QStringList({QStringLiteral("20111020|30|000|해당파일 없음|||단가변환|0")}));
    EXPECT_EQ(priceRows().size(), 1);   // the list as it was brings nothing new
    EXPECT_EQ(started, QStringList({program()}));
    EXPECT_EQ(f.UndoneWork(), QStringList({"tmp_yyaka20*.dat"}));
}

// An incremental list an earlier run staged is not this run's: when this run's file is missing,
// refused, empty, a folder or a link out of the data folder, nothing of the staged list is
// merged or converted, no change is logged, the undone box replaces the end box and the
// follow-up program gets no date; the work stays for the next run.
class StagedDrugList : public UnitPriceRun, public ::testing::WithParamInterface<const char*> {
protected:
    QString path() const { return platform::mapPath(kData + "tmp_yyaka20111001.dat"); }
    void arrange(const QString& what) {
        if (what == "missing") {
            QFile::remove(path());
        } else if (what == "refused") {
            file("tmp_yyaka20111001.dat", "E1,20111001\n");
        } else if (what == "empty") {
            file("tmp_yyaka20111001.dat", "");
        } else if (what == "blank lines") {
            file("tmp_yyaka20111001.dat", "\r\n  \r\n");
        } else if (what == "folder") {
            QFile::remove(path());
            QDir().mkpath(path());
        } else if (what == "link out") {
            site.drive.writeFile("c:\\elsewhere.dat", drugLine("E1", "20111001", "500"));
            QFile::remove(path());
            QFile::link(platform::mapPath("c:\\elsewhere.dat"), path());
        }
    }
    // What the run names as left undone: a file that is there but gave no list, with why.
    static QString undoneName(const QString& what) {
        const QString name = QStringLiteral("tmp_yyaka20111001.dat");
        if (what == "refused") return name + " (The row has 2 fields but table 'yyaka_tmp' has 30 columns (line 1 of the data file))";
        if (what == "empty") return name + QStringLiteral(" (행이 없는 파일)");
        if (what == "blank lines") return name + QStringLiteral(" (행이 없는 파일)");
        if (what == "folder") return name + QStringLiteral(" (일반 파일이 아닙니다.)");
        return name;
    }
};

TEST_P(StagedDrugList, IsNeverMergedAgain) {
    form::TForm1& f = site.f();
    f.RunMode = "Auto";
    // An earlier run staged a list of 20110901 (and merged and converted it then).
    site.exec(prices::YyakaTmpTable().createText());
    site.exec("insert into yyaka_tmp (byy_code, byy_date, byy_hang, byy_mok, byy_gubun1, byy_gubun2, byy_name, "
              "byy_danga) values ('E1', '20110901', '01', '02', '1', '2', 'old', 700)");
    // A row of the drug list the site's prices were never converted for: a conversion of the
    // list as it stands would carry it.
    site.exec("insert into yyaka (byy_code, byy_date, byy_hang, byy_mok, byy_gubun1, byy_gubun2, byy_name, byy_danga) "
              "values ('E1', '20110401', '01', '02', '1', '2', 'name', 800)");
    arrange(QLatin1String(GetParam()));
    site.ui.answers = {Answer::No};   // go on, where the load-error question is asked
    prices::btnDanchgClick(f);

    EXPECT_EQ(site.rows("select byy_code, byy_date, byy_danga from yyaka order by byy_date"),
              QStringList({"E1|20100101|1000", "E1|20110401|800"}));
    EXPECT_EQ(priceRows(), QStringList({"20100101|1000|1000"}));
    // No conversion ran from a list not loaded in this run: no change logged.
    if (site.hasTable("selfcd_change")) {
        EXPECT_EQ(site.value("select count(*) from selfcd_change"), "0");
    }
    ASSERT_EQ(site.ui.boxes.size(), 3u);   // the warning or the question, the report, what is undone
    EXPECT_EQ(site.ui.boxes[1].text, kReportBox);
    const QString name = undoneName(QLatin1String(GetParam()));
    EXPECT_EQ(site.ui.lastBox().text, undone({name}));
    EXPECT_EQ(runLog(), QStringList({QStringLiteral("20111020|30|000|20111001|||단가변환|0")}));
    EXPECT_EQ(started, QStringList({program()}));
    EXPECT_EQ(f.UndoneWork(), QStringList({name}));
    EXPECT_EQ(f.ExitCode(), form::kExitUndone);
}

INSTANTIATE_TEST_SUITE_P(ThisRunsFile, StagedDrugList,
                         ::testing::Values("missing", "refused", "empty", "blank lines", "folder", "link out"));

// Every box of the run comes before or after its writes: while each waits, another connection
// writes at once. The closing box follows the end row's transaction, the load-error question the
// list's load taken back, a failed conversion's error box the undoing of its transaction.
struct BoxAfterWrites {
    const char* name;
    std::function<void(SiteForm&)> arrange;
    std::deque<Answer> answers;
    QStringList boxes;
};

void PrintTo(const BoxAfterWrites& c, std::ostream* os) { *os << c.name; }

class BoxesOutsideWrites : public UnitPriceRun, public ::testing::WithParamInterface<BoxAfterWrites> {};

TEST_P(BoxesOutsideWrites, AnotherConnectionWritesWhileEachBoxWaits) {
    form::TForm1& f = site.f();
    GetParam().arrange(site);
    site.ui.answers = GetParam().answers;
    const QStringList writes = site.writesAtBoxes("UPDATE selfcd SET bsc_name = bsc_name WHERE bsc_code = 'D1'",
                                                  [&] { f.RunOutermost([&] { prices::btnDanchgClick(f); }); });
    EXPECT_EQ(site.ui.boxTexts(), GetParam().boxes);
    EXPECT_EQ(writes, QStringList(GetParam().boxes.size(), QStringLiteral("written")));
}

INSTANTIATE_TEST_SUITE_P(
    UnitPriceRun, BoxesOutsideWrites,
    ::testing::Values(
        BoxAfterWrites{"ClosingBox", [](SiteForm&) {}, {Answer::Yes}, {kOpening, kReportBox, kEnd}},
        BoxAfterWrites{"LoadErrorQuestion",
                       [](SiteForm& site) { site.drive.writeFile(kData + "tmp_yyaka20111001.dat", "E1,20111001\n"); },
                       {Answer::Yes, Answer::Yes},
                       {kOpening, QStringLiteral("청구약가를 로딩하는중 오류가 발생하였습니다. \r프로그램을 중지 하시겠습니까?")}},
        // A rate of the general-price rule that is no whole number stops the drug conversion.
        BoxAfterWrites{"FailedConversion",
                       [](SiteForm& site) { site.exec("UPDATE optioninfo SET xpt_base21 = '1.5' WHERE xpt_date = '20110101'"); },
                       {Answer::Yes},
                       {kOpening, QStringLiteral("일반단가 비율 '1.5'은(는) 정수가 아닙니다.")}}),
    [](const ::testing::TestParamInfo<BoxAfterWrites>& i) { return std::string(i.param.name); });

// The conversion box ticked without its load box: the list as it stands is converted, and the
// changes are logged under no list date, since no list came in.
TEST_F(UnitPriceRun, ConversionWithoutALoadLogsUnderNoListDate) {
    form::TForm1& f = site.f();
    f.RunMode = "Auto";
    f.setChecked("chkYYak", false);
    f.setChecked("ChkYak", true);
    site.exec("insert into yyaka (byy_code, byy_date, byy_hang, byy_mok, byy_gubun1, byy_gubun2, byy_name, byy_danga) "
              "values ('E1', '20110401', '01', '02', '1', '2', 'name', 800)");
    prices::btnDanchgClick(f);
    EXPECT_EQ(priceRows().size(), 2);
    EXPECT_EQ(site.column("select bch_dandate from selfcd_change"), QStringList({""}));
    EXPECT_EQ(started, QStringList({program()}));
    EXPECT_TRUE(site.ui.boxTexts().contains(kEnd));
}

// The incremental fee lists of an earlier run are not merged or converted in place of a
// missing or refused clinic list of this run.
TEST_F(UnitPriceRun, StagedFeeRowsOfAnEarlierRunAreNeverMergedAgain) {
    form::TForm1& f = site.f();
    f.RunMode = "Auto";
    for (const char* box : {"chkYYak", "ChkYak", "ChkDur", "chkDouble"}) f.setChecked(QLatin1String(box), false);
    f.setChecked("ChkYSuga", true);
    site.script(R"(
insert into selfcd (bsc_code, bsc_fdate, bsc_edi, bsc_name, bsc_mngrno, bsc_gubun1, bsc_gubun2, bsc_gubun3, bsc_jaedivchk)
  values ('AA154', '20100101', 'AA154', 'fee', '1', '1', '1', '0', 'Y');
insert into selfcd_danga values ('AA154', 'AA154', '20100101', '1', 11500, 11500, NULL, '0.00', '', 0);
)");
    for (const char* t : {"ysuga", "ysuga2"}) site.exec(QStringLiteral("drop table ") + t);
    for (const char* t : {"ysuga", "ysuga2", "ysuga_tmp", "ysuga2_tmp"}) site.exec(prices::FeeTable(t).createText());
    site.exec("insert into ysuga values ('AA154', '20100101', '01', '01', '1', '1', 'fee', 11500, '', '', '', '', '', '')");
    // What an earlier run staged (and merged then).
    site.exec("insert into ysuga_tmp values ('AA154', '20110901', '01', '01', '1', '1', 'fee', 12000, '', '', '', '', '', '')");
    f.edit("edt_ybsuga_tmp").text = kData + "tmp_ybsuga20111001.dat";
    file("tmp_ybsuga20111001.dat", "AA154,20111001,01,01,1,1,fee,12600,,,,,,\n");
    for (const char* clinic : {"missing", "refused"}) {
        SCOPED_TRACE(clinic);
        site.ui.boxes.clear();
        site.ui.answers = {Answer::No};
        f.edit("edt_ynsuga_tmp").text = kData + "tmp_ynsuga20111001.dat";
        if (QLatin1String(clinic) == QLatin1String("missing")) QFile::remove(platform::mapPath(kData + "tmp_ynsuga20111001.dat"));
        else file("tmp_ynsuga20111001.dat", "AA154,20111001\n");
        prices::btnDanchgClick(f);
        EXPECT_EQ(site.rows("select bys_code, bys_date, bys_danga from ysuga order by bys_date"),
                  QStringList({"AA154|20100101|11500"}));
        EXPECT_EQ(site.rows("select bcd_date, bcd_danga from selfcd_danga where bcd_code = 'AA154'"),
                  QStringList({"20100101|11500"}));
        EXPECT_FALSE(site.ui.boxTexts().contains(kEnd));
        EXPECT_TRUE(f.UndoneWork().contains("tmp_ynsuga20111001.dat"));
    }
}

// Every box unticked: the run still logs itself, corrects the disease codes, reads the
// settings, writes the report, ends with its box and closes.
TEST_F(UnitPriceRun, EveryBoxUntickedStillLogsEndsAndCloses) {
    form::TForm1& f = site.f();
    f.RunMode = "Auto";
    for (const char* box : {"chkYYak", "ChkYak", "ChkDur", "chkDouble"}) f.setChecked(QLatin1String(box), false);
    site.exec("update selfcd set bsc_chkdouble = 'Y'");
    prices::btnDanchgClick(f);
    EXPECT_EQ(runLog(), QStringList({QStringLiteral("20111020|30|000||||단가변환|1")}));
    EXPECT_EQ(site.value("select byb_deldate from ysang where byb_code = 'M0830'"), "20111007");
    EXPECT_EQ(site.ui.boxTexts(), QStringList({kReportBox, kEnd}));
    EXPECT_EQ(started, QStringList({program()}));
    EXPECT_EQ(f.GTot.maxValue, 0);
    EXPECT_EQ(site.ui.closeCount, 1);
}

// The follow-up program is a bare file name in the program's folder; anything else starts
// nothing.
TEST(UnitPriceRunFollowUp, TheSettingNamesAFileInTheProgramsFolderOnly) {
    const struct {
        const char* value;
        const char* name;
    } cases[] = {{"", ""}, {"Next.exe", "Next.exe"}, {" Next.exe ", "Next.exe"}, {"../Next.exe", ""},
                 {"c:\\tavix\\bin\\Next.exe", ""}, {"/usr/bin/Next", ""}, {"..", ""}};
    for (const auto& c : cases) {
        qputenv("TAVIX_DANCHG_FOLLOWUP", c.value);
        EXPECT_EQ(prices::FollowUpProgram(), QLatin1String(c.name)) << c.value;
    }
    qunsetenv("TAVIX_DANCHG_FOLLOWUP");
}
