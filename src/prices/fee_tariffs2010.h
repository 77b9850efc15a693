// The fee-schedule corrections of January to April 2010: fee rows the published lists lacked
// or priced wrongly, item classes that changed, codes that closed. Both fee tables (ysuga for
// clinics, ysuga2 for hospitals) are written at every site.
#pragma once

namespace form { class TForm1; }

namespace prices {

void Add_SugaDanwi(form::TForm1& f);           // box chkSugaDanwi; tool 201002_01; the preview run
void Update_JungsinHang(form::TForm1& f);      // box chkJungsinHang (first step); tool 201002_02
void Update_JungsinHangCich(form::TForm1& f);  // box chkJungsinHang (second step)
void JungsinHangBox(form::TForm1& f);          // box chkJungsinHang: the two steps in turn
void Add_AL769Danga(form::TForm1& f);          // box chkAL769
void Update_Flu20100315(form::TForm1& f);      // box chkFlu20100315; tool 201004_01
void Update_SelfchgYoyang(form::TForm1& f);    // box chkSlefchg_Yoyang
void Del_YoyangSuga8(form::TForm1& f);         // box chkYoyangSuga_2; tool 201004_03
void Update_AA900Danga(form::TForm1& f);       // box chkAA900; tool 201009_01

}  // namespace prices
