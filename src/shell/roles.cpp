#include "shell/roles.h"

namespace shell {

QString copyChars(const QString& s, int index, int count) {
    if (index < 1) index = 1;
    if (count <= 0 || index > s.size()) return {};
    return s.mid(index - 1, count);
}

namespace {

// How a row tests the path: the text anywhere, as the last characters, or at a fixed distance
// from the end (exactly `tail` characters follow it).
enum class Test { Contains, EndsWith, FollowedBy, Otherwise };

struct RoleRow {
    Test test;
    const char* text;
    int tail;   // FollowedBy: characters after the text
    Role role;
};

constexpr RoleRow kRows[] = {
    {Test::Contains, "VIXFIELDADD.EXE", 0, Role::Interactive},
    {Test::EndsWith, "ZOD_EDURER.EXE", 0, Role::UnitPrice},
    {Test::EndsWith, "ZOD_EDURER_AUTO.EXE", 0, Role::AutoUnitPrice},
    {Test::EndsWith, "DANCHG.EXE", 0, Role::Launcher},
    {Test::EndsWith, "VIXDIRECT.EXE", 0, Role::Direct},
    {Test::EndsWith, "DURLIB.EXE", 0, Role::DurLib},
    {Test::FollowedBy, "VIX_TOOL_", 13, Role::Tool},
    {Test::EndsWith, "BACKONLY.EXE", 0, Role::BackupOnly},
    {Test::FollowedBy, "SONECLICK", 12, Role::OneClickOnRequest},
    {Test::Otherwise, "", 0, Role::OneClickAtOnce},
};

bool holds(const RoleRow& row, const QString& path) {
    const QString text = QString::fromLatin1(row.text);
    const int n = int(path.size());
    switch (row.test) {
    case Test::Contains: return path.contains(text);
    case Test::EndsWith: return copyChars(path, n - int(text.size()) + 1, int(text.size())) == text;
    case Test::FollowedBy:
        return copyChars(path, n - int(text.size()) - row.tail + 1, int(text.size())) == text;
    case Test::Otherwise: return true;
    }
    return false;
}

}  // namespace

RoleChoice chooseRole(const QString& exePath) {
    RoleChoice c;
    c.exePath = exePath;
    for (const RoleRow& row : kRows) {
        if (!holds(row, exePath)) continue;
        c.role = row.role;
        if (row.test == Test::Contains) c.exePath.remove(QString::fromLatin1(row.text));
        break;
    }
    switch (c.role) {
    case Role::Interactive: c.ChkOne = Flag::Untick; break;
    case Role::UnitPrice: c.chk_Danchg = Flag::Tick; c.ChkOne = Flag::Untick; break;
    case Role::AutoUnitPrice:
        c.chk_Danchg = Flag::Tick; c.chk_DanchgAuto = Flag::Tick; c.ChkOne = Flag::Untick;
        c.autoRunMode = true;
        break;
    case Role::Launcher:
        c.chk_Danchg = Flag::Tick; c.ChkOne = Flag::Tick; c.startsUnitPrice = true;
        break;
    case Role::Direct: c.chk_Baro = Flag::Tick; break;
    case Role::DurLib: c.chk_DurLib = Flag::Tick; c.hidesFieldButtons = true; break;
    case Role::Tool: c.chkTool = Flag::Tick; break;
    case Role::BackupOnly: c.chk_Nbackup_Only = Flag::Tick; break;
    case Role::OneClickOnRequest:
        c.ChkOne = Flag::Tick; c.chk_Baro = Flag::Untick; c.hidesFieldButtons = true;
        break;
    case Role::OneClickAtOnce:
        c.ChkOne = Flag::Tick; c.chk_Baro = Flag::Tick; c.chk_Danchg = Flag::Untick;
        c.hidesFieldButtons = true;
        break;
    }
    return c;
}

const char* roleName(Role r) {
    switch (r) {
    case Role::Interactive: return "interactive";
    case Role::UnitPrice: return "unit-price";
    case Role::AutoUnitPrice: return "automatic unit-price";
    case Role::Launcher: return "launcher";
    case Role::Direct: return "direct run";
    case Role::DurLib: return "DUR list";
    case Role::Tool: return "tool";
    case Role::BackupOnly: return "backup only";
    case Role::OneClickOnRequest: return "one-click on request";
    case Role::OneClickAtOnce: return "one-click at once";
    }
    return "";
}

}  // namespace shell
