// Eleven small tables of the management system: three global temporary work tables it fills
// per connection, and eight small permanent tables.
#pragma once

namespace form {
class TForm1;
}

namespace tables {

void Add_BugaseTable(form::TForm1& f);
void Add_VitalTimeTable(form::TForm1& f);
void Add_TmpjipTable(form::TForm1& f);
void Add_StatOfficeTable(form::TForm1& f);
void Add_DataBackupTable(form::TForm1& f);
void Add_E1SutakTable(form::TForm1& f);
void Add_DaegiMedroomTable(form::TForm1& f);
void Add_XraycoTable(form::TForm1& f);
void Add_LastcodeTable(form::TForm1& f);
void Add_DiskNumTable(form::TForm1& f);
void Add_SunapMeTable(form::TForm1& f);

}  // namespace tables
