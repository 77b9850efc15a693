// Small reference tables rebuilt from the data files the maker ships, and the permission
// rows of two modules of the suite.
#pragma once

#include <QString>

namespace shell {
class TForm1;
}

namespace tables {

void Load_Post(shell::TForm1& f);
void Load_Susin2(shell::TForm1& f);
// The runner's box for c_susin2: Load_Susin2, then the same reload once more.
void Susin2Box(shell::TForm1& f);
void Load_CSusin(shell::TForm1& f);
void Load_Drgsuga2011(shell::TForm1& f);
void Add_DrgTable(shell::TForm1& f);
void Add_ChungmngrPgid(shell::TForm1& f);
void Add_PandocPgid(shell::TForm1& f);

// The program files written into pg_id: TAVIX_PGFILE_CHUNGMNGR and TAVIX_PGFILE_PANDOC when
// set, else the suite's usual names.
QString ChungmngrProgramFile();
QString PandocProgramFile();

}  // namespace tables
