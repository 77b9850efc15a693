// The fee price conversion: the dated prices of the fee list of the site's kind (ysuga at a
// clinic, HosJong "1"; ysuga2 otherwise) carried into the price rows of the own fee codes.
// Fee changes are applied directly: no change log, no upper limit, no purchase test.
#pragma once

namespace form { class TForm1; }

namespace prices {

// Visits every own fee code with a claim code (and covered, under chk_Notdemand), once per
// (code, claim code). For each list row of the claim code, oldest first: a price row at the
// list date takes the list price and every own-code row of the pair the list name; otherwise a
// price row is inserted at the list date when the list price differs from the earlier own
// price, with the general price of the rule (GeneralPriceRule, SugaRate; no earlier row reads
// as general price 0). Not guarded: a failure ends the run with the error shown.
void Danchg_Suga(form::TForm1& f);

// The same for the own fee codes whose claim code occurs in the incremental list of the site's
// kind (ysuga_tmp or ysuga2_tmp), once per incremental row, then "UPDATE ysuga2 SET
// bys_hang='21'" for the hospital-list codes starting with "AR".
void Danchg_SugaTmp(form::TForm1& f);

// How many own-code rows a page of the reads of Danchg_Suga and Danchg_SugaTmp is bounded by
// (1024 unless set); tests set a few to make several pages of a small site. Returns the
// setting before.
int SetFeePageRows(int rows);

}  // namespace prices
