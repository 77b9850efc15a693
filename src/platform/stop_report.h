// A run stopped by SIGTERM, SIGINT or SIGHUP (a scheduler's stop, Ctrl-C, a closed terminal)
// says on stderr what was stopped and ends with 128 + the signal's number. What it says is set
// beforehand, as the run goes, since a signal handler may not build text.
#pragma once

#include <QString>

namespace platform {

// Installs the handlers; `program` is the name the program was started under.
void installStopReport(const QString& program);

// What a stop now would say after "<program>: stopped by SIGTERM (exit code 143): ".
void setStopText(const QString& text);

}  // namespace platform
