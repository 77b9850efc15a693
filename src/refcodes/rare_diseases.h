// Small disease-code tasks between releases: the 2010 list of rare and intractable diseases,
// a far delete date for codes without one, and the April 2009 certification corrections.
#pragma once

namespace form {
class TForm1;
}

namespace refcodes {

void Load_NanchiSang2010(form::TForm1& f);   // box chkNanchiSang2010; the 2010-02 tool
void Update_SangDeldate(form::TForm1& f);    // box chkSangDeldate
void Update_Injung200904(form::TForm1& f);   // box chk200904Injung

}  // namespace refcodes
