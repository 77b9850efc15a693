// Duplicate-prescription, symptom, in-house prescription, cast bundle and severe-illness
// registration tables.
#pragma once

namespace shell {
class TForm1;
}

namespace tables {

void Add_CsungbunTable(shell::TForm1& f);
void Add_ExamcoTable(shell::TForm1& f);
void Add_OcsicoTable(shell::TForm1& f);
void Add_CretemTable(shell::TForm1& f);
void Add_CastcdTable(shell::TForm1& f);
void Add_SeriousTable(shell::TForm1& f);

}  // namespace tables
