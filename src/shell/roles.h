// The role the program plays, chosen once from the executable's upper-cased path.
#pragma once

#include <QString>

namespace shell {

enum class Role {
    Interactive,        // table-and-field window
    UnitPrice,          // interactive unit-price conversion
    AutoUnitPrice,      // automatic unit-price conversion
    Launcher,           // starts the unit-price program and closes
    Direct,             // direct run of a fixed task list
    DurLib,             // DUR-list build
    Tool,               // dated tool bundle
    BackupOnly,
    OneClickOnRequest,  // waits for its button
    OneClickAtOnce,
};

// One role flag box: untouched, ticked or unticked by the role.
enum class Flag { Keep, Tick, Untick };

struct RoleChoice {
    Role role = Role::OneClickAtOnce;
    QString exePath;          // the path after the test (the interactive test removes its name)
    // The seven hidden role boxes, in the order ChkOne, chk_Danchg, chk_DanchgAuto, chk_Baro,
    // chk_DurLib, chkTool, chk_Nbackup_Only.
    Flag ChkOne = Flag::Keep, chk_Danchg = Flag::Keep, chk_DanchgAuto = Flag::Keep,
         chk_Baro = Flag::Keep, chk_DurLib = Flag::Keep, chkTool = Flag::Keep,
         chk_Nbackup_Only = Flag::Keep;
    bool autoRunMode = false;      // RunMode "Auto", btnDanchg disabled
    bool startsUnitPrice = false;  // launcher: starts the unit-price program
    bool hidesFieldButtons = false;  // SpFieldAdd2008 and sbClose hidden
};

// Chooses the role from `exePath`, the executable's full path upper-cased. The tests are made
// in a fixed order and the first that holds decides.
RoleChoice chooseRole(const QString& exePath);

// Characters `index` (counted from 1) to index + count - 1 of `s`; an index below 1 counts
// as 1, and a range past the end is cut at the end.
QString copyChars(const QString& s, int index, int count);

const char* roleName(Role r);

}  // namespace shell
