// The published price lists in the data folder: the newest file of each list into the list's
// edit on the price panel, and the presets of the panel's load and conversion boxes.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace form {
class TForm1;
}

namespace shell {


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

// The file date of a list from its edit's text: upper-cased, then every "C:\TAVIX\DB\DATA\",
// every ".DAT" and every occurrence of each of `words` (in order) removed. A file of the usual
// form leaves its eight-digit release date; any other text leaves what remains of it, so an
// edit showing "해당파일 없음" gives that text.
QString PriceFileDate(const QString& editText, const QStringList& words);

// Whether a command-line argument can be the price presets: up to five characters ("1" ticks
// a list's boxes, "0" unticks them, any other keeps them), blanks at its end not counted, or
// blanks only, however many (the run log's presets). An option (a leading "-") or a longer
// argument is a mistyped command line and starts nothing.
bool IsPricePresets(const QString& arg);

// Start-up steps 12 to 14.
void Find_PriceFiles(form::TForm1& f);       // greatest name of each list; "해당파일 없음" when none
void Preset_PriceBoxes(form::TForm1& f);     // from the first argument, else from the run log
void Set_RolePriceChoice(form::TForm1& f);   // caption and fixed choice of the price roles
void PriceListSteps(form::TForm1& f);        // the three above, in order

}  // namespace shell
