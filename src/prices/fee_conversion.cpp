#include "prices/fee_conversion.h"

#include "db/error_class.h"
#include "form/form1.h"
#include "form/run_memory.h"
#include "form/task_frame.h"
#include "prices/batch_writes.h"
#include "prices/key_pages.h"
#include "prices/own_code_prices.h"
#include "prices/price_lists.h"

#include <QHash>
#include <algorithm>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace prices {

using form::Statement;

namespace {

struct Pair {
    QString code, edi;
};


QString feeList(const form::TForm1& f) {
    return f.HosJong == QLatin1String("1") ? QStringLiteral("ysuga") : QStringLiteral("ysuga2");
}

QList<Pair> readPairs(db::Query& q) {
    QList<Pair> out;
    for (q.first(); !q.eof(); q.next()) out << Pair{q.str(QStringLiteral("bsc_code")), q.str(QStringLiteral("bsc_edi"))};
    return out;
}

// The own fee codes of one claim code, or of every claim code when `edi` is null.
QList<Pair> feePairs(form::TForm1& f, const QString* edi) {
    QStringList lines{QStringLiteral("SELECT bsc_code, bsc_edi FROM selfcd")};
    if (!edi) {
        lines << OwnCodeFilter(f, "1", Mark::Any);
    } else {
        lines << QStringLiteral(" WHERE bsc_gubun2 = '1' ") << QStringLiteral("   AND bsc_edi = :edi");
        lines << UpdateFilter(f, Mark::Any);
    }
    lines << QStringLiteral(" GROUP BY bsc_code, bsc_edi") << QStringLiteral(" ORDER BY bsc_code, bsc_edi");
    Statement s(f.DqSelf, lines.join('\n'));
    if (edi) s.bind(QStringLiteral(":edi"), *edi);
    return readPairs(s.open());
}

struct FeeRow {
    QString date, price, name, score;
};

void convertPair(form::TForm1& f, const Pair& p) {
    f.caption = p.code;
    QList<FeeRow> rows;
    {
        Statement s(f.Query1, {QStringLiteral("SELECT * FROM ") + feeList(f), QStringLiteral(" WHERE bys_code = :edi"),
                               QStringLiteral(" ORDER BY bys_date ASC")});
        s.bind(QStringLiteral(":edi"), p.edi);
        db::Query& q = s.open();
        for (q.first(); !q.eof(); q.next())
            rows << FeeRow{q.str(QStringLiteral("bys_date")), q.str(QStringLiteral("bys_danga")),
                           q.str(QStringLiteral("bys_name")), q.str(QStringLiteral("bys_gajum"))};
    }
    const QString rule = RuleInForce(f);
    for (const FeeRow& r : rows) {
        if (NoListPrice(r.price, feeList(f), p.edi, r.date, p.code)) continue;
        if (PriceRowAt(f.qry_tmp, p.code, p.edi, r.date).found) {
            {
                QStringList lines{QStringLiteral("UPDATE selfcd SET bsc_name = :name"),
                                  QStringLiteral(" WHERE bsc_code = :code"), QStringLiteral("   AND bsc_edi = :edi")};
                lines << UpdateFilter(f, Mark::Any);
                Statement s(f.adoQry, lines.join('\n'));
                s.bind(QStringLiteral(":name"), TextValue(r.name));
                s.bind(QStringLiteral(":code"), p.code).bind(QStringLiteral(":edi"), p.edi);
                s.exec();
            }
            Statement s(f.adoQry, {QStringLiteral("UPDATE selfcd_danga SET bcd_danga = :danga"),
                                   QStringLiteral(" WHERE bcd_code = :code AND bcd_edi = :edi AND bcd_date = :date")});
            s.bind(QStringLiteral(":danga"), r.price);
            s.bind(QStringLiteral(":code"), p.code).bind(QStringLiteral(":edi"), p.edi);
            s.bind(QStringLiteral(":date"), r.date);
            s.exec();
            continue;
        }
        const PriceRow e = EarlierPriceRow(f.qry_tmp, p.code, p.edi, r.date);
        if (r.price == e.danga) continue;   // the price does not change at this date
        const QString general =
            GeneralPrice(r.price, e.found, RowNumber(e.idanga, QStringLiteral("일반단가 ") + p.code + ' ' + e.date),
                         rule, f.SugaRate, NoEarlierRow::GeneralZero);
        Statement s(f.adoQry,
                    {QStringLiteral("INSERT INTO selfcd_danga (bcd_code, bcd_edi, bcd_date, bcd_mngrno, bcd_danga,"),
                     QStringLiteral(" bcd_idanga, bcd_outkum, bcd_jumsu, bcd_kind)"),
                     QStringLiteral(" VALUES (:code, :edi, :date, :mngrno, :danga, :idanga, '0', :jumsu, '')")});
        s.bind(QStringLiteral(":code"), p.code).bind(QStringLiteral(":edi"), p.edi);
        s.bind(QStringLiteral(":date"), r.date).bind(QStringLiteral(":mngrno"), TextValue(f.MngrNo));
        s.bind(QStringLiteral(":danga"), r.price).bind(QStringLiteral(":idanga"), general);
        s.bind(QStringLiteral(":jumsu"), r.score.isEmpty() ? QVariant() : QVariant(r.score));
        s.exec();
    }
}

// The fee conversions update the gauges as they go without processing window messages.
void stepGauges(form::TForm1& f) {
    f.g.addProgress(1);
    f.g_Danchg.addProgress(1);
    f.gg_Tool.addProgress(1);
}


// ---- The conversion in a few statements ----------------------------------------------------
//
// The per-row rule sends four to six statements for each list row. Where every row is plainly
// clean the same result comes from two reads, the rule played through in memory and the writes
// in batches: the new price rows, the prices at list dates that change, the names. Anything the
// rule would report or stop at (a list row without a price, a number that is not whole, a rate
// the rule cannot use, a statement the server refuses), and anything that could tell the two
// apart (triggers on the own-code tables, own codes that differ only in case, two price rows at
// one date), leaves the whole conversion to the per-row rule, with nothing written.

struct PerRow {};   // the per-row rule takes the conversion

struct ModelRow {
    QByteArray key;   // the date as the server orders it
    QString danga, idanga;
    bool stored = false;     // there before the conversion
    bool wholeDanga = false; // its price is stored as a whole number
};

struct ListRow {
    QString date, price, name, score;
    QByteArray key;
};

// The visited own codes' conditions, each a line starting with "   AND".
QStringList visitedCodes(form::TForm1& f, bool incremental) {
    if (!incremental) return OwnCodeFilter(f, "1", Mark::Any, false);
    QStringList lines{QStringLiteral("   AND bsc_gubun2 = '1' "),
                      QStringLiteral("   AND bsc_edi IN (SELECT bys_code FROM %1_tmp)").arg(feeList(f))};
    return lines << UpdateFilter(f, Mark::Any);
}

QStringList withWhere(QStringList lines) {
    lines[0].replace(0, 6, QStringLiteral(" WHERE"));
    return lines;
}

// How often each claim code of the incremental list is visited, once for each of its rows, by
// its folded text. The texts lie in one buffer, each code a few bytes besides: a large list's
// codes held one by one, each in a table of its own, were a peak of the run's memory.
class Visits {
public:
    void add(const QByteArray& folded) {
        ++rows;
        if (!entries_.empty() && text(entries_.back()) == folded) {
            ++entries_.back().count;
            return;
        }
        entries_.push_back({quint32(texts_.size()), quint32(folded.size()), 1, int(entries_.size())});
        texts_.append(folded);
    }

