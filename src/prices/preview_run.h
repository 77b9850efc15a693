// The preview run behind "변경조회후변환": the price lists loaded, fee own codes converted at
// once, drug and material changes only proposed in the price-change log and listed in the
// review grids, where the user applies the rows left ticked.
#pragma once

#include <QString>

namespace form { class TForm1; }

namespace prices {

// The review-first conversion: asks its opening question while RunMode is empty, deletes the
// 2010 deleted-drug rows, logs itself under (Today, "30") unless ChkOne, loads the full drug,
// fee and material lists of the ticked boxes (asking after a failed group of loads), proposes
// the drug and material changes, converts fee own codes at once, loads the DUR and low-dose
// lists, closes its run-log row and fills the review grids with a closing box. The window
// stays open for the review. An error ends the run with the error shown.
void btnViewChgClick(form::TForm1& f);

// The run-log dates of a preview, always from the full-list boxes: drugs from edt_yyaka, fees
// from edt_ybsuga ("20100201" while chkSugaDanwi is ticked), materials from edt_Jaeryo.
struct PreviewDates {
    QString drug, fee, material;
};
PreviewDates Preview_Dates(const form::TForm1& f);

// Deletes the own-code price rows of 2010-03-01 whose kind is "삭제". Not guarded.
void Del_Yaka2010(form::TForm1& f);

}  // namespace prices
