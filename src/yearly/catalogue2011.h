// The 2011 field-addition catalogue.
#pragma once

namespace shell { class TForm1; }

namespace yearly {
void SpFieldAdd2011Click(shell::TForm1& f);
void Restore_FieldName2011(shell::TForm1& f);
}  // namespace yearly
