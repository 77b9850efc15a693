// The physiotherapy module's exercise-therapy tables: treatments, MMT/ROM joints and
// motions, common phrases and two report forms.
#pragma once

namespace form {
class TForm1;
}

namespace tables {

// Empties optioninfo.xpt_jiwn10 (unguarded), then (re)creates each of the eight tables that
// is missing or empty; the three foreign keys are offered on every run.
void Add_WoonDongTable(form::TForm1& f);

}  // namespace tables
