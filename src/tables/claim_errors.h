// Claim-side tables: the yearly claim error tables with their shenum triggers, the removal of
// the aggregation work columns, the claim-management table and the error-check flags.
#pragma once

namespace form {
class TForm1;
}

namespace tables {

void Add_ErrorYearTable(form::TForm1& f);
void Del_Sh00TmpField(form::TForm1& f);
void Add_ChungOffTable(form::TForm1& f);
void Add_JiperrchkguTable(form::TForm1& f);

}  // namespace tables
