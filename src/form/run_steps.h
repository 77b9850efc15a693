// What a run is doing, for what it says on stderr: the task under way (for work left undone
// and for a stop by a signal) and whether start-up got as far as the server-PC test.
#pragma once

#include <QString>
#include <QStringList>

namespace form {

class TForm1;

// A task under way, as long as it lives: the runner's task box ("<caption> (<name>)"), or a run
// (a LoggedRun, by its title, with `row` its run-log row "date/kind" where it writes one).
// Work left undone names the innermost; a stop by a signal names the outermost run, the
// innermost task and the row.
class TaskScope {
public:
    TaskScope(TForm1& f, const QString& task, const QString& row = {});
    ~TaskScope();
    TaskScope(const TaskScope&) = delete;
    TaskScope& operator=(const TaskScope&) = delete;

private:
    TForm1& f_;
};

// The same for a LoggedRun, which opens and closes its task in its constructor and destructor.
void EnterTask(TForm1& f, const QString& task, const QString& row);
void LeaveTask(TForm1& f);

// The run under way writes its run-log row date/kind through a run it starts (the one-click
// through its bundle): until that row is written, a stop says that it was not written yet.
void NoteRunRowToCome(const TForm1& f, const QString& date, const QString& kind);
// The run-log row of the runs under way as it stands ("its run-log row 20111001/20 stays open
// (no end stamp), the next start repeats it"); empty when no run is under way.
QString RunRowNow(const TForm1& f);
// The run-log row date/kind was written: open after its start, ended with its end stamp.
void NoteRunRow(const TForm1& f, const QString& date, const QString& kind, bool ended);
// The run has done its work and its closing box `text` is shown next: a stop while it waits
// takes away nothing of the run.
void NoteClosingBox(const TForm1& f, const QString& text);
// The window shows `text` as the step under way (a progress label, the status bar's text).
void ShowStep(const TForm1& f, const QString& text);
// Looks at the progress labels: a changed text is the step under way.
void NoteShownLabels(const TForm1& f);
// The step as the window shows it, for the lines on stderr: the progress text of the task
// under way, else that task, else the progress text shown last; empty before any.
QString ShownStep(const TForm1& f);

// Called by LeaveUndone: `what` was left undone by the task under way.
void NoteUndone(const TForm1& f, const QString& what);
// The tasks that left the work of `undone` undone, each once, in order, joined by ", ".
QString UndoneTasks(const TForm1& f, const QStringList& undone);
// "role: ...; step: <step>", as RunContext says it, with the step given.
QString ContextWithStep(const TForm1& f, const QString& step);
// The form is gone: what was kept of it goes too.
void ForgetForm(const TForm1* f);

// Start-up got as far as the server-PC test.
void MarkServerPcTested(const TForm1& f);
// The line on stderr of a job that does nothing on this PC: not the server PC, or not tested
// for it because start-up ended at an error first.
void ReportNotServerPC(const TForm1& f, const QString& job);

}  // namespace form
