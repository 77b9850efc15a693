// Rebuilds the drug lines of the prescriptions of 24-31 March 2011 that were issued without any.
#pragma once

namespace form {
class TForm1;
}

namespace tables {

void Update_MtDtDur(form::TForm1& f);

}  // namespace tables
