// The tables of the 2008 industrial-accident insurance forms: claims, repayments, certificates,
// care applications and first-visit reports, filled in by the management system.
#pragma once

#include "form/task_frame.h"

#include <vector>

namespace form {
class TForm1;
}

namespace tables {

// The block's ten table steps in order: the six first shapes, the two second shapes of the
// claim forms (made only where the first create left the table missing), and two more forms.
const std::vector<form::TableDef>& Sanjae2008Steps();

void Add_Sanjae2008Table(form::TForm1& f);   // box chkSanjae2008

}  // namespace tables
