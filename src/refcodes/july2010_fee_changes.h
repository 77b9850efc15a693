// The fee changes of July 2010: the opening-hours table, the surgery codes reloaded from
// Jt013.dat, and the V-codes of severe burns (V247 to V251) with their disease-code ranges,
// then the V-code assignment.
#pragma once

namespace form {
class TForm1;
}

namespace refcodes {

// Box chk20100701suga; the three tool runs of July 2010. The delete of the old burn codes is
// not guarded (without vcode the run ends before any insert); each of the 21 inserts is.
void Add_Suga20100701(form::TForm1& f);

}  // namespace refcodes
