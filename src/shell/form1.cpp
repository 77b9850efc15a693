#include "shell/form1.h"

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
      GTot(make<Gauge>(*this, "GTot")) {}

TForm1::~TForm1() = default;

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

void TForm1::ShowProgress(const QString& text, bool alsoTool) {
    lbl_info.caption = text;
    lblOneJackup.caption = text;
    if (alsoTool) lblToolJackup.caption = text;
    ui.processMessages();
}

void TForm1::Close() { closeRequested = true; ui.closeMainWindow(); }

}  // namespace shell
