// Reservations, the work table of chart statement printing, and the ledger of printed
// certificates filled from the print records.
#pragma once

namespace form {
class TForm1;
}

namespace tables {

void Add_RevptTable(form::TForm1& f);        // box chkRevpt
void Add_ChmyungTable(form::TForm1& f);      // box chkMyung
void Add_DocDaijangTable(form::TForm1& f);   // box chkDocDaijang

}  // namespace tables
