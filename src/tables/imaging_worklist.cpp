#include "tables/imaging_worklist.h"

#include "form/form1.h"
#include "form/task_frame.h"
#include "tables/imaging_tables.h"

namespace tables {

// Made only when missing, with no drop; the index goes with a create that succeeded. The text
// goes to the window's and the tool panel's labels, not to the one-click panel's.
void Add_PacsInfinityTable(form::TForm1& f) {
    static const form::TableDef t{.name = "mwl",
                            .create = mwlCreateText(),
                            .after = {"CREATE INDEX \"mwl_idx1\" ON \"DBA\".\"mwl\" ( \"TRIGGER_DTTM\" ASC, \"PATIENT_ID\" ASC )"},
                            .afterNeedsCreate = true,
                            .noDrop = true};
    form::TableListScope list(f);
    const QString text = QStringLiteral("PACS 테이블을 생성중입니다. ");
    f.lbl_info.caption = text;
    f.ProcessMessages();
    f.lblToolJackup.caption = text;
    f.ProcessMessages();
    missing(f, f.qry_Field, t);
}

}  // namespace tables
