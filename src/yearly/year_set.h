// The fixed table set of a year: 29 tables created when missing, then the 25 foreign keys,
// 5 indexes and 2 claim-status triggers that tie them together. Built for 2009, 2003 and 2004.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace form {
class TForm1;
}

namespace yearly {

// One table of a set: base name (the year is appended), column list (form/column_list.h)
// and primary-key columns.
struct YearSetTable {
    const char* base;
    const char* columns;
    const char* key;
};

// The 29 tables in creation order.
const std::vector<YearSetTable>& yearSetTables();

// The create text of one table for `year`.
QString yearSetCreateText(const YearSetTable& t, const QString& year);

// The 25 foreign keys and 5 indexes sent after the tables, in order; the two triggers follow.
QStringList yearSetKeyTexts(const QString& year);

// Builds the set of `year` from `tables`: each missing table created (an existing one, empty
// or not, keeps its columns and rows), then the keys, indexes and the two claim-status
// triggers, each guarded; a trigger names the detail tables that exist. A create whose text
// cannot be set up is written to the error log and the build goes on.
void Build_YearSet(form::TForm1& f, const QString& year, const std::vector<YearSetTable>& tables);

// Box chkTable2009.
void Add_Table2009(form::TForm1& f);
// Box chk20032004 runs both, 2003 first.
void Add_Table2003(form::TForm1& f);
void Add_Table2004(form::TForm1& f);
void Table20032004Box(form::TForm1& f);

}  // namespace yearly
