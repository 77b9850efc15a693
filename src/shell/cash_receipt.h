// Two corrections of the cash-receipt marks of payment additions and cash payments.
#pragma once

namespace form {
class TForm1;
}

namespace shell {


// Copies kind '2' and the receipt number of each payment addition into its cash payment.
void UpdateCashresgu(form::TForm1& f);
// Sets the kind of each payment addition with a cash number from its receipt number's length.
void paymentadd(form::TForm1& f);

}  // namespace shell
