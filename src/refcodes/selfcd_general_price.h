// The general price (the price outside the insurance) of own-code price rows that have an own
// price but none yet, once per database.
#pragma once

#include <QString>

namespace form {
class TForm1;
}

namespace refcodes {

// Box chkSelfBidan and the DUR-list build. Skipped when the run log holds its row (20091215,
// "DC") with its end stamp; otherwise the drug, material and kind "4" rows take the drug percentage (xpt_base21),
// the fee rows the fee percentage (xpt_base20) of the first option row, as factors of the own
// price. A percentage that is not a whole number ends the run before the run-log row is written.
void Update_SelfBidanga(form::TForm1& f);

// A whole-number percentage as the shortest decimal factor: "120" -> "1.2", "85" -> "0.85",
// "" -> "1"; anything but an integer text is a conversion error.
QString PercentFactor(const QString& percent);

}  // namespace refcodes
