// The global temporary work tables of the yearly claim aggregation and of the family
// register, with the function that fills the family table.
#pragma once

namespace form {
class TForm1;
}

namespace tables {

void Add_TmpshTable(form::TForm1& f);
void Add_FamilyTemp(form::TForm1& f);

}  // namespace tables
