// The runner's own reference-code blocks: the 2009 disease codes, the departments' short
// names, the special claim codes with the claim error texts, and the 2010 V-codes.
#pragma once

namespace form {
class TForm1;
}

namespace refcodes {

void Sang2009Box(form::TForm1& f);    // chkSang2009: ysang and sangvcode of 2009, then Update_Vcode
void JinkwaBox(form::TForm1& f);      // chkJinkwa: short names of nineteen departments
void SpeccodeBox(form::TForm1& f);    // chkSpeccode: specode, then errorinfo
void VCode2010Box(form::TForm1& f);   // chk_VCode2010: vcode of 2010, then Update_Vcode

}  // namespace refcodes
