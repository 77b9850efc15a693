#include "shell/script_actions.h"

#include "form/form1.h"

namespace shell {

namespace {
bool isKind(const form::TForm1& f, const QString& name, form::Component::Kind kind) {
    const form::Component* c = f.find(name);
    return c && c->kind == kind;
}
}  // namespace

bool applyScriptAction(form::TForm1& f, const platform::ScriptAction& a) {
    using K = platform::ScriptAction::Kind;
    switch (a.kind) {
    case K::Tick:
    case K::Untick:
        if (a.row >= 1) {
            // A grid row's tick box, as a click on it: a row without one is not there to tick.
            if (!isKind(f, a.name, form::Component::Kind::Grid)) return false;
            form::Grid& g = f.grid(a.name);
            if (!g.hasCheckBox(a.row)) return false;
            g.setTicked(a.row, a.kind == K::Tick);
            return true;
        }
        if (!isKind(f, a.name, form::Component::Kind::CheckBox)) return false;
        f.setChecked(a.name, a.kind == K::Tick);
        return true;
    case K::Tab:
        if (!isKind(f, a.name, form::Component::Kind::TabSheet)) return false;
        f.ShowTab(a.name);
        return true;
    case K::Set:
        if (!isKind(f, a.name, form::Component::Kind::Edit)) return false;
        f.edit(a.name).text = a.text;
        return true;
    case K::Click:
        if (!isKind(f, a.name, form::Component::Kind::Button)) return false;
        f.UserClick(a.name);   // a refused click (disabled, run under way) does nothing
        return true;
    case K::Key:
        if (a.name == "F9") f.FormKeyDown(120);
        else if (a.name == "F12") f.FormKeyDown(123);
        return true;
    case K::Close:
        f.Close();
        return true;
    }
    return false;
}

}  // namespace shell