    // After the last row. The list's order folds alike codes together, but on a server that
    // orders by the bytes a code may come again.
    void finish() {
        auto less = [this](const Entry& a, const Entry& b) { return text(a) < text(b); };
        auto notLess = [&](const Entry& a, const Entry& b) { return !less(a, b); };
        if (std::adjacent_find(entries_.begin(), entries_.end(), notLess) == entries_.end()) return;
        std::sort(entries_.begin(), entries_.end(), less);
        size_t kept = 0;
        for (const Entry& e : entries_) {
            if (kept > 0 && text(entries_[kept - 1]) == text(e)) {
                entries_[kept - 1].count += e.count;
                entries_[kept - 1].last = std::max(entries_[kept - 1].last, e.last);
            } else {
                entries_[kept++] = e;
            }
        }
        entries_.resize(kept);
    }

    // The code's visits (0 for a code of no row) and the place of its last row among the runs of
    // alike codes the list gave.
    struct Found {
        int count = 0, last = -1;
    };
    Found find(const QByteArray& folded) const {
        auto at = std::lower_bound(entries_.begin(), entries_.end(), folded,
                                   [this](const Entry& e, const QByteArray& k) { return text(e) < k; });
        if (at == entries_.end() || text(*at) != folded) return {};
        return {at->count, at->last};
    }

