// A connection to a real SQL Anywhere server through an ODBC data source (Qt's QODBC).
#pragma once

#include "db/database.h"

namespace db {
std::unique_ptr<Backend> makeOdbcBackend(const QString& connectionName,
                                         const ConnectionSettings& settings,
                                         const QString& password);
}
