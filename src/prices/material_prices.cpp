#include "prices/material_prices.h"

#include "form/form1.h"
#include "form/task_frame.h"
#include "db/error_class.h"
#include "prices/batch_writes.h"
#include "prices/change_log.h"
#include "prices/own_code_prices.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace prices {

using form::Statement;

namespace {

struct Pair {
    QString code, edi;
};


// The conditions that choose the own codes a material conversion visits, from " WHERE".
QStringList pairFilter(const form::TForm1& f, bool kCodes) {
    if (!kCodes) return OwnCodeFilter(f, "5", Mark::NotEmpty);
    QStringList lines{QStringLiteral(" WHERE bsc_gubun2 = '5' "),
                      QStringLiteral("and bsc_edi like '________' and bsc_edi like 'K%' "),
                      QStringLiteral("and (bsc_hang='10' or bsc_hang='11' or bsc_hang='12') "),
                      QStringLiteral("   AND NOT(bsc_edi = '' OR bsc_edi IS NULL)")};
    return lines << UpdateFilter(f, Mark::Any);
}

// The pairs (code, claim code) a material conversion visits, grouped, in order.
QList<Pair> materialPairs(form::TForm1& f, bool kCodes) {
    QStringList lines{QStringLiteral("SELECT bsc_code, bsc_edi FROM selfcd")};
    lines << pairFilter(f, kCodes);
    lines << QStringLiteral(" GROUP BY bsc_code, bsc_edi") << QStringLiteral(" ORDER BY bsc_code, bsc_edi");
    Statement s(f.DqSelf, lines.join('\n'));
    db::Query& q = s.open();
    QList<Pair> out;
    for (q.first(); !q.eof(); q.next()) out << Pair{q.str(QStringLiteral("bsc_code")), q.str(QStringLiteral("bsc_edi"))};
    return out;
}

struct MaterialRow {
    QString date, price, name;
};

// The change-log row of a new price row: the earlier row's price and the list price.
void logNewPrice(form::TForm1& f, const Pair& p, const MaterialRow& r, const QString& danDate, const QString& before) {
    ChangeRow log = MaterialChange(f, p.code, p.edi, r.name, r.date, danDate, before, r.price);
    log.chk = QStringLiteral("Y");
    Write_SelfcdChange(f, log);
}

void carryPair(form::TForm1& f, const Pair& p, const QString& danDate, const QString& rule) {
    QList<MaterialRow> rows;
    {
        Statement s(f.Query1, {QStringLiteral("SELECT * FROM yjaeryo"), QStringLiteral(" WHERE byj_code = :edi"),
                               QStringLiteral(" ORDER BY byj_date ASC")});
        s.bind(QStringLiteral(":edi"), p.edi);
        db::Query& q = s.open();
        for (q.first(); !q.eof(); q.next())
            rows << MaterialRow{q.str(QStringLiteral("byj_date")), q.str(QStringLiteral("byj_danga")),
                                q.str(QStringLiteral("byj_name"))};
    }
    for (const MaterialRow& r : rows) {
        if (NoListPrice(r.price, QStringLiteral("yjaeryo"), p.edi, r.date, p.code)) continue;
        if (PriceRowAt(f.qry_tmp, p.code, p.edi, r.date).found) {
            const bool zero = r.price == QLatin1String("0");
            QStringList lines{
                QStringLiteral("UPDATE selfcd, selfcd_danga SET bcd_danga = :danga%1")
                    .arg(zero ? QStringLiteral(", bcd_idanga = :danga") : QString()),
                QStringLiteral(" WHERE bcd_code = :code"), QStringLiteral("   AND bcd_edi = :edi"),
                QStringLiteral("   AND bcd_date = :date"), QStringLiteral("   AND bsc_code = bcd_code"),
                QStringLiteral("   AND bsc_edi = bcd_edi")};
            lines << UpdateFilter(f, Mark::NotEmpty);
            Statement s(f.adoQry, lines.join('\n'));
            s.bind(QStringLiteral(":danga"), r.price);
            s.bind(QStringLiteral(":code"), p.code).bind(QStringLiteral(":edi"), p.edi);
            s.bind(QStringLiteral(":date"), r.date);
            s.exec();
            continue;
        }
        const PriceRow e = EarlierPriceRow(f.qry_tmp, p.code, p.edi, r.date);
        if (r.price == e.danga) continue;
        const QString general =
            GeneralPrice(r.price, e.found, RowNumber(e.idanga, QStringLiteral("일반단가 ") + p.code + ' ' + e.date),
                         rule, f.SugaRate, NoEarlierRow::GeneralZero);
        // Logged before the row is inserted: a run stopped between the two leaves a log row
        // whose price row the next run inserts, never an unrecorded change.
        logNewPrice(f, p, r, danDate, e.danga);
        {
            Statement s(f.adoQry,
                        {QStringLiteral("INSERT INTO selfcd_danga (bcd_code, bcd_edi, bcd_date, bcd_mngrno, bcd_danga,"),
                         QStringLiteral(" bcd_idanga, bcd_outkum, bcd_jumsu, bcd_kind)"),
                         QStringLiteral(" VALUES (:code, :edi, :date, :mngrno, :danga, :idanga, '0', '0.00', '')")});
            s.bind(QStringLiteral(":code"), p.code).bind(QStringLiteral(":edi"), p.edi);
            s.bind(QStringLiteral(":date"), r.date).bind(QStringLiteral(":mngrno"), TextValue(f.MngrNo));
            s.bind(QStringLiteral(":danga"), r.price).bind(QStringLiteral(":idanga"), general);
            s.exec();
        }
    }
}

// ---- The carrying in a few statements ------------------------------------------------------
//
// The per-row rule sends two to four statements for each list row. Where every row is plainly
// clean the same result comes from a few reads, the rule played through in memory and the price
// rows written in batches; the change log is written row by row in the rule's order, as the
// rule writes it. Anything the rule would report or stop at (a list row without a price, a
// number that is not whole, a rate the rule cannot use, a statement the server refuses), and
// anything that could tell the two apart (triggers on the own-code tables, own codes that differ
// only in case, two list rows or two price rows at one date) leaves the whole pass to the
// per-row rule, with nothing written.

struct PerRow {};   // the per-row rule takes the pass

constexpr qsizetype kChunk = 256;   // pairs read at a time

struct Priced {
    QByteArray key;   // the date as the server orders it
    QString date, danga, idanga;
    bool stored = false;                           // there before the pass
    bool wholeDanga = false, wholeIdanga = false;  // stored as whole numbers
};

struct Listed {
    QByteArray key;
    MaterialRow row;
};

QByteArray pairKey(const QString& code, const QString& edi) { return ServerFolded(code) + '\0' + ServerFolded(edi); }

db::Query& openRows(db::Query& q, const QStringList& lines) {
    q.close();
    q.clear();
    q.add(lines.join('\n'));
    q.open();
    q.first();
    return q;
}

// The visited pairs in order, once each; codes differing only in case leave it to the server
// which of them the grouping keeps.
QList<Pair> distinctPairs(form::TForm1& f, bool kCodes) {
    db::Query q(&f.Db2002);
    openRows(q, QStringList{QStringLiteral("SELECT bsc_code, bsc_edi FROM selfcd")}
                    << pairFilter(f, kCodes) << QStringLiteral(" ORDER BY bsc_code, bsc_edi"));
    QList<Pair> out;
    QByteArray last;
    for (; !q.eof(); q.next()) {
        const Pair p{q.str(QStringLiteral("bsc_code")), q.str(QStringLiteral("bsc_edi"))};
        const QByteArray key = pairKey(p.code, p.edi);
        if (!out.isEmpty() && key <= last) {
            if (key == last && p.code == out.last().code && p.edi == out.last().edi) continue;
            throw PerRow{};
        }
        last = key;
        out << p;
    }
    return out;
}

// A statement whose text names a chunk's codes (or claim codes) where "%IN%" stands.
db::Query& openChunk(Statement& s, const QString& text, const QList<Pair>& chunk, bool edi) {
    QStringList marks;
    for (int i = 0; i < chunk.size(); ++i) marks << QStringLiteral(":v%1").arg(i);
    s.query().clear();
    s.query().add(QString(text).replace(QStringLiteral("%IN%"), marks.join(QStringLiteral(", "))));
    for (int i = 0; i < chunk.size(); ++i) s.bind(QStringLiteral(":v%1").arg(i), edi ? chunk[i].edi : chunk[i].code);
    db::Query& q = s.open();
    q.first();
    return q;
}

// The pairs of a chunk whose price rows the per-row update reaches: a marked own-code row of the pair.
QSet<QByteArray> updatablePairs(form::TForm1& f, const QList<Pair>& chunk) {
    QStringList lines{QStringLiteral("SELECT bsc_code, bsc_edi FROM selfcd WHERE bsc_code IN (%IN%)")};
    lines << UpdateFilter(f, Mark::NotEmpty);
    db::Query q(&f.Db2002);
    Statement s(q, QString());
    db::Query& rows = openChunk(s, lines.join('\n'), chunk, false);
    QSet<QByteArray> out;
    for (; !rows.eof(); rows.next())
        out.insert(pairKey(rows.str(QStringLiteral("bsc_code")), rows.str(QStringLiteral("bsc_edi"))));
    return out;
}

// The list rows of a chunk's claim codes by claim code, each in date order.
QHash<QByteArray, QList<Listed>> listedRows(form::TForm1& f, const QList<Pair>& chunk) {
    db::Query q(&f.Db2002);
    Statement s(q, QString());
    db::Query& rows = openChunk(s,
                                QStringLiteral("SELECT byj_code, byj_date, byj_danga, byj_name FROM yjaeryo\n"
                                               " WHERE byj_code IN (%IN%)\n ORDER BY byj_code, byj_date"),
                                chunk, true);
    QHash<QByteArray, QList<Listed>> out;
    for (; !rows.eof(); rows.next()) {
        const MaterialRow r{rows.str(QStringLiteral("byj_date")), rows.str(QStringLiteral("byj_danga")),
                            rows.str(QStringLiteral("byj_name"))};
        QList<Listed>& listed = out[ServerFolded(rows.str(QStringLiteral("byj_code")))];
        const QByteArray key = ServerFolded(r.date);
        if (!listed.isEmpty() && !(listed.last().key < key)) throw PerRow{};
        listed << Listed{key, r};
    }
    return out;
}

// The price rows of a chunk's codes by pair, each in date order.
QHash<QByteArray, QList<Priced>> pricedRows(form::TForm1& f, const QList<Pair>& chunk) {
    db::Query q(&f.Db2002);
    Statement s(q, QString());
    db::Query& rows =
        openChunk(s,
                  QStringLiteral("SELECT bcd_code, bcd_edi, bcd_date, bcd_danga, bcd_idanga FROM selfcd_danga\n"
                                 " WHERE bcd_code IN (%IN%)\n ORDER BY bcd_code, bcd_edi, bcd_date"),
                  chunk, false);
    QHash<QByteArray, QList<Priced>> out;
    for (; !rows.eof(); rows.next()) {
        const QVariant danga = rows.field(QStringLiteral("bcd_danga")), idanga = rows.field(QStringLiteral("bcd_idanga"));
        Priced r{{}, rows.str(QStringLiteral("bcd_date")), danga.toString(), idanga.toString(), true,
                 StoredWhole(danga), StoredWhole(idanga)};
        r.key = ServerFolded(r.date);
        QList<Priced>& priced = out[pairKey(rows.str(QStringLiteral("bcd_code")), rows.str(QStringLiteral("bcd_edi")))];
        // Two rows at one date: which one the rule finds is the server's choice.
        if (!priced.isEmpty() && !(priced.last().key < r.key)) throw PerRow{};
        priced << r;
    }
    return out;
}

class Batches {
public:
    explicit Batches(form::TForm1& f) : f_(f) {}