    int rows = 0;

private:
    struct Entry {
        quint32 at, size;
        int count, last;
    };
    QByteArrayView text(const Entry& e) const { return QByteArrayView(texts_.constData() + e.at, e.size); }

    QByteArray texts_;
    std::vector<Entry> entries_;
};

// Own-code rows a page of the reads: a hospital's fee codes take a few pages, each a few
// megabytes; a clinic's codes bring a price history of two dozen rows each, so that a page
// of 4,096 codes held several times what a small site's whole read holds.
int pageRows = 1024;

class SetBased {
public:
    SetBased(form::TForm1& f, bool incremental)
        : f_(f), incremental_(incremental), filter_(visitedCodes(f, incremental)) {}

    // `visits` holds how often each claim code is visited (incremental form), null for once.
    // Answers false, having left the database as it was, when the per-row rule must do the work.
    bool run(const Visits* visits) {
        db::Transaction tx(f_.Db2002);   // nothing of it stays unless all of it went through
        try {
            if (OwnCodeTriggers(f_)) return false;
            if (incremental_) {
                while (readVisited()) walk(visits);
            } else {
                while (readPage()) walk(visits);
            }
            flushInserts();
            flushPrices();
            flushNames();
        } catch (const PerRow&) {
            return false;
        } catch (const db::Error& e) {
            if (!db::isRefusal(e)) throw;
            return false;   // the per-row rule meets the refusal in its own order
        } catch (const form::RunError&) {
            return false;   // a number the rule cannot read: the per-row rule reports it
        }
        tx.commit();
        return true;
    }

    int pairs = 0;          // the own codes visited, each code with its claim code once
    QString lastCode;       // the code visited last, in the order of own codes
    // Incremental form: the last own code (in the order of own codes) of the claim code of the
    // last incremental row among those visited; empty when none is.
    QString lastCodeOfLastRow;

private:
    // `low`, `high`: the keys of keyBounds' conditions in `lines`, if any.
    static void openRows(db::Query& q, const QStringList& lines, const QStringList& low = {},
                         const QStringList& high = {}) {
        q.close();
        q.clear();
        q.add(lines.join('\n'));
        bindKeyBounds(q, low, high);
        q.open();
    }

