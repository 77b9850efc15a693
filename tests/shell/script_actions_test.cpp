#include "shell/script_actions.h"

#include "platform/scripted_ui.h"
#include "form/form1.h"
#include "shell/jobs.h"

#include <gtest/gtest.h>

using namespace shell;
using K = platform::ScriptAction::Kind;

namespace {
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
    EXPECT_TRUE(applyScriptAction(f, act(K::Key, "F12")));
    EXPECT_TRUE(f.chk("chk_Nbackup").visible);
    EXPECT_TRUE(applyScriptAction(f, act(K::Key, "F9")));
    EXPECT_TRUE(f.IsServerPC);
    int clicks = 0;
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
    EXPECT_FALSE(applyScriptAction(f, act(K::Tick, "btnAddTable2008")));
    EXPECT_FALSE(applyScriptAction(f, act(K::Set, "chkBugase", "x")));
    EXPECT_FALSE(applyScriptAction(f, act(K::Click, "edt_tmp")));
}