    void insert(const Pair& p, const MaterialRow& r, const QString& general) {
        inserts_.add({p.code, p.edi, r.date, r.price, general, QStringLiteral("0.00")});
    }
    void setPrice(const Pair& p, const QString& date, const QString& price) {
        prices_ << QVariantList{p.code, p.edi, date, price};
        if (prices_.size() == kBatch) flushPrices();
    }
    void setGeneral(const Pair& p, const QString& date, const QString& price) {
        generals_ << QVariantList{p.code, p.edi, date, price};
        if (generals_.size() == kBatch) flushGenerals();
    }
    void flush() {
        inserts_.flush();
        flushPrices();
        flushGenerals();
    }

private:
    void flushPrices() { update(QStringLiteral("bcd_danga"), prices_); }
    void flushGenerals() { update(QStringLiteral("bcd_idanga"), generals_); }
    void update(const QString& column, QList<QVariantList>& rows) {
        UpdateRows(f_.adoQry, QStringLiteral("selfcd_danga"), column,
                   {QStringLiteral("bcd_code"), QStringLiteral("bcd_edi"), QStringLiteral("bcd_date")}, rows);
        rows.clear();
    }

    static constexpr int kBatch = 64;
    form::TForm1& f_;
    PriceRowInserts inserts_{f_};
    QList<QVariantList> prices_, generals_;
};

// The rule played through for one pair on its price rows as they stand.
void carryInMemory(form::TForm1& f, const Pair& p, const QList<Listed>& listed, QList<Priced>& model, bool updatable,
                   const QString& danDate, const QString& rule, Batches& out) {
    for (const Listed& l : listed) {
        const MaterialRow& r = l.row;
        // A list row without a price is reported by the per-row rule; a price that is not a
        // plain whole number would not read back as written.
        if (!PlainWhole(r.price) || NegativePrice(r.price)) throw PerRow{};
        auto at = std::lower_bound(model.begin(), model.end(), l.key,
                                   [](const Priced& m, const QByteArray& k) { return m.key < k; });
        if (at != model.end() && at->key == l.key) {
            if (!updatable) continue;
            if (!at->stored) throw PerRow{};
            // A row that holds the price already as a whole number reads the same without the write.
            if (!(at->wholeDanga && at->danga == r.price)) out.setPrice(p, at->date, r.price);
            at->danga = r.price;
            at->wholeDanga = true;
            if (r.price == QLatin1String("0")) {
                if (!(at->wholeIdanga && at->idanga == r.price)) out.setGeneral(p, at->date, r.price);
                at->idanga = r.price;
                at->wholeIdanga = true;
            }
            continue;
        }
        const Priced* e = at == model.begin() ? nullptr : &*(at - 1);
        const QString before = e ? e->danga : QString();
        if (r.price == before) continue;
        QString general;
        try {
            general = GeneralPrice(
                r.price, e != nullptr,
                RowNumber(e ? e->idanga : QString(), QStringLiteral("일반단가 ") + p.code + ' ' + (e ? e->date : QString())),
                rule, f.SugaRate, NoEarlierRow::GeneralZero);
        } catch (const form::RunError&) {
            throw PerRow{};   // a number the rule cannot read: the per-row rule reports it
        }
        if (!PlainWhole(general)) throw PerRow{};
        // A log row the writer cannot write ends the run as it ends the per-row rule's, at the
        // same row: the log rows go in the rule's order and read nothing the price rows change.
        // The rule wrote the price rows held in the batches before it: one of them refused
        // stops the rule first.
        try {
            logNewPrice(f, p, r, danDate, before);
        } catch (const form::RunError&) {
            try {
                out.flush();
            } catch (const db::Error& e) {
                if (db::isRefusal(e)) throw PerRow{};
            }
            throw;
        }
        out.insert(p, r, general);
        model.insert(at, Priced{l.key, r.date, r.price, general, false, true, true});
    }
}

// Answers the number of pairs visited, or -1, having left the database as it was, when the
// per-row rule must do the work.
qsizetype carryInBatches(form::TForm1& f, bool kCodes, const QString& danDate) {
    db::Transaction tx(f.Db2002);   // nothing of it stays unless all of it went through
    qsizetype visited = 0;
    try {
        if (OwnCodeTriggers(f)) return -1;
        const QString rule = RuleInForce(f);
        const QList<Pair> pairs = distinctPairs(f, kCodes);
        Batches out(f);
        // A chunk of pairs at a time, so that the memory held stays that of a chunk.
        for (qsizetype from = 0; from < pairs.size(); from += kChunk) {
            const QList<Pair> chunk = pairs.mid(from, kChunk);
            const QSet<QByteArray> updatable = updatablePairs(f, chunk);
            const QHash<QByteArray, QList<Listed>> listed = listedRows(f, chunk);
            QHash<QByteArray, QList<Priced>> priced = pricedRows(f, chunk);
            for (const Pair& p : chunk) {
                const QByteArray key = pairKey(p.code, p.edi);
                carryInMemory(f, p, listed.value(ServerFolded(p.edi)), priced[key], updatable.contains(key), danDate,
                              rule, out);
            }
        }
        out.flush();
        visited = pairs.size();
    } catch (const PerRow&) {
        return -1;
    } catch (const db::Error& e) {
        if (!db::isRefusal(e)) throw;
        return -1;   // the per-row rule meets the refusal in its own order
    }
    tx.commit();
    return visited;
}

void carry(form::TForm1& f, bool kCodes, const QString& danDate) {
    const qsizetype visited = carryInBatches(f, kCodes, danDate);
    if (visited >= 0) {
        f.g.setProgress(0);
        f.g.setMax(int(visited));
        for (qsizetype i = 0; i < visited; ++i) {
            f.g.addProgress(1);
            f.g_Danchg.addProgress(1);
            f.gg_Tool.addProgress(1);
        }
        return;
    }
    const QList<Pair> pairs = materialPairs(f, kCodes);
    const QString rule = RuleInForce(f);
    f.g.setProgress(0);
    f.g.setMax(int(pairs.size()));
    for (const Pair& p : pairs) {
        carryPair(f, p, danDate, rule);
        f.g.addProgress(1);
        f.g_Danchg.addProgress(1);
        f.gg_Tool.addProgress(1);
    }
}

// The price rows of the own material codes: `columns` of selfcd and selfcd_danga, in `order`.
QString ownPriceRows(form::TForm1& f, const QString& columns, const QString& order) {
    QStringList lines{QStringLiteral("SELECT %1 FROM selfcd, selfcd_danga").arg(columns)};
    lines << OwnCodeFilter(f, "5", Mark::Any);
    lines << QStringLiteral("   AND bsc_code = bcd_code") << QStringLiteral("   AND bsc_edi = bcd_edi")
          << QStringLiteral("   AND bsc_mngrno = bcd_mngrno") << QStringLiteral(" ORDER BY ") + order;
    return lines.join('\n');
}

// The upper limits worked out in memory from two reads and written where they change, a batch
// of rows a statement. A list price that is not a plain whole number, a statement the server
// refuses, or triggers on the price rows leave the pass to the per-row walk, with nothing written.
bool upperLimitsInBatches(form::TForm1& f, bool showCodes) {
    struct Listed {
        QByteArray key;   // the date as the server orders it
        QString price;
    };
    db::Transaction tx(f.Db2002);
    try {
        if (OwnCodeTriggers(f)) return false;
        // The price rows by claim code and the list rows by code, walked side by side in the
        // server's order; an order this walk does not expect leaves the pass to the per-row walk.
        QStringList codes{QStringLiteral("SELECT bsc_edi FROM selfcd")};
        codes << OwnCodeFilter(f, "5", Mark::Any);
        db::Query list(&f.Db2002);
        list.add(QStringLiteral("SELECT byj_code, byj_date, byj_danga FROM yjaeryo"));
        list.add(QStringLiteral(" WHERE byj_code IN (") + codes.join('\n') + QLatin1Char(')'));
        list.add(QStringLiteral(" ORDER BY byj_code, byj_date"));
        list.open();
        list.first();
        Statement s(f.DqSelf, ownPriceRows(f, QStringLiteral("bsc_code, bsc_edi, bcd_date, bcd_maxdan"),
                                           QStringLiteral("bsc_edi")));
        db::Query& q = s.open();
        QList<QVariantList> writes;   // code, claim code, date, upper limit
        auto flush = [&] {
            UpdateRows(f.adoQry, QStringLiteral("selfcd_danga"), QStringLiteral("bcd_maxdan"),
                       {QStringLiteral("bcd_code"), QStringLiteral("bcd_edi"), QStringLiteral("bcd_date")}, writes);
            writes.clear();
        };
        QByteArray ediKey, listKey, lastKey;   // the claim code walked, the list's last code, the last own code
        QList<Listed> rows;                    // the list rows of the claim code walked
        bool first = true;
        QString last;
        for (q.first(); !q.eof(); q.next()) {
            const QString code = q.str(QStringLiteral("bsc_code")), edi = q.str(QStringLiteral("bsc_edi")),
                          date = q.str(QStringLiteral("bcd_date"));
            const QByteArray codeKey = ServerFolded(code) + '\0' + ServerFolded(edi);
            if (last.isNull() || lastKey < codeKey) {
                last = code;
                lastKey = codeKey;
            }
            const QByteArray key = ServerFolded(edi);
            if (first || key != ediKey) {
                if (!first && key < ediKey) return false;
                first = false;
                ediKey = key;
                rows.clear();
                for (; !list.eof(); list.next()) {
                    const QByteArray k = ServerFolded(list.str(QStringLiteral("byj_code")));
                    if (!listKey.isNull() && k < listKey) return false;
                    listKey = k;
                    if (ediKey < k) break;
                    if (k < ediKey) continue;   // a claim code none of these rows has
                    const Listed r{ServerFolded(list.str(QStringLiteral("byj_date"))), list.str(QStringLiteral("byj_danga"))};
                    if (!rows.isEmpty() && !(rows.last().key < r.key)) return false;
                    rows << r;
                }
            }
            if (rows.isEmpty()) continue;   // a claim code missing from the list keeps its upper limit
            // The list row valid at the row's date, else the first one after it.
            const QByteArray at = ServerFolded(date);
            auto after = std::upper_bound(rows.cbegin(), rows.cend(), at,
                                          [](const QByteArray& k, const Listed& r) { return k < r.key; });
            const Listed& valid = after == rows.cbegin() ? *after : *(after - 1);
            // Listed without a price, or below zero: the upper limit stays.
            if (valid.price.isEmpty() || NegativePrice(valid.price)) continue;
            if (!PlainWhole(valid.price)) return false;
            const QVariant held = q.field(QStringLiteral("bcd_maxdan"));
            if (StoredWhole(held) && held.toString() == valid.price) continue;   // it holds that already
            writes << QVariantList{code, edi, date, valid.price};
            if (writes.size() == 64) flush();
        }
        flush();
        if (showCodes && !last.isNull()) {
            f.statusBar().panels[1] = last;
            f.ProcessMessages();
        }
    } catch (const db::Error& e) {
        if (!db::isRefusal(e)) throw;
        return false;   // the per-row walk meets the refusal in its own order
    }
    tx.commit();
    return true;
}

// The upper limit of every material price row: the list price valid at the row's date; for a
// row dated before the whole list, its first price.
void upperLimits(form::TForm1& f, bool showCodes) {
    if (upperLimitsInBatches(f, showCodes)) return;
    struct Row {
        QString code, edi, date;
    };
    QList<Row> rows;
    {
        Statement s(f.DqSelf, ownPriceRows(f, QStringLiteral("bsc_code, bsc_edi, bcd_date"),
                                           QStringLiteral("bsc_code, bsc_edi")));
        db::Query& q = s.open();
        for (q.first(); !q.eof(); q.next())
            rows << Row{q.str(QStringLiteral("bsc_code")), q.str(QStringLiteral("bsc_edi")),
                        q.str(QStringLiteral("bcd_date"))};
    }
    for (const Row& r : rows) {
        if (showCodes) {
            f.statusBar().panels[1] = r.code;
            f.ProcessMessages();
        }
        QString price;
        bool found = false;
        for (const bool valid : {true, false}) {
            Statement s(f.Query1, valid ? std::initializer_list<QString>{
                                              QStringLiteral("SELECT TOP 1 byj_danga FROM yjaeryo"),
                                              QStringLiteral(" WHERE byj_code = :edi AND byj_date <= :date"),
                                              QStringLiteral(" ORDER BY byj_date DESC")}
                                        : std::initializer_list<QString>{
                                              QStringLiteral("SELECT TOP 1 byj_danga FROM yjaeryo"),
                                              QStringLiteral(" WHERE byj_code = :edi AND byj_date > :date"),
                                              QStringLiteral(" ORDER BY byj_date ASC")});
            s.bind(QStringLiteral(":edi"), r.edi).bind(QStringLiteral(":date"), r.date);
            db::Query& q = s.open();
            if (!q.eof()) {
                price = q.str(QStringLiteral("byj_danga"));
                found = true;
                break;
            }
        }
        // A claim code missing from the list, or listed without a price (or below zero), keeps
        // its upper limit.
        if (!found || price.isEmpty() || NegativePrice(price)) continue;
        Statement s(f.adoQry, {QStringLiteral("UPDATE selfcd_danga SET bcd_maxdan = :maxdan"),
                               QStringLiteral(" WHERE bcd_code = :code AND bcd_edi = :edi AND bcd_date = :date")});
        s.bind(QStringLiteral(":maxdan"), price);
        s.bind(QStringLiteral(":code"), r.code).bind(QStringLiteral(":edi"), r.edi).bind(QStringLiteral(":date"), r.date);
        s.exec();
    }
}


}  // namespace