    // The visited own codes with their list rows (a code without any once, with no date), and
    // their price rows; a code with several validity rows comes once for each. The reads give
    // the columns of kCode ... kPriceEdi, list rows with part 0, price rows with part 1.
    //
    // The incremental form visits a small part of the own codes, a page at a time: one read a
    // page gives the next `pageRows` own-code rows it visits after the last code walked, in the
    // order of their keys (found once, a table named twice in a WITH being read once, through
    // the index of own codes from where the last page ended), each code's list rows then its
    // price rows. Not all at once: a site whose incremental lists grow with it held every
    // visited code's rows at once, the automatic role's peak memory. Nor a read of the page's
    // keys first: that walked the index of own codes twice a page. A full page may end inside a
    // code's rows; the walk leaves its last code to the next page, which reads it whole. The
    // whole form takes most of the own codes: two reads a page (readPage), each ordered by the
    // index without a sort. False after the last page.
    bool readVisited() {
        if (visitedDone_) return false;
        // The pages after the first read only the price rows the rule can meet where the codes
        // walked so far held more than two price rows each.
        // The first page is a small one: it tells whether they do at little cost.
        if (!sinceEarlier_) sinceEarlier_ = codesWalked_ > 0 && priceRowsRead_ > 2 * codesWalked_;
        const int top = codesWalked_ > 0 ? pageRows : std::min(pageRows, 128);
        openRows(list_, visitedRead(top, keyBounds(kKeyColumns, !walkedKey_.isEmpty(), false)), walkedKey_);
        prices_ = &list_;
        pageFull_ = !list_.eof() && list_.fieldAt(kVisited).toInt() >= top;
        visitedDone_ = !pageFull_;
        return !list_.eof();
    }

    // The read of the next page of visited codes (`top` own-code rows) after the key `bounds`
    // names, if any; each row gives how many own-code rows the page took. With `sinceEarlier_`, of a code's price rows
    // only those the rule can meet: from its earlier price row of its first list date on. That
    // costs two look-ups a code, and pays where codes hold a price history (a clinic's two dozen
    // older rows of each code were most of what the read and the walk went through).
    QStringList visitedRead(int top, const QStringList& bounds) const {
        const QString count = QStringLiteral(", (SELECT COUNT(*) FROM visited) AS n");
        const QString since =
            !sinceEarlier_ ? QString()
                           : QStringLiteral(", (SELECT MAX(x.bcd_date) FROM selfcd_danga x WHERE x.bcd_code = selfcd.bsc_code"
                                            " AND x.bcd_edi = selfcd.bsc_edi AND x.bcd_date <"
                                            " (SELECT MIN(y.bys_date) FROM %1 y WHERE y.bys_code = selfcd.bsc_edi)) AS since")
                                 .arg(feeList(f_));
        return QStringList{QStringLiteral("WITH visited AS (SELECT TOP %1 bsc_code, bsc_edi%2 FROM selfcd")
                               .arg(top)
                               .arg(since)}
               << withWhere(filter_) + bounds << QStringLiteral(" ORDER BY bsc_code, bsc_edi)")
               << listRows() + count + QStringLiteral(" FROM visited") + listJoin() << QStringLiteral(" UNION ALL")
               << priceRows() + count + QStringLiteral(" FROM visited, selfcd_danga") + priceJoin() +
                      (sinceEarlier_ ? QStringLiteral(" AND bcd_date >= COALESCE(since, '')") : QString())
               << QStringLiteral(" ORDER BY 1, 2, 3, 4");
    }

    QString listRows() const {
        return QStringLiteral("SELECT bsc_code, bsc_edi, 0 AS part, bys_date AS d, bys_danga AS a,"
                              " bys_name AS b, bys_gajum AS c, NULL AS pc, NULL AS pe");
    }
    QString listJoin() const {
        return QStringLiteral(" LEFT OUTER JOIN ") + feeList(f_) + QStringLiteral(" ON bys_code = bsc_edi");
    }
    static QString priceRows() {
        return QStringLiteral("SELECT bsc_code, bsc_edi, 1, bcd_date, bcd_danga, bcd_idanga, NULL, bcd_code, bcd_edi");
    }
    static QString priceJoin() { return QStringLiteral(" WHERE bcd_code = bsc_code AND bcd_edi = bsc_edi"); }

