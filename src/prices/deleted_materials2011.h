// The treatment materials deleted in 2011: own codes of a deleted material without
// replacement get a zero price from 2011; own codes of a replaced material continue in a new
// version that claims the replacement at its list price; the February 2011 order lines follow,
// those without replacement are listed in c:\tavix\DelJaeryo2011.txt; last, the revised 2011
// names of 39 disease codes.
#pragma once

namespace form { class TForm1; }

namespace prices {

// Box chkDelJaeryo2011 and the tool run 201102_02. Each own code and deleted claim code is
// handled once; a second run finds its work done and changes nothing but the report.
void Del_Jaeryo2011(form::TForm1& f);

}  // namespace prices
