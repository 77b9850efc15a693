// The tables of the patient relationship (CRM) module: patient groups in two levels, the
// patients of a group, CRM entries and their kinds, and the module's options.
#pragma once

namespace form {
class TForm1;
}

namespace tables {

void Add_CrmTable(form::TForm1& f);   // box chkCrmAdd

}  // namespace tables