    // The whole form reads the own codes a page at a time: the rows of a site's every own code
    // held at once were the conversion's peak memory, growing with the site. A page is the next
    // `pageRows` list rows of the own codes after the last code walked (a code without any
    // counts one), in the order of their keys, then the price rows of the codes up to the last
    // whole code among them; each read is ordered by the index without a sort. A full page may
    // end inside a code's list rows: the walk leaves its last code to the next page. The walk
    // writes only rows of the codes it has read, so a later page reads what it would have read
    // at first. False after the last page.
    bool readPage() {
        if (visitedDone_) return false;
        const QStringList low = walkedKey_;
        openRows(list_, QStringList{QStringLiteral("SELECT TOP %1 ").arg(pageRows) + listRows().mid(7) +
                                    QStringLiteral(" FROM selfcd") + listJoin()} +
                            withWhere(filter_) + keyBounds(kKeyColumns, !low.isEmpty(), false)
                        << QStringLiteral(" ORDER BY bsc_code, bsc_edi, bys_date"),
                 low);
        pageFull_ = list_.recordCount() >= pageRows;
        visitedDone_ = !pageFull_;
        if (list_.eof()) return false;
        // The page's codes whose list rows it holds whole: up to the one before its last, when full.
        QStringList high;
        if (pageFull_) {
            QString code, edi;
            for (list_.first(); !list_.eof(); list_.next()) {
                const QString c = text(list_, kCode), e = text(list_, kEdi);
                if (!ServerEqual(c, code) || !ServerEqual(e, edi)) {
                    if (!code.isNull()) high = {code, edi};
                    code = c;
                    edi = e;
                }
            }
            if (high.isEmpty()) throw PerRow{};   // one code's rows only: it would come again for ever
        }
        openRows(ownPrices_, QStringList{priceRows() + QStringLiteral(" FROM selfcd, selfcd_danga") + priceJoin()} +
                                 filter_ + keyBounds(kKeyColumns, !low.isEmpty(), !high.isEmpty())
                                 << QStringLiteral(" ORDER BY bsc_code, bsc_edi, bcd_date"),
                 low, high);
        prices_ = &ownPrices_;
        return true;
    }

    // The columns of the reads, in the order they are selected.
    enum { kCode, kEdi, kPart, kDate, kListPrice, kListName, kListScore, kPriceCode, kPriceEdi, kVisited };
    enum { kListDate = kDate, kPriceDate = kDate, kPriceDanga = kListPrice, kPriceIdanga = kListName };

    // Whether the current row is a list row (part 0) or a price row; each of two reads holds
    // only its own.
    bool isPart(const db::Query& q, int part) const {
        return prices_ != &list_ || q.fieldAt(kPart).toInt() == part;
    }

    static QString text(const db::Query& q, int column) { return q.fieldAt(column).toString(); }

    // Whether the current row is of the own code `code` and claim code `edi` as the server
    // compares them; `exact` tells whether its texts are these themselves. Most rows are.
    static bool samePair(const db::Query& q, const QString& code, const QString& edi, bool& exact) {
        const QString c = text(q, kCode);
        const bool exactCode = c == code;
        if (!exactCode && !ServerEqual(c, code)) return false;
        const QString e = text(q, kEdi);
        exact = exactCode && e == edi;
        return exact || ServerEqual(e, edi);
    }

