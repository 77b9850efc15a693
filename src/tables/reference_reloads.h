// Small reference tables rebuilt from the data files the maker ships, and the permission
// rows of two modules of the suite.
#pragma once

#include <QString>

namespace form {
class TForm1;
}

namespace tables {

void Load_Post(form::TForm1& f);
void Load_Susin2(form::TForm1& f);
// The runner's box for c_susin2: Load_Susin2, then the same reload once more.
void Susin2Box(form::TForm1& f);
void Load_CSusin(form::TForm1& f);
void Load_Drgsuga2011(form::TForm1& f);
void Add_DrgTable(form::TForm1& f);
void Add_ChungmngrPgid(form::TForm1& f);
void Add_PandocPgid(form::TForm1& f);

// The program files written into pg_id: TAVIX_PGFILE_CHUNGMNGR and TAVIX_PGFILE_PANDOC when
// set, else the suite's usual names.
QString ChungmngrProgramFile();
QString PandocProgramFile();

}  // namespace tables
