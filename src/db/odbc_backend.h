// A connection to a real SQL Anywhere server through an ODBC data source (Qt's QODBC). The
// connection itself lives in the module libvix_odbc.so (src/db/odbc/), opened from the
// program's own folder at the first ODBC connection, so that a run on the embedded server
// never loads Qt SQL and unixODBC.
#pragma once

#include "db/database.h"

namespace db {

inline constexpr char kOdbcModule[] = "libvix_odbc.so";
inline constexpr char kOdbcEntry[] = "vixOdbcBackend";
// The module's entry: a connected backend, or throws Error.
using OdbcEntry = Backend* (*)(const QString& connectionName, const ConnectionSettings& settings,
                               const QString& password);

inline constexpr char kOdbcSourceNameEntry[] = "vixOdbcSourceName";
// The module's data source name as the driver manager resolves `typed`: the name its
// odbc.ini gives the source (which it looks up ignoring case), or `typed` when it knows none.
using OdbcSourceNameEntry = void (*)(const QString& typed, QString* resolved);

// The data source `typed` names, as the module resolves it; `typed` itself when the module
// cannot be loaded (the connection then says why).
QString odbcSourceName(const QString& typed);

// Opens the module and connects; throws Error when the module is missing or the server refuses.
std::unique_ptr<Backend> makeOdbcBackend(const QString& connectionName,
                                         const ConnectionSettings& settings,
                                         const QString& password);
}
