// The fee-class tables: the class-name tables of lab tests, radiology, procedures and drugs, and
// the code ranges of sugakind, each reloaded from its data file, and the classes they give.
#pragma once

namespace form {
class TForm1;
}

namespace refcodes {

// Box chk_SugaJong: the class column in both fee tables, the four class-name tables reloaded
// (a missing file warns and keeps its table), then the fixed classes (Update_SugaState).
void Load_SugaJong(form::TForm1& f);

// Box chkSugakind: sugakind reloaded from its file, then own codes and both fee tables take the
// class of the range that holds their code; the three updates are not guarded.
void Load_Sugakind(form::TForm1& f);

}  // namespace refcodes
