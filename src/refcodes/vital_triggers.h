// The two triggers that keep each consultation room's vital-sign item row in step with the
// room's rows.
#pragma once

namespace form {
class TForm1;
}

namespace refcodes {

// Redefines tr_insvhang and tr_delvhang; a trigger the site does not have stays missing, and one
// whose new definition the server refuses keeps its old one (named on stderr and in ErrLog).
void Alter_VitalTrigger(form::TForm1& f);

}  // namespace refcodes
