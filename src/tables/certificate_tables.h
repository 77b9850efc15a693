// Tables of the certificate modules: opinions, prescriptions, certificates and application forms.
#pragma once

namespace shell {
class TForm1;
}

namespace tables {

void Add_Docu6Table(shell::TForm1& f);
void Add_VcodeJindanTable(shell::TForm1& f);
void Add_GunroJindanTable(shell::TForm1& f);
void Add_JangaeTable(shell::TForm1& f);

}  // namespace tables
