// The drug price conversion: the full drug list yyaka carried into the price rows of the
// site's drug own codes, each change logged in selfcd_change, then the upper limits of the
// codes that follow the list.
#pragma once

namespace form { class TForm1; }

namespace prices {

// Phase 1 walks every drug own code with a claim code and every list row of that code in
// date order: it refreshes the price row at the list date (lowering its own price to the list
// price), refreshes only the earlier price row when the list row brings no new price, or
// inserts a price row at the list date. Phase 2 sets the upper limit of every price row of the
// codes marked "Y" to the list price valid at the row's date, lowering the own price above it.
// Reads GeneralPriceRule, YakaRate, MngrNo, chk_Notdemand and the drug list's date key.
// Any failure ends the run with the error shown; what was written before it stays.
void Danchg_Yaka(form::TForm1& f);

// The reconversion of the upper-limit correction: phase 1 as Danchg_Yaka without the change
// log and without the list's standard and unit; phase 2 sets the upper limit of every drug
// price row with a claim code (not only the codes marked "Y") to the list price valid at the
// row's date, lowering the own price above it, without caption or gauge moves.
void Danchg_YakaMaxdan(form::TForm1& f);

}  // namespace prices
