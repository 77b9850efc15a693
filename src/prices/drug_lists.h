// The drug price lists: the full list yyaka with its price history, the incremental list
// yyaka_tmp that is merged into it, and the non-covered list yyaka_bi; their loads from the
// price panel's file boxes, the merge, the replacement of one row, and the correction of drugs
// whose coverage was suspended.
#pragma once

#include "prices/price_lists.h"

#include <QStringList>

namespace form { class TForm1; }

namespace prices {

const ListTable& YyakaTable();     // yyaka: 30 columns
const ListTable& YyakaTmpTable();  // yyaka_tmp: the same columns
const ListTable& YyakaBiTable();   // yyaka_bi: 17 columns

// Each load rebuilds its table from the file named in its box (edt_yyaka_bi, edt_yyaka,
// edt_yyaka_tmp). A missing file shows the warning and leaves the table as it is; a failed
// bulk load (or a file without a row) leaves it as it is too (yyaka_tmp emptied) and appends
// "청구약가 로드 오류" CR LF to LoadErrors. Either way the list's work is left undone.
void Load_YyakaBi(form::TForm1& f);
void Load_Yyaka(form::TForm1& f);
void Load_YyakaTmp(form::TForm1& f);

// Every row of yyaka_tmp replaces the row of the same claim code and date in yyaka (or is
// added), when Load_YyakaTmp loaded it in this program run; otherwise nothing. Not guarded.
void Merge_YyakaTmp(form::TForm1& f);

// Replaces the row (values[0] code, values[1] date) of yyaka: Copy_YyakaTmpRow with the 30
// columns, Put_YyakaRow with the first 28 (a package or psychotropic flag the row carries
// becomes NULL, an empty one stays empty, where the table has them: a site before 2011 has not).
void Copy_YyakaTmpRow(form::TForm1& f, const QStringList& values);
void Put_YyakaRow(form::TForm1& f, const QStringList& values);

// For every drug of yyaka_tmp whose kind is "급여정지": its covered rows after the suspension
// date go, and its list row and drug price rows of 20110219 move to the suspension date. The
// correction stops at the first statement the server refuses; a server failure ends the run.
// Nothing is corrected unless Load_YyakaTmp loaded yyaka_tmp in this program run.
void Fix_YakaGubyeoStop(form::TForm1& f);

}  // namespace prices
