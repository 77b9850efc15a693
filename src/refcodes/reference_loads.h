// Reference tables of the management system reloaded from the data files of a release by the
// database server: the pharmacy fees, the vaccination tables, the card companies and the
// standard rates of the hospital grades. Each file is first loaded into a trial table made like
// the site's table (the frame's trial load, <table>_loadchk, dropped at once): a missing file
// warns, a file the server refuses warns with the server's reason, and in both cases the table
// keeps its rows.
#pragma once

#include <QString>

namespace form {
class TForm1;
}

namespace refcodes {

// Box chkYPharm ("ypharm201101.dat"); the 2011-07 bundle ("ypharm201107.dat").
void Load_YPharm(form::TForm1& f, const QString& fileName);
void Load_YPharm201101(form::TForm1& f);

// Box chkVacAddDat: vacpart, vactime, vactype, vacvolm, basevac, each from "<table>.dat" on its
// own; a missing file skips its table only.
void Load_VacAddDat(form::TForm1& f);

// Box chkKocesCard: cardinfo from cardoffice.dat, then (also without the file) the three card
// columns and xpt_clm26 of optioninfo as varchar(8).
void Load_KocesCard(form::TForm1& f);

// Box chkJongStnd: the standard rates of 2000-01-01 of grades 4 and 5 replaced by the rows of
// stndrate100101.dat. Without the file nothing changes and nothing is shown. The rows are
// deleted only once the file has loaded into the trial table and none of its rows collides
// with a row that stays; the deletes are not guarded.
void Load_JongStnd(form::TForm1& f);

}  // namespace refcodes
