// What the July 2010 release left wrong at a site: the co-payment class of hospital visits in
// rate class F3, the item class of AH200, the stored opening hours and the monthly table built
// from them, the width of the 2011 confirmation columns, the own prices of 2010-01-01 of drug
// codes, and the fee rows and order lines of July 2010 where the fee list carried zero prices.
#pragma once

#include <QString>

namespace form { class TForm1; }

namespace prices {

// Box chkTool201007_2 and the tool run 201007_02. Only the column changes are guarded; any
// other error ends the run with the steps before it done.
void Run_Tool201007_2(form::TForm1& f);

// An opening time ('HHMM', 'HMM' or empty, colons removed) as 'HH:MM'.
QString OpeningTime(const QString& s);
// A closing time as 'HH:MM'. A time written in the old twelve-hour form is an afternoon time:
// one that, read as written, does not come after the opening time `open` ('HH:MM') gets twelve
// hours added. Without an opening time it stays as written. An hour that has to be read as a
// number and is not one is a conversion error.
QString ClosingTime(const QString& e, const QString& open);

}  // namespace prices
