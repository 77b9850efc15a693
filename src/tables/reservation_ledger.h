// Reservations, the work table of chart statement printing, and the ledger of printed
// certificates filled from the print records.
#pragma once

namespace shell {
class TForm1;
}

namespace tables {

void Add_RevptTable(shell::TForm1& f);        // box chkRevpt
void Add_ChmyungTable(shell::TForm1& f);      // box chkMyung
void Add_DocDaijangTable(shell::TForm1& f);   // box chkDocDaijang

}  // namespace tables
