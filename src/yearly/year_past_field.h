// Carrying the columns of a year's tables back to the same tables of the years before it.
#pragma once

#include <QString>

namespace form {
class TForm1;
}

namespace yearly {

// For every table ending with `year`, adds each of its columns (type, length, default; nulls
// allowed) to the table of the same stem in every year from 2003 to the year before, where
// that table exists and lacks a column of that name. Nothing is guarded: the first refused
// ALTER or failed read ends the run, and what was added before stays. A year that is not a
// whole number raises form::RunError.
void Add_PastField(form::TForm1& f, const QString& year);

// The runner's box chkPastField: Add_PastField with the text of edtPastField.
void PastFieldBox(form::TForm1& f);

}  // namespace yearly
