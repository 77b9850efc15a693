// The fee price lists: the full lists ysuga (clinics), ysuga2 (hospitals) and ysuga3 (oriental
// medicine, kept only where HosHanbang is "Y"), their incremental lists ysuga_tmp, ysuga2_tmp
// and ysuga3_tmp, the loads from the price panel's file boxes, the merge, and the replacement
// of one dated row.
#pragma once

#include "prices/price_lists.h"

#include <QStringList>

namespace form { class TForm1; }

namespace prices {

// The six tables, by name ("ysuga", "ysuga2", "ysuga3", "ysuga_tmp", ...): 14 columns each,
// key (bys_code, bys_date), index <name>_idx1 on bys_name. Throws for another name.
const ListTable& FeeTable(const QString& name);

// Rebuild the clinic and hospital lists, and the oriental list where HosHanbang is "Y", from
// edt_ynsuga, edt_ybsuga, edt_yhsuga (full) or edt_ynsuga_tmp, edt_ybsuga_tmp, edt_yhsuga_tmp
// (incremental). Every file is tested first: without the clinic file nothing is loaded and the
// warning is shown; another missing file, or a failed bulk load (a file without a row too),
// leaves that list as it was and appends "청구수가 로드오류" CR LF to LoadErrors. Every list
// not loaded leaves its work undone.
void Load_Ysuga(form::TForm1& f);
void Load_YsugaTmp(form::TForm1& f);

// Every row of ysuga_tmp replaces the row of the same code and date in ysuga (or is added);
// likewise ysuga2_tmp into ysuga2 and, where HosHanbang is "Y", ysuga3_tmp into ysuga3; each
// only when Load_YsugaTmp loaded it in this program run. Not guarded.
void Merge_YsugaTmp(form::TForm1& f);

// Replace the row (values[0] code, values[1] date) of ysuga, ysuga2, ysuga3 with the 14 values
// (code, date, bys_hang to bys_state). Not guarded.
void Put_YsugaRow(form::TForm1& f, const QStringList& values);
void Put_Ysuga2Row(form::TForm1& f, const QStringList& values);
void Put_Ysuga3Row(form::TForm1& f, const QStringList& values);

}  // namespace prices
