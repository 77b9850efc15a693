// The in-house messenger's tables and those of the version-081 message exchange.
#pragma once

namespace form {
class TForm1;
}

namespace tables {

void Add_SmssndTable(form::TForm1& f);
void Add_Susin081Table(form::TForm1& f);

}  // namespace tables
