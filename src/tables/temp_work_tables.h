// The global temporary work tables of the yearly claim aggregation and of the family
// register, with the function that fills the family table.
#pragma once

namespace shell {
class TForm1;
}

namespace tables {

void Add_TmpshTable(shell::TForm1& f);
void Add_FamilyTemp(shell::TForm1& f);

}  // namespace tables
