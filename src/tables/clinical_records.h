// Clinical record tables of the runner's own blocks: consultations of admitted patients,
// physical examination certificates of 2008, electronic prescription transmissions and the
// birth details of obstetric claims.
#pragma once

namespace form {
class TForm1;
}

namespace tables {

void Add_ConsultTable(form::TForm1& f);      // box chkIpwon
void Add_Sinche2008Table(form::TForm1& f);   // box chkSinche2008
void Add_EcheinfoTable(form::TForm1& f);     // box chkEcheinfo
void Add_ObgyInfoTable(form::TForm1& f);     // box chkObgy

}  // namespace tables
