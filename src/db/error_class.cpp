#include "db/error_class.h"

namespace db {

ErrorClass classifyState(const QString& sqlState) {
    const QString s = sqlState.trimmed().toUpper();
    if (s.isEmpty()) return ErrorClass::Refusal;
    // SQLSTATE classes of the server's own trouble: connection exception, transaction
    // rolled back (deadlock; SQL Anywhere's disk full and I/O errors roll back with 40W03 and
    // 40W04), insufficient resources, operator intervention, system error, time-outs.
    for (const char* cls : {"08", "40", "53", "57", "58", "HYT", "S1T"})
        if (s.startsWith(QLatin1String(cls))) return ErrorClass::Failure;
    // Memory, cancel, and SQL Anywhere's "row locked" after its blocking time-out.
    for (const char* exact : {"HY001", "HY008", "HY013", "S1001", "S1008", "42W18"})
        if (s == QLatin1String(exact)) return ErrorClass::Failure;
    return ErrorClass::Refusal;
}

ErrorClass classify(const Error& e) { return classifyState(e.sqlState()); }

bool isRefusal(const std::exception& e) {
    const auto* err = dynamic_cast<const Error*>(&e);
    return err && classify(*err) == ErrorClass::Refusal;
}

}  // namespace db
