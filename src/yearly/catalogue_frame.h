// The frame that every field-addition catalogue runs in: the start and end of a run, the
// kinds of step, and how a step advances the gauges. A catalogue is data: one row per step,
// plus small functions for its key and sql steps, found by their step number.
#pragma once

#include <QString>
#include <QStringList>
#include <span>

namespace db { class Query; }
namespace form { class TForm1; }

namespace yearly {

enum class Op { Add, Modify, Rename, Key, Sql };

// How a step moves the gauges gg, g_TableCheck and gg_Tool.
enum class Advance {
    None,          // no advance
    Full,          // after the step: gg, let the window repaint, g_TableCheck, gg_Tool
    NoTool,        // after the step: as Full, but gg_Tool stays
    NoMessages,    // after the step: all three gauges, without letting the window repaint
    FullBefore,    // before the step's statement, whether or not it succeeds
    FullOnSuccess, // after the step, only when its statement succeeded
};

// One step of a catalogue. Every text is passed as written (an empty cell is the empty text).
// A rename carries the old name in `column` and the new one in `newName`. A key step with a
// non-empty `column` runs only while that column is outside the table's primary key.
struct CatalogueStep {
    int number;
    Op op;
    const char* table;
    const char* column;
    const char* type;
    const char* width;
    const char* deflt;
    Advance advance;
    const char* newName = nullptr;
};

// A key or sql step's work. It answers whether the statement that carries the step's
// advance succeeded (only FullOnSuccess steps look at the answer).
using SpecialFn = bool (*)(form::TForm1& f);
struct SpecialStep {
    int number;
    SpecialFn run;
};

struct Catalogue {
    std::span<const CatalogueStep> steps;
    std::span<const SpecialStep> special;
    int gaugeMax;           // the maximum of gg in interactive use
    bool writesRunLog;      // the run-log row of kind "00" (2010 and 2011)
};

// A whole run: deletes "AddField_Result.txt", sets the gauge and the run-log start as the
// mode boxes allow, runs every step, then the end box and the run-log end. An unguarded
// statement that fails raises the server's error and ends the run at that step.
void RunCatalogue(form::TForm1& f, const Catalogue& c);

// Runs the given steps in order (a whole catalogue or a block of one). A key or sql step
// without a function in `special` raises form::RunError.
void RunSteps(form::TForm1& f, std::span<const CatalogueStep> steps,
              std::span<const SpecialStep> special);

// Deletes "AddField_Result.txt" from the current folder when it is there.
void DeleteResultFile();

// The step advance of the frame.
void AdvanceGauges(form::TForm1& f, Advance how);

// ---- Helpers for key and sql steps -------------------------------------------------------

// Sends one statement (given line by line) on `q`: close, clear, add the lines, execute,
// clear, close. Unguarded: a refusal raises the server's error (db::Error).
void execLines(db::Query& q, const QStringList& lines);
// The same inside a guard whose handler does nothing; answers whether it succeeded.
bool guardedLines(db::Query& q, const QStringList& lines);

// What a key step does when its new primary key cannot be made.
enum class KeyFailure {
    Silent,            // nothing
    Box,               // the error box "<table> 테이블 키생성 실패"
    BoxIfTableExists,  // the box, but only for a table that exists (a missing one has no key to lose)
};

// Adds the primary key on `keyColumns` ("a,b,c"), guarded; answers whether it was made.
bool AddPrimaryKey(form::TForm1& f, db::Query& q, const QString& table, const QString& keyColumns,
                   KeyFailure onFailure);

// A primary-key rebuild: drop the key, make each column NOT NULL (after filling its NULLs,
// where a fill statement is given, unguarded), add the new key. Every schema statement is
// guarded. Answers whether the new key was made.
struct KeyColumnFix {
    QString column;
    QStringList fill;   // lines of an unguarded update before the NOT NULL; empty for none
};
bool RebuildPrimaryKey(form::TForm1& f, db::Query& q, const QString& table,
                       const QList<KeyColumnFix>& notNull, const QString& keyColumns,
                       KeyFailure onFailure);

// Whether the table opens on database "AAA".
bool TableExists(form::TForm1& f, const QString& table);

}  // namespace yearly
