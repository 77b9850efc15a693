// The tables of the year-end payment receipts issued to patients.
#pragma once

namespace shell {
class TForm1;
}

namespace tables {

void Add_YearVouTable(shell::TForm1& f);

}  // namespace tables
