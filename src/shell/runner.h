// The table-addition runner: visits the task boxes in their fixed order and runs each ticked one.
#pragma once

namespace form {
class TForm1;
}

namespace shell {
void btnAddTable2008Click(form::TForm1& f);
}  // namespace shell
