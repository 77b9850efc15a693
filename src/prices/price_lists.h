// What the published price lists share: the date key of a list's file box, the status-bar
// texts of a load, the tables as data, the bulk load of one list and the replacement of one
// dated row of a list.
#pragma once

#include <QSet>
#include <QString>
#include <initializer_list>
#include <QStringList>
#include <vector>

namespace form { class TForm1; }
namespace db { class Query; }

namespace prices {

// ---- Date keys ----------------------------------------------------------------------------

// The prefix words of each list, in the order they are removed.
extern const QStringList kDrugWords;      // "TMP_YYAKA", "YYAKA"
extern const QStringList kFeeWords;       // "TMP_YNSUGA", "TMP_YBSUGA", "YBSUGA", "YNSUGA"
extern const QStringList kMaterialWords;  // "YIJAERYE"

// The date key (FileDate) of a file box's text: upper-cased, then every "C:\TAVIX\DB\DATA\",
// every ".DAT" and every occurrence of each word removed, case-sensitively. "해당파일 없음"
// stays as it is.
QString FileDate(const QString& boxText, const QStringList& words);

// The date keys of the run's three lists, from the boxes as they stand: empty when the list's
// load box is unticked. Drugs: edt_yyaka with chkTot_Yaka, else edt_yyaka_tmp. Fees:
// edt_ybsuga with chkTot_Suga, else edt_ybsuga_tmp, "20100201" while chkSugaDanwi is ticked.
// Materials: edt_Jaeryo.
QString DrugFileDate(const form::TForm1& f);
QString FeeFileDate(const form::TForm1& f);
QString MaterialFileDate(const form::TForm1& f);

// ---- Status bar ---------------------------------------------------------------------------

// The first panel shows `text`, the second is emptied; the bar repaints.
void ShowStatus(form::TForm1& f, const QString& text);
// Both panels emptied; the bar repaints.
void ClearStatus(form::TForm1& f);

// ---- List tables ----------------------------------------------------------------------------

struct ListColumn {
    const char* name;
    const char* type;     // "varchar(10)", "char(8)", "integer", "smallint"
    bool notNull;
    const char* dflt = nullptr;   // the default as written ("''", "0"); none when null
    bool number() const;  // an integer column: an empty value is stored as NULL
};

// A price-list table: its columns in table order and its indexes, each on one column,
// ascending. The primary key is `key`, or the first two columns (claim code and date) when
// `key` is empty; the row replacement below always uses the first two.
struct ListTable {
    const char* name;
    std::vector<ListColumn> columns;
    std::vector<std::pair<const char*, const char*>> indexes;   // index name, column
    std::vector<const char*> key = {};
    // Flags a task of a release (or the site) sets on rows of a code and no published list
    // carries ("Y" when set): a row a load puts takes, where the list leaves it empty, the flag
    // of its code's row valid at its date (the same date, else the greatest date before it;
    // for a date before every row of the code, its earliest row), so that a later list never
    // takes it away nor carries it to another date's row the list had.
    std::vector<const char*> siteFlags = {};
    // The create statement for the table under `as` (the table's own name by default).
    QString createText(const QString& as = {}) const;
    QStringList indexTexts() const;
};

// ---- Loading a list --------------------------------------------------------------------------

enum class FileTest { Trimmed, AsWritten };

// The path of a list file named by a file box, for the load statement: the box's text
// (trimmed, or as written) when it names a regular file in the data folder; empty when the
// file is missing or lies outside the data folder (the caller shows its warning).
QString ListFile(const QString& boxText, FileTest test);

// The bare file name a file box names, for the work a run leaves undone; `pattern` when the box
// names no file ("해당파일 없음").
QString ListFileName(const QString& boxText, const QString& pattern);

// Why the file a box names in the data folder is no list file, when it is there and is no
// regular file (a FIFO, a folder); empty otherwise.
QString ListFileNotRegular(const QString& boxText);

// A list whose file is missing (ListFile found none): the warning `head` + the data folder +
// " 에 복사한후 실행하십시요", the list counts as not loaded in this program run, and the run
// that wanted it leaves its work undone, named by the file the box names (or `pattern`). A file
// that is there and is no regular file is named so in place of `head`.
void ListMissing(form::TForm1& f, const QString& head, const QString& table, const QString& boxText,
                 const QString& pattern);

// Whether a load of this program run filled the list table, and from which file box text
// (empty when none did). The last load of a list decides: after a load that did not bring it,
// the list counts as not loaded.
bool ListLoaded(const form::TForm1& f, const QString& table);
QString LoadedFrom(const form::TForm1& f, const QString& table);

// The list counts as not loaded in this program run.
void ListNotLoaded(form::TForm1& f, const QString& table);

// The date keys the change log takes (bch_dandate): of the drug list this program run put into
// yyaka (the full list, or the incremental list once merged) and of the material list it
// loaded; empty when no list of the kind came in, never the date of a file box not loaded.
QString DrugLogDate(const form::TForm1& f);
QString MaterialLogDate(const form::TForm1& f);

// Bulk-loads `path` into a fresh work table and, once the load has succeeded with at least one
// row, puts the work table in the list's place, creates the indexes and records the list as
// loaded in this program run. A failed load (refused, or no row) leaves the list as it was
// (a staging list "<name>_tmp" is emptied instead, so that no earlier rows pass for this run's),
// drops the work table, appends `errorLine` to LoadErrors and leaves the list's work undone.
// Answers whether it loaded. With `keepOtherRows` the rows of the list whose key the file does
// not hold stay in the loaded list where the file holds their code (a list with its price
// history keeps the older dates of the codes it carries; a code the file no longer carries
// goes). It also carries the table's site flags (ListTable::siteFlags) to the rows it puts.
bool LoadListTable(form::TForm1& f, const ListTable& t, const QString& path, const QString& errorLine,
                   bool keepOtherRows = false);

// ---- One dated row ------------------------------------------------------------------------

// Replaces the row (values[0], values[1]) of the list: updates it when it exists, inserts it
// otherwise, so a failed insert never loses the row. `values` are texts in column order;
// columns past its end become NULL. An empty value of an integer column is stored as NULL,
// of a text column as the empty text. With `width` the statements name only the first `width`
// columns: a row of an older list leaves out the columns added later, which the table of a
// site not yet at that release does not have. With `present` (the table's column names in
// lower case), a column the table lacks is left out as well. Not guarded.
void PutListRow(db::Query& q, const ListTable& t, const QStringList& values, int width = -1,
                const QSet<QString>* present = nullptr);

// Replaces or adds every row of `from` in `into` as PutListRow does, in two statements over
// the whole staging table (whose key is the list's). Columns of the list that `into` lacks are left out while every row leaves them empty; a row with a
// value for one throws RunError naming the column before any row is copied. A site flag of
// `into` the staging row leaves empty stays on the row it replaces; a row it adds takes the
// flag of its code's row of the greatest date before it, or of its earliest row where it comes
// before them all. Answers the number of rows copied.
// Not guarded.
int MergeListTable(form::TForm1& f, const QString& from, const ListTable& into);

// The files of the list boxes `edits` (edt_...), each with its size and digest: what a price
// step read, for the note it keeps in a run. PriceFilesRead: every list box's (a whole price
// run); FeeFilesRead: the fee lists' (a fee conversion).
QString ListFilesRead(const form::TForm1& f, std::initializer_list<const char*> edits);
QString PriceFilesRead(const form::TForm1& f);
QString FeeFilesRead(const form::TForm1& f);

}  // namespace prices
