// Tables of the certificate modules: opinions, prescriptions, certificates and application forms.
#pragma once

namespace form {
class TForm1;
}

namespace tables {

void Add_Docu6Table(form::TForm1& f);
void Add_VcodeJindanTable(form::TForm1& f);
void Add_GunroJindanTable(form::TForm1& f);
void Add_JangaeTable(form::TForm1& f);

}  // namespace tables
