// The upper-limit correction of early 2011: drug prices charged above their upper limit
// (purchase prices) corrected, the drug own codes reconverted, the February and March 2011
// order lines of the listed codes re-priced, a clinic's March visits classified again by the
// fee engine, and the list saved to "c:\silgeorae.csv".
#pragma once

namespace form { class TForm1; }

namespace prices {

// Steps in order: the list grid asgSugaAdd cleared to its titles; the options read into
// chkCh2_Ch3 and edtsangongyulgu; on a site without purchase rows the reconversion alone;
// else the upper limits of price rows above the drug list price set to it, the price rows
// still above their upper limit listed (and the reconversion run when any is), their order
// lines re-priced with Round_Int(dose x days x price), in a clinic the co-payment class of
// the March outpatient visits of patients from 65 stored, and the grid saved as CSV.
// No statement is guarded: a failure ends the run with the error shown.
void Update_YakaSangDanga(form::TForm1& f);

}  // namespace prices
