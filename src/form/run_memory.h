// What a run read at its first start, kept with the run until it ends well.
//
// A start of a run that did not end (stopped by a signal, failed, or left work undone) does the
// run again from its beginning, over the site's data and the inputs there now. Most steps come
// out the same over what an earlier start wrote. A step that reads what it changes does not:
// own codes dated by the marks the same step then takes away, rows appended whatever is there,
// names taken from price rows the same writes added. Such a step keeps what it read at its first
// start here, and every later start computes from that, so that doing it again writes the same.
// Nothing is passed by because an earlier start got that far.
//
// The memory is a table of the run's own, `utilmngr_run_<12 hex digits>`, its name chosen at
// random where none bears it; its first row names the run and the table's own digits, so no site
// object is taken for it by chance. The run is the outermost run's run-log row "date/kind" (a
// run dated by its day continues the open row of its kind, see RunRowDate), or its title where
// it writes none. The table goes when the run ends well (with its end stamp where it has a row),
// and with it everything kept; a run that then starts again starts afresh.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace form {

class TForm1;

// What a step may still do when the run cannot keep what it read.
struct KeptSet {
    bool taken = false;   // read at this start (the step's first); false: kept by an earlier one
    QString table;        // "SELECT kpt_key FROM <table> WHERE kpt_step = :kept" reads the set
    QString step;         // the value of :kept
};

// The first column of `select` (one column, no parameters but those bound by `bind`) as `step`
// read it at its first start in this run: read and kept now at the first start, the kept set at
// later ones. Nullopt outside a run (the caller reads the site as it is) and where the run cannot
// keep it: then the step is named as work left undone, and the caller writes nothing of it.
std::optional<KeptSet> KeepSetOnce(TForm1& f, const QString& step, const QString& select);

// Runs `writes` in one transaction together with the note that this run did them from
// `inputs` (what they were computed from: a list's version, or empty for fixed rows), unless an
// earlier start of the run did them from the same inputs. Answers whether `writes` ran. Where
// the run cannot keep the note, the step is left undone, named, and nothing of it is written.
// Outside a run `writes` runs in its transaction.
bool WritesOnceInRun(TForm1& f, const QString& step, const QString& inputs, const std::function<void()>& writes);

// `value` as the run had it at the step's first start: kept now at the first start, the kept one
// at every later start (a nested run's day, so that a start on a later day writes the row the
// first start wrote). Outside a run, and where the run cannot keep it (named as work left
// undone), `value`.
QString KeptValue(TForm1& f, const QString& step, const QString& value);

// Whether `step` left its note in this run, from the same `inputs`.
bool NotedWith(TForm1& f, const QString& step, const QString& inputs);
// Keeps the note for `step` (the same coming as the NotedWith before it), in the caller's
// transaction (see PrepareRunMemory). False where there is no run or the note cannot be kept.
bool KeepNote(TForm1& f, const QString& step, const QString& inputs);
// Makes the run's memory where it has none yet, before a transaction that keeps a note: a
// schema statement would end the transaction on a server that commits each one. False outside
// a run and where it cannot be made (the cause is named as work left undone).
bool PrepareRunMemory(TForm1& f, const QString& step);

// What a step read from files, for its note: each Windows path (empty ones left out) with its
// size and digest, or "missing". The same bytes give the same text.
QString FilesFingerprint(const QStringList& windowsPaths);

// The date of the run-log row of a run of `kind` dated by its day: the day of that kind's newest
// row when that row is still open (a run that stopped or left work undone, on this day or an
// earlier one, is continued by this start), else today.
QString RunRowDate(TForm1& f, const QString& kind);

// For LoggedRun and the run log: the outermost run began (its title, its row "date/kind" or
// empty) or left; the run's memory goes (where it ended well: for a run with a row in the
// transaction of its end stamp, see Write_UtilMngr).
void BeginRunMemory(TForm1& f, const QString& title, const QString& row);
void EndRunMemory(const TForm1& f);
// The outermost run's row "date/kind", empty where it writes none or no run is under way.
QString RunMemoryRow(const TForm1& f);
// Whether a run is under way (with or without a row).
bool InRun(const TForm1& f);
// The run ended well: its memory goes, in the caller's end-stamp transaction where the run has
// a row. Where the server cannot keep a schema statement in that transaction the memory is
// marked ended there instead, and the table answered is dropped after the commit
// (DropRunMemory).
QString ForgetRunMemory(TForm1& f);
void DropRunMemory(TForm1& f, const QString& table);
// The form is gone.
void ForgetMemoryOf(const TForm1* f);

}  // namespace form
