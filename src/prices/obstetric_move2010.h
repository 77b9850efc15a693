// The obstetric code move of July 2010: covered own fee codes that still claim an R code the
// fee list of 2010-07-01 prices at zero move to its new code (the sixth character "3") from
// 2010-07-01, with a price row at the new list price.
#pragma once

#include <QString>

namespace form { class TForm1; }

namespace prices {

// Box chkObgy201007.
void Update_Obgy201007(form::TForm1& f);

// The new claim code of an old R code: characters 1 to 5, "3", characters 7 and 8, and "00"
// appended when that makes six characters.
QString ObstetricNewCode(const QString& old);

}  // namespace prices