    // The own codes in order, each with its list rows and its price rows, the rule played
    // through as often as the code is visited.
    void walk(const Visits* visits) {
        const QString rule = RuleInForce(f_);
        list_.first();
        prices_->first();
        bool walkedInPage = false;
        while (!list_.eof()) {
            if (!isPart(list_, 0)) throw PerRow{};   // price rows of no own code read
            const QString code = text(list_, kCode), edi = text(list_, kEdi);
            const QList<ListRow> rows = listRows(code, edi);
            QList<ModelRow> model = priceRows(code, edi);
            if (pageFull_ && list_.eof()) {
                // The full page's last code may have rows beyond it: the next page reads it
                // whole, after the code walked before it. A page of one code's rows only
                // would come again for ever.
                if (!walkedInPage) throw PerRow{};
                break;
            }
            walkedInPage = true;
            walkedKey_ = {code, edi};
            ++codesWalked_;
            priceRowsRead_ += model.size();
            const Visits::Found found = visits ? visits->find(ServerFolded(edi)) : Visits::Found{1, -1};
            const int times = found.count;
            if (times < 1) throw PerRow{};
            QString name;
            bool named = false;
            for (int v = 0; v < times; ++v) {
                for (const ListRow& r : rows) {
                    auto at = std::lower_bound(model.begin(), model.end(), r.key,
                                               [](const ModelRow& m, const QByteArray& k) { return m.key < k; });
                    if (at != model.end() && at->key == r.key) {
                        name = r.name;
                        named = true;
                        // Written also when equal; a row that holds the price already as a
                        // whole number reads the same without the write.
                        if (at->stored && !(at->wholeDanga && at->danga == r.price)) addPrice(code, edi, r);
                        at->danga = r.price;
                        at->wholeDanga = true;
                        continue;
                    }
                    const ModelRow* e = at == model.begin() ? nullptr : &*(at - 1);
                    if (r.price == (e ? e->danga : QString())) continue;
                    const QString general =
                        GeneralPrice(r.price, e != nullptr, e ? RowNumber(e->idanga, QStringLiteral("일반단가")) : 0,
                                     rule, f_.SugaRate, NoEarlierRow::GeneralZero);
                    if (!PlainWhole(general)) throw PerRow{};
                    addInsert(code, edi, r, general);
                    model.insert(at, ModelRow{r.key, r.price, general, false, true});
                }
            }
            if (named) addName(code, edi, name);
            ++pairs;
            lastCode = code;
            if (visits && found.last >= lastRow_) {
                lastRow_ = found.last;
                lastCodeOfLastRow = code;
            }
        }
        // A price row no own code took: the server ordered them otherwise than this walk expects.
        if (!prices_->eof()) throw PerRow{};
    }

    QList<ListRow> listRows(const QString& code, const QString& edi) {
        QList<ListRow> rows;
        bool none = false;   // the code has no list row
        for (; !list_.eof(); list_.next()) {
            bool exact = false;
            if (!samePair(list_, code, edi, exact) || !isPart(list_, 0)) break;
            // Codes that differ only in case leave it to the server which of them the rule writes.
            if (!exact) throw PerRow{};
            const QVariant date = list_.fieldAt(kListDate);
            if (date.isNull()) {
                if (!rows.isEmpty()) throw PerRow{};
                none = true;
                continue;
            }
            if (none) throw PerRow{};
            ListRow r{date.toString(), text(list_, kListPrice), text(list_, kListName), text(list_, kListScore), {}};
            r.key = ServerFolded(r.date);
            if (!rows.isEmpty() && !(rows.last().key < r.key)) {
                // The same list row again, met through another validity row of the code.
                const ListRow& p = rows.last();
                if (p.key != r.key || p.date != r.date || p.price != r.price || p.name != r.name || p.score != r.score)
                    throw PerRow{};
                continue;
            }
            // A list row without a price is reported by the per-row rule; a price that is not a
            // plain whole number would not read back as written.
            if (!PlainWhole(r.price) || NegativePrice(r.price)) throw PerRow{};
            rows << r;
        }
        return rows;
    }

