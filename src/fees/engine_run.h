// What the fee engine's calls of one run share: the data module whose queries it reads
// through, the user port for the rate lookup's error boxes, and the boxes already shown.
#pragma once

#include "platform/ui.h"

#include <QSet>
#include <QString>
#include <optional>
#include <stdexcept>

namespace form {
class TDMmst;
}

namespace fees {

class CalRun {
public:
    CalRun(form::TDMmst& dm, platform::Ui& ui) : dm(dm), ui(ui) {}

    form::TDMmst& dm;
    platform::Ui& ui;

    // An error box of the engine, shown once in a run: a site whose rates lack a value
    // would otherwise get the same box for every visit the run classifies.
    void errorOnce(const QString& text);

private:
    QSet<QString> shown_;
};

// A value of a row or an argument that the engine cannot use: the engine's result is -1.
class CalFailure : public std::runtime_error {
public:
    explicit CalFailure(const QString& what) : std::runtime_error(what.toStdString()) {}
};

// A text read as a 32-bit whole number: leading blanks, an optional sign, digits only.
std::optional<int> wholeNumber(const QString& text);
// A text read as a decimal number: blanks around it, digits with an optional point and
// exponent. The empty text is no number.
std::optional<double> decimalNumber(const QString& text);

// The same, raising CalFailure naming `what` when the text is no number.
int needWhole(const QString& text, const QString& what);
double needDecimal(const QString& text, const QString& what);

}  // namespace fees
