// Fixed rows of the program written into reference tables of the management system: the
// oriental-medicine departments, the public holidays of 2010 and 2011, and fee-item rows.
#pragma once

namespace form {
class TForm1;
}

namespace refcodes {

void Add_HanbangKwa(form::TForm1& f);
void Update_Gonghyu2010(form::TForm1& f);
void Update_Gonghyu2011(form::TForm1& f);
void Add_HangmokDt(form::TForm1& f);

}  // namespace refcodes
