// The clinical-support worklist tables (laboratory, radiology, physiotherapy, dispensary,
// injection room) and the runner's blocks of the clinical-support boxes around them.
#pragma once

#include "form/task_frame.h"

#include <vector>

namespace form {
class TForm1;
}

namespace tables {

// One table of the clinical-support task with its progress text.
struct JiwonTable {
    form::TableDef def;
    QString progress;
};

// The thirty tables in the task's order: every referenced table before its children.
const std::vector<JiwonTable>& jiwonTables();

// Creates each of the thirty tables that is missing, with its index or foreign keys; an
// existing table, empty or not, is left alone and costs one ErrLog line.
void Add_JiwonTable(form::TForm1& f);

// Box chkJiwon: the four reception kinds when missing, then Add_JiwonTable.
void JiwonBox(form::TForm1& f);
// Box chkJiwonMng: the modules' permission rows when none is there, the radiology groups on
// every run.
void JiwonMngBox(form::TForm1& f);

// Program files named by the permission rows (settings).
QString PtProgramFile();
QString LabProgramFile();
QString XrayProgramFile();
QString ReadingProgramFile();

}  // namespace tables
