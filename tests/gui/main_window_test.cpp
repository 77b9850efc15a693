#include "shell/jobs.h"
#include "gui/main_window.h"

#include "platform/scripted_ui.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace shell;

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
