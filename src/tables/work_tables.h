// Eleven small tables of the management system: three global temporary work tables it fills
// per connection, and eight small permanent tables.
#pragma once

namespace shell {
class TForm1;
}

namespace tables {

void Add_BugaseTable(shell::TForm1& f);
void Add_VitalTimeTable(shell::TForm1& f);
void Add_TmpjipTable(shell::TForm1& f);
void Add_StatOfficeTable(shell::TForm1& f);
void Add_DataBackupTable(shell::TForm1& f);
void Add_E1SutakTable(shell::TForm1& f);
void Add_DaegiMedroomTable(shell::TForm1& f);
void Add_XraycoTable(shell::TForm1& f);
void Add_LastcodeTable(shell::TForm1& f);
void Add_DiskNumTable(shell::TForm1& f);
void Add_SunapMeTable(shell::TForm1& f);

}  // namespace tables
