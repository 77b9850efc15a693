// The material price list yjaeryo and the material price conversion: the list's dated prices
// carried into the price rows of the own material codes, each new price logged in
// selfcd_change, then the upper limits of every material price row.
#pragma once

#include "prices/price_lists.h"

#include <QStringList>

namespace form { class TForm1; }

namespace prices {

const ListTable& YjaeryoTable();   // 17 columns, key (byj_code, byj_date), yjaeryo_idx1

// Rebuilds yjaeryo from the file of edt_Jaeryo. A missing file shows the warning and keeps the
// list; a failed bulk load keeps it too and appends "청구재료대 로드오류" CR LF to LoadErrors.
void Load_Yjaeryo(form::TForm1& f);

// Replaces the row (values[0] code, values[1] date) of yjaeryo with the 15 values (code, date,
// byj_hang to byj_bo100); byj_bigo and byj_replace become NULL. Not guarded.
void Put_YjaeryoRow(form::TForm1& f, const QStringList& values);

// Converts the own material codes that carry a conversion mark: for each list row of the claim
// code, oldest first, a price row at the list date takes the list price (and the general price
// 0 with a list price 0); otherwise a price row is inserted where the list price differs from
// the earlier own price, general price by the rule (SugaRate; no earlier row reads as 0), and
// logged ("5", applied) under the material list's date key, whose earlier rows go first. Then
// every material price row gets as upper limit the list price valid at its date. Not guarded:
// a failure ends the run with the error shown.
void Danchg_Jaeryo(form::TForm1& f);

// The same carrying for the K codes (claim code of eight characters starting with "K", item
// 10, 11 or 12), with or without the mark, logged without deleting; then the upper limits
// again. Run at clinics after Danchg_Jaeryo.
void Danchg_JaeryoK(form::TForm1& f);

}  // namespace prices
