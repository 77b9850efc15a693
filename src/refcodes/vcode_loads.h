// The V-code loads of the 2009 and 2011 releases, and the runner's boxes that follow them
// with the V-code assignment.
#pragma once

namespace form {
class TForm1;
}

namespace refcodes {

// Reloads sangvcode and adds eighteen V-code ranges of its own (refused by the 2009 shape).
void Add_VCode200905(form::TForm1& f);
// Reloads sangvcode and vcode (2009 shape) from the July 2009 files.
void Add_VCode200907(form::TForm1& f);
// Reloads vcode (2011 shape) and sangvcode, then Update_Vcode2011.
void Load_VCode2011(form::TForm1& f);

// Boxes chk_VCode200905 and chk_VCode200907: the load, then Update_Vcode.
void VCode200905Box(form::TForm1& f);
void VCode200907Box(form::TForm1& f);

}  // namespace refcodes