const ListTable& YjaeryoTable() {
    static const ListTable t{"yjaeryo",
                             {
                                 {"byj_code", "varchar(10)", true},     {"byj_date", "char(8)", true},
                                 {"byj_hang", "char(2)", true},         {"byj_mok", "char(2)", true},
                                 {"byj_gubun1", "char(1)", true},       {"byj_gubun2", "char(1)", true},
                                 {"byj_name", "varchar(120)", true},    {"byj_danga", "integer", true},
                                 {"byj_office", "varchar(80)", false},  {"byj_standard", "varchar(80)", false},
                                 {"byj_unit", "varchar(15)", false},    {"byj_natural", "varchar(100)", false},
                                 {"byj_suupso", "varchar(40)", false},  {"byj_useend", "varchar(8)", false},
                                 {"byj_bo100", "varchar(1)", false},    {"byj_bigo", "varchar(50)", false},
                                 {"byj_replace", "varchar(10)", false},
                             },
                             {{"yjaeryo_idx1", "byj_name"}}};
    return t;
}

void Load_Yjaeryo(form::TForm1& f) {
    const QString box = f.edit(QStringLiteral("edt_Jaeryo")).text;
    const QString path = ListFile(box, FileTest::Trimmed);
    if (path.isEmpty()) {
        ListMissing(f, QStringLiteral("청구 재료대 파일이 없습니다.\r파일을 "), QStringLiteral("yjaeryo"), box,
                    QStringLiteral("yijaerye20*.dat"));
        return;
    }
    ShowStatus(f, QStringLiteral(" 청구 재료대 로드중..."));
    LoadListTable(f, YjaeryoTable(), path, QStringLiteral("청구재료대 로드오류\r\n"));
    ClearStatus(f);
}

void Put_YjaeryoRow(form::TForm1& f, const QStringList& values) {
    PutListRow(f.adoIns, YjaeryoTable(), values.mid(0, 15));
}

void Danchg_Jaeryo(form::TForm1& f) {
    db::Transaction tx(f.Db2002);   // all of the conversion or none of it
    try {
        const QString danDate = MaterialLogDate(f);
        // The log rows of an earlier run of this list stay; proposals of a preview of this list
        // go once the conversion has written its own rows.
        Prepare_SelfcdChange(f);
        carry(f, false, danDate);
        upperLimits(f, true);
        Delete_ProposedChanges(f, danDate, QStringLiteral("5"));
    } catch (...) {
        ClearStatus(f);
        throw;
    }
    tx.commit();
    ClearStatus(f);
}

void Danchg_JaeryoK(form::TForm1& f) {
    db::Transaction tx(f.Db2002);   // all of the conversion or none of it
    try {
        Prepare_SelfcdChange(f);
        carry(f, true, MaterialLogDate(f));
        upperLimits(f, false);
    } catch (...) {
        ClearStatus(f);
        throw;
    }
    tx.commit();
    ClearStatus(f);
}

}  // namespace prices
