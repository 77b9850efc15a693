// Own codes made from fee codes of the site's fee table (ysuga for a clinic, else ysuga2): the
// own code carries the fee code as its code and its claim code, valid from the fee row's date
// with an open end, and has a price row of the same date, put in one transaction with the code.
// An own-code or price row the table refuses, and does not hold already, is named and leaves the
// run undone.
#pragma once

#include <QString>
#include <cstdint>

namespace form {
class TForm1;
}

namespace refcodes {

// Box chk200807suga, twice: the fee codes of a line-list file of the data folder, one code a
// line, at most lineCount + 1 lines read. A file missing or refused as a release list warns and
// leaves the run's work undone. A row the table refuses (one already there aside) is named and
// leaves the run undone, and so does a refused look-up, which ends the list.
void Add_SelfcdFromList(form::TForm1& f, const QString& fileName, int lineCount);
// The box's two calls with the files of the 2008-07 release.
void Add_Selfcd200807(form::TForm1& f);

// Box chk5Selfcd: fee codes AB..., AR... and of item "20" that have no own code yet. An own code
// of the fee row's code, claim code and date without any price row (an earlier build's run
// stopped between the two) gets its price row.
void Add_Selfcd5Dan(form::TForm1& f);
// Box chkSuga_5: five-character fee codes and AB codes of eight characters, with a price row for
// every dated fee row and the general price of the option row.
void Add_SelfcdSuga5(form::TForm1& f);
// Box chkSuga_Gumsa: lab-test fee codes (item "09") as tests sent out to the first contracted
// institution, priced like Add_SelfcdSuga5.
void Add_SelfcdGumsa(form::TForm1& f);

// The general price of an own code made from a fee row: under rule "2" the list price times the
// drug percentage (an integer text, else a conversion error), formed in 64 bits, divided by 100
// and rounded halves away from zero; under any other rule the list price.
int64_t SelfcdGeneralPrice(const QString& rule, const QString& yakaRate, int64_t listPrice);

}  // namespace refcodes
