// The password provider: the library libPwdCall.so in the program's folder and its export
// PasswordCall (no arguments, returns a zero-terminated text).
#pragma once

#include <QString>
#include <functional>

namespace platform {

struct PasswordResult {
    bool ok = false;
    QString errorText;   // the error box's text when ok is false
    QString password;    // never logged or shown
};

// Loads programDir + "/libPwdCall.so", calls PasswordCall, copies its text and unloads the
// library. A library that cannot be loaded gives "\rDll Load 실패!", one without the export
// "\rDLL에서 Fuction Address 호출실패"; the caller shows the box and halts.
PasswordResult obtainPassword(const QString& programDir);

// The password this run obtained, held for the programs it starts when it cannot read the
// provider's file any more (a run started as root that became the site's user).
void holdPassword(const QString& password);
const QString* heldPassword();

// Replaces the provider for tests; an empty function restores the real one.
void setPasswordOverride(std::function<PasswordResult(const QString& programDir)> fn);

}  // namespace platform
