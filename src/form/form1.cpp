#include "form/form1.h"

#include "form/err_log.h"
#include "form/run_steps.h"
#include "form/task_box_list.h"
#include "platform/run_report.h"

namespace form {

namespace {
template <class T> T& make(TForm1& f, const QString& name, const QString& caption = {}) {
    auto c = std::make_unique<T>(name);
    if (!caption.isEmpty()) c->caption = caption;
    return f.add(std::move(c));
}
}  // namespace

TForm1::TForm1(platform::Ui& u)
    : uiWatch_(u),
      ui(uiWatch_),
      lbl_info(make<Label>(*this, "lbl_info")),
      lblOneJackup(make<Label>(*this, "lblOneJackup")),
      lblToolJackup(make<Label>(*this, "lblToolJackup")),
      gg(make<Gauge>(*this, "gg")),
      gg1(make<Gauge>(*this, "gg1")),
      g_DbCheck(make<Gauge>(*this, "g_DbCheck")),
      g_TableCheck(make<Gauge>(*this, "g_TableCheck")),
      g_Danchg(make<Gauge>(*this, "g_Danchg")),
      gg_Tool(make<Gauge>(*this, "gg_Tool")),
      g(make<Gauge>(*this, "g")),
      GTot(make<Gauge>(*this, "GTot")) {
    CreateComponents();
    uiWatch_.setContext([this] { return RunContext(); });
}

void NotBuilt(const QString& name) {
    throw RunError(name + QStringLiteral(": 이 작업은 아직 구현되지 않았습니다."));
}

TForm1::~TForm1() { ForgetForm(this); }

QString TForm1::RunContext() const { return ContextWithStep(*this, ShownStep(*this)); }

void TForm1::ProcessMessages() {
    NoteShownLabels(*this);
    ui.processMessages();
}

void TForm1::RepaintNow() {
    NoteShownLabels(*this);
    ui.repaintNow();
}

int TForm1::ReportExit() const {
    const int code = ExitCode();
    // Work left undone names the tasks that lacked their input, not the progress text.
    // A failed run names where its first error box showed; work left undone, the tasks that
    // lacked their input.
    const QString where = code == kExitJobFailed && uiWatch_.errorBoxes() > 0 ? uiWatch_.firstErrorContext()
                          : code == kExitUndone ? ContextWithStep(*this, UndoneTasks(*this, undone_))
                                                : RunContext();
    const QString tail = where.isEmpty() ? QString() : QStringLiteral(" [") + where + ']';
    if (code == kExitJobFailed && !firstWait_.isEmpty())
        platform::reportToStderr(QStringLiteral("the run waits for an earlier run (exit code %1): %2 has not run to "
                                                "its end here; start this run again after it: ")
                                     .arg(code)
                                     .arg(firstWait_) +
                                 platform::oneLine(uiWatch_.firstErrorBox()) + tail);
    else if (code == kExitJobFailed)
        platform::reportToStderr(QStringLiteral("the run failed (exit code %1): ").arg(code) +
                                 platform::oneLine(uiWatch_.firstErrorBox()) + tail);
    else if (code == kExitUndone)
        platform::reportToStderr(QStringLiteral("the run left work undone (exit code %1): ").arg(code) +
                                 undone_.join(QStringLiteral(", ")) + tail);
    else if (code != kExitOk)
        platform::reportToStderr(QStringLiteral("the run ended with exit code %1").arg(code) + tail);
    return code;
}

void TForm1::WaitForEarlierRun(const QString& text, const QString& waitsFor) {
    if (uiWatch_.errorBoxes() == 0) firstWait_ = waitsFor;
    // Said before the box, since a script without an answer for it ends the program there.
    platform::reportToStderr(QStringLiteral("the run waits for an earlier run: %1 has not run to its end here")
                                 .arg(waitsFor));
    ui.messageBox(platform::MsgType::Error, text, platform::Buttons::Ok);
}

QString TForm1::OneClickOf(const QString& date) {
    return QStringLiteral("the one-click of release %1-%2-%3 (run-log row %4/20)")
        .arg(date.left(4), date.mid(4, 2), date.mid(6, 2), date);
}

void TForm1::ShowClosingBox(const QString& text) {
    NoteClosingBox(*this, text);
    ui.jobEnded();
    ui.messageBox(platform::MsgType::Information, text, platform::Buttons::Ok);
}

void TForm1::ShowNotice(const QString& text, const QString& line) {
    platform::reportToStderr(line);
    QString logged = text;
    logged.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace('\r', ' ').replace('\n', ' ');
    appendErrLog(QStringLiteral("- ") + logged);
    ui.notice(text);
}

void TForm1::LeaveUndone(const QString& what) {
    NoteUndone(*this, what);
    undoneCalls_ << what;
    if (!undone_.contains(what)) undone_ << what;
}

void TForm1::LeaveUndone(const QString& what, const QString& why) {
    LeaveUndone(why.isEmpty() ? what : what + QStringLiteral(" (") + why + ')');
}

namespace {

// What a script without an answer for the box names: what is not ready and the run-log row.
QString undoneNow(const TForm1& f, const QString& undone) {
    const QString row = RunRowNow(f);
    return QStringLiteral("not ready: ") + undone + (row.isEmpty() ? QString() : QStringLiteral("; ") + row);
}

}  // namespace

void TForm1::WarnUndone(const QString& text, const QString& what, const QString& why, platform::MsgType type) {
    LeaveUndone(what, why);
    ui.undoneBox(type, text, undoneNow(*this, why.isEmpty() ? what : what + QStringLiteral(" (") + why + ')'));
}

void TForm1::WarnUndone(const QString& text, const QStringList& what) {
    for (const QString& w : what) LeaveUndone(w);
    ui.undoneBox(platform::MsgType::Warning, text, undoneNow(*this, what.join(QStringLiteral(", "))));
}

QStringList TForm1::UndoneSince(int mark) const {
    QStringList out;
    for (int i = mark; i < undoneCalls_.size(); ++i)
        if (!out.contains(undoneCalls_[i])) out << undoneCalls_[i];
    return out;
}

namespace {

struct Place { int left, top, width, height; };

template <class T> T& put(TForm1& f, T& c, const QString& parent, Place p, bool visible = true) {
    c.parent = parent;
    c.left = p.left; c.top = p.top; c.width = p.width; c.height = p.height;
    c.visible = visible;
    return c;
}

template <class T> T& addNew(TForm1& f, const QString& name, const QString& caption,
                             const QString& parent, Place p, bool visible = true) {
    auto c = std::make_unique<T>(name);
    c->caption = caption;
    return put(f, f.add(std::move(c)), parent, p, visible);
}

CheckBox& box(TForm1& f, const QString& name, const QString& caption, const QString& parent,
              Place p, bool checked = false, bool visible = true) {
    CheckBox& b = addNew<CheckBox>(f, name, caption, parent, p, visible);
    b.checked = checked;
    return b;
}

Edit& newEdit(TForm1& f, const QString& name, const QString& text, const QString& parent, Place p,
           bool visible = true) {
    Edit& e = addNew<Edit>(f, name, {}, parent, p, visible);
    e.text = text;
    return e;
}

Component& other(TForm1& f, const QString& name, const QString& parent, Place p, bool visible) {
    auto c = std::make_unique<Component>(Component::Kind::Other, name);
    return put(f, f.add(std::move(c)), parent, p, visible);
}

// One component of a design table: what the form designer holds for it.
struct Design {
    Component::Kind kind;
    const char* name;
    const char* caption;   // UTF-8; the edit's text for an edit
    Place place;
    bool visible = true;
    bool checked = false;   // check boxes only
};

void lay(TForm1& f, const QString& parent, std::initializer_list<Design> rows) {
    for (const Design& d : rows) {
        const QString name = QString::fromLatin1(d.name), caption = QString::fromUtf8(d.caption);
        switch (d.kind) {
        case Component::Kind::CheckBox: box(f, name, caption, parent, d.place, d.checked, d.visible); break;
        case Component::Kind::Label: addNew<Label>(f, name, caption, parent, d.place, d.visible); break;
        case Component::Kind::Edit: newEdit(f, name, caption, parent, d.place, d.visible); break;
        case Component::Kind::Button: addNew<Button>(f, name, caption, parent, d.place, d.visible); break;
        case Component::Kind::Panel: addNew<Panel>(f, name, caption, parent, d.place, d.visible); break;
        case Component::Kind::Gauge:
        case Component::Kind::StatusBar:
        case Component::Kind::Other: other(f, name, parent, d.place, d.visible); break;
        case Component::Kind::PageControl:
        case Component::Kind::TabSheet:
        case Component::Kind::Grid: break;   // made by their own code, never from a design row
        }
    }
}

// A row of buttons beyond the right edge of every role's window: there in the design, out of
// the user's reach.
void outOfReach(TForm1& f, int left, std::initializer_list<std::pair<const char*, const char*>> buttons) {
    int top = 0;
    for (const auto& [name, caption] : buttons) {
        addNew<Button>(f, QString::fromLatin1(name), QString::fromUtf8(caption), {}, {left, top, 100, 22});
        top += 24;
    }
}

}  // namespace

// The window as designed: every component with its caption, place and design state.
void TForm1::CreateComponents() {
    TForm1& f = *this;
    const QString win;

    // Upper strip.
    put(f, lbl_info, win, {8, 4, 372, 16});
    put(f, gg, win, {8, 22, 372, 16});
    addNew<Button>(f, "SpFieldAdd2011", QStringLiteral("필드추가"), win, {8, 42, 88, 24});
    addNew<Button>(f, "SpFieldAdd2010", QStringLiteral("필드추가2010"), win, {100, 42, 88, 24});
    addNew<Button>(f, "SpFieldAdd2008", QStringLiteral("필드추가2008"), win, {192, 42, 88, 24});
    addNew<Button>(f, "sbClose", QStringLiteral("종 료"), win, {300, 42, 80, 24});

    // Year edits and the runner's button.
    addNew<Label>(f, "lblGijunYear", QStringLiteral("기준연도"), win, {8, 74, 50, 16});
    newEdit(f, "edtGijunYear", "2011", win, {58, 72, 40, 20});
    addNew<Label>(f, "lblDaeYear", QStringLiteral("-> 대상연도"), win, {102, 74, 66, 16});
    newEdit(f, "edtDaeYear", {}, win, {168, 72, 40, 20});
    addNew<Label>(f, "lblPastField", QStringLiteral("기준연도"), win, {214, 74, 50, 16});
    newEdit(f, "edtPastField", "2011", win, {264, 72, 40, 20});
    newEdit(f, "edt_tmp", {}, win, {310, 72, 70, 20});
    addNew<Button>(f, "btnAddTable2008", QStringLiteral("테이블추가실행"), win, {8, 96, 120, 24});
    put(f, gg1, win, {136, 100, 244, 16}, false);

    // Role flags and hidden option boxes of the window.
    box(f, "ChkOne", QStringLiteral("원클릭"), win, {0, 0, 80, 17}, false, false);
    box(f, "chk_Danchg", QStringLiteral("단가변환"), win, {0, 0, 80, 17}, false, false);
    box(f, "chk_DanchgAuto", QStringLiteral("자동단가변환"), win, {0, 0, 80, 17}, false, false);
    box(f, "chk_Baro", QStringLiteral("바로실행"), win, {0, 0, 80, 17}, false, false);
    box(f, "chk_DurLib", QStringLiteral("DUR라이브러리"), win, {0, 0, 80, 17}, false, false);
    box(f, "chkTool", QStringLiteral("Tool작업"), win, {0, 0, 80, 17}, false, false);
    box(f, "chk_Nbackup_Only", QStringLiteral("백업체크"), win, {0, 0, 80, 17}, false, false);
    box(f, "chkCompany", QStringLiteral("사업장부속"), win, {0, 0, 80, 17}, false, false);
    box(f, "chkCh2_Ch3", QStringLiteral("비급처방(2) 전액본인부담으로"), win, {0, 0, 80, 17}, false, false);
    newEdit(f, "edtsangongyulgu", {}, win, {0, 0, 40, 20}, false);
    other(f, "Memo1", win, {0, 0, 100, 40}, false);

    // The task boxes: 64 on the window in two columns, the rest on Panel1 out of reach.
    addNew<Panel>(f, "Panel1", {}, win, {848, 0, 400, 1000});
    int onWindow = 0, onPanel = 0;
    for (const TaskBoxDef& t : taskBoxDefs()) {
        const QString name = QString::fromUtf8(t.name), caption = QString::fromUtf8(t.caption);
        if (t.onWindow) {
            const int col = onWindow % 2, row = onWindow / 2;
            box(f, name, caption, win, {8 + col * 188, 126 + row * 18, 184, 17});
            ++onWindow;
        } else {
            box(f, name, caption, "Panel1", {8 + (onPanel % 2) * 190, 4 + (onPanel / 2) * 18, 186, 17});
            ++onPanel;
        }
    }
    addNew<Button>(f, "btnBaro", QStringLiteral("바로실행"), "Panel1", {8, 980, 100, 20});

    // The upper-limit list, outside the window's visible area.
    Grid& sugaAdd = addNew<Grid>(f, "asgSugaAdd", {}, win, {400, 300, 400, 200});
    for (const char* title : {"코드", "일자", "항", "목", "구분1", "구분2", "명칭", "단가", "가점", "수술",
                              "사용끝일", "보험100", "adrggu"})
        sugaAdd.columns.push_back({QString::fromUtf8(title)});

    // One-click panel.
    const QString one = "pnlNOneClick";
    addNew<Panel>(f, one, {}, win, {0, 0, 388, 233}, false);
    addNew<Label>(f, "lbl_Nname", QStringLiteral("OneClick 작업"), one, {8, 6, 372, 20});
    addNew<Label>(f, "lblDbCheck", QStringLiteral("DB 점검및 백업"), one, {8, 34, 110, 16});
    put(f, g_DbCheck, one, {120, 34, 260, 16});
    addNew<Label>(f, "lblTableCheck", QStringLiteral("데이타 구축작업"), one, {8, 56, 110, 16});
    put(f, g_TableCheck, one, {120, 56, 260, 16});
    addNew<Label>(f, "lblDanchg", QStringLiteral("단가 변환 작업"), one, {8, 78, 110, 16});
    put(f, g_Danchg, one, {120, 78, 260, 16});
    put(f, lblOneJackup, one, {8, 102, 372, 16});
    other(f, "Animate2", one, {150, 100, 80, 20}, false);
    box(f, "chk_Nbackup", QStringLiteral("백업체크"), one, {8, 124, 90, 17}, false, false);
    box(f, "chk_DbSizeAdd", QStringLiteral("DB용량늘리기"), one, {100, 124, 110, 17}, false, false);
    box(f, "chkOneData", {}, one, {212, 124, 20, 17}, true, false);
    box(f, "chkOneDanga", {}, one, {236, 124, 20, 17}, false, false);
    addNew<Button>(f, "btn_Oneclick", QStringLiteral("원클릭작업"), one, {8, 148, 180, 30});
    addNew<Button>(f, "SpeedButton1", QStringLiteral("종 료"), one, {200, 148, 180, 30});

    // Price panel: the list edits and their boxes, the conversion boxes and the reports.
    using K = Component::Kind;
    const QString pr = "pnlDanchg";
    addNew<Panel>(f, pr, {}, win, {0, 0, 388, 280}, false);
    lay(f, pr, {
        {K::CheckBox, "chkYYak", "청구약가로드", {8, 8, 124, 17}, true, true},
        {K::Edit, "edt_yyaka_tmp", "", {134, 6, 246, 20}},
        {K::Edit, "edt_yyaka", "", {134, 6, 246, 20}},
        {K::CheckBox, "chkYYak_bi", "청구비급여약가로드", {8, 8, 124, 17}, false, true},
        {K::Edit, "edt_yyaka_bi", "", {134, 6, 246, 20}, false},
        {K::CheckBox, "ChkYSuga", "청구수가로드", {8, 32, 124, 17}, true, true},
        {K::Edit, "edt_yhsuga_tmp", "", {134, 30, 246, 20}},
        {K::Edit, "edt_ybsuga_tmp", "", {134, 30, 246, 20}},
        {K::Edit, "edt_ynsuga_tmp", "", {134, 30, 246, 20}},
        {K::Edit, "edt_yhsuga", "", {134, 30, 246, 20}},
        {K::Edit, "edt_ybsuga", "", {134, 30, 246, 20}},
        {K::Edit, "edt_ynsuga", "", {134, 30, 246, 20}},
        {K::CheckBox, "ChkYJaeryo", "청구재료대로드", {8, 56, 124, 17}, true, true},
        {K::Edit, "edt_Jaeryo", "", {134, 54, 246, 20}},
        {K::CheckBox, "ChkDur", "DUR관련 코드로드", {8, 80, 124, 17}, true, true},
        {K::Edit, "edt_dur", "", {134, 78, 246, 20}},
        {K::CheckBox, "chkDouble", "저함량배수처방", {8, 104, 124, 17}, true, true},
        {K::Edit, "edt_Double", "", {134, 102, 246, 20}},
        {K::CheckBox, "chkTot_Yaka", "전체약가", {8, 126, 84, 17}},
        {K::CheckBox, "chkTot_Suga", "전체수가", {96, 126, 84, 17}},
        {K::CheckBox, "chk_Notdemand", "비급여 단가변경 안함", {184, 126, 196, 17}, true, true},
        {K::CheckBox, "ChkYak", "약가변환", {8, 144, 84, 17}, true, true},
        {K::CheckBox, "ChkSuga", "수가변환", {96, 144, 84, 17}},
        {K::CheckBox, "ChkJaeryo", "재료대 변환", {184, 144, 96, 17}, true, true},
        {K::CheckBox, "chk_ilban", "일반단가 변경 안함", {8, 162, 180, 17}},
        {K::Button, "btn_Double", "저함량배수처방코드", {8, 181, 180, 22}},
        {K::Button, "btn_ilban", "일반단가 자체코드 목록확인", {196, 181, 184, 22}},
        {K::Other, "LB_file", "", {0, 0, 10, 10}, false},
        {K::Button, "btnDanchg", "단가변환", {8, 241, 120, 20}},
        {K::Button, "btnViewChg", "변경조회후변환", {134, 241, 120, 20}, false},
        {K::Button, "SpeedButton3", "종 료", {260, 241, 120, 20}},
    });
    // Tall enough to show their percentage.
    put(f, g, pr, {8, 206, 372, 16});
    put(f, GTot, pr, {8, 223, 372, 16});

    CreateReviewPanel();

    // Tool panel.
    const QString tl = "pnlTool";
    addNew<Panel>(f, tl, {}, win, {0, 0, 388, 147}, false);
    addNew<Label>(f, "lblTooCaption", QStringLiteral("2010년 Tool 작업"), tl, {120, 8, 260, 20});
    put(f, lblToolJackup, tl, {8, 36, 372, 16});
    put(f, gg_Tool, tl, {8, 58, 372, 16});
    other(f, "Animate1", tl, {150, 80, 80, 30}, false);
    addNew<Button>(f, "btn_Tool", QStringLiteral("TOOL작업"), tl, {8, 80, 100, 24}, false);
    box(f, "chk_Tool_backup", QStringLiteral("백업체크"), tl, {120, 84, 100, 17}, true, false);

    // The status bar lies along the bottom of the client area.
    put(f, add(std::make_unique<StatusBar>("sb")), win, {0, 701, 388, 19});

    // The older one-click bundles and the dated tools, each on a button of its own.
    outOfReach(f, 400, {{"Btn_200802", "200801원클릭"},   {"One20081001", "200810원클릭"},
                        {"One20090101", "200901원클릭"},  {"One20090401", "200904원클릭"},
                        {"One20090601", "200906원클릭"},  {"One20090701", "200907원클릭"},
                        {"One20100101", "201001원클릭"},  {"One20100401", "201004원클릭"},
                        {"One20100701", "201007원클릭"},  {"One20101001", "201010원클릭"},
                        {"One20110101", "201101원클릭"},  {"One20110401", "201104원클릭"},
                        {"One20110701", "201107원클릭"},  {"One20110901", "201109원클릭"},
                        {"One201110", "201110원클릭"}});
    outOfReach(f, 510, {{"b201001_01", "201001_01툴"}, {"b201001_02", "201001_02툴"},
                        {"b201001_03", "201001_03툴"}, {"b201001_04", "201001_04툴"},
                        {"b201002_01", "201002_01툴"}, {"b201002_02", "201002_02툴"},
                        {"b201003_01", "201003_01툴"}, {"b201004_01", "201004_01툴"},
                        {"b201004_02", "201004_02툴"}, {"b201004_03", "201004_03툴"},
                        {"b201004_05", "201004_05툴"}, {"b201006_01", "201006_01툴"},
                        {"b201007_01", "201007_01툴"}, {"b201007_02", "201007_02툴"}});
    outOfReach(f, 620, {{"b201009_01", "201009_01툴"}, {"b201010_01", "201010_01툴"},
                        {"b201012_01", "201012_01툴"}, {"b201101_01", "201101_01툴"},
                        {"b201102_01", "201102_01툴"}, {"b201102_02", "201102_02툴"},
                        {"b201103_01", "201103_01툴"}, {"b201103_02", "201103_02툴"},
                        {"b201107_", "201107_툴"},     {"b201107_02", "201107_02툴"},
                        {"b201108_01", "201108_01툴"}, {"b201110_01", "201110_01툴"},
                        {"b201110_02", "201110_02툴"}});

    onChange("chkYYak", [this] { chkYYakClick(); });
    onChange("chkYYak_bi", [this] { chkYYakClick(); });
    onChange("ChkYSuga", [this] { ChkYSugaClick(); });
    onChange("ChkYJaeryo", [this] { ChkYJaeryoClick(); });
    onChange("chkTot_Suga", [this] { chkTot_SugaClick(); });
    onChange("chkTot_Yaka", [this] { chkTot_YakaClick(); });
}

namespace {

Grid& reviewGrid(TForm1& f, const QString& name, const QString& tab, Place p,
                 std::initializer_list<std::pair<const char*, int>> cols) {
    auto g = std::make_unique<Grid>(name);
    for (const auto& [header, width] : cols) g->columns.push_back({QString::fromUtf8(header), width});
    g->fontName = QStringLiteral("굴림체");
    g->fontPixels = 12;
    return put(f, f.add(std::move(g)), tab, p);
}

}  // namespace

// The review panel of the preview run: a page control with a grid and two buttons on each of
// its three tabs, hidden until a preview fills it.
void TForm1::CreateReviewPanel() {
    TForm1& f = *this;
    const QString win, rv = QStringLiteral("pnlDanchgNew");
    addNew<Panel>(f, rv, {}, win, {0, 0, 865, 600}, false);
    auto pc = std::make_unique<PageControl>(QStringLiteral("apcGubun"));
    PageControl& apc = put(f, f.add(std::move(pc)), rv, {0, 0, 865, 581});
    struct TabDef {
        const char *tab, *caption, *grid, *apply, *applyCaption, *close;
    };
    const TabDef tabs[] = {
        {"atsYaka", "약 가", "asgYaka", "btnYakaChg", "약가변환", "SpeedButton4"},
        {"atsJaeryo", "재료대", "asgJae", "btnJaeryo", "재료대변환", "SpeedButton5"},
        {"atsSangJae", "재료대 상한가 변경", "asgSangJae", "SpeedButton2", "재료대변환", "SpeedButton6"},
    };
    const Place sheet{0, 0, 857, 545}, gridPlace{0, 0, 857, 505};
    for (const TabDef& t : tabs) {
        const QString tab = QString::fromLatin1(t.tab);
        put(f, f.add(std::make_unique<TabSheet>(tab, QString::fromUtf8(t.caption))), apc.name, sheet);
        apc.tabs << tab;
        if (tab == QLatin1String("atsYaka"))
            reviewGrid(f, QString::fromLatin1(t.grid), tab, gridPlace,
                       {{"", 17}, {"코드", 54}, {"청구코드", 61}, {"명칭", 151}, {"자체단가", 66},
                        {"제약사", 101}, {"구분", 63}, {"", 9}, {"변경일자", 60}, {"상한단가", 64},
                        {"제약사", 120}, {"구분", 65}});
        else
            reviewGrid(f, QString::fromLatin1(t.grid), tab, gridPlace,
                       {{"", 17}, {"코드", 54}, {"청구코드", 61}, {"변경일자", 71}, {"명칭", 387},
                        {"자체단가", 73}, {"", 6}, {"상한단가", 75}});
        addNew<Button>(f, QString::fromLatin1(t.apply), QString::fromUtf8(t.applyCaption), tab,
                       {617, 511, 116, 28});
        addNew<Button>(f, QString::fromLatin1(t.close), QStringLiteral("종  료"), tab, {737, 511, 116, 28});
    }
}

void TForm1::setChecked(const QString& name, bool on) {
    CheckBox& b = chk(name);
    if (b.checked == on) return;
    b.checked = on;
    auto it = changeHandlers_.find(name.toLower());
    if (it != changeHandlers_.end() && it->second) it->second();
}

void TForm1::onChange(const QString& boxName, std::function<void()> handler) {
    changeHandlers_[boxName.toLower()] = std::move(handler);
}

void TForm1::chkYYakClick() {
    const bool on = checked("chkYYak");
    setChecked("ChkYak", on);
    setChecked("chkYYak_bi", on);
}

void TForm1::ChkYSugaClick() { setChecked("ChkSuga", checked("ChkYSuga")); }
void TForm1::ChkYJaeryoClick() { setChecked("ChkJaeryo", checked("ChkYJaeryo")); }

void TForm1::chkTot_SugaClick() {
    const bool clinic = HosJong == "1";
    if (checked("chkTot_Suga")) BringToFront(clinic ? "edt_ynsuga" : "edt_ybsuga");
    else BringToFront(clinic ? "edt_ynsuga_tmp" : "edt_ybsuga_tmp");
}

void TForm1::chkTot_YakaClick() {
    BringToFront(checked("chkTot_Yaka") ? "edt_yyaka" : "edt_yyaka_tmp");
}

void TForm1::BringToFront(const QString& name) {
    Component* c = find(name);
    if (!c) return;
    order_.removeAll(c->name);
    order_.push_back(c->name);
}

Component* TForm1::find(const QString& name) const {
    auto it = components_.find(name.toLower());
    return it == components_.end() ? nullptr : it->second.get();
}

template <class T> T& TForm1::typed(const QString& name, Component::Kind kind) const {
    Component* c = find(name);
    if (!c || c->kind != kind) throw RunError(QStringLiteral("알 수 없는 구성요소: ") + name);
    return static_cast<T&>(*c);
}

CheckBox& TForm1::chk(const QString& n) const { return typed<CheckBox>(n, Component::Kind::CheckBox); }
Label& TForm1::lbl(const QString& n) const { return typed<Label>(n, Component::Kind::Label); }
Gauge& TForm1::gauge(const QString& n) const { return typed<Gauge>(n, Component::Kind::Gauge); }
Edit& TForm1::edit(const QString& n) const { return typed<Edit>(n, Component::Kind::Edit); }
Button& TForm1::btn(const QString& n) const { return typed<Button>(n, Component::Kind::Button); }
Panel& TForm1::pnl(const QString& n) const { return typed<Panel>(n, Component::Kind::Panel); }
StatusBar& TForm1::statusBar() const { return typed<StatusBar>("sb", Component::Kind::StatusBar); }
Grid& TForm1::grid(const QString& n) const { return typed<Grid>(n, Component::Kind::Grid); }
PageControl& TForm1::pageControl(const QString& n) const {
    return typed<PageControl>(n, Component::Kind::PageControl);
}

void TForm1::ShowTab(const QString& tabSheetName) {
    const TabSheet& tab = typed<TabSheet>(tabSheetName, Component::Kind::TabSheet);
    PageControl& pc = pageControl(tab.parent);
    const int i = int(pc.tabs.indexOf(tab.name));
    if (i >= 0) pc.activeTab = i;
}

void TForm1::ShowProgress(const QString& text, bool alsoTool) {
    lbl_info.caption = text;
    lblOneJackup.caption = text;
    if (alsoTool) lblToolJackup.caption = text;
    ui.processMessages();
}


}  // namespace form
