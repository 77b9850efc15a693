// The treatment-material claim codes deleted by the 2011 material list, each with the code that
// replaces it where there is one (table deljaeryo). The list is release data: it is read from
// deljaeryo2011.dat in the data folder, one "code,replacement" a line, and checked whole
// before the table is touched.
#pragma once

#include <QList>
#include <QString>

namespace form {
class TForm1;
}

namespace refcodes {

// Rebuilds deljaeryo from the release list: drop and create (each guarded), then one
// Add_DelJaeryo per entry in list order, so the first entry of a code decides its row. A
// missing file, or one that is not the release's list, shows a warning and leaves deljaeryo as
// it was (an empty one is created where there was none); the run goes on. The lookups are not
// guarded: a table that can neither be found nor created ends the run.
void Make_DelJaeryo(form::TForm1& f);

// Inserts (code, daeCode) unless deljaeryo holds a row of code; the insert ignores a refusal.
void Add_DelJaeryo(form::TForm1& f, const QString& code, const QString& daeCode);

// ---- The release list and its checks ----------------------------------------------------------

struct DelJaeryoEntry {
    QString code;
    QString daeCode;   // empty: no replacement
};

// What the release's file must hold.
struct DelJaeryoCounts {
    int entries = 2514;        // lines of the list, repeats included
    int codes = 1986;          // distinct codes, the table's rows
    int replaced = 298;        // codes whose first entry names a replacement
};

struct DelJaeryoList {
    enum class Status { Ok, Missing, Refused } status = Status::Ok;
    QList<DelJaeryoEntry> entries;
    QString reason;            // why a file was refused
};

// Reads and checks the file at `path` (a path of this machine): every code and replacement a
// capital letter and seven digits, no replacement that is itself a deleted code, and the counts.
DelJaeryoList readDelJaeryoList(const QString& path, const DelJaeryoCounts& counts = {});

// Make_DelJaeryo with the list of another file and counts (for a partial list in tests).
void Make_DelJaeryoFrom(form::TForm1& f, const QString& fileName, const DelJaeryoCounts& counts);

}  // namespace refcodes
