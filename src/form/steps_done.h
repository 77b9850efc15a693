// Steps a run that has not ended already did. A start of a run that did not end (stopped by a
// signal, failed, or left work undone) does the run again from its beginning. Most of its work
// comes out the same over what the stopped start wrote; some does not: rows added to a list
// again, own codes dated before the marks they are chosen by are carried over, names taken from
// price rows the same writes added, tables copied for a year after later steps made more of
// them. Such a step is marked done under the run, and the next start of that run passes it by:
// the run ends as one that was never stopped.
//
// The marks are rows of utilmngr_done (the run: "date/kind" of the outermost run's run-log row,
// or its title where it writes none; the step), made when the first is needed. They go when the
// run ends well, in the transaction of its end stamp; the table goes once it holds none. Outside
// a run nothing is marked.
#pragma once

#include <QString>
#include <functional>

namespace form {

class TForm1;

// Runs `writes` in one transaction with the step's mark, unless this run did the step before
// it was stopped; answers whether it ran. A step that left work undone is not marked: the next
// start does it again. The second time a step of the same name comes in a start is a step of its
// own ("<name> #2").
bool OnceInRun(TForm1& f, const QString& step, const std::function<void()>& writes);

// Work a start may do again over what it wrote itself, but not over what later steps wrote (a
// year's tables copied, then more base-year tables made): whether this run finished it before it
// was stopped, and its mark once it has. Each StepDone counts the step as OnceInRun does; the
// mark that follows is that of the same count.
bool StepDone(TForm1& f, const QString& step);
void MarkStepDone(TForm1& f, const QString& step);
// Runs `work` unless this run finished the step before it was stopped, and marks it done once
// it ends with nothing of it left undone.
void StepOnceInRun(TForm1& f, const QString& step, const std::function<void()>& work);
// Makes the table of the marks where it is missing, before a transaction that marks a step: a
// schema statement would end it on a server that commits each one. False where it cannot be
// made (the steps then go unmarked).
bool PrepareStepMarks(TForm1& f);

// For LoggedRun and the run log: the outermost run began (its title, and "date/kind" of its row
// or empty) or ended; the name its marks go under; its marks go (when it ended well: in the
// transaction of its end stamp, where it has a row) and then the table, once it holds none.
void BeginRunSteps(const TForm1& f, const QString& title, const QString& row);
void EndRunSteps(const TForm1& f);
QString RunStepsName(const TForm1& f);
void ForgetRunSteps(TForm1& f, bool dropTable);
void DropStepsTableIfEmpty(TForm1& f);
// The form is gone.
void ForgetStepsOf(const TForm1* f);

}  // namespace form
