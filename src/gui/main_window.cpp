#include "gui/main_window.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

namespace gui {

using shell::Component;

MainWindow::MainWindow(shell::TForm1& form, QtUi& ui) : form_(form), ui_(ui) {
    // Fixed size with a title bar but no close box: the close buttons and the jobs close it.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    build();
    ui_.setParentWindow(this);
    ui_.setCloseHandler([this] { QTimer::singleShot(0, this, [this] { afterHandler(); }); });
    connect(&refreshTimer_, &QTimer::timeout, this, [this] {
        refresh();
        afterHandler();
    });
    refreshTimer_.start(100);
    refresh();
}

QWidget* MainWindow::widgetFor(const QString& name) const { return widgets_.value(name.toLower()); }

QWidget* MainWindow::parentFor(const Component& c) {
    if (c.parent.isEmpty()) return this;
    QWidget* p = widgetFor(c.parent);
    return p ? p : this;
}

void MainWindow::build() {
    // Panels first, so that their components can lie on them.
    for (const QString& name : form_.componentOrder()) {
        const Component* c = form_.find(name);
        if (c->kind != Component::Kind::Panel) continue;
        auto* frame = new QFrame(this);
        frame->setObjectName(c->name);
        frame->setAutoFillBackground(true);
        widgets_.insert(name.toLower(), frame);
    }
    for (const QString& name : form_.componentOrder()) {
        const Component* c = form_.find(name);
        QWidget* parent = nullptr;
        if (c->kind != Component::Kind::Panel) parent = parentFor(*c);
        QWidget* w = nullptr;
        switch (c->kind) {
        case Component::Kind::Panel:
            if (!c->parent.isEmpty()) widgetFor(name)->setParent(parentFor(*c));
            continue;
        case Component::Kind::CheckBox: {
            auto* b = new QCheckBox(parent);
            connect(b, &QCheckBox::clicked, this, [this, n = c->name](bool on) {
                form_.setChecked(n, on);
                refresh();
            });
            w = b;
            break;
        }
        case Component::Kind::Label: w = new QLabel(parent); break;
        case Component::Kind::Gauge: {
            auto* g = new QProgressBar(parent);
            g->setAlignment(Qt::AlignCenter);
            w = g;
            break;
        }
        case Component::Kind::Edit: {
            auto* e = new QLineEdit(parent);
            connect(e, &QLineEdit::textEdited, this,
                    [this, n = c->name](const QString& t) { form_.edit(n).text = t; });
            w = e;
            break;
        }
        case Component::Kind::Button: {
            auto* b = new QPushButton(parent);
            connect(b, &QPushButton::clicked, this, [this, n = c->name] {
                guarded([&] { form_.UserClick(n); });
                refresh();
                afterHandler();
            });
            w = b;
            break;
        }
        case Component::Kind::StatusBar: {
            auto* bar = new QFrame(parent);
            int left = 0;
            for (int width : shell::StatusBar::kWidths) {
                auto* l = new QLabel(bar);
                l->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
                l->setGeometry(left, 0, width, 19);
                left += width + 2;
            }
            w = bar;
            break;
        }
        case Component::Kind::Other:
            continue;   // memo, list box, animations: nothing the user needs to see
        }
        w->setObjectName(c->name);
        widgets_.insert(name.toLower(), w);
    }
}

void MainWindow::refresh() {
    setWindowTitle(form_.caption);
    setFixedSize(form_.width, form_.height);
    for (const QString& name : form_.componentOrder()) {
        const Component* c = form_.find(name);
        QWidget* w = widgetFor(name);
        if (!w) continue;
        w->setGeometry(c->left, c->top, c->width, c->height);
        w->setVisible(c->visible);
        w->setEnabled(c->enabled);
        switch (c->kind) {
        case Component::Kind::CheckBox: {
            auto* b = static_cast<QCheckBox*>(w);
            const auto& box = static_cast<const shell::CheckBox&>(*c);
            b->setText(c->caption);
            if (b->isChecked() != box.checked) b->setChecked(box.checked);
            break;
        }
        case Component::Kind::Label: static_cast<QLabel*>(w)->setText(c->caption); break;
        case Component::Kind::Gauge: {
            auto* g = static_cast<QProgressBar*>(w);
            const auto& gauge = static_cast<const shell::Gauge&>(*c);
            // A maximum of 0 would make Qt show a busy bar; the gauge shows empty instead.
            g->setRange(0, gauge.maxValue > 0 ? gauge.maxValue : 1);
            g->setValue(gauge.maxValue > 0 ? gauge.progress : 0);
            break;
        }
        case Component::Kind::Edit: {
            auto* e = static_cast<QLineEdit*>(w);
            const auto& edit = static_cast<const shell::Edit&>(*c);
            if (e->text() != edit.text) e->setText(edit.text);
            break;
        }
        case Component::Kind::Button: static_cast<QPushButton*>(w)->setText(c->caption); break;
        case Component::Kind::StatusBar: {
            const auto& bar = static_cast<const shell::StatusBar&>(*c);
            const auto labels = w->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
            for (int i = 0; i < labels.size() && i < 2; ++i)
                if (labels[i]->text() != bar.panels[i]) labels[i]->setText(bar.panels[i]);
            break;
        }
        case Component::Kind::Panel:
        case Component::Kind::Other: break;
        }
        w->raise();   // the model's order is the front-to-back order
    }
    if (QWidget* sb = widgetFor("sb")) sb->setGeometry(0, form_.height - 19, form_.width, 19);
    if (!form_.focused.isEmpty()) {
        if (QWidget* w = widgetFor(form_.focused)) w->setFocus();
        form_.focused.clear();
    }
}

void MainWindow::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (activated_) return;
    activated_ = true;
    // Activation runs once the window is on screen, from the event loop.
    QTimer::singleShot(0, this, [this] {
        guarded([&] { form_.FormActivate(); });
        refresh();
        afterHandler();
    });
}

void MainWindow::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_F12) form_.FormKeyDown(123);
    else if (e->key() == Qt::Key_F9) form_.FormKeyDown(120);
    else QWidget::keyPressEvent(e);
    refresh();
}

void MainWindow::guarded(const std::function<void()>& handler) {
    // A halt must not unwind through the event loop: it ends the loop with a failure code.
    try {
        handler();
    } catch (const shell::HaltError&) {
        closing_ = true;
        refreshTimer_.stop();
        QCoreApplication::exit(1);
    }
}

void MainWindow::afterHandler() {
    if (!form_.closeRequested || form_.RunActive || closing_) return;
    closing_ = true;
    refreshTimer_.stop();
    close();
}

void MainWindow::closeEvent(QCloseEvent* e) {
    // A close during a run waits until the run's outermost handler has returned.
    if (form_.RunActive || !form_.FormCloseQuery()) {
        form_.closeRequested = true;
        e->ignore();
        return;
    }
    form_.FormClose();
    e->accept();
}

}  // namespace gui
