// The material change review: the preview that logs proposed material price changes and
// upper-limit decreases, and the apply that carries the materials ticked in a review grid.
#pragma once

#include <QString>

namespace form { class TForm1; }

namespace prices {

// Replaces the proposed material log rows of the material list's date key by new ones; the
// applied rows of the list stay, and a key already logged keeps its row. A first pass over the
// marked own codes logs each list price that differs from the earlier own price, a second pass
// over every own material code logs each list price below the earlier own price with
// bch_jaeryosanghan "Y" (a key already logged keeps its first-pass row). A price row already at
// a list date takes the list price at once, unlogged. Not guarded.
void ViewChg_Jaeryo(form::TForm1& f);

// For every ticked row of the grid `gridName` (asgJae or asgSangJae): every list row of its
// claim code goes into the price rows (the list price, also as upper limit; the general price
// by the rule) and its log rows are marked applied. Not guarded.
void Apply_JaeryoChg(form::TForm1& f, const QString& gridName);
// The apply of the upper-limit grid asgSangJae.
void Apply_JaeryoSangChg(form::TForm1& f);

}  // namespace prices
