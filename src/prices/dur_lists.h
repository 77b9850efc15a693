// The DUR pair list and the low-dose multiple-prescription list: their loads from the price
// panel's file boxes, the low-dose flags they carry into the drug list and the drug own codes,
// and the copy of each drug's DUR flag and age limit into its own codes.
#pragma once

#include "prices/price_lists.h"

namespace form { class TForm1; }

namespace prices {

const ListTable& DurTable();          // dur: 7 columns, key (btd_durcd1, btd_durcd2)
const ListTable& YakDoubleTable();    // yakdoublech: 13 columns, key (byd_codelow, byd_codehigh)

// Rebuilds dur from the file of edt_dur. A missing file is skipped without a word; a load that
// fails keeps the list as it was, silently.
void Load_Dur(form::TForm1& f);

// Rebuilds yakdoublech from the file of edt_Double (a missing file shows its warning), then
// flags the listed low-dose drugs: byy_chkdouble of yyaka and bsc_chkdouble of the drug own
// codes that are not of kind "3", both "Y". Flags are only ever set; the flag updates ignore
// refusals (a missing table).
void Load_YakDouble(form::TForm1& f);

// The DUR-list build's code matching, logged under (20091216, "45"): reloads the full drug list
// and gives each drug own code with a claim code (covered ones only under chk_Notdemand) the
// DUR flag, age limit and age class of its newest list row. Not guarded.
void Update_SelfcdDur(form::TForm1& f);

// Where the DUR-list build has been done here: the drug own codes it gives DUR values whose
// flag, age limit or age class is not that of their newest drug list row, as after a newer drug
// list came in; 0 where the build was not done, or the tables lack what it reads.
int StaleDurCodes(form::TForm1& f);

// After a run that put a drug list into yyaka: where own codes hold the DUR values of an older
// list, says that the DUR-list build must be done again (a notice on stderr, in the task log
// and in the window). The later runs copy no DUR values of their own; only the build gives
// each own code its newest.
void Note_DurListAgain(form::TForm1& f);

}  // namespace prices
