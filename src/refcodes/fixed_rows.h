// Fixed rows of the program written into reference tables of the management system: the
// oriental-medicine departments, the public holidays of 2010 and 2011, and fee-item rows.
#pragma once

namespace shell {
class TForm1;
}

namespace refcodes {

void Add_HanbangKwa(shell::TForm1& f);
void Update_Gonghyu2010(shell::TForm1& f);
void Update_Gonghyu2011(shell::TForm1& f);
void Add_HangmokDt(shell::TForm1& f);

}  // namespace refcodes
