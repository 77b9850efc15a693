// The names of SQL Anywhere 12's own functions, so that a call of one the embedded server does
// not serve is refused as not supported, and a call of any other name is the server's "not
// found".
#pragma once

#include <QString>

namespace server {

// Whether `name` (any case) names a function of SQL Anywhere 12's function list.
bool isSqlAnywhereFunction(const QString& name);

}  // namespace server
