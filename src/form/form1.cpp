#include "form/form1.h"

#include "form/task_box_list.h"

namespace shell {

namespace {
template <class T> T& make(TForm1& f, const QString& name, const QString& caption = {}) {
    auto c = std::make_unique<T>(name);
    if (!caption.isEmpty()) c->caption = caption;
    return f.add(std::move(c));
}
}  // namespace

TForm1::TForm1(platform::Ui& u)
    : ui(u),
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
}

void NotBuilt(const QString& name) {
    throw RunError(name + QStringLiteral(": 이 작업은 아직 구현되지 않았습니다."));
}

TForm1::~TForm1() = default;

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
    addNew<Label>(f, "lblGijunYear", QStringLiteral("기준년도"), win, {8, 74, 50, 16});
    newEdit(f, "edtGijunYear", "2011", win, {58, 72, 44, 20});
    addNew<Label>(f, "lblDaeYear", QStringLiteral("대상년도"), win, {108, 74, 50, 16});
    newEdit(f, "edtDaeYear", {}, win, {158, 72, 44, 20});
    addNew<Label>(f, "lblPastField", QStringLiteral("과거필드"), win, {208, 74, 50, 16});
    newEdit(f, "edtPastField", "2011", win, {258, 72, 44, 20});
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

    // Price panel.
    const QString pr = "pnlDanchg";
    addNew<Panel>(f, pr, {}, win, {0, 0, 388, 280}, false);
    box(f, "chkYYak", QStringLiteral("청구약가로드"), pr, {8, 8, 124, 17}, true);
    newEdit(f, "edt_yyaka_tmp", {}, pr, {134, 6, 246, 20});
    newEdit(f, "edt_yyaka", {}, pr, {134, 6, 246, 20});
    box(f, "chkYYak_bi", QStringLiteral("청구비급여약가로드"), pr, {8, 8, 124, 17}, true, false);
    newEdit(f, "edt_yyaka_bi", {}, pr, {134, 6, 246, 20}, false);
    box(f, "ChkYSuga", QStringLiteral("청구수가로드"), pr, {8, 32, 124, 17}, true);
    for (const char* e : {"edt_yhsuga_tmp", "edt_ybsuga_tmp", "edt_ynsuga_tmp", "edt_yhsuga",
                          "edt_ybsuga", "edt_ynsuga"})
        newEdit(f, QString::fromLatin1(e), {}, pr, {134, 30, 246, 20});
    box(f, "ChkYJaeryo", QStringLiteral("청구재료대로드"), pr, {8, 56, 124, 17}, true);
    newEdit(f, "edt_Jaeryo", {}, pr, {134, 54, 246, 20});
    box(f, "ChkDur", QStringLiteral("DUR관련 코드로드"), pr, {8, 80, 124, 17}, true);
    newEdit(f, "edt_dur", {}, pr, {134, 78, 246, 20});
    box(f, "chkDouble", QStringLiteral("저함량배수처방"), pr, {8, 104, 124, 17}, true);
    newEdit(f, "edt_Double", {}, pr, {134, 102, 246, 20});
    box(f, "chkTot_Yaka", QStringLiteral("전체약가"), pr, {8, 130, 90, 17});
    box(f, "chkTot_Suga", QStringLiteral("전체수가"), pr, {100, 130, 90, 17});
    box(f, "ChkYak", QStringLiteral("약가변환"), pr, {8, 152, 90, 17}, true, false);
    box(f, "ChkSuga", QStringLiteral("수가변환"), pr, {100, 152, 90, 17}, false, false);
    box(f, "ChkJaeryo", QStringLiteral("재료대 변환"), pr, {192, 152, 100, 17}, true, false);
    box(f, "chk_Notdemand", QStringLiteral("비급여 단가변경 안함"), pr, {192, 130, 188, 17}, true);
    box(f, "chk_ilban", QStringLiteral("일반단가 변경 안함"), pr, {296, 152, 84, 17});
    other(f, "LB_file", pr, {0, 0, 10, 10}, false);
    put(f, g, pr, {8, 176, 372, 16});
    put(f, GTot, pr, {8, 196, 372, 16});
    addNew<Button>(f, "btnDanchg", QStringLiteral("단가변환"), pr, {8, 218, 180, 30});
    addNew<Button>(f, "SpeedButton3", QStringLiteral("종 료"), pr, {200, 218, 180, 30});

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
    put(f, add(std::make_unique<StatusBar>("sb")), win, {0, 0, 388, 19});

    onChange("chkYYak", [this] { chkYYakClick(); });
    onChange("chkYYak_bi", [this] { chkYYakClick(); });
    onChange("ChkYSuga", [this] { ChkYSugaClick(); });
    onChange("ChkYJaeryo", [this] { ChkYJaeryoClick(); });
    onChange("chkTot_Suga", [this] { chkTot_SugaClick(); });
    onChange("chkTot_Yaka", [this] { chkTot_YakaClick(); });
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
StatusBar& TForm1::statusBar() const { return typed<StatusBar>("sb", Component::Kind::Other); }

void TForm1::ShowProgress(const QString& text, bool alsoTool) {
    lbl_info.caption = text;
    lblOneJackup.caption = text;
    if (alsoTool) lblToolJackup.caption = text;
    ui.processMessages();
}


}  // namespace shell
