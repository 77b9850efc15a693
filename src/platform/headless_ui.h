// The Ui of an unattended run, chosen by the setting TAVIX_UI_SCRIPT=<file>. No window is
// shown. Boxes take their answers from the script; the actions of the script drive the window
// whenever it waits for the user; everything the Ui is asked to do is appended, one line each,
// to <file>.log. The file format is described in README.md.
#pragma once

#include "platform/ui.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform {

struct ScriptAction {
    enum class Kind { Tick, Untick, Set, Click, Key, Tab, Close };
    Kind kind;
    QString name;   // component name; for Key the key ("F9", "F12")
    QString text;   // for Set: the edit's new text
    int line = 0;   // line number in the script, for messages
    int row = -1;   // for Tick and Untick of a grid row: the row (1 is the first below the header)
};

class HeadlessUi : public Ui {
public:
    // Reads the script. A file that cannot be read or a line that is not understood ends the
    // program with exit code 3 (through the exit handler) before anything runs. The exit
    // handler replaces the way the program ends (tests); it must not return, and if it does
    // the caller gets a std::runtime_error. By default the process ends at once.
    explicit HeadlessUi(const QString& scriptPath, std::function<void(int code)> exitHandler = {});
    ~HeadlessUi() override;
    // The headless Ui when TAVIX_UI_SCRIPT is set, else nullptr.
    static std::unique_ptr<HeadlessUi> fromEnvironment();

    // Takes the next script line when it is an answer, or else the standing answer of an earlier
    // "default" line; with neither, says so on stderr and ends the program: with exit code 2
    // for an error box (the job did not end well, whatever the script), with 7 for the closing
    // box of a job that has ended (after jobEnded(); its work is done), with 5 for the box of a
    // job that left work undone (after jobLeftUndone()) and for the box of a task that leaves it
    // undone (undoneBox), else with 3.
    Answer messageBox(MsgType type, const QString& text, Buttons buttons) override;
    void jobEnded() override { jobEnd_ = kEndDone; }
    void jobLeftUndone() override { jobEnd_ = kEndUndone; }
    void undoneBox(MsgType type, const QString& text, const QString& undone) override;
    // Takes the next script line when it is "ok", or the standing answer; with neither the box
    // passes as after its OK (logged so) and any other line stays for the boxes after it: the
    // run goes on whatever the answer, so the program ends as the run does.
    void goOnBox(const QString& text) override;
    // Without an answer that fits it the program ends with `exitCode`, not with 2 or 3: a start
    // that failed is a failed start whatever the script holds.
    void haltBox(const QString& text, int exitCode) override;
    // The log of a run started as root, missing at the start, is made now (exit code 3 when
    // it cannot be).
    void userSettling() override;
    void userSettled() override;
    void processMessages() override;
    void notice(const QString& text) override;   // logged; takes no line of the script
    void openDocument(const QString& path) override;   // logged, not opened
    void closeMainWindow() override;
    void windowShown(const QString& caption, int width, int height) override;
    void programStarted(const QString& path, const QStringList& args) override;

    // Called whenever the window waits for the user. Applies the script's actions in order
    // (answer lines met here are skipped) until the script is used up or the window closes.
    // apply returns false for a component it does not know; that ends the program with exit
    // code 3. Returns true when the script is used up with the window still open: the caller
    // then closes the window and ends the program with exit code 0. Returns false when the
    // window was closed. A call made while an action is being applied returns at once.
    bool runActions(const std::function<bool(const ScriptAction&)>& apply);

    // For a window shown before the main window: applies the script's leading actions that
    // `takes` accepts and stops, without consuming it, at the first line that is anything else
    // (an answer, a default, another window's action), which stays for the main window.
    // A "close" taken here closes that window only.
    void runLeadingActions(const std::function<bool(const ScriptAction&)>& takes,
                           const std::function<void(const ScriptAction&)>& apply);

    bool closed() const { return closed_; }
    bool usedUp() const { return cursor_ >= lines_.size(); }
    QString logPath() const { return logPath_; }

private:
    struct Line {
        enum class Kind { Answer, Default, Action } kind;
        Answer answer = Answer::Ok;
        ScriptAction action{};
        QString source;
    };
    void parse(const QByteArray& content);
    void openLog();
    void append(const QString& line) const;
    [[noreturn]] void fail(const QString& message, int code = 3);

    QString scriptPath_, logPath_;
    mutable std::unique_ptr<QFile> log_;
    bool logDeferred_ = false;   // started as root: the log is made once it works as the site's user
    std::vector<Line> lines_;
    size_t cursor_ = 0;
    std::optional<Answer> standing_;
    bool closed_ = false;
    bool applying_ = false;
    // The job's closing box comes next, with the code the program ends with when it finds no
    // answer: 7 (the work is done) or 5 (work left undone).
    static constexpr int kEndDone = 7, kEndUndone = 5;
    std::optional<int> jobEnd_;
    std::optional<int> haltCode_;   // the box under way ends a failed start with this code
    std::optional<QString> undone_;   // the box under way tells of this work left undone
    std::function<void(int)> exit_;
};

}  // namespace platform
