/*
 * Stands in for the Ui in unit tests. messageBox answers each box from the answers queue, or
 * answers it itself when the box has only OK and autoOk is set. Every call is kept in its own
 * record and as one line in log. A box with no fitting answer throws ScriptError, and its text is
 * also kept in failure_.
 */
#include "platform/scripted_ui.h"

#include "platform/run_report.h"
#include "platform/ui_log.h"

namespace platform {

namespace {
// An OK-only box takes only Answer::Ok, and any other box takes any answer but Ok, so an Ok at the
// front of the queue is refused by a question box.
bool fits(Answer a, Buttons b) {
    return b == Buttons::Ok ? a == Answer::Ok : a != Answer::Ok;
}
}  // namespace

Answer ScriptedUi::messageBox(MsgType type, const QString& text, Buttons buttons) {
    // boxCheck runs before onBox and before any answer is taken, so a fault is tied to the box
    // that found it.
    if (boxCheck)
        if (const QString fault = boxCheck(); !fault.isEmpty()) boxFaults << fault + QStringLiteral(": ") + oneLine(text);
    if (onBox) onBox(text);
    if (buttons == Buttons::Ok && autoOk) {
        boxes.push_back({type, buttons, text, Answer::Ok});
        log << boxLogLine(type, buttons, text, Answer::Ok);
        return Answer::Ok;
    }
    QString problem;
    if (answers.empty()) {
        problem = QStringLiteral("no answer left for the box ");
    } else if (!fits(answers.front(), buttons)) {
        problem = QStringLiteral("answer %1 does not fit the box ").arg(uiWord(answers.front()));
    }
    if (!problem.isEmpty()) {
        problem += uiWord(type) + ' ' + uiWord(buttons) + ' ' + quoteForLog(text);
        // Only the first problem is kept, so a later one cannot hide it.
        if (failure_.isEmpty()) failure_ = problem;
        log << QStringLiteral("error ") + problem;
        throw ScriptError(problem.toStdString());
    }
    // The answer leaves the queue only once it fits, so a refused box leaves the queue as it was.
    const Answer a = answers.front();
    answers.pop_front();
    boxes.push_back({type, buttons, text, a});
    log << boxLogLine(type, buttons, text, a);
    return a;
}

void ScriptedUi::processMessages() {
    ++processCount;
    if (onProcessMessages) onProcessMessages();
}

void ScriptedUi::notice(const QString& text) {
    notices << text;
    log << noticeLogLine(text);
}

void ScriptedUi::openDocument(const QString& path) {
    documents << path;
    log << documentLogLine(path);
}

void ScriptedUi::closeMainWindow() {
    ++closeCount;
    log << QStringLiteral("close");
    if (onClose) onClose();
}

void ScriptedUi::windowShown(const QString& caption, int width, int height) {
    windows.push_back({caption, width, height});
    log << windowLogLine(caption, width, height);
}

void ScriptedUi::programStarted(const QString& path, const QStringList& args) {
    programs.push_back({path, args});
    log << programLogLine(path, args);
}

QStringList ScriptedUi::boxTexts() const {
    QStringList out;
    for (const Box& b : boxes) out << b.text;
    return out;
}

// The whole text must match exactly.
bool ScriptedUi::shown(const QString& text) const { return boxTexts().contains(text); }

int ScriptedUi::count(MsgType type) const {
    int n = 0;
    for (const Box& b : boxes) n += b.type == type ? 1 : 0;
    return n;
}

const ScriptedUi::Box& ScriptedUi::lastBox() const {
    if (boxes.empty()) throw ScriptError("no box was shown");
    return boxes.back();
}

}  // namespace platform
