// The published price lists in the data folder: the newest file of each list into the list's
// edit on the price panel, and the presets of the panel's load and conversion boxes.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace shell {

class TForm1;

struct PriceList {
    const char* prefix;       // file-name prefix, compared ignoring case
    int letters;              // how many of its letters are compared
    const char* edit;         // the edit that receives the newest file
    const char* loadBox;      // unticked when no file is found (nullptr: none)
    const char* convBox;      // likewise (nullptr: none)
};

// The twelve lists in the order of discovery.
const std::vector<PriceList>& priceLists();

// Adds to `lbFile` the path (Dir, with a trailing "\", followed by the name) of every file of
// Dir matching Mask whose first PrefixLen characters equal Prefix ignoring case. A name holding
// a quote is refused: it would travel into a load statement. `lbFile` is kept sorted
// ascending ignoring case.
void Find_DataFile(const QString& dir, const QString& mask, const QString& prefix,
                   const QString& prefixLen, QStringList& lbFile);

// The release date of a list file: the eight digits that follow `word` (the list's prefix
// without its "20", e.g. "tmp_yyaka") at the start of the file's name; empty when the name has
// no such date. `path` may be a Windows or a local path.
QString PriceFileDate(const QString& path, const QString& word);

// Of the candidates of one list, the newest: the greatest release date, and among files of the
// same date the one named exactly after the list and date, then the greatest name.
QString NewestListFile(const QStringList& candidates, const QString& word);

// Start-up steps 12 to 14.
void Find_PriceFiles(TForm1& f);       // newest file of each list; "해당파일 없음" when none
void Preset_PriceBoxes(TForm1& f);     // from the first argument, else from the run log
void Set_RolePriceChoice(TForm1& f);   // caption and fixed choice of the price roles
void PriceListSteps(TForm1& f);        // the three above, in order

}  // namespace shell
