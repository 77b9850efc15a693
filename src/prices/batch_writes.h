// What the conversions share where they work out the per-row rules in memory and write the
// result in a few statements: the server's text order, the values that read back as written,
// and the test that lets them put each row's writes together.
#pragma once

#include <QByteArray>
#include <QString>
#include <QList>
#include <QStringList>
#include <QVariant>

namespace form { class TForm1; }

namespace prices {

// A text as the server compares and orders it (SQLite's NOCASE): its UTF-8 bytes with ASCII
// letters folded. Two texts are equal for the server when these are, and order as these do.
QByteArray ServerFolded(const QString& s);

// Whether ServerFolded(a) == ServerFolded(b), found without making either.
bool ServerEqual(const QString& a, const QString& b);

// A whole number as an integer column gives it back ("0", "-12", "345"): written as text into
// such a column, it reads back the same.
bool PlainWhole(const QString& s);

// A value read from a row that the server holds as a whole number.
bool StoredWhole(const QVariant& v);

// Whether the own codes or their price rows have triggers: a trigger sees each row's update,
// so a conversion that puts updates together leaves such a site to its per-row rule.
bool OwnCodeTriggers(form::TForm1& f);

}  // namespace prices

namespace db { class Query; }

namespace prices {

// One update that sets `column` of each given row to its own value: a row is named by its
// `keys` columns (each compared with "=", as a per-row update would), and `rows` holds for each
// the key values then the new value. `filter` lines ("   AND ...") apply to every row. Rows the
// statement changes are never named twice with different values.
void UpdateRows(db::Query& q, const QString& table, const QString& column, const QStringList& keys,
                const QList<QVariantList>& rows, const QStringList& filter = {});

// The new price rows of a conversion, in the order given, a batch of rows a statement through
// adoIns: each under the run's manager number, with bcd_outkum '0' and bcd_kind ''.
class PriceRowInserts {
public:
    struct Row {
        QString code, edi, date, danga, idanga;
        QVariant jumsu;
    };

    explicit PriceRowInserts(form::TForm1& f) : f_(f) {}
    void add(Row row);   // writes the batch once it is full
    void flush();

private:
    static constexpr int kBatch = 32;   // a text of more rows costs more to compile than it saves
    form::TForm1& f_;
    QList<Row> rows_;
    QString texts_[kBatch + 1];   // the statement of each batch size, made once
};

}  // namespace prices
