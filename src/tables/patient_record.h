// Tables that hang on the patient register, and the opening-hours tables: past history,
// memo lines, visit counts, chronic-disease records, opening hours.
#pragma once

namespace form { class TForm1; }

namespace tables {

void Add_PatPastTable(form::TForm1& f);    // patient_chhistory
void Add_PatMemoTable(form::TForm1& f);    // room_symptom's key to patient, then patient_memo
void Add_PatNaewonTable(form::TForm1& f);  // patient_naewon
void Add_ChronicTable(form::TForm1& f);    // chronic_master, chronic_detail
void Add_OpentimeTable(form::TForm1& f);   // opentime, hosopentime

}  // namespace tables
