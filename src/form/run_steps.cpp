#include "form/run_steps.h"

#include "form/form1.h"
#include "platform/run_report.h"
#include "platform/stop_report.h"

#include <map>

namespace form {

namespace {

struct Task {
    QString name, row;
};

struct Steps {
    QList<Task> tasks;                             // innermost last
    QList<std::pair<QString, QString>> undone;     // (what, the task under way) per LeaveUndone
    bool serverPcTested = false;
};

// Kept beside the form rather than in it: a form's life ends with ForgetForm.
std::map<const TForm1*, Steps>& steps() {
    static std::map<const TForm1*, Steps> kept;
    return kept;
}

// What a stop by a signal would say now: the run, the task, the row left open.
void publishStopText(const TForm1& f) {
    const Steps& s = steps()[&f];
    const QString role = f.RoleName.isEmpty() ? QString() : QStringLiteral(" [role: ") + f.RoleName + ']';
    if (s.tasks.isEmpty()) {
        platform::setStopText(QStringLiteral("no run was under way") + role);
        return;
    }
    QString text = QStringLiteral("the run \"%1\" was stopped at the step \"%2\"")
                       .arg(s.tasks.first().name, s.tasks.last().name);
    QString row;
    for (const Task& t : s.tasks)
        if (!t.row.isEmpty()) {
            row = t.row;
            break;
        }
    text += row.isEmpty() ? QStringLiteral("; it writes no run-log row here")
                          : QStringLiteral("; its run-log row %1 stays open (no end stamp), the next start repeats it").arg(row);
    platform::setStopText(text + role);
}

}  // namespace

void EnterTask(TForm1& f, const QString& task, const QString& row) {
    steps()[&f].tasks << Task{task, row};
    publishStopText(f);
}

void LeaveTask(TForm1& f) {
    Steps& s = steps()[&f];
    if (!s.tasks.isEmpty()) s.tasks.removeLast();
    publishStopText(f);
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
    if (step.isEmpty()) return f.RunContext();
    QStringList parts;
    if (!f.RoleName.isEmpty()) parts << QStringLiteral("role: ") + f.RoleName;
    parts << QStringLiteral("step: ") + step;
    return parts.join(QStringLiteral("; "));
}

void ForgetForm(const TForm1* f) { steps().erase(f); }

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
