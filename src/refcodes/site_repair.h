// One site's repair of its May 2008 visits, issued prescriptions and orders.
#pragma once

#include <QString>
#include <QVariant>

namespace form {
class TForm1;
}

namespace refcodes {

// The patient whose visit of 2008-05-05 gets qualification sequence 2: the setting
// TAVIX_ORLIN_PTNO (empty: no such visit is changed).
QString OrlinPatientNo();

// The quantity text of an order line: dose divided by doses a day, as "0.00". Empty when it
// is not defined (a divisor that is zero or not a number, a dose that is not a number).
QString OrlinQuantity(const QVariant& dose, const QVariant& div);

void Update_Orlin200805(form::TForm1& f);   // box chkOrlin

}  // namespace refcodes
