// The one-line descriptions of what a Ui was asked to do, shared by the scripted and the
// headless Ui so that test records and script logs read alike.
#pragma once

#include "platform/ui.h"

#include <QString>
#include <QStringList>

namespace platform {

QString uiWord(MsgType type);     // error, warning, information, confirmation
QString uiWord(Buttons buttons);  // ok, yesno
QString uiWord(Answer answer);    // ok, yes, no

// The text in double quotes with backslash, quote, CR, LF and tab escaped, and any other
// control character as \xNN, so that any text fits on one line.
QString quoteForLog(const QString& text);
// The same cut after `shown` characters, saying how long the text was: a text from outside (a
// script's line) of any length.
QString quoteCutForLog(const QString& text, int shown);

// box <type> <buttons> "<text>" -> <answer>
QString boxLogLine(MsgType type, Buttons buttons, const QString& text, Answer answer);
// notice "<text>"
QString noticeLogLine(const QString& text);
// window "<caption>" <width>x<height>
QString windowLogLine(const QString& caption, int width, int height);
// document "<path>"
QString documentLogLine(const QString& path);
// program "<path>" "<arg>"...
QString programLogLine(const QString& path, const QStringList& args);

}  // namespace platform
