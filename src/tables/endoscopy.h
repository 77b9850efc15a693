// The endoscopy room's tables and the order-line columns and keys of its ward use.
#pragma once

#include <QString>

namespace form {
class TForm1;
}

namespace tables {

// revendo, waitendo and endoch when missing or empty, then the program's permission rows on
// every run.
void Add_EndoTable(form::TForm1& f);
// Four order-line columns, then endoch's primary and foreign key rebuilt on the wide key of
// the ward key change.
void Add_EndoField(form::TForm1& f);

// The endoscopy program's file in its permission rows (a setting).
QString EndoProgramFile();

}  // namespace tables
