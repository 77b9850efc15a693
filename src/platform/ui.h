// The port through which the program talks to its user. The Qt window, the scripted test
// double and the headless script runner implement it.
#pragma once

#include "platform/run_report.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace platform {

enum class MsgType { Error, Warning, Information, Confirmation };
enum class Buttons { Ok, YesNo };
enum class Answer { Ok, Yes, No };

class Ui {
public:
    virtual ~Ui() = default;
    // Shows a message box and returns the button pressed. "\r" in the text breaks lines.
    virtual Answer messageBox(MsgType type, const QString& text, Buttons buttons) = 0;
    // Lets the window process pending messages (repaint, clicks) during a long run.
    virtual void processMessages() = 0;
    // Draws the window from its model at once, then processes pending messages: for a text
    // shown before a long step that processes none (a list's load).
    virtual void repaintNow() { processMessages(); }
    // A notice the program gives beside a job's own boxes: shown without waiting, it takes no
    // answer, so a UI script written for the job's boxes answers them as before.
    virtual void notice(const QString& text) { (void)text; }
    // Opens a document with the desktop's opener.
    virtual void openDocument(const QString& path) = 0;
    // Closes the main window; takes effect once the outermost handler returns.
    virtual void closeMainWindow() = 0;
    // Reports that a window is shown (caption and size), for logs and screenshots.
    virtual void windowShown(const QString& caption, int width, int height) {}
    // Reports that a run started as root is about to decide whom it works as: what it would
    // make in another user's folder (a UI script's log) waits until userSettled, and is not
    // made by root if the run ends before.
    virtual void userSettling() {}
    // Reports that the run's user is settled: a run started as root works as the site's user
    // from here on (site_user.h), and what it writes from here on it writes as that user.
    virtual void userSettled() {}
    // Reports a companion program started.
    virtual void programStarted(const QString& path, const QStringList& args) {}
    // Reports that the job has done its work and its closing box comes next: a script with no
    // answer left for that box did not keep the job from its end.
    virtual void jobEnded() {}
    // Reports that the job has ended with work left undone and its box saying so comes next
    // in place of the closing box: a script with no answer left for it ends the program as the
    // job did, with the code of work left undone.
    virtual void jobLeftUndone() {}
    // The box (OK) of a task that leaves its work undone for want of its input (`undone`, as
    // the run names it), after which the run goes on: a script with no answer for it ends the
    // program with the code of work left undone, as the job would end.
    virtual void undoneBox(MsgType type, const QString& text, const QString& undone) {
        (void)undone;
        messageBox(type, text, Buttons::Ok);
    }
    // An error box the run goes on after whatever is answered (a missing prerequisite a tool
    // only warns of): it offers no choice, so a UI script without an answer for it does not end
    // the program there, and the program ends as the run does.
    virtual void goOnBox(const QString& text) { messageBox(MsgType::Error, text, Buttons::Ok); }
    // The error box of a failed start, after which the program ends with `exitCode` whatever
    // the answer: a script without one ends it with that code too, so that one cause gives
    // one exit code.
    virtual void haltBox(const QString& text, int exitCode) {
        (void)exitCode;
        messageBox(MsgType::Error, text, Buttons::Ok);
    }
};

// Passes everything on to another Ui and counts the error boxes shown: a job that showed one
// did not end well, whatever else it did, and the program's exit code says so. Each error box
// is also written to stderr, before it shows, with what `context` tells of the run (role, step).
class ErrorBoxWatch : public Ui {
public:
    explicit ErrorBoxWatch(Ui& inner, std::function<QString()> context = {})
        : inner_(inner), context_(std::move(context)) {}
    void setContext(std::function<QString()> context) { context_ = std::move(context); }
    Answer messageBox(MsgType type, const QString& text, Buttons buttons) override {
        if (type == MsgType::Error) noteErrorBox(text);
        return inner_.messageBox(type, text, buttons);
    }
    // An error box the job goes on after (a missing prerequisite it only warns of): shown as it
    // is and named on stderr as a warning, but not counted, since the job did not fail there.
    void goOnBox(const QString& text) override {
        const QString where = context_ ? context_() : QString();
        reportToStderr(QStringLiteral("warning (error box, the run goes on): ") + oneLine(text) +
                       (where.isEmpty() ? QString() : QStringLiteral(" [") + where + ']'));
        inner_.goOnBox(text);
    }
    void processMessages() override { inner_.processMessages(); }
    void repaintNow() override { inner_.repaintNow(); }
    void notice(const QString& text) override { inner_.notice(text); }
    void openDocument(const QString& path) override { inner_.openDocument(path); }
    void closeMainWindow() override { inner_.closeMainWindow(); }
    void windowShown(const QString& caption, int width, int height) override {
        inner_.windowShown(caption, width, height);
    }
    void programStarted(const QString& path, const QStringList& args) override {
        inner_.programStarted(path, args);
    }
    void jobEnded() override { inner_.jobEnded(); }
    void jobLeftUndone() override { inner_.jobLeftUndone(); }
    void undoneBox(MsgType type, const QString& text, const QString& undone) override {
        inner_.undoneBox(type, text, undone);
    }
    void haltBox(const QString& text, int exitCode) override {
        noteErrorBox(text);
        inner_.haltBox(text, exitCode);
    }
    int errorBoxes() const { return errorBoxes_; }
    const QString& firstErrorBox() const { return firstError_; }
    // Where the run was when its first error box showed ("role: ...; step: ...").
    const QString& firstErrorContext() const { return firstContext_; }
    Ui& inner() { return inner_; }

private:
    void noteErrorBox(const QString& text) {
        const QString where = context_ ? context_() : QString();
        if (++errorBoxes_ == 1) {
            firstError_ = text;
            firstContext_ = where;
        }
        reportToStderr(QStringLiteral("error box: ") + oneLine(text) +
                       (where.isEmpty() ? QString() : QStringLiteral(" [") + where + ']'));
    }

    Ui& inner_;
    std::function<QString()> context_;
    int errorBoxes_ = 0;
    QString firstError_;
    QString firstContext_;
};

}  // namespace platform
