// The tables of the year-end payment receipts issued to patients.
#pragma once

namespace form {
class TForm1;
}

namespace tables {

void Add_YearVouTable(form::TForm1& f);

}  // namespace tables
