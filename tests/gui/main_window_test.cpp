#include "shell/jobs.h"
#include "prices/price_lists.h"
#include "gui/main_window.h"

#include "platform/scripted_ui.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QHeaderView>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <gtest/gtest.h>

using namespace shell;
using namespace form;

namespace {
QApplication& app() {
    static int argc = 1;
    static char name[] = "test_gui";
    static char* argv[] = {name, nullptr};
    static QApplication* a = QApplication::instance() ? static_cast<QApplication*>(QApplication::instance())
                                                      : new QApplication(argc, argv);
    return *a;
}
}  // namespace

TEST(MainWindow, DrawsTheModelAndFollowsIt) {
    app();
    platform::ScriptedUi ui;
    AppForm f(ui);
    f.caption = QStringLiteral("[Tavix]  Table & Field Add Util");
    f.height = 720;
    gui::QtUi qtUi;
    gui::MainWindow w(f, qtUi);
    EXPECT_EQ(w.size(), QSize(388, 720));
    EXPECT_EQ(w.windowTitle(), f.caption);

    auto* box = qobject_cast<QCheckBox*>(w.widgetFor("chkBugase"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->parentWidget(), &w);
    EXPECT_EQ(qobject_cast<QCheckBox*>(w.widgetFor("chkNanchi"))->parentWidget(), w.widgetFor("Panel1"));
    box->click();
    EXPECT_TRUE(f.checked("chkBugase"));   // the user's tick marks the task
    EXPECT_TRUE(box->toolTip().isEmpty());
    EXPECT_EQ(w.widgetFor("chkDelDaecode")->toolTip(), QStringLiteral("2011년 삭제상병 대체코드 작업"));

    f.gg1.setMax(4);
    f.gg1.setProgress(3);
    f.gg1.visible = true;
    f.edit("edtDaeYear").text = "2012";
    f.height = 233;
    f.pnl("pnlNOneClick").visible = true;
    w.refresh();
    auto* gauge = qobject_cast<QProgressBar*>(w.widgetFor("gg1"));
    EXPECT_EQ(gauge->maximum(), 4);
    EXPECT_EQ(gauge->value(), 3);
    EXPECT_EQ(qobject_cast<QLineEdit*>(w.widgetFor("edtDaeYear"))->text(), QStringLiteral("2012"));
    EXPECT_EQ(w.size(), QSize(388, 233));
    EXPECT_FALSE(w.widgetFor("pnlNOneClick")->isHidden());

    f.gg1.setMax(0);   // an empty gauge, not a busy one
    w.refresh();
    EXPECT_EQ(gauge->maximum(), 1);
    EXPECT_EQ(gauge->value(), 0);
}

TEST(MainWindow, AButtonRunsItsOperationAndACloseWaitsForTheRunToEnd) {
    app();
    platform::ScriptedUi ui;
    AppForm f(ui);
    gui::QtUi qtUi;
    gui::MainWindow w(f, qtUi);
    w.show();
    bool visibleAfterCloseInRun = false;
    f.btn("btnAddTable2008").onClick = [&] {
        f.Close();
        QApplication::processEvents();
        visibleAfterCloseInRun = w.isVisible();
    };
    qobject_cast<QPushButton*>(w.widgetFor("btnAddTable2008"))->click();
    EXPECT_TRUE(visibleAfterCloseInRun);   // the window outlives its caller's run
    EXPECT_FALSE(w.isVisible());
}

TEST(MainWindow, ReviewGridsAreTablesWithTickCellsOnTheirTabs) {
    app();
    platform::ScriptedUi ui;
    AppForm f(ui);
    form::Grid& g = f.grid("asgYaka");
    const int r = g.addRow();
    g.addCheckBox(r, true);
    for (int col = 1; col < 12; ++col) g.setCell(col, r, QString::number(col));
    g.setCell(4, r, "1000");
    g.setCell(9, r, "900");
    f.find("atsYaka")->caption = QStringLiteral("약 가(1)");
    f.pnl("pnlDanchgNew").visible = true;
    gui::QtUi qtUi;
    gui::MainWindow w(f, qtUi);

    auto* tabs = qobject_cast<QTabWidget*>(w.widgetFor("apcGubun"));
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("약 가(1)"));
    EXPECT_EQ(tabs->tabText(2), QStringLiteral("재료대 상한가 변경"));
    auto* t = qobject_cast<QTableWidget*>(w.widgetFor("asgYaka"));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->parentWidget(), w.widgetFor("atsYaka"));
    EXPECT_EQ(qobject_cast<QPushButton*>(w.widgetFor("btnYakaChg"))->parentWidget(), w.widgetFor("atsYaka"));
    ASSERT_EQ(t->columnCount(), 12);
    EXPECT_EQ(t->columnWidth(0), 17);
    EXPECT_EQ(t->columnWidth(3), 151);
    EXPECT_EQ(t->columnWidth(10), 120);
    EXPECT_EQ(t->horizontalHeaderItem(8)->text(), QStringLiteral("변경일자"));
    EXPECT_EQ(t->horizontalHeaderItem(8)->textAlignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(t->font().pixelSize(), 12);
    EXPECT_EQ(t->font().families().value(0), QStringLiteral("굴림체"));
    ASSERT_EQ(t->rowCount(), 1);
    EXPECT_EQ(t->item(0, 0)->checkState(), Qt::Checked);
    EXPECT_EQ(t->item(0, 3)->text(), QStringLiteral("3"));
    EXPECT_EQ(t->item(0, 9)->textAlignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_EQ(t->item(0, 9)->foreground().color(), QColor(0xFF0000));
    EXPECT_EQ(t->item(0, 10)->foreground().color(), QColor(Qt::black));
    EXPECT_EQ(t->item(0, 8)->background().color(), QColor(0xC5D6FC));

    // The user's untick and tab choice reach the model; the model's next change is drawn.
    t->item(0, 0)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(g.ticked(1));
    tabs->setCurrentIndex(2);
    EXPECT_EQ(f.pageControl("apcGubun").activeTab, 2);
    f.ShowTab("atsJaeryo");
    g.addCheckBox(g.addRow(), true);
    w.refresh();
    EXPECT_EQ(tabs->currentIndex(), 1);
    EXPECT_EQ(t->rowCount(), 2);
    EXPECT_EQ(t->item(0, 0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(t->item(1, 0)->checkState(), Qt::Checked);
}

// Clinic staff read every caption whole: no tick box or button of the interactive window, the
// one-click panel or the price panel cuts its caption.
TEST(MainWindow, NoCaptionIsCut) {
    app();
    platform::ScriptedUi ui;
    AppForm f(ui);
    f.height = 720;
    gui::QtUi qtUi;
    gui::MainWindow w(f, qtUi);
    for (const char* panel : {"", "pnlNOneClick", "pnlDanchg"}) {
        if (*panel) {
            f.pnl(panel).visible = true;
            f.BringToFront(panel);
        }
        w.refresh();
        for (const QString& name : f.componentOrder()) {
            QWidget* widget = w.widgetFor(name);
            auto* box = qobject_cast<QCheckBox*>(widget);
            auto* button = qobject_cast<QPushButton*>(widget);
            if (!box && !button) continue;
            const QString text = box ? box->text() : button->text();
            if (text.isEmpty() || !widget->isVisibleTo(&w)) continue;
            const QPoint at = widget->mapTo(&w, QPoint());
            if (at.x() >= w.width() || at.y() >= w.height()) continue;   // out of the user's reach
            EXPECT_LE(QFontMetrics(widget->font()).horizontalAdvance(text) + gui::captionChrome(widget), widget->width())
                << name.toStdString() << " \"" << text.toStdString() << "\"";
            if (box) {
                EXPECT_LE(box->sizeHint().width(), widget->width()) << name.toStdString();
            }
        }
    }
}

// A list's load runs without processing messages: its status text is in the window's status bar
// before the load starts, not once the window's timer comes round.
TEST(MainWindow, AListsLoadTextShowsBeforeTheLoadStarts) {
    app();
    gui::QtUi qtUi;
    AppForm f(qtUi);
    gui::MainWindow w(f, qtUi);
    w.show();
    const auto panel = [&w] {
        const auto labels = w.widgetFor("sb")->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
        return labels.isEmpty() ? QString() : labels.first()->text();
    };
    prices::ShowStatus(f, QStringLiteral(" 청구 약가 로드중..."));
    EXPECT_EQ(panel(), QStringLiteral(" 청구 약가 로드중..."));
    prices::ShowStatus(f, QStringLiteral(" 청구 수가 로드중..."));
    EXPECT_EQ(panel(), QStringLiteral(" 청구 수가 로드중..."));
}
