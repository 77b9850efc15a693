// The co-payment class rules: the class code of one visit from its insurance type, the
// institution grade, kind, date, age, marks, flags and total, and the rates of its date.
#pragma once

#include "fees/rate_lookup.h"

#include <QString>

namespace fees {

struct BoninInput {
    QString insType;     // insurance type code, also read as a whole number
    QString kind;        // visit kind, two characters
    QString grade;       // institution grade (HosJong)
    QString visitDate;   // 'YYYYMMDD'; the rules compare its month 'YYYYMM'
    int age = 0;         // whole years
    qint64 total = 0;    // the visit total, whole won
    QString cause;       // "H", "E" or empty
    bool jin12 = false;  // visit of category 12
    bool bon0 = false, bon5 = false, bon10 = false, bon20 = false;   // BonRate "0", "5", "10", "20"
    bool inRxFlag = false, inHouseFlag = false;
};

// The class code: 0, 1, 2, 3, 6, 7, 8 or 9. The limits of a clinic's outpatient visit may be
// adjusted for the visit's age and dispensing; `rates` itself is left as loaded. Raises
// CalFailure when the insurance type is not a whole number.
int Cal_Bonin(const BoninInput& in, const StndRateSet& rates);

}  // namespace fees
