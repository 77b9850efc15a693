// The modality worklist through which the picture archiving system takes its imaging orders.
#pragma once

#include <QString>

namespace shell {
class TForm1;
}

namespace tables {

// The create text of mwl (59 columns, key MWL_KEY), shared by every task that makes it.
const QString& MwlCreate();

void Add_PacsInfinityTable(shell::TForm1& f);   // box chkPacs_Infinity

}  // namespace tables
