// Claim-side tables: the yearly claim error tables with their shenum triggers, the removal of
// the aggregation work columns, the claim-management table and the error-check flags.
#pragma once

namespace shell {
class TForm1;
}

namespace tables {

void Add_ErrorYearTable(shell::TForm1& f);
void Del_Sh00TmpField(shell::TForm1& f);
void Add_ChungOffTable(shell::TForm1& f);
void Add_JiperrchkguTable(shell::TForm1& f);

}  // namespace tables
