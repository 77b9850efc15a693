// The table of DUR issue numbers between prescriptions.
#pragma once

namespace shell {
class TForm1;
}

namespace tables {

void Add_DurPrescnoTable(shell::TForm1& f);

}  // namespace tables
