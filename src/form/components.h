// The main window's components as plain data: what the window shows, without any widget.
// The Qt window draws them; the headless script and the tests drive them by name.
#pragma once

#include <QString>
#include <functional>

namespace shell {

struct Component {
    enum class Kind { CheckBox, Label, Gauge, Edit, Button, Panel, StatusBar, Other };
    Component(Kind k, QString n, QString c = {}) : kind(k), name(std::move(n)), caption(std::move(c)) {}
    virtual ~Component() = default;
    Kind kind;
    QString name;
    QString caption;      // check box, button, panel title, label text
    QString parent;       // the panel it lies on; empty for the window itself
    bool visible = true;
    bool enabled = true;
    int left = 0, top = 0, width = 0, height = 0;
};

struct CheckBox : Component {
    CheckBox(QString n, QString c = {}) : Component(Kind::CheckBox, std::move(n), std::move(c)) {}
    bool checked = false;
};

struct Label : Component {
    Label(QString n, QString c = {}) : Component(Kind::Label, std::move(n), std::move(c)) {}
};

// A progress gauge: progress never passes its maximum.
struct Gauge : Component {
    Gauge(QString n) : Component(Kind::Gauge, std::move(n)) {}
    int maxValue = 100;
    int progress = 0;
    void setMax(int m) { maxValue = m < 0 ? 0 : m; if (progress > maxValue) progress = maxValue; }
    void setProgress(int p) { progress = p < 0 ? 0 : (p > maxValue ? maxValue : p); }
    void addProgress(int n = 1) { setProgress(progress + n); }
};

struct Edit : Component {
    Edit(QString n, QString t = {}) : Component(Kind::Edit, std::move(n)), text(std::move(t)) {}
    QString text;
};

struct Button : Component {
    Button(QString n, QString c = {}) : Component(Kind::Button, std::move(n), std::move(c)) {}
    std::function<void()> onClick;
};

// The status bar along the bottom of the window: the texts of its two panels, first panel
// first. A task sets a panel's text; it stays until something else changes it.
struct StatusBar : Component {
    StatusBar(QString n) : Component(Kind::StatusBar, std::move(n)) {}
    QString panels[2];
    static constexpr int kWidths[2] = {200, 50};   // pixels
};

struct Panel : Component {
    Panel(QString n, QString c = {}) : Component(Kind::Panel, std::move(n), std::move(c)) {}
};

}  // namespace shell
