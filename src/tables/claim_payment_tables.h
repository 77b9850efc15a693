// Payment and claim tables of the runner's own blocks: payments of emergency-care advances and
// of line-of-duty injuries, reasons for duplicate prescriptions with their backup copy, and the
// payment ledger's permission row.
#pragma once

#include <QString>

namespace form {
class TForm1;
}

namespace tables {

// The payment module's program file in its permission row: TAVIX_PGFILE_PAYMENT when set,
// else "Payment.exe".
QString PaymentProgramFile();

void Add_PayDaebulTable(form::TForm1& f);   // box chkPayDG
void Add_DuplicateTable(form::TForm1& f);   // box chkDupli
void Add_PaymentPgid(form::TForm1& f);      // box chkPaymentAdd

}  // namespace tables
