// Tables that hang on the patient register, and the opening-hours tables: past history,
// memo lines, visit counts, chronic-disease records, opening hours.
#pragma once

namespace shell { class TForm1; }

namespace tables {

void Add_PatPastTable(shell::TForm1& f);    // patient_chhistory
void Add_PatMemoTable(shell::TForm1& f);    // room_symptom's key to patient, then patient_memo
void Add_PatNaewonTable(shell::TForm1& f);  // patient_naewon
void Add_ChronicTable(shell::TForm1& f);    // chronic_master, chronic_detail
void Add_OpentimeTable(shell::TForm1& f);   // opentime, hosopentime

}  // namespace tables
