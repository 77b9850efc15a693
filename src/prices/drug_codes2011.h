// The drug-code corrections of the 2011 releases: deleted drugs of the 2011-02-28 list,
// psychotropic flags, package-unit flags, the diabetes drug rows and the re-pricing of the
// 2011 order lines of those drugs.
#pragma once

#include <QList>
#include <QString>

namespace form { class TForm1; }

namespace prices {

void Del_SilgeoraeYaka(form::TForm1& f);     // box chksilgeorae_delyaka
void Add_JungsinYaka(form::TForm1& f);       // box chkHangJungsin
void Update_Pojang201107(form::TForm1& f);   // box chkPojang201107
void Add_DangnyoYaka(form::TForm1& f);       // box chkDangnyo201107
void Update_YakaAddDanga(form::TForm1& f);   // the 2011-08 tool run

// Release data read from the data folder, one "code,text" row a line.
struct CodeText {
    QString code;
    QString text;
};
// The file names of the release data, under the data folder.
extern const char* const kDeletedDrugsFile;       // code, kind text ("삭제" or "급여정지")
extern const char* const kPsychotropicDrugsFile;  // code, product name
extern const char* const kDiabetesNamesFile;      // code, product name

// Reads a "code,text" release list that has no form of its own (form/release_data.h checks
// it as any list: codes without blanks, texts not empty). A missing or refused file shows
// its warning and gives no rows.
QList<CodeText> ReadReleaseList(form::TForm1& f, const QString& fileName, const QString& what);

}  // namespace prices
