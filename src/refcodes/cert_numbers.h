// The claim software's certification numbers by version and grade (simsaadminno), the
// version columns of optioninfo, and the pre-review code remap.
#pragma once

#include <QString>

namespace form {
class TForm1;
}

namespace refcodes {

// The setting that holds the certification number of a version and grade:
// TAVIX_CERTNO_<version>_<grade> (version 080, grade 23: ..._080_23); the DUR numbers of 081 are
// TAVIX_CERTNO_DUR081_<grade>. Grades 23 and 13 of version 069 share the numbers of 21 and 11.
QString CertNumberSetting(const QString& version, const QString& grade, bool dur = false);

// The number of a version and grade from its setting, blanks around it dropped. Throws
// form::RunError naming the setting when it is unset or not of the version's form (30 digits;
// from version 082 one capital letter and 29 digits).
QString CertNumber(const QString& version, const QString& grade, bool dur = false);

// Each replaces its own rows only (Add_SimsaAdminNo: those of 066, 068 and 069), so an older
// task started again keeps what later releases wrote, and sets the option columns unless a
// later version is in use. All numbers a task writes are read before its first statement: when one is not set
// a warning names the settings and the task changes nothing; one of another form ends the run
// before anything changes. No statement is guarded.
void Add_SimsaAdminNo(form::TForm1& f);      // box chkInjungMng
void Add_Drg080No(form::TForm1& f);          // box chkDrg080Add; its two DRG rows only
void Update_InjungMng080(form::TForm1& f);   // box chkInjungMng080; 2010-10, 2010-12 tools
void Update_InjungMng081(form::TForm1& f);   // the 2011-01 tool
void Update_Dur081No(form::TForm1& f);       // box chkDUR081No; the 2011-04 one-click
void Update_InjungMng082(form::TForm1& f);   // box chkInjungMng082; the 2011-10 tool

// Widens xpt_clm26 to varchar(8) and maps seven old pre-review codes (xpt_clm29) to new ones.
void Update_Bfsimsa(form::TForm1& f);        // box chkBfsimsa

}  // namespace refcodes
