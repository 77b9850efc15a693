// A run stopped by SIGTERM, SIGINT or SIGHUP (a scheduler's stop, Ctrl-C, a closed terminal)
// says on stderr what was stopped and ends with 128 + the signal's number. What it says is set
// beforehand, as the run goes, since a signal handler may not build text.
#pragma once

#include <QString>

namespace platform {

// Installs the handlers; `argv0` is the program as started (its file name heads the line).
// Plain C calls only: the program installs them before the libraries' own start-up code runs,
// so that a stop in its first moments says so too. Until a run begins a stop says that none
// had begun.
void installStopReport(const char* argv0);

// What a stop now would say after "<program>: stopped by SIGTERM (exit code 143): ".
void setStopText(const QString& text);

}  // namespace platform
