// The 2011 release of the national disease codes: the new ysang (the previous one kept as
// ysang_old), the own codes brought into step with it, the codes deleted at the turn of the
// year, own-code names from the national or the old table, and the codes made complete.
#pragma once

namespace form {
class TForm1;
}

namespace refcodes {

void Load_Sang2011(form::TForm1& f);          // box chkSang2011
void Load_Ysang2011(form::TForm1& f);         // the tables alone, for Update_EdiCode2011
void Restore_SangName(form::TForm1& f);       // box chkYsangOld_Ysang
void Update_SelfSangNm2011(form::TForm1& f);  // box chkSelfSangNm2011
void Update_EdiCode2011(form::TForm1& f);     // box chkEdiCodeUpdate
void Update_PerfectSang2011(form::TForm1& f); // box chkSangCode2011; first step of Del_Sang20111007

// Whether a run that ended has loaded the 2011 list: the 2011-01 one-click or the 2011-02 tool.
bool Sang2011Done(form::TForm1& f);

// The line list of codes deleted on 2011-01-01, in the data folder, and how many lines of it
// are read.
extern const char* const kDeletedSangFile;
constexpr int kDeletedSangLines = 207;

}  // namespace refcodes
