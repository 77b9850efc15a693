// The upgrade tasks that open a standard-rate period: each grade's newest row dated on or
// before the period copied under the period's date with the period's own values. Rows of
// later periods are neither copied nor changed, so an old period's task run on a newer
// database leaves the newer rates as they are.
#pragma once

namespace form {
class TForm1;
}

namespace fees {

void Add_Stnd20090401(form::TForm1& f);
void Add_Stnd20090601(form::TForm1& f);
void Add_Stnd20090701(form::TForm1& f);
void Add_Stnd2011(form::TForm1& f);

}  // namespace fees
