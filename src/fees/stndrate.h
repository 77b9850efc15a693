// The standard-rate table: its columns in table order, which the positional insert relies on.
#pragma once

#include <QStringList>

namespace fees {

// The 158 column names of stndrate in table order: xst_date, xst_grade, the groups bb, bh,
// sj, db and etc with numbers 01 to 31 each, then xst_mngrno.
const QStringList& stndrateColumns();

}  // namespace fees
