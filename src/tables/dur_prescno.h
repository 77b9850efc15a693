// The table of DUR issue numbers between prescriptions.
#pragma once

namespace form {
class TForm1;
}

namespace tables {

void Add_DurPrescnoTable(form::TForm1& f);

}  // namespace tables
