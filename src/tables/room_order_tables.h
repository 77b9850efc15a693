// Work lists and order lines of the eye-test room, the nutrition room and physiotherapy.
#pragma once

#include <QString>

namespace form {
class TForm1;
}

namespace tables {

// waitsight and sightch (with its index and foreign key), each when missing or empty.
void Add_SightTable(form::TForm1& f);
// jiwn_foodself, waitfood and foodch when missing or empty, then the nutrition program's
// permission rows on every run.
void Add_YoungyangTable(form::TForm1& f);
// ptch under the physiotherapy work list, when missing or empty.
void Add_PtchTable(form::TForm1& f);

// The nutrition program's file in its permission row (a setting).
QString FoodProgramFile();

}  // namespace tables