    QList<ModelRow> priceRows(const QString& ownCode, const QString& ownEdi) {
        QList<ModelRow> rows;
        QString code, edi, date;   // the row last taken
        db::Query& q = *prices_;
        for (; !q.eof(); q.next()) {
            bool exact = false;
            if (!samePair(q, ownCode, ownEdi, exact) || !isPart(q, 1)) break;
            const QString c = text(q, kPriceCode), e = text(q, kPriceEdi), d = text(q, kPriceDate);
            const QVariant danga = q.fieldAt(kPriceDanga);
            ModelRow r{ServerFolded(d), danga.toString(), text(q, kPriceIdanga), true, StoredWhole(danga)};
            if (!rows.isEmpty() && !(rows.last().key < r.key)) {
                // The same price row again, met through another validity row of the code.
                if (c == code && e == edi && d == date) continue;
                // Two rows at one date: which one is the earlier row is the server's choice.
                throw PerRow{};
            }
            code = c;
            edi = e;
            date = d;
            rows << r;
        }
        return rows;
    }

    struct Write {
        QString code, edi, date, price, general, score;
    };

    void addInsert(const QString& code, const QString& edi, const ListRow& r, const QString& general) {
        inserts_.add({code, edi, r.date, r.price, general, r.score.isEmpty() ? QVariant() : QVariant(r.score)});
    }

    void addPrice(const QString& code, const QString& edi, const ListRow& r) {
        priceWrites_ << Write{code, edi, r.date, r.price, {}, {}};
        if (priceWrites_.size() == kBatch) flushPrices();
    }

    void addName(const QString& code, const QString& edi, const QString& name) {
        nameWrites_ << Write{code, edi, {}, name, {}, {}};
        if (nameWrites_.size() == kBatch) flushNames();
    }

    // The last batch of a kind of which a full one went before is made full too, its last row
    // named again (with the same value): the server runs the full batch's compiled statement
    // again instead of tokenizing, translating and compiling a text of its own, which costs
    // several times its run.
    static void padBatch(QList<Write>& writes, bool fullSent) {
        if (!fullSent || writes.isEmpty()) return;
        while (writes.size() < kBatch) writes << writes.last();
    }

    // The new price rows in the walk's order, a batch a statement.
    void flushInserts() { inserts_.flush(); }

    // The price rows at list dates whose price changes: each row by its code, claim code and
    // date, as the per-row update finds it.
    void flushPrices() {
        padBatch(priceWrites_, fullPrices_);
        if (priceWrites_.size() == kBatch) fullPrices_ = true;
        QList<QVariantList> rows;
        for (const Write& w : priceWrites_) rows << QVariantList{w.code, w.edi, w.date, w.price};
        UpdateRows(f_.adoQry, QStringLiteral("selfcd_danga"), QStringLiteral("bcd_danga"),
                   {QStringLiteral("bcd_code"), QStringLiteral("bcd_edi"), QStringLiteral("bcd_date")}, rows);
        priceWrites_.clear();
    }

    // Each visited own code's last name: every own-code row of the code and claim code takes it
    // (the covered ones under chk_Notdemand), as the per-row update does.
    void flushNames() {
        padBatch(nameWrites_, fullNames_);
        if (nameWrites_.size() == kBatch) fullNames_ = true;
        QList<QVariantList> rows;
        for (const Write& w : nameWrites_) rows << QVariantList{w.code, w.edi, TextValue(w.price)};
        UpdateRows(f_.adoQry, QStringLiteral("selfcd"), QStringLiteral("bsc_name"),
                   {QStringLiteral("bsc_code"), QStringLiteral("bsc_edi")}, rows, UpdateFilter(f_, Mark::Any));
        nameWrites_.clear();
    }

