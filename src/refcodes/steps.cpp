#include "refcodes/steps.h"

#include "db/error_class.h"

namespace refcodes {

namespace {

void prepare(db::Query& q, const Lines& lines, Values values) {
    q.close();
    q.clear();
    for (const QString& line : lines) q.add(line);
    for (const auto& [name, value] : values) q.setParam(QLatin1String(name), value);
}

}  // namespace

qint64 run(db::Query& q, const Lines& lines, Values values) {
    db::Borrowed b(q);
    prepare(q, lines, values);
    q.execSQL();
    return q.rowsAffected();
}

bool tryRun(db::Query& q, const Lines& lines, Values values) {
    try {
        run(q, lines, values);
        return true;
    } catch (const db::Error& e) {
        if (!db::isRefusal(e)) throw;
        return false;
    }
}

Reader::Reader(db::Query& q, const Lines& lines, Values values) : q_(q) {
    prepare(q_, lines, values);
    try {
        q_.open();
    } catch (...) {
        q_.clear();
        q_.close();
        throw;
    }
    q_.first();
}

Reader::~Reader() {
    q_.clear();
    q_.close();
}

}  // namespace refcodes
