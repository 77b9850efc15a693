// The modality worklist through which the picture archiving system takes its imaging orders.
#pragma once

namespace form {
class TForm1;
}

namespace tables {

// mwl itself is defined with the other imaging tables (imaging_tables.h); this box adds its
// index when it makes it.
void Add_PacsInfinityTable(form::TForm1& f);   // box chkPacs_Infinity

}  // namespace tables
