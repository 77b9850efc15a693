// Front-desk and stock-room tables: the receipt ledger, card transactions, purchases, stock,
// and the cash-back card with the birth measurements.
#pragma once

namespace shell {
class TForm1;
}

namespace tables {

void Add_Payment00Table(shell::TForm1& f);
void Add_CardTable(shell::TForm1& f);
void Add_PurchaseTable(shell::TForm1& f);
void Add_StockTable(shell::TForm1& f);
void Add_CashbagTable(shell::TForm1& f);

}  // namespace tables
