// The rate lookup: the standard rates that hold on a visit's date for the site's institution
// grade, read from stndrate into the engine's rate set.
#pragma once

#include "fees/engine_run.h"

#include <QString>

namespace fees {

// The rates the co-payment class rules use. Every lookup starts from zero, so a visit is
// never classified with rates another visit's lookup left behind.
struct StndRateSet {
    double GasanRate = 0;    // surcharge rate as a fraction (15 percent: 0.15)
    int FlatLimit = 0;       // outpatient thresholds, whole won and whole years
    int ElderFlatLimit = 0;
    int AgeLimit = 0;
    int InHouseLimit = 0;
};

inline const QString kInHouseLimitError =
    QStringLiteral("건강보험 외래 65세이상 원내조제본인부담기준금액에 대한 기준정보오류입니다");
inline const QString kInHouseAmountError =
    QStringLiteral("건강보험 외래 65세이상 원내조제본인부담액에 대한 기준정보오류입니다");

// Loads `set` with the rates of the grade's row with the greatest xst_date not after `date`
// (texts 'YYYYMMDD'). `inOut` "2" loads the outpatient rates, anything else the inpatient
// ones; `company` "Y" makes the surcharge rate 0; `jin12` adds the category-12 columns.
// Every column the visit's kind and insurance type call for must convert (decimal or whole
// number as the column is used). Answers true on failure: no valid row, an insurance type
// that is not a whole number, or a column that does not convert. A blank in-house dispensing
// column of a clinic's row from 2011 shows its error box (once per run) and is no failure.
// Runs on the data module's adoTmp_cal; a failing statement raises db::Error.
bool Get_StndRate(CalRun& run, const QString& date, const QString& insType, const QString& inOut,
                  const QString& grade, const QString& company, bool jin12, StndRateSet* set);

}  // namespace fees
