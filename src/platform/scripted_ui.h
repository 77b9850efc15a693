// A Ui for unit tests: answers boxes from a queue and records everything it is asked to do.
#pragma once

#include "platform/ui.h"

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <vector>

namespace platform {

class ScriptedUi : public Ui {
public:
    // Raised when a box finds no fitting answer; the same text is kept in failure().
    class ScriptError : public std::logic_error {
    public:
        using std::logic_error::logic_error;
    };

    struct Box {
        MsgType type;
        Buttons buttons;
        QString text;
        Answer answer;
    };
    struct Window {
        QString caption;
        int width, height;
    };
    struct Program {
        QString path;
        QStringList args;
    };

    ScriptedUi() = default;
    // The answers, in order, for the boxes that take one (see autoOk).
    ScriptedUi(std::initializer_list<Answer> answers) : answers(answers) {}

    // When true (the default), a box with only the OK button is answered OK without taking an
    // answer from the queue, so a test lists only the answers to its questions.
    bool autoOk = true;
    std::deque<Answer> answers;

    // Records.
    std::vector<Box> boxes;
    std::vector<Window> windows;
    std::vector<Program> programs;
    QStringList documents;
    QStringList notices;
    int closeCount = 0;
    int processCount = 0;
    QStringList log;   // one line per event, as the headless Ui writes them

    // Called by processMessages, closeMainWindow and messageBox (with the box's text, before it
    // is answered), so a test can act in the middle of a run.
    std::function<void()> onProcessMessages;
    std::function<void()> onClose;
    std::function<void(const QString& text)> onBox;
    // Asked before every box: a non-empty answer names a fault of the program at that box (a
    // test site asks whether the run holds a transaction open), kept with the box's text.
    std::function<QString()> boxCheck;
    QStringList boxFaults;

    // Empty unless a box found no fitting answer.
    const QString& failure() const { return failure_; }

    // Convenience for assertions.
    QStringList boxTexts() const;
    bool shown(const QString& text) const;
    int count(MsgType type) const;
    const Box& lastBox() const;   // throws ScriptError when no box was shown

    Answer messageBox(MsgType type, const QString& text, Buttons buttons) override;
    void processMessages() override;
    void notice(const QString& text) override;
    void openDocument(const QString& path) override;
    void closeMainWindow() override;
    void windowShown(const QString& caption, int width, int height) override;
    void programStarted(const QString& path, const QStringList& args) override;

private:
    QString failure_;
};

}  // namespace platform
