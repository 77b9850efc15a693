// The drug change review: the preview that logs the proposed drug price changes without
// changing a price, and the apply that carries the drugs ticked in the drug grid.
#pragma once

namespace form { class TForm1; }

namespace prices {

// Replaces the proposed drug log rows (bch_chk empty) of the drug list's date key by new ones,
// one for each list row without a price row at its date whose price, additional amount or kind
// differs from the earlier price row; a key already logged keeps its row, and the applied rows
// of the list stay. Refreshes the drug descriptions on the way. Changes no price. Not guarded:
// a failure ends the run with the error shown.
void ViewChg_Yaka(form::TForm1& f);

// For every ticked row of asgYaka: carries every list row of its claim code into the price
// rows (the list price as own price, the general price by the rule) and marks its log rows
// applied ("Y"). Then every drug price row gets as upper limit the list price valid at its
// date (a row dated before the whole list: the list's first price). Not guarded.
void Apply_YakaChg(form::TForm1& f);

}  // namespace prices
