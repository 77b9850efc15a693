// Front-desk and stock-room tables: the receipt ledger, card transactions, purchases, stock,
// and the cash-back card with the birth measurements.
#pragma once

namespace form {
class TForm1;
}

namespace tables {

void Add_Payment00Table(form::TForm1& f);
void Add_CardTable(form::TForm1& f);
void Add_PurchaseTable(form::TForm1& f);
void Add_StockTable(form::TForm1& f);
void Add_CashbagTable(form::TForm1& f);

}  // namespace tables
