// The fixed three-digit classes of fee codes: a list of code ranges, single codes and prefixes
// in four blocks (one per family of fee codes), written into the site's fee table and into the
// own codes billed under a covered claim code.
#pragma once

namespace form {
class TForm1;
}

namespace refcodes {

// Writes the classes into bys_state of the site's fee table (ysuga for a clinic, else ysuga2)
// and into bsc_state of selfcd, block by block; nothing is guarded, so a missing table or
// class column ends the run. Codes no entry covers keep their class.
void Update_SugaState(form::TForm1& f);

}  // namespace refcodes
