// The review panel of the preview run: its three grids filled from the proposed rows of the
// price-change log, the drug grid's alignment and colours, and the panel's buttons.
#pragma once

#include "form/components.h"

#include <QSet>
#include <QStringList>

namespace form { class TForm1; }

namespace prices {

// asgYaka from the proposed drug rows; every row starts ticked; the tab shows the count.
// With a row, the review panel fills the window (865 x 600).
void Fill_YakaGrid(form::TForm1& f);
// asgJae from the proposed material rows without the upper-limit mark, asgSangJae from those
// with it; as Fill_YakaGrid.
void Fill_JaeryoGrid(form::TForm1& f);

// The drug grid's events: the header row centred, columns 5 and 9 to the right; the first
// differing pair of before and after (price, maker, kind) in red, columns 8 to 11 tinted.
form::Grid::Align asgYakaGetAlignment(const form::Grid& g, int row, int col);
form::Grid::CellStyle asgYakaGetCellColor(const form::Grid& g, int row, int col);

// The (own code, claim code, list date) of each row of a review grid whose tick box the user
// cleared, the date taken from `dateColumn`. An apply leaves those list dates as they are, also
// when another row of the same code is ticked.
using DeclinedRows = QSet<QStringList>;
DeclinedRows DeclinedReviewRows(const form::Grid& g, int dateColumn);

// The buttons: each applies the ticked rows of its own tab's grid, then says so.
void btnYakaChgClick(form::TForm1& f);     // asgYaka
void btnJaeryoClick(form::TForm1& f);      // asgJae
void SpeedButton2Click(form::TForm1& f);   // asgSangJae

}  // namespace prices