    // Each row an update tries the CASE's terms in turn, so a larger batch costs more a row,
    // and its text more to compile; a smaller one costs more statements.
    static constexpr int kBatch = 16;
    form::TForm1& f_;
    bool incremental_;
    QStringList filter_;
    db::Query list_{&f_.Db2002}, ownPrices_{&f_.Db2002};
    inline static const QStringList kKeyColumns{QStringLiteral("bsc_code"), QStringLiteral("bsc_edi")};
    QStringList walkedKey_;      // the key of the last code walked
    bool pageFull_ = false;      // the page read took `pageRows` rows: its last code may go on
    bool visitedDone_ = false;   // the last page has been read
    bool sinceEarlier_ = false;  // incremental form: the page reads the price rows the rule can meet
    qint64 codesWalked_ = 0, priceRowsRead_ = 0;   // ... which it does after pages of price histories
    db::Query* prices_ = &ownPrices_;   // the price rows: list_ itself where one read gives both
    PriceRowInserts inserts_{f_};
    QList<Write> priceWrites_, nameWrites_;
    bool fullPrices_ = false, fullNames_ = false;   // a full batch of the kind was written
    int lastRow_ = -1;   // see lastCodeOfLastRow
};

}  // namespace

int SetFeePageRows(int rows) { return std::exchange(pageRows, std::max(1, rows)); }

// A conversion done again over its own price rows would meet them at their list dates and give
// the own codes the names of those rows: all of it goes in one transaction, noted with the fee
// list files it was computed from, and a start again over the same files does not do it twice.
void Danchg_Suga(form::TForm1& f) {
    try {
        form::WritesOnceInRun(f, QStringLiteral("Danchg_Suga ") + feeList(f), FeeFilesRead(f), [&f] {
            SetBased setBased(f, false);
            if (setBased.run(nullptr)) {
                f.g.setProgress(0);
                f.g.setMax(setBased.pairs);
                if (setBased.pairs > 0) f.caption = setBased.lastCode;
                for (int i = 0; i < setBased.pairs; ++i) stepGauges(f);
            } else {
                const QList<Pair> pairs = feePairs(f, nullptr);
                f.g.setProgress(0);
                f.g.setMax(int(pairs.size()));
                for (const Pair& p : pairs) {
                    convertPair(f, p);
                    stepGauges(f);
                }
            }
        });
    } catch (...) {
        ClearStatus(f);
        throw;
    }
    ClearStatus(f);
}

void Danchg_SugaTmp(form::TForm1& f) {
    try {
        form::WritesOnceInRun(f, QStringLiteral("Danchg_SugaTmp ") + feeList(f), FeeFilesRead(f), [&f] {
            // The incremental rows in the list's order, each given its claim code; not held, as a
            // large list's rows would be a peak of the run's memory.
            auto eachRow = [&f](const std::function<void(const QString& code)>& take) {
                Statement s(f.DqField2002,
                            {QStringLiteral("SELECT bys_code FROM ") + feeList(f) + QStringLiteral("_tmp"),
                             QStringLiteral(" ORDER BY bys_code, bys_date")});
                db::Query& q = s.open();
                for (q.first(); !q.eof(); q.next()) take(q.fieldAt(0).toString());
            };
            Visits visits;   // each own code of a claim code is visited once per row
            eachRow([&](const QString& code) { visits.add(ServerFolded(code)); });
            visits.finish();
            const int rows = visits.rows;
            f.g.setProgress(0);
            f.g.setMax(rows);
            SetBased setBased(f, true);
            if (setBased.run(&visits)) {
                // The caption the per-row walk leaves: the last own code of the last row that has one.
                if (!setBased.lastCodeOfLastRow.isEmpty()) f.caption = setBased.lastCodeOfLastRow;
                for (int i = 0; i < rows; ++i) stepGauges(f);
            } else {
                QStringList all;   // the per-row rule's own reads go between the rows
                eachRow([&](const QString& code) { all << code; });
                for (const QString& code : all) {
                    for (const Pair& p : feePairs(f, &code)) convertPair(f, p);
                    stepGauges(f);
                }
            }
        });
        // The list itself is loaded again at every start: its correction follows every load.
        Statement s(f.adoQry, {QStringLiteral("UPDATE ysuga2 SET bys_hang='21'"),
                               QStringLiteral(" WHERE bys_code LIKE 'AR%'")});
        s.exec();
    } catch (...) {
        ClearStatus(f);
        throw;
    }
    ClearStatus(f);
}

}  // namespace prices
