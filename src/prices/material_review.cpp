/*
 * Previews and applies the carrying of the material list yjaeryo into the price rows of the own
 * material codes. ViewChg_Jaeryo writes proposals into selfcd_change under the material list's
 * date key. Its first pass looks at the marked codes for price changes; its second looks at all
 * material codes for list prices below the earlier own price, flagged as upper-limit rows.
 * Apply_JaeryoChg then walks a review grid and, for each ticked code, updates or inserts price
 * rows and marks their log rows applied. Both use the same pair query, list reading and gauge
 * stepping.
 */
#include "prices/material_review.h"

#include "form/form1.h"
#include "form/task_frame.h"
#include "prices/change_log.h"
#include "prices/own_code_prices.h"
#include "prices/price_lists.h"
#include "prices/review_grids.h"

namespace prices {

using form::Statement;

namespace {


// A distinct (own code, claim code) combination of selfcd, the unit each pass walks.
struct Pair {
    QString code, edi;
};

// Reads the distinct pairs passing OwnCodeFilter with "5" and the given mark, sorted by own code
// then claim code; the GROUP BY folds repeated selfcd rows of a pair into one.
QList<Pair> materialPairs(form::TForm1& f, Mark mark) {
    QStringList lines{QStringLiteral("SELECT bsc_code, bsc_edi FROM selfcd")};
    lines << OwnCodeFilter(f, "5", mark);
    lines << QStringLiteral(" GROUP BY bsc_code, bsc_edi") << QStringLiteral(" ORDER BY bsc_code, bsc_edi");
    Statement s(f.DqSelf, lines.join('\n'));
    db::Query& q = s.open();
    QList<Pair> out;
    for (q.first(); !q.eof(); q.next()) out << Pair{q.str(QStringLiteral("bsc_code")), q.str(QStringLiteral("bsc_edi"))};
    return out;
}

struct ListRow {
    QString date, price, name;
};

// Lists the yjaeryo rows of one claim code, oldest date first, so in Apply_JaeryoChg a row
// inserted for one date is the earlier price the next date compares with; an unknown code gives an
// empty list.
QList<ListRow> listRowsOf(form::TForm1& f, const QString& edi) {
    Statement s(f.Query1, {QStringLiteral("SELECT * FROM yjaeryo"), QStringLiteral(" WHERE byj_code = :edi"),
                           QStringLiteral(" ORDER BY byj_date ASC")});
    s.bind(QStringLiteral(":edi"), edi);
    db::Query& q = s.open();
    QList<ListRow> out;
    for (q.first(); !q.eof(); q.next())
        out << ListRow{q.str(QStringLiteral("byj_date")), q.str(QStringLiteral("byj_danga")),
                       q.str(QStringLiteral("byj_name"))};
    return out;
}

// Logs one proposal with before as the earlier own price and the list price as the new one, under
// danDate; upperLimit sets jaeryoSangHan to "Y" to tell upper-limit proposals from price changes.
void logRow(form::TForm1& f, const Pair& p, const ListRow& r, const QString& danDate, const QString& before,
            bool upperLimit) {
    ChangeRow row = MaterialChange(f, p.code, p.edi, r.name, r.date, danDate, before, r.price);
    if (upperLimit) row.jaeryoSangHan = QStringLiteral("Y");
    Write_SelfcdChange(f, row);
}

// Advances the three progress gauges together, one step per pair or grid row.
void stepGauges(form::TForm1& f) {
    f.g.addProgress(1);
    f.g_Danchg.addProgress(1);
    f.gg_Tool.addProgress(1);
}

// Clears the status when the holding function returns or an exception unwinds through it, so a
// failed statement does not leave the status shown.
struct StatusScope {
    form::TForm1& f;
    ~StatusScope() { ClearStatus(f); }
};

}  // namespace

void ViewChg_Jaeryo(form::TForm1& f) {
    StatusScope scope{f};
    const QString danDate = MaterialLogDate(f);
    f.g.setProgress(0);
    // The writer names every column of the log: an older log gets bch_jaeryosanghan first.
    Prepare_SelfcdChange(f);
    // Only the proposals of an earlier preview of this list give way; applied rows stay.
    Delete_ProposedChanges(f, danDate, QStringLiteral("5"));

    // A list row without a price, or below zero, gives no price row and no proposal.
    PassedBy passedBy;
    // First pass, only codes carrying a conversion mark: each list row either updates a price row
    // already at its date or may become a proposal.
    const QList<Pair> marked = materialPairs(f, Mark::NotEmpty);
    f.g.setMax(int(marked.size()));
    for (const Pair& p : marked) {
        for (const ListRow& r : listRowsOf(f, p.edi)) {
            if (passedBy(r.price, QStringLiteral("yjaeryo"), p.edi, r.date, p.code)) continue;
            // A price row already at the list date is set to the list price right away, even in
            // this preview, and gets no proposal; a list price of exactly "0" sets the general
            // price to 0 too.
            if (PriceRowAt(f.qry_tmp, p.code, p.edi, r.date).found) {
                const bool zero = r.price == QLatin1String("0");
                Statement s(f.adoQry, {QStringLiteral("UPDATE selfcd_danga SET bcd_danga = :danga%1")
                                           .arg(zero ? QStringLiteral(", bcd_idanga = :danga") : QString()),
                                       QStringLiteral(" WHERE bcd_code = :code AND bcd_edi = :edi AND bcd_date = :date")});
                s.bind(QStringLiteral(":danga"), NumberValue(r.price));
                s.bind(QStringLiteral(":code"), p.code).bind(QStringLiteral(":edi"), p.edi);
                s.bind(QStringLiteral(":date"), r.date);
                s.exec();
                continue;
            }
            const PriceRow e = EarlierPriceRow(f.qry_tmp, p.code, p.edi, r.date);
            // Prices are compared as text, so a list price equal to the earlier own price gives no
            // proposal.
            if (r.price != e.danga) logRow(f, p, r, danDate, e.danga, false);
        }
        stepGauges(f);
    }

    // Run through form::guarded, as the column may already exist.
    form::guarded(f.adoQry, QStringLiteral("ALTER TABLE selfcd_change ADD bch_jaeryosanghan CHAR(1)"));

    // Second pass, every material code with or without mark. A list row with no price row at its
    // date but with an earlier own price is proposed as an upper limit when its price is
    // numerically lower, e.g. list 900 against an earlier 1000. A code without an earlier price
    // row gives nothing.
    const QList<Pair> all = materialPairs(f, Mark::Any);
    f.g.setMax(int(all.size()));
    for (const Pair& p : all) {
        for (const ListRow& r : listRowsOf(f, p.edi)) {
            if (passedBy(r.price, QStringLiteral("yjaeryo"), p.edi, r.date, p.code)) continue;
            if (PriceRowAt(f.qry_tmp, p.code, p.edi, r.date).found) continue;
            const PriceRow e = EarlierPriceRow(f.qry_tmp, p.code, p.edi, r.date);
            if (!e.found) continue;
            const QString where = p.code + ' ' + r.date;
            if (RowNumber(r.price, QStringLiteral("재료대 ") + where) <
                RowNumber(e.danga, QStringLiteral("단가 ") + p.code + ' ' + e.date))
                logRow(f, p, r, danDate, e.danga, true);
        }
        stepGauges(f);
    }
    f.ProcessMessages();
}

void Apply_JaeryoChg(form::TForm1& f, const QString& gridName) {
    StatusScope scope{f};
    // gridName is the review grid to apply; Apply_JaeryoSangChg passes asgSangJae.
    const form::Grid& grid = f.grid(gridName);
    // The list dates unticked in either material grid stay as they are, whatever other row of
    // the code is ticked.
    DeclinedRows declined = DeclinedReviewRows(f.grid(QStringLiteral("asgJae")), 3);
    declined.unite(DeclinedReviewRows(f.grid(QStringLiteral("asgSangJae")), 3));
    const QString rule = RuleInForce(f);
    PassedBy passedBy;
    f.g.setProgress(0);
    f.g.setMax(grid.rowCount());
    // Row 0 is skipped; columns 1 and 2 hold the own code and claim code, and an unticked row only
    // steps the gauges.
    for (int row = 1; row < grid.rowCount(); ++row) {
        const Pair p{grid.cell(1, row), grid.cell(2, row)};
        if (grid.ticked(row)) {
            for (const ListRow& r : listRowsOf(f, p.edi)) {
                if (declined.contains({p.code, p.edi, r.date})) continue;
                if (passedBy(r.price, QStringLiteral("yjaeryo"), p.edi, r.date, p.code)) continue;
                // The update also sets bcd_maxdan to the list price, and through the join with
                // selfcd it only touches codes passing UpdateFilter with a mark.
                if (PriceRowAt(f.qry_tmp, p.code, p.edi, r.date).found) {
                    const bool zero = r.price == QLatin1String("0");
                    QStringList lines{
                        QStringLiteral("UPDATE selfcd, selfcd_danga SET bcd_danga = :danga, bcd_maxdan = :danga%1")
                            .arg(zero ? QStringLiteral(", bcd_idanga = :danga") : QString()),
                        QStringLiteral(" WHERE bcd_code = :code"), QStringLiteral("   AND bcd_edi = :edi"),
                        QStringLiteral("   AND bcd_date = :date"), QStringLiteral("   AND bsc_code = bcd_code"),
                        QStringLiteral("   AND bsc_edi = bcd_edi")};
                    lines << UpdateFilter(f, Mark::NotEmpty);
                    Statement s(f.adoQry, lines.join('\n'));
                    s.bind(QStringLiteral(":danga"), NumberValue(r.price));
                    s.bind(QStringLiteral(":code"), p.code).bind(QStringLiteral(":edi"), p.edi);
                    s.bind(QStringLiteral(":date"), r.date);
                    s.exec();
                } else {
                    const PriceRow e = EarlierPriceRow(f.qry_tmp, p.code, p.edi, r.date);
                    // A row is inserted only where the list price differs, as text, from the
                    // earlier own price. Its general price comes from GeneralPrice under the rule
                    // in force and SugaRate, a missing earlier row counting as general price 0.
                    // The list price also becomes the upper limit.
                    if (r.price != e.danga) {
                        const QString general = GeneralPrice(
                            r.price, e.found, RowNumber(e.idanga, QStringLiteral("일반단가 ") + p.code + ' ' + e.date),
                            rule, f.SugaRate, NoEarlierRow::GeneralZero);
                        Statement s(f.adoQry,
                                    {QStringLiteral("INSERT INTO selfcd_danga (bcd_code, bcd_edi, bcd_date, bcd_mngrno, bcd_danga,"),
                                     QStringLiteral(" bcd_idanga, bcd_outkum, bcd_jumsu, bcd_kind, bcd_maxdan)"),
                                     QStringLiteral(" VALUES (:code, :edi, :date, :mngrno, :danga, :idanga, '0', '0.00', '', :maxdan)")});
                        s.bind(QStringLiteral(":code"), p.code).bind(QStringLiteral(":edi"), p.edi);
                        s.bind(QStringLiteral(":date"), r.date).bind(QStringLiteral(":mngrno"), TextValue(f.MngrNo));
                        s.bind(QStringLiteral(":danga"), NumberValue(r.price)).bind(QStringLiteral(":idanga"), general);
                        s.bind(QStringLiteral(":maxdan"), NumberValue(r.price));
                        s.exec();
                    }
                }
                // Runs for each list row not skipped, whether or not a price row was inserted,
                // marking the log rows of this code, date and manager number as applied.
                Statement s(f.adoQry, {QStringLiteral("UPDATE selfcd_change SET bch_chk = 'Y'"),
                                       QStringLiteral(" WHERE bch_code = :code AND bch_edi = :edi"),
                                       QStringLiteral("   AND bch_date = :date AND bch_mngrno = :mngrno")});
                s.bind(QStringLiteral(":code"), p.code).bind(QStringLiteral(":edi"), p.edi);
                s.bind(QStringLiteral(":date"), r.date).bind(QStringLiteral(":mngrno"), TextValue(f.MngrNo));
                s.exec();
            }
        }
        stepGauges(f);
    }
    f.ProcessMessages();
}

// Applies the upper-limit grid with the same steps; the unticked dates of both grids stay declined
// either way.
void Apply_JaeryoSangChg(form::TForm1& f) { Apply_JaeryoChg(f, QStringLiteral("asgSangJae")); }

}  // namespace prices
