// The port through which the program talks to its user. The Qt window, the scripted test
// double and the headless script runner implement it.
#pragma once

#include <QString>
#include <QStringList>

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
    // Opens a document with the desktop's opener.
    virtual void openDocument(const QString& path) = 0;
    // Closes the main window; takes effect once the outermost handler returns.
    virtual void closeMainWindow() = 0;
    // Reports that a window is shown (caption and size), for logs and screenshots.
    virtual void windowShown(const QString& caption, int width, int height) {}
    // Reports a companion program started.
    virtual void programStarted(const QString& path, const QStringList& args) {}
};

}  // namespace platform
