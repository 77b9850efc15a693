// The tables through which the management system exchanges imaging orders and results with
// picture archiving systems, its image-reading reports, its notices and its image register.
#pragma once

#include <QString>

namespace form {
class TForm1;
}

namespace tables {

// The create text of the modality worklist `mwl` (59 columns, key MWL_KEY). The runner's own
// PACS block creates the same table.
QString mwlCreateText();

// Box chkPacs: mwl, ResOrderTab and ResResultTab, each when missing or empty.
void Add_PacsTable(form::TForm1& f);
// Box chkImage: reflex_rpt and reflex_comm, each when missing or empty.
void Add_ReflexRptTable(form::TForm1& f);
// Box chkYsG: notice and imagemngr, each when missing or empty.
void Add_NoticeImageTable(form::TForm1& f);

}  // namespace tables
