// The runner's task boxes as the window shows them: name, caption and place, in the order
// the runner visits them. Pure data: which task a box runs is bound above, by the shell.
#pragma once

#include <vector>

namespace form {

struct TaskBoxDef {
    const char* name;       // component name, e.g. "chkBugase"
    const char* caption;    // caption shown on the box, UTF-8
    bool onWindow;          // one of the 64 boxes on the window; the rest lie on Panel1
    const char* hint = "";  // shown while the pointer rests on the box, UTF-8; most have none
};

// All 171 boxes in the runner's order.
const std::vector<TaskBoxDef>& taskBoxDefs();

}  // namespace form
