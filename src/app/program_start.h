// The program up to the user's turn, shared by the run without a window (the executable) and
// the window (the module libvix_window.so, which calls these from the executable).
#pragma once

#include "form/dm_mst.h"
#include "form/form1.h"
#include "platform/ui.h"
#include "shell/consent.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace app {

// The window module: opened from the program's own folder when a window is to be shown. Its
// entry takes main()'s arguments (argc by address: QApplication keeps it) and returns the
// program's exit code.
inline constexpr char kWindowModule[] = "libvix_window.so";
inline constexpr char kWindowEntry[] = "vixWindowMain";
using WindowEntry = int (*)(int* argc, char** argv);

// What a start without a display says on stderr (exit code kExitNoDisplay).
inline constexpr char kNoDisplayText[] =
    "no display to show the window on: set TAVIX_UI_SCRIPT=<script file> to run unattended "
    "(a file holding the one line \"default yes\" answers every question yes; README "
    "\"Unattended runs\")";

struct Started {
    std::unique_ptr<form::TForm1> form;
    std::unique_ptr<form::TDMmst> dm;
};

// The consent window for the program's name (shown by `consentWindow`: the window, or the
// script's part of it), the main window's start-up and the data module. Empty when the program
// ends before its window shows; `code` is then its exit code.
Started startProgram(platform::Ui& ui, const std::function<void(shell::TFHtml&)>& consentWindow,
                     const QString& exeName, const QStringList& args, int* code);

}  // namespace app
