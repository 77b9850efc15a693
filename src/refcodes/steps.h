// Statement steps of the disease-code tasks: a statement with bound values, sent unguarded
// (its error ends the run) or guarded, and the test that tells a refusal of the statement
// from a failure of the server.
#pragma once

#include "db/database.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <initializer_list>
#include <utility>

namespace refcodes {

using Lines = QStringList;
using Values = std::initializer_list<std::pair<const char*, QVariant>>;

// Sends the statement; its error reaches the caller. Answers the rows it changed.
qint64 run(db::Query& q, const Lines& lines, Values values = {});

// Sends the statement; a refusal is ignored, a failure of the server reaches the caller.
// Answers whether it succeeded.
bool tryRun(db::Query& q, const Lines& lines, Values values = {});

// Opens a query on the component; its rows stay readable until the component is borrowed
// again or `Reader` goes. An error reaches the caller.
class Reader {
public:
    Reader(db::Query& q, const Lines& lines, Values values = {});
    ~Reader();
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;
    bool eof() const { return q_.eof(); }
    void next() { q_.next(); }
    QString str(const char* column) const { return q_.str(QLatin1String(column)); }

private:
    db::Query& q_;
};

}  // namespace refcodes
