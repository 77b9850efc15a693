// The rare-disease registrations of patients and the received electronic documents: tables
// the management system fills, created here only when they are missing.
#pragma once

namespace form {
class TForm1;
}

namespace tables {

void Add_NanchiinfoTable(form::TForm1& f);   // box chkNanchi
void Add_TicRecvTable(form::TForm1& f);      // box chkSusinTbl

}  // namespace tables
