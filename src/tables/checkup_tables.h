// The comprehensive health check-up module: its reception kind and its four tables.
#pragma once

namespace form {
class TForm1;
}

namespace tables {

// Box chkJonggum: the reception kind "99" when missing (its look-up not guarded), then
// health_patient, health_wch, health_clinic and health_paywait, each when missing or empty.
void Add_JonggumTable(form::TForm1& f);

}  // namespace tables
