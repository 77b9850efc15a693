// The V-code assignment: every national disease code (ysang) and own disease code (selfsang)
// takes the V-code that the ranges of vcode, five fixed ranges and the exceptions by code and
// name of sangvcode give it, a later source overriding an earlier one.
#pragma once

namespace form {
class TForm1;
}

namespace refcodes {

// Recomputes every V-code from nothing (both columns are cleared first). Box chk_VCode200806.
void Update_Vcode(form::TForm1& f);

// The 2011 form: lays the rules over the stored V-codes without clearing them, turns V194
// into V193, and marks the exceptions' own codes afresh.
void Update_Vcode2011(form::TForm1& f);

}  // namespace refcodes
