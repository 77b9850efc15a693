// Duplicate-prescription, symptom, in-house prescription, cast bundle and severe-illness
// registration tables.
#pragma once

namespace form {
class TForm1;
}

namespace tables {

void Add_CsungbunTable(form::TForm1& f);
void Add_ExamcoTable(form::TForm1& f);
void Add_OcsicoTable(form::TForm1& f);
void Add_CretemTable(form::TForm1& f);
void Add_CastcdTable(form::TForm1& f);
void Add_SeriousTable(form::TForm1& f);

}  // namespace tables
