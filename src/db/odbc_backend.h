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

// Opens the module and connects; throws Error when the module is missing or the server refuses.
std::unique_ptr<Backend> makeOdbcBackend(const QString& connectionName,
                                         const ConnectionSettings& settings,
                                         const QString& password);
}
