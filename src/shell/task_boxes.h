// The runner's task boxes: the 171 check boxes in the runner's fixed order, each with its
// caption and the task it runs.
#pragma once

#include <QString>
#include <vector>

namespace form {
class TForm1;
}

namespace shell {

using TaskFn = void (*)(form::TForm1&);

struct TaskBox {
    const char* name;       // component name, e.g. "chkBugase"
    const char* caption;    // caption shown on the box, UTF-8
    bool onWindow;          // one of the 64 boxes on the window; the rest lie on Panel1
    TaskFn task;            // nullptr while its task is not built: the runner refuses the box
};

// All boxes in the runner's order.
const std::vector<TaskBox>& taskBoxes();

}  // namespace shell
