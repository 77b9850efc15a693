/*
 * Checks applyScriptAction, which carries out one scripted step on an AppForm by component name.
 * The steps are ticking, setting text, pressing a key, clicking, closing, ticking a grid row and
 * picking a tab. It returns true when the step was applied. It returns false when the name is
 * unknown or the component's kind does not fit the step.
 */
#include "shell/script_actions.h"

#include "platform/scripted_ui.h"
#include "form/form1.h"
#include "shell/jobs.h"

#include <gtest/gtest.h>

using namespace shell;
using namespace form;
using K = platform::ScriptAction::Kind;

namespace {
// Packs the kind, name and text into a ScriptAction for the checks below.
platform::ScriptAction act(K kind, const char* name = "", const char* text = "") {
    return platform::ScriptAction{kind, QString::fromUtf8(name), QString::fromUtf8(text), 1};
}
}  // namespace

TEST(ScriptActions, DriveTheWindowsComponentsByName) {
    platform::ScriptedUi ui;
    AppForm f(ui);
    EXPECT_TRUE(applyScriptAction(f, act(K::Tick, "chkBugase")));
    EXPECT_TRUE(f.checked("chkBugase"));
    EXPECT_TRUE(applyScriptAction(f, act(K::Untick, "chkyyak")));   // names ignore case
    EXPECT_FALSE(f.checked("ChkYak"));                               // the linked box follows
    EXPECT_TRUE(applyScriptAction(f, act(K::Set, "edtDaeYear", "2012")));
    EXPECT_EQ(f.edit("edtDaeYear").text, QStringLiteral("2012"));
    // Key actions go through the form's key handling: F12 makes chk_Nbackup visible, and F9 sets
    // IsServerPC.
    EXPECT_TRUE(applyScriptAction(f, act(K::Key, "F12")));
    EXPECT_TRUE(f.chk("chk_Nbackup").visible);
    EXPECT_TRUE(applyScriptAction(f, act(K::Key, "F9")));
    EXPECT_TRUE(f.IsServerPC);
    int clicks = 0;
    // A click goes to the button's onClick, which is counted here. Close only sets closeRequested.
    f.btn("btnAddTable2008").onClick = [&] { ++clicks; };
    EXPECT_TRUE(applyScriptAction(f, act(K::Click, "btnAddTable2008")));
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(f.closeRequested);
    EXPECT_TRUE(applyScriptAction(f, act(K::Close)));
    EXPECT_TRUE(f.closeRequested);
}

TEST(ScriptActions, UnknownNamesAndWrongKindsAreRefused) {
    platform::ScriptedUi ui;
    AppForm f(ui);
    EXPECT_FALSE(applyScriptAction(f, act(K::Tick, "chkNoSuchBox")));
    // Each of these names exists, but the component's kind does not fit the step: a tick on a
    // button, a text on a check box, a click on an edit.
    EXPECT_FALSE(applyScriptAction(f, act(K::Tick, "btnAddTable2008")));
    EXPECT_FALSE(applyScriptAction(f, act(K::Set, "chkBugase", "x")));
    EXPECT_FALSE(applyScriptAction(f, act(K::Click, "edt_tmp")));
}

TEST(ScriptActions, GridRowsAndTabs) {
    platform::ScriptedUi ui;
    AppForm f(ui);
    Grid& g = f.grid("asgYaka");
    // Adds three rows, numbered 1 to 3 as the row actions use them. Rows 1 and 2 get ticked boxes,
    // and row 3 has no box.
    for (int i = 0; i < 2; ++i) g.addCheckBox(g.addRow(), true);
    g.addRow();   // a row without a tick box
    auto row = [](K kind, const char* name, int r) {
        platform::ScriptAction a{kind, QString::fromUtf8(name), {}, 1};
        a.row = r;
        return a;
    };
    EXPECT_TRUE(applyScriptAction(f, row(K::Untick, "asgyaka", 2)));
    EXPECT_TRUE(g.ticked(1));
    EXPECT_FALSE(g.ticked(2));
    EXPECT_TRUE(applyScriptAction(f, row(K::Tick, "asgYaka", 2)));
    EXPECT_TRUE(g.ticked(2));
    EXPECT_FALSE(applyScriptAction(f, row(K::Untick, "asgYaka", 3)));    // no tick box
    EXPECT_FALSE(applyScriptAction(f, row(K::Untick, "asgYaka", 4)));    // no such row
    EXPECT_FALSE(applyScriptAction(f, row(K::Untick, "chkBugase", 1)));  // not a grid
    EXPECT_FALSE(applyScriptAction(f, row(K::Untick, "asgNoSuchGrid", 1)));

    // A Tab action names a tab sheet, and atsSangJae becomes active tab 2 of apcGubun. Naming a
    // grid or the page control itself is refused.
    EXPECT_EQ(f.pageControl("apcGubun").activeTab, 0);
    EXPECT_TRUE(applyScriptAction(f, act(K::Tab, "atsSangJae")));
    EXPECT_EQ(f.pageControl("apcGubun").activeTab, 2);
    EXPECT_FALSE(applyScriptAction(f, act(K::Tab, "asgYaka")));
    EXPECT_FALSE(applyScriptAction(f, act(K::Tab, "apcGubun")));
}
