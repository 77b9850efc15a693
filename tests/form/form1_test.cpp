#include "form/form1.h"

#include "form/task_box_list.h"
#include "platform/scripted_ui.h"

#include <QRegularExpression>
#include <QMap>
#include <QSet>
#include <gtest/gtest.h>

namespace {

// Every captioned component of the interactive, one-click, price and tool windows with the
// caption and the design state the system gives it. Task boxes have their own list.
struct Row {
    const char* name;
    const char* caption;
    bool visible;
    int checked;   // check boxes: 1 ticked, 0 unticked; -1 for other components
};

const Row kWindow[] = {
    // The upper strip, the year edits' labels and the runner's button.
    {"SpFieldAdd2011", "필드추가", true, -1},
    {"SpFieldAdd2010", "필드추가2010", true, -1},
    {"SpFieldAdd2008", "필드추가2008", true, -1},
    {"sbClose", "종 료", true, -1},
    {"btnAddTable2008", "테이블추가실행", true, -1},
    {"lblGijunYear", "기준연도", true, -1},
    {"lblDaeYear", "-> 대상연도", true, -1},
    {"lblPastField", "기준연도", true, -1},
    // Role flags and hidden option boxes.
    {"ChkOne", "원클릭", false, 0},
    {"chk_Danchg", "단가변환", false, 0},
    {"chk_DanchgAuto", "자동단가변환", false, 0},
    {"chk_Baro", "바로실행", false, 0},
    {"chk_DurLib", "DUR라이브러리", false, 0},
    {"chkTool", "Tool작업", false, 0},
    {"chk_Nbackup_Only", "백업체크", false, 0},
    {"chkCompany", "사업장부속", false, 0},
    {"chkCh2_Ch3", "비급처방(2) 전액본인부담으로", false, 0},
    // One-click panel.
    {"lbl_Nname", "OneClick 작업", true, -1},
    {"lblDbCheck", "DB 점검및 백업", true, -1},
    {"lblTableCheck", "데이타 구축작업", true, -1},
    {"lblDanchg", "단가 변환 작업", true, -1},
    {"btn_Oneclick", "원클릭작업", true, -1},
    {"SpeedButton1", "종 료", true, -1},
    {"chk_Nbackup", "백업체크", false, 0},
    {"chk_DbSizeAdd", "DB용량늘리기", false, 0},
    {"chkOneData", "", false, 1},
    {"chkOneDanga", "", false, 0},
    // Price panel.
    {"chkYYak", "청구약가로드", true, 1},
    {"chkTot_Yaka", "전체약가", true, 0},
    {"chkYYak_bi", "청구비급여약가로드", false, 1},
    {"ChkYSuga", "청구수가로드", true, 1},
    {"chkTot_Suga", "전체수가", true, 0},
    {"ChkYJaeryo", "청구재료대로드", true, 1},
    {"chkDouble", "저함량배수처방", true, 1},
    {"ChkDur", "DUR관련 코드로드", true, 1},
    {"ChkYak", "약가변환", true, 1},
    {"ChkSuga", "수가변환", true, 0},
    {"ChkJaeryo", "재료대 변환", true, 1},
    {"chk_Notdemand", "비급여 단가변경 안함", true, 1},
    {"chk_ilban", "일반단가 변경 안함", true, 0},
    {"btn_Double", "저함량배수처방코드", true, -1},
    {"btn_ilban", "일반단가 자체코드 목록확인", true, -1},
    {"btnViewChg", "변경조회후변환", false, -1},
    {"btnDanchg", "단가변환", true, -1},
    {"SpeedButton3", "종 료", true, -1},
    // Review panel: the tabs and their buttons.
    {"atsYaka", "약 가", true, -1},
    {"btnYakaChg", "약가변환", true, -1},
    {"SpeedButton4", "종  료", true, -1},
    {"atsJaeryo", "재료대", true, -1},
    {"btnJaeryo", "재료대변환", true, -1},
    {"SpeedButton5", "종  료", true, -1},
    {"atsSangJae", "재료대 상한가 변경", true, -1},
    {"SpeedButton2", "재료대변환", true, -1},
    {"SpeedButton6", "종  료", true, -1},
    // Tool panel.
    {"lblTooCaption", "2010년 Tool 작업", true, -1},
    {"btn_Tool", "TOOL작업", false, -1},
    {"chk_Tool_backup", "백업체크", false, 1},
    // The older one-click bundles' buttons.
    {"Btn_200802", "200801원클릭", true, -1},
    {"One20081001", "200810원클릭", true, -1},
    {"One20090101", "200901원클릭", true, -1},
    {"One20090401", "200904원클릭", true, -1},
    {"One20090601", "200906원클릭", true, -1},
    {"One20090701", "200907원클릭", true, -1},
    {"One20100101", "201001원클릭", true, -1},
    {"One20100401", "201004원클릭", true, -1},
    {"One20100701", "201007원클릭", true, -1},
    {"One20101001", "201010원클릭", true, -1},
    {"One20110101", "201101원클릭", true, -1},
    {"One20110401", "201104원클릭", true, -1},
    {"One20110701", "201107원클릭", true, -1},
    {"One20110901", "201109원클릭", true, -1},
    {"One201110", "201110원클릭", true, -1},
    // The tools' buttons: "201004_03툴" as given, the others named the same way.
    {"b201001_01", "201001_01툴", true, -1},
    {"b201001_02", "201001_02툴", true, -1},
    {"b201001_03", "201001_03툴", true, -1},
    {"b201001_04", "201001_04툴", true, -1},
    {"b201002_01", "201002_01툴", true, -1},
    {"b201002_02", "201002_02툴", true, -1},
    {"b201003_01", "201003_01툴", true, -1},
    {"b201004_01", "201004_01툴", true, -1},
    {"b201004_02", "201004_02툴", true, -1},
    {"b201004_03", "201004_03툴", true, -1},
    {"b201004_05", "201004_05툴", true, -1},
    {"b201006_01", "201006_01툴", true, -1},
    {"b201007_01", "201007_01툴", true, -1},
    {"b201007_02", "201007_02툴", true, -1},
    {"b201009_01", "201009_01툴", true, -1},
    {"b201010_01", "201010_01툴", true, -1},
    {"b201012_01", "201012_01툴", true, -1},
    {"b201101_01", "201101_01툴", true, -1},
    {"b201102_01", "201102_01툴", true, -1},
    {"b201102_02", "201102_02툴", true, -1},
    {"b201103_01", "201103_01툴", true, -1},
    {"b201103_02", "201103_02툴", true, -1},
    {"b201107_", "201107_툴", true, -1},
    {"b201107_02", "201107_02툴", true, -1},
    {"b201108_01", "201108_01툴", true, -1},
    {"b201110_01", "201110_01툴", true, -1},
    {"b201110_02", "201110_02툴", true, -1},
};

// Captions of this program's own that no description gives.
const char* const kOwnCaptions[] = {"btnBaro"};

struct Window : ::testing::Test {
    platform::ScriptedUi ui;
    form::TForm1 f{ui};
};

TEST_F(Window, EveryCaptionAndDesignState) {
    for (const Row& r : kWindow) {
        const form::Component* c = f.find(QLatin1String(r.name));
        ASSERT_NE(c, nullptr) << r.name;
        EXPECT_EQ(c->caption, QString::fromUtf8(r.caption)) << r.name;
        EXPECT_EQ(c->visible, r.visible) << r.name;
        if (r.checked >= 0) {
            ASSERT_EQ(c->kind, form::Component::Kind::CheckBox) << r.name;
            EXPECT_EQ(static_cast<const form::CheckBox*>(c)->checked, r.checked == 1) << r.name;
        }
    }
}

// A captioned component added to the window needs its row above.
TEST_F(Window, NoCaptionIsLeftUnchecked) {
    QSet<QString> known;
    for (const Row& r : kWindow) known.insert(QString::fromLatin1(r.name).toLower());
    for (const char* n : kOwnCaptions) known.insert(QString::fromLatin1(n).toLower());
    for (const form::TaskBoxDef& t : form::taskBoxDefs()) known.insert(QString::fromUtf8(t.name).toLower());
    for (const QString& name : f.componentOrder()) {
        if (f.find(name)->caption.isEmpty()) continue;
        EXPECT_TRUE(known.contains(name.toLower())) << name.toStdString();
    }
}

// Bundle and tool buttons lie beyond the right edge of every role's window.
TEST_F(Window, OlderBundleAndToolButtonsAreOutOfReach) {
    for (const Row& r : kWindow) {
        const QString name = QString::fromLatin1(r.name);
        if (!name.startsWith("One") && !name.startsWith("Btn_") && !QRegularExpression("^b2\\d").match(name).hasMatch())
            continue;
        const form::Component* c = f.find(name);
        EXPECT_TRUE(c->parent.isEmpty()) << r.name;
        EXPECT_GE(c->left, f.width) << r.name;
    }
}

// Two task boxes explain themselves while the pointer rests on them; no other box does.
TEST_F(Window, TheTaskBoxesWithAHint) {
    QMap<QString, QString> hints;
    for (const form::TaskBoxDef& t : form::taskBoxDefs())
        if (*t.hint) hints.insert(QString::fromUtf8(t.name), QString::fromUtf8(t.hint));
    EXPECT_EQ(hints, (QMap<QString, QString>{{"chkDelDaecode", QStringLiteral("2011년 삭제상병 대체코드 작업")},
                                             {"chkYakaSangDanga", QStringLiteral("실거래가 때문에 약가단가가 상한가 보다 큰 작업")}}));
}

TEST_F(Window, TheStatusBarHasTwoPanels) {
    EXPECT_EQ(form::StatusBar::kWidths[0], 200);
    EXPECT_EQ(form::StatusBar::kWidths[1], 50);
    EXPECT_EQ(f.find("sb"), &f.statusBar());
    EXPECT_EQ(f.statusBar().kind, form::Component::Kind::StatusBar);
}

}  // namespace
