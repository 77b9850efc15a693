// A new version of an own code copied from one of its rows by the server itself, so every
// column the copy does not replace is carried exactly as the row holds it.
#pragma once

#include <QList>
#include <QPair>
#include <QString>

namespace prices {

// The 60 columns of selfcd that a copied version names, in the order its insert names them.
extern const char* const kOwnCodeColumns[60];

// "INSERT INTO selfcd (<columns>) SELECT <values> FROM selfcd WHERE bsc_code = :src_code AND
// bsc_fdate = :src_fdate": each column takes the source row's value unless `replace` gives the
// expression that stands for it (a bound marker such as ":fdate", or a literal). With
// `withOrdgu` the statement also names bsc_ordgu, as the 2011 material version does. Columns
// of selfcd outside the list take their defaults.
QString OwnCodeCopy(const QList<QPair<QString, QString>>& replace, bool withOrdgu = false);

}  // namespace prices
