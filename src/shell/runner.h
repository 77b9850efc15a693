// The table-addition runner: visits the task boxes in their fixed order and runs each ticked one.
#pragma once

namespace shell {
class TForm1;
void btnAddTable2008Click(TForm1& f);
}  // namespace shell
