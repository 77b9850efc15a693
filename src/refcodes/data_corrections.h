// One-off corrections of stored data: medical-aid class codes of protected-patient visits,
// qualification sequences of kind-31 visits, the key of the contracted institutions, the
// veterans' reduction of the 2009 claims, and the check for doubled qualifications.
#pragma once

#include <QString>

namespace form {
class TForm1;
}

namespace refcodes {

// The veterans' 60 percent reduction of a patient share: 60 percent rounded half away from
// zero, cut to whole tens (12345 -> 7400, 16 -> 10, 15 -> 0).
QString Bohun60Amount(qint64 boninkum);

// The data statements are not guarded: an error ends the run, keeping what was done.
void Update_Akyulgu(form::TForm1& f);      // box chkAkyulgu
void Update_QualifySeq(form::TForm1& f);   // box chkQualify
void Update_SujijungKey(form::TForm1& f);  // box chkSujijung
void Update_Bohun60(form::TForm1& f);      // box chkBonun60; the direct run of configured sites
void Chk_QualifyDup(form::TForm1& f);      // the 2010-07 tools; warns, changes nothing

}  // namespace refcodes
