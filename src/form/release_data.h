// Release data: fixed lists of a release that come as files in the data folder, one row a
// line ("code,text", or one code a line). A file is checked whole against its list's form
// before any row is used; a file that does not fit is refused with a warning naming the file
// and the line, and the task goes on as without the list, its work left undone.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace form {

class TForm1;

struct ReleaseRow {
    QString code;
    QString text;   // empty for a list of codes only
    int line = 0;   // the line of the file it came from
};

// A row the release names: the index-th row (1-based; 0 the last; -1 any row) has this code,
// and this text when one is given.
struct TellingRow {
    int index = 0;
    QString code;
    QString text = {};
};

// How many rows carry a kind.
struct KindCount {
    QString kind;
    int count = 0;
};

// What a list file must look like.
struct ReleaseList {
    QString fileName;           // bare name in the data folder
    QString what;               // the list's name in the warnings ("실거래 삭제약가")
    QString codePattern;        // the whole code must match this regular expression
    bool hasText = true;        // "code,text" rows; false: one code a line
    QStringList kinds = {};     // the texts a row may carry; empty: any text that is not empty
    QStringList codes = {};     // the codes a row may carry; empty: any code of the pattern
    int count = 0;              // exactly this many rows; 0: not fixed
    int maxCount = 0;           // at most this many rows; 0: kMaxRows
    int linesRead = 0;          // only the first lines are read; 0: the whole file
    QList<TellingRow> telling = {};
    QList<KindCount> kindCounts = {};
    bool uniqueCodes = true;    // a code may appear once only
    int maxTextWidth = 0;       // the text fits a column of this many bytes; 0: not checked
};

// Bounds that hold for every list: a release list is short and its lines are short.
inline constexpr int kMaxRows = 100000;
inline constexpr int kMaxLineBytes = 4096;

// The outcome of reading a list file: its rows, or why it was refused and where.
struct ReleaseRead {
    enum class Status { Ok, Missing, Refused } status = Status::Ok;
    QList<ReleaseRow> rows;
    int line = 0;       // the line that does not fit (for a count, the file's last line)
    QString reason;     // what is wrong with it
};

// Reads and checks the file at `path` (a path of this machine). No box is shown.
ReleaseRead readReleaseFile(const QString& path, const ReleaseList& list);

// The data folder's file of the list, read and checked. A missing file shows the warning
// "<what> 파일(<file>)이 없습니다.", a refused one "<what> 파일(<file>) <n>번째 줄이 올바르지
// 않습니다: <reason>" (without the line when the file as a whole does not fit); both give no
// rows and leave the run's work undone (TForm1::LeaveUndone, naming the file).
QList<ReleaseRow> ReadReleaseData(TForm1& f, const ReleaseList& list);

// The data folder the release files lie in.
QString releaseDataFolder();

}  // namespace form
