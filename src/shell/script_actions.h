// Applies the actions of an unattended run's script to the main window's components by name.
#pragma once

#include "platform/headless_ui.h"

namespace form {
class TForm1;
}

namespace shell {


// Ticks, unticks, sets, clicks, presses a key or closes, as a user at the window would.
// Returns false when the action names a component the window does not have (or one of
// another kind).
bool applyScriptAction(form::TForm1& f, const platform::ScriptAction& action);

}  // namespace shell
