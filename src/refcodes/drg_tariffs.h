// The DRG tariff tables: amounts per DRG, grade, day and rate (ydrgcal) and the DRG codes with
// their stay limits (ydrgcd), rebuilt from the data files of a release.
#pragma once

#include "refcodes/disease_tables.h"

namespace form {
class TForm1;
}

namespace refcodes {

// The two tables as every DRG reload rebuilds them (drop with its trailing blank, create), for
// reloadTable of disease_tables.h.
const Shape& YdrgcalShape();
const Shape& YdrgcdShape();

// The tariffs of 2008-01-01 from ydrgcal20080101.dat and ydrgcd20080101.dat.
void Load_YDrgcal2008(form::TForm1& f);   // box chk_YdrgCal2008

// The tariffs of 2011-07 from ydrgcal201107.dat and ydrgcd201107.dat, each table on its own; then
// gg1, g_TableCheck and gg_Tool advance by one (the runner advances them again).
void Load_YDrgcal(form::TForm1& f);       // box chkYDrgcal

}  // namespace refcodes
