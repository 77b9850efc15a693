// Code rows of the runner's own blocks: own codes of item classes 11 and 12 moved to class 14,
// three insurance kinds of the near-poverty group, and the visit class of long-term care.
#pragma once

namespace form {
class TForm1;
}

namespace refcodes {

void Update_SelfcdHangmok(form::TForm1& f);   // box chkHangmok
void Add_JonginfoKinds(form::TForm1& f);      // box chkJonginfo
void Add_JinGubunJanggi(form::TForm1& f);     // box chkJanggi

}  // namespace refcodes
