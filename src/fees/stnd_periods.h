// The upgrade tasks that open a standard-rate period: each grade's latest row copied under
// the period's date with the period's own values.
#pragma once

namespace shell {
class TForm1;
}

namespace fees {

void Add_Stnd20090401(shell::TForm1& f);
void Add_Stnd20090601(shell::TForm1& f);
void Add_Stnd20090701(shell::TForm1& f);
void Add_Stnd2011(shell::TForm1& f);

}  // namespace fees
