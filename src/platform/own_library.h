// Libraries of the program itself that it opens only when a run needs them (the window, the
// ODBC path), so that a run without them never loads what they link.
#pragma once

#include <QString>

namespace platform {

// The function `symbol` of the library `fileName` in programDir(), opened by its absolute path
// (never from the current folder or a search path of the loader) and kept open for the rest of
// the process. Null when the library or the function is missing; `error` then says why.
void* ownLibraryFunction(const QString& fileName, const char* symbol, QString* error);

}  // namespace platform
