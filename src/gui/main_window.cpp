#include "gui/main_window.h"

#include "form/task_box_list.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QStyle>
#include <QCoreApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QHeaderView>
#include <QScreen>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableWidget>

namespace gui {

using form::Component;

MainWindow::MainWindow(form::TForm1& form, QtUi& ui) : form_(form), ui_(ui) {
    // Fixed size with a title bar but no close box: the close buttons and the jobs close it.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    build();
    ui_.setParentWindow(this);
    ui_.setCloseHandler([this] { QTimer::singleShot(0, this, [this] { afterHandler(); }); });
    ui_.setRefreshHandler([w = QPointer<MainWindow>(this)] {
        if (w) w->refresh();
    });
    connect(&refreshTimer_, &QTimer::timeout, this, [this] {
        refresh();
        afterHandler();
    });
    refreshTimer_.start(100);
    form_.centreRequested = true;   // the window opens in the middle of the screen
    refresh();
}

QWidget* MainWindow::widgetFor(const QString& name) const { return widgets_.value(name.toLower()); }

QWidget* MainWindow::parentFor(const form::Component& c) {
    if (c.parent.isEmpty()) return this;
    QWidget* p = widgetFor(c.parent);
    return p ? p : this;
}

namespace {

bool isContainer(Component::Kind k) {
    return k == Component::Kind::Panel || k == Component::Kind::PageControl || k == Component::Kind::TabSheet;
}

}  // namespace

void MainWindow::build() {
    // Containers first, so that their components can lie on them.
    for (const QString& name : form_.componentOrder()) {
        const form::Component* c = form_.find(name);
        QWidget* w = nullptr;
        if (c->kind == Component::Kind::Panel) {
            auto* frame = new QFrame(this);
            frame->setAutoFillBackground(true);
            w = frame;
        } else if (c->kind == Component::Kind::PageControl) {
            auto* tabs = new QTabWidget(this);
            connect(tabs, &QTabWidget::currentChanged, this, [this, n = c->name](int i) {
                if (i >= 0) form_.pageControl(n).activeTab = i;
            });
            w = tabs;
        } else if (c->kind == Component::Kind::TabSheet) {
            w = new QWidget(this);
        } else {
            continue;
        }
        w->setObjectName(c->name);
        widgets_.insert(name.toLower(), w);
    }
    for (const QString& name : form_.componentOrder()) {
        const form::Component* c = form_.find(name);
        if (c->kind == Component::Kind::TabSheet || !isContainer(c->kind) || c->parent.isEmpty()) continue;
        widgetFor(name)->setParent(parentFor(*c));
    }
    for (const QString& name : form_.componentOrder()) {
        const form::Component* c = form_.find(name);
        if (c->kind != Component::Kind::PageControl) continue;
        auto* tabs = static_cast<QTabWidget*>(widgetFor(name));
        const auto& pc = static_cast<const form::PageControl&>(*c);
        for (const QString& tab : pc.tabs)
            if (const form::Component* t = form_.find(tab)) tabs->addTab(widgetFor(tab), t->caption);
    }
    for (const QString& name : form_.componentOrder()) {
        const form::Component* c = form_.find(name);
        if (isContainer(c->kind)) continue;
        QWidget* parent = parentFor(*c);
        QWidget* w = nullptr;
        switch (c->kind) {
        case Component::Kind::Panel:
        case Component::Kind::PageControl:
        case Component::Kind::TabSheet:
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
        case Component::Kind::Grid:
            w = buildGrid(static_cast<const form::Grid&>(*c), parent);
            break;
        case Component::Kind::StatusBar: {
            auto* bar = new QFrame(parent);
            int left = 0;
            for (int width : form::StatusBar::kWidths) {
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
    for (const form::TaskBoxDef& t : form::taskBoxDefs())
        if (*t.hint)
            if (QWidget* w = widgetFor(QString::fromUtf8(t.name))) w->setToolTip(QString::fromUtf8(t.hint));
}

int captionChrome(const QWidget* w) {
    const QStyle* st = w->style();
    if (qobject_cast<const QCheckBox*>(w))
        return st->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, w) +
               st->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, w) + 2;
    return 2 * st->pixelMetric(QStyle::PM_ButtonMargin, nullptr, w) + 4;
}

void fitCaption(QWidget* w, const QString& text, int chrome) {
    QFont f = w->parentWidget() ? w->parentWidget()->font() : QApplication::font();
    int px = QFontInfo(f).pixelSize();
    while (px > kSmallestCaptionPixels && QFontMetrics(f).horizontalAdvance(text) + chrome > w->width())
        f.setPixelSize(--px);
    if (w->font() != f) w->setFont(f);
}

namespace {

constexpr QRgb kFixedColour = 0xF0F0F0;     // the fixed column, as a button face
constexpr QRgb kSelectionColour = 0xC5D6FC;

Qt::Alignment alignmentOf(form::Grid::Align a) {
    switch (a) {
    case form::Grid::Align::Center: return Qt::AlignHCenter | Qt::AlignVCenter;
    case form::Grid::Align::Right: return Qt::AlignRight | Qt::AlignVCenter;
    case form::Grid::Align::Left:
    case form::Grid::Align::Default: break;
    }
    return Qt::AlignLeft | Qt::AlignVCenter;
}

form::Grid::Align alignAt(const form::Grid& g, int row, int col) {
    return g.getAlignment ? g.getAlignment(g, row, col) : form::Grid::Align::Default;
}

QFont gridFont(const form::Grid& g) {
    QFont font;
    // The grid's own face first; where it is missing, a fixed-width Korean face.
    font.setFamilies({g.fontName, QStringLiteral("GulimChe"), QStringLiteral("NanumGothicCoding"),
                      QStringLiteral("Noto Sans Mono CJK KR"), QStringLiteral("monospace")});
    font.setPixelSize(g.fontPixels);
    return font;
}

}  // namespace

QWidget* MainWindow::buildGrid(const form::Grid& g, QWidget* parent) {
    auto* t = new QTableWidget(parent);
    t->setFont(gridFont(g));
    t->horizontalHeader()->setFont(gridFont(g));
    t->verticalHeader()->hide();
    t->verticalHeader()->setMinimumSectionSize(g.defaultRowHeight);
    t->verticalHeader()->setDefaultSectionSize(g.defaultRowHeight);
    t->horizontalHeader()->setDefaultSectionSize(65);
    t->horizontalHeader()->setMinimumSectionSize(4);
    t->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    t->horizontalHeader()->setHighlightSections(false);
    t->setEditTriggers(g.editable ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                        QAbstractItemView::AnyKeyPressed
                                  : QAbstractItemView::NoEditTriggers);
    QPalette pal = t->palette();
    pal.setColor(QPalette::Highlight, QColor(kSelectionColour));
    pal.setColor(QPalette::HighlightedText, Qt::black);
    t->setPalette(pal);
    t->setColumnCount(g.colCount());
    for (int c = 0; c < g.colCount(); ++c) t->setColumnWidth(c, g.columns[size_t(c)].width);
    // The user's ticks and edits go to the model at once; the drawing already shows them.
    connect(t, &QTableWidget::itemChanged, this, [this, t, n = g.name](QTableWidgetItem* item) {
        form::Grid& model = form_.grid(n);
        const int row = item->row() + 1, col = item->column();
        if (col == 0 && model.hasCheckBox(row)) model.setTicked(row, item->checkState() == Qt::Checked);
        else model.setCell(col, row, item->text());
        gridRevision_[n.toLower()] = model.revision;
        styleGridRow(t, model, row);
    });
    gridRevision_[g.name.toLower()] = ~uint64_t(0);
    return t;
}

void MainWindow::styleGridRow(QTableWidget* t, const form::Grid& g, int row) {
    const QSignalBlocker block(t);
    for (int col = 0; col < g.colCount(); ++col) {
        QTableWidgetItem* item = t->item(row - 1, col);
        if (!item) continue;
        item->setTextAlignment(alignmentOf(alignAt(g, row, col)));
        const form::Grid::CellStyle st = g.getCellColor ? g.getCellColor(g, row, col) : form::Grid::CellStyle{};
        const bool fixed = col < g.fixedCols;
        item->setForeground(st.font >= 0 ? QBrush(QColor(QRgb(st.font))) : QBrush(Qt::black));
        if (st.brush >= 0) item->setBackground(QColor(QRgb(st.brush)));
        else if (fixed) item->setBackground(QColor(kFixedColour));
        else item->setBackground(QBrush());
    }
}

void MainWindow::drawGrid(QTableWidget* t, const form::Grid& g) {
    uint64_t& seen = gridRevision_[g.name.toLower()];
    if (seen == g.revision) return;
    seen = g.revision;
    const QSignalBlocker block(t);
    for (int col = 0; col < g.colCount(); ++col) {
        auto* h = new QTableWidgetItem(g.cell(col, 0));
        h->setTextAlignment(alignmentOf(alignAt(g, 0, col)));
        t->setHorizontalHeaderItem(col, h);
    }
    t->setRowCount(g.rowCount() - 1);
    for (int row = 1; row < g.rowCount(); ++row) {
        for (int col = 0; col < g.colCount(); ++col) {
            auto* item = new QTableWidgetItem(g.cell(col, row));
            if (col < g.fixedCols) {
                item->setFlags(Qt::ItemIsEnabled);
                if (col == 0 && g.hasCheckBox(row)) {
                    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
                    item->setCheckState(g.ticked(row) ? Qt::Checked : Qt::Unchecked);
                }
            } else if (!g.editable) {
                item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            }
            t->setItem(row - 1, col, item);
        }
        styleGridRow(t, g, row);
    }
}

void MainWindow::refresh() {
    setWindowTitle(form_.caption);
    setFixedSize(form_.width, form_.height);
    for (const QString& name : form_.componentOrder()) {
        const form::Component* c = form_.find(name);
        QWidget* w = widgetFor(name);
        if (!w) continue;
        if (c->kind == Component::Kind::TabSheet) {
            // Its page control places and shows it; only the tab's text is the model's.
            auto* tabs = qobject_cast<QTabWidget*>(widgetFor(c->parent));
            if (tabs) {
                const int i = tabs->indexOf(w);
                if (i >= 0 && tabs->tabText(i) != c->caption) tabs->setTabText(i, c->caption);
            }
            continue;
        }
        w->setGeometry(c->left, c->top, c->width, c->height);
        w->setVisible(c->visible);
        w->setEnabled(c->enabled);
        switch (c->kind) {
        case Component::Kind::CheckBox: {
            auto* b = static_cast<QCheckBox*>(w);
            const auto& box = static_cast<const form::CheckBox&>(*c);
            b->setText(c->caption);
            fitCaption(b, c->caption, captionChrome(b));
            if (b->isChecked() != box.checked) b->setChecked(box.checked);
            break;
        }
        case Component::Kind::Label: static_cast<QLabel*>(w)->setText(c->caption); break;
        case Component::Kind::Gauge: {
            auto* g = static_cast<QProgressBar*>(w);
            const auto& gauge = static_cast<const form::Gauge&>(*c);
            // A maximum of 0 would make Qt show a busy bar; the gauge shows empty instead.
            g->setRange(0, gauge.maxValue > 0 ? gauge.maxValue : 1);
            g->setValue(gauge.maxValue > 0 ? gauge.progress : 0);
            break;
        }
        case Component::Kind::Edit: {
            auto* e = static_cast<QLineEdit*>(w);
            const auto& edit = static_cast<const form::Edit&>(*c);
            if (e->text() != edit.text) e->setText(edit.text);
            break;
        }
        case Component::Kind::Button:
            static_cast<QPushButton*>(w)->setText(c->caption);
            fitCaption(w, c->caption, captionChrome(w));
            break;
        case Component::Kind::StatusBar: {
            const auto& bar = static_cast<const form::StatusBar&>(*c);
            const auto labels = w->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
            for (int i = 0; i < labels.size() && i < 2; ++i)
                if (labels[i]->text() != bar.panels[i]) labels[i]->setText(bar.panels[i]);
            break;
        }
        case Component::Kind::PageControl: {
            auto* tabs = static_cast<QTabWidget*>(w);
            const int active = static_cast<const form::PageControl&>(*c).activeTab;
            if (tabs->currentIndex() != active && active < tabs->count()) tabs->setCurrentIndex(active);
            break;
        }
        case Component::Kind::Grid:
            drawGrid(static_cast<QTableWidget*>(w), static_cast<const form::Grid&>(*c));
            break;
        case Component::Kind::Panel:
        case Component::Kind::TabSheet:
        case Component::Kind::Other: break;
        }
    }
    // The model's order is the front-to-back order; restacking repaints, so only on a change.
    if (form_.componentOrder() != stackedOrder_) {
        stackedOrder_ = form_.componentOrder();
        for (const QString& name : stackedOrder_) {
            const form::Component* c = form_.find(name);
            QWidget* w = widgetFor(name);
            if (w && c->kind != Component::Kind::TabSheet) w->raise();   // its page control stacks it
        }
    }
    if (QWidget* sb = widgetFor("sb")) sb->setGeometry(0, form_.height - 19, form_.width, 19);
    if (form_.centreRequested) {
        form_.centreRequested = false;
        if (QScreen* sc = screen()) move(sc->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    }
    if (form_.moveLeft >= 0) {
        move(form_.moveLeft, form_.moveTop);
        form_.moveLeft = form_.moveTop = -1;
    }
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
    } catch (const form::HaltError& h) {
        closing_ = true;
        refreshTimer_.stop();
        QCoreApplication::exit(h.exitCode());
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
