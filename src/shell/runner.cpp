// The table-addition runner: visits the task boxes in their fixed order, runs each ticked
// box's task, logs the run as kind "10" and steps the gauges.
#include "shell/runner.h"

#include "form/form1.h"
#include "form/run_steps.h"
#include "form/run_memory.h"
#include "shell/task_boxes.h"
#include "form/task_frame.h"

#include <QRegularExpression>
#include <set>

namespace shell {

namespace {

// Forms whose runner is under way: TableList, the query components and the gauges serve
// one run at a time.
std::set<const form::TForm1*>& running() {
    static std::set<const form::TForm1*> forms;
    return forms;
}

class RunningGuard {
public:
    explicit RunningGuard(const form::TForm1& f) : f_(f) { running().insert(&f_); }
    ~RunningGuard() { running().erase(&f_); }
    RunningGuard(const RunningGuard&) = delete;
    RunningGuard& operator=(const RunningGuard&) = delete;

private:
    const form::TForm1& f_;
};

bool isFourDigitYear(const QString& text) {
    static const QRegularExpression year(QStringLiteral("^[0-9]{4}$"));
    return year.match(text).hasMatch();
}

// The year tasks take their edits' texts as table-name parts, so only a year will do.
void checkYear(const form::TForm1& f, const QString& box, const QString& editName) {
    const QString text = f.edit(editName).text;
    if (!isFourDigitYear(text))
        throw form::RunError(QStringLiteral("%1: 연도는 네 자리 숫자로 입력하십시오. (%2: \"%3\")")
                           .arg(box, editName, text));
}

// A box as what a run says of it names it (work left undone, a stop): "<caption> (<name>)". The
// one box without a caption stands beside the year edits, and their labels and years name it.
QString boxTitle(const form::TForm1& f, const TaskBox& b) {
    QString caption = QString::fromUtf8(b.caption);
    if (caption.isEmpty() && QLatin1String(b.name) == QLatin1String("chkYearAdd"))
        caption = QStringLiteral("%1 %2 %3 %4")
                      .arg(f.lbl(QStringLiteral("lblGijunYear")).caption, f.edit(QStringLiteral("edtGijunYear")).text,
                           f.lbl(QStringLiteral("lblDaeYear")).caption, f.edit(QStringLiteral("edtDaeYear")).text);
    return QStringLiteral("%1 (%2)").arg(caption, QLatin1String(b.name));
}

// Everything a run needs is checked before it starts, so a refused run changes nothing.
void checkBeforeRun(const form::TForm1& f) {
    if (f.checked("chkYearAdd")) {
        checkYear(f, "chkYearAdd", "edtGijunYear");
        checkYear(f, "chkYearAdd", "edtDaeYear");
    }
    if (f.checked("chkPastField")) checkYear(f, "chkPastField", "edtPastField");
    for (const TaskBox& b : taskBoxes()) {
        if (!f.checked(b.name)) continue;
        if (!b.task)
            throw form::RunError(QStringLiteral("%1 (%2): 이 작업은 아직 구현되지 않았습니다.")
                               .arg(QString::fromUtf8(b.caption), QLatin1String(b.name)));
    }
}

}  // namespace

void btnAddTable2008Click(form::TForm1& f) {
    if (running().count(&f)) throw form::RunError(QStringLiteral("테이블추가 작업이 이미 진행중입니다."));
    checkBeforeRun(f);
    RunningGuard guard(f);

    const QString kind = QStringLiteral("10"), flags = QStringLiteral("010");
    const QString memo = QStringLiteral("테이블추가");
    const bool oneClick = f.checked("ChkOne");
    const bool tool = f.checked("chkTool");

    f.gg1.visible = true;
    f.gg1.setMax(0);
    // Started alone, a run of an earlier day that did not end is this run: its row and what it
    // kept. Inside another run (a tool's) the row is of the day that run first started.
    const QString day = oneClick        ? QString()
                        : form::InRun(f) ? form::KeptValue(f, QStringLiteral("day of the runner's row"), f.Today)
                                         : form::RunRowDate(f, kind);
    form::LoggedRun run(f, QStringLiteral("테이블추가 작업"), day, oneClick ? QString() : kind);
    if (!oneClick) f.Write_UtilMngr(day, kind, "S", flags, {}, {}, {}, memo);

    int ticked = 0;
    for (const TaskBox& b : taskBoxes())
        if (f.checked(b.name)) ++ticked;
    f.gg1.setMax(ticked);

    // An error in a task ends the run here: no end stamp, no end message, gg1 stays shown.
    for (const TaskBox& b : taskBoxes()) {
        if (!f.checked(b.name)) continue;
        {
            form::TaskScope task(f, boxTitle(f, b));
            b.task(f);
        }
        form::gaugeStep(f);
    }

    // A task that declined its work for want of its input leaves the row open: the next run
    // does it.
    if (run.Finish()) {
        if (!oneClick) f.Write_UtilMngr(day, kind, "E", flags, {}, {}, {}, memo);
        if (!oneClick && !tool) f.ShowClosingBox(QStringLiteral("테이블추가 작업이 끝났습니다."));
    }
    f.gg1.visible = false;
}

}  // namespace shell
