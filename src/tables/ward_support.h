// The ward program's permission rows and its patient list.
#pragma once

#include <QString>

namespace form {
class TForm1;
}

namespace tables {

// Box chkByungdong_pgid: the permission rows of the ward program (classes "12" and "14") and
// of the dispensary's print-and-dispense screen ("25"), each group only when its first row is
// missing. A failed insert shows the row's own error text; the look-ups and the update of the
// head row "12"/"00" are not guarded.
void Add_ByungdongPgid(form::TForm1& f);

// Box chkByungdong_Hwanja: nurse_ipst rebuilt from the inpatient register ipst.
void Copy_ByungdongHwanja(form::TForm1& f);

// The program files written into pg_id: TAVIX_PGFILE_BYUNGDONG and TAVIX_PGFILE_JOJE when
// set, else the suite's usual names.
QString ByungdongProgramFile();
QString JojeProgramFile();

}  // namespace tables
