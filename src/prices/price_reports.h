// The two reports of the price panel on own codes that need a look after a conversion: the
// low-dose multiple-prescription codes and the codes with a general price entered by hand.
// Each is a text file in CP949 with CR LF line ends, readable by its owner only, announced in
// a box and opened for the user.
#pragma once

#include <QString>
#include <QStringList>

namespace form { class TForm1; }

namespace prices {

// "c:\tavix\Doublecd.txt": the own codes flagged by the low-dose list (bsc_chkdouble "Y").
// The file is emptied first; without a flagged code it stays empty and nothing is shown.
// A file that cannot be written ends the run with an error naming it.
void btn_DoubleClick(form::TForm1& f);

// "ilbancd.txt" in the edition's folder: the own codes whose general price was entered by
// hand (bsc_chk_ilban "Y"). Without one the box says so and the emptied file is not opened.
void btn_ilbanClick(form::TForm1& f);

// The report file of the general-price report for an edition (BrandPg): "c:\nolvar\",
// "c:\quelor\", "c:\dremu\" for KESTO, VALM, MEV; the program's own "c:\tavix\" otherwise.
QString GeneralPriceReportPath(const QString& brandPg);

// The line of one own code: a blank, the code padded with blanks to 15 characters (counted as
// the code page counts them), the name.
QString ReportLine(const QString& code, const QString& name);

}  // namespace prices
