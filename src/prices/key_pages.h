// Reading a large query a page at a time in the order of its key columns: a site's rows held
// at once were a conversion's peak memory.
#pragma once

#include "db/database.h"
#include "form/task_frame.h"

#include <QStringList>
#include <functional>

namespace prices {

// The conditions, each a line starting "   AND", that keep the rows whose key (the not-null
// columns `keys`, in the order of an ORDER BY of them) comes after a key (`after`) and not
// after another (`upTo`); bindKeyBounds gives them their keys.
QStringList keyBounds(const QStringList& keys, bool after, bool upTo);
// `low`: the key the rows come after, empty for none; `high`: the last key kept, empty for none.
void bindKeyBounds(db::Query& q, const QStringList& low, const QStringList& high);

// The rows of a query read a page at a time in the order of its key columns, from where the
// last page ended. A page never splits the rows of one key (selfcd may hold a code more than
// once), so every row of a key is read before any of them is written, as when all rows were
// read first; the writes of one key change no row of another.
template <class Row>
class KeyPages {
public:
    static constexpr int kPageRows = 4096;

    // `select`: the query's lines without TOP and ORDER BY, its WHERE last; `keys`: the key
    // columns, not null in any row.
    KeyPages(db::Query& q, const QString& columns, QStringList select, QStringList keys,
             std::function<Row(db::Query&)> read, int pageRows = kPageRows)
        : q_(q), columns_(columns), select_(std::move(select)), keys_(std::move(keys)), read_(std::move(read)),
          pageRows_(pageRows) {}

    // The next page; empty at the end.
    QList<Row> next() {
        if (done_) return {};
        QStringList lines = select_;
        lines.prepend(QStringLiteral("SELECT TOP %1 %2").arg(pageRows_).arg(columns_));
        lines << keyBounds(keys_, !last_.isEmpty(), false);
        lines << QStringLiteral(" ORDER BY ") + keys_.join(QStringLiteral(", "));
        form::Statement s(q_, lines.join('\n'));
        bindKeyBounds(s.query(), last_, {});
        db::Query& q = s.open();
        QList<Row> rows;
        QList<QStringList> keys;
        rows.reserve(pageRows_);
        keys.reserve(pageRows_);
        for (q.first(); !q.eof(); q.next()) {
            rows << read_(q);
            QStringList key;
            for (const QString& k : keys_) key << q.str(k);
            keys << key;
        }
        if (rows.size() < pageRows_) {
            done_ = true;
        } else {
            // The last key's rows may go on in the next page: they are all read there.
            qsizetype end = rows.size();
            while (end > 0 && sameKey(keys[end - 1], keys.last())) --end;
            if (end > 0) {
                rows.resize(end);
                keys.resize(end);
            }
        }
        if (!rows.isEmpty()) last_ = keys.last();
        return rows;
    }

    // The key of the last row of the page read last.
    const QStringList& lastKey() const { return last_; }

private:
    // Equal as the server compares texts (it folds ASCII case only, so this folds no less).
    static bool sameKey(const QStringList& a, const QStringList& b) {
        for (qsizetype i = 0; i < a.size(); ++i)
            if (a[i].compare(b[i], Qt::CaseInsensitive) != 0) return false;
        return true;
    }

    db::Query& q_;
    QString columns_;
    QStringList select_, keys_;
    std::function<Row(db::Query&)> read_;
    int pageRows_;
    QStringList last_;
    bool done_ = false;
};

}  // namespace prices
