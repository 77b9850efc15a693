// Two fixed corrections of own codes and fee lines: the item codes of covered own codes by
// their claim code, and the fee names of the fee lines of November and December 2009.
#pragma once

namespace form {
class TForm1;
}

namespace refcodes {

// Box chkHangchg: 13 updates of selfcd by the beginning of the claim code, covered codes only
// (bsc_gubun3 "0"); later rows override earlier ones where prefixes nest. Not guarded.
void Update_Hangchg(form::TForm1& f);

// Box chkChgName and the direct run: the covered fee lines of 2009-11 and 2009-12 in
// ocswch2009 and cich2009 take the name of the newest fee-table row of their claim code (ysuga
// for a clinic, else ysuga2); a line whose code the fee table lacks keeps its name. Not guarded.
void Update_SugaName(form::TForm1& f);

// How many long-named codes one statement of Update_SugaName names at most; answers the
// number before. For tests.
int SetSugaNameChunk(int codes);

}  // namespace refcodes
