// Release files whose rows carry several fields: the shared release-data reader checks each
// line's code and the file as a whole, then the fields after the code are split and checked
// here, so a file that does not fit is refused whole, naming its line.
#pragma once

#include "form/release_data.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace form { class TForm1; }

namespace prices {

struct FieldRow {
    QString code;
    QStringList fields;   // the fields after the code
    int line = 0;
};

// Why a row does not fit, or the empty text when it does.
using FieldCheck = std::function<QString(const FieldRow&)>;

// Reads `list` with the shared reader, splits each row's text into `fieldCount` comma-separated
// fields (a field may be in double quotes, a doubled quote standing for one; with `lastTakesRest`
// the last field is the rest of the line, commas included) and checks every row. A row that
// does not fit refuses the whole file with the reader's warning naming the line; a missing file
// has the reader's warning. Either way no rows come back.
QList<FieldRow> ReadFieldRows(form::TForm1& f, const form::ReleaseList& list, int fieldCount, bool lastTakesRest,
                              const FieldCheck& check);

// Checks of single fields, each the empty text when the value fits.
QString WholeNumber(const QString& value, const char* what);    // digits only
QString DecimalNumber(const QString& value, const char* what);  // digits with an optional decimal part
QString FitsWidth(const QString& value, int width, const char* what);  // not empty, at most `width` bytes

}  // namespace prices
