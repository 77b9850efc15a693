#include "form/run_steps.h"

#include "form/form1.h"
#include "form/run_memory.h"
#include "platform/run_report.h"
#include "platform/stop_report.h"

#include <map>

namespace form {

namespace {

struct Task {
    QString name, row;
};

// A run's own run-log row, as far as this run wrote it.
enum class Row { Open, Ended };

struct Steps {
    QList<Task> tasks;                             // innermost last
    QList<std::pair<QString, QString>> undone;     // (what, the task under way) per LeaveUndone
    bool serverPcTested = false;
    std::map<QString, Row> rows;                   // by "date/kind"; none: not written yet
    QString labels[3];                             // the progress labels as last seen
    QString step;       // the progress text shown since the innermost task began
    QString lastStep;   // the progress text shown last
    QStringList runRows;   // the rows the outermost run wrote, in order
    QString closingBox;    // the run has ended and this, its closing box, waits for its answer
    QString ended;         // the outermost run that ended last, while no other is under way
    QString endedBox;      // its closing box, answered; null when it showed none
};

// Kept beside the form rather than in it: a form's life ends with ForgetForm.
std::map<const TForm1*, Steps>& steps() {
    static std::map<const TForm1*, Steps> kept;
    return kept;
}

// The step for a line on stderr: the progress text the window shows for the task under way,
// else that task when it is not the outermost run; empty between steps.
QString currentStep(const Steps& s) {
    if (!s.step.isEmpty()) return s.step;
    if (s.tasks.size() > 1) return s.tasks.last().name;
    return {};
}

// The rows the outermost run has written so far, each with its state, as "<date/kind> has its
// end stamp, row <date/kind> stays open ..."; empty when none.
QString rowsWritten(const Steps& s) {
    QStringList rows;
    for (const QString& r : s.runRows) {
        const auto state = s.rows.find(r);
        if (state == s.rows.end()) continue;
        rows << (state->second == Row::Ended
                     ? QStringLiteral("%1 has its end stamp").arg(r)
                     : QStringLiteral("%1 stays open (no end stamp), the next start repeats it").arg(r));
    }
    return rows.join(QStringLiteral(", row "));
}

// The run-log row of the runs under way as it stands: "its run-log row <date/kind> stays open
// ...", "... was not written yet ...", "it writes no run-log row here".
QString rowState(const Steps& s) {
    QString row;
    for (const Task& t : s.tasks)
        if (!t.row.isEmpty()) {
            row = t.row;
            break;
        }
    const auto state = s.rows.find(row);
    if (row.isEmpty() && !rowsWritten(s).isEmpty())   // the rows of the runs it ran (a one-click's bundle)
        return QStringLiteral("its run-log row ") + rowsWritten(s);
    if (row.isEmpty()) return QStringLiteral("it writes no run-log row here");
    if (state == s.rows.end())
        return QStringLiteral("its run-log row %1 was not written yet, the next start does the run").arg(row);
    if (state->second == Row::Open)
        return QStringLiteral("its run-log row %1 stays open (no end stamp), the next start repeats it").arg(row);
    return QStringLiteral("its run-log row %1 has its end stamp").arg(row);
}

// What a stop by a signal would say now: the run, the step, and the row left open.
void publishStopText(const TForm1& f) {
    const Steps& s = steps()[&f];
    const QString role = f.RoleName.isEmpty() ? QString() : QStringLiteral(" [role: ") + f.RoleName + ']';
    if (s.tasks.isEmpty() && !s.ended.isEmpty()) {
        // Stopped as the program ends after its run: the run is over, and its rows say how.
        QString text = QStringLiteral("the run \"%1\" had ended").arg(s.ended);
        if (!s.endedBox.isNull())
            text += QStringLiteral("; its closing box \"%1\" was answered").arg(platform::oneLine(s.endedBox));
        const QString rows = rowsWritten(s);
        text += rows.isEmpty() ? QStringLiteral("; it wrote no run-log row") : QStringLiteral("; its run-log row ") + rows;
        platform::setStopText(text + role);
        return;
    }
    if (s.tasks.isEmpty()) {
        platform::setStopText(QStringLiteral("no run was under way") + role);
        return;
    }
    if (!s.closingBox.isNull()) {
        // The work is done and logged: the stop takes away nothing but the box.
        QString text = QStringLiteral("the run \"%1\" had ended; its closing box \"%2\" waited for its answer")
                           .arg(s.tasks.first().name, platform::oneLine(s.closingBox));
        const QString rows = rowsWritten(s);
        text += rows.isEmpty() ? QStringLiteral("; it wrote no run-log row") : QStringLiteral("; its run-log row ") + rows;
        platform::setStopText(text + role);
        return;
    }
    QString text = QStringLiteral("the run \"%1\" was stopped ").arg(s.tasks.first().name);
    const QString step = currentStep(s);
    if (!step.isEmpty()) {
        text += QStringLiteral("at the step \"%1\"").arg(step);
        if (!s.step.isEmpty() && s.tasks.size() > 1) text += QStringLiteral(" of \"%1\"").arg(s.tasks.last().name);
    } else if (!s.lastStep.isEmpty()) {
        text += QStringLiteral("after the step \"%1\"").arg(s.lastStep);
    } else {
        text += QStringLiteral("before its first step");
    }
    platform::setStopText(text + QStringLiteral("; ") + rowState(s) + role);
}

void showStep(const TForm1& f, Steps& s, const QString& text) {
    const QString step = platform::oneLine(text);
    if (step.isEmpty() || step == s.step) return;
    s.step = s.lastStep = step;
    publishStopText(f);
}

}  // namespace

void EnterTask(TForm1& f, const QString& task, const QString& row) {
    Steps& s = steps()[&f];
    if (s.tasks.isEmpty()) {
        s.runRows.clear();
        s.ended.clear();
    }
    s.closingBox = QString();
    s.tasks << Task{task, row};
    s.step.clear();
    if (!row.isEmpty()) s.rows.erase(row);   // a new run: its row is not written yet
    publishStopText(f);
}

void LeaveTask(TForm1& f) {
    Steps& s = steps()[&f];
    if (s.tasks.size() == 1) {
        s.ended = s.tasks.first().name;
        s.endedBox = s.closingBox;
    }
    if (!s.tasks.isEmpty()) s.tasks.removeLast();
    s.step.clear();
    s.closingBox = QString();
    publishStopText(f);
}

void NoteRunRowToCome(const TForm1& f, const QString& date, const QString& kind) {
    Steps& s = steps()[&f];
    if (s.tasks.isEmpty() || !s.tasks.last().row.isEmpty()) return;
    s.tasks.last().row = date + '/' + kind;
    s.rows.erase(s.tasks.last().row);   // not written by this run yet
    publishStopText(f);
}

QString RunRowNow(const TForm1& f) {
    const Steps& s = steps()[&f];
    return s.tasks.isEmpty() ? QString() : rowState(s);
}

void NoteRunRow(const TForm1& f, const QString& date, const QString& kind, bool ended) {
    Steps& s = steps()[&f];
    const QString row = date + '/' + kind;
    s.rows[row] = ended ? Row::Ended : Row::Open;
    if (!s.runRows.contains(row)) s.runRows << row;
    publishStopText(f);
}

void NoteClosingBox(const TForm1& f, const QString& text) {
    Steps& s = steps()[&f];
    if (s.tasks.isEmpty()) return;
    s.closingBox = text.isNull() ? QStringLiteral("") : text;
    publishStopText(f);
}

void ShowStep(const TForm1& f, const QString& text) { showStep(f, steps()[&f], text); }

void NoteShownLabels(const TForm1& f) {
    Steps& s = steps()[&f];
    const Label* labels[] = {&f.lbl_info, &f.lblOneJackup, &f.lblToolJackup};
    for (int i = 0; i < 3; ++i) {
        if (labels[i]->caption == s.labels[i]) continue;
        s.labels[i] = labels[i]->caption;
        showStep(f, s, s.labels[i]);
    }
}

QString ShownStep(const TForm1& f) {
    const Steps& s = steps()[&f];
    const QString step = currentStep(s);
    return step.isEmpty() ? s.lastStep : step;
}

TaskScope::TaskScope(TForm1& f, const QString& task, const QString& row) : f_(f) { EnterTask(f_, task, row); }

TaskScope::~TaskScope() { LeaveTask(f_); }

void NoteUndone(const TForm1& f, const QString& what) {
    Steps& s = steps()[&f];
    s.undone << std::pair{what, s.tasks.isEmpty() ? QString() : s.tasks.last().name};
}

QString UndoneTasks(const TForm1& f, const QStringList& undone) {
    QStringList out;
    for (const auto& [what, task] : steps()[&f].undone)
        if (undone.contains(what) && !task.isEmpty() && !out.contains(task)) out << task;
    return out.join(QStringLiteral(", "));
}

QString ContextWithStep(const TForm1& f, const QString& step) {
    const QString shown = step.isEmpty() ? ShownStep(f) : step;
    QStringList parts;
    if (!f.RoleName.isEmpty()) parts << QStringLiteral("role: ") + f.RoleName;
    if (!shown.isEmpty()) parts << QStringLiteral("step: ") + shown;
    return parts.join(QStringLiteral("; "));
}

void ForgetForm(const TForm1* f) {
    steps().erase(f);
    ForgetMemoryOf(f);
}

void MarkServerPcTested(const TForm1& f) { steps()[&f].serverPcTested = true; }

void ReportNotServerPC(const TForm1& f, const QString& job) {
    platform::reportToStderr(
        job + (steps()[&f].serverPcTested
                   ? QStringLiteral(": nothing was done: this PC is not the database server PC (no database server "
                                    "process here with C:\\Tavix\\Db\\Tavix.db; F9 in the window makes it one)")
                   : QStringLiteral(": nothing was done: start-up ended at an error before this PC was tested as "
                                    "the database server PC")));
}

}  // namespace form
